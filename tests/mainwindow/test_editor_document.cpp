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
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "app/cvLog.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStrList.h"
#include "foundation/cvSys.h"
#include "foundation/cvTunes.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/support/HeldJobs.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/PressWalk.h"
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
  // Every text the panel's message line held (its history, then the current one).
  static std::vector<std::string> PanelLines() {
    std::vector<std::string> v;
    const TInfField* f = App->Inf ? App->Inf->FindFld("UM") : nullptr;
    if (!f || !f->Log) return v;
    for (const TLogRec& r : f->Log->History)
      if (!r.Text.empty()) v.push_back(r.Text);
    v.push_back(f->Log->StoredText());
    return v;
  }
  // The kept file that a panel line names ("... сохранены в EdKept/...") and that holds Part;
  // empty when no line names one.
  static std::string KeptNamed(const std::string& Part) {
    const std::string said = "сохранены в "_cp, folder = "EdKept/";
    for (const std::string& l : PanelLines()) {
      const size_t at = l.find(said);
      if (at == std::string::npos) continue;
      std::string name = l.substr(at + said.size());
      name = name.substr(0, name.find(" ("));
      if (name.rfind(folder, 0) == 0) name = Ed->KeptFolder() + name.substr(folder.size());
      if (fs::exists(name) && testsupport::ReadFile(name).find(Part) != std::string::npos)
        return name;
    }
    return {};
  }
  // A file's lines as the editor reads them.
  static std::vector<std::string> FileLines(const std::string& Name) {
    TStringList L;
    L.LoadFromFile(Name);
    return L.Lines();
  }
  static std::string Lines(const std::vector<std::string>& L) {
    std::string s;
    for (const std::string& l : L) s += l + "\n";
    return s;
  }
  // "eC" green only over a text that was written: the screen is its file.
  static void GreenOnlyWhenWritten(const std::string& Note) {
    if (!Unchanged()) return;
    if (Ed->Kind() == 'F') {
      EXPECT_EQ(Lines(Memo()->Lines()), Lines(FileLines(Ed->CurName())))
          << "eC is green, the screen is not the file " << Ed->CurName();
    } else {
      EXPECT_FALSE(Shows(Note)) << "eC is green over typing not written (kind " << Ed->Kind() << ")";
    }
  }
  // A report asked for on the Start tab (the element table's): a list, with "OK Start" on the
  // Texts tab.
  void ReportFromATab() {
    Corvesta->ShowPage("TabStart");
    Click(Button("btRepMEND"));
  }
  // The bundled level folder chosen on the Start tab (its folder dialog answered) and File
  // picked in its list.
  void LevelFolder(const std::string& File) {
    Corvesta->ShowPage("TabStart");
    TTabStart& S = Corvesta->StartTab();
    dialogs_->AnswerFile(root->File("KURUCZ"));
    Click(S.btKuruczDir);
    int i = 0;
    while (i < S.cbKuruczFile->ItemCount() && S.cbKuruczFile->Item(i) != File) ++i;
    ASSERT_LT(i, S.cbKuruczFile->ItemCount()) << File;
    S.cbKuruczFile->SetItemIndex(i);
    emit S.cbKuruczFile->activated(i);
    QCoreApplication::processEvents();
    ASSERT_EQ(S.LevelFile(), root->File("KURUCZ/") + File);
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

// The Start tab's "Edit" of a level file opens it as the Texts tab's GO does: the typing in the
// file open is saved to that file, the level file is from then on the text (its name, its
// saves), and Esc goes back to the file typed in.
TEST_F(EditorDocument, TheStartTabsEditOpensTheLevelFileAsItsText) {
  const std::string notes = root->File("notes.txt");
  const std::string level = root->File("KURUCZ/gfhy0800.100");
  testsupport::WriteFile(notes, "first\n");
  Writable(true);
  Open(notes);
  TypeLine("MYNOTE");
  LevelFolder("gfhy0800.100");
  if (HasFatalFailure()) return;
  Click(Corvesta->StartTab().btStartEdit);
  Settle();
  EXPECT_EQ(testsupport::ReadFile(notes), "first\nMYNOTE\n");
  Corvesta->ShowPage("TabEd");
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), level);
  EXPECT_EQ(Lines(Memo()->Lines()), Lines(FileLines(level)));
  EXPECT_TRUE(Unchanged());
  mwtest::Shot("editor-start-edit");

  // a change saved goes to the level file
  TypeLine("Z");
  Click(Corvesta->EdTab().btSave);
  const std::vector<std::string> saved = FileLines(level);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.back(), "Z");
  EXPECT_EQ(testsupport::ReadFile(notes), "first\nMYNOTE\n");

  // Esc: the file typed in, with its typing
  Esc();
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), notes);
  EXPECT_TRUE(Shows("MYNOTE")) << Text();
}

