// The editor as the user's document: text put into the memo by any road (keys, Shift+Insert, a
// drop, the mouse's selection paste, an input method) is an edit that the write lock stops and
// that is saved when the editor leaves the file; no press that fills the editor, no report a job
// kept, no Save under a new name and no close drops or misplaces what the user typed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSys.h"
#include "foundation/cvTunes.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/support/HeldJobs.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtMemo.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"

namespace {

using namespace heldjob;
namespace fs = std::filesystem;

class EditorDocument : public HeldJobTest {
 protected:
  static platform::QtMemo* Memo() { return Corvesta->EdTab().MemoEd; }
  static std::string Text() {
    std::string s;
    for (const std::string& l : Memo()->Lines()) s += l + "\n";
    return s;
  }
  static bool Shows(const std::string& Part) { return Text().find(Part) != std::string::npos; }
  // The "eC" switch: on while the text has no unsaved edit.
  static bool Unchanged() {
    const TInfField* f = App->Inf ? App->Inf->FindFld("eC") : nullptr;
    return f && f->iChecked == 1;
  }
  static void Writable(bool On) {
    App->TunCommon->SetFlag("EdEnabled", On);
    App->TunCommon->SetFlag("EdInsert", true);
    Corvesta->ShowPage("TabDebug");
    Corvesta->ShowPage("TabEd");
  }
  void Open(const std::string& File) {
    Corvesta->ShowPage("TabEd");
    Corvesta->EdTab().edFile->SetText(File);
    Click(Corvesta->EdTab().btOpen);
  }
  // Keys at the end of the text: a new line with Text on it.
  static void TypeLine(const std::string& Text) {
    Corvesta->ShowPage("TabEd");
    focused::Key(Memo(), Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    focused::Key(Memo(), Qt::Key_Return, Qt::ShiftModifier);
    focused::Keys(Memo(), QString::fromStdString(Text));
    QCoreApplication::processEvents();
  }
  static void Esc() {
    focused::Key(Memo(), Qt::Key_Escape);
    QCoreApplication::processEvents();
  }
  static QAbstractButton* Button(const char* Name) {
    auto* b = Corvesta->findChild<QAbstractButton*>(Name);
    EXPECT_TRUE(b) << Name;
    return b;
  }
  // The kept files of the editor's changed lists and start text.
  static std::vector<std::string> KeptFiles() {
    std::vector<std::string> v;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Ed->KeptFolder(), ec)) v.push_back(e.path().string());
    return v;
  }
  // The panel's message line.
  static std::string PanelLine() {
    const TInfField* f = App->Inf ? App->Inf->FindFld("UM") : nullptr;
    return f && f->Log ? f->Log->StoredText() : std::string();
  }
};

// ---- every road into the memo

