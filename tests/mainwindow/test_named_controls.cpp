// Controls that only a few lines name, as a user meets them: the FITS tab's "MemTrand" switching
// the memory probe's warnings and the hint of the CB0 "Show" box, the Graf tab's "Grad" opening
// the graphics project file of its table entry, and the picture tool's two horizontal up-downs
// that step the drawing area's size.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QToolButton>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/cvDirs.h"
#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/PictPlotter.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/FileErr.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"

namespace {

using mwtest::AllBoxes;
using mwtest::ProgramTest;

// The probe runs at the six steps of each slit file's data load: with "MemTrand" ticked the
// stage's report (in the editor) carries the six; unticked it carries none.
TEST_F(ProgramTest, MemTrandSwitchesTheMemoryProbesWarnings) {
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  TTabFITS& F = Corvesta->FITSTab();
  EXPECT_EQ(F.cbCB0_Show->toolTip().toStdString(),
            "Показывать ход расчёта CB0 - таблицу и график");
  ASSERT_GT(mwtest::LoadScan(root->File("FITS")), 0) << AllBoxes(*boxes);
  auto run = [&F](platform::TButton* B) {
    B->Click();
    F.Jobs.Wait();
    QApplication::processEvents();
  };
  ASSERT_TRUE(F.CurLFITS) << AllBoxes(*boxes);
  // the probes' lines of the stage's report (the editor shows it)
  auto probes = [] {
    std::set<int> steps;
    for (const std::string& l : Corvesta->EdTab().MemoEd->Lines())
      for (size_t at = l.find("LoadData "); at != std::string::npos; at = l.find("LoadData ", at + 1))
        if (l.compare(at + 10, 12, " memTrand = ") == 0) steps.insert(l[at + 9] - '0');
    return steps;
  };
  // unticked: the data load measures and says nothing
  boxes->Clear();
  run(F.btCONT_CV1);
  EXPECT_TRUE(probes().empty()) << AllBoxes(*boxes);
  F.cb_MemTrand->click();
  QApplication::processEvents();
  ASSERT_TRUE(F.cb_MemTrand->Checked());
  EXPECT_TRUE(Corvesta->qMemTrace);
  boxes->Clear();
  run(F.btCONT_CV1);
  EXPECT_EQ(probes(), (std::set<int>{1, 2, 3, 4, 5, 6})) << AllBoxes(*boxes);
  F.cb_MemTrand->click();
  QApplication::processEvents();
  EXPECT_FALSE(Corvesta->qMemTrace);
}

TEST_F(ProgramTest, GradOpensTheGraphicsProjectFileOfItsEntry) {
  Corvesta->ShowPage("TabGraf");
  QApplication::processEvents();
  TTabGraf& G = Corvesta->GrafTab();
  EXPECT_EQ(G.btGRAD->HelpKeyword(), "GRAD CTRL");
  const std::string file = cvDirList("GRAD", "CTRL");
  EXPECT_EQ(G.btGRAD->Hint(), file);
  // no file and no template under the root: the box names the entry's template
  std::filesystem::remove(file);
  std::filesystem::remove(root->File("ONE/GRAD.dat"));
  G.btGRAD->click();
  QApplication::processEvents();
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "GRAD.dat")) << AllBoxes(*boxes);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "не найдено сочетание"_cp)) << AllBoxes(*boxes);
  // the project's file: opened in the editor
  boxes->Clear();
  ForceFileDir(file);
  std::ofstream(file) << "GRAD\n";
  G.btGRAD->click();
  QApplication::processEvents();
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), file);
  EXPECT_TRUE(boxes->Shown().empty()) << AllBoxes(*boxes);
}

// The tool's "udX" and "udY": left and right arrows; the right arrow of "udX" widens the drawing
// area to the next multiple of the size step, the left one narrows it to the one below.
TEST_F(ProgramTest, PictureToolUpDownsStepTheDrawingArea) {
  ASSERT_TRUE(PrepPictPlotter());
  ASSERT_NE(FPicTool, nullptr);
  PLOTTER->NewGraph(TARe{0, 1, 2, 3}, TARe{0, 1, 4, 9}, 1, 0, "-K", "sq", "x", "y", "", "");
  PLOTTER->SetCurPic(1);
  FPict->ShowWindow();
  FPicTool->show();
  PLOTTER->ToolsRefresh();
  QApplication::processEvents();
  for (const char* ud : {"udX", "udY"}) {
    SCOPED_TRACE(ud);
    QWidget* U = FPicTool->Control(ud);
    ASSERT_NE(U, nullptr);
    EXPECT_TRUE(U->isVisible());
    auto* down = qobject_cast<QToolButton*>(FPicTool->Control(std::string(ud) + "-"));
    auto* up = qobject_cast<QToolButton*>(FPicTool->Control(std::string(ud) + "+"));
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(down->parentWidget(), U);
    EXPECT_EQ(down->arrowType(), Qt::LeftArrow);
    EXPECT_EQ(up->arrowType(), Qt::RightArrow);
  }
  auto width = [] {
    const int32_t x1 = ValIntOr0(FPicTool->Model.Get("edVX1"));
    const int32_t x2 = ValIntOr0(FPicTool->Model.Get("edVX2"));
    return std::abs(x2 - x1);
  };
  if (const char* shots = std::getenv("CORVESTA_SHOTS"))
    FPicTool->grab().toImage().save(QString(shots) + "pictool_updowns.png");
  const int32_t before = width();
  ASSERT_GT(before, 0);
  qobject_cast<QToolButton*>(FPicTool->Control("udX+"))->click();
  QApplication::processEvents();
  const int32_t step = ValIntOr0(FPicTool->Model.Get("edDV"));
  ASSERT_GT(step, 0);
  EXPECT_EQ(width(), (before / step + 1) * step);
  qobject_cast<QToolButton*>(FPicTool->Control("udX-"))->click();
  QApplication::processEvents();
  EXPECT_EQ(width(), (before / step) * step);
  EXPECT_TRUE(boxes->Shown().empty()) << AllBoxes(*boxes);
}

}  // namespace