// "OK <tab>" over a report with typing: the typing is kept as a fill keeps it (a file of its own
// that the panel names, with the report's words), and "eC" is green only over a written text.
TEST_F(EditorDocument, OkBackToTheTabKeepsTheTypingInAReport) {
  Writable(true);
  ReportFromATab();
  ASSERT_EQ(Corvesta->ActivePageName(), "TabEd");
  ASSERT_EQ(Ed->Kind(), 'L');
  ASSERT_TRUE(Corvesta->EdTab().btEdOK->isVisible());
  EXPECT_EQ(Corvesta->EdTab().btEdOK->Caption(), "OK Start");
  TypeLine("MYNOTE");
  EXPECT_FALSE(Unchanged());
  Click(Corvesta->EdTab().btEdOK);
  Settle();
  EXPECT_EQ(Corvesta->ActivePageName(), "TabStart");
  const std::string kept = KeptNamed("MYNOTE");
  ASSERT_FALSE(kept.empty()) << "the panel names no kept file: " << PanelLine();
  bool words = false;
  for (const std::string& l : FileLines(kept))
    words = words || l.find("Стандартные обилия"_cp) != std::string::npos;
  EXPECT_TRUE(words) << testsupport::ReadFile(kept);
  Corvesta->ShowPage("TabEd");
  mwtest::Shot("editor-ok-kept");
  GreenOnlyWhenWritten("MYNOTE");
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

// What the program writes into the editor for the user (a result block under the text, a change
// a key makes to a line, tabs made blanks) is an edit: over a saved file "eC" turns red, one
// Ctrl+Z takes it back whole, and the next press that fills the editor saves it with the file.
TEST_F(EditorDocument, TheProgramsOwnLinesForTheUserAreEdits) {
  const std::string notes = root->File("notes.txt");
  struct TWrite {
    const char* Name;
    std::function<void()> Do;
    const char* Shows;  // a part of what it writes
    const char* File = nullptr;  // the file written on (a table of four lines when not given)
  };
  const std::vector<TWrite> writes = {
      {"btTestT", [] { Click(Button("btTestT")); }, "================="},
      {"Ctrl+T",
       [] {
         Memo()->SetCaret(1, 0);
         focused::Key(Memo(), Qt::Key_T, Qt::ControlModifier);
       },
       "6302.5_1.0"},
      {"tabs to blanks", [] { Click(Button("Button3")); }, "6301.5 ", "6301.5\t1.0\n6302.5\t1.0\n"},
  };
  for (const TWrite& w : writes) {
    SCOPED_TRACE(w.Name);
    testsupport::WriteFile(notes, w.File ? w.File : "6301.5 1.0\n6302.5 1.0\n6303.5 0.5\n6304.5 1.0\n");
    Writable(true);
    Open(notes);
    ASSERT_EQ(Ed->Changes(), 0);
    ASSERT_TRUE(Unchanged());
    const std::string before = Text();
    w.Do();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Shows(w.Shows)) << Text();
    EXPECT_GT(Ed->Changes(), 0);
    EXPECT_FALSE(Unchanged());
    // one Ctrl+Z takes the write back whole, an edit again
    focused::Key(Memo(), Qt::Key_Z, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Text(), before);
    EXPECT_GT(Ed->Changes(), 0);
    w.Do();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Shows(w.Shows)) << Text();
    const std::string shown = Text();
    Click(Button("btSysDirs"));
    Settle();
    EXPECT_FALSE(Shows(w.Shows));
    EXPECT_EQ(testsupport::ReadFile(notes), shown);
  }
}

