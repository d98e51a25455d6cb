// The graphics device on an in-memory bitmap: binding, viewports, world windows, safe mapping,
// the pixel line rule, thick points, frames, clears, text placement, queries and the report.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStrList.h"
#include "platform/CodePage.h"
#include "plotting/cvGRAD.h"

namespace {

using Pix = std::pair<int, int>;

// Drives a TGRAF bound to an 800 x 600 in-memory bitmap and checks its effect by reading back
// pixels, public state and message texts. SetUp starts a fresh device in red and routes plot
// warnings into Warns; PixelWorld then makes world coordinates equal device pixels, so expected
// pixels can be written down directly. Wipe and Painted work as a pair: one fills the page white,
// the other collects what is no longer white. Pen, PixBold, viewport and current point persist
// between calls, so a test must set them again when a later step needs other values.
struct Device : ::testing::Test {
  platform::TBitmap Bm{800, 600};
  TGRAF G;
  std::vector<std::string> Warns;

  void SetUp() override {
    ResetSayerForTests();
    ResetPlotServices();
    // The hook goes in after ResetPlotServices, which puts the services back to their defaults.
    Plotting().Warn = [this](const std::string& T) { Warns.push_back(T); };
    G.INIGCanvas(&Bm.Canvas(), 0);
    G.ClearG();
    // The colour must follow INIGCanvas, which sets CurColor to 0x808080. Colours hold blue in the
    // high byte, so 0x0000FF is red.
    G.SetGColor(0x0000FF);
  }
  // Viewport = the whole page, world = device pixels.
  void PixelWorld() {
    G.VIPOPO(1, 800, 1, 600);
    // The world Y bounds run from 599 to 0 because the viewport counts Y upward: its lower edge is
    // row 599, so world Y equals the row number.
    G.WINDOW(0, 799, 599, 0);
  }
  // Comparing this whole set catches stray pixels as well as missing ones. White is the marker for
  // unpainted, so a test drawing in white would see nothing here.
  std::set<Pix> Painted() const {
    std::set<Pix> S;
    for (int y = 0; y < Bm.Height(); ++y)
      for (int x = 0; x < Bm.Width(); ++x)
        if (Bm.Pixel(x, y) != 0xFFFFFF) S.insert({x, y});
    return S;
  }
  void Wipe() {
    G.SetBkColor(0xFFFFFF);
    G.ClearG();
  }
};

TEST_F(Device, PaletteAndScreenDiagonal) {
  EXPECT_EQ(TGRAF::IdxToColor(0), 0u);
  EXPECT_EQ(TGRAF::IdxToColor(8), 0xAFAFAFu);
  EXPECT_EQ(TGRAF::IdxToColor(14), 0xFFFF00u);
  // An index just past the 16 palette entries comes back unchanged as a colour value.
  EXPECT_EQ(TGRAF::IdxToColor(16), 16u);
  // The default diagonal by screen width: 24 inches up to 1920 pixels, 27 above.
  const struct { int W; double D; } Cases[] = {{1440, 19}, {1600, 21}, {1920, 24}, {1921, 27}};
  for (const auto& C : Cases) {
    // The lambda refers to the loop's C, so INIGCanvas has to run within the same pass.
    Plotting().ScreenSize = [&] { return std::pair<int32_t, int32_t>(C.W, 1080); };
    G.INIGCanvas(&Bm.Canvas(), 0);
    // Pixels per millimetre from the diagonal: for 1920 x 1080 at 24 inches, 2202.9 / 609.6 =
    // 3.614, so 800 pixels give 221 mm after rounding.
    const double P = std::sqrt(double(C.W) * C.W + 1080.0 * 1080) / (25.4 * C.D);
    EXPECT_EQ(G.PageMmX, std::nearbyint(800 / P)) << C.W;
    EXPECT_EQ(G.PagePixX, 800);
    EXPECT_EQ(G.CurColor, 0x808080u);
    // 21930 is 0x55AA, the mark the report prints as OnRun=55AA; ENDG sets it back to 0.
    EXPECT_EQ(G.OnRun, 21930);
  }
  // One start in SetUp plus four in the loop.
  EXPECT_EQ(G.IdRun, 5);
  Plotting().ScreenSize = [] { return std::pair<int32_t, int32_t>(0, 0); };
  G.INIGCanvas(&Bm.Canvas(), 0);
  // A screen width of zero is a warning, while a null canvas is fatal.
  EXPECT_EQ(Warns.back(), "GRAF.INIGCanvas Width=0!");
  EXPECT_THROW(G.INIGCanvas(nullptr, 0), std::exception);
}

TEST_F(Device, PrinterPageAt600Dpi) {
  platform::TBitmap Page(4960, 7016);
  G.INIGPrinter(&Page.Canvas());
  // 4960 pixels / 600 * 25.4 = 209.97 mm, and 7016 pixels give 297.01 mm. Unlike the screen case,
  // the page size is not rounded to whole millimetres.
  EXPECT_NEAR(G.PageMmX, 209.97, 0.005);
  EXPECT_NEAR(G.PageMmY, 297.01, 0.005);
  EXPECT_EQ(G.DeviceName, "PRINTER");
  EXPECT_EQ(G.CurColor, 0u);
}

TEST_F(Device, ViewportsAndWindows) {
  // VIPO10 on 800 x 600: Y grows upward.
  G.VIPO10(0, 1, 0, 1);
  EXPECT_EQ(G.XV1, 0);
  EXPECT_EQ(G.XV2, 799);
  EXPECT_EQ(G.YV1, 599);
  EXPECT_EQ(G.YV2, 0);
  G.WINDOW(0, 1, 0, 1);
  // World 0..1 maps to rows 599 down to 0, so the Y factor is negative.
  EXPECT_LT(G.KY, 0);
  EXPECT_EQ(G.IsViewOp, 'Y');
  // Percent is fractions times 100; swapped bounds are put in order.
  G.VIPOPC(100, 0, 100, 0);
  EXPECT_EQ(G.XV2, 799);
  // Millimetres: x1 > x2 is fatal, y1 > y2 accepted (Y upward).
  EXPECT_THROW(G.VIPOMM(10, 5, 0, 50), std::exception);
  G.VIPOMM(5, 10, 50, 0);
  EXPECT_EQ(G.ViewOpCase, 'M');
  // The extent is negative, the sign an upward viewport has, although y1 was given larger than y2.
  EXPECT_LT(G.YVD, 0);
  EXPECT_THROW(G.VIPOPO(5, 4, 1, 2), std::exception);
  // An unknown kind warns and changes nothing.
  G.VIEWOP('Q', 0, 1, 0, 1);
  EXPECT_EQ(Warns.back(), "GRAF VIEWOP Err: Тип видовой операции = <Q> допустимы типы <M/P/O/%>"_cp);
  // The case is still the one from the last accepted VIPOMM, so neither the refused VIPOPO nor the
  // unknown kind replaced it.
  EXPECT_EQ(G.ViewOpCase, 'M');
  // An empty world range is widened.
  const struct { double x1, x2, Lo, Hi; } W[] = {{5, 5, 4.95, 5.05}, {0, 0, -0.01, 0.01}};
  // The range grows by one percent of the value on both sides, 5 giving 4.95..5.05. Zero has no
  // size to take a percentage of, so it gets a fixed 0.01.
  for (const auto& C : W) {
    Warns.clear();
    G.WINDOW(C.x1, C.x2, 0, 1);
    ASSERT_EQ(Warns.size(), 1u);
    EXPECT_NE(Warns[0].find("X1 = XN !!!"), std::string::npos);
    EXPECT_NEAR(G.XW0, C.Lo, 1e-12);
    EXPECT_NEAR(G.XW0 + G.XWD, C.Hi, 1e-12);
  }
  // A device not started refuses viewports with a warning.
  TGRAF Fresh;
  Fresh.WINDOW(0, 1, 0, 1);
  // The warning hook belongs to the shared plot services, so a second device reports into the same
  // list.
  EXPECT_EQ(Warns.back(), "GRAF.WINDOW - graf not yet started!");
  EXPECT_NE(Fresh.IsWorldWin, 'Y');
}

TEST_F(Device, SafeMappingAndClampedPointStayWithinFiveExtents) {
  // A reversed world window swaps which far value lands left and which right, so both directions
  // are tried.
  for (bool Flip : {false, true}) {
    G.VIPOPO(101, 301, 101, 201);
    if (Flip) G.WINDOW(1, 0, 0, 1); else G.WINDOW(0, 1, 0, 1);
    const double E = std::abs(G.XVD);
    const TPoint L = G.WToPixSafe(Flip ? 1001 : -1000, 0.5);
    const TPoint R = G.WToPixSafe(Flip ? -1000 : 1001, 0.5);
    // The limit is measured from XV1 on both sides. Here XV1 = 100 and E = 200, so far points stop
    // at -900 and 1100, not at five extents past XV2.
    EXPECT_EQ(std::abs(R.X - G.XV1), 5 * E) << Flip;
    EXPECT_EQ(std::abs(L.X - G.XV1), 5 * E) << Flip;
  }
  G.VIPOPO(101, 301, 101, 201);
  G.SetTPClamped(-100000, 100000);
  // The clamped point is given in pixels: X stops at 100 - 1000 = -900, and Y at 499 + 500 = 999,
  // since the viewport's lower edge is row 600 - 101 = 499.
  EXPECT_EQ(G.TPX, 100 - 5 * 200);
  EXPECT_EQ(G.TPY, 499 + 5 * 100);
  // The real-valued twin of the current point has to be clamped together with the integer one.
  EXPECT_EQ(G.TPXR, G.TPX);
  G.SetTPClamped(150, 450);
  EXPECT_EQ(G.GetTP(), Point(150, 450));
  // Without viewport and window the defaults are installed.
  TGRAF D;
  D.INIGDev("X", 200, 100, 800, 400);
  // The result is dropped; the call matters for its side effect of installing a millimetre
  // viewport and a world window ending at 255.
  D.WToPixSafe(0, 0);
  EXPECT_EQ(D.ViewOpCase, 'M');
  EXPECT_EQ(D.IsWorldWin, 'Y');
  EXPECT_EQ(D.XW0 + D.XWD, 255);
}

TEST_F(Device, LineRule) {
  PixelWorld();
  // The sets can be retraced with e = 2 * minor - major. For (0,0)-(4,2), e starts at 0, so the
  // row steps at x = 1, e becomes -4 and x = 2 keeps the row. Drawn from the other end, the ties
  // would fall on (3,1) and (1,0), which is why the reversed case must give the same set.
  const struct { int x1, y1, x2, y2; std::set<Pix> Want; } Cases[] = {
      // X major: e < 0 keeps the row; both ends set.
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      // drawn from the end with the smaller major coordinate whatever the direction
      {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      // equal differences: Y major
      {10, 10, 13, 7, {{13, 7}, {12, 8}, {11, 9}, {10, 10}}},
      {2, 20, 3, 24, {{2, 20}, {2, 21}, {3, 22}, {3, 23}, {3, 24}}},
      {5, 5, 5, 5, {{5, 5}}},
  };
  for (const auto& C : Cases) {
    Wipe();
    G.MOVEW(C.x1, C.y1);
    G.DRAWW(C.x2, C.y2);
    EXPECT_EQ(Painted(), C.Want) << C.x1 << "," << C.y1 << " " << C.x2 << "," << C.y2;
    // The current point follows the caller's direction, even where the pixels are drawn from the
    // opposite end.
    EXPECT_EQ(G.GetTP(), Point(C.x2, C.y2));
  }
  // Thickening across the line: '3' one row above and below on an X-major line.
  Wipe();
  G.PixBold = '3';
  G.MOVEW(10, 10);
  G.DRAWW(14, 10);
  // Five columns by three rows; the ends are not lengthened.
  EXPECT_EQ(Painted().size(), 15u);
  // A segment partly outside draws the visible part only; wholly outside draws nothing.
  Wipe();
  G.PixBold = 0;
  G.MOVEW(-10, 5);
  G.DRAWW(5, 5);
  // Columns 0 to 5 remain of -10..5.
  EXPECT_EQ(Painted().size(), 6u);
  Wipe();
  Sayer->WarnOn();
  std::vector<std::string> Said;
  // The notice about a segment outside the output window comes through Sayer, not through the Warn
  // hook, so it needs its own listener.
  Sayer->SetHook([&](const std::string& T, const std::string&) { Said.push_back(T); });
  G.MOVEW(-10, 5);
  G.DRAWW(-5, 50);
  EXPECT_TRUE(Painted().empty());
  ASSERT_FALSE(Said.empty());
  EXPECT_NE(Said.back().find("не попал в окно вывода!"_cp), std::string::npos);
}

TEST_F(Device, PointsAxisLinesFramesAndClears) {
  PixelWorld();
  // '3' and '5' give squares of that side; a character with no thickness meaning, such as 'x',
  // falls back to one pixel.
  const struct { char Bold; size_t N; } Points[] = {{'3', 9}, {'5', 25}, {'x', 1}};
  for (const auto& C : Points) {
    Wipe();
    G.PixBold = C.Bold;
    G.PointW(50, 50);
    EXPECT_EQ(Painted().size(), C.N) << C.Bold;
    EXPECT_EQ(G.GetTP(), Point(50, 50));
  }
  Wipe();
  G.PixBold = '3';
  G.HLineW(20, 10, 30);  // 11 columns x 3 rows
  EXPECT_EQ(Painted().size(), 33u);
  EXPECT_EQ(Bm.Pixel(10, 29), 0x0000FFu);
  EXPECT_EQ(Bm.Pixel(20, 31), 0x0000FFu);
  // The end is the second X as passed, 10, not the larger one.
  EXPECT_EQ(G.GetTP(), Point(10, 30));
  Wipe();
  // The first two arguments are the Y bounds and the third is the column.
  G.VLineW(10, 14, 40);  // 5 rows x 3 columns
  EXPECT_EQ(Painted().size(), 15u);
  Wipe();
  G.PixBold = 0;
  G.RectW(10, 20, 10, 15);
  // The horizontal sides take 11 pixels apiece, corners included, which leaves rows 11 to 14 for
  // the vertical sides: 22 + 8 = 30.
  EXPECT_EQ(Painted().size(), 2u * 11 + 2u * 4);
  // FrameView: the four edges of ViewRect, corners included, one pixel wide.
  Wipe();
  // One-based bounds counted from the bottom: columns 10..19, rows 600 - 15 = 585 to 600 - 11 =
  // 589.
  G.VIPOPO(11, 20, 11, 15);
  G.FrameView();
  std::set<Pix> Want;
  for (int x = 10; x <= 19; ++x) Want.insert({x, 585}), Want.insert({x, 589});
  for (int y = 585; y <= 589; ++y) Want.insert({10, y}), Want.insert({19, y});
  EXPECT_EQ(Painted(), Want);
  // ClearView excludes the right column and the bottom row.
  G.SetBkColor(0x00FF00);
  G.ClearView();
  EXPECT_EQ(Bm.Pixel(10, 585), 0x00FF00u);
  EXPECT_EQ(Bm.Pixel(18, 588), 0x00FF00u);
  // The red frame drawn earlier survives in column 19 and row 589, which shows where the fill
  // stopped.
  EXPECT_EQ(Bm.Pixel(19, 588), 0x0000FFu);
  EXPECT_EQ(Bm.Pixel(18, 589), 0x0000FFu);
}

TEST_F(Device, PixelsPastTheSurfaceAndNonFiniteCoordinatesAreIgnored) {
  PixelWorld();
  G.PixBold = '5';
  G.MOVEW(0, 599);
  G.DRAWW(800, 599);  // page clip includes X = 800; thickening reaches row 601
  G.PointW(799, 599);
  G.PointW(NAN, 5);
  G.MOVEW(10, 10);
  // Nothing is drawn, not even the finite start pixel, yet the current point still moves to the
  // infinite end. That is what makes the next DRAWW start from a non-finite point.
  G.DRAWW(INFINITY, 10);
  G.DRAWW(20, 20);  // starts from a point that is not finite: nothing
  G.HLineW(0, NAN, 3);
  EXPECT_EQ(Bm.Pixel(10, 10), 0xFFFFFFu);
  EXPECT_EQ(Bm.Pixel(15, 15), 0xFFFFFFu);
  // Thickness '5' on row 599 covers rows 597 to 601; the part on the bitmap must still be drawn.
  EXPECT_EQ(Bm.Pixel(799, 597), 0x0000FFu);
}

TEST_F(Device, TextPlacementAndQueries) {
  PixelWorld();
  const int w = Bm.Canvas().TextWidth("AB"), h = Bm.Canvas().TextHeight("AB");
  G.TextAtW("AB", 'R', 100, 100, 'D', 3);
  std::set<Pix> P = Painted();
  ASSERT_FALSE(P.empty());
  // The set is ordered by X first, so its ends give the X range directly, while Y has to be
  // checked pixel by pixel. The text box lies left of and above the point, 3 pixels off on both
  // axes.
  EXPECT_LE(P.rbegin()->first, 100 - 3);
  EXPECT_GE(P.begin()->first, 100 - 3 - w);
  for (const auto& [x, y] : P) {
    EXPECT_GE(y, 100 - 3 - h);
    EXPECT_LT(y, 100 - 3);
  }
  // TheNearest: ties keep the lower index; one point gives 1.
  TARe AX{0, 10, 30, 10}, AY{0, 10, 10, 10};
  // Element 0 of a TARe is not a point, so these arrays hold three, and from (20,10) they are
  // equally far.
  EXPECT_EQ(G.TheNearest(&AX, &AY, 20, 10), 1);
  TARe One{0, 5}, OneY{0, 5};
  EXPECT_EQ(G.TheNearest(&One, &OneY, 400, 400), 1);
  TARe Short{0, 1};
  EXPECT_THROW(G.TheNearest(&AX, &Short, 0, 0), std::exception);
  int32_t I;
  double D0, DC;
  TARe BX{0, 0, 100}, BY{0, 0, 0};
  G.NearestOnCurve(&BX, &BY, 10, 5, I, D0, DC);
  EXPECT_EQ(I, 1);
  EXPECT_NEAR(D0, std::hypot(10, 5), 1e-9);
  // The distance rule: t = d0 / (d0 + d1) * L along the chord, then sqrt(d0^2 - t^2).
  const double d0 = std::hypot(10, 5), d1 = std::hypot(90, 5), t = d0 / (d0 + d1) * 100;
  // This gives about 1.80 for the point (10,5), where the perpendicular distance to the chord is
  // 5. The test fixes the rule itself, so a geometric distance would fail it.
  EXPECT_NEAR(DC, std::sqrt(d0 * d0 - t * t), 1e-9);
  G.NearestOnCurve(&BX, &BY, 0, 0, I, D0, DC);
  EXPECT_EQ(DC, 0);
  // The pair carries the minimum in X and the maximum in Y.
  const TPointRe MM = AReMinMaxPoint(TARe{0, 3, -1, 7});
  EXPECT_EQ(MM.X, -1);
  EXPECT_EQ(MM.Y, 7);
}

TEST_F(Device, ShadeDrawsOffScreenUntilFlushed) {
  PixelWorld();
  G.ShadeOn();
  ASSERT_TRUE(G.ShadeBMP);
  // One column more than the page, matching a page clip that includes X = 800.
  EXPECT_EQ(G.ShadeBMP->Width(), 801);
  G.PointW(5, 5);
  EXPECT_EQ(Bm.Pixel(5, 5), 0xFFFFFFu);
  // ENDG copies the off-screen bitmap to the canvas, then leaves shade mode and marks the device
  // as ended.
  G.ENDG();
  EXPECT_EQ(Bm.Pixel(5, 5), 0x0000FFu);
  EXPECT_FALSE(G.Shade);
  EXPECT_EQ(G.OnRun, 0);
}

TEST_F(Device, Report) {
  PixelWorld();
  auto R = G.Report();
  ASSERT_GE(R->Count(), 20);
  EXPECT_EQ((*R)[0], "Graf Device=<Canvas> Size in Inches=0 Debug_IO=0");
  EXPECT_EQ((*R)[1], "Система TGraf - owner не назначен!OnRun=55AA IdRun=1"_cp);
  EXPECT_EQ((*R)[2], "ShadeBMP Not Assigned! Shade is Off");
  EXPECT_EQ((*R)[3], "ViewOpCase=<P>=Pix Is(WorldWin)=<Y> Is(ViewOp)=<Y>");
  EXPECT_EQ((*R)[5], "=======  Геометрия устройства  ======="_cp);
  G.SetOwner("TFPict");
  // With an owner set, the line drops the leading notice and names the owner at its end.
  EXPECT_EQ((*G.Report())[1], "OnRun=55AA IdRun=1 Owner=<TFPict>");
}

}  // namespace

namespace {

TEST_F(Device, TraceLinesOnChannelTwo) {
  std::vector<std::string> Said;
  Sayer->SetHook([&](const std::string& T, const std::string&) { Said.push_back(T); });
  G.SetGCOLR(8);
  EXPECT_TRUE(Said.empty());  // channel 2 off
  // Bit 2 of the mask stands for channel 2. The mask is global, so it goes back to 0 before the
  // checks.
  TraceMask = 1 << 2;
  G.SetGCOLR(8);
  G.VIPOPO(1, 10, 1, 10);
  TraceMask = 0;
  ASSERT_GE(Said.size(), 4u);
  EXPECT_EQ(Said[0], "SetGCOLR  8 => $00AFAFAF");
  // SetGCOLR passes its palette colour on to SetGColor, hence two lines for one call.
  EXPECT_EQ(Said[1], "SetGColor $00AFAFAF");
  EXPECT_EQ(Said[2].rfind("PAGE=", 0), 0u);
}

TEST_F(Device, ThickSegmentCoversItsQuadrilateral) {
  // A 45-degree segment of half width 3: all pixels within the band, the band nearly full.
  ThickSegment(Bm.Canvas(), 0x00FF00, 100, 100, 200, 200, 3);
  int In = 0, Out = 0;
  for (int y = 90; y < 210; ++y)
    for (int x = 90; x < 210; ++x) {
      // Distance from the segment's axis; Along is the position on it, running from 0 to 141.4.
      const double Across = std::abs((x - 100) - (y - 100)) / std::sqrt(2.0);
      const double Along = ((x - 100) + (y - 100)) / std::sqrt(2.0);
      const bool Set = Bm.Pixel(x, y) == 0x00FF00u;
      // Pixels near the border may go either way: within half a pixel inside the band they may be
      // unset, and up to 1.5 pixels outside it they may be set. Neither counter looks at them.
      const bool Inside = Across <= 2.5 && Along >= 0.5 && Along <= 140.9;
      const bool Outside = Across > 4.5 || Along < -1.5 || Along > 142.9;
      In += Inside && !Set;
      Out += Outside && Set;
    }
  EXPECT_EQ(In, 0);
  EXPECT_EQ(Out, 0);
  // Far ends are cut to the surface first.
  ThickSegment(Bm.Canvas(), 0x00FF00, -1e12, 50, 1e12, 50, 1);
  EXPECT_EQ(Bm.Pixel(400, 50), 0x00FF00u);
  ThickSegment(Bm.Canvas(), 0x00FF00, -1e3, -50, -10, -50, 1);  // wholly outside: nothing
}

}  // namespace

namespace {

TEST_F(Device, MessagesWordForWord) {
  // A call that does not throw yields "(nothing)", so it fails the text comparison instead of
  // passing unnoticed.
  auto Fatal = [](const std::function<void()>& F) -> std::string {
    try {
      F();
    } catch (const std::exception& E) {
      return E.what();
    }
    return "(nothing)";
  };
  platform::TBitmap Empty(0, 0);
  TARe A{0, 1, 2}, B{0, 1};
  const struct { std::function<void()> Run; std::string Want; } Fatals[] = {
      {[&] { G.INIGCanvas(nullptr, 0); }, "Err Graf Ini-G-Canvas Значение Canvas не присвоено!"},
      {[&] { G.INIGCanvas(&Empty.Canvas(), 0); },
       "Err Graf Ini-G-Canvas ClipRect для Canvas не задан!\n\rВозможно, форма на которой лежит "
       "Canvas минимизирована!"},
      {[&] { G.VIPOMM(10, 5, 0, 50); },
       "GRAF.VIPOMM при задании поля вывода X2,Y2 должны быть больше X1,Y1!"},
      {[&] { G.VIPOPO(5, 4, 1, 2); },
       "GRAF.VIPOPO при задании поля вывода\r\nX2=4 должны быть больше\r\nX1=5 !"},
      {[&] { G.VIPOPO(1, 4, 3, 2); },
       "GRAF.VIPOPO при задании поля вывода\r\nY2=2 должны быть больше\r\nY1=3 !"},
      {[&] { G.CURV(nullptr, &B, 0); }, "GRAF CURV массив AX Not Assigned!"},
      {[&] { G.CURV(&A, &B, 0); }, "GRAF CURV массивы AX AY имеют разную размерность = 2 и 1"},
      {[&] { G.TheNearest(nullptr, &B, 0, 0); }, "GRAF TheNearest массив AX Not Assigned!"},
      {[&] { G.TheNearest(&A, &B, 0, 0); },
       "GRAF TheNearest массивы AX AY имеют разную размерность = 2 и 1"},
  };
  for (const auto& C : Fatals)
    EXPECT_EQ(Fatal(C.Run), "ErrAbs: " + platform::Utf8ToCp1251(C.Want) + "\r\n");
  // WINDOW on a device that is not started gives a different warning, so a valid canvas is bound
  // again after the refused ones.
  G.INIGCanvas(&Bm.Canvas(), 0);
  const struct { std::function<void()> Run; std::vector<std::string> Want; } Warnings[] = {
      {[&] { G.INIGDev("Dev", 0, 10, 100, 100); },
       {"GRAF.INIGDev<Dev> не должен быть вызван когда IPagX/Y=0!"}},
      {[&] { G.WINDOW(5, 5, 0, 1); }, {"Graf.WINDOW(5.000,5.000:0,1)\r\nX1 = XN !!!"}},
      {[&] { G.WINDOW(0, 1, 2.5, 2.5); }, {"Graf.WINDOW(0.000,1.000:2.5,2.5)\r\nY1 = YN !!!"}},
      {[&] { G.EnsureGrider().SetOX(0, 'D', 0, 1, 0, 1); },
       {"GRIDER.SetOX-ERR NMk=0",
        "cvGRAD.CalcDelta-ERR в параметрах вызова!\r\nN=0!!!->3, X1=0 X2=1 DXOUT=1"}},
      {[&] { G.EnsureGrider().SetOY(0, 'L', 0, 1, 0, 1); },
       {"GRIDER.SetOY-ERR NM=0",
        "cvGRAD.CalcDelta-ERR в параметрах вызова!\r\nN=0!!!->3, X1=0 X2=1 DXOUT=1"}},
  };
  for (const auto& C : Warnings) {
    Warns.clear();
    C.Run();
    std::vector<std::string> Want;
    for (const auto& W : C.Want) Want.push_back(platform::Utf8ToCp1251(W));
    // Comparing the whole list fixes the number and order of warnings too; SetOX and SetOY with a
    // count of 0 give their own line first, then the one from CalcDelta.
    EXPECT_EQ(Warns, Want);
  }
}

TEST_F(Device, ReportLinesAfterADrawingPass) {
  G.VIPOPO(11, 110, 21, 70);
  G.WINDOW(0, 10, 0, 5);
  // With factors 9.9 and -9.8 the point is 10 + 24.75 = 34.75 and 579 - 9.8 = 569.2, reported as
  // the rounded (35,569) beside the exact values.
  G.MOVEW(2.5, 1);
  G.SetMarkerCh('o');
  G.SetMarkerSize(1.5);
  G.PixBold = '3';
  G.Dash.SetWidth(2);
  G.Dash.SetStyle(':');
  G.ShadeOn();
  const char* Want[] = {
      "Graf Device=<Canvas> Size in Inches=0 Debug_IO=0",
      "Система TGraf - owner не назначен!OnRun=55AA IdRun=1",
      "ShadeBMP Width=801 Height=601 Shade is On",
      "ViewOpCase=<P>=Pix Is(WorldWin)=<Y> Is(ViewOp)=<Y>",
      "",
      "=======  Геометрия устройства  =======",
      nullptr,  // page size: depends on the screen diagonal
      "====  Геометрия видовой операции  ====",
      "-- ФИЗ.КООРД.ПОЛЯ ЗРЕНИЯ в точках --",
      "View X=(10..109) dX=99 Y=(579..530) dY=-49",
      "-- МИРОВЫЕ КООРДИНАТЫ --",
      "Wind X0=0 dX=10 Y0=0 dY=5",
      "-- МНОЖИТЕЛИ ДЛЯ ВИДОВОЙ ОПЕРАЦИИ --",
      "ViewOp Factors =( 9.9x -9.8)",
      "-- ПОЛЕ ВИДОВОЙ ОПЕРАЦИИ В ТОЧКАХ --",
      "ViewOp Rect =(10..109)x(579..530)",
      "- ТЕКУШИЕ ФИЗИЧЕСКИЕ КООРДИНАТЫ В ЦЕЛЫХ И В REAL ПИКСЕЛЯХ -",
      "TP =(35,569) exactly (34.75,569.2)",
      "CurColor=clRed MarkFillColor=clBlack BackColor=clWhite",
      "-- Обслуживание вывода строк --",
      "Axis labels AdjHor=<#0> AdjVer=<#0> dx=0 dy=0 Dir=0 ICurStr=0 IPixMargin=0 "
      "Color=clBlack",
      "-- Параметры маркера --",
      "Marker Ch=<o> FillBy=NotFilled(0) Size=1.5mm PixBold=<3>",
      "-- установки ширины и параметров штриха --",
      "Dashed Line Case=<:> width of (Gap=3 Bar=0 Dot=1 Sum=14) kDash(int)=2 (real)=2) "
      "LinkPhase=0",
  };
  auto R = G.Report();
  // The count is asserted first because the loop indexes Want by the report's line number.
  ASSERT_EQ(R->Count(), int(std::size(Want)));
  for (int i = 0; i < R->Count(); ++i) {
    if (Want[i]) {
      EXPECT_EQ((*R)[i], platform::Utf8ToCp1251(Want[i])) << i;
    }
  }
  EXPECT_EQ((*R)[6].rfind("Page Size (XxY) = (", 0), 0u);
  EXPECT_NE((*R)[6].find(")mm ; (800x600)pixels ; Pix per mm: X="), std::string::npos);
}

}  // namespace

namespace {

TEST_F(Device, EndsPastTheIntegerRangeDrawTowardThem) {
  // Pixel ends beyond 2^31 keep their direction: lines and axis-parallel lines run to the edge.
  PixelWorld();
  // Ends of 1e11 and 1e12 do not fit a 32-bit pixel coordinate, so they must be cut to the page
  // before conversion. Inside is a pixel close to the edge that the line should reach.
  const struct { double x1, y1, x2, y2; Pix Inside; } Cases[] = {
      {10, 10, 1e12, 10, {790, 10}},   // a far end to the right
      {1e12, 20, 10, 20, {790, 20}},   // a far start
      {10, 30, -1e12, 30, {5, 30}},
      {400, 40, 400, 1e11, {400, 590}},
  };
  for (const auto& C : Cases) {
    Wipe();
    G.MOVEW(C.x1, C.y1);
    G.DRAWW(C.x2, C.y2);
    EXPECT_EQ(Bm.Pixel(C.Inside.first, C.Inside.second), 0x0000FFu) << C.x1 << " " << C.x2;
  }
  Wipe();
  G.HLineW(10, 1e12, 50);
  G.VLineW(-1e12, 300, 60);
  EXPECT_EQ(Bm.Pixel(799, 50), 0x0000FFu);
  EXPECT_EQ(Bm.Pixel(60, 0), 0x0000FFu);
  // The near end stays exact: column 10 starts the line and column 9 remains white.
  EXPECT_EQ(Bm.Pixel(9, 50), 0xFFFFFFu);
}

}  // namespace

namespace {

TEST_F(Device, TheCanvasClipHoldsForEveryDrawing) {
  PixelWorld();
  // The right and bottom bounds are exclusive, so columns 100..199 and rows 100..149 may change.
  Bm.Canvas().SetClipRect(Rect(100, 100, 200, 150));
  G.SetBkColor(0x00FF00);
  G.ClearG();  // fills the clip rectangle only
  G.PixBold = '5';
  G.MOVEW(0, 0);
  G.DRAWW(799, 599);
  G.HLineW(0, 799, 120);
  // Thickness '5' spreads this point over columns 97 to 101, across the clip's left edge.
  G.PointW(99, 120);
  G.Dash.SetWidth(6);
  G.Dash.SetStyle('=');
  G.MOVEW(0, 140);
  G.DashDrawW(799, 140);
  G.TextW("WWWWWWWWWWWW", 60, 110);
  Bm.Canvas().ResetClip();
  int Outside = 0, Inside = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool In = x >= 100 && x < 200 && y >= 100 && y < 150;
      const uint32_t C = Bm.Pixel(x, y);
      // Any colour but white counts outside, so the green fill is caught as well as the drawing.
      // Inside counts red alone, so the fill cannot pass for drawn pixels.
      Outside += !In && C != 0xFFFFFF;
      Inside += In && C == 0x0000FF;
    }
  EXPECT_EQ(Outside, 0);
  EXPECT_GT(Inside, 100);
}

}  // namespace
