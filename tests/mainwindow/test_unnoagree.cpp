// The Unno tab's table and the harness's "unno-table" on the same result file: every cell of every
// column group the same text, or blank on both sides, in the histories a user makes (a fresh
// program, after RUN pair, results appended, groups pressed before the load) and with the groups
// pressed one by one and all together in another order.
//
// Values the table takes from the window's state are set alike on both sides: the slit fields
// (W: --slit), "dLam" (DD: --dlam), the width's mode and level (WH: --level), the bisector's step
// in % (b: --rstep), "COG in Angs" (B: unchecked is --cog-index) and the Test tab's "W-Line" and
// "k Mul" (B: --wline, --kmul). So is what a run leaves in the program: its "#ERR", the
// integration tolerance the wing search takes as its level tolerance (WH, b, b9: --err), and the
// lines it loaded, which stay in the line list with their Landé factors (B and the fields of M, L
// and W: --lida with the run's line dump).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "mainwindow/support/UnnoPress.h"
#include "platform/qt/FormControls.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {

namespace fs = std::filesystem;
using mwtest::ProgramTest;

constexpr auto& kGroups = mwtest::kUnnoGroups;
constexpr const char* kAll = "K,T,TT,W,M,D,WH,R,L,DD,b,b9,B";

// What the window's fields hold and the harness is told alike.
struct TState {
  std::string SlitMin = "0", SlitMax = "0", DLam = "0", LevelMode = "1", Level = "0.50",
              RStep = "0.5", WLine = "0.1", KMul = "2";
  bool CogAngs = false;
  // left by a run: its "#ERR" and its line dump (none before a run)
  std::string Err = "0", Lida;
  std::string Flags() const {
    return "--slit " + SlitMin + " " + SlitMax + " --dlam " + DLam + " --level " + LevelMode +
           " " + Level + " --rstep " + RStep + " --wline " + WLine + " --kmul " + KMul +
           (CogAngs ? "" : " --cog-index") + " --err " + Err +
           (Lida.empty() ? "" : " --lida '" + Lida + "'");
  }
};

// A row of cells by column index (texts with the blanks around them dropped).
using TRow = std::map<int, std::string>;

std::string Bare(std::string S) {
  for (char& c : S)
    if (c == '_') c = ' ';
  return TrimSp(S);
}

// The fixed columns by their captions as the harness prints them (UTF-8).
const std::map<std::string, int>& ByCaption() {
  static const std::map<std::string, int> m = [] {
    std::map<std::string, int> r;
    for (int c = 0; c < kUnnoColumns; ++c) r.emplace(UnnoColumn(c).Caption, c);
    return r;
  }();
  return m;
}

// Left out of the comparison: the key columns (a list of several quests has its own slots), the
// row's place in the list (Idx) and
// "Spl", which tells whether the profile's splines have been built by an earlier measure (the
// window's profiles keep them between fills, the harness's are fresh).
bool SlotOrKeys(int C) {
  return (C >= UnnoSlotColumn(1) && C <= UnnoSlotColumn(kUnnoSlots)) ||
         C == UnnoColumnIndex("GxUsVari") || C == UnnoColumnIndex("GxUKSpl") ||
         C == UnnoColumnIndex("GxUIdx");
}

// A result file with its quest (the name in its first line, "<quest>.1").
struct TFile {
  std::string Path, Quest;
};

std::string QuestOf(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::string first;
  std::getline(in, first);
  const size_t a = first.find('<'), b = first.find('>');
  return a == std::string::npos || b == std::string::npos ? "" : first.substr(a + 1, b - a - 1);
}