// A text the program shows has no edits to take back: Ctrl+Z pressed into it just after it shows
// changes nothing and counts nothing, and the file left is as it was (CR LF ends kept), whatever
// road showed the text.
TEST_F(EditorDocument, CtrlZOverAShownTextTakesNothingBack) {
  const std::string z = root->File("z.txt"), other = root->File("other.txt");
  const std::string bytes = "line one\r\nline two\r\nline three\r\n";
  const TJobKind run = Kind("Project RUN");
  struct TRoad {
    const char* Name;
    std::function<void()> Show;
  };
  const std::vector<TRoad> roads = {
      {"GO", [&] { Open(z); }},
      {"Esc back", [&] {
         Open(z);
         Open(other);
         Esc();
       }},
      {"a list", [&] {
         Open(z);
         Click(Button("btSysDirs"));
       }},
      {"a report", [&] {
         Open(z);
         ReportFromATab();
       }},
      {"Start Edit", [&] {
         Open(z);
         LevelFolder("gfhy0800.100");
         Click(Corvesta->StartTab().btStartEdit);
       }},
      {"a report kept at a job's end", [&] {
         // typing in the file during the job keeps the report; Save, then the tab shows it
         run.Prepare();
         Jobs().ShowReport = nullptr;
         Open(z);
         TypeLine("typed");
         HoldNextJob();
         run.Press();
         ASSERT_TRUE(held_ && Jobs().Busy()) << mwtest::AllBoxes(*boxes);
         WaitHeld();
         held_->Warn("a warning for the report");
         held_->SetPaused(false);
         Settle();
         ASSERT_EQ(Ed->HeldLoads(), 1u);
         Click(Corvesta->EdTab().btSave);
         testsupport::WriteFile(z, bytes);
         Corvesta->ShowPage("TabProj");
         Corvesta->ShowPage("TabEd");
         ASSERT_TRUE(Shows("a warning for the report")) << Text();
       }},
  };
  for (const TRoad& r : roads) {
    SCOPED_TRACE(r.Name);
    testsupport::WriteFile(z, bytes);
    testsupport::WriteFile(other, "other\r\n");
    Writable(true);
    r.Show();
    if (HasFatalFailure()) return;
    Settle();
    Corvesta->ShowPage("TabEd");
    ASSERT_EQ(Ed->Changes(), 0) << Ed->CurName();
    const std::vector<std::string> shown = Memo()->Lines();
    const std::string name = Ed->Kind() == 'F' ? Ed->CurName() : std::string();
    const std::string fileBytes = name.empty() ? std::string() : testsupport::ReadFile(name);
    ASSERT_FALSE(shown.empty());
    for (int i = 0; i < 2; ++i) {
      focused::Key(Memo(), Qt::Key_Z, Qt::ControlModifier);
      Settle();
    }
    EXPECT_EQ(Lines(Memo()->Lines()), Lines(shown));
    EXPECT_EQ(Ed->Changes(), 0);
    EXPECT_TRUE(Unchanged());
    // leaving writes nothing
    Click(Button("btSysDirs"));
    Settle();
    EXPECT_EQ(testsupport::ReadFile(z), bytes);
    if (!name.empty()) {
      EXPECT_EQ(testsupport::ReadFile(name), fileBytes) << name;
    }
  }
}

