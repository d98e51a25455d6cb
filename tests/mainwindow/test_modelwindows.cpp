// The model-vector windows when vectors come and go: the temperature window opened on HSRA's T
// (the demo quest fe6302 RUN, FMOD 1 ticked on the VEMO tab, "T..") shows the model's name
// whole, outlives the deletion of its model ("DelM") with every control, and works on the
// vector a second RUN makes; a curve point moved with "R" and "A" down keeps the old values as a
// copy in the keeper; the Dialog tab's showing makes the view calibration measure its picture,
// and "CALC by CURV" draws in the picture tool's line style.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/FocusedInput.h"
#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabDialog.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabVEMO.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "platform/qt/FormControls.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPlotHost.h"
#include "plotting/qt/cvPictWindows.h"
#include "synthesis/profiles/cvLUnno.h"

namespace {

using mwtest::ProgramTest;

class ModelWindows : public ProgramTest {
 protected:
  TTabVEMO& V() { return Corvesta->VEMOTab(); }
  int Col(TFormCvGrid* G, const char* Name) { return G->Columns().IndexOf(G->ColumnByName(Name)); }
  std::string Cell(TFormCvGrid* G, const char* C, int R) { return G->CellAt(Col(G, C), R)->GetAsText(); }
  // The VEMO table's row of HSRA's vector Name on grid F (-1 when none).
  int Row(const std::string& Name, int F) {
    TFormCvGrid* G = V().ngVEMO;
    for (int r = 0; r < G->RowCount(); ++r)
      if (Cell(G, "GxVEMOName", r) == Name && Cell(G, "GxVFMOD", r) == IntStr(F) &&
          Cell(G, "GxModel", r) == "HSRA")
        return r;
    return -1;
  }
  // A selector row of the VEMO tab switched on or off as the user ticks it.
  void Tick(TFormCvGrid* G, const char* OnCol, int R, bool On,
            void (TTabVEMO::*After)(TSender)) {
    G->CellAt(Col(G, OnCol), R)->SetAsBoolean(On);
    platform::TFormEventArgs E;
    E.Col = Col(G, OnCol);
    E.Row = R;
    (V().*After)(E);
    QApplication::processEvents();
  }
  void RunFe6302() {
    TTabProj& P = Corvesta->ProjTab();
    Corvesta->ShowPage("TabProj");
    int i = 0;
    while (i < P.cbQuestName->ItemCount() && P.cbQuestName->Item(i) != "fe6302") ++i;
    ASSERT_LT(i, P.cbQuestName->ItemCount());
    P.cbQuestName->SetItemIndex(i);
    emit P.cbQuestName->activated(i);
    QApplication::processEvents();
    P.Jobs.ShowReport = [](const std::string&, const std::vector<std::string>&) {};
    Click(P.btRUN);
    P.Jobs.Wait();
    QApplication::processEvents();
    ASSERT_GE(LUNNO->Count(), 1) << mwtest::AllBoxes(*boxes);
  }
  // Typed into the wavelength box as a user types (each key its own change).
  void TypeLamb(const std::string& Text) {
    QLineEdit* E = FTAnalize->cbQLamb->lineEdit();
    ASSERT_NE(E, nullptr);
    E->clear();
    focused::Keys(E, QString::fromStdString(Text));
    QApplication::processEvents();
  }
  // No box of the read-freed-memory kind, and no error report.
  void NoStaleBoxes() {
    for (const std::string& bad : {std::string("FMOD=0"), std::string("basic_string"),
                                   "сообщает об ошибке"_cp})
      EXPECT_FALSE(mwtest::BoxShown(*boxes, bad)) << bad << "\n" << mwtest::AllBoxes(*boxes);
  }
};

// The issue's steps: RUN fe6302; on the VEMO tab FMOD 1 ticked, HSRA's T row, "T.."; HSRA on
// and "DelM"; every control of the window used; RUN again; 0.01 into the continuum's delta and
// Return. The window keeps the model's name whole throughout.
TEST_F(ModelWindows, TemperatureWindowOutlivesItsVectorAndFindsItAgain) {
  Corvesta->resize(1200, 900);
  RunFe6302();
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  Tick(V().ngFMOD, "GxFMODQ", 1, true, &TTabVEMO::ngFMODAfterEdit);
  const int rt = Row("T", 1);
  ASSERT_GE(rt, 0) << mwtest::AllBoxes(*boxes);
  V().ngVEMO->SelectRow(rt);
  Click(V().btTAnalize);
  ASSERT_TRUE(FTAnalize && FTAnalize->isVisible()) << mwtest::AllBoxes(*boxes);
  TFTAnalize& W = *FTAnalize;
  W.raise();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&W, 30000)) << "the window is not on the screen";
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  // the model's name and grid whole on the screen
  for (platform::TLabel* L : {W.LModName, W.LFMOD}) {
    EXPECT_TRUE(L->isVisible());
    EXPECT_TRUE(platform::CutText(L).isEmpty()) << L->objectName().toStdString();
    EXPECT_GE(L->contentsRect().width(), L->fontMetrics().horizontalAdvance(L->text()))
        << L->objectName().toStdString();
  }
  EXPECT_EQ(W.LModName->Caption(), "HSRA");
  EXPECT_EQ(W.LFMOD->Caption(), "1");
  mwtest::Shot("tanalize-model-name");
  const double teff = ValRealOr0(W.edTEff->Text());
  ASSERT_GT(teff, 5000) << mwtest::AllBoxes(*boxes);

  // HSRA's vectors deleted with the window open
  TFormCvGrid* mods = V().ngMod;
  for (int r = 0; r < mods->RowCount(); ++r)
    Tick(mods, "GxModQ", r, Cell(mods, "GxModName", r) == "HSRA", &TTabVEMO::ngModAfterEdit);
  Click(V().btVEMODELClear);
  ASSERT_FALSE(Keeper().HasMod("HSRA"));
  ASSERT_EQ(Keeper().FindVeMo("T", "HSRA", "", 1), nullptr);
  boxes->Clear();

  // every control: what it leaves and what it says
  const std::string gone = "Вектор модели не найден в LVEMO! MOD=HSRA NAME=T SID=<> FMOD=1"_cp;
  struct TUse {
    const char* Control;
    std::function<void()> Do;
    bool Says;  // the vector's absence
  };
  const TUse uses[] = {
      {"cbQLamb", [&] { TypeLamb("6302.5"); }, true},
      {"cbQLamb again", [&] { TypeLamb("6302.494"); }, false},  // said once per loss
      {"btSetTC", [&] { Click(W.btSetTC); }, false},
      {"btCALC_byTeff", [&] { W.edQTeff->SetText("6000"); Click(W.btCALC_byTeff); }, true},
      {"btCALC_byCONT", [&] { W.edQCONT->SetText("1E-5"); Click(W.btCALC_byCONT); }, true},
      {"btVEMOReturn", [&] { W.edC_dTETA->SetText("0.01"); Click(W.btVEMOReturn); }, true},
  };
  for (const TUse& u : uses) {
    boxes->Clear();
    const std::string t0 = W.edT_dTETA->Text();
    u.Do();
    EXPECT_FALSE(Corvesta->Jobs.Busy()) << u.Control;
    EXPECT_EQ(mwtest::BoxShown(*boxes, gone), u.Says) << u.Control << "\n" << mwtest::AllBoxes(*boxes);
    NoStaleBoxes();
    // the key's names stay, the vector's values are gone, nothing computed
    EXPECT_EQ(W.LModName->Caption(), "HSRA") << u.Control;
    EXPECT_EQ(W.LFMOD->Caption(), "1") << u.Control;
    EXPECT_EQ(W.edVEMOName->Text(), "T") << u.Control;
    EXPECT_EQ(W.edTEff->Text(), "") << u.Control;
    EXPECT_EQ(W.edCont->Text(), "") << u.Control;
    EXPECT_EQ(W.edVEMOTime->Text(), "") << u.Control;
    EXPECT_EQ(W.edT_dTETA->Text(), t0) << u.Control;
  }
  EXPECT_EQ(Keeper().FindVeMo("T", "HSRA", "", 1), nullptr);

  // RUN again: the window finds the new vector by its key
  boxes->Clear();
  RunFe6302();
  TVEMO* T = Keeper().FindVeMo("T", "HSRA", "", 1);
  ASSERT_NE(T, nullptr);
  W.cbQLamb->SetItemIndex(0);
  emit W.cbQLamb->activated(0);
  QApplication::processEvents();
  EXPECT_NEAR(ValRealOr0(W.edTEff->Text()), teff, 1e-3) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(W.edVEMOKEd->Text(), IntStr(T->KEd));
  const TARe before = T->A;
  W.edC_dTETA->SetText("0.01");
  Click(W.btVEMOReturn);
  Corvesta->Jobs.Wait();
  QApplication::processEvents();
  NoStaleBoxes();
  EXPECT_FALSE(mwtest::BoxShown(*boxes, gone)) << mwtest::AllBoxes(*boxes);
  T = Keeper().FindVeMo("T", "HSRA", "", 1);
  ASSERT_NE(T, nullptr);
  for (int32_t i = 1; i <= T->N; i += 17)
    EXPECT_NEAR(T->A[static_cast<size_t>(i)],
                5039.9345841032444118 / (5039.9345841032444118 / before[static_cast<size_t>(i)] + 0.01),
                1e-9 * before[static_cast<size_t>(i)])
        << i;
  EXPECT_EQ(W.edVEMOKEd->Text(), "2");
  EXPECT_LT(ValRealOr0(W.edTEff->Text()), teff - 20);
  mwtest::Shot("tanalize-after-return");
  W.hide();
  LUNNO->Clear();
}

