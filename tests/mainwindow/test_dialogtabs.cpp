// The VARI, Dialog and Di tabs as a new user meets them, on a fresh copy of the bundled root:
// "pair" RUN and its variator on the VARI tab (combination 5 through the delayed "variK", a key
// added, moved down and deleted, the reports); the demo quest "dia" RUN and its Dialog page
// (rows, observation grid, a track bar moved, AutoCalc's one delayed calculation, the picture
// window's computed and observed curves, one case); the Di tab's "UN to Di", "Fill Lambs",
// "Lams", "Make VARI" and "Run VARI".
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvInf.h"
#include "foundation/cvLit.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabDi.h"
#include "mainwindow/TabDialog.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabVARI.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "synthesis/fit/cvDi.h"
#include "synthesis/profiles/cvLUnno.h"

namespace {

using mwtest::ProgramTest;

class DialogTabs : public ProgramTest {
 protected:
  static std::string Cell(TFormCvGrid* G, const char* Col, int Row) {
    TGxCustomColumn* c = G->ColumnByName(Col);
    return c ? G->CellAt(G->Columns().IndexOf(c), Row)->GetAsText() : std::string();
  }
  static int RowOfKey(TFormCvGrid* G, const char* Col, const std::string& Key) {
    for (int r = 0; r < G->RowCount(); ++r)
      if (Cell(G, Col, r) == Key) return r;
    return -1;
  }
  // Waits until Pred holds (at most Ms).
  template <class P>
  bool WaitFor(P Pred, int Ms) {
    QElapsedTimer t;
    t.start();
    while (!Pred() && t.elapsed() < Ms) QTest::qWait(10);
    return Pred();
  }
  std::string EdTitle() { return Corvesta->EdTab().edFile->Text(); }
  // The editor's page (a job's report lands there).
  std::string EdText() {
    std::string t;
    for (const std::string& l : Corvesta->EdTab().MemoEd->Lines()) t += l + "\n";
    return t;
  }
};

TEST_F(DialogTabs, VariatorBrowserOfThePairQuest) {
  RunQuest("pair");
  Corvesta->ShowPage("TabVARI");
  QApplication::processEvents();
  TTabVARI& T = Corvesta->VARITab();
  EXPECT_EQ(T.cbVARI_Name->Text(), "pair 1");
  EXPECT_EQ(T.lbVARI_N->Caption(), "/ 6");
  const int lin = RowOfKey(T.ngParam, "gxParKey", "#LIN");
  const int h = RowOfKey(T.ngParam, "gxParKey", "#H");
  ASSERT_GE(lin, 0);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Cell(T.ngParam, "gxParN", lin), "2");
  EXPECT_EQ(Cell(T.ngParam, "gxParN", h), "3");

  // K 5: nothing at once, the values of combination 5 after the delay
  T.edVARI_K->SetValue(5);
  QApplication::processEvents();
  EXPECT_EQ(VariCtx().VARI->KIdx == 5, false);
  ASSERT_TRUE(WaitFor([&] { return VariCtx().VARI->KIdx == 5; }, 2500));
  EXPECT_EQ(TrimCtl(Cell(T.ngParam, "gxParVal", lin)), "FE6302");
  EXPECT_EQ(TrimCtl(Cell(T.ngParam, "gxParVal", h)), "1000");
  EXPECT_EQ(Cell(T.ngParam, "gxParI", h), "2");
  // a value index typed into "I": 5 of 3 values gives the third
  platform::TFormEventArgs ed;
  ed.Col = T.ngParam->Columns().IndexOf(T.ngParam->ColumnByName("gxParI"));
  ed.Row = h;
  T.ngParamSelectCell(ed);
  ed.Value = "5";
  T.ngParamAfterEdit(ed);
  EXPECT_EQ(TrimCtl(VariCtx().VARI->GetSK("#H")), "2000");
  EXPECT_EQ(T.edVARI_K->Value(), VariCtx().VARI->KIdx);
  // K 20 and 0 are held to the range
  T.edVARI_K->SetValue(20);
  T.edVARI_KonChange();
  EXPECT_EQ(VariCtx().VARI->KIdx, 6);
  T.edVARI_K->SetValue(0);
  T.edVARI_KonChange();
  EXPECT_EQ(VariCtx().VARI->KIdx, 1);