// Ctrl+W over a file with unsaved typing: the clipboard's lines replace the text, and the text
// replaced, typing included, is kept as a load keeps it: its file saved (never the clipboard's
// lines written over it), Esc back to it; one Ctrl+Z brings it back whole into the editor. A
// clipboard of blanks and line ends is nothing to import: the text and its typing stay.
TEST_F(EditorDocument, CtrlWKeepsTheTextItReplacesAndCtrlZBringsItBack) {
  platform::InstallQtClipboard();
  const std::string notes = root->File("notes.txt");
  struct TClip {
    const char* Name;
    const char* Text;
    const char* Shows;  // a part of the import; nullptr: nothing to import
  };
  const std::vector<TClip> clips = {
      {"a word", "CLIP", "CLIP"},
      {"many lines", "alpha 1\r\nbeta 22\r\ngamma 333\r\n", "gamma"},
      {"blanks", "   ", nullptr},
      {"one line end", "\r\n", nullptr},
      {"a line feed", "\n", nullptr},
  };
  enum TThen { kUndo, kLeave, kEsc };
  for (const TClip& c : clips)
    for (const TThen then : {kUndo, kLeave, kEsc}) {
      SCOPED_TRACE(std::string(c.Name) + (then == kUndo ? ", Ctrl+Z" : then == kLeave ? ", a leave" : ", Esc"));
      testsupport::WriteFile(notes, "first\r\nsecond\r\n");
      Writable(true);
      Open(notes);
      Settle();
      TypeLine("MYLINE");
      const std::vector<std::string> typed = Memo()->Lines();
      ASSERT_EQ(Lines(typed), "first\nsecond\nMYLINE\n");
      QGuiApplication::clipboard()->setText(QString::fromStdString(c.Text));
      focused::Key(Memo(), Qt::Key_W, Qt::ControlModifier);
      Settle();
      if (!c.Shows) {
        EXPECT_EQ(Lines(Memo()->Lines()), Lines(typed));
        EXPECT_EQ(Ed->CurName(), notes);
        EXPECT_GT(Ed->Changes(), 0);
        Click(Button("btSysDirs"));
        Settle();
        EXPECT_EQ(Lines(FileLines(notes)), Lines(typed));
        continue;
      }
      ASSERT_TRUE(Shows(c.Shows)) << Text();
      EXPECT_FALSE(Shows("MYLINE"));
      EXPECT_GT(Ed->Changes(), 0);
      // the text replaced is in its file already
      EXPECT_EQ(Lines(FileLines(notes)), Lines(typed));
      switch (then) {
        case kUndo:
          focused::Key(Memo(), Qt::Key_Z, Qt::ControlModifier);
          Settle();
          EXPECT_EQ(Lines(Memo()->Lines()), Lines(typed));
          EXPECT_GT(Ed->Changes(), 0);
          EXPECT_FALSE(Unchanged());
          break;
        case kLeave:
          Click(Button("btSysDirs"));
          Settle();
          // the import is in a file the panel names
          EXPECT_FALSE(KeptNamed(c.Shows).empty()) << PanelLine();
          break;
        case kEsc:
          Esc();
          Settle();
          EXPECT_EQ(Ed->CurName(), notes);
          EXPECT_EQ(Lines(Memo()->Lines()), Lines(typed));
          break;
      }
      Click(Button("btSysDirs"));
      Settle();
      EXPECT_EQ(Lines(FileLines(notes)), Lines(typed));
    }
  QGuiApplication::clipboard()->clear();
}

// A GO refused because the text cannot be saved leaves the text and names it again in the file
// field: a Save then writes where the text came from, not over the file typed into the field.
TEST_F(EditorDocument, ARefusedGoNamesTheTextAgain) {
  const std::string gone = root->File("gone"), notes = root->File("gone/notes.txt");
  const std::string other = root->File("other.txt");
  fs::create_directories(gone);
  testsupport::WriteFile(notes, "first\n");
  testsupport::WriteFile(other, "other\n");
  Writable(true);
  Open(notes);
  TypeLine("typed");
  // the file's folder gone: the typing cannot be saved
  fs::rename(gone, gone + ".away");
  boxes->Clear();
  Open(other);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "записать не удалось"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(Shows("typed"));
  EXPECT_EQ(Ed->CurName(), notes);
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), notes);
  // the folder back: Save writes the notes, the other file stays as it was
  fs::rename(gone + ".away", gone);
  boxes->Clear();
  Click(Corvesta->EdTab().btSave);
  EXPECT_EQ(testsupport::ReadFile(notes), "first\ntyped\n");
  EXPECT_EQ(testsupport::ReadFile(other), "other\n");
  EXPECT_TRUE(Unchanged());
}

}  // namespace

