// A paste with nothing to paste: with the clipboard and the X selection empty (on an X server
// nobody owns them, and the source Qt hands over then has no formats at all), Shift+Insert and
// Ctrl+V over the whole text selected, a middle click and a drop of an empty source in every memo,
// text field, editable list and spin box of every window of the program, with data loaded, leave
// the program running and the texts as they were. The keys go where a user's key goes, to the
// control that has the focus (a list or a spin box, not its inner edit), and the mouse to the
// widget under the pointer; a real paste into a field still acts. And no key or button that
// imports the clipboard into the editor changes the text or its file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "foundation/cvTunes.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FFiltr.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/support/HeldJobs.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/Clipboard.h"
#include "platform/qt/FormControls.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtMemo.h"
#include "plotting/qt/cvFCalc.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "support/FocusedInput.h"

namespace {

class EmptyPaste : public heldjob::HeldJobTest {
 protected:
  // The editor reads the system clipboard, as the program's main has it (not the memory one the
  // other tests share, which an earlier test of the process may have filled).
  void SetUp() override {
    HeldJobTest::SetUp();
    platform::InstallQtClipboard();
  }
  void TearDown() override {
    platform::SetClipboardService(nullptr);
    HeldJobTest::TearDown();
  }
  static void SettleClosed() {
    mwtest::SettleJobsAndPosted();
    // a popup a click opened closes again
    while (QWidget* p = QApplication::activePopupWidget()) {
      p->close();
      QApplication::processEvents();
    }
  }

  static void ClearClipboard() {
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    if (QGuiApplication::clipboard()->supportsSelection())
      QGuiApplication::clipboard()->clear(QClipboard::Selection);
    QApplication::processEvents();
  }
  // Nothing to paste: the clipboard cleared, or (NoFormats) holding a source with no formats,
  // as an X server hands over when nobody owns it.
  static void NothingToPaste(bool NoFormats) {
    ClearClipboard();
    if (!NoFormats) return;
    QGuiApplication::clipboard()->setMimeData(new QMimeData, QClipboard::Clipboard);
    if (QGuiApplication::clipboard()->supportsSelection())
      QGuiApplication::clipboard()->setMimeData(new QMimeData, QClipboard::Selection);
    QApplication::processEvents();
  }

  enum TKind { kMemo, kRich, kField, kList, kSpin, kKinds };
  static const char* KindName(int K) {
    static const char* const n[] = {"memo", "rich text", "field", "editable list", "spin box"};
    return n[K];
  }

