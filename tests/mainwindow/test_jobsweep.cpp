// Every event of every window, raised while a job of each kind is held paused: the events are
// the program's own (every event source's list, as the gate sees them), each raised as the user
// would reach it. After the job no crash, and its results equal those of a run without the
// presses (or the job says it was stopped). A refused press changes nothing; a kept one keeps
// what the user did. The gate's declarations name events the program has, each with a reason.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "grid/qt/cvGxForm.h"
#include "linedata/cvDM.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/JobGate.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "platform/Dialogs.h"
#include "platform/Memo.h"
#include "plotting/qt/cvFMap.h"
#include "scans/cvFIOut.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

using mwtest::ProgramTest;
namespace fs = std::filesystem;

const char* kJune = "20190622_164505";
const char* kJuly = "20190703_081000";

// ---------------------------------------------------------------- results as text

std::string Num(double V) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", V);
  return b;
}

std::string Nums(const TARe& A) {
  std::string s;
  for (double v : A) s += Num(v) + " ";
  return s;
}

// The profile list: every profile's keys, arrays and measured values.
std::string Profiles() {
  std::string s;
  if (!LUNNO) return "(no list)\n";
  for (int32_t i = 0; i < LUNNO->Count(); ++i) {
    const TUNNO& U = *LUNNO->Items(i);
    s += "profile " + U.QUEST + "." + IntStr(U.IQ) + " KV" + IntStr(U.KVARI) + " " + U.sULin +
         " NDL " + IntStr(U.NDL) + " LAMB " + Num(U.LAMB) + " CONT " + Num(U.CONT) + "\n";
    s += "  L " + Nums(U.UL) + "\n  I " + Nums(U.UI) + "\n  Q " + Nums(U.UQ) + "\n  U " +
         Nums(U.UU) + "\n  V " + Nums(U.UV) + "\n";
    s += "  B ";
    for (size_t k = 0; k < U.CogB.size(); ++k)
      s += Num(U.CogB[k]) + (U.CogBFound[k] ? "+ " : "- ") + Num(U.CogV[k]) + " ";
    s += Num(U.B06) + (U.B06Found ? "+ " : "- ") + Num(U.B94) + (U.B94Found ? "+ " : "- ") +
         Num(U.CoreB) + (U.CoreBFound ? "+" : "-") + "\n";
  }
  return s;
}

