// The Models and VEMO tabs on a fresh copy of the bundled root, as a new user meets them: the
// model files registered in the table of models, HSRA loaded and its temperature drawn over the
// depth scale X, the mouse read back, the working vectors and a clone by the edit script; then
// the VEMO table: a height calculated, the marked vectors reported in their "Order", T drawn
// against X for editing, a point moved with "R" down (the row refills 601 ms later), the
// temperature window and the three deletes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <string>
#include <vector>

#include "app/cvApp.h"
#include "app/cvDirs.h"
#include "platform/FileErr.h"
#include "mainwindow/TabEd.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "grid/cvGxPlays.h"
#include "grid/cvGxNum.h"
#include "grid/qt/cvGxForm.h"
#include "grid/qt/cvGxGrid.h"
#include "linedata/cvDM.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/TabVEMO.h"
#include "mainwindow/support/HeldJobs.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "support/FocusedInput.h"
#include "synthesis/drivers/cvProjRuns.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace {

using mwtest::ProgramTest;

class VemoTabs : public ProgramTest {
 protected:
  TTabModels& M() { return Corvesta->ModelsTab(); }
  TTabVEMO& V() { return Corvesta->VEMOTab(); }
  // HSRA loaded on the Models tab (its job waited for), then the VEMO tab shown.
  void LoadHSRAOnVEMO() {
    Corvesta->resize(1200, 900);
    Corvesta->ShowPage("TabModels");
    M().Jobs.Wait();
    QApplication::processEvents();
    M().cbModNam->SetText("HSRA");
    Click(M().btVeMoLoad);
    M().Jobs.Wait();
    ASSERT_TRUE(Keeper().HasMod("HSRA")) << mwtest::AllBoxes(*boxes);
    Corvesta->ShowPage("TabVEMO");
    QApplication::processEvents();
  }
  // Chooses the item with that text (trimmed) as a user does.
  void Choose(platform::TComboBox* C, const std::string& Text) {
    int i = 0;
    while (i < C->ItemCount() && TrimCtl(C->Item(i)) != Text) ++i;
    ASSERT_LT(i, C->ItemCount()) << Text;
    C->SetItemIndex(i);
    emit C->activated(i);
    QApplication::processEvents();
  }
  int Row(const std::string& Name, int F = 0) {
    for (int r = 0; r < V().ngVEMO->RowCount(); ++r)
      if (Cell("GxVEMOName", r) == Name && Cell("GxVFMOD", r) == IntStr(F) &&
          Cell("GxModel", r) == "HSRA")
        return r;
    return -1;
  }
  std::string Cell(const char* Col, int R) {
    TFormCvGrid* G = V().ngVEMO;
    return G->CellAt(G->Columns().IndexOf(G->ColumnByName(Col)), R)->GetAsText();
  }
  static bool CellOn(TFormCvGrid* G, const char* Col, int R) {
    return G->CellAt(G->Columns().IndexOf(G->ColumnByName(Col)), R)->GetAsBoolean();
  }
  void SetCell(const char* Col, int R, const std::string& T) {
    TFormCvGrid* G = V().ngVEMO;
    const int c = G->Columns().IndexOf(G->ColumnByName(Col));
    G->CellAt(c, R)->SetAsText(T);
    platform::TFormEventArgs E;
    E.Col = c;
    E.Row = R;
    V().ngVEMOAfterEdit(E);
  }
  void Mark(const std::vector<int>& Rows) {
    TFormCvGrid* G = V().ngVEMO;
    const int c = G->Columns().IndexOf(G->ColumnByName("GxVEMOQ"));
    for (int r = 0; r < G->RowCount(); ++r)
      G->CellAt(c, r)->SetAsBoolean(std::find(Rows.begin(), Rows.end(), r) != Rows.end());
  }
  std::vector<std::string> EdLines() { return Corvesta->EdTab().MemoEd->Lines(); }
  // The table's shown cells of those columns whose drawn text is wider than the column (drawn
  // 2 pixels in at each side), "" when all fit.
  std::string CutCells(std::initializer_list<const char*> Cols) {
    TFormCvGrid* G = V().ngVEMO;
    std::string r;
    for (const char* n : Cols) {
      TGxCustomColumn* c = G->ColumnByName(n);
      if (!c->Visible()) {
        r += std::string(n) + " hidden; ";
        continue;
      }
      const QFontMetrics fm(GxQFont(c->Font()));
      for (int row = 0; row < G->RowCount(); ++row) {
        WideString w;
        G->GetDrawText(c->Index(), row, w);
        const std::string t = gx::A(w);
        if (fm.horizontalAdvance(QString::fromStdString(t)) + 4 > c->Width())
          r += std::string(n) + "[" + std::to_string(row) + "] <" + t + "> in " +
               std::to_string(c->Width()) + " px; ";
      }
    }
    return r;
  }
  // A cell's centre in the grid's viewport (scrolled into view), clicked.
  void ClickCell(TFormCvGrid* G, const char* Col, int R) {
    ASSERT_TRUE(G->isVisible()) << G->objectName().toStdString();
    G->ScrollRowIntoView(R);
    G->ScrollColumnIntoView(G->ColumnByName(Col)->Index());
    TGxCustomColumn* col = G->ColumnByName(Col);
    TGxRect c = G->GetCellRect(col->Index(), R);
    // a check box cell takes a click on its box
    if (dynamic_cast<TGxCheckBoxColumn*>(col)) c = CheckBoxRect(col, c);
    focused::Click(G->viewport(), Qt::LeftButton, {},
                   QPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
    QApplication::processEvents();
  }
  // A cell of the table: clicked (its editor opens), the text typed over, Enter.
  void TypeInto(TFormCvGrid* G, const char* Col, int R, const QString& Text) {
    ClickCell(G, Col, R);
    TGxCustomEdit* e = G->Editor();
    ASSERT_TRUE(e && e->isVisible()) << Col;
    e->selectAll();
    focused::Keys(e, Text);
    focused::Key(e, Qt::Key_Return);
    QApplication::processEvents();
  }
  int WhitePixels() {
    const QImage& img = M().ImageMod->Picture();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    return n;
  }
};

// The file buttons of the vectors' shared files: the VEMO tab's four open the files their hints
// name (written at the tab's first showing), the Models tab's "Scale", without a hint, the one
// its help keyword names in the table of working files.
TEST_F(VemoTabs, FileButtonsOpenTheSharedVectorFiles) {
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  const char* shots = std::getenv("CORVESTA_SHOTS");
  if (shots) Corvesta->grab().toImage().save(QString(shots) + "vemo_filebuttons.png");
  const struct {
    platform::TBitBtn* B;
    const char* Caption;
    const char* Func;
  } rows[] = {{V().btVEMO, "Phys", "VEMO"},
              {V().btCONV, "Conv", "CONVERT"},
              {V().btREPO, "Repo", "REPORT"},
              {V().btScale, "Scale", "SCALES"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Func);
    // each press opens its file on the Texts tab
    Corvesta->ShowPage("TabVEMO");
    QApplication::processEvents();
    const std::string file = cvDirList("GEDA", r.Func);
    ASSERT_TRUE(platform::IsRegularFile(file)) << file;
    EXPECT_EQ(r.B->Caption(), r.Caption);
    EXPECT_EQ(r.B->Hint(), file);
    EXPECT_TRUE(r.B->isVisible());
    r.B->click();
    QApplication::processEvents();
    EXPECT_EQ(Corvesta->EdTab().edFile->Text(), file);
  }
  Corvesta->ShowPage("TabModels");
  QApplication::processEvents();
  EXPECT_EQ(M().btScale2->Hint(), "");
  if (shots) Corvesta->grab().toImage().save(QString(shots) + "models_scale2.png");
  EXPECT_TRUE(M().btScale2->isVisible());
  M().btScale2->click();
  QApplication::processEvents();
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), cvDirList("GEDA", "SCALES"));
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

