// The map window and the calculator in the program: the map window's caption names the map it
// shows and its place in the list, whether the FITS tab showed the map or the window's own Next
// and Prev did; the calculator takes the panel's X column again whenever it is activated.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/cvApp.h"
#include "app/cvInf.h"
#include "foundation/cvStrList.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/qt/FormControls.h"
#include "platform/qt/QtCanvas.h"
#include "plotting/qt/cvFCalc.h"
#include "plotting/qt/cvFMap.h"
#include "scans/cvFIOut.h"
#include "scans/cvMapView.h"
#include "scans/cvScanServices.h"
#include "support/FocusedInput.h"

namespace {

using mwtest::ProgramTest;

class MapCalcSteps : public ProgramTest {
 protected:
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  static void Fire(const char* Handler, platform::TFormEventArgs E = {}) {
    mwtest::FireFITS(Handler, E);
  }
  void SelectMap(const std::string& Name) {
    platform::TFormEventArgs e;
    e.Sender = Tab().ngFIO;
    e.Control = "ngFIO";
    e.Col = Tab().ngFIO->ColumnByName("GxFIO_Name")->Index();
    e.Row = mwtest::MapListRow(Name);
    ASSERT_GE(e.Row, 0) << Name;
    Fire("ngFIOSelectCell", e);
  }
  static std::string Title() { return platform::FromQtStr(FMap->windowTitle()); }
};

TEST_F(MapCalcSteps, MapWindowCaptionFollowsTheShownMap) {
  TTabFITS& T = Tab();
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  T.edFITSpath->SetText(root->File("FITS"));
  QApplication::processEvents();
  ASSERT_TRUE(mwtest::ChooseMonth("2019_06"));
  platform::TFormEventArgs e;
  e.Col = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
  T.ngFITS_YMCellClick(e);
  T.btRunFOs->Click();
  T.Jobs.Wait();
  QApplication::processEvents();
  T.ngFITS_YMCellClick(e);
  Fire("btLoadAllClick");
  ASSERT_GE(mwtest::MapListRow("CONT2"), 0) << mwtest::AllBoxes(*boxes);

  // The FITS tab shows CONT, then CONT2: two entries in the window's list.
  T.cbMap->SetChecked(true);
  SelectMap("CONT");
  ASSERT_TRUE(FMap && FMap->isVisible());
  EXPECT_EQ(Title(), "CONT 1(1)");
  SelectMap("CONT2");
  ASSERT_EQ(Scans().LFOP->Count(), 2);
  EXPECT_EQ(Title(), "CONT2 2(2)");

  // The window's right arrow (Next) wraps to CONT; the caption, the tab's map box and the
  // picture follow.
  const QImage Cont2 = FMap->grab().toImage();
  ASSERT_TRUE(focused::Key(FMap, Qt::Key_Right));
  QApplication::processEvents();
  EXPECT_EQ(Title(), "CONT 1(2)");
  EXPECT_EQ(T.cb_Map->Text(), CurFOName);
  EXPECT_NE(CurFOName.find("CONT"), std::string::npos);
  EXPECT_NE(FMap->grab().toImage(), Cont2);
  mwtest::Shot("mapwindow-next");
  // Its menu's "Prev" from the first entry goes to the last.
  FMap->Item("MapPrev")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Title(), "CONT2 2(2)");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

TEST_F(MapCalcSteps, CalculatorTakesThePanelsXColumnWhenActivated) {
  App->Inf->LogInt("nX", 1);
  focused::Click(Corvesta->EdTab().btShowCalculator, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([] { return FCalc && FCalc->isVisible(); }, 30000))
      << "the calculator did not open";
  auto* edX = qobject_cast<QLineEdit*>(FCalc->Control("edX"));
  ASSERT_NE(edX, nullptr);
  EXPECT_EQ(edX->text(), "1");
  // The main window active, the X column changed there, the calculator activated again.
  ASSERT_TRUE(focused::Activate(Corvesta));
  App->Inf->LogInt("nX", 3);
  EXPECT_EQ(edX->text(), "1");
  ASSERT_TRUE(focused::Activate(FCalc));
  QApplication::processEvents();
  EXPECT_EQ(edX->text(), "3");
  mwtest::Shot("calculator-activated");
}

}  // namespace