// The keeper's vectors (by their keys) with their values.
std::string Vectors() {
  std::vector<std::string> v;
  for (int32_t i = 0; i < Keeper().Count(); ++i) {
    const TVEMO* e = Keeper().Items(i);
    if (!e) continue;
    v.push_back("vector " + e->sId + " N " + IntStr(e->N) + (e->IsFilled() ? " filled " : " ") +
                Nums(e->A));
  }
  std::sort(v.begin(), v.end());
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

// A table of the database, every record's fields in the table's order.
std::string Table(const std::string& Name) {
  std::string s;
  TcvTable t(&DM->ADOConnection, Name);
  t.Open();
  for (t.First(); !t.Eof(); t.Next()) {
    s += Name + ":";
    for (int f = 0; f < t.FieldCount(); ++f) s += " " + t.Fields(f).AsString();
    s += "\n";
  }
  t.Close();
  return s;
}

// The maps of the map registry: session, name, size and values.
std::string Maps() {
  std::vector<std::string> v;
  TLFIOut& R = LFIOReg();
  for (int32_t i = 0; i < R.Count(); ++i) {
    TFIOut* m = R.Item(i);
    if (!m) continue;
    std::string s = "map " + m->DTKey() + " " + m->Name + " " + IntStr(m->nX) + "x" + IntStr(m->nY);
    if (m->EnsureLoaded())
      for (int x = 0; x < m->nX; ++x)
        for (int y = 0; y < m->nY; ++y) s += " " + Num(m->aData[x][y]);
    v.push_back(s);
  }
  std::sort(v.begin(), v.end());
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

// A FITS file's main header and its size (the times of writing left out: the cards DATE...,
// CRE_TIME and the comment of SIMPLE).
std::string FitsFile(const std::string& File) {
  if (!fs::exists(File)) return "(no file " + fs::path(File).filename().string() + ")\n";
  std::string s = fs::path(File).filename().string() + " " +
                  std::to_string(fs::file_size(File)) + " bytes\n";
  TStringList l;
  int32_t n = 0;
  GetFITSHead(File, 0, n, &l);
  for (int i = 0; i < l.Count(); ++i) {
    const std::string key = CardLookupKey(l[i]);
    if (key.rfind("DATE", 0) == 0 || key == "CRE_TIME") continue;
    s += "  " + (key == "SIMPLE" ? l[i].substr(0, 30) : l[i]) + "\n";
  }
  return s;
}

// The text files under Dir (relative names and contents), as the job left them.
std::string TextFiles(const std::string& Dir, const std::string& Ext) {
  std::vector<std::string> v;
  if (!fs::exists(Dir)) return "";
  for (const auto& e : fs::recursive_directory_iterator(Dir)) {
    if (!e.is_regular_file() || e.path().extension() != Ext) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    v.push_back("file " + fs::relative(e.path(), Dir).string() + "\n" + b.str());
  }
  std::sort(v.begin(), v.end());
  std::string s;
  for (const std::string& f : v) s += f + "\n";
  return s;
}

// The lines where two results part (at most a few), for the failure's text.
std::string Parting(const std::string& A, const std::string& B) {
  std::istringstream a(A), b(B);
  std::string la, lb, out;
  int n = 0, shown = 0;
  while (shown < 6) {
    const bool ga = static_cast<bool>(std::getline(a, la));
    const bool gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) break;
    ++n;
    if (ga && gb && la == lb) continue;
    out += "line " + std::to_string(n) + ":\n  clean: " + (ga ? la.substr(0, 300) : "(none)") +
           "\n  swept: " + (gb ? lb.substr(0, 300) : "(none)") + "\n";
    ++shown;
  }
  return out;
}

// ---------------------------------------------------------------- the sweep

// What a job kind is: the state it starts from, the press that starts it and its results.
struct TJobKind {
  std::string Name;
  std::function<void()> Prepare;
  std::function<void()> Press;
  std::function<std::string()> Results;
};

// What one sweep did, for the report.
struct TSweepCount {
  int Raised = 0, Run = 0, Kept = 0, Refused = 0, Quiet = 0, Missing = 0, Sources = 0;
  std::map<std::string, int> PerWindow;
};

class JobSweep : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    dialogs_ = std::make_unique<platform::ScriptedDialogs>();
  }
  void TearDown() override {
    if (Corvesta) Jobs().ShowProgress = nullptr;
    dialogs_.reset();
    ProgramTest::TearDown();
  }
  TQtJobRunner& Jobs() { return Corvesta->Jobs; }
  static bool JobRuns() { return Corvesta->Jobs.Busy() || TQtJobRunner::Active() != nullptr; }

  // The program shut down and started again on a fresh copy of the bundled root.
  void Fresh() {
    Jobs().ShowProgress = nullptr;
    dialogs_.reset();
    ProgramTest::TearDown();
    ProgramTest::SetUp();
    dialogs_ = std::make_unique<platform::ScriptedDialogs>();
  }

  // Waits until no job runs, also one that a job's end started (bounded).
  void Settle() {
    QElapsedTimer t;
    t.start();
    int idle = 0;
    while (idle < 3 && t.elapsed() < 120000) {
      if (JobRuns()) {
        idle = 0;
        Jobs().Wait();
      } else {
        ++idle;
      }
      QTest::qWait(20);
    }
    ASSERT_FALSE(JobRuns()) << "a job still runs after two minutes";
  }

  // The next job started is paused before its worker runs (at its first step); the panel
  // lines are kept.
  void HoldNextJob() {
    held_.reset();
    lines_.clear();
    Jobs().ShowProgress = [this](const std::string& T) {
      lines_.push_back(T);
      if (!held_ && Jobs().Current()) {
        held_ = Jobs().CurrentShared();
        held_->SetPaused(true);
      }
    };
  }
  // Waits until the held job has reached its first step (where it waits), its work before it
  // done.
  void WaitHeld() {
    ASSERT_TRUE(held_);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && !held_->Ended()) {
      const TJobProgress p = held_->LastProgress();
      if (p.Total != 0 || p.Done != 0 || !p.Text.empty()) break;
      QTest::qWait(5);
    }
    QTest::qWait(20);
  }
  bool SaidBusy() const {
    for (const std::string& l : lines_)
      if (l.rfind("Идёт расчёт "_cp, 0) == 0) return true;
    return false;
  }

  // Every event of every event source raised once through the gate, windows made meanwhile
  // too; boxes answered by the test's handler, file dialogs cancelled.
  TSweepCount RaiseEverything() {
    TSweepCount c;
    std::set<platform::TEventSource*> done;
    auto alive = [](platform::TEventSource* S) {
      const auto v = platform::EventSources();
      return std::find(v.begin(), v.end(), S) != v.end();
    };
    for (;;) {
      platform::TEventSource* next = nullptr;
      for (platform::TEventSource* s : platform::EventSources())
        if (!done.count(s)) {
          next = s;
          break;
        }
      if (!next) break;
      done.insert(next);
      ++c.Sources;
      const std::vector<platform::TGateEvent> events = next->GateEvents();
      for (const platform::TGateEvent& E : events) {
        if (!alive(next)) break;
        switch (jobgate::WhileAJobRuns(E)) {
          case jobgate::TWhile::Run: ++c.Run; break;
          case jobgate::TWhile::Keep: ++c.Kept; break;
          case jobgate::TWhile::Refuse: ++c.Refused; break;
          case jobgate::TWhile::Quiet: ++c.Quiet; break;
        }
        if (!next->Raise(E)) ++c.Missing;
        ++c.Raised;
        ++c.PerWindow[E.Window];
        QApplication::processEvents();
      }
    }
    return c;
  }

  // The job run once clean, then, on a fresh program, held paused while every event is raised;
  // its results at its end equal the clean run's.
  void Sweep(const TJobKind& K) {
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    K.Prepare();
    if (HasFatalFailure()) return;
    const std::string clean = [&] {
      K.Press();
      Jobs().Wait();
      QApplication::processEvents();
      return K.Results();
    }();
    Settle();
    const auto t1 = clock::now();

    Fresh();
    K.Prepare();
    if (HasFatalFailure()) return;
    HoldNextJob();
    K.Press();
    ASSERT_TRUE(held_ && Jobs().Busy()) << K.Name << ": the job did not start\n"
                                        << mwtest::AllBoxes(*boxes);
    WaitHeld();
    // the results as the job's end leaves them, before any event kept for after it runs
    std::string swept;
    bool captured = false;
    Jobs().AfterJob("sweep", [&] {
      swept = K.Results();
      captured = true;
    });
    boxes->Clear();
    const auto t2 = clock::now();
    const TSweepCount c = RaiseEverything();
    const auto t3 = clock::now();
    ASSERT_TRUE(held_);
    EXPECT_FALSE(held_->Ended()) << K.Name << ": the job was not held (it has no step)";
    EXPECT_TRUE(SaidBusy()) << K.Name << ": no press said that the runner is busy";
    held_->SetPaused(false);
    Settle();
    const auto t4 = clock::now();
    ASSERT_TRUE(captured) << K.Name;
    const bool stopped = held_->State() == TJobState::Cancelled;
    if (!stopped) {
      EXPECT_EQ(held_->State(), TJobState::Done) << K.Name << " " << held_->Error();
      EXPECT_TRUE(swept == clean) << K.Name << ": the results differ from a run without presses\n"
                                  << Parting(clean, swept) << mwtest::AllBoxes(*boxes);
    }
    EXPECT_GT(clean.size(), 20u) << K.Name << ": the clean run gave no results\n" << clean;
    auto ms = [](auto a, auto b) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
    };
    std::string windows;
    for (const auto& [w, n] : c.PerWindow) windows += " " + w + ":" + std::to_string(n);
    std::printf("[sweep %s] sources %d, events %d (run %d, kept %d, refused %d, quiet %d, "
                "absent %d), by window%s; boxes %zu, file dialogs %zu; %s (%zu characters); clean run %lld ms, "
                "sweep %lld ms, job end and kept events %lld ms, whole %lld ms\n",
                K.Name.c_str(), c.Sources, c.Raised, c.Run, c.Kept, c.Refused, c.Quiet, c.Missing,
                windows.c_str(), boxes->Shown().size(), dialogs_->FileAsks().size(),
                stopped ? "the job says it was stopped" : swept == clean ? "results equal" : "results differ",
                clean.size(), (long long)ms(t0, t1),
                (long long)ms(t2, t3), (long long)ms(t3, t4), (long long)ms(t0, t4));
    std::fflush(stdout);
    EXPECT_GT(c.Raised, 500) << K.Name;
  }

  // ---- the jobs' starting states and presses

  void ChooseQuest(const std::string& Quest) {
    TTabProj& P = Corvesta->ProjTab();
    Corvesta->ShowPage("TabProj");
    int i = 0;
    while (i < P.cbQuestName->ItemCount() && P.cbQuestName->Item(i) != Quest) ++i;
    ASSERT_LT(i, P.cbQuestName->ItemCount()) << Quest;
    P.cbQuestName->SetItemIndex(i);
    emit P.cbQuestName->activated(i);
    QApplication::processEvents();
  }
  void NoReports() { Jobs().ShowReport = [](const std::string&, const std::vector<std::string>&) {}; }

  // The FITS tab on the data root, Choice ("2019_06", "2019") chosen in its month list.
  void OpenFITS(const std::string& Choice) {
    Corvesta->resize(1600, 900);
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    TTabFITS& T = Corvesta->FITSTab();
    T.edFITSpath->SetText(root->File("FITS"));
    QApplication::processEvents();
    ASSERT_TRUE(mwtest::ChooseMonth(Choice)) << Choice;
    Settle();
  }
  int SessionRow(const std::string& Session) {
    TCvGrid* g = Corvesta->FITSTab().ngFITS_YM;
    const int c = g->ColumnByName("GxFITS_DaTi")->Index();
    for (int r = 0; r < g->RowCount(); ++r)
      if (g->CellAt(c, r)->GetAsText() == Session) return r;
    return -1;
  }
  void ClickSession(const std::string& Session) {
    TTabFITS& T = Corvesta->FITSTab();
    platform::TFormEventArgs e;
    e.Col = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
    e.Row = SessionRow(Session);
    ASSERT_GE(e.Row, 0) << Session;
    T.ngFITS_YMCellClick(e);
    QApplication::processEvents();
  }
  // The June session's stage CONT run (its own file written).
  void RunCont() {
    TTabFITS& T = Corvesta->FITSTab();
    OpenFITS("2019_06");
    ClickSession(kJune);
    T.cbFITSrunCase->SetText("CONT");
    T.btRunFOs->Click();
    Settle();
  }
  std::string OwnFile() const {
    return root->File("FITS/2019_06/20190622_1645/20190622_1645.fits");
  }

  std::unique_ptr<platform::ScriptedDialogs> dialogs_;
  std::shared_ptr<TJob> held_;
  std::vector<std::string> lines_;
};