TEST_F(VemoTabs, ModelsThenVemoJourney) {
  // made larger and moved onto the screen (on a 1080-line screen the larger window would reach
  // below it, where the mouse cannot go)
  Corvesta->resize(1200, 900);
  Corvesta->move(Corvesta->screen()->availableGeometry().topLeft());
  Corvesta->ShowPage("TabModels");
  M().Jobs.Wait();
  QApplication::processEvents();
  // the four bundled files in the table of models, kind S, with columns and layers
  TcvTable& T = DM->ADOMod_;
  T.Close();
  T.SetFilter("ModKind = ?", {TextValue("S")});
  T.SetFiltered(true);
  T.Open();
  std::vector<std::string> names;
  for (T.First(); !T.Eof(); T.Next()) {
    names.push_back(T.FieldByName("ModName").AsString());
    EXPECT_GT(T.FieldByName("NCol").AsInteger(), 1) << names.back();
    EXPECT_GT(T.FieldByName("NLay").AsInteger(), 2) << names.back();
  }
  T.Close();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CV", "HOLMU", "HSRA", "VD2KMS"}));
  EXPECT_EQ(M().cbModNam->Items(), (std::vector<std::string>{"CV", "HOLMU", "HSRA", "VD2KMS"}));

  // HSRA loaded by a job; the selectors offer it
  M().cbModNam->SetText("HSRA");
  Click(M().btVeMoLoad);
  M().Jobs.Wait();
  ASSERT_TRUE(Keeper().HasMod("HSRA")) << mwtest::AllBoxes(*boxes);
  Choose(M().cbSMod, "HSRA");
  Choose(M().cbFMOD, "0");
  Choose(M().cbName, "T");
  Choose(M().cbNameX, "X");
  EXPECT_EQ(App->TunCommon->Get("VEMOsMod"), "HSRA");
  EXPECT_EQ(M().edVeXL->Text(), SigSt(4, -5.0));
  // drawn over a black picture: the white curve of T lies inside it
  Click(M().btImVeClear);
  EXPECT_EQ(WhitePixels(), 0);
  Click(M().btVeDraw);
  EXPECT_GT(WhitePixels(), 50) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(M().LastDescr.size(), 5u);
  EXPECT_NE(M().LastDescr[4].find("#WVY N 3000 "), std::string::npos) << M().LastDescr[4];
  // the mouse at the left and right edges: the depth scale's ends, the value scale's
  const QSize s = M().ImageMod->size();
  focused::Move(M().ImageMod, QPoint(0, s.height() - 1));
  QApplication::processEvents();
  EXPECT_EQ(M().lbModX->Caption(), "-5.000");
  EXPECT_EQ(M().lbModY->Caption(), "3000.000");
  focused::Move(M().ImageMod, QPoint(s.width() - 1, 0));
  QApplication::processEvents();
  EXPECT_EQ(M().lbModX->Caption(), "2.000");
  EXPECT_EQ(M().lbModY->Caption(), "10000.000");

  // "open" shows the file
  Click(M().btVeMoOpen);
  EXPECT_FALSE(EdLines().empty());
  // "P1": the working vectors on grid 1
  Click(M().btVeMoP1);
  M().Jobs.Wait();
  for (const char* n : {"X", "T", "LGPG", "LGPE", "VMI", "h"})
    EXPECT_NE(Keeper().FindVeMo(n, "HSRA", "", 1), nullptr) << n << mwtest::AllBoxes(*boxes);
  // "use edition": a clone of T by the memo's script
  const int32_t before = Keeper().Count();
  Click(M().btVeMoUseEd);
  EXPECT_EQ(Keeper().Count(), before + 1);

  // ---- the VEMO tab: HSRA's vectors of grid 0 (beside what earlier tests left in the keeper)
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  const int rx = Row("X"), rt = Row("T");
  ASSERT_GE(rx, 0);
  ASSERT_GE(rt, 0);
  EXPECT_EQ(Cell("GxModel", rt), "HSRA");
  // "Calc:" h on grid 0 of the first model on
  const int32_t n0 = Keeper().Count();
  Click(V().btCalcVEMO);
  EXPECT_NE(Row("h"), -1) << mwtest::AllBoxes(*boxes);
  EXPECT_GE(Keeper().Count(), n0);
  // X and T marked, "Order" 2 and 1: T comes first in the report
  Mark({Row("X"), Row("T")});
  SetCell("GxKOut", Row("X"), "2");
  SetCell("GxKOut", Row("T"), "1");
  Click(V().btNGVEMOReport);
  const std::vector<std::string> rep = EdLines();
  ASSERT_GE(rep.size(), 3u);
  const std::string head = rep[1];
  TVEMO* vx = V().RowVector(Row("X"));
  TVEMO* vt = V().RowVector(Row("T"));
  const size_t px = head.find(vx->RepSet ? vx->RepSet->Hd : "X");
  const size_t pt = head.find(vt->RepSet ? vt->RepSet->Hd : "T");
  ASSERT_NE(px, std::string::npos) << head;
  ASSERT_NE(pt, std::string::npos) << head;
  EXPECT_LT(pt, px) << head;

  // T drawn against X for editing: added once to the edited list
  Click(V().btPicVEMO);
  Click(V().btPicVEMO);
  EXPECT_EQ(V().EditedVectors.Count(), 1) << mwtest::AllBoxes(*boxes);
  // a point moved down with "R" down: the vector takes the values, the row refills 601 ms later
  V().btReturnVEMO->SetDown(true);
  TVEMO* t = V().RowVector(Row("T"));
  ASSERT_NE(t, nullptr);
  const std::string time0 = Cell("GxVEMOTime", Row("T"));
  TARe ay = t->A;
  ay[10] -= 100;
  Wait(5);
  Plotting().EditedGraph(t->FullName(), ay);
  EXPECT_TRUE(V().VEMODirty);
  EXPECT_EQ(Cell("GxVEMOTime", Row("T")), time0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !V().VEMODirty && Cell("GxVEMOTime", Row("T")) != time0; }, 30000))
      << "the row was not refilled";
  EXPECT_FALSE(V().VEMODirty);
  EXPECT_NE(Cell("GxVEMOTime", Row("T")), time0);
  EXPECT_EQ(t->A[10], ay[10]);

  // "T.." on the row of T
  V().ngVEMO->SelectRow(Row("T"));
  Click(V().btTAnalize);
  ASSERT_NE(FTAnalize, nullptr) << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(FTAnalize->isVisible());
  FTAnalize->hide();

  // the deletes: the marked ones (the edited list follows), the line vectors, the models on
  // the source T and its clone of "use edition"
  std::vector<int> ts;
  for (int r = 0; r < V().ngVEMO->RowCount(); ++r)
    if (Cell("GxVEMOName", r) == "T" && Cell("GxVFMOD", r) == "0" && Cell("GxModel", r) == "HSRA")
      ts.push_back(r);
  EXPECT_EQ(ts.size(), 2u);
  Mark(ts);
  Click(V().btVEMOClearOne);
  EXPECT_EQ(Row("T"), -1);
  EXPECT_EQ(V().EditedVectors.Count(), 0);
  Click(V().btVEMOClearAtLiLam);
  Click(V().btVEMODELClear);
  EXPECT_FALSE(Keeper().HasMod("HSRA"));
  EXPECT_EQ(V().ngVEMO->RowCount(), 0);
}