// A point of T moved down with the Graf tab's "D" ("Hit point") after T was drawn against X:
// with "R" and "A" down the keeper gains a copy of T holding its old values, with "A" up it
// does not; T takes the moved curve either way.
TEST_F(ModelWindows, APointMoveWithAAddsACopyOfTheOldVector) {
  Corvesta->resize(1200, 900);
  Corvesta->ShowPage("TabModels");
  TTabModels& M = Corvesta->ModelsTab();
  M.Jobs.Wait();
  M.cbModNam->SetText("HSRA");
  Click(M.btVeMoLoad);
  M.Jobs.Wait();
  ASSERT_TRUE(Keeper().HasMod("HSRA")) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  const int rx = Row("X", 0), rt = Row("T", 0);
  ASSERT_GE(rx, 0);
  ASSERT_GE(rt, 0);
  for (int r = 0; r < V().ngVEMO->RowCount(); ++r)
    V().ngVEMO->CellAt(Col(V().ngVEMO, "GxVEMOQ"), r)->SetAsBoolean(r == rx || r == rt);
  Click(V().btPicVEMO);
  TVEMO* t = Keeper().FindVeMo("T", "HSRA", "", 0);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(PLOTTER && FPict) << mwtest::AllBoxes(*boxes);
  TTabGraf& G = Corvesta->GrafTab();
  G.cbMoveKind->SetItemIndex(2);  // "Hit point"
  V().btReturnVEMO->SetDown(true);

  struct TCase {
    bool A;
    int Copies;  // added to the keeper
  };
  for (const TCase c : {TCase{true, 1}, TCase{false, 0}}) {
    V().btVEMOReplace->SetDown(c.A);
    const int n = PLOTTER->FindPicByTitle(t->FullName());
    ASSERT_GT(n, 0);
    PLOTTER->SetCurPic(n);
    TOneGraph& g = *PLOTTER->Graph(n);
    g.IA = 10;
    g.IAUsed = true;
    PLOTTER->WorldWinXY = TPointRe{g.AX[10], g.AY[10]};
    const TARe old = t->A;
    const int32_t count = Keeper().Count();
    G.btPushD->Click();
    QApplication::processEvents();
    ASSERT_NE(t->A[10], old[10]) << "A=" << c.A << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(t->KEd, 2);
    EXPECT_EQ(Keeper().Count(), count + c.Copies) << "A=" << c.A;
    // the copy: a vector of T's key holding the values before the move
    int copies = 0;
    for (int32_t i = 0; i < Keeper().Count(); ++i) {
      const TVEMO* v = Keeper().Items(i);
      if (v != t && v->sId == t->sId && v->VESrc == t && v->A == old) ++copies;
    }
    EXPECT_EQ(copies, c.Copies) << "A=" << c.A;
    // calculations and the window keep finding the edited vector by its key
    EXPECT_EQ(Keeper().FindVeMo("T", "HSRA", "", 0), t);
    EXPECT_EQ(V().EditedVectors.ByFullName(Keeper(), t->FullName()), t);
  }
  // the table shows the copy 601 ms later
  auto rows = [&] {
    int n = 0;
    for (int r = 0; r < V().ngVEMO->RowCount(); ++r)
      n += Cell(V().ngVEMO, "GxVEMOName", r) == "T" && Cell(V().ngVEMO, "GxModel", r) == "HSRA" &&
           Cell(V().ngVEMO, "GxVFMOD", r) == "0";
    return n;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return rows() == 2; }, 30000)) << rows() << " rows of T";
  Click(V().btVEMODELClear);
}