// A Project RUN of the demo quest "fe6302": its profiles, vectors and result files.
TEST_F(JobSweep, ProjectRun) {
  Sweep({"Project RUN",
         [this] {
           NoReports();
           ChooseQuest("fe6302");
         },
         [this] { Click(Corvesta->ProjTab().btRUN); },
         [this] {
           return Profiles() + Vectors() + TextFiles(root->File("Projects"), ".txt");
         }});
}

// The Start tab's central depths of the range's lines (a run per line and model, then the
// table written).
TEST_F(JobSweep, StartTabD0) {
  Sweep({"d0",
         [this] {
           NoReports();
           ASSERT_TRUE(DMReady());
           DM->ADOConnection.Exec("DELETE FROM KurLines");
           DM->ADOConnection.Exec(
               "INSERT INTO KurLines (Id, LAMB, ELEM) VALUES ('8x000001', 6301.501, 2600), "
               "('8x000002', 6302.494, 2600), ('8x9', 6400.0, 2600)");
           Corvesta->ShowPage("TabStart");
           TTabStart& S = Corvesta->StartTab();
           S.edLamb1->SetText("6300");
           S.edLamb2->SetText("6303");
         },
         [] { Corvesta->StartTab().btCalcD0KurLines->click(); },
         [] { return Table("KurLines") + Profiles(); }});
}