// The edited vectors drawn again when a quest RUN refills the table, after other graphs came
// into the picture with their own keys: T and PE drawn with "Draw", the picture cleared ("Clr"),
// a pixel of the demo scan plotted with the FITS tab's "<=" ("lam counts") and the Test tab's
// COG fields with its "<=" ("Bscog"), then RUN. The Graf tab lists T and PE under their own
// quantities, and the curve of T lies within its frame where its values put it (it was drawn
// over the scales of the pixel and the fields, and ran out of the frame).
TEST_F(VemoTabs, RedrawAfterARunKeepsTheVectorsOnTheirOwnScales) {
  Corvesta->resize(1200, 900);
  Corvesta->ShowPage("TabModels");
  M().Jobs.Wait();
  M().cbModNam->SetText("HSRA");
  Click(M().btVeMoLoad);
  M().Jobs.Wait();
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  std::vector<std::string> names;
  for (const char* Y : {"T", "PE"}) {
    ASSERT_GE(Row(Y), 0) << Y;
    Mark({Row("X"), Row(Y)});
    Click(V().btPicVEMO);
    names.push_back(V().RowVector(Row(Y))->FullName());
  }
  ASSERT_EQ(V().EditedVectors.Count(), 2) << mwtest::AllBoxes(*boxes);
  ShowPictTools();
  ASSERT_NE(FPicTool->Control("btClearView"), nullptr);
  Click(FPicTool->Control("btClearView"));
  ASSERT_EQ(PLOTTER->GraphCount(), 0);

  // a pixel of the demo scan plotted with the FITS tab's "<="
  TTabFITS& F = Corvesta->FITSTab();
  ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
  F.edFITSiX->SetText("10");
  F.edFITSiY->SetText("40");
  F.cb_FITS3->SetText("I");
  Click(F.btFIT2EdNorm);
  // the Test tab's fields of that pixel by COG, drawn with its "<="
  Corvesta->ShowPage("TabTest");
  Click(Corvesta->TestTab().btCOGforIV);
  Click(Corvesta->TestTab().btB2Gra);
  ASSERT_GT(PLOTTER->FindPicByTitle("I/Icont(Bscog)"), 0) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(PLOTTER->FindPicByTitle(names[0]), 0);

  // RUN of a quest: its refill draws the edited vectors again
  RunQuest("pair");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const std::string& n : names)
          if (PLOTTER->FindPicByTitle(n) <= 0) return false;
        return true;
      },
      30000))
      << "the edited vectors were not drawn again" << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabGraf");
  QApplication::processEvents();
  TFormCvGrid* L = Corvesta->GrafTab().gx_PicList;
  auto cell = [&](const char* Col, int R) {
    return L->CellAt(L->Columns().IndexOf(L->ColumnByName(Col)), R)->GetAsText();
  };
  const std::string units[] = {"T", "PE"};
  for (size_t k = 0; k < names.size(); ++k) {
    int r = 0;
    while (r < L->RowCount() && cell("gxPL_TITLE", r) != names[k]) ++r;
    ASSERT_LT(r, L->RowCount()) << names[k] << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(cell("gxPL_YUnits", r), units[k]) << names[k];
    EXPECT_EQ(cell("gxPL_XUnits", r), "X") << names[k];
  }
  // the curve of T on the screen: every point inside its tile, ink along every step
  ASSERT_NE(FPict, nullptr);
  mwtest::Replayed(FPict);
  const QImage I = mwtest::OnScreen(FPict);
  mwtest::Shot("vemo-redraw-after-run");
  const int n = PLOTTER->FindPicByTitle(names[0]);
  ASSERT_GT(n, 0);
  const TOneGraph& G = *PLOTTER->Graph(n);
  PLOTTER->SetGraphView(G);
  const TGRAF& D = *PLOTTER->Gra;
  const TRect W = D.ViewRect;
  const uint32_t b = PLOTTER->bkColor;
  const QRgb Bk = qRgb(b & 0xFF, (b >> 8) & 0xFF, (b >> 16) & 0xFF);
  auto ink = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        if (!I.valid(x + dx, y + dy)) continue;
        const QRgb c = I.pixel(x + dx, y + dy);
        if (std::abs(qRed(c) - qRed(Bk)) + std::abs(qGreen(c) - qGreen(Bk)) +
                std::abs(qBlue(c) - qBlue(Bk)) > 60)
          return true;
      }
    return false;
  };
  int steps = 0, bare = 0;
  for (int32_t k = 1; k <= G.N; ++k) {
    const double x = D.WXToPixR(G.AX[static_cast<size_t>(k)]);
    const double y = D.WYToPixR(G.AY[static_cast<size_t>(k)]);
    EXPECT_TRUE(x >= W.Left - 1 && x <= W.Right + 1 && y >= W.Top - 1 && y <= W.Bottom + 1)
        << "point " << k << " of T at (" << x << ", " << y << ") outside its tile ("
        << W.Left << ", " << W.Top << ") - (" << W.Right << ", " << W.Bottom << ")";
    if (k == G.N) break;
    const double x2 = D.WXToPixR(G.AX[static_cast<size_t>(k + 1)]);
    const double y2 = D.WYToPixR(G.AY[static_cast<size_t>(k + 1)]);
    const int m = std::max(1, static_cast<int>(std::hypot(x2 - x, y2 - y)));
    for (int s = 0; s < m; ++s, ++steps)
      bare += !ink(static_cast<int>(std::lround(x + (x2 - x) * s / m)),
                   static_cast<int>(std::lround(y + (y2 - y) * s / m)));
  }
  EXPECT_GT(steps, 100);
  EXPECT_EQ(bare, 0) << "of " << steps << " steps along T";
}

