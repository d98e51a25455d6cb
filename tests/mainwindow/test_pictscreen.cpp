// The pictures as they reach the screen, on the roads a user's clicks take: the program started
// as main starts it, controls pressed by name, and the pixels of the picture window, the CORA
// picture and the map window checked where the values put them. Run offscreen and, in
// scripts/test, on a virtual X server (xcb), where the screen's own pixels are grabbed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointF>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabCORA.h"
#include "mainwindow/TabDialog.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabModels.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabStart.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/TabVEMO.h"
#include "mainwindow/TabZee.h"
#include "mainwindow/FormScale.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvWorldWin.h"
#include "plotting/gif/cvDib.h"
#include "plotting/gif/cvGIF.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "scans/cvLFITS.h"
#include "scans/cvMapView.h"
#include "scans/cvSessions.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvLUnno.h"

namespace {

using mwtest::ProgramTest;

// A generous limit for what a loaded machine does late.
constexpr int kLimitMs = 20000;

class PictScreen : public ProgramTest {
 protected:
  // The picture window at size Z (the X server's resize arrives late) and its picture replayed.
  ::testing::AssertionResult ResizedAndReplayed(const QSize& Z) {
    if (!QTest::qWaitFor([&] { return FPict->size() == Z; }, kLimitMs))
      return ::testing::AssertionFailure()
             << "the picture window is " << FPict->width() << "x" << FPict->height() << ", not "
             << Z.width() << "x" << Z.height();
    if (!mwtest::Replayed(FPict)) return ::testing::AssertionFailure() << "no replay";
    return ::testing::AssertionSuccess();
  }
  void Choose(platform::TComboBox* C, const std::string& Item) {
    int i = 0;
    while (i < C->ItemCount() && TrimCtl(C->Item(i)) != Item) ++i;
    ASSERT_LT(i, C->ItemCount()) << Item;
    C->SetItemIndex(i);
    emit C->activated(i);
    QApplication::processEvents();
  }
  // The FITS tab on the bundled month 2019_06: the session clicked and its scan loaded ("Ld").
  void LoadScan() {
    Corvesta->resize(1241, 756);
    ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
  }
  // The scan loaded and the intensity of pixel (10, 40) drawn with the FITS tab's "<=", the main
  // window left at its size.
  void PlotPixelHere() {
    const QSize Was = Corvesta->size();
    LoadScan();
    Corvesta->resize(Was);
    QApplication::processEvents();
    TTabFITS& F = Corvesta->FITSTab();
    F.edFITSiX->SetText("10");
    F.edFITSiY->SetText("40");
    F.cb_FITS3->SetText("I");
    Click(F.btFIT2EdNorm);
  }
  // The session's maps computed and loaded, the first one shown in the map window.
  // HSRA loaded on the Models tab ("load"), then the VEMO tab shown over its vectors.
  TTabVEMO& VemoOverHSRA() {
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
    return Corvesta->VEMOTab();
  }
  void OpenMap() {
    TTabFITS& T = Corvesta->FITSTab();
    auto fire = [&](const char* H, platform::TFormEventArgs E = {}) {
      const auto* h = Corvesta->Handlers.Find(H);
      ASSERT_TRUE(h) << H;
      (*h)(E);
      T.Jobs.Wait();
      QApplication::processEvents();
    };
    Click(T.btRunFOs);
    T.Jobs.Wait();
    QApplication::processEvents();
    platform::TFormEventArgs e;
    e.Col = T.ngFITS_YM->ColumnByName("GxFITS_DaTi")->Index();
    e.Row = 0;
    T.ngFITS_YMCellClick(e);
    fire("btLoadAllClick");
    ASSERT_GT(T.ngFIO->RowCount(), 0) << mwtest::AllBoxes(*boxes);
    T.cbMap->SetChecked(true);
    platform::TFormEventArgs s;
    s.Sender = T.ngFIO;
    s.Control = "ngFIO";
    s.Col = T.ngFIO->ColumnByName("GxFIO_Name")->Index();
    s.Row = 0;
    fire("ngFIOSelectCell", s);
  }
  // The scan loaded and the intensity of pixel (10, 40) drawn with the FITS tab's "<=".
  void PlotPixel() {
    LoadScan();
    TTabFITS& F = Corvesta->FITSTab();
    F.edFITSiX->SetText("10");
    F.edFITSiY->SetText("40");
    F.cb_FITS3->SetText("I");
    Click(F.btFIT2EdNorm);
  }
  // The Unno tab's first row chosen and its "Plot" pressed.
  void PlotFirstUnnoRow() {
    Corvesta->ShowPage("TabUnno");
    TTabUnno& T = Corvesta->UnnoTab();
    platform::TFormEventArgs sel;
    sel.Row = 0;
    T.ngUnnoSelectCell(sel);
    Click(T.btUnnoOne);
  }
  // The picture window on the screen: shown, not one colour, its curves where their values put
  // them.
  void ExpectPlotted(const std::string& What) {
    ASSERT_NE(FPict, nullptr);
    ASSERT_TRUE(FPict->isVisible()) << What;
    const QImage I = mwtest::OnScreen(FPict);
    EXPECT_GT(mwtest::Colours(I), 1) << What << ": the picture window is one colour";
    EXPECT_TRUE(mwtest::CurvesWhereValuesPutThem(I, *PLOTTER)) << What;
    mwtest::Shot(What);
  }
  // The pair quest run and its frame sequence described by CoPi "=>" (three frames, #H along
  // time).
  void DescribeCora() {
    RunQuest("pair");
    ASSERT_EQ(LUNNO->Count(), 6) << mwtest::AllBoxes(*boxes);
    Corvesta->ShowPage("TabCOPI");
    TTabCOPI& C = Corvesta->COPITab();
    auto axis = [&](const char* Key, const char* A) {
      TFormCvGrid* G = C.ngVARICORA;
      for (int r = 0; r < G->RowCount(); ++r)
        if (G->CellAt(0, r)->GetAsText() == Key) G->CellAt(3, r)->SetAsText(A);
      C.ngVARICORAAfterEdit({});
    };
    axis("#LIN", "Y");
    axis("#H", "T");
    C.btCOPI_LEnter({});
    Click(C.btCOPI_L);
    Click(C.btCOPI_Made);
    ASSERT_TRUE(std::filesystem::exists(Corvesta->CORATab().btRACHPIC->Hint()))
        << mwtest::AllBoxes(*boxes);
  }
};

// Ink (away from the background) in the rectangle x1..x2, y1..y2 of I.
int InkIn(const QImage& I, int x1, int x2, int y1, int y2, QRgb Bk) {
  int n = 0;
  for (int y = std::max(y1, 0); y <= std::min(y2, I.height() - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, I.width() - 1); ++x) {
      const QRgb c = I.pixel(x, y);
      n += std::abs(qRed(c) - qRed(Bk)) + std::abs(qGreen(c) - qGreen(Bk)) +
               std::abs(qBlue(c) - qBlue(Bk)) > 60;
    }
  return n;
}

// FITS "<=" on the pixel (10, 40), "<<" on the next one, and the picture kept through a resize
// and an unmap/map of the window.
TEST_F(PictScreen, FITSProfilesOfAPixel) {
  PlotPixel();
  TTabFITS& T = Corvesta->FITSTab();
  ASSERT_GE(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(PLOTTER->CurPict()->Name, "(10,40)Stokes_I(pix)");
  ExpectPlotted("plots-fits-ld");
  {
    // the picture window opened at its settings' size (never made smaller), on the screen,
    // clear of the main window where the screen has a clear area of that size
    const QRect A = FPict->screen()->availableGeometry(), Pict = FPict->frameGeometry();
    const QRect Main = Corvesta->frameGeometry();
    EXPECT_EQ(FPict->width(), 870);
    EXPECT_EQ(FPict->height(), 640);
    if (Pict.width() <= A.width() && Pict.height() <= A.height()) {
      EXPECT_TRUE(A.contains(Pict)) << Pict.x() << "," << Pict.y() << " " << Pict.width()
                                    << "x" << Pict.height();
      const int pw = Pict.width(), ph = Pict.height();
      const bool clear = A.right() - Main.right() >= pw || Main.left() - A.left() >= pw ||
                         A.bottom() - Main.bottom() >= ph || Main.top() - A.top() >= ph;
      if (clear && A.contains(Main)) {
        EXPECT_FALSE(Pict.intersects(Main));
      }
    }
  }
  {
    // the axes as drawn by default: the abscissa in angstrom through the scan's dispersion, its
    // ticks at round wavelengths (not at pixel numbers) with their numbers under them, the
    // intensity on the left with its title over it
    const TOneGraph& G = *PLOTTER->CurPict();
    const TWorldWin* X = PLOTTER->LWorldWin->GetWin(G.WinX);
    const TWorldWin* Y = PLOTTER->LWorldWin->GetWin(G.WinY);
    ASSERT_TRUE(X && Y);
    EXPECT_GT(X->kOX, 0);
    EXPECT_GT(Y->kOX, 0);
    EXPECT_EQ(X->sOX, "Lambda, A");
    EXPECT_EQ(Y->sOX, "I, counts");
    ASSERT_TRUE(X->ScFun);
    const TLFITS& S = *T.CurLFITS;
    EXPECT_NEAR(X->ScFun->A + X->ScFun->B * 56.5, S.Pix2Lam(56.5), 1e-9);
    const double l1 = S.Pix2Lam(X->P1), l2 = S.Pix2Lam(X->P2);
    EXPECT_GT(l1, 6300.0);
    EXPECT_LT(l2, 6304.0);
    const QImage I = mwtest::OnScreen(FPict);
    const uint32_t b = PLOTTER->bkColor;
    const QRgb Bk = qRgb(b & 0xFF, (b >> 8) & 0xFF, (b >> 16) & 0xFF);
    TGRAF& D = *PLOTTER->Gra;
    PLOTTER->SetGraphView(G);
    const TRect V = D.ViewRect;
    D.WINDOW(X->P1, X->P2, 0, 1);
    const int row = static_cast<int>(std::lround(D.WYToPixR(0)));
    EXPECT_GT(InkIn(I, V.Left, V.Right, row - 1, row + 1, Bk), (V.Right - V.Left) * 9 / 10)
        << "the wavelength axis";
    EXPECT_GT(InkIn(I, V.Left - 1, V.Left + 1, V.Top, V.Bottom, Bk), (V.Bottom - V.Top) * 9 / 10)
        << "the intensity axis";
    double step = 0, lo = 0, hi = 0;
    int32_t dec = 0, count = 0;
    CalcDelta(X->NMrk, l1, l2, step, dec);
    CalcRange(step, l1, l2, lo, hi, count);
    EXPECT_GE(count, 3);
    EXPECT_LE(step, 1.0) << "ticks a reader can use";
    const int arm = static_cast<int>(std::ceil(X->MrkSz * D.PixPerMmY));
    for (int i = 0; i < count; ++i) {
      const double lam = lo + i * step;
      const int x = static_cast<int>(std::lround(D.WXToPixR((lam - X->ScFun->A) / X->ScFun->B)));
      EXPECT_GT(InkIn(I, x - 1, x + 1, row + 1, row + arm, Bk), 0) << "no tick at " << lam;
      // its number under it, clear of the tick
      EXPECT_GT(InkIn(I, x - 12, x + 12, row + arm + 2, row + arm + 18, Bk), 4)
          << "no number under " << lam;
      EXPECT_EQ(InkIn(I, x - 12, x + 12, row + arm + 1, row + arm + 1, Bk), 0)
          << "the number under " << lam << " touches its tick";
    }
    // a tick where a pixel number would put it (pixel 60) has none
    const double p60 = D.WXToPixR(60);
    bool onLam = false;
    for (int i = 0; i < count; ++i)
      onLam = onLam || std::abs(D.WXToPixR((lo + i * step - X->ScFun->A) / X->ScFun->B) - p60) < 4;
    if (!onLam) {
      EXPECT_EQ(InkIn(I, static_cast<int>(p60) - 1, static_cast<int>(p60) + 1, row + 2, row + arm, Bk), 0);
    }
    // the titles: the intensity's over its axis, the wavelength's under its numbers or beyond
    // the axis's right end
    EXPECT_GT(InkIn(I, 0, V.Left - 2, 0, V.Top - 2, Bk), 10) << "no intensity title";
    EXPECT_GT(InkIn(I, V.Left, V.Right, row + arm + 20, I.height() - 1, Bk) +
                  InkIn(I, V.Right + arm + 2, I.width() - 1, row - 10, row + 10, Bk),
              10)
        << "no wavelength title";
  }
  T.edFITSiY->SetText("41");
  Click(T.btFIT2_EdNorm);
  EXPECT_EQ(PLOTTER->CurPict()->Name, "(10,41)Stokes_I(pix)");
  ExpectPlotted("plots-fits-replace");
  FPict->resize(700, 500);
  ASSERT_TRUE(ResizedAndReplayed(QSize(700, 500)));
  ExpectPlotted("plots-fits-resized");
  FPict->hide();
  QApplication::processEvents();
  FPict->show();
  ExpectPlotted("plots-fits-remapped");
  // the axes switched off from the window's popup ("Ox X", "Ox Y"): the ticks and numbers go,
  // the curve stays where it was
  const QImage Axes = mwtest::OnScreen(FPict);
  ASSERT_NE(FPict->Item("MGOxX"), nullptr);
  FPict->Item("MGOxX")->trigger();
  FPict->Item("MGOxY")->trigger();
  mwtest::Replayed(FPict);  // the window's blink replays the picture
  ExpectPlotted("plots-fits-bare");
  const QImage Bare = mwtest::OnScreen(FPict);
  int more = 0;
  for (int y = 0; y < std::min(Bare.height(), Axes.height()); ++y)
    for (int x = 0; x < std::min(Bare.width(), Axes.width()); ++x)
      more += Bare.pixel(x, y) != Axes.pixel(x, y);
  EXPECT_GT(more, 200) << "the axes drew nothing";
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "LGraph")) << mwtest::AllBoxes(*boxes);
}