// The FITS tab's stage CONT of the June session: its own file's cards.
TEST_F(JobSweep, FITSStage) {
  Sweep({"FITS stage CONT",
         [this] {
           NoReports();
           OpenFITS("2019_06");
           ClickSession(kJune);
           Corvesta->FITSTab().cbFITSrunCase->SetText("CONT");
         },
         [] { Corvesta->FITSTab().btRunFOs->Click(); },
         [this] { return FitsFile(OwnFile()); }});
}

// "Load LFIO" of the June session after its stage CONT: the maps the registry takes.
TEST_F(JobSweep, MapJob) {
  Sweep({"Load LFIO",
         [this] {
           NoReports();
           RunCont();
           LFIOReg().ClearAll();
         },
         [] { Corvesta->FITSTab().pmYM_Load->trigger(); },
         [] { return Maps(); }});
}

// The Models tab's "Load" of HSRA into the keeper.
TEST_F(JobSweep, KeeperJob) {
  Sweep({"keeper load",
         [this] {
           NoReports();
           Corvesta->ShowPage("TabModels");
           Settle();
           Corvesta->ModelsTab().cbModNam->SetText("HSRA");
         },
         [] { Click(Corvesta->ModelsTab().btVeMoLoad); },
         [] { return Vectors(); }});
}