// A model only loaded (no "P1" yet): "Calc:" h tells the user to prepare it first and leaves
// the keeper as it was; the first "Draw" draws the row the user stands on against the model's
// depth scale although the load marked every vector for the report.
TEST_F(VemoTabs, ALoadedModelGuidesCalcAndDrawsTheRowStoodOn) {
  ASSERT_NO_FATAL_FAILURE(LoadHSRAOnVEMO());
  const int32_t n0 = Keeper().Count();
  boxes->Clear();
  Click(V().btCalcVEMO);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Видимо необходимо вызвать PMOD1"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "Система Corvesta сообщает об ошибке"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(Keeper().Count(), n0);
  const int rt = Row("T");
  ASSERT_GE(rt, 0);
  V().ngVEMO->SelectRow(rt);
  boxes->Clear();
  const int graphs = PLOTTER ? PLOTTER->GraphCount() : 0;
  Click(V().btPicVEMO);
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "Найдено более одного вектора"_cp)) << mwtest::AllBoxes(*boxes);
  ASSERT_TRUE(PLOTTER);
  EXPECT_EQ(PLOTTER->GraphCount(), graphs + 1) << mwtest::AllBoxes(*boxes);
  Click(V().btVEMODELClear);
}

// T of HSRA drawn with "Pic" over the depth scale the program pairs it with: a quest RUN's refill
// draws it again (the curve takes T's values anew) over that same vector, with no box; that
// vector deleted, the refill leaves the curve as it is and says nothing.
TEST_F(VemoTabs, ARedrawKeepsTheXVectorTheCurveWasDrawnOver) {
  ASSERT_NO_FATAL_FAILURE(LoadHSRAOnVEMO());
  const int rt = Row("T");
  ASSERT_GE(rt, 0);
  V().ngVEMO->SelectRow(rt);
  Click(V().btPicVEMO);
  const TVEMO* t = V().RowVector(rt);
  ASSERT_TRUE(t && PLOTTER);
  const std::string title = t->FullName();
  const int32_t g = PLOTTER->FindPicByTitle(title);
  ASSERT_GT(g, 0) << mwtest::AllBoxes(*boxes);
  const std::string xName = PLOTTER->Graph(g)->OXName;
  // the X vector drawn over: the keeper's vector of that name whose values the curve took
  std::string xFull;
  for (int32_t i = 0; i < Keeper().Count(); ++i)
    if (const TVEMO* v = Keeper().Items(i); v->NAME == xName && v->A == PLOTTER->Graph(g)->AX)
      xFull = v->FullName();
  ASSERT_FALSE(xFull.empty()) << xName;
  ASSERT_NE(t->LGTAU, nullptr);
  ASSERT_NE(t->LGTAU->NAME, xName) << "drawn over the vector the redraw takes anyway";
  // (a value no vector holds in the curve: only a redraw puts T's own back)
  PLOTTER->Graph(g)->AY[1] = -12345;

  boxes->Clear();
  RunQuest("pair");
  mwtest::SettleJobsAndPosted();
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "UpDateGraph"_cp)) << mwtest::AllBoxes(*boxes);
  const int32_t g2 = PLOTTER->FindPicByTitle(title);
  ASSERT_GT(g2, 0);
  EXPECT_EQ(PLOTTER->Graph(g2)->OXName, xName);
  const TVEMO* x = nullptr;
  const TVEMO* y = nullptr;
  for (int32_t i = 0; i < Keeper().Count(); ++i) {
    if (Keeper().Items(i)->FullName() == xFull) x = Keeper().Items(i);
    if (Keeper().Items(i)->FullName() == title) y = Keeper().Items(i);
  }
  ASSERT_TRUE(x) << xFull;
  ASSERT_TRUE(y) << title;
  EXPECT_TRUE(PLOTTER->Graph(g2)->AY == y->A) << "the curve was not drawn again";
  EXPECT_TRUE(PLOTTER->Graph(g2)->AX == x->A) << "the curve is not over " << xFull;

  // the X vector deleted: the refill draws nothing and says nothing
  const TARe ax = PLOTTER->Graph(g2)->AX;
  int rx = -1;
  for (int r = 0; r < V().ngVEMO->RowCount(); ++r)
    if (V().RowVector(r) == x) rx = r;
  ASSERT_GE(rx, 0);
  Mark({rx});
  boxes->Clear();
  Click(V().btVEMOClearOne);
  V().ngVEMOFill();
  QApplication::processEvents();
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
  const int32_t g3 = PLOTTER->FindPicByTitle(title);
  ASSERT_GT(g3, 0);
  EXPECT_EQ(PLOTTER->Graph(g3)->OXName, xName);
  EXPECT_TRUE(PLOTTER->Graph(g3)->AX == ax);
}

// T of HSRA drawn with "Pic", its X title typed into the picture tool while a quest RUN runs: the
// RUN's end draws the curve again by its title in its place, and the title typed acts on that
// curve; the tool shows it and no box says the curve is another.
class VemoTabsKept : public heldjob::HeldJobTest {};

