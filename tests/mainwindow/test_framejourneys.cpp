// The frame's input as a user meets it in the program: a panel field edited in place under the
// mouse (keys typed while the editor's memo has the focus go to the field), the panel's glyph
// buttons acting on the editor, and the editor's keys reaching it through the posted commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "app/qt/QtInfWidget.h"
#include "foundation/cvLit.h"
#include "foundation/cvStrList.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"

namespace {

using mwtest::BoxShown;

class FrameJourney : public mwtest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Corvesta->ShowPage("TabEd");
    QApplication::processEvents();
    memo = Corvesta->EdTab().MemoEd;
    ASSERT_NE(memo, nullptr);
    ASSERT_NE(App->Inf, nullptr);
  }
  TInfField* Field(const char* Code) const { return App->Inf->FindFld(Code); }
  // The middle of a panel field on the strip (the strip's own coordinates).
  QPoint FieldCentre(const char* Code) const {
    const TRect R = App->Inf->FieldRect(Field(Code));
    return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  // The pointer rests over a field until the panel's hover tick has selected it.
  bool HoverOver(const char* Code) {
    if (!focused::Move(Corvesta->InfStrip, FieldCentre(Code))) return false;
    (void)QTest::qWaitFor([&] { return App->Inf->HoverCode == Code; }, 30000);
    return App->Inf->HoverCode == Code;
  }
  // The pointer leaves the strip into the window until the hover tick has seen it.
  bool LeaveStrip() {
    if (!focused::Move(memo, QPoint(20, 20))) return false;
    (void)QTest::qWaitFor([&] { return App->Inf->HoverCode == "  "; }, 30000);
    return App->Inf->HoverCode == "  ";
  }
  void ClickField(const char* Code) {
    focused::Click(Corvesta->InfStrip, Qt::LeftButton, {}, FieldCentre(Code));
  }
  // The caret put on a line and column (1-based) as a click there puts it; the editor's status
  // follows.
  void CaretAt(int Line, int Col) {
    memo->SetCaret(Line - 1, Col - 1);
    Ed->UpdateStatus();
  }
  std::vector<std::string> Lines() const { return memo->Lines(); }

  platform::TMemo* memo = nullptr;
};

// The X column typed into "nX" with the pointer over the field and the memo focused: the digits
// land in the field, not in the text; leaving the strip sets the value, and "sX" on a word of
// the table sets it from the caret. A letter typed there leaves the value as it was.
TEST_F(FrameJourney, APanelFieldIsEditedUnderThePointerWhileTheMemoHasTheFocus) {
  TStringList t;
  for (const char* s : {"1 10 100", "2 20 200", "3 30 300"}) t.Add(s);
  Ed->EdLoadSL("table", &t);
  // The column fields within the strip of a small screen: the editor's and the table's groups
  // hidden, as their items of the strip's menu hide them.
  for (const char* g : {"Editor", "Tables"}) App->Inf->FindGroup(g)->Shown = false;
  App->Inf->RebuildVisible();
  App->Inf->DrawAll();
  ASSERT_LE(App->Inf->FieldRect(Field("sX")).Right, App->Inf->PanelRect().Right);
  ASSERT_TRUE(focused::Focus(memo));
  ASSERT_TRUE(HoverOver("nX"));
  EXPECT_TRUE(App->Inf->Editing);
  EXPECT_EQ(Field("IF")->DisplayText(), "nX");
  EXPECT_EQ(Field("I1")->DisplayText(), "3");  // the first column after the label "X="
  ASSERT_TRUE(focused::Keys(memo, "3"));
  QApplication::processEvents();  // the posted panel command
  EXPECT_EQ(Field("nX")->EditText, "X=3");
  mwtest::Shot("frame_nX_editing");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 10 100", "2 20 200", "3 30 300"}));
  ASSERT_TRUE(LeaveStrip());
  EXPECT_FALSE(App->Inf->Editing);
  EXPECT_EQ(Field("nX")->GetInt(), 3);
  EXPECT_EQ(Field("nX")->DisplayText(), "X=3");
  EXPECT_EQ(Field("IF")->DisplayText(), "00");
  EXPECT_EQ(Field("I1")->DisplayText(), "0");

  // The same with the focus in a line edit (the message hook's route): a letter is no integer,
  // the field goes back to its value and the edit never sees the key.
  QWidget* edFile = Corvesta->EdTab().edFile;
  const QString fileText = static_cast<QLineEdit*>(edFile)->text();
  ASSERT_TRUE(focused::Focus(edFile));
  ASSERT_TRUE(HoverOver("nX"));
  ASSERT_TRUE(focused::Keys(edFile, "q"));
  QApplication::processEvents();
  EXPECT_NE(Field("nX")->EditText.find('q'), std::string::npos) << Field("nX")->EditText;
  EXPECT_EQ(static_cast<QLineEdit*>(edFile)->text(), fileText);
  ASSERT_TRUE(LeaveStrip());
  EXPECT_EQ(Field("nX")->GetInt(), 3);
  EXPECT_EQ(Field("nX")->DisplayText(), "X=3");

  // "sX" with the caret on the second word of a row.
  CaretAt(2, 4);
  ClickField("sX");
  EXPECT_EQ(Field("nX")->GetInt(), 2);
  mwtest::Shot("frame_sX_set");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 10 100", "2 20 200", "3 30 300"}));
}