  // "Add Key" VMA "0 1 2": 18 combinations
  T.edVARINewKey->SetText("VMA");
  T.edVARINewVal->SetText("0 1 2");
  Click(T.btVARIAddKey);
  EXPECT_EQ(T.lbVARI_N->Caption(), "/ 18");
  const int vma = RowOfKey(T.ngParam, "gxParKey", "#VMA");
  ASSERT_GE(vma, 0);
  // "Down" on the #LIN row: it changes places with the next one
  platform::TFormEventArgs sel;
  sel.Col = 4;
  sel.Row = RowOfKey(T.ngParam, "gxParKey", "#LIN");
  T.ngParamSelectCell(sel);
  const std::string next = Cell(T.ngParam, "gxParKey", sel.Row + 1);
  Click(T.btVariKeyDown);
  EXPECT_EQ(Cell(T.ngParam, "gxParKey", sel.Row), next);
  EXPECT_EQ(Cell(T.ngParam, "gxParKey", sel.Row + 1), "#LIN");
  // "Del Key" on #VMA: back to 6
  sel.Row = RowOfKey(T.ngParam, "gxParKey", "#VMA");
  T.ngParamSelectCell(sel);
  Click(T.btVariDelKey);
  EXPECT_EQ(T.lbVARI_N->Caption(), "/ 6");
  EXPECT_LT(RowOfKey(T.ngParam, "gxParKey", "#VMA"), 0);

  // the reports
  Click(T.btVariListPar);
  EXPECT_EQ(EdTitle(), "VARI.ListPars");
  Click(T.btVariListVari);
  EXPECT_EQ(EdTitle(), "VARI.ListVari");
  Click(T.btVariReportDump);
  EXPECT_EQ(EdTitle(), "LVARI.VARI.ReportDump");
  const std::vector<std::string> dump = Corvesta->EdTab().MemoEd->Lines();
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump.front(), "LVARI:---------------");
  // a variator of one parameter is refused
  TVARIATOR one("one", 1);
  one.AddP("#H 0");
  TVARIATOR* kept = VariCtx().VARI;
  VariCtx().VARI = &one;
  boxes->Clear();
  Click(T.btVariListPar);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Список VARI не заполнен"_cp)) << mwtest::AllBoxes(*boxes);
  VariCtx().VARI = kept;
}

// A name typed into the VARI name box and not yet chosen stays while the tab is filled again
// (the step box's delayed refill); once a name is chosen, the box follows the variator shown.
TEST_F(DialogTabs, ANameTypedIntoTheVariatorBoxOutlivesARefill) {
  RunQuest("pair");
  Corvesta->ShowPage("TabVARI");
  QApplication::processEvents();
  TTabVARI& T = Corvesta->VARITab();
  ASSERT_EQ(T.cbVARI_Name->Text(), "pair 1");
  QLineEdit* name = T.cbVARI_Name->lineEdit();
  ASSERT_NE(name, nullptr);
  ASSERT_TRUE(focused::Focus(name));
  name->selectAll();
  ASSERT_TRUE(focused::Keys(name, "pair 9"));
  // the step box stepped: the page is filled again after the delay
  T.edVARI_K->SetValue(3);
  ASSERT_TRUE(WaitFor([&] { return VariCtx().VARI->KIdx == 3; }, 2500));
  QApplication::processEvents();
  EXPECT_EQ(T.cbVARI_Name->Text(), "pair 9");
  EXPECT_EQ(T.lbVARI_Name->Caption(), "pair 1");
  // the name chosen with Enter: the refill writes the box again
  ASSERT_TRUE(focused::Focus(name));
  name->selectAll();
  ASSERT_TRUE(focused::Keys(name, "pair 1"));
  ASSERT_TRUE(focused::Key(name, Qt::Key_Return));
  QApplication::processEvents();
  T.FillVARIPage();
  EXPECT_EQ(T.cbVARI_Name->Text(), "pair 1");
  EXPECT_FALSE(name->isModified());
}