// ---- every press of the program

// Every button and menu item of the program (taken from its windows: the tabs with every sheet
// of their page controls, the main window's frame and menus, the picture window and tool, the
// calculator, the map, temperature and filter windows) pressed over unsaved typing in the
// editor, with a file, a list (a report from a tab) or the start text as the text typed into,
// the data loaded (the demo quest run, the scan loaded, its maps loaded, the level folder
// chosen). After each press the typing is on the screen, in the file's file, or in the kept
// file a panel line names, and Esc brings it back; "eC" is green only over a written text.
// A job a press starts is stopped at once (what its end would load waits, as the report does);
// menus and dialogs a press opens are closed. Over a file just saved (nothing typed, the caret
// in a small table) every press that changes the file's text on the screen makes it an edit
// ("eC" red) that the next fill saves with the file; "eC" stays green only over its file.
class EditorFills : public EditorDocument, public ::testing::WithParamInterface<int> {
 protected:
  // The data the presses work on (the walk's closer of menus waits meanwhile: the session's
  // menu is opened here).
  void LoadData() {
    presswalk::TCloser* closer = presswalk::ActiveCloser();
    if (closer) closer->Stop();
    LoadDataNow();
    if (closer) closer->Start();
  }
  void LoadDataNow() {
    RunQuest("pair");
    RunCont();
    ASSERT_GT(mwtest::LoadScan(root->File("FITS")), 0);
    ASSERT_TRUE(mwtest::ChooseLoadLFIO());
    Settle();
    ASSERT_GT(Corvesta->FITSTab().ngFIO->RowCount(), 0) << mwtest::AllBoxes(*boxes);
    LevelFolder("gfhy0800.100");
    Settle();
  }
};

// The groups of presses: the 18 tabs, the main window's frame, the other top-level windows. A
// group of more than kSplit presses is walked in kParts tests (every kParts-th press each), so
// that each test stays short; a smaller one in the first. Each over kKinds texts.
constexpr int kUnits = 25, kParts = 2, kSplit = 40, kKinds = 4;

