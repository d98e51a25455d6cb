// The own map file's main header and the scan summary through the window, as a user meets them
// on the bundled session: the file made with the tab set to 300 / 320 / 1.07 / 90, then after a
// restart (the fields back at their defaults) a pixel's profile drawn and every road pressed
// ("BigCalc2", "Plus", RUN, ">", "3.5 List", "1 Ldxx "): each statistics card is what the
// road measured or stays as the file has it. After each stage the scan summary shows the
// session's centre, start, radius and angles, also after a restart and RUN before "Ld".
#include <gtest/gtest.h>

#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/support/ProgramEnv.h"
#include "scans/cvFIOut.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "support/MainHeaderCards.h"

namespace {

using mwtest::ProgramTest;

class FitsCardsRoads : public ProgramTest {
 protected:
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  std::string Own() const { return root->File("FITS/2019_06/20190622_1645/20190622_1645.fits"); }
  std::string ME() const { return root->File("FITS/2019_06/20190622_1645/20190622_164505.fits"); }
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      Tab().Jobs.Wait();
      QApplication::processEvents();
    }
  }
  // A button of the page Page pressed as a user does: the page brought forward first, then the
  // sheet of a page control that holds the button.
  void Press(platform::TButton* B, const char* Page = "TabFITS") {
    Corvesta->ShowPage(Page);
    for (QWidget* w = B; w && w->parentWidget(); w = w->parentWidget())
      if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
        if (auto* sheets = qobject_cast<QTabWidget*>(stack->parentWidget()))
          if (sheets != Corvesta->Registry.Widget("PageControl")) sheets->setCurrentWidget(w);
    QApplication::processEvents();
    ASSERT_TRUE(B->isVisible() && B->isEnabled()) << Page << " " << B->objectName().toStdString();
    Click(B);
    Settle();
  }
  // The month chosen and the session's row clicked.
  void Session() {
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    Tab().edFITSpath->SetText(root->File("FITS"));
    QApplication::processEvents();
    ASSERT_TRUE(mwtest::ChooseMonth("2019_06"));
    ASSERT_GE(Tab().ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
    platform::TFormEventArgs e;
    e.Col = Tab().ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
    e.Row = 0;
    Tab().ngFITS_YMCellClick(e);
    QApplication::processEvents();
  }
  void RunCase(const std::string& Case) {
    Tab().cbFITSrunCase->SetText(Case);
    Press(Tab().btRunFOs);
  }
  // The file as the tab set to 300 / 320 / 1.07 / 90 leaves it, up to "23_CB0".
  void MakeFile() {
    Session();
    Tab().edd6301->SetText("300");
    Tab().edd6302->SetText("320");
    Tab().edKRC->SetText("1.07");
    Tab().edContSmooth->SetText("90");
    for (const char* c : {"CONT", "LIV", "WIQUV", "3_LW(b,r)", "KVI", "23_CB0"}) RunCase(c);
    before = testsupport::MainHeaderValues(Own());
    ASSERT_EQ(ValRealQuiet(before["K_CONT"]), 1.07) << mwtest::AllBoxes(*boxes);
    ASSERT_EQ(ValRealQuiet(before["DL6302"]), 320);
    ASSERT_GT(ValRealQuiet(before["CNT_MA"]), 0) << mwtest::AllBoxes(*boxes);
  }
  // A pixel's profile drawn with "<=", then its normalised view.
  void PixelViews() {
    TTabFITS& F = Tab();
    F.edFITSiX->SetText("6");
    F.edFITSiY->SetText("47");
    F.cb_FITS3->SetText("IVQU");
    F.cbNormPix->SetText("p");
    Press(F.btFIT2EdNorm);
    F.cbNormPix->SetText("n");
    Press(F.btFIT2EdNorm);
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
  }
  // The scan summary's label.
  std::string Label(const char* Name) {
    auto* l = Corvesta->ControlAs<platform::TLabel>(Name);
    return l ? l->Caption() : "<no " + std::string(Name) + ">";
  }
  // The summary's centre, start, radius and angles are those of the inversion file's header.
  void ExpectSummaryOfTheSession(const std::string& After) {
    SCOPED_TRACE(After);
    const auto me = testsupport::MainHeaderValues(ME());
    auto num = [&](const char* K) { return ShortSt(8, ValRealQuiet(me.at(K))); };
    EXPECT_EQ(Label("lbLFITS_xCen"), num("XCEN"));
    EXPECT_EQ(Label("lbLFITS_yCen"), num("YCEN"));
    EXPECT_EQ(Label("lb_RSun"), num("SOLAR_RA"));
    EXPECT_EQ(Label("lb_PAngle"), num("P_ANGLE"));
    EXPECT_EQ(Label("lb_BAngle"), num("B_ANGLE"));
    EXPECT_EQ(Label("lbLFITS_TStart"), "20190622 164505");
  }
  std::map<std::string, std::string> before;
};