// Showing the VARI tab shows each value without reading it: the use counts in "NUse" and in
// the variator stay as the run left them, however often the tab is shown.
TEST_F(DialogTabs, ShowingTheVARITabCountsNoUse) {
  RunQuest("pair");
  TVARIATOR* V = VariCtx().VARI;
  ASSERT_NE(V, nullptr);
  std::vector<int32_t> uses;
  for (int32_t j = 1; j <= V->Count(); ++j) uses.push_back(V->Rec(j)->NUse);
  TTabVARI& T = Corvesta->VARITab();
  for (int shown = 1; shown <= 3; ++shown) {
    Corvesta->ShowPage("TabVARI");
    QApplication::processEvents();
    ASSERT_EQ(T.ngParam->RowCount(), V->Count());
    for (int32_t j = 1; j <= V->Count(); ++j) {
      const int32_t want = uses[static_cast<size_t>(j - 1)];
      EXPECT_EQ(V->Rec(j)->NUse, want) << V->Rec(j)->Key << " showing " << shown;
      EXPECT_EQ(Cell(T.ngParam, "gxParNUse", j - 1), IntStr(want)) << V->Rec(j)->Key;
    }
    Corvesta->ShowPage("TabEd");
    QApplication::processEvents();
  }
  // the values are shown all the same
  const int lin = RowOfKey(T.ngParam, "gxParKey", "#LIN");
  ASSERT_GE(lin, 0);
  EXPECT_EQ(Cell(T.ngParam, "gxParVal", lin), V->PeekJKS(lin + 1, V->KIdx));
  EXPECT_NE(TrimCtl(Cell(T.ngParam, "gxParVal", lin)), "");
}

