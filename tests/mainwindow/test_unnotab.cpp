// The Unno tab on a fresh copy of the bundled root, as a new user meets it: the demo quest
// "pair" RUN on the Project tab, then its six profiles as the table's rows (the varied keys LIN
// and H as columns), the column groups, the line filter kept in the project's settings, the key
// filter from a parameter cell, the table dump, a profile plotted in the picture window and the
// blurred copies made by a job.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabDialog.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "platform/FileErr.h"
#include "plotting/cvPLOT.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {

using mwtest::ProgramTest;

class UnnoTab : public ProgramTest {
 protected:
  TTabUnno& Tab() { return Corvesta->UnnoTab(); }
  void RunPair() { RunQuest("pair", 6); }
  void RunQuest(const std::string& Quest, int32_t Profiles) {
    ProgramTest::RunQuest(Quest);
    ASSERT_EQ(LUNNO->Count(), Profiles) << mwtest::AllBoxes(*boxes);
  }
  std::string Cell(const char* Col, int Row) {
    return Tab().ngUnno->CellAt(UnnoColumnIndex(Col), Row)->GetAsText();
  }
  bool Visible(const char* Col) { return Tab().ngUnno->ColumnByName(Col)->Visible(); }
  std::string Header(const char* Col) {
    return gx::A(Tab().ngUnno->ColumnByName(Col)->Header().Caption());
  }
};

TEST_F(UnnoTab, PairQuestAsATable) {
  RunPair();
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  ASSERT_EQ(T.ngUnno->RowCount(), 6) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Header("GxU1Vari"), "LIN");
  EXPECT_EQ(Header("GxU2Vari"), "H");
  EXPECT_FALSE(Visible("GxUsVari"));
  EXPECT_FALSE(Visible("GxU3Vari"));
  // the table is drawn: some dark text pixels in the first row band
  const QImage img = T.ngUnno->Render();
  int dark = 0;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 20; y < 40 && y < img.height(); ++y) dark += qGray(img.pixel(x, y)) < 100;
  EXPECT_GT(dark, 20);

  // groups W, d, L: their columns shown; H = 0 rows are intensity only
  for (platform::TSpeedButton* b : {T.btUnnoW, T.btUnnoD, T.btUnnoL}) Click(b);
  EXPECT_TRUE(Visible("GxUwI"));
  EXPECT_TRUE(Visible("GxUd0"));
  EXPECT_TRUE(Visible("GxULIpV"));
  EXPECT_TRUE(App->TunCommon->Flag("UnnoW"));
  int empty = 0;
  for (int r = 0; r < 6; ++r) {
    const bool h0 = Cell("GxU2Vari", r) == "0";
    EXPECT_EQ(Cell("GxULIpV", r).empty(), h0) << r;
    empty += Cell("GxULIpV", r).empty();
    EXPECT_GT(ValRealOr0(Cell("GxUd0", r)), 10) << r;
  }
  EXPECT_EQ(empty, 2);

  // the line filter: FE6301 unchecked leaves three rows and is kept in "Common"
  T.btLUNNO_Filters->Click();
  QApplication::processEvents();
  EXPECT_TRUE(T.gbLUNNO_Filters->isVisible());
  int r6301 = -1;
  for (int r = 0; r < T.ngULIN->RowCount(); ++r)
    if (T.ngULIN->CellAt(1, r)->GetAsText() == "FE6301") r6301 = r;
  ASSERT_GE(r6301, 0);
  T.ngULIN->CellAt(0, r6301)->SetAsBoolean(false);
  T.ngULINAfterEdit({});
  EXPECT_EQ(T.ngUnno->RowCount(), 3);
  EXPECT_TRUE(App->TunCommon->Flag("UNNOLIN|FE6301"));
  T.TabUnnoShow();  // shown again: the choice stays
  EXPECT_EQ(T.ngUnno->RowCount(), 3);

  // an H cell and "Фильтр": the rows of that field strength
  platform::TFormEventArgs sel;
  sel.Col = UnnoColumnIndex("GxU2Vari");
  sel.Row = 1;
  T.ngUnnoSelectCell(sel);
  EXPECT_TRUE(T.btKeyFilter->isEnabled());
  EXPECT_EQ(T.lbKeyField->Caption(), "H");
  const std::string h = T.lbKeyVal->Caption();
  T.btKeyFilter->Click();
  ASSERT_EQ(T.ngUnno->RowCount(), 1);
  EXPECT_EQ(Cell("GxU2Vari", 0), h);

  // "P": the table as the page "PageUnno"
  T.btUnnoPrint->Click();
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "PageUnno");
  const std::vector<std::string> lines = Corvesta->EdTab().MemoEd->Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" LIN"), std::string::npos);

  // the chosen row's RI in the picture window, titled by its combination
  Corvesta->ShowPage("TabUnno");
  sel.Row = 0;
  T.ngUnnoSelectCell(sel);
  const int before = PLOTTER->GraphCount();
  T.btUnnoOne->Click();
  ASSERT_EQ(PLOTTER->GraphCount(), before + 1) << mwtest::AllBoxes(*boxes);
  EXPECT_NE(PLOTTER->Graph(PLOTTER->GraphCount())->Name.find("RI"), std::string::npos);
}

