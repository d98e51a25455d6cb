/*
 * Runs the whole program inside the test process: a fixture copies the data folder, starts the
 * program on that copy, and shuts it down after the test. The helpers that press, load or read
 * reach the running program through the globals Corvesta, App and Ed, so they need a started
 * program. Process-wide state is reset both before a start and after a shutdown, because the tests
 * share one process and one Qt application. Where a helper waits for a job, it handles events
 * afterwards, so that what the job posted has arrived before a result is read.
 */
#include "mainwindow/support/ProgramEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FormScale.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/Program.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabGraf.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/TabProj.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "platform/SysInfo.h"
#include "platform/qt/QtTimer.h"
#include "support/FocusedInput.h"
#include "synthesis/transfer/cvVoigtSpline.h"

namespace mwtest {

// QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
// static rather than locals of the call. The application is made once, by the initialiser of a
// static, and is never deleted here.
QApplication* TheApp() {
  static int argc = 1;
  static char name[] = "mainwindow_tests";
  static char* argv[] = {name, nullptr};
  // Qt reads this variable when the application is constructed, so it must be set before that. A
  // value already in the environment wins, which lets the same tests run on a real display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = [] {
    auto* a = new TCvApplication(argc, argv);
    platform::InstallQtGraphics();
    platform::InstallQtTimers();
    platform::InstallQtCursorServices();
    return a;
  }();
  return app;
}

// The filesystem calls throw on failure, so a missing data folder stops the test here rather than
// at the start-up. The bin folder is made because Exe() names a path in it, although no executable
// is put there.
TRootCopy::TRootCopy() {
  namespace fs = std::filesystem;
  const fs::path r = dir_.path() / "root";
  fs::copy(fs::path(testsupport::SourceRoot()) / "data", r, fs::copy_options::recursive);
  fs::create_directories(r / "bin");
  root_ = r.string() + "/";
}

// Neither the column's name nor the row is checked, so the caller must pass a column the grid has
// and a row below RowCount().
std::string MapListCell(const char* Column, int Row) {
  TCvGrid* g = Corvesta->FITSTab().ngFIO;
  return g->CellAt(g->ColumnByName(Column)->Index(), Row)->GetAsText();
}

std::vector<std::string> SlitFiles(const TRootCopy& Root, const std::string& ScanFolder) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(Root.File(ScanFolder)))
    if (e.path().extension() == ".fits") files.push_back(e.path().string());
  // A directory is listed in no guaranteed order, so the sort is what makes an index into the
  // result mean the same file on every machine.
  std::sort(files.begin(), files.end());
  return files;
}

bool ChooseMonth(const std::string& Month) {
  TTabFITS& T = Corvesta->FITSTab();
  int i = 0;
  while (i < T.cbFITS_YM->ItemCount() && T.cbFITS_YM->Item(i) != Month) ++i;
  // The search ends at ItemCount() when nothing matched, and the list is then left as it was.
  if (i == T.cbFITS_YM->ItemCount()) return false;
  T.cbFITS_YM->SetItemIndex(i);
  // Qt sends activated for a user's choice, not for an index set by code, so it is sent by hand to
  // run what a real choice would run.
  emit T.cbFITS_YM->activated(i);
  QApplication::processEvents();
  return true;
}

// Returns 0 when the month is missing or has no session, so a caller comparing with an expected
// count fails in those cases too.
int LoadScan(const std::string& Folder) {
  Corvesta->ShowPage("TabFITS");
  TTabFITS& T = Corvesta->FITSTab();
  T.edFITSpath->SetText(Folder);
  QApplication::processEvents();
  if (!ChooseMonth("2019_06") || T.ngFITS_YM->RowCount() < 1) return 0;
  platform::TFormEventArgs e;
  e.Col = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
  e.Row = 0;
  T.ngFITS_YMCellClick(e);
  T.btLoadFITS->Click();
  // The click only sets the loading off; counting the rows before the job has ended and its events
  // are handled could give the old list's count.
  T.Jobs.Wait();
  QApplication::processEvents();
  return T.ngFITS->RowCount();
}

