// The picture windows in the program: made at start-up, the panel's "TG" shows the picture
// tool, whose show-picture button shows the picture window with the plotter on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "app/cvApp.h"
#include "app/cvInf.h"
#include "mainwindow/FTAnalize.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFCalc.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvPictWindows.h"
#include "support/FocusedInput.h"
#include "support/ProgramEnv.h"

namespace {

using mwtest::ProgramTest;

TEST_F(ProgramTest, PanelFieldTGOpensThePictureTool) {
  ASSERT_NE(FPict, nullptr);
  ASSERT_NE(FPicTool, nullptr);
  EXPECT_EQ(PLOTTER->Tools, &FPicTool->Model);
  EXPECT_FALSE(FPicTool->isVisible());
  TInfField* F = App->Inf->FindFld("TG");
  ASSERT_NE(F, nullptr);
  ASSERT_TRUE(F->OnCmd);
  F->OnCmd(F);
  EXPECT_TRUE(QTest::qWaitFor([] { return FPicTool->isVisible(); }, 30000))
      << "the picture tool did not open";
  EXPECT_EQ(FPicTool->windowTitle().toStdString(), "PictureTool");
  auto* Show = qobject_cast<QToolButton*>(FPicTool->Control("btShowPic"));
  ASSERT_NE(Show, nullptr);
  focused::Click(Show, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([] { return FPict->isVisible(); }, 30000))
      << "the picture window did not open";
  EXPECT_TRUE(FPict->State().PlotterOn);
  EXPECT_TRUE(FPict->BlinkTimer.isActive());
  // Its own button turns the plotter off again.
  focused::Click(Show, Qt::LeftButton);
  EXPECT_FALSE(FPict->State().PlotterOn);
}

// What the picture tool's controls hold: texts, values, switches, colours, hints.
std::string ToolState() { return mwtest::ControlsState(FPicTool, QPalette::Button); }

// The picture tool's and the calculator's widgets are built right after the first paint, or at
// their first need before it; what was written to their controls before shows on them either
// way, in order.
TEST_F(ProgramTest, ToolWindowWidgetsAreBuiltAfterTheFirstPaintOrAtFirstUse) {
  auto writeEarly = [] {
    FPicTool->Model.Put("edPicTitle", "first");
    FPicTool->Model.Put("edPicTitle", "second");
    FPicTool->Model.Put("lbColorBk.Color", "14741759");  // 0xE0F0FF
    FPicTool->Model.Put("btHistGra.Visible", "1");
    FCalc->Model.Put("edN", "5");
    FCalc->Model.Put("edN", "7");
  };
  Restart();  // no event processed yet: nothing painted
  ASSERT_NE(FPicTool, nullptr);
  ASSERT_NE(FCalc, nullptr);
  EXPECT_FALSE(FPicTool->WidgetsBuilt());
  EXPECT_FALSE(FCalc->WidgetsBuilt());
  EXPECT_TRUE(FPicTool->findChildren<QWidget*>().isEmpty());
  EXPECT_TRUE(FCalc->findChildren<QWidget*>().isEmpty());
  // (the temperature-analysis window is made then too, or by its opening)
  EXPECT_EQ(FTAnalize, nullptr);
  writeEarly();
  mwtest::WaitStartupEnd();
  EXPECT_TRUE(FPicTool->WidgetsBuilt());
  EXPECT_TRUE(FCalc->WidgetsBuilt());
  EXPECT_NE(FTAnalize, nullptr);
  EXPECT_EQ(qobject_cast<QLineEdit*>(FCalc->Control("edN"))->text().toStdString(), "7");
  const std::string after = ToolState();
  EXPECT_EQ(qobject_cast<QLineEdit*>(FPicTool->Control("edPicTitle"))->text().toStdString(),
            "second");
  EXPECT_EQ(FPicTool->Control("lbColorBk")->palette().color(QPalette::Button),
            QColor(0xFF, 0xF0, 0xE0));
  EXPECT_TRUE(FPicTool->Control("btHistGra")->isVisibleTo(FPicTool));

  // a control looked up before the paint builds them; the same once the start-up has ended
  Restart();
  writeEarly();
  EXPECT_NE(FPicTool->Control("edPicTitle"), nullptr);
  EXPECT_TRUE(FPicTool->WidgetsBuilt());
  EXPECT_NE(FCalc->Control("edN"), nullptr);
  EXPECT_TRUE(FCalc->WidgetsBuilt());
  EXPECT_EQ(qobject_cast<QLineEdit*>(FCalc->Control("edN"))->text().toStdString(), "7");
  mwtest::WaitStartupEnd();
  EXPECT_EQ(ToolState(), after);

  // shown before the paint (the panel's "TG"): built, shown whole
  Restart();
  writeEarly();
  App->Inf->FindFld("TG")->OnCmd(App->Inf->FindFld("TG"));
  EXPECT_TRUE(FPicTool->WidgetsBuilt());
  mwtest::WaitStartupEnd();
  EXPECT_TRUE(FPicTool->isVisible());
  EXPECT_TRUE(FPicTool->Control("btShowPic")->isVisible());
  EXPECT_EQ(qobject_cast<QLineEdit*>(FPicTool->Control("edPicTitle"))->text().toStdString(),
            "second");
}

}  // namespace