// The Unno tab's "B" over the profiles of the demo quest "pair".
TEST_F(JobSweep, UnnoB) {
  Sweep({"Unno B",
         [this] {
           NoReports();
           RunQuest("pair");
           ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
           Corvesta->ShowPage("TabUnno");
           QApplication::processEvents();
         },
         [] { Click(Corvesta->UnnoTab().btUnno_COGiv); },
         [] { return Profiles(); }});
}

// The Start tab's "Load VALD Line Short": 250 lines of the editor's text into the line table.
TEST_F(JobSweep, LineDatabase) {
  Sweep({"Load VALD Line Short",
         [this] {
           NoReports();
           ASSERT_TRUE(DMReady());
           ASSERT_NE(Ed, nullptr);
           DM->ADOConnection.Exec("DELETE FROM Lines_");
           std::vector<std::string> lines;
           for (int i = 0; i < 250; ++i)
             lines.push_back("'Fe 1', " + std::to_string(6000 + i) + ".4936, 3.6864, -1.131, "
                             "8.190,-5.670,-7.820, 2.500,'K07'");
           Ed->Memo->SetLines(lines);
           Corvesta->ShowPage("TabStart");
           QApplication::processEvents();
         },
         [] { Corvesta->StartTab().btLoadLineVALDShort->click(); },
         [] { return Table("Lines_"); }});
}

// The gate's declarations against the program's events, with a RUN held paused: only a declared
// handler runs beside the job; every declaration names an event some window has, with a reason.
TEST_F(JobSweep, GateDeclarationsNameTheProgramsEvents) {
  NoReports();
  ChooseQuest("fe6302");
  HoldNextJob();
  Click(Corvesta->ProjTab().btRUN);
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  std::set<std::string> handlers;
  int events = 0;
  for (platform::TEventSource* s : platform::EventSources())
    for (const platform::TGateEvent& E : s->GateEvents()) {
      ++events;
      handlers.insert(E.Handler);
      if (jobgate::WhileAJobRuns(E) == jobgate::TWhile::Run) {
        EXPECT_TRUE(jobgate::JobFree().count(E.Handler))
            << E.Window << "." << E.Control << "." << E.Event << " -> " << E.Handler;
      }
    }
  EXPECT_GT(events, 500);
  for (const auto& [name, reason] : jobgate::JobFree()) {
    EXPECT_TRUE(handlers.count(name)) << name << ": no window has this event";
    EXPECT_FALSE(TrimSp(reason).empty()) << name << ": no reason given";
  }
  held_->SetPaused(false);
  Settle();
}

