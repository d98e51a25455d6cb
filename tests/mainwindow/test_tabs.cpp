// The main window's tabs in the running program: the keys of the message hook reach the tab of
// the active page through the input it registered, a window that goes takes its tabs' input
// with it, and every tab is built: no sheet carries a notice and showing one opens no box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>
#include <QTest>

#include "app/cvApp.h"
#include "app/cvHook.h"
#include "app/cvInf.h"
#include "foundation/cvLit.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/Program.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabCORA.h"
#include "mainwindow/TabDi.h"
#include "mainwindow/TabDialog.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabGIF.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/TabVARI.h"
#include "mainwindow/TabZee.h"
#include "mainwindow/support/ProgramEnv.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "linedata/cvDM.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"

namespace {

using mwtest::AllBoxes;
using mwtest::ProgramTest;

// How often the panel's progress field "UM" has held Text (its value and its history).
int PanelLines(const std::string& Text) {
  const TInfField* F = App && App->Inf ? App->Inf->FindFld("UM") : nullptr;
  if (!F || !F->Log) return -1;
  int n = F->Log->StoredText() == Text ? 1 : 0;
  for (const TLogRec& R : F->Log->History) n += R.Text == Text ? 1 : 0;
  return n;
}

// Esc pressed on the focused widget of the window, as the user presses it.
void PressEsc() {
  focused::KeyToWindow(Corvesta, Qt::Key_Escape);
  QApplication::processEvents();
}

TEST_F(ProgramTest, EscOnTheGrafAndCORATabsReturnsToTheTextsTab) {
  Corvesta->ShowPage("TabCORA");
  Corvesta->ViewTimer->SetEnabled(true);
  PressEsc();
  EXPECT_EQ(Corvesta->ActivePageName(), "TabEd");
  EXPECT_FALSE(Corvesta->ViewTimer->Enabled());  // the CORA tab stops its animation

  Corvesta->ShowPage("TabGraf");
  PressEsc();
  EXPECT_EQ(Corvesta->ActivePageName(), "TabEd");

  // A tab that registered no keys keeps its page; Esc is still the stop request.
  App->qStop = false;
  Corvesta->ShowPage("TabDB");
  PressEsc();
  EXPECT_EQ(Corvesta->ActivePageName(), "TabDB");
  EXPECT_TRUE(App->qStop);
}

// The active tab's keys act whatever window of the program has the focus: Esc pressed in the
// picture window returns the Graf tab to the Texts tab, in the map window the CORA tab too. A
// dialog answers its own keys: Esc there leaves the page.
TEST_F(ProgramTest, PageKeysActInTheProgramsWindowsButNotInADialog) {
  struct TCase {
    const char* page;
    QWidget* window;
  } cases[] = {{"TabGraf", FPict}, {"TabCORA", FMap}};
  for (const TCase& c : cases) {
    ASSERT_NE(c.window, nullptr) << c.page;
    Corvesta->ShowPage(c.page);
    Corvesta->ViewTimer->SetEnabled(true);
    c.window->show();
    c.window->activateWindow();
    c.window->setFocus();
    QApplication::processEvents();
    focused::Key(c.window, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Corvesta->ActivePageName(), "TabEd") << c.page;
    if (std::string(c.page) == "TabCORA") {
      EXPECT_FALSE(Corvesta->ViewTimer->Enabled());
    }
    c.window->hide();
  }
  Corvesta->ShowPage("TabGraf");
  QDialog dialog(Corvesta);
  auto* field = new QLineEdit(&dialog);
  dialog.show();
  field->setFocus();
  QApplication::processEvents();
  focused::Key(field, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(Corvesta->ActivePageName(), "TabGraf");
}

TEST_F(ProgramTest, AClosedWindowLeavesNoTabInputBehind) {
  CorvestaShutdown();
  // The hook still runs (the application object stays) but no tab of the gone window answers.
  ASSERT_NE(App, nullptr);
  TMsg M;
  M.Message = WM_KEYDOWN;
  M.WParam = VK_ESCAPE;
  M.LParam = KeyLParam(VK_ESCAPE, false, false);
  struct Page : TMainWindowLink {
    std::string ActivePageName() override { return "TabCORA"; }
  } page;
  TMainWindowLink* before = SetMainWindowLink(&page);
  bool Handled = false;
  AppMessage(M, Handled);
  EXPECT_FALSE(Handled);
  SetMainWindowLink(before);
}

// Every tab is built: no sheet carries the stand-in's notice and showing each says nothing.
TEST_F(ProgramTest, EveryTabIsBuiltAndCarriesNoNotice) {
  boxes->Clear();
  for (const char* page : {"TabEd", "TabDB", "TabDebug", "TabProj", "TabGIF", "TabGraf", "TabModels",
                           "TabVEMO", "TabFITS", "TabTest", "TabZee"}) {
    Corvesta->ShowPage(page);
    QApplication::processEvents();
    ASSERT_EQ(Corvesta->ActivePageName(), page);
    EXPECT_EQ(Corvesta->Tab(page)->Sheet()->findChild<platform::TLabel*>(
                  QString::fromStdString(std::string(page) + "Notice")),
              nullptr)
        << page;
  }
  Corvesta->ShowPage("TabEd");
  EXPECT_EQ(PanelLines("Zeeman - функция пока недоступна"_cp), 0);
  EXPECT_TRUE(boxes->Shown().empty()) << AllBoxes(*boxes);
}

// A press on the form shows the cursor on the GIF sheet's label.
TEST_F(ProgramTest, APressShowsTheCursorOnTheGIFSheet) {
  Corvesta->ShowPage("TabGIF");
  QApplication::processEvents();
  TTabGIF& G = Corvesta->GIFTab();
  focused::Click(Corvesta, Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_TRUE(G.lbMouse->isVisible());
  EXPECT_NE(G.lbMouse->Caption().find(':'), std::string::npos);

  EXPECT_TRUE(boxes->Shown().empty()) << AllBoxes(*boxes);
}

}  // namespace

namespace {

// The Start tab's backup buttons: Auto Save writes the autosave folder; Auto Load restores it as
// a job on a worker thread, the panel showing its progress and the window staying live.
TEST_F(ProgramTest, AutoSaveThenAutoLoadRestoresTheDatabaseAsAJob) {
  ASSERT_TRUE(DMReady());
  TcvTable& L = DM->ADOLGGF;
  L.Open();
  L.Append();
  L.FieldByName("LIN6").SetAsString("FE6302");
  L.Post();
  L.Close();
  Corvesta->ShowPage("TabStart");
  Corvesta->StartTab().btAutoSave->click();
  ASSERT_TRUE(Corvesta->StartTab().Jobs.Busy());
  Corvesta->StartTab().Jobs.Wait();
  ASSERT_FALSE(App->GetSaveDirLast().empty()) << AllBoxes(*boxes);
  DM->ADOConnection.Exec("DELETE FROM LGGF");

  // the tables that hold records (the demo's projects and quests would be added again) are
  // named in one question first
  boxes->Answer(platform::MsgResult::Yes);
  Corvesta->StartTab().btAutoLoad->click();
  ASSERT_TRUE(Corvesta->StartTab().Jobs.Busy());
  Corvesta->StartTab().Jobs.Wait();
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Quests: 13 (без ключа"_cp)) << AllBoxes(*boxes);
  L.Open();
  EXPECT_TRUE(L.Locate("LIN6", TextValue("FE6302")));
  L.Close();
  const TInfField* F = App->Inf->FindFld("UM");
  ASSERT_NE(F, nullptr);
  EXPECT_NE(F->Log->StoredText().find("AutoLoad"), std::string::npos) << F->Log->StoredText();
}

// Every row of every table of the window's database, table by table.
std::vector<std::string> AllRows() {
  std::vector<std::string> rows;
  for (const std::string& name : DM->ADOConnection.TableNames()) {
    TcvTable t(&DM->ADOConnection, name);
    t.Open();
    rows.push_back("== " + name + " " + std::to_string(t.RecordCount()));
    for (t.First(); !t.Eof(); t.Next()) {
      std::string r;
      for (int i = 0; i < t.FieldCount(); ++i) r += t.Fields(i).AsString() + "|";
      rows.push_back(r);
    }
  }
  return rows;
}

// The panel's progress field "UM" now.
std::string PanelNow() {
  const TInfField* F = App->Inf->FindFld("UM");
  return F && F->Log ? F->Log->StoredText() : std::string();
}

// Auto Save, then Auto Load into the same database: answered No, the restore says it was not
// done and changes nothing; answered Yes, every table keeps its rows, none added twice (the
// tables without a key column, the demo's quests among them, included).
TEST_F(ProgramTest, AutoLoadIntoTheSavedDatabaseKeepsEveryRow) {
  ASSERT_TRUE(DMReady());
  Corvesta->ShowPage("TabStart");
  TTabStart& S = Corvesta->StartTab();
  const std::vector<std::string> before = AllRows();
  S.btAutoSave->click();
  S.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_FALSE(App->GetSaveDirLast().empty()) << AllBoxes(*boxes);
  EXPECT_NE(PanelNow().find("выполнено"_cp), std::string::npos) << PanelNow();

  boxes->Clear();
  boxes->Answer(platform::MsgResult::No);
  S.btAutoLoad->click();
  S.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Загрузить папку в эту базу данных?"_cp)) << AllBoxes(*boxes);
  EXPECT_EQ(PanelNow().find("выполнено"_cp), std::string::npos) << PanelNow();
  EXPECT_NE(PanelNow().find("ошибка"_cp), std::string::npos) << PanelNow();
  EXPECT_EQ(AllRows(), before);

  boxes->Answer(platform::MsgResult::Yes);
  S.btAutoLoad->click();
  S.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_NE(PanelNow().find("AutoLoad"), std::string::npos) << PanelNow();
  EXPECT_NE(PanelNow().find("выполнено"_cp), std::string::npos) << PanelNow();
  EXPECT_EQ(AllRows(), before);
}

}  // namespace

namespace {

// The Kurucz group: the range typed in "LAMB от" / "LAMB до" is what the import reads; the import
// runs as a job and fills table KurLines from the bundled catalogue extract.
TEST_F(ProgramTest, LoadKurLinesImportsTheTypedRangeAsAJob) {
  ASSERT_TRUE(DMReady());
  Corvesta->ShowPage("TabStart");
  TTabStart& S = Corvesta->StartTab();
  S.edLamb1->SetText("6301");
  S.edLamb2->SetText("6303");
  double from = 0, to = 0;
  ASSERT_TRUE(GetLambFromTo(from, to));
  EXPECT_EQ(from, 6301);
  EXPECT_EQ(to, 6303);
  S.btLoadKurLines->click();
  S.Jobs.Wait();
  TcvTable& K = DM->ADOKurLines;
  K.Close();
  K.Open();
  EXPECT_GE(K.RecordCount(), 2) << AllBoxes(*boxes);
  K.Close();
}

// A damaged line in the catalogue extract (a wavelength that is no number) ends the import: the
// report names the file, the line and its text, the job ends "ошибка", and the table keeps
// nothing of the lines read before it.
TEST_F(ProgramTest, LoadKurLinesStopsAtADamagedLineAndKeepsNothing) {
  ASSERT_TRUE(DMReady());
  const std::string band = root->File("KURUCZ/gfhy0800.100");
  std::string text = testsupport::ReadFile(band);
  const size_t at = text.find("630.2494");
  ASSERT_NE(at, std::string::npos);
  text[at + 2] = 'O';  // "63O.2494"
  testsupport::WriteFile(band, text);
  TcvTable& K = DM->ADOKurLines;
  K.Close();
  K.Open();
  const int before = K.RecordCount();
  K.Close();
  Corvesta->ShowPage("TabStart");
  TTabStart& S = Corvesta->StartTab();
  S.edLamb1->SetText("6301");
  S.edLamb2->SetText("6303");
  S.btLoadKurLines->click();
  S.Jobs.Wait();
  QApplication::processEvents();
  std::string report;
  for (const std::string& l : Corvesta->EdTab().MemoEd->Lines()) report += l + "\n";
  EXPECT_NE(report.find(": ошибка"_cp), std::string::npos) << report;
  EXPECT_NE(report.find("не завершено"_cp), std::string::npos) << report;
  EXPECT_NE(report.find("Ошибка при чтении длины волны из файла "_cp), std::string::npos) << report;
  EXPECT_NE(report.find("gfhy0800.100"), std::string::npos) << report;
  EXPECT_NE(report.find("в строке 2 Длина волны = <63O.2494>"_cp), std::string::npos) << report;
  K.Open();
  EXPECT_EQ(K.RecordCount(), before) << AllBoxes(*boxes);
  K.Close();
}

}  // namespace
