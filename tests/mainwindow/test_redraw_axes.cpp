// A redraw over new values on the scales of the new values: the FITS tab's 3 x 3 matrix drawn
// again after another zero point typed into "LamShift", and the VEMO tab's "Draw" of a vector
// whose values changed since it was drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <string>

#include "foundation/cvFunc.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabVEMO.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "platform/qt/FormControls.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvWorldWin.h"
#include "plotting/qt/cvPictWindows.h"
#include "support/FocusedInput.h"

namespace {

using mwtest::ProgramTest;

// Fixture for both redraw tests: each draws, changes the values behind the curves, draws again,
// and asks Holds whether the windows followed. Holds tests containment only, so a window wider
// than its curve also passes; the tests add their own checks on the window's edges.
class RedrawAxes : public ProgramTest {
 protected:
  // Whether graph N's window of the kind holds its curve.
  static bool Holds(int32_t N, bool X) {
    const TOneGraph& G = *PLOTTER->Graph(N);
    const TWorldWin* W = PLOTTER->LWorldWin->GetWin(X ? G.WinX : G.WinY);
    double lo = 0, hi = 0;
    AReRange(X ? G.AX : G.AY, lo, hi);
    // P1 and P2 may come in either order, so they are sorted before comparing.
    const double a = std::min(W->P1, W->P2), b = std::max(W->P1, W->P2);
    // The slack scales with the window's ends, to absorb rounding: for 6300 to 6304 it is 1e-9 *
    // 12605, about 1.3e-5.
    const double tol = 1e-9 * (std::fabs(a) + std::fabs(b) + 1);
    return lo >= a - tol && hi <= b + tol;
  }
};

TEST_F(RedrawAxes, MatrixAfterANewZeroPoint) {
  Corvesta->resize(1241, 756);
  ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
  TTabFITS& F = Corvesta->FITSTab();
  F.edFITSiX->SetText("10");
  F.edFITSiY->SetText("40");
  F.cb_FITS3->SetText("I");
  int i = 0;
  while (i < F.cbArrPlotNN->ItemCount() && F.cbArrPlotNN->Item(i) != "3") ++i;
  // The search stops at ItemCount() when no item reads "3", so this must hold before the index is
  // used.
  ASSERT_LT(i, F.cbArrPlotNN->ItemCount());
  F.cbArrPlotNN->SetItemIndex(i);
  // The choice is signalled by hand, as a user's pick would be, after the index is set in code.
  emit F.cbArrPlotNN->activated(i);
  QApplication::processEvents();
  Click(F.btFIT2EdNorm);
  const int32_t corner = PLOTTER->FindPicByTitle("(-1,-1)Stokes_I(pix)");
  ASSERT_GT(corner, 0) << mwtest::AllBoxes(*boxes);
  ASSERT_TRUE(Holds(corner, true));
  double lo0 = 0, hi0 = 0;
  // Kept as numbers, because the redraw may replace the graph they were read from.
  AReRange(PLOTTER->Graph(corner)->AX, lo0, hi0);

  // the zero point typed: read as it is typed, the matrix drawn again on the new wavelengths
  ASSERT_TRUE(focused::Focus(F.edLamShift));
  // With the old text selected, the typed digits replace it instead of being added to it.
  F.edLamShift->selectAll();
  focused::Keys(F.edLamShift, "6302");
  EXPECT_DOUBLE_EQ(F.LamShift, 6302.0);
  Click(F.btFIT2EdNorm);
  // Looked up again by title, since the number from the first draw need not hold after the redraw.
  const int32_t again = PLOTTER->FindPicByTitle("(-1,-1)Stokes_I(pix)");
  ASSERT_GT(again, 0);
  double lo1 = 0, hi1 = 0;
  AReRange(PLOTTER->Graph(again)->AX, lo1, hi1);
  // The 2 is the distance from the zero point in force at the first draw to the typed 6302; change
  // either and this number changes too.
  EXPECT_NEAR(lo1, lo0 - 2, 1e-6);
  for (int32_t n = 1; n <= PLOTTER->GraphCount(); ++n) {
    EXPECT_TRUE(Holds(n, true)) << PLOTTER->Graph(n)->Name;
    EXPECT_TRUE(Holds(n, false)) << PLOTTER->Graph(n)->Name;
  }
  const TWorldWin* W = PLOTTER->LWorldWin->GetWin(PLOTTER->Graph(again)->WinX);
  EXPECT_LT(std::min(W->P1, W->P2), lo0) << "the window kept the old wavelengths";
  mwtest::Replayed(FPict);
  mwtest::Shot("matrix-lamshift");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

TEST_F(RedrawAxes, VemoDrawAfterTheVectorChanged) {
  Corvesta->resize(1200, 900);
  Corvesta->ShowPage("TabModels");
  TTabModels& M = Corvesta->ModelsTab();
  M.Jobs.Wait();
  QApplication::processEvents();
  M.cbModNam->SetText("HSRA");
  Click(M.btVeMoLoad);
  M.Jobs.Wait();
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  TTabVEMO& V = Corvesta->VEMOTab();
  TFormCvGrid* G = V.ngVEMO;
  auto cell = [&](const char* Col, int r) {
    return G->CellAt(G->Columns().IndexOf(G->ColumnByName(Col)), r)->GetAsText();
  };
  const int q = G->Columns().IndexOf(G->ColumnByName("GxVEMOQ"));
  int marked = 0;
  for (int r = 0; r < G->RowCount(); ++r) {
    const std::string n = cell("GxVEMOName", r);
    const bool on = (n == "X" || n == "T") && cell("GxVFMOD", r) == "0" && cell("GxModel", r) == "HSRA";
    // Written to every row, so a mark left from before is cleared and just the HSRA rows X and T
    // with modification "0" are drawn.
    G->CellAt(q, r)->SetAsBoolean(on);
    marked += on;
  }
  ASSERT_EQ(marked, 2);
  Click(V.btPicVEMO);
  ASSERT_EQ(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  const std::string name = PLOTTER->Graph(1)->Name;
  // A copy, not a pointer: the next draw may change the window in place, and the old scale would
  // be lost.
  const TWorldWin W0 = *PLOTTER->LWorldWin->GetWin(PLOTTER->Graph(1)->WinY);
  // the vector measured again: ten times its values
  TVEMO* t = nullptr;
  // The graph's name is matched with FullName() to find the vector behind the curve.
  for (int32_t i = 0; i < Keeper().Count(); ++i)
    if (Keeper().Items(i)->FullName() == name) t = Keeper().Items(i);
  ASSERT_TRUE(t);
  // Scaled in place from index 1; element 0 is left as it is.
  for (size_t i = 1; i < t->A.size(); ++i) t->A[i] *= 10;
  Click(V.btPicVEMO);
  const int32_t g = PLOTTER->FindPicByTitle(name);
  ASSERT_GT(g, 0);
  EXPECT_TRUE(Holds(g, true));
  EXPECT_TRUE(Holds(g, false));
  const TWorldWin* W1 = PLOTTER->LWorldWin->GetWin(PLOTTER->Graph(g)->WinY);
  // Half of the tenfold growth is enough, which leaves room for the window's margins: a top of 100
  // must become more than 500.
  EXPECT_GT(std::max(W1->P1, W1->P2), 5 * std::max(W0.P1, W0.P2));
  mwtest::Replayed(FPict);
  mwtest::Shot("vemo-draw-remeasured");
  // drawn again unchanged: the scales stay
  const TWorldWin Kept = *W1;
  Click(V.btPicVEMO);
  const TWorldWin* W2 = PLOTTER->LWorldWin->GetWin(PLOTTER->Graph(PLOTTER->FindPicByTitle(name))->WinY);
  // Compared exactly, with no tolerance: an unchanged vector must give the very same limits.
  EXPECT_EQ(W2->P1, Kept.P1);
  EXPECT_EQ(W2->P2, Kept.P2);
}

}  // namespace