TEST_F(VemoTabsKept, ATitleTypedDuringARunActsOnTheCurveItsEndDrawsAgain) {
  NoReports();
  // the quest "pair" made and run once (its vectors in the keeper, as a RUN leaves them)
  RunQuest("pair");
  Settle();
  Corvesta->resize(1200, 900);
  TTabModels& M = Corvesta->ModelsTab();
  Corvesta->ShowPage("TabModels");
  Settle();
  M.cbModNam->SetText("HSRA");
  Click(M.btVeMoLoad);
  Settle();
  ASSERT_TRUE(Keeper().HasMod("HSRA")) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  TTabVEMO& V = Corvesta->VEMOTab();
  TFormCvGrid* G = V.ngVEMO;
  auto cell = [G](const char* Col, int R) {
    return G->CellAt(G->Columns().IndexOf(G->ColumnByName(Col)), R)->GetAsText();
  };
  int rt = -1;
  for (int r = 0; r < G->RowCount() && rt < 0; ++r)
    if (cell("GxVEMOName", r) == "T" && cell("GxVFMOD", r) == "0" && cell("GxModel", r) == "HSRA")
      rt = r;
  ASSERT_GE(rt, 0);
  V.ngVEMO->SelectRow(rt);
  Click(V.btPicVEMO);
  ASSERT_TRUE(PLOTTER && V.RowVector(rt));
  const std::string curveTitle = V.RowVector(rt)->FullName();
  const int32_t g = PLOTTER->FindPicByTitle(curveTitle);
  ASSERT_GT(g, 0) << mwtest::AllBoxes(*boxes);
  ASSERT_EQ(PLOTTER->k, g);
  // (a value no vector holds in the curve: only a redraw puts T's own back)
  PLOTTER->Graph(g)->AY[1] = -12345;
  ShowPictTools();
  ASSERT_TRUE(FPicTool && FPicTool->isVisible());
  auto* title = qobject_cast<QLineEdit*>(FPicTool->Control("edsXTit"));
  ASSERT_TRUE(title && title->isVisible());
  ASSERT_NE(title->text(), "mine");

  boxes->Clear();
  ChooseQuest("pair");
  HoldNextJob();
  Click(Corvesta->ProjTab().btRUN);
  ASSERT_TRUE(held_ && Jobs().Busy()) << "the RUN did not start\n" << mwtest::AllBoxes(*boxes);
  WaitHeld();
  focused::Focus(title);
  title->selectAll();
  focused::Keys(title, "mine");
  held_->SetPaused(false);
  Settle();
  mwtest::SettleJobsAndPosted();

  const int32_t g2 = PLOTTER->FindPicByTitle(curveTitle);
  ASSERT_GT(g2, 0);
  const TVEMO* t = nullptr;
  for (int32_t i = 0; i < Keeper().Count(); ++i)
    if (Keeper().Items(i)->FullName() == curveTitle) t = Keeper().Items(i);
  ASSERT_TRUE(t);
  EXPECT_TRUE(PLOTTER->Graph(g2)->AY == t->A) << "the curve was not drawn again";
  EXPECT_EQ(PLOTTER->Graph(g2)->OXName, "mine");
  EXPECT_EQ(PLOTTER->k, g2);
  EXPECT_EQ(FPicTool->Model.Get("edsXTit"), "mine");
  EXPECT_EQ(title->text().toStdString(), "mine");
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "edsXTit")) << mwtest::AllBoxes(*boxes);
  for (const std::string& l : lines_) EXPECT_EQ(l.find("показан теперь"_cp), std::string::npos) << l;
}

// A change typed into the picture tool during a job belongs to the curve shown then, by its own
// number, whatever curves the job's end adds beside it: T of HSRA drawn with "Pic" and retitled
// in the tool, so that the VEMO tab's redraw at a job's end adds T again beside it. The change
// acts on that curve, no box says otherwise, and the field shows what the curve holds. Only a
// curve gone by the end refuses it, with words, and the field shows the curve shown.
class PicToolKept : public heldjob::HeldJobTest {
 protected:
  // HSRA loaded, T drawn with "Pic" and the tool shown; the curve's own number.
  uint32_t DrawT() {
    NoReports();
    Corvesta->resize(1200, 900);
    Corvesta->ShowPage("TabModels");
    Settle();
    Corvesta->ModelsTab().cbModNam->SetText("HSRA");
    Click(Corvesta->ModelsTab().btVeMoLoad);
    Settle();
    EXPECT_TRUE(Keeper().HasMod("HSRA")) << mwtest::AllBoxes(*boxes);
    Corvesta->ShowPage("TabVEMO");
    QApplication::processEvents();
    TTabVEMO& V = Corvesta->VEMOTab();
    TFormCvGrid* G = V.ngVEMO;
    auto cell = [G](const char* Col, int R) {
      return G->CellAt(G->Columns().IndexOf(G->ColumnByName(Col)), R)->GetAsText();
    };
    int rt = -1;
    for (int r = 0; r < G->RowCount() && rt < 0; ++r)
      if (cell("GxVEMOName", r) == "T" && cell("GxVFMOD", r) == "0" && cell("GxModel", r) == "HSRA")
        rt = r;
    if (rt < 0) return 0;
    G->SelectRow(rt);
    Click(V.btPicVEMO);
    ShowPictTools();
    if (!PLOTTER || !PLOTTER->CurPict() || !FPicTool || !FPicTool->isVisible()) return 0;
    return PLOTTER->CurPict()->Serial;
  }
  QLineEdit* Field(const char* Name) { return qobject_cast<QLineEdit*>(FPicTool->Control(Name)); }
  // Text typed over the field's, then Tab (Enter first: a title is taken with it).
  static void Type(QLineEdit* E, const char* Text, bool Enter = false) {
    focused::Focus(E);
    E->selectAll();
    focused::Keys(E, Text);
    if (Enter) focused::Key(E, Qt::Key_Return);
    focused::Key(E, Qt::Key_Tab);
    QApplication::processEvents();
  }
  static const TOneGraph* Curve(uint32_t Serial) {
    for (int32_t i = 1; PLOTTER && i <= PLOTTER->GraphCount(); ++i)
      if (PLOTTER->Graph(i)->Serial == Serial) return PLOTTER->Graph(i);
    return nullptr;
  }
  // No box or panel line after the job's end says a change of Control was not done.
  testing::AssertionResult NoWordsOf(const std::string& Control) const {
    for (const auto& b : boxes->Shown())
      if (b.text.find(Control) != std::string::npos)
        return testing::AssertionFailure() << mwtest::AllBoxes(*boxes);
    for (const std::string& l : lines_)
      if (l.find("показан теперь"_cp) != std::string::npos)
        return testing::AssertionFailure() << l;
    return testing::AssertionSuccess();
  }
  void Press(QWidget* W) {
    HoldNextJob();
    Click(W);
    ASSERT_TRUE(held_ && Jobs().Busy()) << "the job did not start\n" << mwtest::AllBoxes(*boxes);
    WaitHeld();
  }
  void Release() {
    held_->SetPaused(false);
    Settle();
    mwtest::SettleJobsAndPosted();
  }
};