TEST_F(EditorDocument, EveryRoadIntoTheMemoIsAnEditThatTheWriteLockStops) {
  platform::InstallQtClipboard();
  const std::string notes = root->File("notes.txt"), other = root->File("other.txt");
  struct TRoad {
    const char* Name;
    std::function<bool(const QString&)> Put;  // false: the road is not on this platform
  };
  auto viewPoint = [] { return Memo()->cursorRect().center(); };
  const std::vector<TRoad> roads = {
      {"keys", [](const QString& T) { return focused::Keys(Memo(), T); }},
      {"Shift+Insert",
       [](const QString& T) {
         QGuiApplication::clipboard()->setText(T);
         return focused::Key(Memo(), Qt::Key_Insert, Qt::ShiftModifier);
       }},
      {"a drop",
       [&](const QString& T) {
         auto* data = new QMimeData;
         data->setText(T);
         const QPoint p = viewPoint();
         QDragEnterEvent enter(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(Memo()->viewport(), &enter);
         QDragMoveEvent move(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(Memo()->viewport(), &move);
         QDropEvent drop(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(Memo()->viewport(), &drop);
         delete data;
         return true;
       }},
      {"the selection's middle-click paste",
       [&](const QString& T) {
         if (!QGuiApplication::clipboard()->supportsSelection()) return false;
         QGuiApplication::clipboard()->setText(T, QClipboard::Selection);
         return focused::Click(Memo()->viewport(), Qt::MiddleButton, {}, viewPoint());
       }},
      {"an input method",
       [](const QString& T) {
         QInputMethodEvent e;
         e.setCommitString(T);
         QApplication::sendEvent(Memo(), &e);
         return true;
       }},
  };
  for (const TRoad& r : roads) {
    SCOPED_TRACE(r.Name);
    testsupport::WriteFile(notes, "first\nsecond\n");
    testsupport::WriteFile(other, "other\n");
    Writable(true);
    Open(notes);
    ASSERT_EQ(Text(), "first\nsecond\n");
    ASSERT_TRUE(Unchanged());
    Memo()->SetCaret(1, 6);
    if (!r.Put("middle")) {
      std::printf("[editor roads] %s: not on this platform\n", r.Name);
      continue;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Text(), "first\nsecondmiddle\n");
    EXPECT_EQ(Memo()->toPlainText().toStdString() + "\n", Text());
    EXPECT_GT(Ed->Changes(), 0);
    EXPECT_FALSE(Unchanged());
    // leaving the file saves it
    Open(other);
    EXPECT_EQ(testsupport::ReadFile(notes), "first\nsecondmiddle\n");

    // under the write lock the road changes nothing and says why
    Open(notes);
    Writable(false);
    Memo()->SetCaret(0, 5);
    boxes->Clear();
    r.Put("locked");
    QCoreApplication::processEvents();
    EXPECT_EQ(Text(), "first\nsecondmiddle\n");
    EXPECT_EQ(Ed->Changes(), 0);
    EXPECT_TRUE(mwtest::BoxShown(*boxes, "Редактирование запрещено."_cp)) << mwtest::AllBoxes(*boxes);
  }
}

// ---- presses that fill the editor

TEST_F(EditorDocument, APressThatFillsTheEditorKeepsTheTypingOfEveryKindOfText) {
  const std::string notes = root->File("notes.txt");
  // what the user had: a file, a list (a report), the text the program starts with
  struct TText {
    const char* Name;
    std::function<void()> Make;
  };
  const std::vector<TText> texts = {
      {"a file", [&] {
         testsupport::WriteFile(notes, "first\n");
         Open(notes);
       }},
      {"a list", [&] { Click(Button("btSysDirs")); }},
      {"the start text", [&] { Fresh(); }},
  };
  // presses of several tabs that fill the editor with a list or a file
  struct TPress {
    const char* Name;
    const char* Page;
    const char* Button;
  };
  const std::vector<TPress> presses = {
      {"Texts SysDirs", "TabEd", "btSysDirs"},
      {"Project PMOD3 OTL", "TabProj", "btPMOD3OTL"},
      {"VEMO P", "TabVEMO", "btVEMOPrint"},
      {"Texts Home", "TabEd", "btHome"},
  };
  int n = 0;
  for (const TText& t : texts)
    for (const TPress& p : presses) {
      SCOPED_TRACE(std::string(p.Name) + " over " + t.Name);
      t.Make();
      Writable(true);
      const char kind = Ed->Kind();
      const std::string name = Ed->CurName();
      const std::string note = "mynote" + std::to_string(++n);
      TypeLine(note);
      ASSERT_TRUE(Shows(note));
      ASSERT_GT(Ed->Changes(), 0);
      Corvesta->ShowPage(p.Page);
      Click(Button(p.Button));
      const std::string said = PanelLine();
      Settle();
      Corvesta->ShowPage("TabEd");
      if (Shows(note)) continue;  // (the press left the text)
      if (kind == 'F') {
        // a file's typing is in its file
        EXPECT_NE(testsupport::ReadFile(name).find(note), std::string::npos);
        continue;
      }
      // a list's or the start text's typing is in a file of its own that Esc brings back, and
      // the panel said so
      EXPECT_NE(said.find("сохранены в EdKept/"_cp), std::string::npos) << said;
      if (n == 6) mwtest::Shot("editor-kept-panel");
      Esc();
      EXPECT_TRUE(Shows(note)) << Text();
      bool inFile = false;
      for (const std::string& f : KeptFiles())
        inFile = inFile || testsupport::ReadFile(f).find(note) != std::string::npos;
      EXPECT_TRUE(inFile);
    }
}

// A report kept at a job's end (the user typing in the file) waits past the file the user then
// opens, and comes when the user next comes to the Texts tab, with Esc back to that file.
TEST_F(EditorDocument, AKeptReportNeverLandsOverWhatTheUserOpens) {
  const TJobKind K = Kind("Project RUN");
  K.Prepare();
  if (HasFatalFailure()) return;
  Jobs().ShowReport = nullptr;  // the report goes to the editor
  const std::string notes = root->File("notes.txt");
  testsupport::WriteFile(notes, "first\n");
  Writable(true);
  Open(notes);
  TypeLine("typed");
  HoldNextJob();
  K.Press();
  ASSERT_TRUE(held_ && Jobs().Busy()) << mwtest::AllBoxes(*boxes);
  WaitHeld();
  held_->Warn("a warning for the report");
  held_->SetPaused(false);
  Settle();
  ASSERT_EQ(Ed->HeldLoads(), 1u);
  EXPECT_TRUE(Shows("typed"));
  Click(Corvesta->EdTab().btSave);

  // the user opens a file of the project: that file shows, the report still waits
  Corvesta->ShowPage("TabProj");
  Click(Button("btPMOD3OTL"));
  Settle();
  EXPECT_EQ(Corvesta->ActivePageName(), "TabEd");
  const std::string opened = Ed->CurName();
  EXPECT_NE(opened.find("PMOD3"), std::string::npos) << opened;
  EXPECT_FALSE(Shows("a warning for the report")) << Text();
  EXPECT_EQ(Ed->HeldLoads(), 1u);

  // coming to the tab: the report, and Esc back to the file
  Corvesta->ShowPage("TabProj");
  Corvesta->ShowPage("TabEd");
  EXPECT_TRUE(Shows("a warning for the report")) << Text();
  EXPECT_EQ(Ed->HeldLoads(), 0u);
  mwtest::Shot("editor-kept-report");
  Esc();
  EXPECT_EQ(Ed->CurName(), opened);
}

// Save under a new name: the text is from then on that file, also for the saves that follow.
TEST_F(EditorDocument, SaveUnderANewNameMakesItTheTextsName) {
  const std::string notes = root->File("notes.txt"), notes2 = root->File("notes2.txt");
  testsupport::WriteFile(notes, "first\n");
  Writable(true);
  Open(notes);
  Corvesta->EdTab().edFile->SetText(notes2);
  Click(Corvesta->EdTab().btSave);
  EXPECT_EQ(testsupport::ReadFile(notes2), "first\n");
  TypeLine("later");
  Click(Button("btSysDirs"));  // leaving the text saves it
  EXPECT_EQ(testsupport::ReadFile(notes2), "first\nlater\n");
  EXPECT_EQ(testsupport::ReadFile(notes), "first\n");
}

// The Models tab's report over unsaved typing: the file keeps its name, so the typing is saved to
// it and Save still knows where.
TEST_F(EditorDocument, TheModelsReportLeavesTheFilesName) {
  const std::string notes = root->File("notes.txt");
  testsupport::WriteFile(notes, "first\n");
  Writable(true);
  Open(notes);
  TypeLine("mynote");
  Corvesta->ShowPage("TabModels");
  Click(Button("btModRep"));
  Settle();
  Corvesta->ShowPage("TabEd");
  if (Shows("mynote")) {
    EXPECT_EQ(Ed->CurName(), notes);
    boxes->Clear();
    Click(Corvesta->EdTab().btSave);
    EXPECT_FALSE(mwtest::BoxShown(*boxes, "не задано имя файла"_cp)) << mwtest::AllBoxes(*boxes);
  }
  EXPECT_EQ(testsupport::ReadFile(notes), "first\nmynote\n");
}

// Closing the program with unsaved text asks: stay, save, or close without it.
TEST_F(EditorDocument, ClosingWithUnsavedTextAsks) {
  const std::string notes = root->File("notes.txt");
  testsupport::WriteFile(notes, "first\n");
  Writable(true);
  Open(notes);
  TypeLine("mynote");
  boxes->Clear();
  boxes->Answer(platform::MsgResult::Cancel);
  EXPECT_FALSE(Corvesta->close());
  ASSERT_EQ(boxes->Shown().size(), 1u) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(boxes->Shown()[0].buttons, platform::MsgButtons::YesNoCancel);
  {
    // the question names each answer as its button reads
    QMessageBox real;
    real.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    for (QAbstractButton* b : real.buttons()) {
      const std::string caption = b->text().remove('&').toStdString();
      EXPECT_NE(boxes->Shown()[0].text.find(caption + " - "), std::string::npos)
          << caption << " | " << boxes->Shown()[0].text;
    }
  }
  EXPECT_TRUE(Corvesta->isVisible());
  EXPECT_TRUE(Shows("mynote"));
  EXPECT_EQ(testsupport::ReadFile(notes), "first\n");

  boxes->Answer(platform::MsgResult::Yes);
  EXPECT_TRUE(Corvesta->close());
  EXPECT_EQ(testsupport::ReadFile(notes), "first\nmynote\n");
}

// A keep that cannot be written is refused: the text stays, and the panel's line says so instead
// of an earlier press's "сохранены".
TEST_F(EditorDocument, ARefusedKeepReplacesThePanelsEarlierWords) {
  Writable(true);
  Click(Button("btSysDirs"));
  TypeLine("kept1");
  Click(Button("btSysDirs"));
  ASSERT_NE(PanelLine().find("сохранены в EdKept/"_cp), std::string::npos) << PanelLine();
  // the kept folder's place taken by a file
  const std::string folder = Ed->KeptFolder().substr(0, Ed->KeptFolder().size() - 1);
  fs::rename(folder, folder + ".old");
  testsupport::WriteFile(folder, "not a folder\n");
  TypeLine("kept2");
  boxes->Clear();
  Click(Button("btSysDirs"));
  EXPECT_TRUE(Shows("kept2"));
  EXPECT_GT(Ed->Changes(), 0);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "записать в <"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(PanelLine().find("сохранены в"_cp), std::string::npos) << PanelLine();
  EXPECT_NE(PanelLine().find("не сохранены"_cp), std::string::npos) << PanelLine();
  fs::remove(folder);
  fs::rename(folder + ".old", folder);
}

}  // namespace

// ---- every press of every tab

// Every button of a tab (taken from the tab's widgets) pressed over unsaved typing in the editor,
// with a file, a list or the start text as the text typed into (a test for each): the typing stays in the editor,
// is in the file's file, or (a list, the start text) is in a file of its own that Esc brings back.
// A job a press starts is stopped at once (what its end would load waits, as the report does);
// menus and dialogs a press opens are closed.
class EditorFills : public EditorDocument, public ::testing::WithParamInterface<int> {};

TEST_P(EditorFills, EveryPressOfTheTabKeepsTheUsersTyping) {
  ASSERT_EQ(Corvesta->Tabs().size(), 18u);
  const std::string page = Corvesta->Tabs()[static_cast<size_t>(GetParam() / 3)]->PageName();
  enum TKind { File, List, Start };
  const auto K = static_cast<TKind>(GetParam() % 3);
  const char* kindName = K == File ? "a file" : K == List ? "a list" : "the start text";
  SCOPED_TRACE(page + " over " + kindName);
  const std::string notes = root->File("notes.txt");
  // menus and dialogs opened by a press are closed (a nested loop runs this too)
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* p = QApplication::activePopupWidget()) p->close();
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  closer.start(20);
  bool startShown = true;  // the program shows its start text
  int n = 0, filled = 0, presses = 0;
  auto make = [&](TKind K) {
    if (K == File) {
      testsupport::WriteFile(notes, "first\n");
      Open(notes);
    } else if (K == List) {
      Corvesta->ShowPage("TabEd");
      Click(Corvesta->EdTab().btSysDirs);
    } else if (!startShown) {
      Fresh();
      closer.start(20);
    }
    startShown = K == Start;
    Writable(true);
  };
  auto buttons = [&] {
    Corvesta->ShowPage(page);
    std::vector<std::string> names;
    auto* sheet = Corvesta->findChild<QWidget*>(QString::fromStdString(page));
    if (!sheet) return names;
    for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && !b->objectName().isEmpty())
        names.push_back(b->objectName().toStdString());
    return names;
  };
  // with data loaded, so that the presses that list a scan's or the profiles' data have some: the
  // demo quest run and the demo scan loaded (the start text stays as the program shows it)
  RunQuest("pair");
  ASSERT_GT(mwtest::LoadScan(root->File("FITS")), 0);
  Settle();
  if (K == Start) {
    ASSERT_EQ(Ed->Kind(), 'N');
  }
  const std::vector<std::string> all = buttons();
  ASSERT_FALSE(all.empty());
  for (const std::string& name : all) {
    SCOPED_TRACE(name);
    make(K);
    if (K == Start) {
      EXPECT_EQ(Ed->Kind(), 'N');
    }
    const char kind = Ed->Kind();
    const std::string file = Ed->CurName();
    const std::string note = "note" + std::to_string(++n);
    TypeLine(note);
    ASSERT_TRUE(Shows(note)) << Text();
    Corvesta->ShowPage(page);
    auto* b = Corvesta->findChild<QAbstractButton*>(QString::fromStdString(name));
    if (!b || !b->isVisible() || !b->isEnabled()) continue;
    for (int i = 0; i < 4; ++i) boxes->Answer(platform::MsgResult::Cancel);
    ++presses;
    Click(b);
    if (TJob* j = Jobs().Current()) j->Cancel();
    Settle();
    Corvesta->ShowPage("TabEd");
    if (Shows(note)) continue;
    startShown = false;
    ++filled;
    if (kind == 'F') {
      EXPECT_NE(testsupport::ReadFile(file).find(note), std::string::npos);
      continue;
    }
    // (Esc itself leaves it in its file, with the way back gone)
    bool inFile = false;
    for (const std::string& f : KeptFiles())
      inFile = inFile || testsupport::ReadFile(f).find(note) != std::string::npos;
    EXPECT_TRUE(inFile);
  }
  std::printf("[editor fills %s over %s] %zu buttons, %d presses, %d replaced the text\n",
              page.c_str(), kindName, all.size(), presses, filled);
}

INSTANTIATE_TEST_SUITE_P(Tabs, EditorFills, ::testing::Range(0, 18 * 3));
