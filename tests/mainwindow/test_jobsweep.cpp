// Every event of every window, raised while a job of each kind is held paused: the events are
// the program's own (every event source's list, as the gate sees them), each raised as the user
// would reach it (a button clicked, a menu item triggered, others through their handler's
// binding). After the job no crash, and its results equal those of a run without the presses
// (or the job says it was stopped). A refused press changes nothing, a toggle it met included; a
// kept one keeps what the user did. Only the handlers the gate declares run beside a job, and
// every declaration names an event some window has, with a reason.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/JobGate.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/support/HeldJobs.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "platform/Memo.h"
#include "plotting/qt/cvFMap.h"
#include "scans/cvFIOut.h"
#include "support/FocusedInput.h"

namespace {

using namespace heldjob;

// What one sweep did, for the report.
struct TSweepCount {
  int Raised = 0, Run = 0, Kept = 0, Refused = 0, Quiet = 0, Missing = 0, Sources = 0;
  int Clicked = 0, Unreachable = 0;
  std::map<std::string, int> PerWindow;
};

class JobSweep : public HeldJobTest {
 protected:
  // An event raised as the user reaches it: a button's click through the button (a toggle
  // toggles first, as under the mouse), a menu item's through the item; others through the
  // binding. False when the user cannot reach it now (a disabled button or item) or the source
  // has no such event.
  static bool RaiseAsUser(platform::TEventSource* S, const platform::TGateEvent& E, bool& Clicked) {
    Clicked = false;
    if (E.Event == "OnClick" && E.Sender) {
      if (auto* b = qobject_cast<QAbstractButton*>(E.Sender)) {
        if (!b->isEnabled()) return false;
        Clicked = true;
        b->click();
        return true;
      }
      if (auto* a = qobject_cast<QAction*>(E.Sender)) {
        if (!a->isEnabled()) return false;
        Clicked = true;
        a->trigger();
        return true;
      }
    }
    return S->Raise(E);
  }

  // Every event of every event source raised once through the gate, windows made meanwhile
  // too; boxes answered by the test's handler, file dialogs cancelled. A refused click leaves a
  // button or item that toggles as it was; a kept one as the user left it.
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
        const jobgate::TWhile w = jobgate::WhileAJobRuns(E);
        switch (w) {
          case jobgate::TWhile::Run: ++c.Run; break;
          case jobgate::TWhile::Keep: ++c.Kept; break;
          case jobgate::TWhile::Refuse: ++c.Refused; break;
          case jobgate::TWhile::Quiet: ++c.Quiet; break;
        }
        // the toggle's state before the click
        QPointer<QAbstractButton> b = qobject_cast<QAbstractButton*>(E.Sender);
        QPointer<QAction> a = qobject_cast<QAction*>(E.Sender);
        const bool toggles = (b && b->isCheckable()) || (a && a->isCheckable());
        const bool before = b ? b->isChecked() : a ? a->isChecked() : false;
        bool clicked = false;
        if (!RaiseAsUser(next, E, clicked)) {
          if (E.Sender && E.Event == "OnClick")
            ++c.Unreachable;
          else
            ++c.Missing;
        }
        c.Clicked += clicked;
        ++c.Raised;
        ++c.PerWindow[E.Window];
        QApplication::processEvents();
        if (clicked && toggles && (b || a) && JobRuns()) {
          const bool now = b ? b->isChecked() : a->isChecked();
          if (w == jobgate::TWhile::Refuse) {
            EXPECT_EQ(now, before) << E.Window << "." << E.Control << " (" << E.Kind
                                   << "): a refused click left the toggle changed";
          } else if (w == jobgate::TWhile::Keep) {
            EXPECT_TRUE(now != before || qobject_cast<QRadioButton*>(b.data()))
                << E.Window << "." << E.Control << " (" << E.Kind
                << "): a kept click did not keep the toggle as the user left it";
          }
        }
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

    StartHeld(K);
    if (HasFatalFailure()) return;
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
                "absent %d; clicked on the control %d, unreachable %d), by window%s; boxes %zu, "
                "file dialogs %zu; %s (%zu characters); clean run %lld ms, sweep %lld ms, job end "
                "and kept events %lld ms, whole %lld ms\n",
                K.Name.c_str(), c.Sources, c.Raised, c.Run, c.Kept, c.Refused, c.Quiet, c.Missing,
                c.Clicked, c.Unreachable, windows.c_str(), boxes->Shown().size(),
                dialogs_->FileAsks().size(),
                stopped ? "the job says it was stopped" : swept == clean ? "results equal" : "results differ",
                clean.size(), (long long)ms(t0, t1),
                (long long)ms(t2, t3), (long long)ms(t3, t4), (long long)ms(t0, t4));
    std::fflush(stdout);
    EXPECT_GT(c.Raised, 500) << K.Name;
  }
};