// The line width typed over the retitled curve during the Models tab's load of HSRA; a title
// and the width typed over it during a RUN of "pair".
TEST_F(PicToolKept, AChangeActsOnItsCurveWhateverCurvesTheEndAdds) {
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run ? "RUN pair" : "load HSRA");
    if (run) {
      Fresh();
      RunQuest("pair");
      Settle();
    }
    const uint32_t serial = DrawT();
    ASSERT_NE(serial, 0u) << mwtest::AllBoxes(*boxes);
    QLineEdit* title = Field("edPicTitle");
    QLineEdit* width = Field("edLineSize");
    ASSERT_TRUE(title && width && title->isVisible());
    const int32_t before = PLOTTER->GraphCount();
    // (retitled with no job: the end's redraw adds T beside it)
    Type(title, "MyT", true);
    ASSERT_EQ(PLOTTER->CurPict()->Name, "MyT");
    if (!run) {
      Corvesta->ShowPage("TabModels");
      Press(Corvesta->ModelsTab().btVeMoLoad);
    } else {
      ChooseQuest("pair");
      Press(Corvesta->ProjTab().btRUN);
    }
    if (HasFatalFailure()) return;
    boxes->Clear();
    lines_.clear();
    // (during the RUN, a title too)
    if (run) Type(title, "Mine", true);
    Type(width, "4");
    Release();

    EXPECT_GT(PLOTTER->GraphCount(), before);
    const TOneGraph* g = Curve(serial);
    ASSERT_TRUE(g) << "the curve typed for is gone";
    const std::string name = run ? "Mine" : "MyT";
    EXPECT_EQ(g->Name, name);
    EXPECT_DOUBLE_EQ(g->Dash.Width, 4);
    EXPECT_TRUE(NoWordsOf("edLineSize"));
    EXPECT_TRUE(NoWordsOf("edPicTitle"));
    ASSERT_TRUE(PLOTTER->CurPict());
    EXPECT_EQ(PLOTTER->CurPict()->Serial, serial);
    EXPECT_EQ(width->text().toStdString(), "4");
    EXPECT_EQ(title->text().toStdString(), name);
  }
}

// A width and an axis title typed for the curve shown during a job whose end makes another curve
// current (a curve drawn at the end, or another one chosen): the curve typed for takes them, the
// end's curve stays current, the tool shows that curve's values (in the field the user is still
// in too, which keeps the focus) and no box says otherwise.
TEST_F(PicToolKept, AChangeActsOnItsCurveWhenTheEndMakesAnotherCurrent) {
  const uint32_t serial = DrawT();
  ASSERT_NE(serial, 0u) << mwtest::AllBoxes(*boxes);
  QLineEdit* width = Field("edLineSize");
  QLineEdit* xtit = Field("edsXTit");
  ASSERT_TRUE(width && xtit && width->isVisible());
  uint32_t other = 0;
  struct TCase {
    bool Draw;  // the end draws a new curve (else it chooses the one drawn before)
    bool Stay;  // the user stays in the width field
    const char *Width, *Title;
    bool Back = false;  // the curve typed for is made current again after the kept changes
  };
  for (const TCase& c : {TCase{true, false, "4", "mine"}, TCase{false, false, "6", "ours"},
                         TCase{true, true, "5", "yours"}, TCase{false, false, "3", "back", true},
                         TCase{true, true, "2", "again", true}}) {
    SCOPED_TRACE(c.Draw ? "a curve drawn at the end" : "another curve chosen at the end");
    SCOPED_TRACE(c.Stay ? "the user stays in the field" : "the user left the field");
    SCOPED_TRACE(c.Back ? "the curve typed for current again after the kept changes"
                        : "the end's curve stays current");
    // (the user shows the curve with the tool's arrow)
    for (int i = 0; i < PLOTTER->GraphCount() && PLOTTER->CurPict()->Serial != serial; ++i)
      Click(FPicTool->Control("btKGraInc"));
    ASSERT_EQ(PLOTTER->CurPict()->Serial, serial);
    Corvesta->ShowPage("TabModels");
    Press(Corvesta->ModelsTab().btVeMoLoad);
    if (HasFatalFailure()) return;
    Jobs().AfterJob("current", [&other, &c, serial] {
      if (c.Draw) {
        const TOneGraph* t = Curve(serial);
        PLOTTER->NewGraph(t->AX, t->AY, t->nXnY_Index, t->TimeIndex, t->CurvShowFormat, "Other",
                          "other X", "other Y", "", "");
        other = PLOTTER->CurPict()->Serial;
        return;
      }
      for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i)
        if (PLOTTER->Graph(i)->Serial == other) PLOTTER->SetCurPic(i);
      PLOTTER->ToolsRefresh();
    });
    boxes->Clear();
    lines_.clear();
    Type(xtit, c.Title, true);
    if (c.Stay) {
      focused::Focus(width);
      width->selectAll();
      focused::Keys(width, c.Width);
    } else {
      Type(width, c.Width);
    }
    // (as a kept press of the curves' grid makes its row's curve current)
    if (c.Back)
      Jobs().AfterJob("back", [serial] {
        for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i)
          if (PLOTTER->Graph(i)->Serial == serial) PLOTTER->SetCurPic(i);
        PLOTTER->ToolsRefresh();
      });
    Release();

    const TOneGraph* g = Curve(serial);
    const TOneGraph* o = Curve(other);
    ASSERT_TRUE(g && o);
    EXPECT_DOUBLE_EQ(g->Dash.Width, std::stod(c.Width));
    EXPECT_EQ(g->OXName, c.Title);
    EXPECT_NE(o->Dash.Width, std::stod(c.Width));
    EXPECT_NE(o->OXName, c.Title);
    ASSERT_TRUE(PLOTTER->CurPict());
    EXPECT_EQ(PLOTTER->CurPict()->Serial, c.Back ? serial : other);
    EXPECT_EQ(width->text().toStdString(), FPicTool->Model.Get("edLineSize"));
    EXPECT_EQ(width->text().toStdString() == c.Width, c.Back);
    EXPECT_TRUE(!c.Stay || width->hasFocus());
    EXPECT_EQ(xtit->text().toStdString(), (c.Back ? g : o)->OXName);
    EXPECT_TRUE(NoWordsOf("edLineSize"));
    EXPECT_TRUE(NoWordsOf("edsXTit"));
    mwtest::Shot(std::string("pictool-kept-") + (c.Back ? "back" : c.Draw ? "drawn" : "chosen"));
  }
}

