// The panel's words about the running job, as the user reads them in the field "UM": a refused
// press and a kept change stand before progress takes the field again; a job paused with Space
// says so, and so do the busy lines meanwhile, until Space goes on; the job's end line is the last
// line after what the actions kept for its end did; Esc in a text field says how to stop the job
// from there; a report at the job's end leaves the tab and the keys of the field being typed
// into, and the end line says where the report is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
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
#include "app/qt/QtInfWidget.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/PictPlotter.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabVEMO.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/Memo.h"
#include "plotting/cvPLOT.h"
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
    // (a test may leave its job paused: its worker would wait at the next step for ever)
    if (held_) held_->SetPaused(false);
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
    held_ = job;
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
  // Checks that Holds stays true for Ms, looking every few milliseconds.
  static testing::AssertionResult Stays(const std::function<bool()>& Holds, int Ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms) {
      if (!Holds()) return testing::AssertionFailure() << "after " << t.elapsed() << " ms: " << UM();
      QTest::qWait(10);
    }
    return testing::AssertionSuccess();
  }
  static bool SaysPause() { return UM().rfind("Held: пауза (Space - продолжить"_cp, 0) == 0; }
  std::atomic<bool> release_{false};
  std::shared_ptr<TJob> held_;  // the last job Held started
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
  // (a short hold: after it only the pause keeps the line)
  Jobs().HoldTime = std::chrono::milliseconds(300);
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
  EXPECT_EQ(UM(), "Held: пауза (Space - продолжить) | cbAppendRes (cbAppendResClick): будет "_cp +
                      "выполнено после окончания Held"_cp);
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