TEST_F(DialogTabs, DialogCalculationOfTheDemoQuest) {
  RunQuest("dia");
  ASSERT_EQ(Corvesta->ActivePageName(), "TabDialog") << mwtest::AllBoxes(*boxes);
  TTabDialog& T = Corvesta->DialogTab();
  // the builder's rows: row 1 LGGF, row 2 H on a logarithmic scale; no row 3
  EXPECT_EQ(T.edKey1->Text(), "LGGF");
  auto* key2 = dynamic_cast<platform::TEdit*>(Corvesta->ComponentByName("edKey2"));
  ASSERT_NE(key2, nullptr);
  EXPECT_EQ(key2->Text(), "H");
  EXPECT_EQ(Corvesta->ComponentByName("edKey3"), nullptr);
  EXPECT_EQ(Corvesta->ComponentByName("edkey2"), nullptr);  // exact names only
  auto* t2 = dynamic_cast<platform::TComboBox*>(Corvesta->ComponentByName("cbScalT2"));
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->ItemIndex(), 1);
  EXPECT_EQ(T.cbVARI_Dia->Text(), "dia");
  // the observation grid and its lists
  const int lin = RowOfKey(T.ngVARIobs, "gxVariOKey", "#LIN");
  const int ct = RowOfKey(T.ngVARIobs, "gxVariOKey", "#CTETA");
  ASSERT_GE(lin, 0);
  ASSERT_GE(ct, 0);
  EXPECT_EQ(Cell(T.ngVARIobs, "gxVariOCh", lin), "1");
  EXPECT_EQ(Cell(T.ngVARIobs, "gxVariOCh", ct), "2");
  EXPECT_EQ(T.cbObsVal->ItemCount(), 2);
  EXPECT_EQ(T.cbObsValX->ItemCount(), 5);
  EXPECT_EQ(Cell(T.ngVARIobs, "gxVariOVal", lin), "FE6301");
  // the axis column lists its letters and shows the code's: "V" for #LIN, "X" for #CTETA
  auto* axis = dynamic_cast<TGxListColumn*>(T.ngVARIobs->ColumnByName("gxVariOCh"));
  ASSERT_NE(axis, nullptr);
  ASSERT_EQ(axis->Items().size(), 5u);
  EXPECT_EQ(axis->Items()[0], u" ");
  EXPECT_EQ(axis->Items()[1], u"V");
  EXPECT_EQ(axis->Items()[2], u"X");
  EXPECT_EQ(axis->Items()[3], u"Y");
  EXPECT_EQ(axis->Items()[4], u"T");
  // the bars step by 2 with a tick every 5, the built row's as row 1's
  for (auto* bar : {T.tbKey1, dynamic_cast<platform::TTrackBar*>(Corvesta->ComponentByName("tbKey2"))}) {
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->singleStep(), 2);
    EXPECT_EQ(bar->tickInterval(), 5);
  }
  if (const char* shots = std::getenv("CORVESTA_SHOTS"))
    Corvesta->grab().toImage().save(QString(shots) + "dialog_rows.png");
  // leaving the observation grid recounts the CoPi tab's axes
  Corvesta->COPITab().edCOPInC_P->SetText("7");
  ASSERT_TRUE(focused::Focus(T.ngVARIobs));
  ASSERT_TRUE(focused::Focus(T.edMultN));
  EXPECT_NE(Corvesta->COPITab().edCOPInC_P->Text(), "7");

  // the bar of row 1 (-2 .. 0) moved to 50: the value follows
  T.tbKey1->SetValue(50);
  QApplication::processEvents();
  EXPECT_EQ(T.edVal1->Text(), "-1.000");
  // row 2's value typed: its bar follows on the log scale (1000 on 2..4: 50)
  auto* val2 = dynamic_cast<platform::TEdit*>(Corvesta->ComponentByName("edVal2"));
  auto* bar2 = dynamic_cast<platform::TTrackBar*>(Corvesta->ComponentByName("tbKey2"));
  ASSERT_NE(val2, nullptr);
  ASSERT_NE(bar2, nullptr);
  val2->SetText("100");
  QApplication::processEvents();
  EXPECT_EQ(bar2->Position(), 0);

  // rescaling row 1: "<->" x2 around the bar, a factor that is no number, a bound that is none
  boxes->Clear();
  T.cbScalWN1->SetText("x2");
  T.btScalW1->Click();
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Проблемы с комбо-бокс cbScalWN1!"_cp))
      << mwtest::AllBoxes(*boxes);
  T.cbScalWN1->SetItemIndex(3);
  T.btScalW1->Click();
  EXPECT_EQ(T.edBouL1->Text(), "-3.000");
  EXPECT_EQ(T.edBouR1->Text(), "1.000");
  EXPECT_EQ(T.tbKey1->Position(), 50);
  EXPECT_EQ(T.edVal1->Text(), "-1.000");
  T.btScalN1->Click();
  EXPECT_EQ(T.edBouL1->Text(), "-2.000");
  T.edBouL1->SetText("a");
  boxes->Clear();
  T.tbKey1->SetValue(60);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "не число в поле левой границы"_cp))
      << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.edVal1->Text(), "-1.000");
  T.edBouL1->SetText("-2.000");
  T.tbKey1->SetValue(50);

  // AutoCalc on: several quick moves, one calculation 201 ms after the last
  T.cbAutoCalc->SetChecked(true);
  const int before = T.CalcsDrawn;
  for (int p : {40, 45, 50}) {
    T.tbKey1->SetValue(p);
    QApplication::processEvents();
  }
  ASSERT_TRUE(WaitFor([&] { return T.CalcsDrawn > before && !T.Jobs.Busy(); }, 60000))
      << mwtest::AllBoxes(*boxes) << EdText();
  QTest::qWait(400);
  T.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_EQ(T.CalcsDrawn, before + 1) << mwtest::AllBoxes(*boxes);
  T.cbAutoCalc->SetChecked(false);
  // five cases, profiles and the second row
  EXPECT_EQ(T.LastCalc.NCases, 5);
  EXPECT_TRUE(T.LastCalc.TwoRows);
  ASSERT_NE(PLOTTER, nullptr);
  const std::string x1 = T.cbObsValX->Item(0);
  EXPECT_GT(PLOTTER->FindPicByTitle("dia FE6301 " + x1), 0);
  EXPECT_GT(PLOTTER->FindPicByTitle("sun69 FE6301 " + x1), 0);
  EXPECT_GT(PLOTTER->FindPicByTitle("Bisect dia FE6301 " + x1), 0);
  // computed black, observed blue
  const TOneGraph* computed = PLOTTER->Graph(PLOTTER->FindPicByTitle("dia FE6301 " + x1));
  const TOneGraph* observed = PLOTTER->Graph(PLOTTER->FindPicByTitle("sun69 FE6301 " + x1));
  ASSERT_NE(computed, nullptr);
  ASSERT_NE(observed, nullptr);
  EXPECT_EQ(computed->Color1, 0u);
  EXPECT_NE(observed->Color1, computed->Color1);

  // "1" down with item 3: one case, the third angle
  T.cbObsValX->SetItemIndex(2);
  T.sbMultiPar1->SetDown(true);
  T.sbMultiPar1Click({});
  EXPECT_EQ(Cell(T.ngVARIobs, "gxVariOK", ct), "3");
  Click(T.btCalc);
  T.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_EQ(T.LastCalc.NCases, 1);
  ASSERT_FALSE(T.LastCalc.Graphs.empty());
  EXPECT_EQ(T.LastCalc.Graphs.front().Title, "dia FE6301 " + T.cbObsValX->Item(2));
}