// The curve typed for deleted at the job's end: the change is refused with words naming the
// field, no curve takes it, and the field shows what the curve shown holds.
TEST_F(PicToolKept, AChangeForACurveGoneByTheEndIsRefusedWithWords) {
  const uint32_t serial = DrawT();
  ASSERT_NE(serial, 0u) << mwtest::AllBoxes(*boxes);
  QLineEdit* width = Field("edLineSize");
  ASSERT_TRUE(width && width->isVisible());
  Corvesta->ShowPage("TabModels");
  Press(Corvesta->ModelsTab().btVeMoLoad);
  if (HasFatalFailure()) return;
  // (the end deletes the curve shown, before the changes kept for it)
  Jobs().AfterJob("delete", [] {
    PLOTTER->DelCurPic();
    PLOTTER->ToolsRefresh();
  });
  boxes->Clear();
  lines_.clear();
  Type(width, "4");
  Release();

  EXPECT_FALSE(Curve(serial));
  for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i)
    EXPECT_NE(PLOTTER->Graph(i)->Dash.Width, 4) << PLOTTER->Graph(i)->Name;
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "edLineSize")) << mwtest::AllBoxes(*boxes);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "показан теперь"_cp)) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(width->text().toStdString(), FPicTool->Model.Get("edLineSize"));
  EXPECT_NE(width->text().toStdString(), "4");
}

// One field typed for two curves during a job, the other curve shown with the tool's arrow
// between: each curve takes its own value at the end, as with no job.
TEST_F(PicToolKept, OneFieldTypedForTwoCurvesActsOnEach) {
  const uint32_t first = DrawT();
  ASSERT_NE(first, 0u) << mwtest::AllBoxes(*boxes);
  const TOneGraph* t = Curve(first);
  PLOTTER->NewGraph(t->AX, t->AY, t->nXnY_Index, t->TimeIndex, t->CurvShowFormat, "Other",
                    "other X", "other Y", "", "");
  PLOTTER->ToolsRefresh();
  const uint32_t second = PLOTTER->CurPict()->Serial;
  ASSERT_NE(second, first);
  auto show = [](uint32_t Serial) {
    for (int i = 0; i < PLOTTER->GraphCount() && PLOTTER->CurPict()->Serial != Serial; ++i)
      Click(FPicTool->Control("btKGraInc"));
    return PLOTTER->CurPict()->Serial == Serial;
  };
  QLineEdit* width = Field("edLineSize");
  QLineEdit* xtit = Field("edsXTit");
  ASSERT_TRUE(show(first));
  Corvesta->ShowPage("TabModels");
  Press(Corvesta->ModelsTab().btVeMoLoad);
  if (HasFatalFailure()) return;
  boxes->Clear();
  lines_.clear();
  Type(width, "4");
  Type(xtit, "first X", true);
  ASSERT_TRUE(show(second));
  Type(width, "7");
  Type(xtit, "second X", true);
  Release();
  ASSERT_TRUE(Curve(first) && Curve(second));
  EXPECT_DOUBLE_EQ(Curve(first)->Dash.Width, 4);
  EXPECT_DOUBLE_EQ(Curve(second)->Dash.Width, 7);
  EXPECT_EQ(Curve(first)->OXName, "first X");
  EXPECT_EQ(Curve(second)->OXName, "second X");
  EXPECT_EQ(PLOTTER->CurPict()->Serial, second);
  EXPECT_EQ(width->text().toStdString(), "7");
  EXPECT_TRUE(NoWordsOf("edLineSize"));
  EXPECT_TRUE(NoWordsOf("edsXTit"));
  mwtest::Shot("pictool-kept-two-curves");
}

TEST_F(VemoTabs, SelectorsKeepTheirFlagsAndMessagesSayWhatIsMissing) {
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  // "Calc:" without any model
  boxes->Clear();
  Click(V().btCalcVEMO);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Не найдено ни одной модели!"_cp)) << mwtest::AllBoxes(*boxes);
  // "Draw" with nothing marked says which vectors are missing
  boxes->Clear();
  Click(V().btPicVEMO);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "Не отмечены векторы X и Y"_cp)) << mwtest::AllBoxes(*boxes);
  // "T.." without a row
  boxes->Clear();
  Click(V().btTAnalize);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "В списке векторов моделей не выбрана строка!"_cp));
  // switching the only FMOD row off switches row 0 on again; the flags follow
  TFormCvGrid* G = V().ngFMOD;
  const int on = G->Columns().IndexOf(G->ColumnByName("GxFMODQ"));
  G->CellAt(on, 0)->SetAsBoolean(false);
  platform::TFormEventArgs E;
  E.Col = on;
  E.Row = 0;
  V().ngFMODAfterEdit(E);
  EXPECT_TRUE(G->CellAt(on, 1)->GetAsBoolean());
  EXPECT_TRUE(App->TunCommon->Flag("VEMO|FMOD1"));
  EXPECT_EQ(App->TunCommon->Get("VEMO|FMOD0"), "");
  // the column groups follow their buttons and flags
  Click(V().btVEMORep);
  EXPECT_TRUE(App->TunCommon->Flag("VemoR"));
  EXPECT_TRUE(V().ngVEMO->ColumnByName("GxKOut")->Visible());
  Click(V().btVEMORep);
  EXPECT_FALSE(V().ngVEMO->ColumnByName("GxKOut")->Visible());
  // "P3" without a variator
  Corvesta->ShowPage("TabModels");
  M().Jobs.Wait();
  boxes->Clear();
  if (!VariCtx().VARI) {
    Click(M().btVeMoP3);
    EXPECT_TRUE(mwtest::BoxShown(*boxes, "ВАРИАТОР НЕ ЗАГРУЖЕН!"_cp));
  }
}

// "ModRep" with the demo quest of Fe I 6302.5 as the working variator and HSRA loaded ("P1"):
// the model's own grid with the line's vectors in the editor, under the report's title.
TEST_F(VemoTabs, ModRepShowsTheModelPreparedForTheLine) {
  Corvesta->ShowPage("TabModels");
  M().Jobs.Wait();
  ASSERT_TRUE(LoadVARI("fe6302"));
  M().cbModNam->SetText("HSRA");
  Click(M().btVeMoLoad);
  M().Jobs.Wait();
  Click(M().btVeMoP1);
  M().Jobs.Wait();
  Corvesta->EdTab().edFile->SetText("x.txt");
  Click(M().btModRep);
  M().Jobs.Wait();
  QApplication::processEvents();
  EXPECT_EQ(Corvesta->EdTab().edFile->Text(), "PMOD1_REP1") << mwtest::AllBoxes(*boxes);
  const std::vector<std::string> l = EdLines();
  ASSERT_GE(l.size(), 3u) << mwtest::AllBoxes(*boxes);
  EXPECT_NE(l[0].find("HSRA"), std::string::npos) << l[0];
  EXPECT_NE(l[1].find("Eta0_FE6302"), std::string::npos) << l[1];
  EXPECT_EQ(l[2].substr(0, 17), " 2.5119+01 9560.0") << l[2];
}

