// The program started on a copy of the bundled root, offscreen, for the main window's tests.
#pragma once
#include <gtest/gtest.h>

#include <QPalette>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

#include "platform/MsgBox.h"
#include "platform/qt/FormRegistry.h"
#include "support/TestSupport.h"

class QApplication;
class QWidget;

namespace mwtest {

// The test program's Qt application (a TCvApplication, offscreen), made on first use.
QApplication* TheApp();

// A copy of data/ as an application root in a temporary folder.
class TRootCopy {
 public:
  TRootCopy();
  std::string Root() const { return root_; }   // with its trailing "/"
  std::string Exe() const { return root_ + "bin/corvesta"; }
  std::string File(const std::string& Rel) const { return root_ + Rel; }

 private:
  testsupport::TempDir dir_;
  std::string root_;
};

// The slit files (*.fits) of a scan folder under Root (relative, e.g.
// "FITS/2019_06/20190622_164505"), sorted by name.
std::vector<std::string> SlitFiles(const TRootCopy& Root, const std::string& ScanFolder);

// The FITS tab's month list: Month chosen as a user picks it, so that the sessions grid fills.
// False when the list lacks it.
bool ChooseMonth(const std::string& Month);

// The FITS tab on the data root Folder: the month 2019_06 chosen, its first session clicked and
// its scan loaded with "Ld" (the job waited for). Returns the number of slit files listed.
int LoadScan(const std::string& Folder);

// The FITS tab's session grid: right-click on the first row and choose "Load LFIO" in its menu
// (the job is started, not waited for). False when the menu or its item is missing.
bool ChooseLoadLFIO();

// True when some recorded box's text holds Part.
bool BoxShown(const platform::ScriptedMsgBoxes& Boxes, const std::string& Part);

// The FITS tab's map list: a cell's text; the row of a map's name (-1 when it is not listed).
std::string MapListCell(const char* Column, int Row);
int MapListRow(const std::string& Name);
// The page Show's Map checked and the map Name clicked in the map list, as a user opens it in
// the map window. False when the list lacks it.
bool ShowMap(const std::string& Name);
// A handler of the main window run by its name (failing the test when none has it), the FITS
// tab's job waited for and the events handled.
void FireFITS(const char* Handler, platform::TFormEventArgs E = {});
// A code of the panel strip clicked where it is drawn, its group alone shown on the strip (as the
// strip's menu leaves it: the offscreen screen is narrower than the window, so the row's far end
// is not drawn there); every group is shown again after.
void ClickPanelField(const char* Code);
std::string AllBoxes(const platform::ScriptedMsgBoxes& Boxes);

// What the named controls under Root hold: texts, values and spin ranges, lists, switches,
// enabled, visible, hints and the Role colour (not their places); a line each, in child order.
std::string ControlsState(const QWidget* Root, QPalette::ColorRole Role);

// Waits until the start-up has ended: the window painted and the tabs left to after its first
// paint built (Corvesta->TabsBuilt()).
void WaitStartupEnd();
// No job runs (a tab's first show may start one; at most a minute) and what was posted (layouts,
// shows) has run.
void SettleJobsAndPosted();
// The main window (not maximised) resized to Want, no smaller than its layout needs, that size
// waited for (under xcb the server confirms a top-level's new size later, a loaded machine much
// later), then settled.
void ResizeAndSettle(QSize Want);
// The same at the size the program gives the window on a screen W x H (0 x 0: its smallest).
void SizeForScreen(int W, int H);

// The program started (window shown) before each test and shut down after it.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Lets the event loop run for Ms milliseconds.
  static void Wait(int Ms);
  // A left click 5 pixels in from the control's left edge, halfway down, as a user presses a
  // button (the window made active and the control focused first); events handled after it.
  static void Click(QWidget* W);
  // A demo quest chosen on the Project tab (saved first when the list lacks it) and run.
  static void RunQuest(const std::string& Quest);
  // The program shut down and started again on the same root as main does (window shown); no
  // event processed yet.
  void Restart();

  std::unique_ptr<platform::ScriptedMsgBoxes> boxes;
  std::unique_ptr<TRootCopy> root;
  // Prepares the root before the start (remove a file, change settings ...).
  virtual void PrepareRoot(TRootCopy&) {}

 private:
  // What the program keeps for the whole process, as SetUp found it (TearDown puts it back, so
  // that a test's presses leave the next test in the process what it would meet alone): a No
  // to the Voigt spline tables' question.
  bool splineDeclined_ = false;
};

// The Graf tab before "New Graf": six tables of 14 rows in the editor, 20 lines apart, the caret
// on the first (the window 1400 x 1000).
void GrafSeriesTables();

}  // namespace mwtest
