// A paste with nothing to paste: with the clipboard and the X selection empty (on an X server
// nobody owns them, and the source Qt hands over then has no formats at all), Shift+Insert over
// the whole text selected, a middle click and a drop of an empty source in every memo and text
// field of every window of the program, with data loaded, leave the program running and the
// texts as they were; and no key or button that imports the clipboard into the editor changes
// the text or its file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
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
#include <set>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "foundation/cvTunes.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FFiltr.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/Clipboard.h"
#include "platform/qt/FormControls.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtMemo.h"
#include "plotting/qt/cvFCalc.h"
#include "support/FocusedInput.h"

namespace {

class EmptyPaste : public mwtest::ProgramTest {
 protected:
  static void Settle() {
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

  // What takes a paste: an editable memo or text field (a combo box's and a spin box's own too).
  static bool TakesPaste(const QWidget* W) {
    if (!W->isVisible() || !W->isEnabled()) return false;
    if (auto* m = qobject_cast<const QPlainTextEdit*>(W)) return !m->isReadOnly();
    if (auto* m = qobject_cast<const QTextEdit*>(W)) return !m->isReadOnly();
    if (auto* e = qobject_cast<const QLineEdit*>(W)) return !e->isReadOnly();
    return false;
  }
  static QString TextOf(const QWidget* W) {
    if (auto* m = qobject_cast<const QPlainTextEdit*>(W)) return m->toPlainText();
    if (auto* m = qobject_cast<const QTextEdit*>(W)) return m->toPlainText();
    if (auto* e = qobject_cast<const QLineEdit*>(W)) return e->text();
    return {};
  }
  // Where the mouse and the drops go: a memo's viewport, a field itself.
  static QWidget* MouseTarget(QWidget* W) {
    if (auto* a = qobject_cast<QAbstractScrollArea*>(W)) return a->viewport();
    return W;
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
    } else if (auto* e = qobject_cast<QLineEdit*>(W)) {
      if (All) e->selectAll();
      else e->deselect();
    }
  }

  void Paste(QWidget* W) {
    QPointer<QWidget> w(W);
    if (!focused::Focus(W)) return;
    const QString before = TextOf(W);
    const std::string where = Where(W);
    // (on X a selection made in a memo is offered as the mouse's paste: cleared after it)
    Select(W, true);
    ClearClipboard();
    focused::Key(W, Qt::Key_Insert, Qt::ShiftModifier);
    Settle();
    ASSERT_TRUE(w) << where << ": gone after Shift+Insert";
    EXPECT_EQ(TextOf(W).toStdString(), before.toStdString()) << where << ", Shift+Insert";
    Select(W, false);
    ClearClipboard();
    QWidget* t = MouseTarget(W);
    focused::Click(t, Qt::MiddleButton, {}, t->rect().center());
    Settle();
    ASSERT_TRUE(w) << where << ": gone after a middle click";
    DropEmpty(MouseTarget(W));
    Settle();
    ASSERT_TRUE(w) << where << ": gone after a drop";
    EXPECT_EQ(TextOf(W).toStdString(), before.toStdString()) << where << ", mouse and drop";
    ++pasted_;
    if (qobject_cast<QPlainTextEdit*>(W)) ++memos_;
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
        Settle();
        if (g && g->currentIndex() == i) Walk(g->widget(i));
      }
      return;
    }
    QPointer<QWidget> w(W);
    if (TakesPaste(W)) Paste(W);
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
  int pasted_ = 0, memos_ = 0;
  bool editor_ = false;
};