// While paused, every line begins with the pause and its key, and the pause alone comes back
// after the hold: Esc in a field, a refused press, a kept change and a line written into the
// field past the runner. The words follow the focus (a field first needs a click outside it).
TEST_F(PanelWords, APauseIsSaidWhateverLineCameBetween) {
  std::shared_ptr<TJob> job = Held();
  Jobs().HoldTime = std::chrono::milliseconds(300);
  platform::TEdit* field = Proj().edBasePath;
  focused::Key(Proj().btRUN, Qt::Key_Space);
  ASSERT_TRUE(job->Paused());
  const std::string inField =
      "Held: пауза (Space - продолжить; в поле ввода сначала щёлкните вне его)"_cp;
  struct TCase {
    const char* Name;
    std::function<void()> Act;
    std::string Said;  // (after the pause's words)
  };
  const TCase cases[] = {
      {"Esc in a field", [&] { focused::Key(field, Qt::Key_Escape); },
       inField + " | Esc в поле ввода не прерывает расчёт (щёлкните вне поля ввода, затем Esc)"_cp},
      {"refused press", [&] { Click(Proj().btRUN); },
       "Идёт расчёт Held: пауза (Space - продолжить) или прервите его (Esc)"_cp},
      {"kept change", [&] { Click(Proj().cbAppendRes); },
       "Held: пауза (Space - продолжить) | cbAppendRes (cbAppendResClick): будет выполнено "_cp +
           "после окончания Held"_cp},
      {"written past the runner",
       [&] {
         App->Inf->LogStr("UM", "a line of a handler");
         App->Inf->RedrawIfDirty();
       },
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Act();
    if (!c.Said.empty()) {
      EXPECT_EQ(UM(), c.Said);
    }
    EXPECT_TRUE(WaitFor([&] {
      return UM() == "Held: пауза (Space - продолжить)"_cp || UM() == inField;
    })) << UM();
    EXPECT_TRUE(Stays(SaysPause, 700));
  }
  // the focus into a field and out again: the words follow
  focused::Focus(field);
  EXPECT_TRUE(WaitFor([&] { return UM() == inField; })) << UM();
  focused::Focus(Proj().btRUN);
  EXPECT_TRUE(WaitFor([&] { return UM() == "Held: пауза (Space - продолжить)"_cp; })) << UM();
  EXPECT_TRUE(job->Paused());
  EXPECT_FALSE(job->Cancelled());
  focused::Key(Proj().btRUN, Qt::Key_Space);
  EXPECT_TRUE(WaitFor(Progressing)) << UM();
}

// The way out the pause names works from every place the user can click: a press on a label, on
// empty space of the tab and on the current tab's header takes the focus out of the field, and
// Space then goes on (and pauses again) without typing into the field.
TEST_F(PanelWords, AClickOutsideTheFieldHandsSpaceToTheJob) {
  std::shared_ptr<TJob> job = Held();
  platform::TEdit* field = Proj().edBasePath;
  QWidget* sheet = field->window()->findChild<QWidget*>("TabProj");
  ASSERT_TRUE(sheet);
  QLabel* label = nullptr;
  for (QLabel* l : sheet->findChildren<QLabel*>())
    if (l->isVisible() && !l->text().isEmpty()) {
      label = l;
      break;
    }
  ASSERT_TRUE(label);
  QPoint empty(-1, -1);
  for (int y = 5; y < sheet->height() && empty.x() < 0; y += 7)
    for (int x = 5; x < sheet->width() && empty.x() < 0; x += 7)
      if (!sheet->childAt(x, y)) empty = QPoint(x, y);
  ASSERT_GE(empty.x(), 0);
  QTabWidget* pages = nullptr;
  for (QTabWidget* t : Corvesta->findChildren<QTabWidget*>())
    if (t->indexOf(sheet) >= 0) pages = t;
  ASSERT_TRUE(pages);
  QTabBar* bar = pages->tabBar();
  struct TCase {
    const char* Name;
    QWidget* Where;
    QPoint At;
  };
  const TCase cases[] = {
      {"label", label, QPoint()},
      {"empty space", sheet, empty},
      {"the current tab", bar, bar->tabRect(pages->indexOf(sheet)).center()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    field->SetText("");
    focused::Keys(field, "5");
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(field));
    focused::Click(c.Where, Qt::LeftButton, Qt::NoModifier, c.At);
    EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    const bool was = job->Paused();
    focused::KeyToWindow(Corvesta, Qt::Key_Space);
    EXPECT_EQ(job->Paused(), !was);
    EXPECT_EQ(field->Text(), "5");
    EXPECT_EQ(Corvesta->ActivePageName(), "TabProj");
  }
  EXPECT_FALSE(job->Cancelled());
}

// The pause's key stands where the panel shows it, at both screen widths: the pause line in a
// field whole, and a kept change said in a pause up to the key.
TEST_F(PanelWords, ThePauseKeyFitsThePanel) {
  std::shared_ptr<TJob> job = Held();
  auto* strip = Corvesta->findChild<QtInfWidget*>();
  ASSERT_TRUE(strip);
  TInfField* um = App->Inf->FindFld("UM");
  ASSERT_TRUE(um);
  focused::Key(Proj().btRUN, Qt::Key_Space);
  ASSERT_TRUE(job->Paused());
  focused::Focus(Proj().edBasePath);
  Click(Proj().cbAppendRes);
  focused::Focus(Proj().edBasePath);
  const std::string key = "Space - продолжить"_cp;
  ASSERT_TRUE(WaitFor([&] { return UM().find("щёлкните вне его"_cp) != std::string::npos; }));
  for (const int width : {1366, 1920}) {
    SCOPED_TRACE(width);
    Corvesta->resize(width, 700);
    ASSERT_TRUE(WaitFor([&] { return Corvesta->width() == width && strip->width() <= width; }));
    QApplication::processEvents();
    platform::TCanvas& C = strip->Surface().Canvas();
    C.Font = App->Inf->Fonts[static_cast<size_t>(um->iFont)];
    const int room = strip->MessageRect().width();
    const std::string line = UM();
    const size_t k = line.find(key);
    ASSERT_NE(k, std::string::npos) << line;
    EXPECT_LE(C.TextWidth(line.substr(0, k + key.size())), room) << line;
    const std::string pause = line.substr(0, line.find(" | "));
    EXPECT_LE(C.TextWidth(pause), room) << pause;
    Shot("pause-" + std::to_string(width));
  }
  focused::Key(Proj().btRUN, Qt::Key_Space);
}

// A line said while a job steps on the window's thread stands the whole hold, though each step
// writes the panel itself; the step's line comes after.
TEST_F(PanelWords, TheBusyLineHoldsAgainstAStepThatWritesThePanel) {
  auto job = std::make_shared<TJob>("Stepped");
  int n = 0;
  ASSERT_TRUE(Jobs().StartSteps(job, [&n, this](TJob& J) {
    App->Inf->LogStr("UM", "Stepped frame " + std::to_string(++n));
    App->Inf->RedrawIfDirty();
    J.Step(n, 0, "Stepped step");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !release_;
  }));
  ASSERT_TRUE(WaitFor([] { return UM().rfind("Stepped ", 0) == 0; })) << UM();
  const auto hold = std::chrono::duration_cast<std::chrono::milliseconds>(Jobs().HoldTime);
  ASSERT_GE(hold.count(), 2000);
  Click(Proj().btRUN);
  const std::string said = UM();
  EXPECT_EQ(said.rfind("Идёт расчёт Stepped:"_cp, 0), 0u) << said;
  EXPECT_TRUE(Stays([&] { return UM() == said; }, static_cast<int>(hold.count()) - 100));
  EXPECT_TRUE(WaitFor([] { return UM().rfind("Stepped ", 0) == 0; })) << UM();
  release_ = true;
  Jobs().Wait();
  EXPECT_EQ(job->State(), TJobState::Done);
}

// Esc in a field during the Graf series stops nothing: the panel says so and the series draws
// every table (the tab's own Esc shows the Texts tab meanwhile); Esc outside a field stops it.
TEST_F(PanelWords, EscInAFieldLeavesTheGrafSeriesRunning) {
  std::vector<std::string> lines;
  for (int t = 0; t < 3; ++t) {
    lines.push_back("Lambda[A] I[cont]");
    for (int i = 0; i < 14; ++i)
      lines.push_back(FSt(9, 3, 6301.0 + 0.01 * i) + " " + FSt(7, 4, 1 - 0.1 * t - 0.01 * i));
    for (int i = 0; i < 5; ++i) lines.push_back("");
  }
  TTabGraf& T = Corvesta->GrafTab();
  auto start = [&] {
    PLOTTER->ClearAll();
    Ed->Memo->SetLines(lines);
    Ed->Memo->SetCaret(1, 11);
    Ed->UpdateStatus();
    Ed->TabTop = Ed->TabBottom = 0;
    App->Inf->LogInt("nX", 1);
    Corvesta->ShowPage("TabGraf");
    QApplication::processEvents();
    T.edVertStep->SetText("20");
    Click(T.btNewGraf);
    ASSERT_TRUE(Jobs().Busy());
    // (held while the keys are given)
    Jobs().Current()->SetPaused(true);
  };
  start();
  focused::Key(T.edVertStep, Qt::Key_Escape);
  EXPECT_FALSE(Jobs().Current()->Cancelled());
  EXPECT_NE(UM().find("Esc в поле ввода не прерывает расчёт"_cp), std::string::npos) << UM();
  Jobs().Current()->SetPaused(false);
  Jobs().Wait();
  EXPECT_EQ(UM().rfind("New Graf: выполнено"_cp, 0), 0u) << UM();
  EXPECT_EQ(PLOTTER->GraphCount(), 3);
  EXPECT_FALSE(App->qStop);

  start();
  focused::Key(T.btNewGraf, Qt::Key_Escape);
  Jobs().Wait();
  EXPECT_EQ(UM().rfind("New Graf: прервано"_cp, 0), 0u) << UM();
  EXPECT_LT(PLOTTER->GraphCount(), 3);
}

// A kept change is named once, by the control the user touched: digits typed into fields of the
// Unno tab say no busy line per key and name the field with a handler once; a refresh the
// program queued for the job's end (the VEMO table's, after a refused "VARI") says nothing.
TEST_F(PanelWords, AKeptChangeIsNamedOnceByTheTouchedControl) {
  std::vector<std::string> said;
  Jobs().ShowProgress = [&said](const std::string& L) {
    said.push_back(L);
    App->Inf->LogStr("UM", L);
  };
  Held();
  said.clear();
  Corvesta->ShowPage("TabUnno");
  QApplication::processEvents();
  auto* step = Corvesta->findChild<QLineEdit*>("edUnnoRStep");
  auto* lam0 = Corvesta->findChild<QLineEdit*>("edLam0_for_Pu");
  ASSERT_TRUE(step && lam0);
  focused::Keys(step, "12");
  focused::Keys(lam0, "6302");
  Corvesta->ShowPage("TabProj");
  QApplication::processEvents();
  Click(Proj().btLoadVARI);
  Corvesta->VEMOTab().ngVEMOFill();
  int busy = 0, lam = 0;
  std::string all;
  for (const std::string& l : said) {
    all += l + "\n";
    busy += l.rfind("Идёт расчёт "_cp, 0) == 0;
    lam += l.find("edLam0_for_Pu") != std::string::npos;
    EXPECT_EQ(l.find("ngVEMOFill"), std::string::npos) << l;
  }
  EXPECT_EQ(busy, 1) << all;  // (the "VARI" press)
  EXPECT_EQ(lam, 1) << all;
  EXPECT_TRUE(step->text().contains("12")) << step->text().toStdString();
  release_ = true;
  Jobs().Wait();
  Jobs().ShowProgress = nullptr;
}

// A tab shown for the first time during a job says why it shows nothing yet, and is filled when
// the job has ended.
TEST_F(PanelWords, ATabShownDuringAJobSaysWhyItIsEmpty) {
  TTabVEMO& vemo = Corvesta->VEMOTab();
  ASSERT_FALSE(vemo.VEMOTabShown);
  Held();
  QWidget* sheet = Corvesta->findChild<QWidget*>("TabVEMO");
  QTabWidget* pages = nullptr;
  for (QTabWidget* t : Corvesta->findChildren<QTabWidget*>())
    if (t->indexOf(sheet) >= 0) pages = t;
  ASSERT_TRUE(pages);
  focused::Click(pages->tabBar(), Qt::LeftButton, Qt::NoModifier,
                 pages->tabBar()->tabRect(pages->indexOf(sheet)).center());
  ASSERT_EQ(Corvesta->ActivePageName(), "TabVEMO");
  EXPECT_EQ(UM(), "Вкладка VEMO (заполнение): будет выполнено после окончания Held"_cp);
  Shot("tab-shown-during-a-job");
  EXPECT_FALSE(vemo.VEMOTabShown);
  release_ = true;
  Jobs().Wait();
  EXPECT_TRUE(WaitFor([&] { return vemo.VEMOTabShown; }));
  EXPECT_EQ(UM().rfind("Held: выполнено"_cp, 0), 0u) << UM();
}

}  // namespace