// After a restart and a pixel's profile, no road takes the options of the fields or the slit files
// measured so far into the file: "BigCalc2", "Plus", RUN "LIV", "1 Ldxx ", ">" and "3.5 List"
// leave the continuum cards and the options as the file has them; RUN "CONT*" makes the CONT map
// again and writes its extremes and the options it was made with, which the later roads keep.
TEST_F(FitsCardsRoads, NoRoadTakesTheFieldsOrThePixelsSlitIntoTheFile) {
  MakeFile();
  Restart();
  mwtest::WaitStartupEnd();
  Session();
  ASSERT_EQ(Tab().edKRC->Text(), "1");
  Press(Tab().btLoadFITS);
  ASSERT_TRUE(Tab().CurLFITS && Tab().CurLFITS->Count() > 0) << mwtest::AllBoxes(*boxes);
  PixelViews();
  ASSERT_EQ(Tab().CurLFITS->KRC, 1);  // the fields' options, set by the view
  struct TRoad {
    const char* Name;
    std::function<void()> Press;
  };
  // Each road pressed; every statistics card as Ref has it, but the scan statistics' own figures
  // where its steps had their maps.
  auto keeps = [&](const std::vector<TRoad>& Roads, const std::map<std::string, std::string>& Ref) {
    for (const TRoad& r : Roads) {
      SCOPED_TRACE(r.Name);
      r.Press();
      const auto after = testsupport::MainHeaderValues(Own());
      const TLFITS* s = Tab().CurLFITS.get();
      ASSERT_TRUE(s);
      for (const char* k : testsupport::kStatCardKeys) {
        const std::string key = k;
        const bool lines = key == "GC_1" || key == "GC_2" || key == "LC_1" || key == "LC_2";
        const bool vel = key == "VL_R_MA" || key == "VL_B_MA";
        const bool field = key == "HL_N_MA" || key == "HL_S_MA";
        if ((lines && s->LinesMeasured) || (vel && s->VelMeasured) || (field && s->FieldMeasured))
          continue;
        EXPECT_EQ(after.at(key), Ref.at(key)) << key << mwtest::AllBoxes(*boxes);
      }
    }
  };
  keeps({{"BigCalc2", [&] { Press(Corvesta->StartTab().btBigCalc2, "TabStart"); }},
         {"Plus", [&] { Press(Tab().btCalcMap); }},
         {"RUN LIV", [&] { RunCase("LIV"); }}},
        before);
  // RUN "CONT*": the continuum made again with the fields' options
  RunCase("CONT*");
  const auto after = testsupport::MainHeaderValues(Own());
  EXPECT_EQ(ValRealQuiet(after.at("K_CONT")), 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(ValRealQuiet(after.at("DL6301")), 350);
  EXPECT_EQ(ValRealQuiet(after.at("DL6302")), 350);
  Tab().pmYM_Load->trigger();
  Settle();
  TFIOut* cont = LFIOReg().GetFIOutDT("20190622", "164505", "CONT");
  ASSERT_TRUE(cont && cont->EnsureLoaded()) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(ValRealQuiet(after.at("ICNT_MA")), std::nearbyint(cont->vMax));
  EXPECT_EQ(ValRealQuiet(after.at("ICNT_MI")), std::nearbyint(cont->vMin));
  EXPECT_NE(after.at("ICNT_MA"), before.at("ICNT_MA"));
  for (const char* k : {"CNT_H0", "CNT_MA", "CNT_MI"}) EXPECT_EQ(after.at(k), before.at(k)) << k;
  keeps({{"1 Ldxx", [&] { Press(Tab().btLdxx); }},
         {">", [&] { Press(Tab().btListCalc_CV_); }},
         {"3.5 List", [&] { Press(Tab().btListCalc_CV); }},
         {"BigCalc2 again", [&] { Press(Corvesta->StartTab().btBigCalc2, "TabStart"); }}},
        after);
}

// The scan summary after RUN "LIV", "3.5 List" and "BML", after "23_CB0" and, after a restart,
// after RUN before "Ld".
TEST_F(FitsCardsRoads, TheScanSummaryAfterEveryStageShowsTheSessionsHeader) {
  MakeFile();
  for (const char* c : {"LIV", "3.5_List", "BML", "23_CB0"}) {
    RunCase(c);
    ExpectSummaryOfTheSession(std::string("RUN ") + c);
  }
  Press(Tab().btListCalc_CV);
  ExpectSummaryOfTheSession("3.5 List");
  for (const char* c : {"LIV", "KVI"}) {
    Restart();
    mwtest::WaitStartupEnd();
    Session();
    RunCase(c);
    ExpectSummaryOfTheSession(std::string("a restart and RUN ") + c);
  }
}

}  // namespace