TEST_F(EmptyPaste, EveryMemoAndFieldRefusesNothingToPaste) {
  // data in the windows: the demo scan, the profiles of a quest, a model in the keeper, a text
  // in the editor, and the Texts tab's own windows open
  ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
  RunQuest("pair");
  Corvesta->ShowPage("TabModels");
  Settle();
  Corvesta->ModelsTab().cbModNam->SetText("HSRA");
  Click(Corvesta->ModelsTab().btVeMoLoad);
  Settle();
  Corvesta->ShowPage("TabEd");
  Settle();
  Corvesta->EdTab().MemoEd->SetLines({"x y", "1 3", "2 5"});
  Click(Corvesta->EdTab().btShowCalculator);
  Click(Corvesta->EdTab().btFilt);
  Settle();
  ASSERT_TRUE(FCalc && FCalc->isVisible()) << "the calculator did not open";
  ASSERT_TRUE(FFiltr && FFiltr->isVisible()) << "the filters did not open";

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
  EXPECT_TRUE(editor_) << "the Texts tab's editor was not reached";
  EXPECT_GE(memos_, 2);
  EXPECT_GE(pasted_, 20);
  RecordProperty("pasted", pasted_);
}

// The source an X server gives when nobody owns the clipboard, made on any platform: a data
// object with no formats (and one whose text is empty) on the clipboard, pasted into the editor.
TEST_F(EmptyPaste, EditorRefusesASourceWithNoFormats) {
  Corvesta->ShowPage("TabEd");
  Settle();
  platform::TMemo* m = Corvesta->EdTab().MemoEd;
  m->SetLines({"x y", "1 3"});
  const QString before = m->toPlainText();
  for (bool withText : {false, true}) {
    auto* md = new QMimeData;
    if (withText) md->setText(QString());
    QGuiApplication::clipboard()->setMimeData(md, QClipboard::Clipboard);
    focused::Key(m, Qt::Key_Insert, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(m->toPlainText().toStdString(), before.toStdString()) << withText;
    DropEmpty(m->viewport());
    Settle();
    EXPECT_EQ(m->toPlainText().toStdString(), before.toStdString()) << withText;
  }
  ClearClipboard();
}

// An import with nothing to import: every key and button of the editor that puts the clipboard's
// text into it, pressed with the clipboard really empty over a saved file, leaves the text and
// its change count as they were, and the file's bytes after the editor has left it. The same
// press with a cell on the clipboard does import (so each press is seen to reach the editor).
TEST_F(EmptyPaste, NoImportIntoTheEditorChangesTheFile) {
  // the system clipboard, as the program's main has it
  platform::InstallQtClipboard();
  struct TBack {
    ~TBack() { platform::SetClipboardService(nullptr); }
  } back;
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
  // a code of the panel strip clicked where it is drawn, its group alone shown on the strip (as
  // the strip's menu leaves it): the panel's bitmap is the screen's width, and the offscreen
  // screen (800 px) is narrower than this window, so the row's far end is not drawn there
  auto field = [](const char* Code) {
    return [Code] {
      TInf& I = *App->Inf;
      TInfField* f = I.FindFld(Code);
      ASSERT_TRUE(f) << Code;
      for (size_t g = 0; g < I.Groups.size(); ++g)
        I.Groups[g].Shown = static_cast<int32_t>(g) == f->GroupIndex;
      I.RebuildVisible();
      I.DrawAll();
      const TRect r = I.FieldRect(f), strip = I.PanelRect();
      ASSERT_TRUE(f->Placed && r.Left >= strip.Left && r.Right <= strip.Right &&
                  r.Top >= strip.Top && r.Bottom <= strip.Bottom)
          << Code << " is not on the strip";
      focused::Click(Corvesta->InfStrip, Qt::LeftButton, {},
                     QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
      for (TInfGroup& g : I.Groups) g.Shown = true;
      I.RebuildVisible();
      I.DrawAll();
    };
  };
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
  };
  const std::vector<TPress> presses = {
      {"Ctrl+V", key(Qt::Key_V, Qt::ControlModifier)},
      {"Ctrl+W", key(Qt::Key_W, Qt::ControlModifier)},
      {"Shift+Insert", key(Qt::Key_Insert, Qt::ShiftModifier)},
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
    SCOPED_TRACE(p.Name);
    for (const bool empty : {true, false}) {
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
      if (!empty) QGuiApplication::clipboard()->setText("7");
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