// "P1" with no profile chosen: one quantity over the listed profiles, the one the CoPi tab's
// Param table names first (V here: zero at every wavelength of the field-free profile).
TEST_F(UnnoTab, OneQuantityTableTakesTheCoPiTabsQuantity) {
  RunPair();
  Corvesta->ShowPage("TabCOPI");
  TFormCvGrid* par = Corvesta->COPITab().ngStoPar;
  ASSERT_GT(par->RowCount(), 0);
  par->CellAt(0, 0)->SetAsText("RV");
  Corvesta->ShowPage("TabUnno");
  auto* one = Corvesta->Registry.As<platform::TComboBox>("cbOneCont");
  ASSERT_TRUE(one);
  one->SetItemIndex(one->ItemCount() - 1);  // the blank item: no profile
  Tab().btUnnoOnePrint->Click();
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "PageUnno") << mwtest::AllBoxes(*boxes);
  const std::vector<std::string> lines = Corvesta->EdTab().MemoEd->Lines();
  ASSERT_GT(lines.size(), 10u);
  EXPECT_NE(lines[0].find("DL"), std::string::npos) << lines[0];
  double field0 = 0, field2000 = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    double dl = 0, v[6] = {};
    in >> dl;
    for (double& x : v) in >> x;
    field0 = std::max(field0, std::fabs(v[0]));
    field2000 = std::max(field2000, std::fabs(v[2]));
  }
  EXPECT_EQ(field0, 0.0);
  EXPECT_GT(field2000, 0.01);
}