bool ChooseLoadLFIO() {
  TTabFITS& T = Corvesta->FITSTab();
  QWidget* vp = T.ngFITS_YM->viewport();
  // The click goes to the middle of row 0's cell, in the viewport's coordinates: a cell from 10 to
  // 50 across and 20 to 40 down is clicked at (30, 30).
  const TGxRect c = T.ngFITS_YM->GetCellRect(T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index(), 0);
  focused::Click(vp, Qt::RightButton, {}, QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
  QApplication::processEvents();
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return false;
  for (QAction* a : menu->actions())
    if (a->text() == "Load LFIO") {
      focused::Click(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      return true;
    }
  return false;
}

// Names are compared whole, and the first matching row is taken when a name is listed twice.
int MapListRow(const std::string& Name) {
  for (int r = 0; r < Corvesta->FITSTab().ngFIO->RowCount(); ++r)
    if (MapListCell("GxFIO_Name", r) == Name) return r;
  return -1;
}

void FireFITS(const char* Handler, platform::TFormEventArgs E) {
  const auto* h = Corvesta->Handlers.Find(Handler);
  // A failed assertion leaves only this function; the calling test goes on unless it checks for
  // the failure itself.
  ASSERT_TRUE(h) << Handler;
  (*h)(E);
  Corvesta->FITSTab().Jobs.Wait();
  QApplication::processEvents();
}

bool ShowMap(const std::string& Name) {
  TTabFITS& T = Corvesta->FITSTab();
  const int row = MapListRow(Name);
  const auto* select = Corvesta->Handlers.Find("ngFIOSelectCell");
  // Both the row and the handler are checked before anything changes, so a false result leaves the
  // check box and the selection untouched.
  if (row < 0 || !select) return false;
  T.cbMap->SetChecked(true);
  platform::TFormEventArgs e;
  e.Sender = T.ngFIO;
  e.Control = "ngFIO";
  e.Col = T.ngFIO->ColumnByName("GxFIO_Name")->Index();
  e.Row = row;
  (*select)(e);
  QApplication::processEvents();
  return true;
}

// The comparison is case-sensitive and takes Part anywhere in the text.
bool BoxShown(const platform::ScriptedMsgBoxes& Boxes, const std::string& Part) {
  for (const auto& b : Boxes.Shown())
    if (b.text.find(Part) != std::string::npos) return true;
  return false;
}

std::string AllBoxes(const platform::ScriptedMsgBoxes& Boxes) {
  std::string s;
  for (const auto& b : Boxes.Shown()) s += "[" + b.text + "]\n";
  return s;
}

// The order matters: what an earlier test left is cleared first, and the message boxes and the
// root exist before the program starts, since the start-up may use both.
void ProgramTest::SetUp() {
  TheApp();
  // the keyboard as a program starting meets it: no lock key on (the memo guesses CapsLock from
  // the letters typed, so a test before may have left it on)
  for (char k : {'C', 'N', 'S'}) platform::SetLockKeyOn(k, false);
  ResetSayerForTests();
  ResetAppForTests();
  applinks::ResetAll();
  mainlinks::ResetAll();
  splineDeclined_ = VoigtSplineDeclined();
  boxes = std::make_unique<platform::ScriptedMsgBoxes>();
  root = std::make_unique<TRootCopy>();
  // Called between the copying and the start, so the program finds the root as the override left
  // it.
  PrepareRoot(*root);
  TStartOptions o;
  o.ExeFileName = root->Exe();
  o.Show = true;
  CorvestaStartup(o);
  QApplication::processEvents();
  WaitStartupEnd();
  // the mouse as a program starting meets it: no button held (a test before, in this process,
  // may have left Qt's record of a press whose window closed before its release)
  if (const Qt::MouseButtons held = QGuiApplication::mouseButtons();
      held != Qt::NoButton && Corvesta && Corvesta->windowHandle())
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (held & b) QTest::mouseRelease(Corvesta->windowHandle(), b, {}, QPoint(1, 1));
}

std::string ControlsState(const QWidget* Root, QPalette::ColorRole Role) {
  std::string s;
  for (QWidget* W : Root->findChildren<QWidget*>()) {
    // (Qt's own parts, such as a grid's scroll bars, follow the window's size)
    if (W->objectName().isEmpty() || W->objectName().startsWith("qt_")) continue;
    // isVisibleTo(Root) tells whether the control would show if Root did, so the state does not
    // depend on Root itself being on the screen.
    s += W->objectName().toStdString() + " en=" + std::to_string(W->isEnabled()) +
         " vis=" + std::to_string(W->isVisibleTo(Root)) + " tip=" + W->toolTip().toStdString() +
         " pal=" + W->palette().color(Role).name().toStdString();
    if (auto* E = qobject_cast<QLineEdit*>(W)) s += " text=" + E->text().toStdString();
    if (auto* L = qobject_cast<QLabel*>(W)) s += " text=" + L->text().toStdString();
    if (auto* B = qobject_cast<QAbstractButton*>(W))
      s += " text=" + B->text().toStdString() + " chk=" + std::to_string(B->isChecked());
    if (auto* S = qobject_cast<QSpinBox*>(W))
      s += " spin=" + std::to_string(S->minimum()) + "," + std::to_string(S->maximum()) + "," +
           std::to_string(S->value());
    if (auto* C = qobject_cast<QComboBox*>(W)) {
      // With the items A and B and the second chosen, this gives "combo=1:B|A|B": the index, the
      // current text, then the whole list.
      s += " combo=" + std::to_string(C->currentIndex()) + ":" + C->currentText().toStdString();
      for (int i = 0; i < C->count(); ++i) s += "|" + C->itemText(i).toStdString();
    }
    s += "\n";
  }
  return s;
}

void WaitStartupEnd() {
  // the tabs left to after the first paint are built (the start-up has ended)
  QTRY_VERIFY_WITH_TIMEOUT(Corvesta && Corvesta->TabsBuilt(), 10000);
}

// The program goes first, while the objects it uses still exist, and its leftover events are
// handled before the globals are reset. The root is not released here; it lasts until the fixture
// is destroyed.
void ProgramTest::TearDown() {
  CorvestaShutdown();
  QApplication::processEvents();
  applinks::ResetAll();
  mainlinks::ResetAll();
  ResetSayerForTests();
  ResetAppForTests();
  SetVoigtSplineDeclined(splineDeclined_);
  boxes.reset();
}

// The root keeps whatever the first run wrote, and the boxes recorded so far stay too. Pointers to
// controls taken before the call are no longer valid, and a test that needs every tab must call
// WaitStartupEnd() afterwards.
void ProgramTest::Restart() {
  Corvesta->close();
  CorvestaShutdown();
  QApplication::processEvents();
  ResetSayerForTests();
  ResetAppForTests();
  applinks::ResetAll();
  mainlinks::ResetAll();
  TStartOptions o;
  o.ExeFileName = root->Exe();
  o.Show = true;
  CorvestaStartup(o);
}

void ProgramTest::Wait(int Ms) { QTest::qWait(Ms); }

void ProgramTest::Click(QWidget* W) {
  focused::Click(W, Qt::LeftButton, {}, QPoint(5, W->height() / 2));
  QApplication::processEvents();
}

void ProgramTest::RunQuest(const std::string& Quest) {
  Corvesta->resize(1400, 1000);
  Corvesta->ShowPage("TabProj");
  TTabProj& P = Corvesta->ProjTab();
  int i = 0;
  while (i < P.cbQuestName->ItemCount() && P.cbQuestName->Item(i) != Quest) ++i;
  if (i == P.cbQuestName->ItemCount()) {
    P.cbQuestName->SetText(Quest);
    P.MemoQuestDesc->SetLines({"demo " + Quest});
    Click(P.btQuestSave);
    // The list is searched again from the top, because the saved quest's place in it is not known;
    // if the save failed, the assertion below stops the run.
    i = 0;
    while (i < P.cbQuestName->ItemCount() && P.cbQuestName->Item(i) != Quest) ++i;
  }
  ASSERT_LT(i, P.cbQuestName->ItemCount());
  P.cbQuestName->SetItemIndex(i);
  emit P.cbQuestName->activated(i);
  QApplication::processEvents();
  Click(P.btRUN);
  P.Jobs.Wait();
  QApplication::processEvents();
}

void SettleJobsAndPosted() {
  // Events are handled first, so that a job about to be started by a pending event is already
  // running when the wait looks for one.
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return !Corvesta->Jobs.Busy() && TQtJobRunner::Active() == nullptr; }, 60000))
      << "a job still runs";
  QApplication::sendPostedEvents();
  QApplication::processEvents();
}