TEST_F(JobSweep, ProjectRun) { Sweep(Kind("Project RUN")); }
// The Start tab's central depths of the range's lines.
TEST_F(JobSweep, StartTabD0) { Sweep(Kind("d0")); }
// The FITS tab's stage CONT of the June session.
TEST_F(JobSweep, FITSStage) { Sweep(Kind("FITS stage CONT")); }
// "Load LFIO" of the June session after its stage CONT.
TEST_F(JobSweep, MapJob) { Sweep(Kind("Load LFIO")); }
// The Models tab's "Load" of HSRA into the keeper.
TEST_F(JobSweep, KeeperJob) { Sweep(Kind("keeper load")); }
// The Unno tab's "B" over the profiles of the demo quest "pair".
TEST_F(JobSweep, UnnoB) { Sweep(Kind("Unno B")); }
// The Start tab's "Load VALD Line Short".
TEST_F(JobSweep, LineDatabase) { Sweep(Kind("Load VALD Line Short")); }

// The gate's declarations against what runs, with a RUN held paused: every event of the forms'
// windows raised, a handler that runs beside the job is one the gate declares, and a declared
// one does run; a kept event runs once the job has ended. Every declaration names an event some
// window has, with a reason.
TEST_F(JobSweep, GateDeclarationsNameTheProgramsEvents) {
  NoReports();
  ChooseQuest("fe6302");
  HoldNextJob();
  Click(Corvesta->ProjTab().btRUN);
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  // what the forms' handlers run: seen inside each dispatcher's guard, by the control it came
  // from (the names outlive the test body: the dispatchers keep the guard until the shut-down)
  const auto ran = std::make_shared<std::set<std::string>>();
  auto watch = [&](platform::TFormDispatcher* D) {
    auto prev = D->Guard;
    D->Guard = [ran, prev](QObject* S, const std::function<void()>& Run) {
      ran->insert(S ? S->objectName().toStdString() : std::string());
      if (prev)
        prev(S, Run);
      else
        Run();
    };
  };
  std::set<std::string> handlers, keptNames;  // (kept: by control)
  std::set<platform::TEventSource*> seen;
  int events = 0, raised = 0;
  for (bool more = true; more;) {
    more = false;
    for (platform::TEventSource* s : platform::EventSources()) {
      if (seen.count(s)) continue;
      seen.insert(s);
      more = true;
      auto* D = dynamic_cast<platform::TFormDispatcher*>(s);
      if (D) watch(D);
      for (const platform::TGateEvent& E : s->GateEvents()) {
        ++events;
        handlers.insert(E.Handler);
        if (!D) continue;
        const auto v = platform::EventSources();
        if (std::find(v.begin(), v.end(), s) == v.end()) break;
        const jobgate::TWhile w = jobgate::WhileAJobRuns(E);
        ran->clear();
        if (!s->Raise(E)) continue;
        ++raised;
        QApplication::processEvents();
        const bool declared = jobgate::JobFree().count(E.Handler) > 0 ||
                              jobgate::JobFreeWindows().count(E.Window) > 0;
        const bool itRan = ran->count(E.Control) > 0;
        if (itRan)
          EXPECT_TRUE(declared) << E.Window << "." << E.Control << "." << E.Event << " -> "
                                << E.Handler << " ran beside the job, undeclared";
        else if (declared)
          ADD_FAILURE() << E.Window << "." << E.Control << "." << E.Event << " -> " << E.Handler
                        << " is declared to run beside a job and did not";
        if (w == jobgate::TWhile::Keep) keptNames.insert(E.Control);
      }
    }
  }
  EXPECT_GT(events, 500);
  EXPECT_GT(raised, 500);
  for (const auto& [name, reason] : jobgate::JobFree()) {
    EXPECT_TRUE(handlers.count(name)) << name << ": no window has this event";
    EXPECT_FALSE(TrimSp(reason).empty()) << name << ": no reason given";
  }
  for (const auto& [window, reason] : jobgate::JobFreeWindows()) {
    bool has = false;
    for (platform::TEventSource* s : platform::EventSources())
      for (const platform::TGateEvent& E : s->GateEvents()) has = has || E.Window == window;
    EXPECT_TRUE(has) << window << ": no such window";
    EXPECT_FALSE(TrimSp(reason).empty()) << window << ": no reason given";
  }
  // the kept events run when the job has ended
  ran->clear();
  held_->SetPaused(false);
  Settle();
  EXPECT_FALSE(keptNames.empty());
  int keptRan = 0;
  for (const std::string& n : keptNames) keptRan += ran->count(n) > 0;
  EXPECT_GT(keptRan, 0) << "no kept event ran after the job";
  std::printf("[gate] events %d, raised through the forms %d, kept on %zu controls, of which "
              "ran after the job %d\n",
              events, raised, keptNames.size(), keptRan);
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
