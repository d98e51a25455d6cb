// The editor on the Qt memo, offscreen: keys typed into the widget reach the editor in the
// program's own layout, posted commands run from the event loop, and text and caret read back
// in code page 1251.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "app/cvEd.h"
#include "app/cvKeyb.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvSys.h"
#include "foundation/cvTunes.h"
#include "platform/Controls.h"
#include "platform/MsgBox.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtMemo.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"
#include "support/QtTestApp.h"

namespace {

QApplication* App() { return testsupport::QtTestApp(); }

class EdQt : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ResetSayerForTests();
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    tab = std::make_unique<QWidget>();
    tab->setObjectName("TabEd");
    memo = new platform::QtMemo(tab.get());
    memo->resize(400, 300);
    tab->show();
    memo->setFocus();
    filer.Folder = dir.file("nohistory") + "/";
    tunes = std::make_unique<TTunes>("Common", dir.file("cvtunes.ini"));
    ed.Init(nullptr, memo, &edFile, &edReply, nullptr, nullptr, nullptr, &lbKind, nullptr,
            nullptr, &filer, &keyb, tunes.get(), nullptr, nullptr, nullptr, nullptr,
            [this] { ed.OpenLinked(); }, nullptr);
    ed.Writable = true;
  }
  void TearDown() override {
    ed.Unbind();
    tab.reset();
    std::filesystem::current_path(oldCwd);
    ResetSayerForTests();
  }
  std::string Utf8() const { return memo->toPlainText().toStdString(); }
  std::pair<int, int> Caret() const {
    int l = 0, c = 0;
    memo->CaretPos(l, c);
    return {l, c};
  }

  platform::ScriptedMsgBoxes boxes;
  testsupport::TempDir dir;
  std::filesystem::path oldCwd;
  std::unique_ptr<QWidget> tab;
  platform::QtMemo* memo = nullptr;
  platform::TMemControl edFile{"TEdit", "edFile"}, edReply{"TEdit", "edReply"},
      lbKind{"TLabel", "lbKind"};
  TFiler filer;
  TcvKeyb keyb;
  std::unique_ptr<TTunes> tunes;
  TcvEd ed;
};

TEST_F(EdQt, LinesAndCaretReadBackInCodePage1251) {
  memo->SetLines({"Привет"_cp, "", "мир"_cp});
  EXPECT_EQ(Utf8(), "Привет\n\nмир");
  EXPECT_EQ(memo->LineCount(), 3);
  EXPECT_EQ(memo->Line(2), "мир"_cp);
  memo->SetLine(1, "x");
  memo->InsertLine(0, "top");
  memo->InsertLine(4, "end");
  memo->DeleteLine(1);
  EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"top", "x", "мир"_cp, "end"}));
  memo->SetCaret(2, 2);
  EXPECT_EQ(Caret(), std::make_pair(2, 2));
  memo->SetCaret(9, 9);  // cut to the text
  EXPECT_EQ(Caret(), std::make_pair(3, 3));

  // No lines, and one empty line, are different texts.
  memo->SetLines({});
  EXPECT_EQ(memo->LineCount(), 0);
  memo->AddLine("");
  EXPECT_EQ(memo->LineCount(), 1);
  memo->SetLine(0, "a");
  EXPECT_EQ(memo->Lines(), std::vector<std::string>{"a"});
  memo->DeleteLine(0);
  EXPECT_EQ(memo->LineCount(), 0);

  memo->SetColor(0xEEEEEE);
  EXPECT_EQ(memo->Color(), 0xEEEEEEu);
  EXPECT_EQ(memo->Name(), "MemoEd");
  EXPECT_EQ(memo->ParentName(), "TabEd");
}