// The Test tab's Gauss fit of a pixel's intensity: the pixel drawn with the FITS tab's "<=",
// its wings sectioned ("Bi") and the model fitted ("Ajst"): the measured profile and the fitted
// model (blue) on the screen where their values put them.
TEST_F(PictScreen, GaussFitsOfAPixel) {
  PlotPixel();
  ASSERT_GE(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabTest");
  QApplication::processEvents();
  TTabTest& T = Corvesta->TestTab();
  EXPECT_EQ(T.lb_iX->Caption(), "10");
  Click(T.btBi);
  ASSERT_NE(T.lbLeWi->Caption(), "00.0000") << mwtest::AllBoxes(*boxes);
  Click(T.btGSajust);
  const std::string sfx = "_" + IntStr(PLOTTER->kLayOut);
  const int32_t g = PLOTTER->FindPicByTitle("Gauss_1" + sfx);
  ASSERT_GT(g, 0) << mwtest::AllBoxes(*boxes);
  EXPECT_GT(PLOTTER->FindPicByTitle("Lambda0_1" + sfx), 0);
  // the core-depth bar of the unsplit model (d0) may lie below the profile's window, where the
  // fitted field makes the drawn core shallower: it is drawn under the tile, not checked here
  ASSERT_TRUE(FPict->isVisible());
  const QImage I = mwtest::OnScreen(FPict);
  EXPECT_GT(mwtest::Colours(I), 1);
  EXPECT_TRUE(mwtest::CurvesWhereValuesPutThem(I, *PLOTTER, true));
  mwtest::Shot("plots-gauss-ajst");
  // the model's blue reaches the screen beside the profile's black
  int blue = 0;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) {
      const QRgb c = I.pixel(x, y);
      blue += qBlue(c) > 160 && qRed(c) < 100 && qGreen(c) < 100;
    }
  EXPECT_GT(blue, 50) << "the fitted model is not on the screen";
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "LGraph")) << mwtest::AllBoxes(*boxes);
}

// The Unno tab's "Plot" of the chosen profile of the pair quest.
TEST_F(PictScreen, UnnoPlot) {
  RunQuest("pair");
  ASSERT_GT(LUNNO->Count(), 0) << mwtest::AllBoxes(*boxes);
  PlotFirstUnnoRow();
  ASSERT_GT(PLOTTER->GraphCount(), 0) << mwtest::AllBoxes(*boxes);
  ExpectPlotted("plots-unno-plot");
}

// The axes a graph is read against: its two windows, both drawn.
void ExpectOwnAxes(TPLOTTER& P, int32_t n, const std::string& What) {
  const TOneGraph* G = P.Graph(n);
  ASSERT_NE(G, nullptr) << What;
  const TWorldWin* X = P.LWorldWin->GetWin(G->WinX);
  const TWorldWin* Y = P.LWorldWin->GetWin(G->WinY);
  ASSERT_TRUE(X && Y) << What;
  EXPECT_GT(X->kOX, 0) << What << ": its abscissa is not drawn";
  EXPECT_GT(Y->kOX, 0) << What << ": its ordinate is not drawn";
}

// Two graphs of other quantities on one page: each on windows of its own, whose axes stand on
// different lines of the tile.
void ExpectApart(TPLOTTER& P, int32_t a, int32_t b, const std::string& What) {
  const TOneGraph& A = *P.Graph(a);
  const TOneGraph& B = *P.Graph(b);
  EXPECT_NE(A.WinX, B.WinX) << What;
  EXPECT_NE(A.WinY, B.WinY) << What;
  EXPECT_NE(P.LWorldWin->GetWin(A.WinX)->PosOX, P.LWorldWin->GetWin(B.WinX)->PosOX) << What;
  EXPECT_NE(P.LWorldWin->GetWin(A.WinY)->PosOX, P.LWorldWin->GetWin(B.WinY)->PosOX) << What;
}

