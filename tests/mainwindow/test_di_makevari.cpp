// The Di tab's "Make VARI" when a builder stops with its box: the other builders and the
// variator's own parameters ("#LIN_d0max", "#dHFS", "#RUN" last, "REP_LINES") still follow, and
// the variator browser shows them.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabDi.h"
#include "mainwindow/TabVARI.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "support/FocusedInput.h"
#include "synthesis/fit/cvDi.h"

namespace {

using mwtest::ProgramTest;

class DiMakeVari : public ProgramTest {
 protected:
  static std::string Cell(TFormCvGrid* G, const char* Col, int Row) {
    TGxCustomColumn* c = G->ColumnByName(Col);
    return c ? G->CellAt(G->Columns().IndexOf(c), Row)->GetAsText() : std::string();
  }
  // The rows of the browser's parameter grid whose key is Key, in order.
  static std::vector<int> RowsOfKey(TFormCvGrid* G, const char* Key) {
    std::vector<int> r;
    for (int i = 0; i < G->RowCount(); ++i)
      if (TrimCtl(Cell(G, "gxParKey", i)) == Key) r.push_back(i);
    return r;
  }
};

TEST_F(DiMakeVari, AfterABuildersBoxTheVariatorsOwnParametersFollow) {
  // a model share but no observation case: the cases' builder stops with its box
  Di().nCase = 0;
  Corvesta->ShowPage("TabDi");
  QApplication::processEvents();
  TTabDi& T = Corvesta->DiTab();
  T.edD0Max->selectAll();
  focused::Keys(T.edD0Max, "0.05");
  T.edRepLines->SetChecked(true);
  boxes->Clear();
  Click(T.btCalcDi);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Не определено ни одной области наблюдений #QUESTObs"_cp))
      << mwtest::AllBoxes(*boxes);
  TVARIATOR* V = VariCtx().VARI;
  ASSERT_NE(V, nullptr);
  EXPECT_EQ(V->QUEST, "Di_calc");
  EXPECT_TRUE(V->NoKey("#QUESTObs"));
  EXPECT_FALSE(V->NoKey("#LIN_d0max"));
  EXPECT_EQ(TrimCtl(V->GetSK("#LIN_d0max")), "0.05");
  EXPECT_EQ(TrimCtl(V->GetSK("#dHFS")), "0.01");

  // on the screen: the variator browser lists them, "#RUN" after every other key
  Corvesta->ShowPage("TabVARI");
  QApplication::processEvents();
  mwtest::Shot("di-makevari-vari");
  TTabVARI& B = Corvesta->VARITab();
  EXPECT_EQ(B.cbVARI_Name->Text(), "Di_calc 1");
  ASSERT_EQ(RowsOfKey(B.ngParam, "#LIN_d0max").size(), 1u);
  ASSERT_EQ(RowsOfKey(B.ngParam, "#dHFS").size(), 1u);
  const std::vector<int> runs = RowsOfKey(B.ngParam, "#RUN");
  ASSERT_GE(runs.size(), 1u);
  EXPECT_EQ(runs.back(), B.ngParam->RowCount() - 1);
  EXPECT_GT(runs.front(), RowsOfKey(B.ngParam, "#dHFS").front());
  std::string all;
  for (int r : runs) all += TrimCtl(Cell(B.ngParam, "gxParVal", r)) + "|";
  EXPECT_NE(all.find("REP_LINES"), std::string::npos) << all;
}

}  // namespace