TEST_F(EdQt, TypedKeysReachTheEditorInTheProgramsLayout) {
  memo->SetLines({"abc"});
  memo->SetCaret(0, 3);
  ed.SetInsert(true);
  focused::Keys(memo, "xy");
  EXPECT_EQ(Utf8(), "abcxy");
  EXPECT_EQ(ed.Changes(), 2);
  EXPECT_EQ(Caret(), std::make_pair(0, 5));

  keyb.Layout = 'R';
  focused::Key(memo, Qt::Key_Q);
  focused::Key(memo, Qt::Key_Q, Qt::ShiftModifier);
  focused::Key(memo, Qt::Key_Semicolon);
  EXPECT_EQ(Utf8(), "abcxyйЙж");

  // Backspace is the editor's posted command: nothing until the event loop runs.
  focused::Key(memo, Qt::Key_Backspace);
  EXPECT_EQ(Utf8(), "abcxyйЙж");
  QCoreApplication::processEvents();
  EXPECT_EQ(Utf8(), "abcxyйЙ");

  // The write lock holds for keys as well.
  ed.Writable = false;
  focused::Key(memo, Qt::Key_A);
  focused::Key(memo, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(Utf8(), "abcxyйЙ");
}

TEST_F(EdQt, EnterOpensTheFileUnderTheCaretAndEscComesBack) {
  testsupport::WriteFile(dir.file("a.txt"), "see b.txt\nmore\n");
  testsupport::WriteFile(dir.file("b.txt"), "бета\n");
  ed.EnterFile("", "a.txt", 1, 6);
  focused::Key(memo, Qt::Key_Right);  // the memo moves the caret itself; the status follows
  EXPECT_EQ(ed.Col, 7);
  EXPECT_TRUE(ed.IsFile);
  focused::Key(memo, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Utf8(), "бета");
  EXPECT_EQ(lbKind.Text(), "F");
  focused::Key(memo, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(Utf8(), "see b.txt\nmore");
  EXPECT_EQ(Caret(), std::make_pair(0, 6));
}

TEST_F(EdQt, CtrlAloneSwitchesTheLayoutAndRightClickMovesTheCaret) {
  keyb.Layout = 'E';
  focused::KeyPress(memo, Qt::Key_Control);
  focused::KeyRelease(memo, Qt::Key_Control);
  EXPECT_EQ(keyb.Layout, 'R');
  focused::KeyPress(memo, Qt::Key_Control);
  focused::Key(memo, Qt::Key_C, Qt::ControlModifier);  // Ctrl+C: no switch
  focused::KeyRelease(memo, Qt::Key_Control);
  EXPECT_EQ(keyb.Layout, 'R');

  memo->SetLines({"one two", "three"});
  const QRect r = memo->cursorRect(QTextCursor(memo->document()->findBlockByNumber(1)));
  focused::Click(memo->viewport(), Qt::RightButton, Qt::NoModifier, r.center());
  EXPECT_EQ(Caret().first, 1);
  EXPECT_EQ(ed.Line, 2);
}

// A line break the user makes (Shift+Enter, a pasted text with a line or paragraph separator or
// CR LF) is a line of the memo, never a '?' inside one: the lines read, the text shown and the
// file saved agree, in the editor's memo (whose paste puts several lines in a block of their own)
// and in a memo without a handler (which splits the line at the caret).
TEST_F(EdQt, LineBreaksTypedOrPastedAreLinesReadShownAndSaved) {
  platform::InstallQtClipboard();
  platform::QtMemo plain(tab.get());
  plain.setObjectName("Plain");
  plain.show();
  struct TBreak {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    QString Pasted;  // given by Ctrl+V when not empty
  };
  const TBreak breaks[] = {
      {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, {}},
      {"Shift+keypad Enter", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, {}},
      {"U+2028 pasted", Qt::Key_V, Qt::ControlModifier, QString(QChar(0x2028)) + "x"},
      {"U+2029 pasted", Qt::Key_V, Qt::ControlModifier, QString(QChar(0x2029)) + "x"},
      {"CR LF pasted", Qt::Key_V, Qt::ControlModifier, "\r\nx"},
  };
  const std::string file = dir.file("notes.txt");
  for (const TBreak& b : breaks)
    for (platform::QtMemo* m : {memo, &plain}) {
      const std::string what = std::string(b.Name) + " in " + m->objectName().toStdString();
      testsupport::WriteFile(file, "alpha beta\nsecond\n");
      if (m == memo) {
        ed.EnterFile("", file, 1, 6);
        ed.SetInsert(true);
      } else {
        m->SetLines({"alpha beta", "second"});
        m->SetCaret(0, 5);
      }
      if (!b.Pasted.isEmpty()) QGuiApplication::clipboard()->setText(b.Pasted);
      focused::Key(m, b.Key, b.Mods);
      QCoreApplication::processEvents();
      const std::vector<std::string> lines = m->Lines();
      std::string joined;
      for (const std::string& l : lines) joined += l + "\n";
      EXPECT_EQ(m->toPlainText().toStdString() + "\n", joined) << what;
      EXPECT_EQ(joined.find('?'), std::string::npos) << what << ": " << joined;
      if (m == &plain || b.Pasted.isEmpty()) {
        const std::string x = b.Pasted.isEmpty() ? "" : "x";
        EXPECT_EQ(joined, "alpha\n" + x + " beta\nsecond\n") << what;
      } else {
        EXPECT_NE(joined.find("\nx\n"), std::string::npos) << what << ": " << joined;
      }
      if (m != memo) continue;
      EXPECT_GT(ed.Changes(), 0) << what;
      ASSERT_TRUE(ed.SaveFile()) << what;
      EXPECT_EQ(testsupport::ReadFile(file), joined) << what;
    }
}

}  // namespace

// A text typed at once (a pasted line) gives what its characters typed one by one give: the
// lines, the caret and whether it is an edit, in insert and overwrite mode, over a plain line and
// over each part of a listing line (visible part, marker, middle, path; PathCol 15: visible
// columns 1..8, "!" 9 and 14, middle 10..13, path from 15), padded where the line is short, in
// an empty memo and under the write lock; but it is one edit: one undo of the memo takes it
// back, and the lock warns once.
TEST_F(EdQt, ATextTypedAtOnceIsItsCharactersTypedOneByOne) {
  using V = std::vector<std::string>;
  const std::string listing = "abcdefgh!----!/x/path";
  struct TCase {
    const char* Name;
    V Lines;
    int Line, Col;  // 1-based caret
    bool Insert, List, Locked;
    std::string Text;
  };
  const std::vector<TCase> cases = {
      {"insert inside a line", {"alpha", "beta"}, 1, 3, true, false, false, "XYZ"},
      {"insert at the end", {"alpha"}, 1, 6, true, false, false, "XYZ"},
      {"overwrite inside, past the end", {"alpha"}, 1, 4, false, false, false, "XYZW"},
      {"overwrite with the same characters", {"alpha"}, 1, 2, false, false, false, "lph"},
      {"overwrite partly the same", {"alpha"}, 1, 1, false, false, false, "aXpha"},
      {"an empty line", {"a", "", "b"}, 2, 1, true, false, false, "x y"},
      {"an empty memo, insert", {}, 1, 1, true, false, false, "new"},
      {"an empty memo, overwrite", {}, 1, 1, false, false, false, "new"},
      {"under the write lock", {"alpha"}, 1, 3, true, false, true, "XYZ"},
      {"under the write lock, overwrite", {"alpha"}, 1, 3, false, false, true, "XYZ"},
      {"listing, visible into path, insert", {listing}, 1, 6, true, true, false, "0123456789AB"},
      {"listing, visible into path, overwrite", {listing}, 1, 6, false, true, false,
       "0123456789AB"},
      {"listing, on the first marker, insert", {listing}, 1, 9, true, true, false, "XY"},
      {"listing, middle, insert", {listing}, 1, 11, true, true, false, "MNOPQ"},
      {"listing, middle, overwrite", {listing}, 1, 11, false, true, false, "-MN"},
      {"listing, second marker, overwrite", {listing}, 1, 14, false, true, false, "!/y"},
      {"listing, path, insert", {listing}, 1, 17, true, true, false, "ABC"},
      {"listing, path end, insert", {listing}, 1, 22, true, true, false, "ABC"},
      {"listing, path end, overwrite", {listing}, 1, 22, false, true, false, "ABC"},
      {"short listing line padded, insert", {"ab"}, 1, 3, true, true, false, "XY"},
      {"short listing line padded, overwrite", {"ab"}, 1, 3, false, true, false, "XY"},
      {"listing line without markers, insert", {"abcdefghijklmnopq"}, 1, 2, true, true, false,
       "Z"},
      {"listing, empty memo", {}, 1, 1, true, true, false, "abc"},
      {"listing, under the lock", {listing}, 1, 3, true, true, true, "XY"},
  };
  struct TResult {
    V Lines;
    std::pair<int, int> Caret;
    bool Edited = false;
    int Warned = 0;
    V Undone;  // the lines after one undo of the memo
  };
  auto run = [&](const TCase& c, bool AtOnce) {
    memo->SetLines(c.Lines);
    memo->document()->clearUndoRedoStacks();
    memo->SetCaret(c.Line - 1, c.Col - 1);
    ed.Writable = !c.Locked;
    ed.SetInsert(c.Insert);
    ed.ListMode = c.List;
    ed.PathCol = 15;
    ed.UpdateStatus();
    const int before = ed.Changes();
    int warned = 0;
    Sayer->SetHook([&](const std::string& t, const std::string&) {
      if (t.find("Редактирование запрещено."_cp) != std::string::npos) ++warned;
    });
    Sayer->WarnOn();
    if (AtOnce)
      ed.TypeText(c.Text);
    else
      for (char ch : c.Text) ed.TypeChar(ch);
    ResetSayerForTests();
    TResult r{memo->Lines(), Caret(), ed.Changes() > before, warned, {}};
    memo->document()->undo();
    r.Undone = memo->Lines();
    return r;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TResult one = run(c, false), all = run(c, true);
    EXPECT_EQ(all.Lines, one.Lines);
    EXPECT_EQ(all.Caret, one.Caret);
    EXPECT_EQ(all.Edited, one.Edited);
    EXPECT_EQ(all.Warned, c.Locked ? 1 : 0);
    EXPECT_EQ(one.Warned, c.Locked ? static_cast<int>(c.Text.size()) : 0);
    if (!c.Lines.empty()) {
      EXPECT_EQ(all.Undone, c.Lines) << "not one undo step";
    }
    if (c.Locked) {
      EXPECT_EQ(all.Lines, c.Lines);
      EXPECT_FALSE(all.Edited);
    }
  }
  // a few outcomes spelled out (the rules themselves)
  EXPECT_EQ(run(cases[10], true).Lines, V{"abcde012!4567!9AB/x/path"});
  EXPECT_EQ(run(cases[11], true).Lines, V{"abcde012!4567!9ABpath"});
  EXPECT_EQ(run(cases[19], true).Lines, V{"abXY    !    ! "});
}