// The Dialog tab shown: the view calibration measures ImageDialog (the CoPi tab's view in
// pixels follows its size at the field of view in percent) and the screen's size is read again.
TEST_F(ModelWindows, DialogTabCalibratesTheViewOnItsPicture) {
  Corvesta->resize(1200, 900);
  TTabCOPI& C = Corvesta->COPITab();
  QWidget* dia = Corvesta->ControlAs<QWidget>("ImageDialog");
  ASSERT_NE(dia, nullptr);
  for (const char* ox : {"100", "50"}) {
    Corvesta->ShowPage("TabCORA");
    QApplication::processEvents();
    ASSERT_EQ(Corvesta->ViewImageName, "ImageCORA");
    C.edScreen_PX->SetText("1");
    C.edView_OX->SetText(ox);
    C.edView_OY->SetText(ox);
    Corvesta->ShowPage("TabDialog");
    QApplication::processEvents();
    EXPECT_EQ(Corvesta->ViewImageName, "ImageDialog") << ox;
    EXPECT_EQ(C.edScreen_PX->Text(), IntStr(QGuiApplication::primaryScreen()->size().width())) << ox;
    const double f = ValRealOr0(ox) / 100;
    EXPECT_EQ(C.edView_PX->Text(), IntStr(static_cast<int>(std::lround(dia->width() * f))))
        << ox << " " << dia->width();
    EXPECT_EQ(C.edView_PY->Text(), IntStr(static_cast<int>(std::lround(dia->height() * f))))
        << ox << " " << dia->height();
  }
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// "CALC by CURV" after "CALC" on the demo quest "dia": the computed profile in the line style the
// picture tool shows (its line-style box), not the fixed black line of "CALC".
TEST_F(ModelWindows, CalcByCurvDrawsInTheToolsLineStyle) {
  RunQuest("dia");
  ASSERT_EQ(Corvesta->ActivePageName(), "TabDialog") << mwtest::AllBoxes(*boxes);
  TTabDialog& T = Corvesta->DialogTab();
  T.cbObsValX->SetItemIndex(0);
  T.sbMultiPar1->SetDown(true);
  T.sbMultiPar1Click({});
  Click(T.btCalc);
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_FALSE(T.LastCalc.Graphs.empty()) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(T.LastCalc.Graphs.front().Line, "-.K");
  ASSERT_TRUE(PLOTTER && PLOTTER->Tools);
  for (const char* style : {"-.R", "=.G"}) {
    PLOTTER->Tools->ToolSet({{"edLineStyle", style}});
    ASSERT_EQ(PLOTTER->Tools->ToolGet("edLineStyle"), style);
    const int before = T.CalcsDrawn;
    Click(T.btCalcByCurv);
    T.Jobs.Wait();
    QApplication::processEvents();
    ASSERT_EQ(T.CalcsDrawn, before + 1) << style << mwtest::AllBoxes(*boxes);
    ASSERT_FALSE(T.LastCalc.Graphs.empty());
    const TDiaGraph& g = T.LastCalc.Graphs.front();
    EXPECT_EQ(g.Line, style);
    const int n = PLOTTER->FindPicByTitle(g.Title);
    ASSERT_GT(n, 0);
    EXPECT_NE(PLOTTER->Graph(n)->Color1, 0u) << style;  // not the black of "CALC"
  }
  LUNNO->Clear();
}

}  // namespace