// A refused press changes nothing: "Ion" during a RUN leaves the variators' models as a run
// without it.
TEST_F(JobSweep, IonDuringARunLeavesTheVariatorsModels) {
  NoReports();
  auto models = [] {
    std::string s;
    TLVARI* L = VariCtx().LVARI;
    for (int32_t i = 0; L && i < L->Count(); ++i)
      if (TVARIATOR* V = L->Items(i)) s += V->QUEST + "." + IntStr(V->IQ) + " " + V->GetSK("#MOD") + "\n";
    return s;
  };
  // "Ion": a clean RUN's variators first
  ChooseQuest("fe6302");
  Click(Corvesta->ProjTab().btRUN);
  Settle();
  const std::string clean = models();
  ASSERT_FALSE(clean.empty());
  Fresh();
  NoReports();
  ChooseQuest("fe6302");
  HoldNextJob();
  Click(Corvesta->ProjTab().btRUN);
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  const std::string before = models();
  Corvesta->ShowPage("TabModels");
  QApplication::processEvents();
  TTabModels& M = Corvesta->ModelsTab();
  M.cbModNam->SetText("HOLMU");
  lines_.clear();
  Click(M.btVeMoIon);
  EXPECT_TRUE(SaidBusy());
  EXPECT_EQ(models(), before);
  held_->SetPaused(false);
  Settle();
  EXPECT_EQ(models(), clean);
}

// A kept press keeps what the user did: iY typed and the up arrow during a RUN give 13 after it.
TEST_F(JobSweep, UpDownStepDuringARunIsKept) {
  NoReports();
  ASSERT_GT(mwtest::LoadScan(root->File("FITS")), 0) << mwtest::AllBoxes(*boxes);
  TTabFITS& T = Corvesta->FITSTab();
  ASSERT_GT(T.udFITSiY->maximum(), 13);
  T.edFITSiY->SetText("4");
  QApplication::processEvents();
  ChooseQuest("fe6302");
  HoldNextJob();
  Click(Corvesta->ProjTab().btRUN);
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  ASSERT_TRUE(focused::Focus(T.edFITSiY));
  T.edFITSiY->selectAll();
  focused::Keys(T.edFITSiY, "12");
  focused::Key(T.udFITSiY, Qt::Key_Up);
  QApplication::processEvents();
  EXPECT_EQ(T.udFITSiY->Position(), 13);
  held_->SetPaused(false);
  Settle();
  EXPECT_EQ(T.edFITSiY->Text(), "13");
  EXPECT_EQ(T.udFITSiY->Position(), 13);
}

// A session clicked with "AutoMap" during "Load LFIO" is the one shown after it.
TEST_F(JobSweep, SessionClickedDuringLoadLFIOIsShownAfterIt) {
  NoReports();
  RunCont();
  TTabFITS& F = Corvesta->FITSTab();
  OpenFITS("2019");
  ASSERT_GE(SessionRow(kJuly), 0) << mwtest::AllBoxes(*boxes);
  ClickSession(kJune);
  F.cb_OpY->SetText("Blos");
  F.cbAutoMap->SetChecked(true);
  Settle();
  HoldNextJob();
  F.pmYM_Load->trigger();
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  // the user's click on the July row
  TCvGrid* g = F.ngFITS_YM;
  const TGxRect c = g->GetCellRect(g->ColumnByName("GxFITS_DaTi")->Index(), SessionRow(kJuly));
  focused::Click(g->viewport(), Qt::LeftButton, {},
                 QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
  QApplication::processEvents();
  held_->SetPaused(false);
  Settle();
  TFIOut* m = F.CurFIOut();
  ASSERT_TRUE(m) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(m->DTKey(), kJuly);
  ASSERT_TRUE(FMap);
  EXPECT_TRUE(FMap->isVisible());
  // "LFIO Hd" names no header of the June session (the clicked session has no own file)
  boxes->Clear();
  F.pm_LFIOHd->trigger();
  QApplication::processEvents();
  std::string shown;
  for (const std::string& l : Corvesta->EdTab().MemoEd->Lines()) shown += l + "\n";
  shown += mwtest::AllBoxes(*boxes);
  EXPECT_EQ(shown.find("2019-06-22"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(kJune), std::string::npos) << shown;
  // and says that July has no own map file
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "у сеанса "_cp + kJuly + " нет своего файла карт"_cp))
      << shown;
}

}  // namespace