// The generated profiles: a Zeeman-split line off the centre, a flat one, a line too shallow
// for the width's level, an emission core, two points, and random lines (seed printed).
std::string Generated(const std::string& Dir, unsigned Seed) {
  std::mt19937 rnd(Seed);
  auto uni = [&](double A, double B) { return std::uniform_real_distribution<double>(A, B)(rnd); };
  struct TShape {
    int N;
    double Step, Depth, Width, Shift, VAmp, Core;
  };
  std::vector<TShape> shapes = {{61, 10, 0.6, 60, 12, 0.08, 0},  {41, 10, 0, 60, 0, 0, 0},
                                {51, 8, 0.3, 50, -15, 0.03, 0},  {61, 6, 0.7, 70, 0, 0.1, 0.25},
                                {2, 40, 0.5, 60, 0, 0.05, 0}};
  for (int k = 0; k < 3; ++k)
    shapes.push_back({static_cast<int>(uni(21, 90)), uni(4, 25), uni(0.2, 0.9), uni(30, 120),
                      uni(-40, 40), uni(0, 0.15), 0});
  std::string text = "! Variator <gen>.1 :\n#LIN FE6302 #\n#H";
  for (size_t k = 0; k < shapes.size(); ++k) text += " " + std::to_string(k);
  text += " #\n#RUN CONT #\n#EXIT USE #\n\n\n";
  TStringList blocks;
  for (size_t k = 0; k < shapes.size(); ++k) {
    const TShape& s = shapes[k];
    TUNNO u;
    u.SetDefaults();
    u.PureUL(s.N, 0, 6302.4936, s.Step, 0);
    u.KSym = 2;
    u.AllocU();
    for (int32_t i = 1; i <= s.N; ++i) u.UL[i] = 6302.4936 + (i - 1 - (s.N - 1) / 2.0) * s.Step / 1000;
    for (int32_t i = 1; i <= s.N; ++i) {
      const double x = (u.UL[i] - 6302.4936) * 1000 - s.Shift;
      const double g = std::exp(-x * x / (s.Width * s.Width / 4));
      u.UI[i] = 1 - s.Depth * g + s.Core * std::exp(-x * x / 100);
      u.UV[i] = -s.VAmp * x / s.Width * 2 * g;
      u.UQ[i] = s.VAmp * 0.1 * g;
      u.UU[i] = -s.VAmp * 0.05 * g;
    }
    u.ALG = "CONT";
    u.QUEST = "gen";
    u.IQ = 1;
    u.KVARI = static_cast<int32_t>(k + 1);
    u.K4 = 4;
    u.sULin = "FE6302";
    blocks.AddStrings(*UnnoReport(u));
  }
  const std::string path = Dir + "/gen.txt";
  std::ofstream(path, std::ios::binary) << text << blocks.Text();
  return path;
}

