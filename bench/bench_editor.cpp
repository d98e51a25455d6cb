// The editor in a big text (offscreen, the editor on the Qt memo as the Texts tab binds it).
//
// Key_<key>/N: one key (press, release and what they post, until the event loop is idle) in a
// text of N lines whose table blocks are three lines long (a log), the caret in its middle,
// against the same key in a text of 1,000 lines ("Key_<key>_Reference", the two editors timed in
// turn). Goal: at most 3 x at 100,000 lines.
// TableKey_<key>/100000: the same in a table of 100,000 rows; Down stays in the table, Blank
// splits a number (a new word count: the table is found again and its block read once).
// Go/N: GO of an N-line file (the editor reads the file and shows it, caret and status) against
// the memo widget's own load of the same text (QPlainTextEdit::setPlainText into a memo of the
// same size and font, "Go_Reference"). Goal: at most 2 x at 100,000 lines.
// Each case is the median of its rounds; the counter ratio_median is the median of the rounds'
// ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/cvEd.h"
#include "app/cvKeyb.h"
#include "bench/support/Median.h"
#include "foundation/cvSys.h"
#include "foundation/cvTunes.h"
#include "platform/Controls.h"
#include "platform/qt/QtMemo.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

double Since(clock_type::time_point T0) {
  return std::chrono::duration<double>(clock_type::now() - T0).count();
}

