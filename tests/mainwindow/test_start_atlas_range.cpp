// The Start tab's atlas group loading a wavelength range with no line typed, and the multiplet
// loader's hourglass: what a user sees of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "app/AppLinks.h"
#include "foundation/cvLit.h"
#include "linedata/cvDM.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/variator/cvVari.h"
#include "platform/Cursor.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

using mwtest::AllBoxes;
using mwtest::ProgramTest;

// No line, the bundled range: the profile is named by its range, takes the step's first
// combination, and the variator gets no line key (the range is not a line of the database); the
// calculation's wavelength is left at the window's middle point, the profile's LAMB.
TEST_F(ProgramTest, AtlasRangeWithoutALineAddsNoLineKey) {
  ASSERT_TRUE(DMReady());
  Corvesta->resize(1400, 1000);
  Corvesta->ShowPage("TabStart");
  QApplication::processEvents();
  TTabStart& S = Corvesta->StartTab();
  S.edAtlasLine->SetText("");
  S.cbAtlasLams->SetItemIndex(1);
  ASSERT_EQ(S.cbAtlasLams->Text(), "6301.0 6303.0");
  S.cbCTeta->SetText("0.8");
  const int before = LUNNO->Count();
  ASSERT_TRUE(focused::Click(S.btLoadUN, Qt::LeftButton, {}, QPoint(5, S.btLoadUN->height() / 2)));
  S.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_EQ(LUNNO->Count(), before + 1) << AllBoxes(*boxes);
  const TUNNO& u = *LUNNO->Items(before);
  EXPECT_EQ(u.sULin, "6301.0_6303.0");
  EXPECT_EQ(u.KVARI, 1);
  EXPECT_DOUBLE_EQ(u.MJU, 0.8);
  EXPECT_NEAR(u.LAMB, 6302.0, 0.05);
  EXPECT_DOUBLE_EQ(Cont().LAMB, u.LAMB);
  const TVARIATOR* v = VariCtx().VARI;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->QUEST, "CLV");
  EXPECT_EQ(v->FindRec("#LIN"), nullptr);
  EXPECT_NE(v->FindRec("#CTETA"), nullptr);
  EXPECT_TRUE(boxes->Shown().empty()) << AllBoxes(*boxes);

  // the Unno tab lists it by its range
  Corvesta->ShowPage("TabUnno");
  QApplication::processEvents();
  EXPECT_GE(Corvesta->UnnoTab().ngUnno->RowCount(), 1);
}

// "Загрузить номера мультиплетов": the hourglass while the job runs, the cursor given back when it
// ends and when the runner refuses the start.
TEST_F(ProgramTest, MultipletLoaderShowsTheHourglassWhileItRuns) {
  ASSERT_TRUE(DMReady());
  Corvesta->ShowPage("TabStart");
  QApplication::processEvents();
  TTabStart& S = Corvesta->StartTab();
  ASSERT_EQ(platform::CurrentCursor(), platform::crDefault);
  S.btLoadMulti->click();  // the handler alone: the job's end waits for the event loop
  EXPECT_EQ(platform::CurrentCursor(), platform::crHourGlass);
  // a second press while the job runs is refused and leaves the hourglass to the job
  if (S.Jobs.Busy()) {
    S.btLoadMulti->click();
    EXPECT_EQ(platform::CurrentCursor(), platform::crHourGlass);
  }
  S.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_EQ(platform::CurrentCursor(), platform::crDefault);
  boxes->Clear();
}

}  // namespace