class UnnoAgree : public mwtest::UnnoPressTest {
 protected:
  void AllUp() {
    for (int s = 0; s < US_Count; ++s) SetDown(s, false);
  }
  void Refill() {
    Corvesta->ShowPage("TabProj");
    Corvesta->ShowPage("TabUnno");
    QApplication::processEvents();
  }
  static void Type(platform::TEdit* E, const std::string& Text) {
    E->selectAll();
    focused::Key(E, Qt::Key_Backspace);
    focused::Keys(E, QString::fromStdString(Text));
  }
  // The window's fields as State gives them; every row shown (no pages).
  void SetState(const TState& S) {
    Corvesta->ShowPage("TabTest");
    Type(Corvesta->TestTab().ed_WLine, S.WLine);
    Type(Corvesta->TestTab().ed_kMul, S.KMul);
    Corvesta->ShowPage("TabUnno");
    TTabUnno& T = Tab();
    if (T.btngUNNOPages->Down()) Click(T.btngUNNOPages);
    Type(T.edSplitMin, S.SlitMin);
    Type(T.edSplitMax, S.SlitMax);
    Type(T.edUnnoDLam, S.DLam);
    Type(T.edUnnoLevel, S.Level);
    T.cbUnnoLevel->SetText(S.LevelMode);
    Type(T.edUnnoRStep, S.RStep);
    if (T.cbQAngs->Checked() != S.CogAngs) Click(T.cbQAngs);
    Refill();
  }
  void Append(bool On) {
    Corvesta->ShowPage("TabProj");
    if (Corvesta->ProjTab().cbAppendRes->Checked() != On) Click(Corvesta->ProjTab().cbAppendRes);
  }
  // The file as the quest's result file, read by "Load DC". False when it is refused (its box
  // kept in Refusal): the list holds none of its quest's profiles.
  std::string Refusal;
  bool LoadDC(const TFile& F) {
    const std::string dc = root->File("Projects/Demo/DC/" + F.Quest + ".txt");
    fs::create_directories(fs::path(dc).parent_path());
    if (fs::absolute(F.Path) != fs::absolute(dc))
      fs::copy_file(F.Path, dc, fs::copy_options::overwrite_existing);
    ChooseQuest(F.Quest);
    Click(Corvesta->ProjTab().btDC_Load2);
    Spread = false;
    Corvesta->ShowPage("TabUnno");
    QApplication::processEvents();
    Tab().Jobs.Wait();
    QApplication::processEvents();
    // (a warning box may come with a file that reads)
    bool ok = false;
    for (int32_t i = 0; i < LUNNO->Count(); ++i) ok = ok || LUNNO->Items(i)->QUEST == F.Quest;
    Refusal = mwtest::AllBoxes(*boxes);
    boxes->Clear();
    return ok;
  }
  // The fields as they start, with what RUN Quest left: its "#ERR" and its line dump.
  TState AfterRun(const std::string& Quest, const std::string& Err) {
    TState s;
    s.Err = Err;
    s.Lida = root->File("Projects/Demo/LIDA/" + Quest + ".DAT");
    return s;
  }
  // The DC file of a quest in the copied root.
  TFile DC(const std::string& Quest) {
    return {root->File("Projects/Demo/DC/" + Quest + ".txt"), Quest};
  }
  // The fixtures that stand for the fault files, and the generated profiles.
  std::vector<TFile> Files() {
    std::vector<TFile> r;
    const std::string dir = testsupport::SourceRoot() + "/tests/data/synth/";
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if ((n.rfind("unno_", 0) == 0 || n.rfind("result_file_", 0) == 0) &&
          e.path().extension() == ".txt")
        r.push_back({e.path().string(), QuestOf(e.path().string())});
    }
    std::sort(r.begin(), r.end(), [](const TFile& A, const TFile& B) { return A.Path < B.Path; });
    // CORVESTA_SEED repeats a run
    const char* given = std::getenv("CORVESTA_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                : std::random_device{}();
    std::printf("generated profiles: seed %u\n", seed);
    fs::create_directories(root->File("gen"));
    r.push_back({Generated(root->File("gen"), seed), "gen"});
    return r;
  }