// Results appended quest after quest ("pair", "fe6302", then the Milne-Eddington "me6302",
// which has no field key), then atlas profiles of the Start tab: every profile is a row, the
// varied key H of "pair" a column that is blank where a row's variator has no H, no box opens on
// this visit nor the next; the key filter on H keeps the rows of that value only.
TEST_F(UnnoTab, MixedQuestsAndAtlasProfilesListedTogether) {
  Corvesta->ShowPage("TabProj");
  TTabProj& P = Corvesta->ProjTab();
  if (!P.cbAppendRes->Checked()) Click(P.cbAppendRes);
  ASSERT_TRUE(P.cbAppendRes->Checked());
  RunPair();
  ProgramTest::RunQuest("fe6302");
  ProgramTest::RunQuest("me6302");
  // me6302 has two steps
  ASSERT_EQ(LUNNO->Count(), 9) << mwtest::AllBoxes(*boxes);
  boxes->Clear();
  TTabUnno& T = Tab();
  // the slot column of a key, -1 when none
  auto slot = [&](const std::string& Key) {
    for (int s = 1; s <= kUnnoSlots; ++s)
      if (gx::A(T.ngUnno->Columns().Column(UnnoSlotColumn(s))->Header().Caption()) == Key &&
          T.ngUnno->Columns().Column(UnnoSlotColumn(s))->Visible())
        return UnnoSlotColumn(s);
    return -1;
  };
  auto text = [&](int Col, int Row) { return T.ngUnno->CellAt(Col, Row)->GetAsText(); };
  auto rowsOf = [&](const std::string& Quest) {
    int n = 0;
    for (int r = 0; r < T.ngUnno->RowCount(); ++r) n += Cell("GxUQuest", r) == Quest;
    return n;
  };
  for (int visit = 0; visit < 2; ++visit) {
    Corvesta->ShowPage("TabProj");
    Corvesta->ShowPage("TabUnno");
    EXPECT_TRUE(boxes->Shown().empty()) << visit << mwtest::AllBoxes(*boxes);
    ASSERT_EQ(T.ngUnno->RowCount(), 9) << visit;
    EXPECT_EQ(T.Page.RowCount, 9);
  }
  const int h = slot("H");
  ASSERT_GE(h, 0);
  for (int r = 0; r < 9; ++r)
    EXPECT_EQ(text(h, r).empty(), Cell("GxUQuest", r) == "me6302") << r << " " << text(h, r);
  EXPECT_EQ(rowsOf("pair"), 6);
  EXPECT_EQ(rowsOf("fe6302"), 1);
  EXPECT_EQ(rowsOf("me6302"), 2);
  // widths, depths and line positions of every row: no box (the split half profiles of pair and
  // me6302 have their bottom beside the deepest point)
  for (platform::TSpeedButton* b : {T.btUnnoW, T.btUnnoD, T.btUnnoL}) Click(b);
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  for (int r = 0; r < 9; ++r) EXPECT_GT(ValRealOr0(Cell("GxUdMax", r)), 10) << r;

  // the atlas: ten observed profiles of FE6302 beside the computed ones
  Corvesta->ShowPage("TabStart");
  QApplication::processEvents();
  TTabStart& S = Corvesta->StartTab();
  S.cbCTeta->SetText("0.1-1");
  S.edAtlasLine->SetText("FE6302");
  S.btLoadUN->click();
  S.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_EQ(LUNNO->Count(), 19) << mwtest::AllBoxes(*boxes);
  boxes->Clear();
  Corvesta->ShowPage("TabUnno");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.Page.RowCount, 19);
  Click(T.btngUNNOPages);  // page mode off: every row
  ASSERT_FALSE(T.btngUNNOPages->Down());
  ASSERT_EQ(T.ngUnno->RowCount(), 19) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(rowsOf("CLV"), 10);
  const int h2 = slot("H");
  ASSERT_GE(h2, 0);
  int row1000 = -1, n1000 = 0;
  for (int r = 0; r < 19; ++r) {
    n1000 += text(h2, r) == "1000";
    const bool pair = Cell("GxUQuest", r) == "pair" || Cell("GxUQuest", r) == "fe6302";
    if (!pair) {
      EXPECT_TRUE(text(h2, r).empty()) << r << " " << text(h2, r);
    }
    if (text(h2, r) == "1000" && row1000 < 0) row1000 = r;
  }
  ASSERT_GE(row1000, 0);

  // the key filter on H = 1000: the rows of that field (two of pair, one of fe6302), none of
  // the rows without H
  platform::TFormEventArgs sel;
  sel.Col = h2;
  sel.Row = row1000;
  T.ngUnnoSelectCell(sel);
  ASSERT_TRUE(T.btKeyFilter->isEnabled());
  EXPECT_EQ(T.lbKeyField->Caption(), "H");
  EXPECT_EQ(T.lbKeyVal->Caption(), "1000");
  T.btKeyFilter->Click();
  QApplication::processEvents();
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(n1000, 3);
  ASSERT_EQ(T.ngUnno->RowCount(), n1000);
  for (int r = 0; r < n1000; ++r) {
    EXPECT_EQ(text(h2, r), "1000") << r;
    EXPECT_NE(Cell("GxUQuest", r), "me6302") << r;
    EXPECT_NE(Cell("GxUQuest", r), "CLV") << r;
  }
}

