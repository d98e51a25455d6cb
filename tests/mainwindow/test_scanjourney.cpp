// The scan journey end to end through the window, as a user drives it on the bundled scan: the
// month and the session, "Ld", a pixel's I, Q, U, V drawn with "<=" and its intensity fitted on
// the Test tab ("Bi", "Ajst"), the RUN queue over the session's stages (CONT ... CB0 ...), "7 IV"
// with the constants CB0 has just written, the field maps in the map window, saved to the
// session's own file and read back. With CORVESTA_SHOTS set, each step's window is saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <string>
#include <vector>

#include "app/cvEd.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/support/ProgramEnv.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFMap.h"
#include "scans/cvCurI.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITSRuns.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"
#include "support/FocusedInput.h"

namespace {

using mwtest::ProgramTest;

class ScanJourney : public ProgramTest {
 protected:
  TTabFITS& Tab() { return Corvesta->FITSTab(); }
  void Click(QWidget* W) {
    focused::Click(W, Qt::LeftButton, {}, QPoint(W->width() / 2, W->height() / 2));
    QApplication::processEvents();
  }
  void Shot(const std::string& Name) {
    QApplication::processEvents();
    if (const char* d = std::getenv("CORVESTA_SHOTS")) {
      Corvesta->grab().save(QString(d) + "/wiring-" + QString::fromStdString(Name) + ".png");
      if (FMap && FMap->isVisible()) FMap->grab().save(QString(d) + "/wiring-" + QString::fromStdString(Name) + "-map.png");
    }
  }
  // Runs a press that starts a job on the FITS tab; the panel line at its end.
  std::string RunJob(QWidget* Button) {
    std::string last;
    Tab().Jobs.ProgressInterval = std::chrono::milliseconds(0);
    Tab().Jobs.ShowProgress = [&](const std::string& S) { last = S; };
    Click(Button);
    Tab().Jobs.Wait();
    QApplication::processEvents();
    Tab().Jobs.ShowProgress = nullptr;
    return last;
  }
  std::string FIO(const char* Col, int Row) { return mwtest::MapListCell(Col, Row); }
  std::string Shown(const char* Label) {
    auto* l = qobject_cast<QLabel*>(Corvesta->Registry.Widget(Label));
    return l ? l->text().toStdString() : "<no " + std::string(Label) + ">";
  }
  int RowOf(const std::string& Name) { return mwtest::MapListRow(Name); }
  void ClickSession() {
    platform::TFormEventArgs e;
    e.Col = Tab().ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
    e.Row = 0;
    Tab().ngFITS_YMCellClick(e);
    QApplication::processEvents();
  }
  bool Marked(const std::string& Case) {
    platform::TComboBox* c = Tab().cbFITSrunCase;
    for (int i = 0; i < c->ItemCount(); ++i)
      if (c->Item(i) == Case + "*") return true;
    return false;
  }
};

TEST_F(ScanJourney, MonthsSessionPixelStagesAndFieldMapsSavedAndReadBack) {
  Corvesta->showMaximized();
  TTabFITS& T = Tab();
  // the data root, the month, the session
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  T.edFITSpath->SetText(root->File("FITS"));
  QApplication::processEvents();
  ASSERT_TRUE(mwtest::ChooseMonth("2019_06"));
  ASSERT_EQ(T.ngFITS_YM->RowCount(), 1) << mwtest::AllBoxes(*boxes);
  ClickSession();
  Shot("1-session");

  // "Ld": the scan's slit files listed
  RunJob(T.btLoadFITS);
  ASSERT_NE(T.CurLFITS, nullptr);
  EXPECT_GT(T.ngFITS->RowCount(), 10);
  // the header bytes held: every file's cards after "Ld"; none once the light stages have freed
  // them, however often they free them
  int64_t cards = 0;
  for (const auto& f : T.CurLFITS->Files) cards += 80LL * f->nCards;
  ASSERT_GT(cards, 0);
  EXPECT_EQ(Shown("lb_nHeads"), I64Str(cards));
  Shot("2-ld");

  // a pixel's I, Q, U, V drawn with "<=", its intensity handed to the Test tab's fit
  T.edFITSiX->SetText("10");
  T.edFITSiY->SetText("4");
  T.cb_FITS3->SetText("IQUV");
  const int graphs = PLOTTER ? PLOTTER->GraphCount() : 0;
  Click(T.btFIT2EdNorm);
  ASSERT_TRUE(PLOTTER);
  EXPECT_EQ(PLOTTER->GraphCount(), graphs + 4) << mwtest::AllBoxes(*boxes);
  std::string names;
  for (int g = graphs + 1; g <= PLOTTER->GraphCount(); ++g) names += PLOTTER->Graph(g)->Name + " ";
  for (const char* s : {"Stokes_I", "Stokes_Q", "Stokes_U", "Stokes_V"})
    EXPECT_NE(names.find(s), std::string::npos) << names;
  Shot("3-pixel");
  TTabTest& S = Corvesta->TestTab();
  EXPECT_EQ(S.lb_iX->Caption(), "10");
  ASSERT_GE(ScanCurI().AY.size(), 100u);
  Corvesta->ShowPage("TabTest");
  QApplication::processEvents();
  Click(S.btBi);
  EXPECT_NE(S.lbLeWi->Caption(), "00.0000") << mwtest::AllBoxes(*boxes);
  const std::string dld = S.edDLD6301->Text();
  Click(S.btGSajust);
  EXPECT_NE(S.edDLD6301->Text(), dld) << mwtest::AllBoxes(*boxes);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "SLExtractAXAY")) << mwtest::AllBoxes(*boxes);
  Shot("4-fit");

  // the RUN queue over the session's stages, up to the first the user runs himself
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  ClickSession();
  T.cbFITSrunCase->SetText("");
  const std::string queue = RunJob(T.btRunFOs);
  EXPECT_NE(queue.find("выполнено"_cp), std::string::npos) << queue << mwtest::AllBoxes(*boxes);
  ClickSession();
  for (const char* c : {"CONT", "LIV", "WIQUV", "23_CB0"}) EXPECT_TRUE(Marked(c)) << c;
  ASSERT_TRUE(T.cbLFITS_QLight->Checked());
  EXPECT_EQ(Shown("lb_nHeads"), "0");
  EXPECT_EQ(Shown("lb_nData"), "0");
  // a finished stage's button stays; "7 IV" takes CB0's constants without "Free" and "Ld"
  EXPECT_FALSE(T.btCalcIVCOG->isHidden());
  const std::string iv = RunJob(T.btCalcIVCOG);
  EXPECT_NE(iv.find("выполнено"_cp), std::string::npos) << iv << mwtest::AllBoxes(*boxes);
  EXPECT_NE(T.CurLFITS->VW1, 0.0);
  EXPECT_EQ(Shown("lb_nHeads"), "0");
  Shot("5-stages");

  // the session's maps read back from its own file, a field map shown in the map window
  ClickSession();
  ASSERT_TRUE(mwtest::ChooseLoadLFIO());
  T.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_GT(T.ngFIO->RowCount(), 40);
  EXPECT_EQ(Shown("lb_nHeads"), "0");
  // the field of the first slice of line 1 from the centres of gravity of I±V
  const int biv = RowOf("B1IV1");
  ASSERT_GE(biv, 0) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(FIO("GxFIO_Writed", biv), "1");
  ASSERT_TRUE(mwtest::ShowMap("B1IV1"));
  ASSERT_TRUE(FMap);
  EXPECT_TRUE(FMap->isVisible());
  TFIOut* m = T.CurFIOut();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Name, "B1IV1");
  EXPECT_NE(m->vMax, m->vMin);
  Shot("6-map");
  // the map list shows a page of its rows and its bar answers a click in its track and a drag
  // of its thumb; End in the list is no debug box
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  EXPECT_GT(T.ngFIO->height(), 200);
  QScrollBar* bar = T.ngFIO->VertScrollBar().Bar();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isVisible());
  const int top = T.ngFIO->TopRow();
  focused::Click(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
  EXPECT_TRUE(QTest::qWaitFor([&] { return T.ngFIO->TopRow() > top; }, 30000))
      << "a click in the track left the list at row " << T.ngFIO->TopRow();
  const int paged = T.ngFIO->TopRow();
  bar->setSliderDown(true);
  bar->setSliderPosition(bar->maximum());
  bar->setSliderDown(false);
  QApplication::processEvents();
  EXPECT_GT(T.ngFIO->TopRow(), paged);
  boxes->Clear();
  T.ngFIO->setFocus();
  focused::Key(T.ngFIO, Qt::Key_End);
  QApplication::processEvents();
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "Нажата клавиша"_cp)) << mwtest::AllBoxes(*boxes);
  Shot("7-maplist");
  // the level filters, graphs and statistics on the "Show" sheet
  auto* pages = qobject_cast<QTabWidget*>(Corvesta->Registry.Widget("pcFITSMaps"));
  ASSERT_TRUE(pages);
  pages->setCurrentWidget(Corvesta->Registry.Widget("tsOperands"));
  QApplication::processEvents();
  EXPECT_TRUE(T.bt_Hist->isVisible());
  EXPECT_TRUE(T.cbFilt1->isVisible());
  Shot("8-operands");
}

}  // namespace
