// The editor beside the jobs: text typed in it before, during and after a job of each kind, with
// Enter, Shift+Enter and F6 among the keys, is whole on the screen, in the editor's lines and in
// the file saved. The job's end report, arriving while the user types there, neither replaces the
// text nor takes the keys: it waits for the Texts tab once the text is saved, the end line says
// so, and no box opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvTunes.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "plotting/qt/cvFMap.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/HeldJobs.h"
#include "mainwindow/support/ProgramEnv.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"

namespace {

using namespace heldjob;

class EditorJobs : public HeldJobTest {
 protected:
  static auto* Memo() { return Corvesta->EdTab().MemoEd; }
  static std::string Lines() {
    std::string s;
    for (const std::string& l : Memo()->Lines()) s += l + "\n";
    return s;
  }
  static std::string Screen() { return Memo()->toPlainText().toStdString() + "\n"; }
  // Typed at the caret: Tag "1", Shift+Enter, F6 (an empty line above), Tag "2" on it, Enter
  // (to the next line). Each key's posted command has run after it.
  static void TypeStage(const std::string& Tag) {
    auto key = [](Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) {
      focused::Key(Memo(), K, M);
      QCoreApplication::processEvents();
    };
    focused::Keys(Memo(), QString::fromStdString(Tag + "1"));
    key(Qt::Key_Return, Qt::ShiftModifier);
    key(Qt::Key_F6);
    focused::Keys(Memo(), QString::fromStdString(Tag + "2"));
    key(Qt::Key_Return);
  }
};

TEST_F(EditorJobs, TextTypedAroundEachJobIsWholeAndTheReportWaits) {
  const std::string tail = " beta\nsecond\n";
  for (const TJobKind& K : Kinds()) {
    SCOPED_TRACE(K.Name);
    Fresh();
    K.Prepare();
    if (HasFatalFailure()) return;
    Jobs().ShowReport = nullptr;  // the report goes to the editor
    const std::string page = Corvesta->ActivePageName();
    App->TunCommon->SetFlag("EdEnabled", true);
    App->TunCommon->SetFlag("EdInsert", true);
    Corvesta->ShowPage("TabEd");
    const std::string file = root->File("notes.txt");
    testsupport::WriteFile(file, "alpha beta\nsecond\n");
    Corvesta->EdTab().edFile->SetText(file);
    Click(Corvesta->EdTab().btOpen);
    ASSERT_EQ(Lines(), "alpha beta\nsecond\n");
    Memo()->SetCaret(0, 5);

    TypeStage("b");
    const std::string before = "alphab1\nb2\n";
    EXPECT_EQ(Lines(), before + tail);

    Corvesta->ShowPage(page);
    HoldNextJob();
    K.Press();
    ASSERT_TRUE(held_ && Jobs().Busy()) << "the job did not start\n" << mwtest::AllBoxes(*boxes);
    WaitHeld();
    held_->Warn("a warning for the report");
    Corvesta->ShowPage("TabEd");
    boxes->Clear();
    TypeStage("d");
    const std::string during = before + "d1\nd2\n";
    EXPECT_EQ(Lines(), during + tail);
    EXPECT_FALSE(SaidBusy()) << lines_.back();

    // the job ends while the focus is in the editor
    held_->SetPaused(false);
    Settle();
    EXPECT_EQ(Corvesta->ActivePageName(), "TabEd");
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(Memo()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("none"));
    EXPECT_EQ(Lines(), during + tail);
    EXPECT_NE(lines_.back().find("(отчёт - при переходе на Texts, когда текст редактора сохранён)"_cp),
              std::string::npos)
        << lines_.back();
    TypeStage("a");
    const std::string all = during + "a1\na2\n" + tail;
    EXPECT_EQ(Lines(), all);
    EXPECT_EQ(Screen(), all);
    EXPECT_FALSE(mwtest::BoxShown(*boxes, "невидим"_cp)) << mwtest::AllBoxes(*boxes);

    Click(Corvesta->EdTab().btSave);
    EXPECT_EQ(testsupport::ReadFile(file), all);
    // the report, on coming to the Texts tab with the text saved
    Corvesta->ShowPage(page);
    Corvesta->ShowPage("TabEd");
    EXPECT_NE(Lines().find("a warning for the report"), std::string::npos) << Lines();
    EXPECT_EQ(testsupport::ReadFile(file), all);
  }
}

// The user clicks the scan's iY field during a FITS stage and types on through the stage's end:
// the refresh after it (the sessions refilled, the session's row selected again) leaves the focus
// in the field, and every digit lands there.
TEST_F(EditorJobs, AStageEndLeavesTheFocusInTheFieldBeingTypedInto) {
  StartHeld(Kind("FITS stage CONT"));
  if (HasFatalFailure()) return;
  Corvesta->ShowPage("TabFITS");
  auto* iy = Corvesta->FITSTab().edFITSiY;
  focused::Click(iy, Qt::LeftButton);
  focused::Key(iy, Qt::Key_A, Qt::ControlModifier);
  focused::Keys(iy, "1");
  // (the field never loses the focus in between: its leaving would act on the "1")
  struct TFocusOuts : QObject {
    int N = 0;
    bool eventFilter(QObject*, QEvent* E) override {
      if (E->type() == QEvent::FocusOut) ++N;
      return false;
    }
  } outs;
  iy->installEventFilter(&outs);
  held_->SetPaused(false);
  Settle();
  focused::Keys(iy, "2");
  iy->removeEventFilter(&outs);
  EXPECT_EQ(outs.N, 0);
  EXPECT_EQ(Corvesta->ActivePageName(), "TabFITS");
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(iy))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : std::string("none"));
  EXPECT_EQ(iy->Text(), "12");
}

// The same under a window manager, with the FITS tab's AutoMap on: the map window the stage's end
// opens does not take the focus from the field either.
class WmJobEnd : public EditorJobs {};

TEST_F(WmJobEnd, AMapOpenedAtAStageEndLeavesTheFocusInTheField) {
  if (!mwtest::OnXcb() || qgetenv("CORVESTA_WM").isEmpty())
    GTEST_SKIP() << "needs the xcb platform under a window manager (scripts/under-wm)";
  Fresh();
  const TJobKind K = Kind("FITS stage CONT");
  K.Prepare();
  if (HasFatalFailure()) return;
  Corvesta->FITSTab().cbAutoMap->SetChecked(true);
  if (FMap) FMap->hide();
  HoldNextJob();
  K.Press();
  ASSERT_TRUE(held_ && Jobs().Busy());
  WaitHeld();
  Corvesta->ShowPage("TabFITS");
  auto* iy = Corvesta->FITSTab().edFITSiY;
  focused::Click(iy, Qt::LeftButton);
  focused::Key(iy, Qt::Key_A, Qt::ControlModifier);
  focused::Keys(iy, "1");
  held_->SetPaused(false);
  Settle();
  ASSERT_TRUE(FMap && QTest::qWaitFor([] { return FMap->isVisible(); }, 30000))
      << "the map window did not open";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FMap, 30000)) << "the map window is not on the screen";
  // (a manager that hands a new window the focus does so once it is mapped: looked at a second
  // later)
  QTest::qWait(1000);
  EXPECT_TRUE(Corvesta->isActiveWindow());
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(iy))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : std::string("none"));
}

}  // namespace
