// The panel's words about the running job, as the user reads them in the field "UM": a refused
// press and a kept change stand before progress takes the field again; a job paused with Space
// says so, and so do the busy lines meanwhile, until Space goes on; the job's end line is the last
// line after what the actions kept for its end did; Esc in a text field says how to stop the job
// from there; a report at the job's end leaves the tab and the keys of the field being typed
// into, and the end line says where the report is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/Memo.h"
#include "support/FocusedInput.h"

namespace {

class PanelWords : public mwtest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    QApplication::setActiveWindow(Corvesta);
    Corvesta->ShowPage("TabProj");
    QApplication::processEvents();
  }
  void TearDown() override {
    release_ = true;
    if (Corvesta) Corvesta->Jobs.Wait();
    ProgramTest::TearDown();
  }
  TQtJobRunner& Jobs() { return Corvesta->Jobs; }
  TTabProj& Proj() { return Corvesta->ProjTab(); }
  static std::string UM() {
    const TInfField* f = App->Inf->FindFld("UM");
    return f && f->Log ? f->Log->StoredText() : std::string();
  }
  static bool WaitFor(const std::function<bool()>& Done, int Ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < Ms) QTest::qWait(5);
    return Done();
  }
  static bool Progressing() { return UM().rfind("Held step ", 0) == 0; }
  // A job of the program's runner that steps every few milliseconds, with progress in the panel,
  // until released (Warning: said once first); returned once its progress shows.
  std::shared_ptr<TJob> Held(const std::string& Warning = "") {
    release_ = false;
    auto job = std::make_shared<TJob>("Held");
    const bool started = Jobs().Start(job, [this, Warning](TJob& J) {
      if (!Warning.empty()) J.Warn(Warning);
      for (int i = 1; !release_ && J.Step(i, 0, "Held step " + std::to_string(i)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    EXPECT_TRUE(started);
    EXPECT_TRUE(WaitFor(Progressing)) << UM();
    return job;
  }
  // With CORVESTA_SHOTS set, the screen as it stands (the window's frame under a window manager)
  // is saved there.
  static void Shot(const std::string& Name) {
    if (const char* d = std::getenv("CORVESTA_SHOTS"))
      if (QScreen* s = QGuiApplication::primaryScreen();
          s && (QTest::qWait(150), true))  // (the window painted and the X server's copy with it)
        s->grabWindow(0).save(QString(d) + "/panel-" + QString::fromStdString(Name) + ".png");
  }
  std::atomic<bool> release_{false};
};

// A refused press and a kept change: the line stands the hold time against the progress that
// keeps coming, then progress shows again.
TEST_F(PanelWords, ARefusedPressAndAKeptChangeStandBeforeProgress) {
  std::shared_ptr<TJob> job = Held();
  struct TCase {
    QWidget* Press;
    std::string Said;
  };
  const TCase cases[] = {
      {Proj().btRUN, "Идёт расчёт Held: дождитесь конца или прервите его (Esc)"_cp},
      {Proj().cbAppendRes,
       "cbAppendRes (cbAppendResClick): будет выполнено после окончания Held"_cp},
  };
  const auto hold = std::chrono::duration_cast<std::chrono::milliseconds>(Jobs().HoldTime);
  ASSERT_GE(hold.count(), 2000);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Press->objectName().toStdString());
    Click(c.Press);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(UM(), c.Said);
    Shot(c.Press->objectName().toStdString());
    // (the check stops short of the hold's end: the line was said before the clock started)
    while (t.elapsed() < hold.count() - 200) {
      QTest::qWait(10);
      ASSERT_EQ(UM(), c.Said) << "after " << t.elapsed() << " ms";
    }
    EXPECT_TRUE(WaitFor(Progressing)) << UM();
    EXPECT_TRUE(Jobs().Busy());
  }
  release_ = true;
  Jobs().Wait();
  EXPECT_EQ(job->State(), TJobState::Done);
}

// Space on a focused button pauses the job: the panel says so for as long as it is paused (the
// progress sent before the pause does not take it over), the busy lines say it too, and Space
// goes on.
TEST_F(PanelWords, APausedJobSaysSoUntilItGoesOn) {
  std::shared_ptr<TJob> job = Held();
  // (no hold: only the pause keeps the line)
  Jobs().HoldTime = std::chrono::milliseconds(0);
  const std::string pause = "Held: пауза (Space - продолжить)"_cp;
  focused::Key(Proj().btRUN, Qt::Key_Space);
  ASSERT_TRUE(job->Paused());
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_EQ(UM(), pause);
  Shot("paused");
  EXPECT_EQ(job->State(), TJobState::Running);  // (the button was not pressed)
  Click(Proj().btRUN);
  EXPECT_EQ(UM(), "Идёт расчёт Held: пауза (Space - продолжить) или прервите его (Esc)"_cp);
  Click(Proj().cbAppendRes);
  EXPECT_EQ(UM(), "cbAppendRes (cbAppendResClick): будет выполнено после окончания Held - "_cp +
                      "пауза (Space - продолжить)"_cp);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_NE(UM().find("пауза (Space - продолжить)"_cp), std::string::npos) << UM();
  focused::Key(Proj().btRUN, Qt::Key_Space);
  EXPECT_FALSE(job->Paused());
  EXPECT_TRUE(WaitFor(Progressing)) << UM();
}

// Esc in a text field stays the field's; the panel says how to stop the job from there, and Esc
// outside the field stops it.
TEST_F(PanelWords, EscInAFieldSaysHowToStopTheJob) {
  std::shared_ptr<TJob> job = Held();
  platform::TEdit* field = Proj().edBasePath;
  focused::Key(field, Qt::Key_Escape);
  EXPECT_FALSE(job->Cancelled());
  EXPECT_EQ(UM(),
            "Held: Esc в поле ввода не прерывает расчёт (щёлкните вне поля ввода, затем Esc)"_cp);
  Shot("esc");
  focused::Key(Proj().btRUN, Qt::Key_Escape);
  EXPECT_TRUE(job->Cancelled());
  Jobs().Wait();
  EXPECT_EQ(UM().rfind("Held: прервано"_cp, 0), 0u) << UM();
}

// The job's end line stays the last: after a kept change's handler, and after a job a kept
// action started (the Models tab shown during a RUN registers the source models as a job).
TEST_F(PanelWords, TheEndLineIsTheLastAfterTheKeptActions) {
  Held();
  Click(Proj().cbAppendRes);
  release_ = true;
  Jobs().Wait();
  EXPECT_EQ(UM().rfind("Held: выполнено"_cp, 0), 0u) << UM();

  Jobs().ShowReport = [](const std::string&, const std::vector<std::string>&) {};
  RunQuest("pair");
  Corvesta->ShowPage("TabProj");
  QApplication::processEvents();
  Click(Proj().btRUN);
  ASSERT_TRUE(Jobs().Busy());
  Jobs().Current()->SetPaused(true);
  Corvesta->ShowPage("TabModels");
  QApplication::processEvents();
  Jobs().Current()->SetPaused(false);
  Jobs().Wait();
  EXPECT_EQ(UM().rfind("RUN pair: выполнено"_cp, 0), 0u) << UM();
  Shot("end");
}

// A job ends with a report while the user types digits into a field: the report goes to the
// editor, but the tab, the focus and the typed digits stay; the end line says where the report
// is.
TEST_F(PanelWords, AReportAtTheEndLeavesTheFieldBeingTypedInto) {
  platform::TEdit* field = Proj().edBasePath;
  field->SetText("");
  Held("a warning for the report");
  focused::Keys(field, "1");
  release_ = true;
  ASSERT_TRUE(WaitFor([&] { return !Jobs().Busy(); }));
  focused::Keys(field, "2");
  EXPECT_EQ(Corvesta->ActivePageName(), "TabProj");
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(field));
  EXPECT_EQ(field->Text(), "12");
  ASSERT_TRUE(EdAssigned(Ed));
  std::string memo;
  for (const std::string& l : Ed->Memo->Lines()) memo += l + "\n";
  EXPECT_NE(memo.find("a warning for the report"), std::string::npos) << memo;
  EXPECT_EQ(memo.find("12"), std::string::npos) << memo;
  EXPECT_NE(UM().find("(отчёт - на вкладке Texts)"_cp), std::string::npos) << UM();
  EXPECT_EQ(UM().rfind("Held: выполнено"_cp, 0), 0u) << UM();
  // (no box at the report's arrival on the hidden tab)
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "невидим"_cp)) << mwtest::AllBoxes(*boxes);
}

}  // namespace