// "W", "d", then "L" on the pair quest: every row's depth and V amplitude stay as "d" gave them
// and as one fill of the three groups on profiles fresh from the run gives them, whatever was
// pressed before; "d" off and on again changes nothing either.
TEST_F(UnnoTab, DepthsDoNotDependOnTheGroupsPressedBefore) {
  RunPair();
  // what one fill of W, d and L gives on the profiles as the run left them (the harness's
  // "unno-table --groups W,D,L")
  TUnnoFillIn in;
  for (TUnnoSwitch s : {US_W, US_D, US_L}) in.On[s] = true;
  in.Paged = false;
  in.Quests = {"pair.1"};
  in.Lines = {"FE6301", "FE6302"};
  TUnnoPageState page;
  TUnnoFillOut out;
  UnnoFill(LUNNO, VariCtx().LVARI, in, page, out);
  std::vector<std::string> fresh;
  for (const auto& r : out.Rows)
    fresh.push_back(r[static_cast<size_t>(UnnoColumnIndex("GxUdMax"))] + " " +
                    r[static_cast<size_t>(UnnoColumnIndex("GxURVMax"))]);
  ASSERT_EQ(fresh.size(), 6u);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  ASSERT_EQ(T.ngUnno->RowCount(), 6);
  auto depths = [&] {
    std::vector<std::string> r;
    for (int i = 0; i < T.ngUnno->RowCount(); ++i)
      r.push_back(Cell("GxUdMax", i) + " " + Cell("GxURVMax", i));
    return r;
  };
  Click(T.btUnnoW);
  Click(T.btUnnoD);
  const std::vector<std::string> wd = depths();
  ASSERT_EQ(wd.size(), 6u);
  EXPECT_EQ(wd, fresh);
  for (const std::string& d : wd) EXPECT_GT(ValRealOr0(WordN(d, 1)), 10) << d;
  Click(T.btUnnoL);
  EXPECT_EQ(depths(), wd);
  Click(T.btUnnoD);
  Click(T.btUnnoD);
  EXPECT_EQ(depths(), wd);
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// README step 5, then "B": W, d and L read pair's half profiles in their full form, so the
// centre-of-gravity button (which spreads the stored profiles) and the refills after it show the
// same cells. Pair has no velocity: LVz 0 and LIpV = -LImV in every row with a field.
TEST_F(UnnoTab, CentreOfGravityButtonAndRefillsKeepTheCells) {
  RunPair();
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  ASSERT_EQ(T.ngUnno->RowCount(), 6);
  auto cells = [&] {
    std::vector<std::string> r;
    for (int i = 0; i < T.ngUnno->RowCount(); ++i)
      for (TUnnoSwitch s : {US_W, US_D, US_L})
        for (const char* c : UnnoButton(s).Columns) r.push_back(std::string(c) + " " + Cell(c, i));
    return r;
  };
  for (platform::TSpeedButton* b : {T.btUnnoW, T.btUnnoD, T.btUnnoL}) Click(b);
  const std::vector<std::string> wdl = cells();
  int fields = 0;
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(ValRealOr0(Cell("GxULVz", r)), 0) << r << " " << Cell("GxULVz", r);
    if (Cell("GxU2Vari", r) == "0") continue;
    ++fields;
    EXPECT_GT(ValRealOr0(Cell("GxULIpV", r)), 10) << r;
    EXPECT_EQ(ValRealOr0(Cell("GxULIpV", r)), -ValRealOr0(Cell("GxULImV", r))) << r;
    if (Cell("GxU1Vari", r) == "FE6301" && Cell("GxU2Vari", r) == "1000") {
      EXPECT_EQ(TrimSp(Cell("GxULIpV", r)), "17.626378");
      EXPECT_EQ(TrimSp(Cell("GxUL_IV", r)), "35.252755");
    }
  }
  EXPECT_EQ(fields, 4);
  Click(T.btUnno_COGiv);
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_TRUE(T.btUnno_COGiv->Down());
  EXPECT_NE(TrimSp(Cell("GxUivB5", 1)), "0.000000");  // B measured and filled
  EXPECT_EQ(cells(), wdl);
  // L off and on again, then d: refills
  Click(T.btUnnoL);
  Click(T.btUnnoL);
  EXPECT_EQ(cells(), wdl);
  Click(T.btUnnoD);
  Click(T.btUnnoD);
  EXPECT_EQ(cells(), wdl);
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// README step 5: RUN "pair", the Unno tab, then W, d and L: no box opens, on showing the tab
// nor on the buttons nor on a second visit, and every row has its widths, depths and field.
TEST_F(UnnoTab, ReadmeStepFiveOpensNoBox) {
  RunPair();
  boxes->Clear();
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  for (platform::TSpeedButton* b : {T.btUnnoW, T.btUnnoD, T.btUnnoL}) Click(b);
  Corvesta->ShowPage("TabProj");
  Corvesta->ShowPage("TabUnno");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(T.ngUnno->RowCount(), 6);
  for (int r = 0; r < 6; ++r) {
    EXPECT_GT(ValRealOr0(Cell("GxUwI", r)), 50) << r;
    const double d0 = ValRealOr0(Cell("GxUd0", r)), dmax = ValRealOr0(Cell("GxUdMax", r));
    EXPECT_GT(d0, 40) << r;
    EXPECT_GE(dmax, d0 - 1e-6) << r;
    EXPECT_LT(dmax, 100) << r;
    EXPECT_EQ(Cell("GxULIpV", r).empty(), Cell("GxU2Vari", r) == "0") << r;
  }
}

// A result file of a line with no grid point at LAMB nor at its centre (Load DC of
// tests/data/synth/unno_no_grid_point_at_lamb.txt), then "M" and "L": the moments and the centres
// of gravity, which have no reference point, are blank cells with their boxes (they read 0,
// GM 90, LIpV 0.000000); V's zero crossing between its lobes reads the line's 8.08 mA.
TEST_F(UnnoTab, ValuesNotMeasuredAreBlankCells) {
  const std::string file = root->File("Projects/Demo/DC/nogrid.txt");
  ForceFileDir(file);
  {
    std::ifstream in(testsupport::SourceRoot() + "/tests/data/synth/unno_no_grid_point_at_lamb.txt",
                     std::ios::binary);
    std::ofstream(file, std::ios::binary) << in.rdbuf();
  }
  Corvesta->ShowPage("TabProj");
  App->sQuest = "nogrid";
  App->iStep = 1;
  Click(Corvesta->ProjTab().btDC_Load2);
  ASSERT_EQ(LUNNO->Count(), 1) << mwtest::AllBoxes(*boxes);
  boxes->Clear();
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  ASSERT_EQ(T.ngUnno->RowCount(), 1);
  for (platform::TSpeedButton* b : {T.btUnnoM, T.btUnnoL}) Click(b);
  for (const char* c : {"GxULIpV", "GxULImV", "GxUL_IV", "GxUMV1", "GxUMV2", "GxUMI1", "GxU_GM",
                        "GxUBiv", "GxUBqu", "GxU_XI", "GxUML"}) {
    EXPECT_TRUE(Visible(c)) << c;
    EXPECT_EQ(Cell(c, 0), "") << c;
  }
  EXPECT_NEAR(ValRealOr0(Cell("GxULVz", 0)), 8.08, 0.01);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "dl_IpV нач.длина волны профиля задана неверно"_cp))
      << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "VMoment1 нач.длина волны профиля задана неверно"_cp))
      << mwtest::AllBoxes(*boxes);
}