  // The harness's rows of File for the switched-on groups (an empty list when it refuses it).
  // The file as Load DC read it last (the harness takes the quest from the file's name).
  std::vector<TRow> Harness(const TFile& F, const std::string& Groups, const TState& S,
                            int* Status = nullptr) {
    const testsupport::TBatchRun r = testsupport::RunBatch(
        "unno-table --project '" + root->File("Projects/Demo") + "' --groups " + Groups + " " +
        S.Flags() + " '" + DC(F.Quest).Path + "'");
    if (Status) *Status = r.status;
    std::vector<TRow> rows;
    if (r.status != 0) return rows;
    std::istringstream in(r.out);
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("slots", 0) == 0) {
        std::istringstream w(line.substr(5));
        for (std::string t; w >> t;) keys.push_back(t);
      }
      if (line.rfind("row ", 0) != 0) continue;
      TRow row;
      std::istringstream w(line.substr(4));
      // the slots follow KV (and sVari): their captions are the keys ("LIN" as the line's)
      size_t slot = keys.size();
      for (std::string t; w >> t;) {
        const size_t eq = t.find('=');
        if (t.rfind("KV=", 0) == 0) slot = 0;
        if (slot < keys.size() && t.substr(0, eq) == keys[slot]) {
          ++slot;
          continue;
        }
        auto it = ByCaption().find(t.substr(0, eq));
        // the key columns are left out: a list of several quests has its own slots
        if (eq == std::string::npos || it == ByCaption().end() || SlotOrKeys(it->second)) continue;
        row[it->second] = Bare(t.substr(eq + 1));
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The window's rows of Quest: the cells of Cols (the shown ones when Cols is empty).
  std::vector<TRow> Window(const std::string& Quest, const std::set<int>& Cols = {}) {
    TFormCvGrid* g = Tab().ngUnno;
    std::vector<TRow> rows;
    for (int r = 0; r < g->RowCount(); ++r) {
      if (TrimSp(g->CellAt(UnnoColumnIndex("GxUQuest"), r)->GetAsText()) != Quest) continue;
      TRow row;
      for (int c = 0; c < kUnnoColumns; ++c)
        if (!SlotOrKeys(c) && (Cols.empty() ? g->Columns().Column(c)->Visible() : Cols.count(c) > 0))
          row[c] = Bare(g->CellAt(c, r)->GetAsText());
      rows.push_back(row);
    }
    return rows;
  }
  // Every cell of the harness's rows against the window's; the differences as lines. Shown: the
  // window shows exactly the harness's columns, else the cells of W's columns are compared.
  std::string Compare(const std::vector<TRow>& H, const std::vector<TRow>& W, bool Shown) {
    std::string d;
    if (H.size() != W.size())
      return "rows: harness " + std::to_string(H.size()) + ", window " + std::to_string(W.size()) +
             "\n";
    auto text = [](const TRow& R, int C) {
      auto it = R.find(C);
      return it == R.end() ? std::string("(not shown)") : it->second;
    };
    for (size_t r = 0; r < H.size(); ++r) {
      std::set<int> cols;
      for (const auto& [c, t] : W[r]) cols.insert(c);
      if (Shown)
        for (const auto& [c, t] : H[r]) cols.insert(c);
      for (int c : cols)
        if (text(W[r], c) != text(H[r], c))
          d += "row " + std::to_string(r) + " " + UnnoColumn(c).Name + ": window <" +
               text(W[r], c) + "> harness <" + text(H[r], c) + ">\n";
    }
    return d;
  }
  std::set<int> ColsOf(const std::vector<TRow>& H) {
    std::set<int> s;
    for (const TRow& r : H)
      for (const auto& [c, t] : r) s.insert(c);
    return s;
  }
  // The groups of File, one by one (each pressed, its shown cells compared with the harness's
  // table of every group, released), then all of them pressed in the reverse order and compared
  // together. Shown: the list holds this file alone.
  // Spread: a measuring group has been filled on the rows since the load (their half profiles are
  // spread for good, so K's cells show the full form).
  bool Spread = false;
  void EveryGroup(const TFile& F, const TState& S, bool Shown, const std::string& What) {
    const std::vector<TRow> all = Harness(F, kAll, S);
    for (int g = 0; g < US_Count; ++g) {
      const bool measures = g != US_K && g != US_TT && g != US_R;
      const std::vector<TRow> h = measures || Spread ? all : Harness(F, kGroups[g], S);
      Spread = Spread || measures;
      SetDown(g, true);
      std::vector<TRow> w = Window(F.Quest);
      if (!Shown) {
        const std::set<int> cols = ColsOf(h);
        for (TRow& r : w)
          for (auto it = r.begin(); it != r.end();) it = cols.count(it->first) ? std::next(it) : r.erase(it);
      }
      EXPECT_EQ(Compare(h, w, false), "") << What << ", " << F.Path << ", group " << kGroups[g];
      SetDown(g, false);
    }
    AllTogether(F, S, Shown, What, all);
  }
  void AllTogether(const TFile& F, const TState& S, bool Shown, const std::string& What,
                   std::vector<TRow> H = {}) {
    for (int g = US_Count - 1; g >= 0; --g) SetDown(g, true);
    if (H.empty()) H = Harness(F, kAll, S);
    EXPECT_EQ(Compare(H, Window(F.Quest, Shown ? std::set<int>{} : ColsOf(H)), Shown), "")
        << What << ", " << F.Path << ", every group";
    AllUp();
  }
};

// A fresh program for each file: the file read by Load DC, every group on its own and all
// together, with the fields as they start and with other values in each field the table reads.
TEST_F(UnnoAgree, FreshProgramEveryFileEveryGroup) {
  TState other;
  other.SlitMin = "-100";
  other.SlitMax = "100";
  other.DLam = "20";
  other.LevelMode = "Dmax";
  other.Level = "0.6";
  other.RStep = "1";
  other.WLine = "0.15";
  other.KMul = "3";
  other.CogAngs = true;
  bool first = true;
  for (const TFile& f : Files()) {
    if (!first) {
      Restart();
      mwtest::WaitStartupEnd();
    }
    first = false;
    const bool loaded = LoadDC(f);
    int status = 0;
    Harness(f, "K", TState{}, &status);
    // both read the file or both refuse it
    ASSERT_EQ(loaded, status == 0) << f.Path << "\n" << Refusal;
    if (!loaded) continue;
    SetState(TState{});
    EveryGroup(f, TState{}, true, "fresh");
    SetState(other);
    EveryGroup(f, other, true, "fresh, other fields");
  }
}

// A run leaves its integration settings (the wing search's level tolerance) in the calculation
// state; a next start in the same process measures pair's file read back as the harness does.
TEST_F(UnnoAgree, StartAfterARunMeasuresAsAFreshProgram) {
  RunQuest("pair");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  Restart();
  mwtest::WaitStartupEnd();
  const TFile pair = DC("pair");
  ASSERT_TRUE(LoadDC(pair)) << Refusal;
  SetState(TState{});
  for (int g : {US_WH, US_b}) {
    SetDown(g, true);
    const std::vector<TRow> h = Harness(pair, kGroups[g], TState{});
    EXPECT_EQ(Compare(h, Window("pair", ColsOf(h)), false), "") << kGroups[g];
    SetDown(g, false);
  }
}

// After RUN pair (results not appended), then Load DC of each file in turn: pair's rows and the
// file's rows as the harness gives them on their own files, whatever the table showed before.
TEST_F(UnnoAgree, AfterRunPairAndLoads) {
  Append(false);
  RunQuest("pair");
  // pair's "#ERR"
  const TState run = AfterRun("pair", "0.001");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  SetState(run);
  // README step 5: row 3's depth, V amplitude and zero crossing; the slit's width in mA and in
  // wavelengths
  SetDown(US_D, true);
  SetDown(US_L, true);
  auto cell = [&](const char* Col) {
    return Bare(Tab().ngUnno->CellAt(UnnoColumnIndex(Col), 2)->GetAsText());
  };
  EXPECT_EQ(cell("GxUdMax"), "70.396203");
  EXPECT_EQ(cell("GxURVMax"), "29.0408");
  EXPECT_FALSE(cell("GxULVz").empty());
  EXPECT_EQ(ValRealOr0(cell("GxULVz")), 0) << cell("GxULVz");
  AllUp();
  // the run's profiles are computed; the harness reads them from the result file, whose numbers
  // are rounded: the table is compared on the file read back
  const TFile pair = DC("pair");
  ASSERT_TRUE(LoadDC(pair)) << Refusal;
  EveryGroup(pair, run, true, "after RUN pair");
  for (auto [mn, mx] : {std::pair{"-100", "100"}, std::pair{"0", "100"},
                        std::pair{"6301.4012", "6301.6012"}}) {
    TState s = run;
    s.SlitMin = mn;
    s.SlitMax = mx;
    SetState(s);
    SetDown(US_W, true);
    const std::vector<TRow> h = Harness(pair, "W", s);
    const std::vector<TRow> w = Window("pair");
    EXPECT_EQ(Compare(h, w, true), "") << mn << " " << mx;
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(w[0].at(UnnoColumnIndex("GxUwI")), "105.5774606") << mn << " " << mx;
    AllUp();
  }
  SetState(run);
  for (const TFile& f : Files()) {
    if (f.Quest == "pair") continue;  // a file of pair's quest takes pair's place
    if (!LoadDC(f)) continue;
    AllTogether(f, run, false, "after RUN pair");
    AllTogether(pair, run, false, "pair's rows after " + f.Path);
  }
}

// Results appended (Append on): pair run twice with files loaded between, groups pressed before
// each load stay down; the rows a job has not measured are blank in the job's groups, and after
// the groups are pressed again every cell is as the harness gives it.
TEST_F(UnnoAgree, GroupsPressedBeforeLoadsWithAppend) {
  Append(true);
  RunQuest("pair");
  const TState run = AfterRun("pair", "0.001");
  ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
  SetState(run);
  const std::string all = kAll;
  for (int g = 0; g < US_Count; ++g) SetDown(g, true);
  // the last file loaded of each quest (a load replaces its quest's rows)
  std::map<std::string, TFile> last;
  for (const TFile& f : Files()) {
    if (f.Quest == "pair") continue;
    if (!LoadDC(f)) continue;
    last[f.Quest] = f;
    Refill();
    const std::vector<TRow> h = Harness(f, all, run);
    std::vector<TRow> w = Window(f.Quest, ColsOf(h));
    // the job groups' cells of rows loaded after their jobs: blank
    std::string measured;
    for (size_t r = 0; r < w.size(); ++r)
      for (int s : {US_b, US_b9, US_B})
        for (const char* n : UnnoButton(static_cast<TUnnoSwitch>(s)).Columns) {
          const int c = UnnoColumnIndex(n);
          if (w[r].count(c) && !w[r][c].empty()) measured += std::string(n) + "=" + w[r][c] + " ";
          w[r].erase(c);
        }
    EXPECT_EQ(measured, "") << f.Path << ": rows loaded after the jobs";
    std::vector<TRow> hNoJobs = h;
    for (TRow& r : hNoJobs)
      for (int s : {US_b, US_b9, US_B})
        for (const char* n : UnnoButton(static_cast<TUnnoSwitch>(s)).Columns)
          r.erase(UnnoColumnIndex(n));
    EXPECT_EQ(Compare(hNoJobs, w, false), "") << f.Path << ", groups pressed before the load";
    for (int s : {US_b, US_b9, US_B}) {
      SetDown(s, false);
      SetDown(s, true);
    }
    EXPECT_EQ(Compare(h, Window(f.Quest, ColsOf(h)), false), "") << f.Path << ", jobs run again";
  }
  // pair run again, appended, and its file read back: its rows replace pair's, the files' rows
  // stay as they were
  RunQuest("pair");
  ASSERT_TRUE(LoadDC(DC("pair"))) << Refusal;
  for (int s : {US_b, US_b9, US_B}) {
    SetDown(s, false);
    SetDown(s, true);
  }
  const std::vector<TRow> hp = Harness(DC("pair"), all, run);
  EXPECT_EQ(Compare(hp, Window("pair", ColsOf(hp)), false), "") << "pair run again";
  for (const auto& [q, f] : last) {
    const std::vector<TRow> h = Harness(f, all, run);
    EXPECT_EQ(Compare(h, Window(q, ColsOf(h)), false), "") << f.Path << " after pair again";
  }
}

}  // namespace
