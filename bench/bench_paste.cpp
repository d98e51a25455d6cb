// A paste of one long line into the editor's memo (offscreen): Ctrl+V, the editor's own paste
// that types the line under the write lock and the insert mode ("CtrlV"), against Shift+Insert,
// the memo's own paste of the same line at the same place ("CtrlV_Reference"), for lines of
// 1,000, 10,000 and 100,000 characters. The two alternate round after round; each case is the
// median of its rounds, the counter ratio_median the median of the rounds' ratios. Goal: about
// what Shift+Insert costs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/cvEd.h"
#include "app/cvKeyb.h"
#include "bench/support/Median.h"
#include "foundation/cvSys.h"
#include "foundation/cvTunes.h"
#include "platform/Controls.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtMemo.h"

namespace {

// The editor on a memo of its own, as the Texts tab binds it.
struct TEditor {
  std::filesystem::path Dir;
  std::unique_ptr<QWidget> Tab;
  platform::QtMemo* Memo = nullptr;
  platform::TMemControl EdFile{"TEdit", "edFile"}, EdReply{"TEdit", "edReply"},
      LbKind{"TLabel", "lbKind"};
  TFiler Filer;
  TcvKeyb Keyb;
  std::unique_ptr<TTunes> Tunes;
  TcvEd Ed;

  TEditor() {
    Dir = std::filesystem::temp_directory_path() / "bench_paste";
    std::filesystem::create_directories(Dir);
    Tab = std::make_unique<QWidget>();
    Tab->setObjectName("TabEd");
    Memo = new platform::QtMemo(Tab.get());
    Memo->resize(800, 600);
    Tab->show();
    Memo->setFocus();
    Filer.Folder = (Dir / "history").string() + "/";
    Tunes = std::make_unique<TTunes>("Common", (Dir / "cvtunes.ini").string());
    Ed.Init(nullptr, Memo, &EdFile, &EdReply, nullptr, nullptr, nullptr, &LbKind, nullptr,
            nullptr, &Filer, &Keyb, Tunes.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr);
    Ed.Writable = true;
    Ed.SetInsert(true);
  }
  ~TEditor() {
    Ed.Unbind();
    Tab.reset();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }

  // One paste of the clipboard's line by Key into a two-character line, the caret at its end;
  // its seconds (negative when the line did not arrive whole).
  double Paste(Qt::Key Key, Qt::KeyboardModifiers Mods, size_t Length) {
    Memo->SetLines({"ab"});
    Memo->document()->clearUndoRedoStacks();
    Memo->SetCaret(0, 2);
    QApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Key, Mods), release(QEvent::KeyRelease, Key, Mods);
    const auto t0 = std::chrono::steady_clock::now();
    QApplication::sendEvent(Memo, &press);
    QApplication::sendEvent(Memo, &release);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return Memo->LineCount() == 1 && Memo->Line(0).size() == Length + 2 ? s : -1;
  }
};

// The windows go before the application does (see main).
std::unique_ptr<TEditor>& Editor() {
  static std::unique_ptr<TEditor> e;
  if (!e) e = std::make_unique<TEditor>();
  return e;
}

struct TPair {
  TAlternation A;
  bool Whole = true;
};

TPair& Measured(size_t Length) {
  static std::map<size_t, TPair> done;
  auto it = done.find(Length);
  if (it != done.end()) return it->second;
  TPair& p = done[Length];
  std::string line(Length, ' ');
  for (size_t i = 0; i < Length; ++i) line[i] = "0123456789 ABCDEFGHIJ abcdefghij "[i % 33];
  QGuiApplication::clipboard()->setText(QString::fromLatin1(line.data(), static_cast<int>(Length)));
  TEditor& e = *Editor();
  auto timed = [&](Qt::Key K, Qt::KeyboardModifiers M) {
    const double s = e.Paste(K, M, Length);
    if (s < 0) p.Whole = false;
    return s < 0 ? 0 : s;
  };
  p.A = Alternate([&] { return timed(Qt::Key_V, Qt::ControlModifier); },
                  [&] { return timed(Qt::Key_Insert, Qt::ShiftModifier); }, 5, 2.0, 200);
  return p;
}

void CtrlV(benchmark::State& S) {
  const TPair& p = Measured(static_cast<size_t>(S.range(0)));
  if (!p.Whole) S.SkipWithError("the pasted line did not arrive whole");
  for (auto _ : S) S.SetIterationTime(p.A.A);
  S.counters["rounds"] = static_cast<double>(p.A.Rounds);
  S.counters["ratio_median"] = p.A.Ratio;
}

void CtrlV_Reference(benchmark::State& S) {
  const TPair& p = Measured(static_cast<size_t>(S.range(0)));
  for (auto _ : S) S.SetIterationTime(p.A.B);
}

}  // namespace

BENCHMARK(CtrlV)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(CtrlV_Reference)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // the benchmark's flags first: the application keeps argc and argv
  benchmark::Initialize(&argc, argv);
  QApplication app(argc, argv);
  platform::InstallQtClipboard();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Editor().reset();
  return 0;
}