// "CALC" naming a quest the variator list does not hold ("dia" before it was ever RUN): the
// job fails with the message, in the panel and the report; nothing says it was done.
TEST_F(DialogTabs, CalcOnAMissingQuestFailsWithItsMessage) {
  RunQuest("pair");
  Corvesta->ShowPage("TabDialog");
  QApplication::processEvents();
  TTabDialog& T = Corvesta->DialogTab();
  T.cbVARI_Dia->SetText("dia");
  const int drawn = T.CalcsDrawn;
  Click(T.btCalc);
  T.Jobs.Wait();
  QApplication::processEvents();
  const TInfField* um = App->Inf->FindFld("UM");
  ASSERT_TRUE(um && um->Log);
  const std::string panel = um->Log->StoredText();
  EXPECT_NE(panel.find("CALC: ошибка"_cp), std::string::npos) << panel;
  EXPECT_NE(panel.find("нет квеста <dia>"_cp), std::string::npos) << panel;
  EXPECT_EQ(panel.find("выполнено"_cp), std::string::npos) << panel;
  EXPECT_EQ(T.CalcsDrawn, drawn);
  // the report in the editor names the quest too
  EXPECT_NE(EdText().find("нет квеста <dia>"_cp), std::string::npos) << EdText();
}

TEST_F(DialogTabs, DiSetUpFromTheProfileList) {
  // profiles of one observed point ("P1" of the observations "sun69") in two lines
  testsupport::WriteFile(App->sProjDir + "ONE/unobs.DAT",
                         "#QUESTObs sun69 #\n#sObs P1 #\n#MOD T HSRA=#\n#MOD_ROOT APP #\n"
                         "#MOD_DIR MODS #\n#LIN FE6301 FE6302 #\n#NLAM 11 #\n#DLK 100 #\n"
                         "#A_OPT 46_04 #\n#OPACITY LANDI #\n#KZWAAN 0 #\n#H 0 #\n#GM 0 #\n"
                         "#XI 0 #\n#VD 0 #\n#VMI 1 #\n#RUN CONT #\n");
  RunQuest("unobs");
  ASSERT_EQ(LUNNO->Count(), 2) << mwtest::AllBoxes(*boxes) << EdText();
  Corvesta->ShowPage("TabDi");
  QApplication::processEvents();
  TTabDi& T = Corvesta->DiTab();
  // the first click only fills the observation quests, the second takes cases and spans
  Click(T.btUNtoDi);
  ASSERT_EQ(T.cbObsQuests->ItemCount(), 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.cbObsQuests->Text(), "sun69");
  EXPECT_EQ(Di().nCase, 0);
  Click(T.btUNtoDi);
  EXPECT_EQ(Di().nCase, 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Di().nLams, 2);
  EXPECT_EQ(T.ngCases->RowCount(), 1);
  EXPECT_EQ(Cell(T.ngCases, "gxObsName", 0), "P1") << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(T.ngDiLams->RowCount(), 2);
  // "Lams" without a row chosen
  boxes->Clear();
  Click(T.btDiLamsRep);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "не выбрана строка"_cp)) << mwtest::AllBoxes(*boxes);
  // "Fill Lambs": the first span +-300 mA around FE6301 in 10 mA steps, the second unchecked
  auto set = [&](const char* Col, int Row, const std::string& Text) {
    T.ngDiLams->CellAt(T.ngDiLams->Columns().IndexOf(T.ngDiLams->ColumnByName(Col)), Row)
        ->SetAsText(Text);
  };
  set("gxMainLine", 0, "FE6301");
  set("gxla1", 0, "-300");
  set("gxla2", 0, "300");
  set("gxdL", 0, "10");
  T.ngDiLams->CellAt(0, 1)->SetAsBoolean(false);
  Click(T.btDiFillALam);
  EXPECT_EQ(Di().Span(1).nL, 61) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Di().Span(1).KL, 1);
  EXPECT_EQ(Cell(T.ngDiLams, "gxnL", 0), "61");
  platform::TFormEventArgs sel;
  sel.Col = 1;
  sel.Row = 0;
  T.ngDiLamsSelectCell(sel);
  Click(T.btDiLamsRep);
  EXPECT_EQ(EdTitle(), "Список длин волн"_cp);
  // a bad model edit keeps the old value and warns
  boxes->Clear();
  const double h0 = Di().Mod(1).H_0;
  T.ed_H0->SetText("1,5");
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "не является числом"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Di().Mod(1).H_0, h0);
  T.ed_H0->SetText("500");
  EXPECT_EQ(Di().Mod(1).H_0, 500);
  // shares 30 + 20 leave 50 for the first model
  T.ed_ModP2->SetText("30");
  T.ed_ModP3->SetText("20");
  EXPECT_EQ(T.ed_ModP1->Text(), "50");
  EXPECT_EQ(Di().Mod(1).PART, 50);
  // "Make VARI" (with the line report) and "Run VARI": the page of the run's text results
  T.edRepLines->SetChecked(true);
  Click(T.btCalcDi);
  ASSERT_NE(VariCtx().VARI, nullptr);
  EXPECT_EQ(VariCtx().VARI->QUEST, "Di_calc");
  Click(T.btRunVARI);
  T.Jobs.Wait();
  QApplication::processEvents();
  EXPECT_EQ(EdTitle(), "Di PlayVARI Report") << mwtest::AllBoxes(*boxes);
}