// "RW" unlocks and locks the text: with it on, typing and F6 change the text (F6 through its
// posted command, after the key); with it off they change nothing and say why.
TEST_F(FrameJourney, TheWriteSwitchOnThePanelLocksAndUnlocksTheEditor) {
  TStringList t;
  t.Add("abc");
  Ed->EdLoadSL("text", &t);
  const bool was = Ed->Writable;
  ClickField("RW");
  EXPECT_EQ(Ed->Writable, !was);
  EXPECT_EQ(Field("RW")->iChecked, Ed->Writable ? 1 : 0);
  if (!Ed->Writable) ClickField("RW");
  ASSERT_TRUE(Ed->Writable);
  const QColor writable = static_cast<QPlainTextEdit*>(memo)->palette().color(QPalette::Base);

  CaretAt(1, 4);
  ASSERT_TRUE(focused::Keys(memo, "d"));
  ASSERT_TRUE(focused::Key(memo, Qt::Key_F6));
  QApplication::processEvents();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "abcd"}));

  ClickField("RW");
  EXPECT_FALSE(Ed->Writable);
  EXPECT_EQ(Field("RW")->iChecked, 0);
  EXPECT_NE(static_cast<QPlainTextEdit*>(memo)->palette().color(QPalette::Base), writable);
  boxes->Clear();
  ASSERT_TRUE(focused::Keys(memo, "x"));
  ASSERT_TRUE(focused::Key(memo, Qt::Key_F6));
  QApplication::processEvents();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "abcd"}));
  EXPECT_TRUE(BoxShown(*boxes, "Редактирование запрещено."_cp)) << mwtest::AllBoxes(*boxes);
  mwtest::Shot("frame_write_locked");
}

// "eC" reloads the file and drops the edits; its frame shows 1 whenever nothing is unsaved, on
// a report too, where there is no file to reload.
TEST_F(FrameJourney, TheReloadSwitchShowsWhetherEditsAreUnsaved) {
  TStringList t;
  t.Add("report line");
  Ed->EdLoadSL("report", &t);
  ASSERT_EQ(Field("eC")->iChecked, 1);
  ClickField("eC");
  EXPECT_EQ(Field("eC")->iChecked, 1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"report line"});

  const std::string f = root->File("a.txt");
  testsupport::WriteFile(f, "one\n");
  Ed->EnterFile("", f, 1, 1);
  Ed->Writable = true;
  CaretAt(1, 4);
  ASSERT_TRUE(focused::Keys(memo, "s"));
  EXPECT_EQ(Lines(), std::vector<std::string>{"ones"});
  EXPECT_EQ(Field("eC")->iChecked, 0);
  ClickField("eC");
  EXPECT_EQ(Lines(), std::vector<std::string>{"one"});
  EXPECT_EQ(Field("eC")->iChecked, 1);
}

}  // namespace