// RUN "sun69", RUN "dia", CALC on the Dialog tab (dia profiles over the five angles), RUN "dia"
// again: the new dia step has one combination and no angles, so the CALC's profiles leave the
// list with one warning naming them (in the run's report), and the Unno tab lists the
// observations.
TEST_F(UnnoTab, ProfilesOfAReplacedStepLeaveTheList) {
  RunQuest("sun69", 10);
  ProgramTest::RunQuest("dia");
  TTabDialog& D = Corvesta->DialogTab();
  Click(D.btCalc);
  D.Jobs.Wait();
  QApplication::processEvents();
  auto count = [](const char* Quest) {
    int32_t n = 0;
    for (int32_t i = 0; i < LUNNO->Count(); ++i) n += LUNNO->Items(i)->QUEST == Quest;
    return n;
  };
  ASSERT_GT(count("dia"), 1) << mwtest::AllBoxes(*boxes);
  boxes->Clear();
  ProgramTest::RunQuest("dia");
  // the run's report (the editor) names them
  std::string report;
  for (const std::string& l : Corvesta->EdTab().MemoEd->Lines()) report += l + "\n";
  EXPECT_NE(report.find("dia.1 KVARI=1,"), std::string::npos) << report;
  EXPECT_EQ(count("dia"), 0);
  EXPECT_EQ(count("sun69"), 10);
  boxes->Clear();
  Corvesta->ShowPage("TabUnno");
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "№ комбинации"_cp)) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(Tab().ngUnno->RowCount(), 10) << mwtest::AllBoxes(*boxes);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(Cell("GxUQuest", r), "sun69") << r;
}