TEST_P(EditorFills, EveryPressOfTheTabKeepsTheUsersTyping) {
  QElapsedTimer clock;
  clock.start();
  enum TKind { File, List, Start, Saved };
  const int part = GetParam() % kParts;
  const auto K = static_cast<TKind>(GetParam() / kParts % kKinds);
  const char* kindName = K == File    ? "a file"
                         : K == List  ? "a list"
                         : K == Start ? "the start text"
                                      : "a file just saved";
  const std::string notes = root->File("notes.txt");
  presswalk::TCloser closer;
  const std::vector<std::string> units = presswalk::Units();
  {
    std::string names;
    for (const std::string& u : units) names += u + " ";
    ASSERT_EQ(units.size(), static_cast<size_t>(kUnits)) << names;
  }
  const std::string unit = units[static_cast<size_t>(GetParam() / kParts / kKinds)];
  SCOPED_TRACE(unit + " over " + kindName);
  const std::vector<presswalk::TPress> every = presswalk::Presses(unit);
  ASSERT_FALSE(every.empty());
  const bool split = every.size() > static_cast<size_t>(kSplit);
  if (!split && part > 0) GTEST_SKIP() << unit << ": walked in its first part";
  std::vector<presswalk::TPress> all;
  for (size_t i = 0; i < every.size(); ++i)
    if (!split || static_cast<int>(i % kParts) == part) all.push_back(every[i]);
  LoadData();
  if (HasFatalFailure()) return;
  if (K == Start) {
    ASSERT_EQ(Ed->Kind(), 'N');
  }
  bool startShown = true;  // the program shows its start text
  int n = 0, filled = 0, presses = 0, hidden = 0, items = 0, edits = 0;
  const std::string table = "first\n1 2 3\n4 5 6\n7 8 9\n";
  auto make = [&] {
    if (K == Saved) {
      // what the last press changed in the file is saved by a press that fills the editor
      if (Ed->Kind() == 'F' && Ed->CurName() == notes && Ed->Changes() > 0) {
        const std::string shown = Text();
        Click(Button("btSysDirs"));
        Settle();
        EXPECT_EQ(Lines(FileLines(notes)), shown) << "a fill dropped the press's change";
      }
      if (unit == "TabEd") ReportFromATab();
      testsupport::WriteFile(notes, table);
      Open(notes);
      Writable(true);
      Memo()->SetCaret(2, 0);
      Ed->UpdateStatus();
      return;
    }
    if (K == Start) {
      if (!startShown) {
        Fresh();
        LoadData();
      }
    } else {
      // (a report from a tab, so that "OK <tab>" shows on the Texts tab)
      if (K == List || unit == "TabEd") ReportFromATab();
      if (K == File) {
        testsupport::WriteFile(notes, "first\n");
        Open(notes);
      }
    }
    startShown = K == Start;
    Writable(true);
  };
  for (const presswalk::TPress& p : all) {
    items += p.Item;
    SCOPED_TRACE(p.Name + (p.Item ? " (menu item \"" + p.Text + "\")" : ""));
    make();
    if (HasFatalFailure()) return;
    if (K == Start) {
      EXPECT_EQ(Ed->Kind(), 'N');
    }
    const char kind = Ed->Kind();
    const std::string file = Ed->CurName();
    const std::string note = "QQnote" + std::to_string(++n) + "QQ";
    if (K == Saved) {
      ASSERT_EQ(Text(), table);
      ASSERT_TRUE(Unchanged());
    } else {
      TypeLine(note);
      ASSERT_TRUE(Shows(note)) << Text();
    }
    for (int i = 0; i < 4; ++i) boxes->Answer(platform::MsgResult::Cancel);
    if (!presswalk::Press(p, unit)) {
      ++hidden;
      continue;
    }
    ++presses;
    if (TJob* j = Jobs().Current()) j->Cancel();
    Settle();
    Corvesta->ShowPage("TabEd");
    GreenOnlyWhenWritten(note);
    if (K == Saved) {
      // the text on the screen changed in place (not replaced by another through the editor)
      if (Ed->CurName() != file || Ed->Kind() != kind) {
        ++filled;
      } else if (Text() != table && Text() != Lines(FileLines(file))) {
        ++edits;
        EXPECT_GT(Ed->Changes(), 0) << "the press changed the text and it is not an edit";
      }
      continue;
    }
    if (Shows(note)) continue;
    startShown = false;
    ++filled;
    // the Texts tab's "Cancel" and the memo menu's "Cancel" drop the typing on purpose
    if (p.Name == "btCancel" || p.Name == "pmedCancel") continue;
    if (kind == 'F') {
      EXPECT_NE(testsupport::ReadFile(file).find(note), std::string::npos)
          << "the typing is not in " << file;
    } else {
      std::string said;
      for (const std::string& l : PanelLines()) said += "[" + l + "]";
      EXPECT_FALSE(KeptNamed(note).empty())
          << "no panel line names a kept file with the typing: " << said;
    }
    // Esc brings it back (past a text the press showed on top of another); the Texts tab's
    // "Exit" is Esc itself: it leaves the typing in its file, with the way back gone
    if (p.Name == "btEdExit") continue;
    for (int i = 0; i < 3 && !Shows(note); ++i) Esc();
    EXPECT_TRUE(Shows(note)) << "Esc does not bring the typing back: " << Ed->CurName();
  }
  std::printf(
      "[editor fills %s over %s, part %d] %zu controls (%d menu items), %d presses, %d hidden "
      "or disabled, %d replaced the text, %d edited it, %.1f s\n",
      unit.c_str(), kindName, split ? part + 1 : 1, all.size(), items, presses, hidden, filled,
      edits, static_cast<double>(clock.elapsed()) / 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Tabs, EditorFills, ::testing::Range(0, kUnits * kKinds * kParts));