// The spans are the Di tab's: "UN to Di" takes them from the profile list (the lines FE6301
// and FE6302 with their grids), the demo quest "di" RUN after it sets their bounds and steps and
// leaves their lines, centres and wavelengths alone; "Fill Lambs" makes the grids over the new
// bounds and "Make VARI" writes the spans' lines.
TEST_F(DialogTabs, RunDiLeavesTheSpansTheTabFilled) {
  testsupport::WriteFile(App->sProjDir + "ONE/unobs.DAT",
                         "#QUESTObs sun69 #\n#sObs P1 #\n#MOD T HSRA=#\n#MOD_ROOT APP #\n"
                         "#MOD_DIR MODS #\n#LIN FE6301 FE6302 #\n#NLAM 11 #\n#DLK 100 #\n"
                         "#A_OPT 46_04 #\n#OPACITY LANDI #\n#KZWAAN 0 #\n#H 0 #\n#GM 0 #\n"
                         "#XI 0 #\n#VD 0 #\n#VMI 1 #\n#RUN CONT #\n");
  RunQuest("unobs");
  ASSERT_EQ(LUNNO->Count(), 2) << mwtest::AllBoxes(*boxes) << EdText();
  Corvesta->ShowPage("TabDi");
  QApplication::processEvents();
  TTabDi& T = Corvesta->DiTab();
  Click(T.btUNtoDi);
  Click(T.btUNtoDi);
  ASSERT_EQ(Di().nLams, 2) << mwtest::AllBoxes(*boxes);
  const TDiLamSpan before[2] = {Di().Span(1), Di().Span(2)};
  EXPECT_EQ(before[0].LIN, "FE6301");
  EXPECT_EQ(before[1].LIN, "FE6302");
  EXPECT_EQ(before[0].nL, 11);
  RunQuest("di");
  ASSERT_EQ(Di().nLin, 2) << mwtest::AllBoxes(*boxes) << EdText();
  ASSERT_EQ(Di().nLams, 2);
  for (int n = 1; n <= 2; ++n) {
    const TDiLamSpan& s = Di().Span(n);
    const TDiLamSpan& b = before[n - 1];
    EXPECT_EQ(s.LIN, b.LIN) << n;
    EXPECT_EQ(s.MainLine, b.MainLine) << n;
    EXPECT_EQ(s.LAMB, b.LAMB) << n;
    EXPECT_EQ(s.Lams, b.Lams) << n;
    EXPECT_EQ(s.nL, b.nL) << n;
  }
  Corvesta->ShowPage("TabDi");
  QApplication::processEvents();
  ASSERT_EQ(T.ngDiLams->RowCount(), 2);
  EXPECT_EQ(Cell(T.ngDiLams, "gxnL", 0), "11");
  EXPECT_EQ(TrimCtl(Cell(T.ngDiLams, "gxla1", 0)), "6301.3");
  EXPECT_EQ(TrimCtl(Cell(T.ngDiLams, "gxla2", 1)), "6302.7");
  // "Fill Lambs" over the quest's bounds in its 10 mA steps
  boxes->Clear();
  Click(T.btDiFillALam);
  EXPECT_EQ(Cell(T.ngDiLams, "gxnL", 0), "41") << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Cell(T.ngDiLams, "gxnL", 1), "41");
  EXPECT_EQ(Di().Span(1).LIN, "FE6301");
  EXPECT_EQ(Di().Span(1).LAMB, before[0].LAMB);
  Click(T.btCalcDi);
  ASSERT_NE(VariCtx().VARI, nullptr);
  EXPECT_EQ(mwtest::AllBoxes(*boxes), "");
  std::string vari;
  if (auto all = VariCtx().VARI->CtrlTextAll())
    for (int i = 0; i < all->Count(); ++i) vari += (*all)[i] + "\n";
  const size_t lin = vari.find("#LIN ");
  ASSERT_NE(lin, std::string::npos) << vari;
  const std::string linText = vari.substr(lin, vari.find('#', lin + 1) - lin);
  EXPECT_NE(linText.find("FE6301"), std::string::npos) << vari;
  EXPECT_NE(linText.find("FE6302"), std::string::npos) << vari;
}

class DialogTabsNoDefault : public DialogTabs {
 protected:
  void PrepareRoot(mwtest::TRootCopy& R) override {
    std::filesystem::remove(R.File("ONE/Default.DAT"));
  }
};

// "Make VARI" without "ONE\Default.DAT": the message, and the working variator stays.
TEST_F(DialogTabsNoDefault, MakeVariKeepsTheVariatorWithoutTheDefaultFile) {
  RunQuest("pair");
  TVARIATOR* before = VariCtx().VARI;
  ASSERT_NE(before, nullptr);
  boxes->Clear();
  Click(Corvesta->DiTab().btCalcDi);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "не найден!"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(VariCtx().VARI, before);
}

}  // namespace