// Append on, RUN "pair" and "sun69": 16 rows. sun69's result file made empty and "Load DC" on the
// Project tab: the box names the missing block, and the table keeps every row and cell (the
// quest's profiles and its steps, whose keys fill the rows' parameter columns).
TEST_F(UnnoTab, AFailedLoadDCKeepsTheTable) {
  Corvesta->ShowPage("TabProj");
  TTabProj& P = Corvesta->ProjTab();
  if (!P.cbAppendRes->Checked()) Click(P.cbAppendRes);
  ASSERT_TRUE(P.cbAppendRes->Checked());
  RunPair();
  RunQuest("sun69", 16);
  auto table = [&] {
    Corvesta->ShowPage("TabUnno");
    TFormCvGrid& g = *Tab().ngUnno;
    std::vector<std::string> rows;
    for (int r = 0; r < g.RowCount(); ++r) {
      std::string row;
      for (int c = 0; c < g.Columns().ColumnCount(); ++c)
        if (g.Columns().Column(c)->Visible()) row += g.CellAt(c, r)->GetAsText() + "|";
      rows.push_back(row);
    }
    return rows;
  };
  const std::vector<std::string> before = table();
  ASSERT_EQ(before.size(), 16u) << mwtest::AllBoxes(*boxes);
  int sun69 = 0;
  for (int r = 0; r < 16; ++r) sun69 += Cell("GxUQuest", r) == "sun69";
  EXPECT_EQ(sun69, 10);
  Corvesta->ShowPage("TabProj");
  const std::string step = P.cbQuestStep->Text();
  ASSERT_EQ(App->sQuest, "sun69");
  ASSERT_FALSE(
      platform::IsRegularFile(FindNoCase(App->sProjDir, "DC/" + App->QuestStepName() + ".txt")));
  const std::string result = FindNoCase(App->sProjDir, "DC/sun69.txt");
  ForceFileDir(result);
  std::ofstream(result, std::ios::binary | std::ios::trunc).close();
  ASSERT_TRUE(platform::IsRegularFile(result)) << result;
  boxes->Clear();
  Click(P.btDC_Load2);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Не найден блок профиля UNNO_PROF №1"_cp))
      << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(P.cbQuestStep->Text(), step);
  EXPECT_EQ(LUNNO->Count(), 16);
  boxes->Clear();
  EXPECT_EQ(table(), before);
  EXPECT_EQ(mwtest::AllBoxes(*boxes), "");
}

TEST_F(UnnoTab, BlurMakesCopiesUnderANewStepAsAJob) {
  RunPair();
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  ASSERT_EQ(T.ngUnno->RowCount(), 6);
  T.edUnnoBlur->SetText("2");
  T.btBlur->Click();
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_EQ(LUNNO->Count(), 12) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(LUNNO->Items(11)->IQ, 2);
  EXPECT_NE(VariCtx().LVARI->GetQuestIQVARI("pair", 2), nullptr);
  // the copies are blurred: a shallower core than their sources
  auto core = [](const TUNNO& U) {
    double m = U.UI[1];
    for (int32_t i = 1; i <= U.NDL; ++i) m = std::min(m, U.UI[i]);
    return m;
  };
  EXPECT_GT(core(*LUNNO->Items(6)), core(*LUNNO->Items(0)));
  // "C" twice: divided, then back
  const double i0 = LUNNO->Items(0)->UI[1];
  T.btNormToCont->Click();
  T.Jobs.Wait();
  QApplication::processEvents();
  T.btNormToCont->Click();
  T.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_NEAR(LUNNO->Items(0)->UI[1], i0, 1e-9 * std::abs(i0));
  // the wrong unit of a blur width converts between mA and km/s at the row's wavelength
  platform::TFormEventArgs sel;
  sel.Col = UnnoColumnIndex("GxUKVari");
  sel.Row = 0;
  T.ngUnnoSelectCell(sel);
  T.cbUnnoBlur->SetItemIndex(1);  // the user picks "mA", types 25, then picks "km/s"
  emit T.cbUnnoBlur->activated(1);
  T.edUnnoBlur->SetText("25");
  T.cbUnnoBlur->SetItemIndex(0);
  emit T.cbUnnoBlur->activated(0);
  QApplication::processEvents();
  EXPECT_NEAR(ValRealOr0(T.edUnnoBlur->Text()), 25 * 299.7924562 / LUNNO->Items(T.RowIdx(0))->LAMB, 1e-4);
}