// The Unno tab's "Plot" on a picture that holds a pixel's counts against pixel numbers: the
// pixel's curve stays, the profile is drawn on scales of its own (wavelength, its quantity) with
// their axes beside the pixel's, never read against "I, counts".
TEST_F(PictScreen, UnnoPlotAfterAPixelPlot) {
  PlotPixel();
  ASSERT_EQ(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  RunQuest("pair");
  PlotFirstUnnoRow();
  ASSERT_EQ(PLOTTER->GraphCount(), 2) << mwtest::AllBoxes(*boxes);
  const int32_t pixel = PLOTTER->FindPicByTitle("(10,40)Stokes_I(pix)");
  EXPECT_EQ(pixel, 1) << "the pixel plot was deleted";
  const TOneGraph& G = *PLOTTER->Graph(2);
  EXPECT_EQ(PLOTTER->LWorldWin->GetWin(G.WinX)->sOX, "l A");
  EXPECT_NE(PLOTTER->LWorldWin->GetWin(G.WinY)->sOX, "I, counts");
  ExpectOwnAxes(*PLOTTER, 1, "the pixel plot");
  ExpectOwnAxes(*PLOTTER, 2, "the Unno profile");
  ExpectApart(*PLOTTER, 1, 2, "pixel, then Unno");
  mwtest::Replayed(FPict);
  ExpectPlotted("plots-unno-after-pixel");
}

// The other way round: FITS "<=" on a picture that holds an Unno profile keeps the profile and
// draws the pixel's counts on axes of their own.
TEST_F(PictScreen, PixelPlotAfterAnUnnoPlot) {
  RunQuest("pair");
  PlotFirstUnnoRow();
  ASSERT_EQ(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  ExpectOwnAxes(*PLOTTER, 1, "the Unno profile");
  PlotPixel();
  ASSERT_EQ(PLOTTER->GraphCount(), 2) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(PLOTTER->FindPicByTitle("(10,40)Stokes_I(pix)"), 2);
  ExpectOwnAxes(*PLOTTER, 2, "the pixel plot");
  ExpectApart(*PLOTTER, 1, 2, "Unno, then pixel");
  EXPECT_EQ(PLOTTER->LWorldWin->GetWin(PLOTTER->Graph(2)->WinY)->sOX, "I, counts");
  mwtest::Replayed(FPict);
  ExpectPlotted("plots-pixel-after-unno");
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "PLOTTER")) << mwtest::AllBoxes(*boxes);
}