void ResizeAndSettle(QSize Want) {
  Corvesta->showNormal();
  // Each dimension is raised on its own: a Want of 800 x 900 with a minimum of 1000 x 700 becomes
  // 1000 x 900.
  const QSize s = Want.expandedTo(Corvesta->minimumSize());
  Corvesta->resize(s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Corvesta->size() == s; }, 30000))
      << "the window is " << Corvesta->width() << " x " << Corvesta->height() << ", not "
      << s.width() << " x " << s.height();
  SettleJobsAndPosted();
}

void SizeForScreen(int W, int H) {
  // A default QSize is -1 x -1, so ResizeAndSettle raises both dimensions to the window's minimum.
  if (W <= 0) return ResizeAndSettle(QSize());
  const TFormScale r = ScaleFormToScreen(W, H, 96, Corvesta->property("designWidth").toInt(),
                                         Corvesta->property("designHeight").toInt(),
                                         Corvesta->property("designFontHeight").toInt());
  ResizeAndSettle(QSize(r.Width, r.Height));
}

void GrafSeriesTables() {
  Corvesta->resize(1400, 1000);
  std::vector<std::string> L;
  // Each pass adds a title, 14 rows and 5 blank lines, 20 lines in all. For t = 2 and i = 7 the
  // row holds 6301.07 and 1 - 0.2 - 0.02 = 0.78, so each table lies 0.1 below the one before.
  for (int t = 0; t < 6; ++t) {
    L.push_back("Lambda[A] I[cont]");
    for (int i = 0; i < 14; ++i)
      L.push_back(FSt(9, 3, 6301.0 + 0.01 * i) + " " + FSt(7, 4, 1 - 0.1 * t - 0.01 * (i % 5)));
    for (int i = 0; i < 5; ++i) L.push_back("");
  }
  Ed->Memo->SetLines(L);
  Ed->Memo->SetCaret(1, 11);
  Ed->UpdateStatus();
  Ed->TabTop = Ed->TabBottom = 0;
  App->Inf->LogInt("nX", 1);
  Corvesta->ShowPage("TabGraf");
  QApplication::processEvents();
  // Set after the page is shown and its events are handled, so that nothing done on showing the
  // tab can replace it.
  Corvesta->GrafTab().edVertStep->SetText("20");
}

void ClickPanelField(const char* Code) {
  TInf& I = *App->Inf;
  TInfField* f = I.FindFld(Code);
  ASSERT_TRUE(f) << Code;
  for (size_t g = 0; g < I.Groups.size(); ++g)
    I.Groups[g].Shown = static_cast<int32_t>(g) == f->GroupIndex;
  // The field's place depends on which groups are shown, so the strip is laid out and drawn again
  // before its rectangle is read.
  I.RebuildVisible();
  I.DrawAll();
  const TRect r = I.FieldRect(f), strip = I.PanelRect();
  ASSERT_TRUE(f->Placed && r.Left >= strip.Left && r.Right <= strip.Right &&
              r.Top >= strip.Top && r.Bottom <= strip.Bottom)
      << Code << " is not on the strip";
  focused::Click(Corvesta->InfStrip, Qt::LeftButton, {},
                 QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  // Every group is switched on, including one that was hidden before the call.
  for (TInfGroup& g : I.Groups) g.Shown = true;
  I.RebuildVisible();
  I.DrawAll();
}

}  // namespace mwtest