// "Blur" over the rows of two quests appended one after the other: each quest's copies go under
// its own next step with a variator of their own (its VMA the width), so the tab shown again
// fills every row without a box.
TEST_F(UnnoTab, BlurOverTwoQuestsGivesEachCopyAVariator) {
  Corvesta->ShowPage("TabProj");
  TTabProj& P = Corvesta->ProjTab();
  if (!P.cbAppendRes->Checked()) Click(P.cbAppendRes);
  ASSERT_TRUE(P.cbAppendRes->Checked());
  RunPair();
  ProgramTest::RunQuest("fe6302");
  ASSERT_EQ(LUNNO->Count(), 7) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  ASSERT_EQ(T.ngUnno->RowCount(), 7);
  boxes->Clear();
  T.edUnnoBlur->SetText("10");
  Click(T.btBlur);
  T.Jobs.Wait();
  QApplication::processEvents();
  Corvesta->ShowPage("TabProj");
  Corvesta->ShowPage("TabUnno");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(LUNNO->Count(), 14);
  EXPECT_EQ(T.ngUnno->RowCount(), 14);
  std::map<std::string, int> copies;
  for (int32_t i = 7; i < 14; ++i) {
    const TUNNO& U = *LUNNO->Items(i);
    EXPECT_EQ(U.IQ, 2) << U.QUEST;
    EXPECT_DOUBLE_EQ(U.Vma0, 10) << U.QUEST;
    ++copies[U.QUEST];
  }
  EXPECT_EQ(copies, (std::map<std::string, int>{{"fe6302", 1}, {"pair", 6}}));
  for (const char* q : {"pair", "fe6302"}) {
    TVARIATOR* V = VariCtx().LVARI->GetQuestIQVARI(q, 2);
    ASSERT_NE(V, nullptr) << q;
    EXPECT_EQ(V->NK, VariCtx().LVARI->GetQuestIQVARI(q, 1)->NK) << q;
  }
}

// The probe-layer quest "cfrf" (two field strengths, 46 layer positions each): the RI column's
// response function of each field strength stored in the vector keeper by one job.
TEST_F(UnnoTab, ResponseFunctionsFromTheRIColumn) {
  RunQuest("cfrf", 92);
  Corvesta->ShowPage("TabUnno");
  TTabUnno& T = Tab();
  ASSERT_GT(T.ngUnno->RowCount(), 0);
  // the depths of its split half profiles: no box
  Click(T.btUnnoD);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "UNNO.GetDMax"_cp)) << mwtest::AllBoxes(*boxes);
  Click(T.btUnnoD);
  Click(T.btUnnoDD);
  platform::TFormEventArgs sel;
  sel.Col = UnnoColumnIndex("GxURI");
  sel.Row = 0;
  T.ngUnnoSelectCell(sel);
  EXPECT_EQ(T.edsId->Text(), "RI");
  TLVEMO* keeper = CalcCtx().LVEMO;
  ASSERT_NE(keeper, nullptr);
  const int32_t before = keeper->Count();
  std::vector<std::string> report;
  T.Jobs.ShowReport = [&](const std::string&, const std::vector<std::string>& L) {
    report.insert(report.end(), L.begin(), L.end());
  };
  T.btCFRF->Click();
  T.Jobs.Wait();
  QApplication::processEvents();
  std::string vecs;
  if (auto l = keeper->ReportList())
    for (int i = 0; i < l->Count(); ++i) vecs += (*l)[i] + "\n";
  // the probe heights (FMOD 2) and one function per field strength
  EXPECT_EQ(keeper->Count(), before + 3) << mwtest::AllBoxes(*boxes) << vecs;
  EXPECT_NE(vecs.find("RF_T(X_0.1,M=100)|2|LI=FE6302|#H=0|RI"), std::string::npos) << vecs;
  EXPECT_NE(vecs.find("RF_T(X_0.1,M=100)|2|LI=FE6302|#H=1000|RI"), std::string::npos) << vecs;
  std::string all;
  for (const std::string& l : report) all += l + "\n";
  EXPECT_NE(all.find("CF/RF: RF_T(X_0.1,M=100) (x2)"), std::string::npos) << all;
}

}  // namespace