// The picture tool's "Clr" leaves a blank picture; FITS "<=" then draws the pixel's profile
// (it warned "ArrPlot not Assigned" and drew nothing while the plot-area number named an area
// that "Clr" had freed).
TEST_F(PictScreen, ClrThenAPixelPlot) {
  RunQuest("dia");
  TTabDialog& D = Corvesta->DialogTab();
  Click(D.btCalc);  // three plot areas; the last one current
  D.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_GT(PLOTTER->AreaCount(), 1) << mwtest::AllBoxes(*boxes);
  ShowPictTools();
  ASSERT_NE(FPicTool->Control("btClearView"), nullptr);
  Click(FPicTool->Control("btClearView"));
  mwtest::Replayed(FPict);
  EXPECT_EQ(PLOTTER->GraphCount(), 0);
  const QImage Blank = mwtest::OnScreen(FPict);
  EXPECT_EQ(mwtest::Colours(Blank), 1) << "the old picture stays after Clr";
  mwtest::Shot("plots-clr");
  for (int i = 0; i < 2; ++i) {
    PlotPixel();
    EXPECT_FALSE(mwtest::BoxShown(*boxes, "ArrPlot")) << mwtest::AllBoxes(*boxes);
    ASSERT_GE(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
    mwtest::Replayed(FPict);
    ExpectPlotted("plots-clr-then-pixel");
  }
}

// The VEMO tab's "Draw" of T against X, then of PE against X: both vectors stay (a
// Draw updates the graph of its title), each read against its own ordinate.
TEST_F(PictScreen, VemoDrawOfTThenPE) {
  TTabVEMO& V = VemoOverHSRA();
  TFormCvGrid* G = V.ngVEMO;
  auto cell = [&](const char* Col, int r) {
    return G->CellAt(G->Columns().IndexOf(G->ColumnByName(Col)), r)->GetAsText();
  };
  const int q = G->Columns().IndexOf(G->ColumnByName("GxVEMOQ"));
  auto draw = [&](const std::string& Y) {
    int marked = 0;
    for (int r = 0; r < G->RowCount(); ++r) {
      const std::string n = cell("GxVEMOName", r);
      const bool on = (n == "X" || n == Y) && cell("GxVFMOD", r) == "0" && cell("GxModel", r) == "HSRA";
      G->CellAt(q, r)->SetAsBoolean(on);
      marked += on;
    }
    ASSERT_EQ(marked, 2) << Y;
    Click(V.btPicVEMO);
  };
  draw("T");
  ASSERT_EQ(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  const std::string t = PLOTTER->Graph(1)->Name;
  draw("PE");
  ASSERT_EQ(PLOTTER->GraphCount(), 2) << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(PLOTTER->FindPicByTitle(t), 1) << "T was deleted";
  ExpectOwnAxes(*PLOTTER, 1, "T");
  ExpectOwnAxes(*PLOTTER, 2, "PE");
  const TOneGraph& A = *PLOTTER->Graph(1);
  const TOneGraph& B = *PLOTTER->Graph(2);
  EXPECT_EQ(A.WinX, B.WinX) << "one depth scale";
  EXPECT_NE(A.WinY, B.WinY);
  EXPECT_NE(PLOTTER->LWorldWin->GetWin(A.WinY)->PosOX, PLOTTER->LWorldWin->GetWin(B.WinY)->PosOX);
  // drawn again: the graph of its title updated, none added
  draw("T");
  EXPECT_EQ(PLOTTER->GraphCount(), 2);
  mwtest::Replayed(FPict);
  ExpectPlotted("plots-vemo-t-pe");
}

// The Dialog tab's "CALC" of the dia quest: five cases in two rows of tiles.
TEST_F(PictScreen, DialogCalc) {
  RunQuest("dia");
  ASSERT_EQ(Corvesta->ActivePageName(), "TabDialog") << mwtest::AllBoxes(*boxes);
  TTabDialog& T = Corvesta->DialogTab();
  Click(T.btCalc);
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_GT(T.CalcsDrawn, 0) << mwtest::AllBoxes(*boxes);
  ExpectPlotted("plots-dialog-calc");
}

// The Dialog tab's "CALC" after a pixel plot of FITS "<=": the cases go to their own plot area
// beside the pixel's (they fell into its tile, under its "I, counts"), and each bisector of a
// difference that is nearly 0 is a short stroke in its cell (its rounding noise was stretched
// into full-width horizontal strokes across both areas).
TEST_F(PictScreen, DialogCalcBesideAPixelPlot) {
  PlotPixel();
  RunQuest("dia");
  TTabDialog& T = Corvesta->DialogTab();
  Click(T.btCalc);
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_GT(T.CalcsDrawn, 0) << mwtest::AllBoxes(*boxes);
  mwtest::Replayed(FPict);
  ExpectPlotted("plots-dialog-beside-pixel");
  const QImage I = mwtest::OnScreen(FPict);
  const uint32_t b = PLOTTER->bkColor;
  const QRgb Bk = qRgb(b & 0xFF, (b >> 8) & 0xFF, (b >> 16) & 0xFF);
  TGRAF& D = *PLOTTER->Gra;
  int bisectors = 0;
  for (int i = 1; i <= PLOTTER->GraphCount(); ++i) {
    const TOneGraph& G = *PLOTTER->Graph(i);
    if (G.Name.rfind("(10,40)", 0) == 0) continue;
    EXPECT_EQ(G.Chain, "0 2") << G.Name;
    if (G.Name.rfind("Bisect ", 0) != 0) continue;
    ++bisectors;
    PLOTTER->SetGraphView(G);
    const TRect V = D.ViewRect;
    int cols = 0;
    for (int x = V.Left + 3; x <= V.Right - 3; ++x) cols += InkIn(I, x, x, V.Top + 3, V.Bottom - 3, Bk) > 0;
    // a stroke across the line is a column or two wide, however small the cell
    EXPECT_LT(cols, std::max(3, (V.Right - V.Left) / 10)) << G.Name << " is not a short stroke";
  }
  EXPECT_GT(bisectors, 0);
}

// The VEMO tab's "Draw" of T against X in the picture window, then the Models tab's "Draw" of
// HSRA's T into its own picture box: the box shows the model's curve on its black ground, and
// the picture window keeps its curves (the plotter's page never lands in the box).
TEST_F(PictScreen, ModelsAndVemoDraw) {
  TTabVEMO& V = VemoOverHSRA();
  TTabModels& M = Corvesta->ModelsTab();
  TFormCvGrid* G = V.ngVEMO;
  auto cell = [&](const char* Col, int r) {
    return G->CellAt(G->Columns().IndexOf(G->ColumnByName(Col)), r)->GetAsText();
  };
  const int q = G->Columns().IndexOf(G->ColumnByName("GxVEMOQ"));
  int marked = 0;
  for (int r = 0; r < G->RowCount(); ++r) {
    const std::string n = cell("GxVEMOName", r);
    const bool on = (n == "X" || n == "T") && cell("GxVFMOD", r) == "0" && cell("GxModel", r) == "HSRA";
    G->CellAt(q, r)->SetAsBoolean(on);
    marked += on;
  }
  ASSERT_EQ(marked, 2);
  Click(V.btPicVEMO);
  ASSERT_GT(PLOTTER->GraphCount(), 0) << mwtest::AllBoxes(*boxes);
  ExpectPlotted("plots-vemo-draw");

  Corvesta->ShowPage("TabModels");
  QApplication::processEvents();
  Choose(M.cbSMod, "HSRA");
  Choose(M.cbFMOD, "0");
  Choose(M.cbName, "T");
  Choose(M.cbNameX, "X");
  Click(M.btVeDraw);
  const QImage Box = mwtest::OnScreen(M.ImageMod);
  EXPECT_GT(mwtest::Colours(Box), 1) << "the Models picture is one colour";
  long black = 0;
  for (int y = 0; y < Box.height(); y += 2)
    for (int x = 0; x < Box.width(); x += 2) black += (Box.pixel(x, y) & 0xFFFFFF) == 0;
  const long all = static_cast<long>((Box.height() + 1) / 2) * ((Box.width() + 1) / 2);
  EXPECT_GT(black, all / 2) << "the Models picture is not on its black ground";
  mwtest::Shot("plots-models-draw");
  ExpectPlotted("plots-vemo-kept");
}

// CORA shown directly (its description made by CoPi "=>", never drawn by "CORA"): the timer
// animates the frames and "Save GIF" writes frames that are not one colour.
TEST_F(PictScreen, CoraShownAnimatedAndSaved) {
  DescribeCora();
  TTabCORA& T = Corvesta->CORATab();
  T.CurCORA.reset();  // as after a start: the sheet shown first
  Corvesta->ShowPage("TabCORA");
  ASSERT_NE(T.CurCORA, nullptr);
  EXPECT_EQ(T.lbKadr->Caption(), "1/3");
  Click(T.btTimer);
  ASSERT_TRUE(Corvesta->ViewTimer->Enabled()) << mwtest::AllBoxes(*boxes);
  for (int i = 0; i < 2; ++i) {
    Corvesta->Events.Fire("ViewTimer", "OnTimer");
    const QImage I = mwtest::OnScreen(T.ImageCORA);
    EXPECT_GT(mwtest::Colours(I), 1) << "frame " << T.lbKadr->Caption();
  }
  mwtest::Shot("plots-cora-animated");
  Click(T.btTimer);
  Click(T.btSaveGIF);
  T.Jobs.Wait();
  const std::string gif = T.GifFileName();
  ASSERT_TRUE(std::filesystem::exists(gif)) << mwtest::AllBoxes(*boxes);
  TCvGIF G;
  G.LoadFromFile(gif);
  ASSERT_EQ(G.FrameCount(), 6);
  for (int f = 0; f < G.FrameCount(); ++f) {
    const TDib& D = G.FrameAt(f).Bitmap();
    std::set<uint32_t> c;
    for (int32_t y = 0; y < D.Height && c.size() < 2; ++y)
      for (int32_t x = 0; x < D.Width && c.size() < 2; ++x) c.insert(D.Pixel(x, y));
    EXPECT_GT(c.size(), 1u) << "GIF frame " << f << " is one colour";
  }
}

// CORA's picture and the pixel plot of FITS "<=" each draw with their own graphics state:
// CORA, then the pixel plot, CORA again and the pixel plot again ("<<" on the same pixel) give
// the same pixels each time (the plot was cut to CORA's height, CORA's curves took the plot's
// markers).
TEST_F(PictScreen, CoraAndPixelPlotKeepTheirOwnDrawing) {
  DescribeCora();
  LoadScan();
  TTabCORA& C = Corvesta->CORATab();
  TTabFITS& F = Corvesta->FITSTab();
  // CORA's picture as drawn (on a real screen the picture tool may lie over it after "<=")
  auto cora = [&] {
    Corvesta->ShowPage("TabCORA");
    QApplication::processEvents();
    Click(C.btCORA);
    const platform::TBitmap& B = C.ImageCORA->Bitmap();
    QImage I(B.Width(), B.Height(), QImage::Format_RGB32);
    for (int y = 0; y < B.Height(); ++y)
      for (int x = 0; x < B.Width(); ++x) I.setPixel(x, y, B.Pixel(x, y) | 0xFF000000u);
    return I;
  };
  auto pixel = [&](QWidget* Button) {
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    F.edFITSiX->SetText("10");
    F.edFITSiY->SetText("40");
    F.cb_FITS3->SetText("I");
    Click(Button);
    EXPECT_EQ(PLOTTER->CurPict() ? PLOTTER->CurPict()->Name : "", "(10,40)Stokes_I(pix)");
    mwtest::Replayed(FPict);  // a blink's replay of the picture window between
    return mwtest::OnScreen(FPict);
  };
  auto differ = [](const QImage& A, const QImage& B) {
    if (A.size() != B.size()) return A.width() * A.height() + 1;
    int n = 0;
    for (int y = 0; y < A.height(); ++y)
      for (int x = 0; x < A.width(); ++x) n += A.pixel(x, y) != B.pixel(x, y);
    return n;
  };
  const QImage Cora1 = cora();
  ASSERT_GT(mwtest::Colours(Cora1), 1) << mwtest::AllBoxes(*boxes);
  const QImage Plot1 = pixel(F.btFIT2EdNorm);
  ExpectPlotted("plots-pixel-before-cora");
  const QImage Cora2 = cora();
  EXPECT_EQ(differ(Cora1, Cora2), 0) << "CORA drawn after the pixel plot differs";
  const QImage Plot2 = pixel(F.btFIT2_EdNorm);
  EXPECT_EQ(differ(Plot1, Plot2), 0) << "the pixel plot drawn after CORA differs";
  ExpectPlotted("plots-pixel-after-cora");
  EXPECT_FALSE(mwtest::BoxShown(*boxes, "CORA")) << mwtest::AllBoxes(*boxes);
}

// FITS "<=" with N = 3 on a picture that holds the pixel's own profile: the pixel's curve stays
// (in the first of the nine cells), and each cell shows its neighbour's profile across the cell
// on scales of the matrix's own (the single pixel's scale over pixel numbers took the matrix's
// wavelengths by a small overlap and squeezed eight cells to a dot).
TEST_F(PictScreen, MatrixOverAPictureWithCurves) {
  PlotPixel();
  TTabFITS& F = Corvesta->FITSTab();
  ASSERT_GE(PLOTTER->GraphCount(), 1) << mwtest::AllBoxes(*boxes);
  Choose(F.cbArrPlotNN, "3");
  Click(F.btFIT2EdNorm);
  mwtest::Replayed(FPict);
  // (the labels of the cells' axes reach into the neighbouring cells: each curve is checked
  // across its own cell below)
  ASSERT_TRUE(FPict->isVisible());
  mwtest::Shot("plots-fits-matrix");
  const QImage I = mwtest::OnScreen(FPict);
  const uint32_t b = PLOTTER->bkColor;
  const QRgb Bk = qRgb(b & 0xFF, (b >> 8) & 0xFF, (b >> 16) & 0xFF);
  TGRAF& D = *PLOTTER->Gra;
  std::set<int> tiles;
  for (int i = 1; i <= PLOTTER->GraphCount(); ++i) {
    const TOneGraph& G = *PLOTTER->Graph(i);
    tiles.insert(G.nXnY_Index);
    PLOTTER->SetGraphView(G);
    const TRect V = D.ViewRect;
    int cols = 0;
    for (int x = V.Left; x <= V.Right; ++x) cols += InkIn(I, x, x, V.Top - 1, V.Bottom + 1, Bk) > 0;
    EXPECT_GT(cols, (V.Right - V.Left) * 3 / 4) << G.Name << " does not cross its cell";
  }
  EXPECT_EQ(tiles.size(), 9u);
  const int32_t pixel = PLOTTER->FindPicByTitle("(10,40)Stokes_I(pix)");
  ASSERT_GT(pixel, 0) << "the pixel plot was deleted";
  const int32_t corner = PLOTTER->FindPicByTitle("(-1,-1)Stokes_I(pix)");
  ASSERT_GT(corner, 0);
  // the pixel on windows of its own whose axes hide while the matrix shows, back at N 1
  const TOneGraph& P = *PLOTTER->Graph(pixel);
  const TOneGraph& M = *PLOTTER->Graph(corner);
  EXPECT_NE(P.WinX, M.WinX);
  EXPECT_NE(P.WinY, M.WinY);
  EXPECT_LE(PLOTTER->LWorldWin->GetWin(P.WinX)->kOX, 0);
  EXPECT_LE(PLOTTER->LWorldWin->GetWin(P.WinY)->kOX, 0);
  ExpectOwnAxes(*PLOTTER, corner, "the matrix");
  Choose(F.cbArrPlotNN, "1");
  ExpectOwnAxes(*PLOTTER, pixel, "the pixel at N 1");
}

// The Start tab's atlas window of one cosine: its profile in the picture window.
TEST_F(PictScreen, AtlasProfile) {
  Corvesta->resize(1400, 1000);
  Corvesta->ShowPage("TabStart");
  QApplication::processEvents();
  TTabStart& S = Corvesta->StartTab();
  S.edAtlasLine->SetText("FE6302");
  S.cbCTeta->SetText("0.4");
  emit S.cbCTeta->activated(0);
  QApplication::processEvents();
  Click(S.btLoadUN);
  S.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_GT(PLOTTER->FindPicByTitle("FE6302"), 0) << mwtest::AllBoxes(*boxes);
  ExpectPlotted("plots-atlas");
}

// The Zeeman tab's test: its panels drawn into the picture window reach the screen as drawn.
TEST_F(PictScreen, ZeemanPanels) {
  Corvesta->resize(1400, 1000);
  Corvesta->ShowPage("TabZee");
  QApplication::processEvents();
  TTabZee& Z = Corvesta->ZeeTab();
  Z.edFPictW->SetText("500");
  Z.edFPictH->SetText("400");
  Click(Z.btSetZeePictSize);
  Z.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_GT(Z.ZeePanelsDrawn, 0) << mwtest::AllBoxes(*boxes);
  const QImage I = mwtest::OnScreen(FPict);
  EXPECT_GT(mwtest::Colours(I), 1) << "the Zeeman panels are one colour";
  // the screen shows the window's picture: its dark pixels where the buffer has them
  platform::TBitmap& B = FPict->Buffer();
  int dark = 0, shown = 0;
  for (int y = 0; y < std::min(B.Height(), I.height()); ++y)
    for (int x = 0; x < std::min(B.Width(), I.width()); ++x)
      if ((B.Pixel(x, y) & 0xFF) < 128) {
        ++dark;
        shown += qRed(I.pixel(x, y)) < 128;
      }
  EXPECT_GT(dark, 100);
  EXPECT_GT(shown, dark * 9 / 10) << shown << " of " << dark;
  mwtest::Shot("plots-zeeman");
}

// The picture window opens at the size of its settings (870 x 640 when they give none) and no
// size the placing chose reaches the settings; the picture tool and the map window open where
// they cover neither each other nor the main window's row of tabs when the screen has room, and
// stay on the screen at their size when it has not.
TEST_F(PictScreen, ToolWindowsOpenAtTheirSizeClearOfEachOther) {
  // the main window as the program starts it on this screen
  FitFormToScreen(Corvesta, Corvesta->screen());
  QApplication::processEvents();
  ASSERT_TRUE(App && App->TunCommon);
  EXPECT_EQ(TrimCtl(App->TunCommon->Get("FPictW")), "");
  PlotPixelHere();
  ASSERT_TRUE(FPict->isVisible());
  int32_t w = 0, h = 0;
  FPict->OuterSize(w, h);
  EXPECT_EQ(FPict->width(), 870);
  EXPECT_EQ(FPict->height(), 640);
  EXPECT_EQ(App->TunCommon->Get("FPictW"), std::to_string(w));
  EXPECT_EQ(App->TunCommon->Get("FPictH"), std::to_string(h));
  ShowPictTools();
  QApplication::processEvents();
  OpenMap();
  ASSERT_TRUE(FMap && FMap->isVisible()) << mwtest::AllBoxes(*boxes);
  QApplication::processEvents();
  const QRect A = FMap->screen()->availableGeometry();
  const QRect Main = Corvesta->frameGeometry(), Tool = FPicTool->frameGeometry(),
              Map = FMap->frameGeometry(), Pict = FPict->frameGeometry();
  auto at = [](const QRect& R) {
    return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) +
           "x" + std::to_string(R.height());
  };
  const std::string where = "screen " + at(A) + " main " + at(Main) + " tool " + at(Tool) +
                            " map " + at(Map) + " picture " + at(Pict);
  for (const QRect& R : {Tool, Map, Pict})
    if (R.width() <= A.width() && R.height() <= A.height()) {
      EXPECT_TRUE(A.contains(R)) << where;
    }
  QTabBar* bar = Corvesta->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  const QRect Tabs(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  // room beside the main window's row of tabs for both, one above the other or side by side
  const int below = A.bottom() - Tabs.bottom();
  const bool room = (A.width() >= Tool.width() + Map.width() &&
                     below >= std::max(Tool.height(), Map.height())) ||
                    below >= Tool.height() + Map.height();
  if (room) {
    EXPECT_FALSE(Tool.intersects(Map)) << where;
    EXPECT_FALSE(Tool.intersects(Tabs)) << where;
    EXPECT_FALSE(Map.intersects(Tabs)) << where;
  }
  mwtest::Shot("plots-windows-placed");
  // the settings still hold the size the window opened at
  EXPECT_EQ(App->TunCommon->Get("FPictW"), std::to_string(w));
  EXPECT_EQ(App->TunCommon->Get("FPictH"), std::to_string(h));
}

// The map window: CONT of the session opens beside the main window at 400 pixels or more,
// shows the map, and its cut draws in the picture window.
TEST_F(PictScreen, MapWindowAndItsCut) {
  LoadScan();
  OpenMap();
  ASSERT_TRUE(FMap && FMap->isVisible()) << mwtest::AllBoxes(*boxes);
  QApplication::processEvents();
  // the map at its zoom, magnified to 400 pixels across unless the screen has no room for it
  const QRect A = FMap->screen()->availableGeometry();
  const int f = FMap->ViewFactor(), w = FOBitmap().Width(), h = FOBitmap().Height();
  EXPECT_GE(FMap->width(), w * f);
  EXPECT_GE(FMap->height(), h * f);
  if (w * f < 400) {
    EXPECT_TRUE(w * (f + 1) > A.width() * 9 / 10 || h * (f + 1) + 20 > A.height() * 9 / 10)
        << w << "x" << h << " shown " << f << " times";
  }
  // beside the main window, not over it, where the screen has room for both
  const QRect Main = Corvesta->frameGeometry(), Map = FMap->frameGeometry();
  if (A.width() >= Main.width() + Map.width()) {
    EXPECT_FALSE(Main.intersects(Map)) << "main " << Main.x() << "," << Main.y() << " "
                                     << Main.width() << "x" << Main.height() << " map " << Map.x()
                                     << "," << Map.y() << " " << Map.width() << "x"
                                     << Map.height();
  }
  const QImage I = mwtest::OnScreen(FMap);
  // the picture magnified: screen pixel (x f, y f) shows the map's pixel (x, y)
  int same = 0, all = 0;
  for (int y = 0; y < FOBitmap().Height(); y += 3)
    for (int x = 0; x < FOBitmap().Width(); x += 3) {
      ++all;
      const uint32_t b = FOBitmap().Pixel(x, y) & 0xFFFFFF;
      const QRgb q = I.pixel(x * f + f / 2, y * f + f / 2);
      same += (static_cast<uint32_t>(qRed(q)) | qGreen(q) << 8 | qBlue(q) << 16) == b;
    }
  EXPECT_GT(same, all * 9 / 10) << same << " of " << all;
  EXPECT_GT(mwtest::Colours(I), 2);
  mwtest::Shot("plots-map");
  // the cut along X through the cell under the mouse
  focused::Move(FMap, QPoint(FMap->width() / 2, FMap->height() / 3));
  QApplication::processEvents();
  FMap->Item("MapCutX")->trigger();
  QApplication::processEvents();
  ASSERT_GT(PLOTTER->GraphCount(), 0) << mwtest::AllBoxes(*boxes);
  ExpectPlotted("plots-map-cut");
}

}  // namespace



// The N x N matrix of FITS "<=" on a cleared picture ("Clr"), after a pixel plot and after an
// Unno "Plot" as well, on two picture sizes and N 3 and 5: each neighbour's curves inside its
// tile, the matrix's axes on every tile's edges (the abscissa at the bottom, I on the left, V
// on the right; never a line through the curves) and no label or title cut by the window's
// edge. The graphs kept on the page (in tile 1) keep their curves there, inside the tile, but
// show no axes of their own while the matrix shows; back at N 1 their axes are back.
TEST_F(PictScreen, MatrixTilesAxesAtTheirEdges) {
  struct TCase {
    const char* Before;  // "clr", "pixel" or "unno" (a pixel plot, then Unno "Plot")
    int N, W, H;         // the matrix's side; the picture window's size (0: as it opens)
  };
  const TCase Cases[] = {{"clr", 3, 0, 0},   {"pixel", 3, 0, 0}, {"unno", 3, 0, 0},
                         {"clr", 5, 0, 0},   {"pixel", 3, 640, 480}, {"clr", 3, 1100, 760}};
  for (const TCase& C : Cases) {
    const std::string What = std::string(C.Before) + " N " + std::to_string(C.N) + " " +
                             std::to_string(C.W) + "x" + std::to_string(C.H);
    SCOPED_TRACE(What);
    TTabFITS& F = Corvesta->FITSTab();
    auto plot = [&] {
      Corvesta->ShowPage("TabFITS");
      QApplication::processEvents();
      F.edFITSiX->SetText("6");
      F.edFITSiY->SetText("47");
      F.cb_FITS3->SetText("IVQU");
      Click(F.btFIT2EdNorm);
    };
    if (!F.CurLFITS) LoadScan();
    if (PLOTTER->GraphCount() > 0) {
      Click(FPicTool->Control("btClearView"));
      (void)QTest::qWaitFor([] { return PLOTTER->GraphCount() == 0; }, kLimitMs);
      ASSERT_EQ(PLOTTER->GraphCount(), 0);
    }
    plot();
    ASSERT_EQ(PLOTTER->GraphCount(), 4) << mwtest::AllBoxes(*boxes);
    if (C.Before == std::string("clr")) {
      Click(FPicTool->Control("btClearView"));
      (void)QTest::qWaitFor([] { return PLOTTER->GraphCount() == 0; }, kLimitMs);
      ASSERT_EQ(PLOTTER->GraphCount(), 0);
    } else if (C.Before == std::string("unno")) {
      if (LUNNO->Count() == 0) RunQuest("pair");
      PlotFirstUnnoRow();
    }
    const int32_t kept = PLOTTER->GraphCount();
    // the kept graphs' shown axes, to be shown again at N 1
    std::set<int32_t> keptAxes;
    for (int32_t i = 1; i <= kept; ++i)
      for (const int32_t w : {PLOTTER->Graph(i)->WinX, PLOTTER->Graph(i)->WinY})
        if (PLOTTER->LWorldWin->GetWin(w)->kOX > 0) keptAxes.insert(w);
    if (C.W > 0) {
      FPict->resize(C.W, C.H);
      QApplication::processEvents();
    }
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    Choose(F.cbArrPlotNN, std::to_string(C.N));
    plot();
    mwtest::Replayed(FPict);
    ASSERT_EQ(PLOTTER->GraphCount(), kept + 4 * C.N * C.N) << mwtest::AllBoxes(*boxes);
    const QImage I = mwtest::OnScreen(FPict);
    mwtest::Shot("plots-matrix-" + std::string(C.Before) + "-" + std::to_string(C.N) + "-" +
                 std::to_string(I.width()));
    const uint32_t b = PLOTTER->bkColor;
    const QRgb Bk = qRgb(b & 0xFF, (b >> 8) & 0xFF, (b >> 16) & 0xFF);
    TGRAF& D = *PLOTTER->Gra;
    std::map<int32_t, std::vector<const TOneGraph*>> tiles;
    for (int32_t i = kept + 1; i <= PLOTTER->GraphCount(); ++i)
      tiles[PLOTTER->Graph(i)->nXnY_Index].push_back(PLOTTER->Graph(i));
    ASSERT_EQ(static_cast<int>(tiles.size()), C.N * C.N);
    for (const auto& [t, Gs] : tiles) {
      SCOPED_TRACE("tile " + std::to_string(t));
      PLOTTER->SetGraphView(*Gs.front());
      const TRect V = D.ViewRect;
      ASSERT_GT(V.Right - V.Left, 40);
      ASSERT_GT(V.Bottom - V.Top, 30);
      // the axes on the tile's edges: the abscissa along the bottom, I and V up the sides
      EXPECT_GT(InkIn(I, V.Left, V.Right, V.Bottom - 1, V.Bottom + 1, Bk), (V.Right - V.Left) * 9 / 10);
      EXPECT_GT(InkIn(I, V.Left - 1, V.Left + 1, V.Top, V.Bottom, Bk), (V.Bottom - V.Top) * 9 / 10);
      EXPECT_GT(InkIn(I, V.Right - 1, V.Right + 1, V.Top, V.Bottom, Bk), (V.Bottom - V.Top) * 9 / 10);
      // nothing beside the tile runs over the window's edge (labels cut)
      EXPECT_EQ(InkIn(I, 0, 1, V.Top, V.Bottom, Bk), 0) << "cut on the left";
      EXPECT_EQ(InkIn(I, I.width() - 2, I.width() - 1, V.Top, V.Bottom, Bk), 0) << "cut on the right";
      EXPECT_EQ(InkIn(I, V.Left, V.Right, 0, 1, Bk), 0) << "cut at the top";
      EXPECT_EQ(InkIn(I, V.Left, V.Right, I.height() - 2, I.height() - 1, Bk), 0) << "cut at the bottom";
      // labels under the abscissa and beside the ordinates
      EXPECT_GT(InkIn(I, V.Left, V.Right, V.Bottom + 3, V.Bottom + 20, Bk), 10);
      EXPECT_GT(InkIn(I, V.Left - 40, V.Left - 3, V.Top, V.Bottom, Bk), 10);
      EXPECT_GT(InkIn(I, V.Right + 3, V.Right + 40, V.Top, V.Bottom, Bk), 10);
      // the curves in the tile: every point inside it, ink along them, and inside the tile
      // (off the ticks at its edges) no ink but theirs; the kept graphs' curves there as well
      std::vector<const TOneGraph*> all = Gs;
      for (int32_t i = 1; i <= kept; ++i)
        if (PLOTTER->Graph(i)->nXnY_Index == t) all.push_back(PLOTTER->Graph(i));
      std::vector<std::vector<QPointF>> curves;
      std::vector<double> marks;  // the markers' half size in pixels
      for (const TOneGraph* G : all) {
        marks.push_back(G->MarkCh == '.' || G->MarkCh == 0 ? 0 : G->MarkSize * D.PixPerMmX + 1.5);
        PLOTTER->SetGraphView(*G);
        std::vector<QPointF> pts;
        int missed = 0;
        for (int32_t k = 1; k <= G->N; ++k) {
          const QPointF p(D.WXToPixR(G->AX[static_cast<size_t>(k)]),
                          D.WYToPixR(G->AY[static_cast<size_t>(k)]));
          EXPECT_TRUE(p.x() >= V.Left - 1 && p.x() <= V.Right + 1 && p.y() >= V.Top - 1 &&
                      p.y() <= V.Bottom + 1)
              << G->Name << " point " << k << " outside its tile";
          const int x = static_cast<int>(std::lround(p.x())), y = static_cast<int>(std::lround(p.y()));
          missed += InkIn(I, x - 2, x + 2, y - 2, y + 2, Bk) == 0;
          pts.push_back(p);
        }
        EXPECT_EQ(missed, 0) << G->Name;
        curves.push_back(std::move(pts));
      }
      const int e = 6;
      int stray = 0;
      for (int y = V.Top + e; y <= V.Bottom - e; ++y)
        for (int x = V.Left + e; x <= V.Right - e; ++x) {
          if (InkIn(I, x, x, y, y, Bk) == 0) continue;
          bool near = false;
          for (size_t c = 0; c < curves.size(); ++c)
            for (size_t k = 0; k < curves[c].size() && !near; ++k) {
              const QPointF a = curves[c][k];
              near = std::fabs(x - a.x()) <= marks[c] && std::fabs(y - a.y()) <= marks[c];
              if (near || k + 1 == curves[c].size()) continue;
              const QPointF d = curves[c][k + 1] - a;
              const double l = d.x() * d.x() + d.y() * d.y();
              double u = l > 0 ? ((x - a.x()) * d.x() + (y - a.y()) * d.y()) / l : 0;
              u = std::clamp(u, 0.0, 1.0);
              near = std::hypot(x - a.x() - u * d.x(), y - a.y() - u * d.y()) <= 3.5;
            }
          stray += !near;
        }
      EXPECT_EQ(stray, 0) << "ink inside the tile off its curves (an axis or labels)";
    }
    Choose(F.cbArrPlotNN, "1");
    for (const int32_t w : keptAxes)
      EXPECT_GT(PLOTTER->LWorldWin->GetWin(w)->kOX, 0) << "a kept graph's axis not back at N 1";
    if (C.W > 0) FPict->resize(870, 640);
  }
}

namespace {

// The tick numbers under the abscissa of the graph's tile stand apart: between two neighbouring
// ticks a run of at least Gap columns without ink in the numbers' row.
::testing::AssertionResult AbscissaNumbersApart(const QImage& I, TPLOTTER& P, const TOneGraph& G,
                                                QRgb Bk, int Gap = 3) {
  TGRAF& D = *P.Gra;
  const TWorldWin* X = P.LWorldWin->GetWin(G.WinX);
  if (!X || !D.Canvas) return ::testing::AssertionFailure() << "no abscissa";
  P.SetGraphView(G);
  D.WINDOW(X->P1, X->P2, 0, 1);
  const int row = static_cast<int>(std::lround(D.WYToPixR(X->PosOX)));
  const int arm = static_cast<int>(std::ceil(X->MrkSz * D.PixPerMmY));
  const int top = row + arm + 2, bottom = row + arm + 1 + D.Canvas->TextHeight("0");
  const double a = X->ScFun ? X->ScFun->A : 0, b = X->ScFun ? X->ScFun->B : 1;
  double step = 0, lo = 0, hi = 0;
  int32_t dec = 0, count = 0;
  CalcDelta(X->NMrk, a + b * X->P1, a + b * X->P2, step, dec);
  CalcRange(step, a + b * X->P1, a + b * X->P2, lo, hi, count);
  std::vector<int> at;
  for (int32_t i = 0; i < count; ++i)
    at.push_back(static_cast<int>(std::lround(D.WXToPixR((lo + i * step - a) / b))));
  std::sort(at.begin(), at.end());
  if (at.size() < 2) return ::testing::AssertionFailure() << count << " ticks";
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    int run = 0, best = 0;
    for (int x = at[i]; x <= at[i + 1]; ++x) {
      run = InkIn(I, x, x, top, bottom, Bk) == 0 ? run + 1 : 0;
      best = std::max(best, run);
    }
    if (best < Gap)
      return ::testing::AssertionFailure()
             << "the numbers at x " << at[i] << " and " << at[i + 1] << " run together (" << count
             << " ticks over " << D.ViewRect.Right - D.ViewRect.Left << " pixels)";
  }
  return ::testing::AssertionSuccess();
}

// A matrix graph's name "(dx,dy)Title(units)": its pixel's offsets and its title.
bool MatrixName(const std::string& Name, int& Dx, int& Dy, std::string& Title) {
  int used = 0;
  if (std::sscanf(Name.c_str(), "(%d,%d)%n", &Dx, &Dy, &used) != 2 || used == 0) return false;
  Title = Name.substr(static_cast<size_t>(used));
  return std::abs(Dx) <= 4 && std::abs(Dy) <= 4;
}

}  // namespace