fs::path Dir() {
  static const fs::path d = [] {
    fs::path p = fs::temp_directory_path() / ("bench_editor_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return d;
}

// A log: blocks of three lines with the same word count, the next block another count.
std::string LogLine(size_t I) {
  static const char* words[] = {"step", "value", "4.5e+01", "ok", "x=12", "done", "y"};
  std::string s = "2026-12-18 03:04:" + std::to_string(10 + I % 50) + " #" + std::to_string(I);
  const size_t n = 1 + (I / 3) % 5;
  for (size_t k = 0; k < n; ++k) s += std::string(" ") + words[(I + k) % 7];
  return s;
}

// A table: rows of four right-aligned numbers.
std::string TableLine(size_t I) {
  char b[96];
  std::snprintf(b, sizeof b, "%8zu %12.5f %10.3f %8zu", I + 1, 0.001 * static_cast<double>(I),
                12.5 + static_cast<double>(I % 97), (I * 7) % 1000);
  return b;
}

// The file of N lines of the kind (written once).
fs::path TextFile(size_t N, bool Table) {
  const fs::path p = Dir() / ((Table ? "table_" : "log_") + std::to_string(N) + ".txt");
  if (!fs::exists(p)) {
    std::ofstream f(p, std::ios::binary);
    // (a table under a title line)
    if (Table) f << "results table\r\n";
    for (size_t i = Table ? 1 : 0; i < N; ++i) f << (Table ? TableLine(i) : LogLine(i)) << "\r\n";
  }
  return p;
}

// The editor on a memo of its own, as the Texts tab binds it.
struct TEditor {
  fs::path Home;
  std::unique_ptr<QWidget> Tab;
  platform::QtMemo* Memo = nullptr;
  platform::TMemControl EdFile{"TEdit", "edFile"}, EdReply{"TEdit", "edReply"},
      LbKind{"TLabel", "lbKind"};
  TFiler Filer;
  TcvKeyb Keyb;
  std::unique_ptr<TTunes> Tunes;
  TcvEd Ed;

  explicit TEditor(const std::string& Name) {
    Home = Dir() / Name;
    fs::create_directories(Home);
    Tab = std::make_unique<QWidget>();
    Tab->setObjectName("TabEd");
    Tab->resize(820, 620);
    Memo = new platform::QtMemo(Tab.get());
    Memo->resize(800, 600);
    Tab->show();
    Memo->setFocus();
    Filer.Folder = (Home / "history").string() + "/";
    Tunes = std::make_unique<TTunes>("Common", (Home / "cvtunes.ini").string());
    Ed.Init(nullptr, Memo, &EdFile, &EdReply, nullptr, nullptr, nullptr, &LbKind, nullptr,
            nullptr, &Filer, &Keyb, Tunes.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr);
  }
  ~TEditor() {
    Ed.Unbind();
    Tab.reset();
  }

  // GO of the file; its seconds (until the event loop is idle).
  double Go(const fs::path& File) {
    const auto t0 = clock_type::now();
    Ed.EnterFile("", File.string(), 0, 0);
    QApplication::processEvents();
    return Since(t0);
  }
  // The file shown, editable, in insert mode, the caret at line Line (0-based), column Col.
  void Open(const fs::path& File, int Line, int Col) {
    Go(File);
    Ed.Writable = true;
    Ed.SetInsert(true);
    Memo->SetCaret(Line, Col);
    Ed.UpdateStatus();
    QApplication::processEvents();
  }
  // One key pressed and released at the caret; its seconds. The caret line and the caret are put
  // back afterwards (not timed).
  double Key(Qt::Key K, const QString& Text) {
    int l = 0, c = 0;
    Memo->CaretPos(l, c);
    Ed.UpdateStatus();
    const std::string was = Memo->Line(l);
    QApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier, Text),
        release(QEvent::KeyRelease, K, Qt::NoModifier, Text);
    const auto t0 = clock_type::now();
    QApplication::sendEvent(Memo, &press);
    QApplication::sendEvent(Memo, &release);
    QApplication::processEvents();
    const double s = Since(t0);
    if (Memo->Line(l) != was) Memo->SetLine(l, was);
    return s;
  }
};

// The windows go before the application does (see main).
std::map<std::string, std::unique_ptr<TEditor>>& Editors() {
  static std::map<std::string, std::unique_ptr<TEditor>> e;
  return e;
}

// The editor holding the text of N lines of the kind (one big text at a time: the one before
// goes; the small ones stay).
TEditor& EditorWith(size_t N, bool Table) {
  const std::string name = (Table ? "table" : "log") + std::to_string(N);
  auto& e = Editors()[name];
  if (!e) {
    for (auto it = Editors().begin(); it != Editors().end();)
      if (it->first != name && it->first != "log1000" && it->first != "table1000")
        it = Editors().erase(it);
      else
        ++it;
    e = std::make_unique<TEditor>(name);
    e->Open(TextFile(N, Table), 0, 0);
  }
  return *e;
}

// A key at a place: the line (the text's middle when negative) and column, both 0-based.
struct TKey {
  std::string Name;
  Qt::Key K;
  const char* Text;
  int Line, Col;
};
// In the log the caret is in a date and time: a blank splits a word (its block is found again,
// three lines), a digit does not.
const std::vector<TKey>& LogKeys() {
  static const std::vector<TKey> k = {{"Down", Qt::Key_Down, "", -1, 12},
                                      {"Blank", Qt::Key_Space, " ", -1, 12},
                                      {"Digit", Qt::Key_5, "5", -1, 12},
                                      {"Enter", Qt::Key_Return, "\r", -1, 12},
                                      {"End", Qt::Key_End, "", -1, 12}};
  return k;
}
// In the table: moves and typing that keep the row's word count (a blank into a gap, a digit into
// a number) keep the table; Down from the title line onto the first row finds the table again,
// reading its block.
const std::vector<TKey>& TableKeys() {
  static const std::vector<TKey> k = {{"Down", Qt::Key_Down, "", -1, 17},
                                      {"Blank", Qt::Key_Space, " ", -1, 8},
                                      {"Digit", Qt::Key_5, "5", -1, 17},
                                      {"DownIntoTable", Qt::Key_Down, "", 0, 3}};
  return k;
}

// Every key at N lines against the same key at 1,000 lines of the same kind, in turn (computed
// for all keys of the size at once, while its text is open).
const TAlternation& KeyPair(const std::string& Key, size_t N, bool Table) {
  static std::map<std::string, TAlternation> done;
  const auto id = [&](const std::string& K) {
    return K + "/" + std::to_string(N) + (Table ? "t" : "");
  };
  if (auto it = done.find(id(Key)); it != done.end()) return it->second;
  TEditor& small = EditorWith(1000, Table);
  TEditor& big = EditorWith(N, Table);
  for (const TKey& k : Table ? TableKeys() : LogKeys()) {
    const auto timed = [&k](TEditor& E, size_t Lines) {
      E.Memo->SetCaret(k.Line < 0 ? static_cast<int>(Lines / 2) : k.Line, k.Col);
      return E.Key(k.K, QString::fromLatin1(k.Text));
    };
    done[id(k.Name)] = Alternate([&] { return timed(big, N); },
                                 [&] { return timed(small, 1000); }, 7, 1.5, 400);
  }
  return done.at(id(Key));
}

void KeyCase(benchmark::State& S, const std::string& Key, bool Table, bool Reference) {
  const TAlternation& a = KeyPair(Key, static_cast<size_t>(S.range(0)), Table);
  for (auto _ : S) S.SetIterationTime(Reference ? a.B : a.A);
  if (!Reference) {
    S.counters["rounds"] = static_cast<double>(a.Rounds);
    S.counters["ratio_median"] = a.Ratio;
  }
}

// The bare memo's window (it goes before the application does, see main).
std::unique_ptr<QWidget>& BareTab() {
  static std::unique_ptr<QWidget> tab;
  return tab;
}

// The memo widget's own load of the text, in a bare memo of the same size and font; its seconds.
double WidgetLoad(const QString& Text) {
  std::unique_ptr<QWidget>& tab = BareTab();
  static QPlainTextEdit* memo = nullptr;
  if (!tab) {
    tab = std::make_unique<QWidget>();
    tab->resize(820, 620);
    memo = new QPlainTextEdit(tab.get());
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(QStringLiteral("Courier"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(20);
    memo->setFont(f);
    memo->resize(800, 600);
    tab->show();
  }
  memo->setPlainText(QStringLiteral("x"));
  QApplication::processEvents();
  const auto t0 = clock_type::now();
  memo->setPlainText(Text);
  QApplication::processEvents();
  return Since(t0);
}

const TAlternation& GoPair(size_t N) {
  static std::map<size_t, TAlternation> done;
  if (auto it = done.find(N); it != done.end()) return it->second;
  const fs::path file = TextFile(N, false);
  std::ifstream in(file, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QString text = QString::fromLatin1(all.data(), static_cast<qsizetype>(all.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith('\n')) text.chop(1);
  // GO replaces a small text, as the reference replaces one
  Editors().clear();
  TEditor e("go" + std::to_string(N));
  const fs::path small = TextFile(3, false);
  const size_t rounds = N >= 1000000 ? 3 : 5;
  return done[N] = Alternate(
             [&] {
               e.Go(small);
               return e.Go(file);
             },
             [&] { return WidgetLoad(text); }, rounds, 1.0, 50);
}

void GoCase(benchmark::State& S, bool Reference) {
  const TAlternation& a = GoPair(static_cast<size_t>(S.range(0)));
  for (auto _ : S) S.SetIterationTime(Reference ? a.B : a.A);
  if (!Reference) {
    S.counters["rounds"] = static_cast<double>(a.Rounds);
    S.counters["ratio_median"] = a.Ratio;
  }
}

void Register() {
  for (const TKey& k : LogKeys())
    for (const bool ref : {false, true}) {
      const std::string n = "Key_" + k.Name + (ref ? "_Reference" : "");
      benchmark::RegisterBenchmark(n.c_str(), [name = k.Name, ref](benchmark::State& S) {
        KeyCase(S, name, false, ref);
      })
          ->Arg(1000)
          ->Arg(10000)
          ->Arg(100000)
          ->Arg(1000000)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  for (const TKey& k : TableKeys())
    for (const bool ref : {false, true}) {
      const std::string n = "TableKey_" + k.Name + (ref ? "_Reference" : "");
      benchmark::RegisterBenchmark(n.c_str(), [name = k.Name, ref](benchmark::State& S) {
        KeyCase(S, name, true, ref);
      })
          ->Arg(100000)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  for (const bool ref : {false, true})
    benchmark::RegisterBenchmark(ref ? "Go_Reference" : "Go",
                                 [ref](benchmark::State& S) { GoCase(S, ref); })
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Arg(1000000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // the benchmark's flags first: the application keeps argc and argv
  benchmark::Initialize(&argc, argv);
  QApplication app(argc, argv);
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Editors().clear();
  BareTab().reset();
  std::error_code ec;
  fs::remove_all(Dir(), ec);
  return 0;
}