  // The edit of a control that takes a paste: the line edit of a field, an editable list or a
  // spin box; nullptr for a memo.
  static QLineEdit* EditOf(QWidget* W) {
    if (auto* c = qobject_cast<QComboBox*>(W)) return c->lineEdit();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(W))
      return s->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return qobject_cast<QLineEdit*>(W);
  }
  // A control a user pastes into, and its kind: an editable memo, text field, list or spin box
  // (the inner edit of a list or a spin box is the box's: the user's key goes to the box).
  static bool TakesPaste(QWidget* W, TKind& K) {
    if (!W->isVisible() || !W->isEnabled()) return false;
    if (auto* m = qobject_cast<QPlainTextEdit*>(W)) return K = kMemo, !m->isReadOnly();
    if (auto* m = qobject_cast<QTextEdit*>(W)) return K = kRich, !m->isReadOnly();
    if (auto* c = qobject_cast<QComboBox*>(W))
      return K = kList, c->isEditable() && c->lineEdit() && !c->lineEdit()->isReadOnly();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(W))
      return K = kSpin, !s->isReadOnly() && EditOf(W);
    if (auto* e = qobject_cast<QLineEdit*>(W)) {
      QWidget* p = e->parentWidget();
      if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return false;
      return K = kField, !e->isReadOnly();
    }
    return false;
  }
  static QString TextOf(QWidget* W) {
    if (auto* m = qobject_cast<QPlainTextEdit*>(W)) return m->toPlainText();
    if (auto* m = qobject_cast<QTextEdit*>(W)) return m->toPlainText();
    if (QLineEdit* e = EditOf(W)) return e->text();
    return {};
  }
  static std::string Where(const QWidget* W) {
    std::string s = W->metaObject()->className();
    for (const QWidget* p = W; p; p = p->parentWidget())
      if (!p->objectName().isEmpty()) s += " " + p->objectName().toStdString();
    return s;
  }

  // An empty source dragged over the widget and dropped where it was taken.
  static void DropEmpty(QWidget* T) {
    QMimeData empty;
    const QPoint p = T->rect().center();
    QDragEnterEvent enter(p, Qt::CopyAction, &empty, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(T, &enter);
    if (!enter.isAccepted()) return;
    QDropEvent drop(QPointF(p), Qt::CopyAction, &empty, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(T, &drop);
  }

  // The whole text selected (a paste replaces it), or none.
  static void Select(QWidget* W, bool All) {
    if (auto* m = qobject_cast<QPlainTextEdit*>(W)) {
      if (All) m->selectAll();
      else m->moveCursor(QTextCursor::Start);
    } else if (auto* m = qobject_cast<QTextEdit*>(W)) {
      if (All) m->selectAll();
      else m->moveCursor(QTextCursor::Start);
    } else if (QLineEdit* e = EditOf(W)) {
      if (All) e->selectAll();
      else e->deselect();
    }
  }

  // A key given as the user gives it: to the widget that has the focus once W has taken it.
  bool KeyToFocus(QWidget* W, Qt::Key K, Qt::KeyboardModifiers M) {
    if (!focused::Focus(W)) return false;
    focusTakers_.insert(QApplication::focusWidget()->metaObject()->className());
    return focused::KeyToWindow(W, K, M);
  }
  // The widget a click at W's centre lands on (a list's or a spin box's edit, a memo's page).
  static QWidget* UnderPointer(QWidget* W) {
    const QPoint c = W->rect().center();
    QWidget* at = W->childAt(c);
    return at ? at : W;
  }

  void Paste(QWidget* W, TKind K) {
    QPointer<QWidget> w(W);
    if (!focused::Focus(W)) return;
    const QString before = TextOf(W);
    const std::string where = Where(W);
    // (on X a selection made in a field is offered as the mouse's paste: cleared after it)
    for (const bool noFormats : {false, true})
      for (const auto& [key, mods, name] :
           {std::tuple{Qt::Key_Insert, Qt::KeyboardModifiers(Qt::ShiftModifier), "Shift+Insert"},
            std::tuple{Qt::Key_V, Qt::KeyboardModifiers(Qt::ControlModifier), "Ctrl+V"}}) {
        Select(W, true);
        NothingToPaste(noFormats);
        if (!KeyToFocus(W, key, mods)) return;
        SettleClosed();
        ASSERT_TRUE(w) << where << ": gone after " << name;
        EXPECT_EQ(TextOf(W).toStdString(), before.toStdString())
            << where << ", " << name << (noFormats ? " (a source with no formats)" : "");
      }
    Select(W, false);
    NothingToPaste(true);
    QWidget* t = UnderPointer(W);
    focused::Click(t, Qt::MiddleButton, {}, t->rect().center());
    SettleClosed();
    ASSERT_TRUE(w) << where << ": gone after a middle click";
    EXPECT_EQ(TextOf(W).toStdString(), before.toStdString()) << where << ", a middle click";
    DropEmpty(UnderPointer(W));
    SettleClosed();
    ASSERT_TRUE(w) << where << ": gone after a drop";
    EXPECT_EQ(TextOf(W).toStdString(), before.toStdString()) << where << ", a drop";
    // a real paste still acts: the field's own text pasted over it is an edit of the field
    if (QLineEdit* e = EditOf(W); e && !before.isEmpty()) {
      Select(W, true);
      QGuiApplication::clipboard()->setText(before);
      e->setModified(false);
      if (!KeyToFocus(W, Qt::Key_Insert, Qt::ShiftModifier)) return;
      QApplication::processEvents();
      ASSERT_TRUE(w) << where << ": gone after a paste";
      EXPECT_TRUE(e->isModified()) << where << ": a paste of \"" << before.toStdString()
                                   << "\" did not act";
      ClearClipboard();
      SettleClosed();
      ASSERT_TRUE(w) << where << ": gone after a paste";
    }
    ++pasted_[K];
    ++perWindow_[W->window()];
    if (W == Corvesta->EdTab().MemoEd) editor_ = true;
  }

  // Every widget of W's window under W, each tab of a tab widget shown by a click on it.
  void Walk(QWidget* W) {
    if (!W || !W->isVisible() || walked_.count(W)) return;
    walked_.insert(W);
    if (auto* tw = qobject_cast<QTabWidget*>(W)) {
      QPointer<QTabWidget> g(tw);
      for (int i = 0; g && i < g->count(); ++i) {
        if (!g->isTabEnabled(i) || !g->isTabVisible(i)) continue;
        QTabBar* bar = g->tabBar();
        focused::Click(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        SettleClosed();
        if (g && g->currentIndex() == i) Walk(g->widget(i));
      }
      return;
    }
    QPointer<QWidget> w(W);
    if (TKind k; TakesPaste(W, k)) Paste(W, k);
    if (HasFatalFailure() || !w) return;
    std::vector<QPointer<QWidget>> kids;
    for (QWidget* k : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!k->isWindow()) kids.emplace_back(k);
    for (const QPointer<QWidget>& k : kids) {
      if (k) Walk(k);
      if (HasFatalFailure()) return;
    }
  }

  std::set<QWidget*> walked_;
  int pasted_[kKinds] = {};
  std::map<QWidget*, int> perWindow_;
  std::set<std::string> focusTakers_;
  bool editor_ = false;
};

TEST_F(EmptyPaste, EveryMemoAndFieldRefusesNothingToPaste) {
  // data in the windows: the June session's maps in the map window, a model in the keeper drawn
  // in the picture window and the temperature window, the picture tool, the profiles of a
  // quest, a text in the editor, and the Texts tab's own windows
  OpenEveryWindow();
  if (HasFatalFailure()) return;
  RunQuest("pair");
  Corvesta->ShowPage("TabEd");
  SettleClosed();
  Corvesta->EdTab().MemoEd->SetLines({"x y", "1 3", "2 5"});
  const std::vector<std::pair<const char*, QWidget*>> windows = {
      {"the main window", Corvesta}, {"the picture window", FPict},
      {"the picture tool", FPicTool}, {"the map window", FMap},
      {"the temperature window", FTAnalize}, {"the calculator", FCalc},
      {"the filters", FFiltr}};
  for (const auto& [name, win] : windows) ASSERT_TRUE(win && win->isVisible()) << name;

  for (int round = 0; round < 4; ++round) {
    std::vector<QPointer<QWidget>> tops;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible() && !walked_.count(t) && t->windowType() != Qt::Popup &&
          t->windowType() != Qt::ToolTip && t->windowType() != Qt::Desktop)
        tops.emplace_back(t);
    if (tops.empty()) break;
    for (const QPointer<QWidget>& t : tops) {
      if (t) Walk(t);
      if (HasFatalFailure()) return;
    }
  }
  for (const auto& [name, win] : windows) EXPECT_TRUE(walked_.count(win)) << name << " not walked";
  EXPECT_TRUE(editor_) << "the Texts tab's editor was not reached";
  std::string counts;
  for (int k = 0; k < kKinds; ++k) {
    // (no rich text edit is shown with these windows open: none required)
    if (k != kRich) {
      EXPECT_GT(pasted_[k], 0) << "no " << KindName(k) << " reached";
    }
    counts += std::string(" ") + KindName(k) + " " + std::to_string(pasted_[k]) + ";";
  }
  for (const auto& [name, win] : windows)
    counts += std::string(" ") + name + " " + std::to_string(perWindow_[win]) + ";";
  std::string takers;
  for (const std::string& t : focusTakers_) takers += " " + t;
  std::printf("[empty paste] controls pasted into:%s\n[empty paste] keys taken by:%s\n",
              counts.c_str(), takers.c_str());
}

// The source an X server gives when nobody owns the clipboard, made on any platform: a data
// object with no formats (and one whose text is empty) on the clipboard, pasted into the editor.
TEST_F(EmptyPaste, EditorRefusesASourceWithNoFormats) {
  Corvesta->ShowPage("TabEd");
  SettleClosed();
  platform::TMemo* m = Corvesta->EdTab().MemoEd;
  m->SetLines({"x y", "1 3"});
  const QString before = m->toPlainText();
  for (bool withText : {false, true}) {
    auto* md = new QMimeData;
    if (withText) md->setText(QString());
    QGuiApplication::clipboard()->setMimeData(md, QClipboard::Clipboard);
    focused::Key(m, Qt::Key_Insert, Qt::ShiftModifier);
    SettleClosed();
    EXPECT_EQ(m->toPlainText().toStdString(), before.toStdString()) << withText;
    DropEmpty(m->viewport());
    SettleClosed();
    EXPECT_EQ(m->toPlainText().toStdString(), before.toStdString()) << withText;
  }
  ClearClipboard();
}

// An import with nothing to import: every key and button of the editor that puts the clipboard's
// text into it, pressed with the clipboard really empty, or (an import, not a paste at the caret)
// with blanks and line ends alone on it, over a saved file, leaves the text and its change count
// as they were, and the file's bytes after the editor has left it. The same press with a cell on
// the clipboard does import (so each press is seen to reach the editor), and one Ctrl+Z takes
// the import back whole, an edit again.
TEST_F(EmptyPaste, NoImportIntoTheEditorChangesTheFile) {
  TTabEd& T = Corvesta->EdTab();
  platform::QtMemo* memo = T.MemoEd;
  App->TunCommon->SetFlag("EdEnabled", true);
  Corvesta->ShowPage("TabDebug");
  Corvesta->ShowPage("TabEd");
  Settle();
  // a saved file with a table, its lines ending as another program wrote them
  const std::string notes = root->File("notes.txt");
  const std::string bytes = "x y\r\n1 3\r\n2 5\r\n";
  const std::vector<std::string> lines = {"x y", "1 3", "2 5"};
  auto eC = [] {
    const TInfField* f = App->Inf->FindFld("eC");
    return f && f->iChecked == 1;
  };
  auto key = [memo](Qt::Key K, Qt::KeyboardModifiers M) {
    return [=] { focused::Key(memo, K, M); };
  };
  // a code of the panel strip clicked where it is drawn
  auto field = [](const char* Code) { return [Code] { mwtest::ClickPanelField(Code); }; };
  // the "CTRL" panel's tables
  auto tables = [&T] {
    T.EdTuneListShow();
    T.cbEdCTRL->SetItemIndex(1);
    T.cbEdCTRLChange({});
    QApplication::processEvents();
  };
  auto act = [&, tables](int Item) {
    return [&, tables, Item] {
      tables();
      T.cbEdColumnAct->SetItemIndex(Item);
      Click(T.btedActColumn);
    };
  };
  struct TPress {
    const char* Name;
    std::function<void()> Press;
    // what alone on the clipboard is nothing to it: blanks and line ends to an import; to a paste
    // at the caret only line ends (Ctrl+V types the clipboard's one line) or nothing at all
    const char* Nothing = " \r\n";
  };
  const std::vector<TPress> presses = {
      {"Ctrl+V", key(Qt::Key_V, Qt::ControlModifier), "\r\n"},
      {"Ctrl+W", key(Qt::Key_W, Qt::ControlModifier)},
      {"Shift+Insert", key(Qt::Key_Insert, Qt::ShiftModifier), ""},
      {"panel xi (table import)", field("xi")},
      {"panel cP (column paste)", field("cP")},
      {"panel xI (column import)", field("xI")},
      {"Tables: Paste", act(3)},
      {"Tables: xcel Import", act(5)},
      {"Tables: btExcelImport",
       [&, tables] {
         tables();
         Click(T.btExcelImport);
       }},
  };
  ASSERT_EQ(T.cbEdColumnAct->Item(3), "Paste");
  ASSERT_EQ(T.cbEdColumnAct->Item(5), "xcel Import");
  for (const TPress& p : presses) {
    // (nullptr: the clipboard cleared)
    for (const char* clip : {static_cast<const char*>(nullptr), "   ", "\r\n", "\n", "7"}) {
      SCOPED_TRACE(std::string(p.Name) + " of " + (clip ? "\"" + std::string(clip) + "\"" : "nothing"));
      const bool empty = !clip || std::string(clip).find_first_not_of(p.Nothing) == std::string::npos;
      testsupport::WriteFile(notes, bytes);
      T.edFile->SetText(notes);
      Click(T.btOpen);
      Settle();
      ASSERT_EQ(memo->Lines(), lines);
      ASSERT_EQ(Ed->Changes(), 0);
      ASSERT_TRUE(focused::Focus(memo));
      memo->SetCaret(1, 0);
      Ed->UpdateStatus();
      ClearClipboard();
      if (clip) QGuiApplication::clipboard()->setText(clip);
      p.Press();
      if (HasFatalFailure()) return;
      Settle();
      if (empty) {
        EXPECT_EQ(memo->Lines(), lines);
        EXPECT_EQ(Ed->Changes(), 0);
        EXPECT_TRUE(eC());
      } else {
        EXPECT_NE(memo->Lines(), lines) << "the press imported nothing";
        EXPECT_GT(Ed->Changes(), 0);
        focused::Key(memo, Qt::Key_Z, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(memo->Lines(), lines) << "one Ctrl+Z did not take the import back";
        EXPECT_GT(Ed->Changes(), 0);
      }
      // leaving the file saves a changed text
      Click(T.btSysDirs);
      Settle();
      if (empty) {
        EXPECT_EQ(testsupport::ReadFile(notes), bytes);
      }
    }
  }
  ClearClipboard();
}

}  // namespace