// The route of a tester: quest "cfrf" RUN, the Unno tab's second "d", a cell of RI, "CF/RF",
// then the VEMO tab with FMOD 1 ticked. The probe-layer values of the run's vectors reach down
// to 1e-9; their number cells take them (no box of the grid) and every row of the table names
// its vector.
TEST_F(VemoTabs, CfRfRunFillsEveryRowOfTheTable) {
  RunQuest("cfrf");
  Corvesta->ShowPage("TabUnno");
  QApplication::processEvents();
  TTabUnno& U = Corvesta->UnnoTab();
  ASSERT_GT(U.ngUnno->RowCount(), 0) << mwtest::AllBoxes(*boxes);
  Click(U.btUnnoDD);
  ClickCell(U.ngUnno, "GxURI", 0);
  ASSERT_EQ(U.edsId->Text(), "RI");
  Click(U.btCFRF);
  U.Jobs.Wait();
  QApplication::processEvents();
  boxes->Clear();
  Corvesta->ShowPage("TabVEMO");
  QApplication::processEvents();
  ClickCell(V().ngFMOD, "GxFMODQ", 1);
  ASSERT_TRUE(CellOn(V().ngFMOD, "GxFMODQ", 1));
  if (!V().btVEMOHole->Down()) Click(V().btVEMOHole);
  EXPECT_TRUE(V().ngVEMO->ColumnByName("GxVEMOHoleVal")->Visible());
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "is not a valid")) << mwtest::AllBoxes(*boxes);
  // a row for every vector of grids 0 and 1, each naming its vector
  const TLVEMO& K = Keeper();
  int shown = 0;
  for (int32_t i = 0; i < K.Count(); ++i) shown += K.Items(i)->FMOD < 2;
  TFormCvGrid* G = V().ngVEMO;
  ASSERT_EQ(G->RowCount(), shown);
  int tiny = 0;
  for (int r = 0; r < G->RowCount(); ++r) {
    const int32_t idx = ValIntOr0(Cell("GxVEMOIdx", r));
    ASSERT_TRUE(idx >= 0 && idx < K.Count()) << r;
    const TVEMO& v = *K.Items(idx);
    EXPECT_EQ(Cell("GxVEMOsId", r), v.sId) << "row " << r;
    EXPECT_EQ(Cell("GxVEMOName", r), v.NAME) << "row " << r;
    if (v.Ch == 0 || v.Ch == ' ') continue;
    // the probe layer's value as ShortSt gives it to 6 digits
    const double shownVal = ValRealOr0(Cell("GxVEMOHoleVal", r));
    EXPECT_NEAR(shownVal, v.Val, 5e-6 * std::fabs(v.Val)) << "row " << r << " " << v.sId;
    tiny += v.Val != 0 && std::fabs(v.Val) < 1e-3;
  }
  EXPECT_GT(tiny, 0);
  // the probe layer's texts, down to 1e-9, whole in their columns
  EXPECT_EQ(CutCells({"GxVEMOHoleX0", "GxVEMOHoleX1", "GxVEMOHoleVal"}), "");
}

// An edited report format is measured again: T and X marked, "Rep"; then T's "Dig" typed as 7
// and "Rep" (three decimals where five digits gave one), then its "KMul" typed as 0.0001 and
// "Rep" (T / 10^4 with seven digits, not rounded to the old decimals); then "2.5e-5", read as
// that number, and the widest text of six digits, whole in its cell.
TEST_F(VemoTabs, AnEditedReportFormatIsMeasuredAgain) {
  ASSERT_NO_FATAL_FAILURE(LoadHSRAOnVEMO());
  if (!V().btVEMORep->Down()) Click(V().btVEMORep);
  ASSERT_TRUE(V().ngVEMO->ColumnByName("GxNDig")->Visible());
  Click(V().btRepCBOff);
  for (const char* n : {"X", "T"}) {
    ASSERT_GE(Row(n), 0) << n;
    ClickCell(V().ngVEMO, "GxVEMOQ", Row(n));
    ASSERT_TRUE(CellOn(V().ngVEMO, "GxVEMOQ", Row(n))) << n;
  }
  TVEMO* t = V().RowVector(Row("T"));
  ASSERT_NE(t, nullptr);
  ASSERT_GE(t->N, 2);
  const double t1 = t->A[1];
  // the T column's first value in a report: the word of line 3 that stands under "T"
  auto firstT = [&] {
    Click(V().btNGVEMOReport);
    const std::vector<std::string> l = EdLines();
    Corvesta->ShowPage("TabVEMO");  // the report went to the Texts tab
    QApplication::processEvents();
    EXPECT_GE(l.size(), 3u);
    if (l.size() < 3) return std::string();
    const size_t at = l[1].find(t->RepSet->Hd);
    EXPECT_NE(at, std::string::npos) << l[1];
    const size_t end = at + static_cast<size_t>(t->RepSet->W);
    return end <= l[2].size() ? TrimCtl(l[2].substr(at, end - at)) : std::string("?");
  };
  EXPECT_EQ(firstT(), FSt(0, 1, t1)) << mwtest::AllBoxes(*boxes);
  TypeInto(V().ngVEMO, "GxNDig", Row("T"), "7");
  EXPECT_EQ(t->RepSet->Dig, 7);
  EXPECT_EQ(firstT(), FSt(0, 3, t1));
  TypeInto(V().ngVEMO, "GxKMul", Row("T"), "0.0001");
  EXPECT_EQ(t->RepSet->Mul, 1e-4);
  EXPECT_EQ(firstT(), FSt(0, 7, t1 * 1e-4));
  // a factor typed as the program writes it, with an exponent: that number, whole in its cell
  TypeInto(V().ngVEMO, "GxKMul", Row("T"), "2.5e-5");
  EXPECT_EQ(t->RepSet->Mul, 2.5e-5);
  EXPECT_EQ(firstT(), FSt(0, 7, t1 * 2.5e-5));
  // the widest text of six digits the cell draws ("0.0000123456")
  TypeInto(V().ngVEMO, "GxKMul", Row("T"), "1.23456e-5");
  EXPECT_EQ(t->RepSet->Mul, 1.23456e-5);
  EXPECT_EQ(CutCells({"GxKMul"}), "");
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

}  // namespace