// The N x N matrix of FITS "<=" over changes of N: N 3, 5, 3, 7, 1, 5 (the pixel's own curves,
// kept on the page from N 1 on); after "Clr"; over a pixel plot kept from the start. At every
// step each matrix graph on the page is of the present N, in its pixel's tile c + dx + dy N
// and holding that pixel's profile, two curves to a tile, and the screen shows those curves and
// nothing else. A typed N that is not an item is refused with a message and changes nothing, as
// is "<=" under one; after the picture window is resized the tiles' numbers stand apart.
TEST_F(PictScreen, MatrixFollowsN) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Steps;  // N then "<=", or "clr" (the tool's "Clr")
  };
  const TCase Cases[] = {{"sequence", {"3", "5", "3", "7", "1", "5"}},
                         {"clr", {"5", "clr", "3", "5"}},
                         {"kept", {"1", "3", "5", "3", "1", "7", "3"}}};
  TTabFITS& F = Corvesta->FITSTab();
  LoadScan();
  const int32_t ix = 6, iy = 47;
  const uint32_t b = PLOTTER->bkColor;
  const QRgb Bk = qRgb(b & 0xFF, (b >> 8) & 0xFF, (b >> 16) & 0xFF);
  auto clear = [&] {
    if (PLOTTER->GraphCount() == 0) return;
    Click(FPicTool->Control("btClearView"));
    (void)QTest::qWaitFor([] { return PLOTTER->GraphCount() == 0; }, kLimitMs);
    ASSERT_EQ(PLOTTER->GraphCount(), 0);
  };
  auto plot = [&] {
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    F.edFITSiX->SetText(std::to_string(ix));
    F.edFITSiY->SetText(std::to_string(iy));
    F.cb_FITS3->SetText("IV");
    Click(F.btFIT2EdNorm);
    mwtest::Replayed(FPict);
  };
  // the page's matrix graphs at side N, each checked against its pixel's profile; the screen
  // into Shown
  QImage Shown;
  auto check = [&](int N, const std::string& What) {
    SCOPED_TRACE(What);
    const int h = N / 2;
    std::map<int, int> perTile;
    int matrix = 0;
    for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i) {
      const TOneGraph& G = *PLOTTER->Graph(i);
      int dx = 0, dy = 0;
      std::string title;
      if (!MatrixName(G.Name, dx, dy, title)) {
        EXPECT_EQ(G.nXnY_Index, 1) << G.Name << " kept outside tile 1";
        continue;
      }
      ++matrix;
      ASSERT_TRUE(N > 1 && std::abs(dx) <= h && std::abs(dy) <= h) << G.Name << " of another N";
      EXPECT_EQ(G.nXnY_Index, sessions::MatrixTile(dx, dy, N)) << G.Name;
      ++perTile[G.nXnY_Index];
      TARe X, XD, I, Q, U, V, P, Dd;
      ASSERT_TRUE(F.CurLFITS->GetFITNormArr(ix + dx, iy + dy, "IV", F.LamShift, X, XD, I, Q, U, V,
                                            P, Dd));
      const TARe& Y = title == "Stokes_I(pix)" ? I : V;
      ASSERT_EQ(G.N + 1, static_cast<int32_t>(Y.size())) << G.Name;
      for (int32_t k = 1; k <= G.N; ++k)
        ASSERT_EQ(G.AY[static_cast<size_t>(k)], Y[static_cast<size_t>(k)]) << G.Name << " point " << k;
    }
    EXPECT_EQ(matrix, N > 1 ? 2 * N * N : 0);
    for (const auto& [t, c] : perTile) EXPECT_EQ(c, 2) << "tile " << t;
    if (const TArrPlot* A = PLOTTER->ArrPlot()) {
      EXPECT_EQ(A->nx, N);
      EXPECT_EQ(A->ny, N);
    }
    Shown = mwtest::OnScreen(FPict);
    EXPECT_TRUE(mwtest::CurvesWhereValuesPutThem(Shown, *PLOTTER));
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    clear();
    Choose(F.cbArrPlotNN, "1");
    std::string trail;
    int N = 1;
    for (const std::string& s : C.Steps) {
      trail += " " + s;
      if (s == "clr") {
        clear();
        continue;
      }
      N = std::stoi(s);
      Choose(F.cbArrPlotNN, s);
      // the tool's tile fields show the area's new tiles before anything is drawn
      for (const auto& [field, want] : {std::pair{"edNX", s}, {"edNY", s}, {"edNT", std::string("1")}})
        EXPECT_EQ(TrimCtl(PLOTTER->Tools->ToolGet(field)), want) << field;
      plot();
      ASSERT_GT(PLOTTER->GraphCount(), 0) << mwtest::AllBoxes(*boxes);
      check(N, trail);
      if (N == 1) {
        for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i)
          for (const int32_t w : {PLOTTER->Graph(i)->WinX, PLOTTER->Graph(i)->WinY}) {
            EXPECT_GT(PLOTTER->LWorldWin->GetWin(w)->kOX, 0) << "an axis hidden at N 1";
          }
      }
      if (C.Name == std::string("sequence") && trail == " 3 5 3")
        mwtest::Shot("plots-matrix-353-" + std::to_string(FPict->width()));
    }
    ASSERT_GT(N, 1);
    // typed (or pasted) sides that are no item, on Enter: a message, the field back at N, the
    // page as it was
    std::vector<std::string> names;
    for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i) names.push_back(PLOTTER->Graph(i)->Name);
    QLineEdit* E = F.cbArrPlotNN->lineEdit();
    ASSERT_NE(E, nullptr);
    for (const char* t : {"2", "4", "0", "-3", "11", "x"}) {
      SCOPED_TRACE(std::string("typed ") + t);
      boxes->Clear();
      E->setText(t);
      emit E->textEdited(t);
      focused::Key(E, Qt::Key_Return);
      QApplication::processEvents();
      EXPECT_TRUE(mwtest::BoxShown(*boxes, "N матрицы <"_cp + t + ">")) << mwtest::AllBoxes(*boxes);
      EXPECT_EQ(TrimCtl(F.cbArrPlotNN->Text()), std::to_string(N));
      std::vector<std::string> now;
      for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i) now.push_back(PLOTTER->Graph(i)->Name);
      EXPECT_EQ(now, names);
      EXPECT_EQ(PLOTTER->ArrPlot()->nx, N);
    }
    // an emptied field says nothing until "<=", which refuses it
    boxes->Clear();
    E->setText("");
    emit E->textEdited("");
    QApplication::processEvents();
    EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
    for (const char* t : {"", "2"}) {
      boxes->Clear();
      F.cbArrPlotNN->SetText(t);
      Click(F.btFIT2EdNorm);
      EXPECT_TRUE(mwtest::BoxShown(*boxes, "N матрицы <"_cp + t + ">")) << mwtest::AllBoxes(*boxes);
      EXPECT_EQ(PLOTTER->GraphCount(), static_cast<int32_t>(names.size()));
    }
    F.cbArrPlotNN->SetText(std::to_string(N));
  }
  // a smaller and a larger picture window over N 5: the tiles' numbers laid out for it
  Choose(F.cbArrPlotNN, "5");
  plot();
  for (const QSize Z : {QSize(1100, 760), QSize(560, 420), QSize(870, 640)}) {
    SCOPED_TRACE(std::to_string(Z.width()) + "x" + std::to_string(Z.height()));
    FPict->resize(Z);
    ASSERT_TRUE(ResizedAndReplayed(Z));
    check(5, "resized");
    for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i) {
      int dx = 0, dy = 0;
      std::string t;
      const TOneGraph& G = *PLOTTER->Graph(i);
      if (MatrixName(G.Name, dx, dy, t)) {
        EXPECT_TRUE(AbscissaNumbersApart(Shown, *PLOTTER, G, Bk)) << G.Name;
      }
    }
    mwtest::Shot("plots-matrix-resized-" + std::to_string(Z.width()));
  }
}

// The matrix's N typed key by key takes nothing on the way: "11" leaves the page of N 3 as it
// was after "1" (no N 1 drawn) and is refused whole on Enter and by "<="; a typed 5 is taken by
// "<=", a typed 3 on Enter, and an item stepped to with the arrow key at once.
TEST_F(PictScreen, MatrixTakesATypedNWhenUsed) {
  TTabFITS& F = Corvesta->FITSTab();
  LoadScan();
  auto plot = [&] {
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    F.edFITSiX->SetText("6");
    F.edFITSiY->SetText("47");
    F.cb_FITS3->SetText("IV");
    Click(F.btFIT2EdNorm);
    mwtest::Replayed(FPict);
  };
  auto names = [&] {
    std::vector<std::string> v;
    for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i) v.push_back(PLOTTER->Graph(i)->Name);
    return v;
  };
  auto matrixOf = [&](int N) {  // matrix graphs on the page, all of side N
    int n = 0;
    for (const std::string& g : names()) {
      int dx = 0, dy = 0;
      std::string title;
      if (!MatrixName(g, dx, dy, title)) continue;
      EXPECT_TRUE(std::abs(dx) <= N / 2 && std::abs(dy) <= N / 2) << g << " of another N";
      ++n;
    }
    return n;
  };
  QLineEdit* E = F.cbArrPlotNN->lineEdit();
  ASSERT_NE(E, nullptr);
  auto type = [&](const char* T) {
    E->selectAll();
    focused::Keys(E, T);
    QApplication::processEvents();
  };
  Choose(F.cbArrPlotNN, "3");
  plot();
  ASSERT_EQ(matrixOf(3), 18) << mwtest::AllBoxes(*boxes);
  const std::vector<std::string> page = names();
  boxes->Clear();
  E->selectAll();
  for (const char k : {'1', '1'}) {
    focused::Key(E, k);
    QApplication::processEvents();
    EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
    EXPECT_EQ(names(), page) << "after " << TrimCtl(F.cbArrPlotNN->Text());
    EXPECT_EQ(PLOTTER->ArrPlot()->nx, 3);
  }
  EXPECT_EQ(TrimCtl(F.cbArrPlotNN->Text()), "11");
  focused::Key(E, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "N матрицы <11> не из списка 1, 3, 5, 7, 9!"_cp))
      << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(TrimCtl(F.cbArrPlotNN->Text()), "3");
  EXPECT_EQ(names(), page);
  EXPECT_EQ(PLOTTER->ArrPlot()->nx, 3);
  boxes->Clear();
  type("11");
  Click(F.btFIT2EdNorm);
  EXPECT_TRUE(mwtest::BoxShown(*boxes, "N матрицы <11> не из списка 1, 3, 5, 7, 9!"_cp))
      << mwtest::AllBoxes(*boxes);
  EXPECT_EQ(names(), page);
  EXPECT_EQ(PLOTTER->ArrPlot()->nx, 3);
  // a typed item: taken when used
  boxes->Clear();
  type("5");
  EXPECT_EQ(PLOTTER->ArrPlot()->nx, 3);
  plot();
  EXPECT_EQ(matrixOf(5), 50);
  EXPECT_EQ(PLOTTER->ArrPlot()->nx, 5);
  type("3");
  EXPECT_EQ(PLOTTER->ArrPlot()->nx, 5);
  focused::Key(E, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(PLOTTER->ArrPlot()->nx, 3);
  EXPECT_EQ(matrixOf(3), 0);  // the matrix of 5 taken off the page
  // an item stepped to in the list: at once
  focused::Key(E, Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_EQ(TrimCtl(F.cbArrPlotNN->Text()), "5");
  EXPECT_EQ(PLOTTER->ArrPlot()->nx, 5);
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// The matrix of V at N 3, then sun69 and dia run and the Dialog tab's "CALC", which tiles the
// picture 2 x 1 for its cases; "<=" on the FITS tab again draws the matrix: nine tiles of 3 x 3
// apart from each other in the left half beside the cases, each V curve across its own.
TEST_F(PictScreen, MatrixAgainAfterDialogCalc) {
  TTabFITS& F = Corvesta->FITSTab();
  LoadScan();
  auto plot = [&] {
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    F.edFITSiX->SetText("6");
    F.edFITSiY->SetText("47");
    F.cb_FITS3->SetText("V");
    Click(F.btFIT2EdNorm);
    mwtest::Replayed(FPict);
  };
  auto matrix = [&] {
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i) {
      int dx = 0, dy = 0;
      std::string title;
      if (MatrixName(PLOTTER->Graph(i)->Name, dx, dy, title)) v.push_back(i);
    }
    return v;
  };
  Choose(F.cbArrPlotNN, "3");
  plot();
  ASSERT_EQ(matrix().size(), 9u) << mwtest::AllBoxes(*boxes);
  RunQuest("sun69");
  RunQuest("dia");
  TTabDialog& T = Corvesta->DialogTab();
  Click(T.btCalc);
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_GT(T.CalcsDrawn, 0) << mwtest::AllBoxes(*boxes);
  boxes->Clear();
  plot();
  mwtest::Replayed(FPict);
  mwtest::Shot("plots-matrix-after-dialog");
  const std::vector<int32_t> mine = matrix();
  ASSERT_EQ(mine.size(), 9u) << mwtest::AllBoxes(*boxes);
  const QImage I = mwtest::OnScreen(FPict);
  const uint32_t b = PLOTTER->bkColor;
  const QRgb Bk = qRgb(b & 0xFF, (b >> 8) & 0xFF, (b >> 16) & 0xFF);
  TGRAF& D = *PLOTTER->Gra;
  std::vector<TRect> views;
  for (const int32_t g : mine) {
    const TOneGraph& G = *PLOTTER->Graph(g);
    const TArrPlot* A = PLOTTER->PlotAreaOf(G);
    ASSERT_TRUE(A);
    EXPECT_EQ(A->nx, 3) << G.Name;
    EXPECT_EQ(A->ny, 3) << G.Name;
    PLOTTER->SetGraphView(G);
    const TRect V = D.ViewRect;
    EXPECT_GT(V.Right - V.Left, 20) << G.Name;
    EXPECT_GT(V.Bottom - V.Top, 20) << G.Name;
    EXPECT_TRUE(V.Left >= 0 && V.Top >= 0 && V.Right < I.width() && V.Bottom < I.height()) << G.Name;
    for (const TRect& W : views)
      EXPECT_TRUE(V.Right <= W.Left || W.Right <= V.Left || V.Bottom <= W.Top || W.Bottom <= V.Top)
          << G.Name << " overlaps another tile";
    views.push_back(V);
    int cols = 0;
    for (int x = V.Left; x <= V.Right; ++x) cols += InkIn(I, x, x, V.Top + 2, V.Bottom - 2, Bk) > 0;
    EXPECT_GT(cols, (V.Right - V.Left) * 3 / 4) << G.Name << " does not cross its cell";
  }
  // the cases keep their own half
  int cases = 0;
  for (int32_t i = 1; i <= PLOTTER->GraphCount(); ++i) {
    const TOneGraph& G = *PLOTTER->Graph(i);
    if (G.Chain != "0 2") continue;
    ++cases;
    PLOTTER->SetGraphView(G);
    const TRect V = D.ViewRect;
    for (const TRect& W : views)
      EXPECT_TRUE(V.Right <= W.Left || W.Right <= V.Left || V.Bottom <= W.Top || W.Bottom <= V.Top)
          << G.Name << " over a tile of the matrix";
  }
  EXPECT_GT(cases, 0);
  EXPECT_TRUE(mwtest::CurvesWhereValuesPutThem(I, *PLOTTER));
}
