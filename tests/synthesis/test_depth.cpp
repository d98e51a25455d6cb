// Central and maximum depth, monotonic runs, amplitudes, extrema, the red V lobe and the zero
// crossing of V, on synthetic profiles with known answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cvLit.h"
#include "support/Arrays1.h"
#include "support/SynEnv.h"

using testsupport::R1;
using testsupport::SynEnv;
using testsupport::TLine;

namespace {

// A full profile of the given intensities on 6302.40, 6302.41, ...
void Points(TUNNO& U, const TARe& I) {
  U.SetDefaults();
  const int32_t n = NOf(I);
  U.SetULEqd(n, 6302.4, 6302.4 + 0.01 * (n - 1), 6302.4);
  U.AllocU();
  U.UI = I;
}

// The central depth is read at the grid point that halves the area of the depression: the
// line's own centre point on a grid even about it, and on a grid reaching further to the red (the
// point halving the area under I lay far in the wing there, d0 below 1e-6). It is never deeper
// than the bottom: the spline's value at the centre of the depression read 49.27 % for a bottom
// of 48.82.
TEST(UnnoDepth, CentralDepthAtThePointHalvingTheDepression) {
  SynEnv env;
  struct TCase {
    double From, To, C, D0, Tol;  // the grid, the continuum, d0
  };
  for (const TCase& c : {TCase{6302.013, 6303.013, 1, 0.6, 1e-12},
                         TCase{6302.013, 6303.013, 2, 0.6, 1e-12},
                         TCase{6302.0, 6303.5, 1, 0.6, 5e-4}}) {
    TLine l;
    l.C = c.C;
    TUNNO u;
    testsupport::MakeFull(u, l, c.From, c.To, 0.002);
    const double d0 = u.GetD0();
    EXPECT_NEAR(d0, c.D0, c.Tol) << c.From;
    EXPECT_LE(d0, u.GetDepth()) << c.From;
  }
  // a half profile: 1 - I[1]/CONT
  TLine l2;
  l2.C = 2;
  TUNNO h;
  testsupport::MakeHalf(h, l2, 5, 10);
  EXPECT_NEAR(h.GetD0(), 0.6, 1e-12);
  // lines 50 % deep centred a quarter and half a step off a point of a 15 mA grid
  for (const double off : {0.00375, 0.0075, -0.00375}) {
    TLine q;
    q.D = 0.5;
    q.Wi = 0.03;
    q.L0 = 6302.4 + 0.015 * 20 + off;
    TUNNO u;
    testsupport::MakeFull(u, q, 6302.4, 6302.4 + 0.015 * 40, 0.015);
    EXPECT_LE(u.GetD0(), u.GetDepth()) << off;
  }
  EXPECT_EQ(env.Count("UNNO.GetD0.Err"), 0);
  // no halving point (a point without a number, a grid that is not ascending): 0 with the box
  for (const int32_t bad : {1, 2}) {
    TUNNO f;
    testsupport::MakeFull(f, TLine{}, 6302.4, 6302.6, 0.01);
    if (bad == 1)
      f.UI[7] = std::nan("");
    else
      std::swap(f.UL[7], f.UL[8]);
    EXPECT_EQ(f.GetD0(), 0) << bad;
    EXPECT_EQ(env.Count("UNNO.GetD0.Err: Ошибка при определении центра линии"_cp), bad) << bad;
  }
}

TEST(UnnoDepth, DepthOfAnOffGridLine) {
  SynEnv env;
  TUNNO u;
  testsupport::MakeFull(u, TLine{}, 6302.0, 6303.0, 0.002);
  // the two points around the centre hold the same value: the bottom lies between them
  ASSERT_EQ(u.UI[257], u.UI[258]);
  EXPECT_NEAR(u.GetDepth(), 0.6, 1e-4);
  EXPECT_EQ(u.DepthOK, 1);
  EXPECT_NEAR(u.LDepth, 6302.513, 5e-4);
  EXPECT_NEAR(u.UL[u.IDepth], 6302.513, 0.0011);
  EXPECT_EQ(env.Count("этого не может быть"_cp), 0);
}

TEST(UnnoDepth, FlatBottomAndMinimumAtTheEdge) {
  SynEnv env;
  TARe I = R1({1, 1, 0.95, 0.9, 0.85, 0.8, 0.7, 0.6, 0.55, 0.5, 0.5, 0.5, 0.6, 0.8, 1});
  TUNNO u;
  Points(u, I);
  EXPECT_NEAR(u.GetDepth(), 0.5, 1e-12);
  EXPECT_EQ(u.IDepth, 11);
  EXPECT_NEAR(u.LDepth, (u.UL[10] + u.UL[12]) / 2, 1e-12);

  TUNNO e;
  Points(e, R1({0.3, 0.5, 0.7, 0.9}));
  e.LDepth = -1;
  EXPECT_NEAR(e.GetDepth(), 0.7, 1e-12);
  EXPECT_EQ(e.IDepth, 1);
  EXPECT_EQ(e.LDepth, -1);
}

// A half profile of a split line (the grid starts at the line centre, where the two sigma dips
// leave a hump): the bottom lies beside grid point 2, 3 or 4. Where the derivative's zero near
// point 1 or 2 would put it at the hump (0.022, 0.025) it is the lowest point of the cubics
// beside the deepest point; far enough from the hump (0.035) the zero itself. Never above the
// deepest point, and no box.
TEST(UnnoDepth, BottomOfASplitHalfProfile) {
  SynEnv env;
  struct TCase {
    double Split, Bottom, Depth;
    int32_t Grid;
  };
  for (const TCase& c : {TCase{0.022, 0.009812, 0.58634, 2}, TCase{0.025, 0.020216, 0.539016, 3},
                         TCase{0.035, 0.037785, 0.499080, 4}}) {
    TARe I(21, 0.0);
    for (int32_t k = 1; k <= 20; ++k) {
      const double x = 0.01 * (k - 1);
      I[static_cast<size_t>(k)] = 1 - 0.5 * std::exp(-std::pow((x - c.Split) / 0.03, 2)) -
                                  0.5 * std::exp(-std::pow((x + c.Split) / 0.03, 2));
    }
    TUNNO u;
    Points(u, I);
    u.KSym = 1;
    const double d = u.GetDepth();
    EXPECT_EQ(u.IDepth, c.Grid) << c.Split;
    EXPECT_GE(d, 1 - I[static_cast<size_t>(c.Grid)]) << c.Split;
    EXPECT_NEAR(d, c.Depth, 0.003) << c.Split;
    EXPECT_NEAR(u.LDepth, 6302.4 + c.Bottom, 0.002) << c.Split;
  }
  EXPECT_EQ(env.Count("этого не может быть"_cp), 0)
      << (env.sink.texts.empty() ? "" : env.sink.texts[0]);
}

TEST(UnnoDepth, MonotonicRunsOfAVShape) {
  SynEnv env;
  TUNNO u;
  Points(u, R1({1, 0.9, 0.8, 0.7, 0.6, 0.5, 0.6, 0.7, 0.8, 0.9, 1}));
  EXPECT_EQ(u.FindMonoRuns(), 1);
  const TMonoRuns& m = u.MonoRuns;
  EXPECT_EQ(m.MRDnBeg, 1);
  EXPECT_EQ(m.MRDnEnd, 6);
  EXPECT_EQ(m.MRUpBeg, 6);
  EXPECT_EQ(m.MRUpEnd, 11);
  EXPECT_EQ(m.MRSides, 2);
  EXPECT_NEAR(m.MRUpAmp, 1, 1e-12);
  EXPECT_NEAR(m.MRDnAmp, 1, 1e-12);
  EXPECT_NEAR(m.MRCoreDepth, 0.5, 1e-12);
  EXPECT_NEAR(m.MRWingDepth, 0, 1e-12);

  // a plateau splits a run; a wiggle in the wing makes a second rising run
  TUNNO w;
  Points(w, R1({1, 0.8, 0.6, 0.6, 0.4, 0.6, 0.8, 0.7, 0.9, 1}));
  EXPECT_EQ(w.FindMonoRuns(), 2);
  EXPECT_EQ(w.MonoRuns.MRDnBeg, 1);  // 1..3, not 1..5
  EXPECT_EQ(w.MonoRuns.MRDnEnd, 3);
  EXPECT_EQ(w.MonoRuns.MRUpBeg, 5);
  EXPECT_EQ(w.MonoRuns.MRUpEnd, 7);
}

TEST(UnnoDepth, AmplitudesAndStokesNames) {
  SynEnv env;
  TUNNO u;
  testsupport::MakeFull(u, TLine{}, 6302.0, 6303.0, 0.002);
  EXPECT_NEAR(u.GetAmpl("RI"), 0.6, 1e-4);
  const double vmax = 0.2 * std::exp(-0.5) / std::sqrt(2.0);  // a u e^(-u^2) at u = 1/sqrt 2
  EXPECT_NEAR(u.GetAmpl("RV"), vmax, 1e-4);
  u.KDif = 1;
  EXPECT_NEAR(u.GetAmpl("RI"), 1, 1e-12);  // the largest |I| of a difference
  TUNNO i;
  testsupport::MakeFull(i, TLine{}, 6302.0, 6303.0, 0.002);
  i.DropQUV();
  EXPECT_EQ(i.GetAmpl("RV"), 0);
  TARe a = R1({1});
  i.GetUPar("QV", a);
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(env.sink.Has("UNNO.GetUPar - непонятный параметр Стокса <QV>"_cp));
}

TEST(UnnoDepth, ExtremaOfV) {
  SynEnv env;
  TUNNO u;
  TLine line;
  line.L0 = line.Lv = 6302.5;
  testsupport::MakeFull(u, line, 6302.2, 6302.8, 0.005);
  // the red lobe of V = a u e^(-u^2) is positive, its peak at u = 1/sqrt 2
  const double peak = 6302.5 + 0.04 / std::sqrt(2.0);
  EXPECT_NEAR(u.ExtrV(), peak, 2e-4);
  EXPECT_NEAR(u.UL[u.FindExtrR("V", -1)], peak, 0.005);
  EXPECT_NEAR(u.ExtrAt("V", 'L', -1), 2 * 6302.5 - peak, 2e-4);
  // the centroid of the red lobe above a fifth of its peak lies beyond the peak
  const double lobe = u.VLobe20();
  EXPECT_GT(lobe, 6302.5 + 0.02);
  EXPECT_LT(lobe, 6302.5 + 0.06);
  // no slope change to the red of the centre: the centre itself
  TUNNO m;
  Points(m, R1({1, 1, 1, 1, 1}));
  m.UV = R1({-0.4, -0.3, 0, 0.1, 0.2});
  m.LAMB = 6302.42;
  m.ILAM = 3;
  EXPECT_EQ(m.FindExtrR("V", 3), 3);
}

TEST(UnnoDepth, ZeroCrossingOfV) {
  SynEnv env;
  TLine line;
  line.Lv = 6302.5137;
  TUNNO u;
  testsupport::MakeFull(u, line, 6302.0, 6303.0, 0.002);
  EXPECT_NEAR(u.VZeroCross(), 6302.5137, 1e-4);
  // wiggles between the lobes: the crossing of the level between the middle pair of them
  TUNNO w;
  Points(w, R1({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  w.UV = R1({0, -0.5, -0.3, -0.2, -0.25, 0, 0.25, 0.2, 0.3, 0.5, 0});
  EXPECT_NEAR(w.VZeroCross(), w.UL[6], 1e-9);
  // V of a field-free profile has no crossing: 0 with a warning
  TUNNO n;
  Points(n, R1({1, 1, 1, 1}));
  n.UV = R1({0, 0, 0, 0});
  EXPECT_EQ(n.VZeroCross(), 0);
  EXPECT_TRUE(env.sink.Has("UNNO.VZeroCross"));
}

// Whether the zero crossing was found: both lobes inside the grid, one of each sign. A caller
// that asks is told where V shows one lobe (the other beyond the grid's end, or V of one sign);
// the value stays the rule's crossing on that lobe's flank, and a caller that does not ask gets
// it without a word.
TEST(UnnoDepth, ZeroCrossingFoundOnlyBetweenTwoLobesOnTheGrid) {
  struct TCase {
    const char* What;
    TARe V;
    bool Found;
  };
  const TCase cases[] = {
      {"both lobes", R1({0, 0.1, 0.4, 0.2, -0.2, -0.4, -0.1, 0}), true},
      {"lobes on neighbouring points", R1({0, 0.1, 0.4, -0.4, -0.1, 0}), true},
      {"the negative lobe beyond the red end", R1({0, 0.1, 0.4, 0.2, -0.1, -0.3}), false},
      {"the line on the first point", R1({0, -0.3, -0.4, -0.2, -0.1, 0}), false},
      {"V of one sign, its tail 0 inside", R1({-1e-8, -0.3, -0.4, -0.1, 0, -1e-9}), false}};
  for (const TCase& c : cases) {
    SynEnv env;
    TUNNO u;
    Points(u, TARe(c.V.size(), 1.0));
    u.UV = c.V;
    const double plain = u.VZeroCross();
    const bool quiet = !env.sink.Has("лепесток"_cp);
    bool found = !c.Found;
    EXPECT_EQ(u.VZeroCross(&found), plain) << c.What;
    EXPECT_EQ(found, c.Found) << c.What;
    EXPECT_TRUE(quiet) << c.What;
    EXPECT_EQ(env.sink.Has("UNNO.VZeroCross - на сетке виден только один лепесток V"_cp), !c.Found)
        << c.What;
  }
}

}  // namespace

namespace {

TEST(UnnoDepth, NoCentreOnTheGridNamesNoExtremum) {
  SynEnv env;
  // the line centre lies beyond the grid (a monotonic wing): nothing before the array is read
  TUNNO u;
  Points(u, R1({1, 0.9, 0.8, 0.7, 0.6}));
  u.UV = R1({0, 0.1, 0.2, 0.1, 0});
  u.DLVD = 1;
  EXPECT_EQ(u.FindExtrR("V", -1), 0);
  EXPECT_EQ(u.ExtrV(), 0);
  EXPECT_EQ(u.VLobe20(), 0);
}

}  // namespace

// An ordinary line off the grid's points (a Gaussian of depth 0.7 on a 15 mA grid, its centre
// 2, 4 and 7.5 mA past a point): the bottom is the cubic's value at the derivative's zero. The
// lowest point of the cubics beside the deepest point (0.30016, 0.30030, 0.30040) is not it.
TEST(UnnoDepth, BottomOfAnOrdinaryLineAtTheDerivativesZero) {
  SynEnv env;
  for (const auto& [off, bottom] : {std::pair{0.002, 0.29980}, std::pair{0.004, 0.29962},
                                    std::pair{0.0075, 0.29958}}) {
    TLine l;
    l.D = 0.7;
    l.Wi = 0.07;
    l.L0 = 6302.4 + 0.015 * 20 + off;
    TUNNO u;
    testsupport::MakeFull(u, l, 6302.4, 6302.4 + 0.015 * 40, 0.015);
    EXPECT_NEAR(1 - u.GetDepth(), bottom, 5e-6) << off;
    EXPECT_EQ(u.IDepth, 21) << off;
    EXPECT_NEAR(u.LDepth, l.L0, 0.0015) << off;
  }
  EXPECT_EQ(env.Count("этого не может быть"_cp), 0);
}

// Gaussian lines 60 % deep (widths 25 and 50 mA) on a 12-point and a 41-point 15 mA grid,
// centred on every grid point and halfway between, the first and last included: the bottom is
// never above the deepest grid point nor more than 0.5 % below the line's own, and lies between
// the deepest point's neighbours. A derivative zero extrapolated past the grid's start put it
// millions below (8850793 for the 50 mA line on point 3).
TEST(UnnoDepth, BottomLiesInsideTheProfileWhereverTheLineStands) {
  SynEnv env;
  constexpr double kStep = 0.015, kFrom = 6302.4;
  for (const int32_t n : {12, 41})
    for (const double width : {0.025, 0.05})
      for (int32_t h = 0; h <= 2 * (n - 1); ++h) {
        TLine l;
        l.Wi = width;
        l.L0 = kFrom + kStep * h / 2;
        TUNNO u;
        testsupport::MakeFull(u, l, kFrom, kFrom + kStep * (n - 1), kStep);
        ASSERT_EQ(u.NDL, n);
        int32_t k = 1;
        for (int32_t j = 2; j <= n; ++j)
          if (u.UI[j] < u.UI[k]) k = j;
        u.LDepth = -1;
        const double d = u.GetDepth();
        const std::string at = "n=" + std::to_string(n) + " width=" + std::to_string(width) +
                               " centre at half step " + std::to_string(h);
        EXPECT_GE(d, 1 - u.UI[k] - 1e-12) << at;
        EXPECT_LE(d, l.D + 0.005) << at;
        EXPECT_GE(u.IDepth, 1) << at;
        EXPECT_LE(u.IDepth, n) << at;
        if (u.LDepth != -1) {  // left alone at a single minimum on the grid's end
          EXPECT_GE(u.LDepth, u.UL[std::max(k - 1, 1)] - 1e-9) << at;
          EXPECT_LE(u.LDepth, u.UL[std::min(k + 1, n)] + 1e-9) << at;
        }
      }
  EXPECT_EQ(env.Count("этого не может быть"_cp), 0);
}

namespace {

// A 60 % Gaussian line at L0 on the given grid (6302.4 + mA).
void OnGrid(TUNNO& U, const TLine& Line, const std::vector<double>& GridMA) {
  U.SetDefaults();
  const int32_t n = static_cast<int32_t>(GridMA.size());
  U.SetULEqd(n, Line.L0, 6302.4 + GridMA.back() / 1000, 6302.4 + GridMA.front() / 1000);
  U.AllocU();
  for (int32_t i = 1; i <= n; ++i) {
    U.UL[i] = 6302.4 + GridMA[static_cast<size_t>(i - 1)] / 1000;
    U.UI[i] = Line.I(U.UL[i]);
  }
  U.CONT = 1;
}

int32_t Deepest(const TUNNO& U) {
  int32_t k = 1;
  while (k < U.NDL && std::isnan(U.UI[k])) ++k;
  for (int32_t j = k + 1; j <= U.NDL; ++j)
    if (U.UI[j] < U.UI[k]) k = j;
  return k;
}

}  // namespace

// d0 against the line: Gaussian lines on even grids off their centre by a fraction of a step,
// on grids reaching much further to one side, on gently uneven grids, on a window cut in the
// blue wing a step and two before the centre or at it, in the red wing at it, an emission line:
// d0 lies between the depths of the line at the two grid points around its centre (is that
// point's where the centre is on one) and is not deeper than dMax, without a box; the 'C' level
// of the wing search reads it. Halving the area under I read 0.00078 % for a 70 % line on a grid
// reaching 416 mA to the blue and 172 to the red, 43.97 and 33.04 % for a 60 % line 7.3 and
// 11.9 mA off an even 15 mA grid.
TEST(UnnoDepth, CentralDepthLiesBetweenTheLinesDepthsAroundItsCentre) {
  SynEnv env;
  auto even = [](double From, double To, double Step) {
    std::vector<double> g;
    for (double x = From; x <= To + 1e-9; x += Step) g.push_back(x);
    return g;
  };
  auto growing = [](double From, int32_t N, double Step, double Rate) {  // steps Step * Rate^k
    std::vector<double> g{From};
    for (int32_t k = 1; k < N; ++k) g.push_back(g.back() + Step * std::pow(Rate, k - 1));
    return g;
  };
  auto wavy = [](double From, int32_t N, double Step) {  // steps within 15 % of Step
    std::vector<double> g{From};
    for (int32_t k = 1; k < N; ++k) g.push_back(g.back() + Step * (1 + 0.15 * std::sin(0.7 * k)));
    return g;
  };
  struct TCase {
    const char* Name;
    std::vector<double> Grid;  // mA from 6302.4
    double Centre, D, Wi;      // mA from 6302.4, depth (< 0: emission), mA
  };
  const TCase cases[] = {
      {"even, 7.3 mA off", even(0, 600, 15), 307.3, 0.6, 30},
      {"even, 11.9 mA off", even(0, 600, 15), 311.9, 0.6, 30},
      {"even, half a step off", even(0, 600, 15), 307.5, 0.6, 20},
      {"even, a fifth of a step off, narrow", even(0, 600, 15), 297, 0.8, 12},
      {"416 mA blue, 172 red", even(0, 588, 12), 420, 0.7, 25},
      {"800 mA red, 100 blue", even(0, 900, 10), 103.7, 0.5, 30},
      {"800 mA red, 100 blue, half a step off", even(0, 900, 10), 105, 0.5, 30},
      {"growing steps 2 % each", growing(0, 60, 6, 1.02), 131.3, 0.6, 30},
      {"growing steps 3 % each, far red", growing(0, 80, 4, 1.03), 63.1, 0.6, 20},
      {"steps within 15 %", wavy(0, 60, 12), 348.2, 0.7, 25},
      {"steps within 15 %, off to the blue", wavy(0, 60, 12), 120.4, 0.7, 25},
      {"window cut a step before the centre", even(0, 200, 15), 15, 0.6, 30},
      {"window cut two steps before the centre", even(0, 200, 15), 30, 0.6, 30},
      {"window from the centre", even(0, 200, 15), 0, 0.6, 30},
      {"window up to the centre", even(0, 200, 15), 195, 0.6, 30},
      {"emission, 416 mA blue", even(0, 588, 12), 420, -0.3, 25},
  };
  for (const TCase& c : cases) {
    TLine l;
    l.D = c.D;
    l.Wi = c.Wi / 1000;
    l.L0 = 6302.4 + c.Centre / 1000;
    TUNNO u;
    OnGrid(u, l, c.Grid);
    size_t b = 1;
    while (b + 1 < c.Grid.size() && c.Grid[b] < c.Centre) ++b;
    const double xa = c.Grid[b - 1], xb = c.Grid[b];
    ASSERT_LE(xa, c.Centre) << c.Name;
    ASSERT_GE(xb, c.Centre) << c.Name;
    // the depths at the points around the centre (the one point where it is on one)
    auto depth = [&](double MA) { return 1 - l.I(6302.4 + MA / 1000); };
    const double da = depth(xb - c.Centre < 1e-9 ? xb : xa);
    const double db = c.Centre - xa < 1e-9 ? da : depth(xb);
    const double d0 = u.GetD0();
    EXPECT_GE(d0, std::min(da, db) - 1e-12) << c.Name << ": " << da << " .. " << db;
    EXPECT_LE(d0, std::max(da, db) + 1e-12) << c.Name << ": " << da << " .. " << db;
    EXPECT_LE(d0, u.GetDepth() + 1e-12) << c.Name;
    EXPECT_DOUBLE_EQ(u.RelLevel('C', 0.5), 1 - d0 * 0.5) << c.Name;
  }
  EXPECT_EQ(env.Count("UNNO.GetD0.Err"), 0);
}

// Gaussian lines 60 % deep (widths 25 and 50 mA) on 41-point 15 mA grids with one step 1.25 to
// 8 times wider between points 20 and 21, the centre moved across it from a step before to a
// step after (the deepest point on either side of the wide step, and beside it), and on grids
// with a 120 mA hole over the core (the deepest points on both sides tie where the hole is
// centred): the bottom is never above the deepest grid point nor deeper than 65 %, and lies
// between the deepest point's neighbours. The cubic beside a step 8 times wider read the line
// 136 % deep, beside one 4 times wider 85 %.
TEST(UnnoDepth, BottomStaysInsideTheProfileBesideAWideStep) {
  SynEnv env;
  struct TGrid {
    std::string Name;
    std::vector<double> MA;
    double From, To;  // the centre's range, mA
  };
  std::vector<TGrid> grids;
  for (const double wide : {1.25, 2.0, 3.0, 4.0, 6.0, 8.0}) {
    TGrid g{"step x" + std::to_string(wide), {}, 0, 0};
    double x = 0;
    for (int32_t i = 1; i <= 41; ++i) {
      g.MA.push_back(x);
      x += i == 20 ? 15 * wide : 15;
    }
    g.From = g.MA[18];  // point 19
    g.To = g.MA[21];    // point 22
    grids.push_back(g);
  }
  for (const double off : {-30.0, -15.0, -7.5, -4.0, 0.0, 4.0, 7.5, 15.0, 30.0}) {
    // points every 15 mA from 0 to 600 but for 60 mA either side of 300 + off
    TGrid g{"hole at " + std::to_string(off), {}, 300, 300};
    for (int32_t i = 0; i <= 40; ++i)
      if (std::fabs(15 * i - 300 - off) >= 60) g.MA.push_back(15 * i);
    grids.push_back(g);
  }
  for (const TGrid& g : grids)
    for (const double width : {0.025, 0.05})
      for (int32_t t = 0; t <= 48; ++t) {
        TLine l;
        l.Wi = width;
        l.L0 = 6302.4 + (g.From + (g.To - g.From) * t / 48) / 1000;
        TUNNO u;
        OnGrid(u, l, g.MA);
        const int32_t n = u.NDL, k = Deepest(u);
        u.LDepth = -1;
        const double d = u.GetDepth();
        const std::string at = g.Name + " width=" + std::to_string(width) + " centre " +
                               std::to_string((l.L0 - 6302.4) * 1000);
        EXPECT_GE(d, 1 - u.UI[k] - 1e-12) << at;
        EXPECT_LE(d, 0.65) << at;
        if (u.LDepth != -1) {  // left alone where the deepest grid point stays
          EXPECT_GE(u.LDepth, u.UL[std::max(k - 1, 1)] - 1e-9) << at;
          EXPECT_LE(u.LDepth, u.UL[std::min(k + 1, n)] + 1e-9) << at;
        }
      }
  EXPECT_EQ(env.Count("этого не может быть"_cp), 0);
}

// Grids where one step of the four-point cubic beside the bottom is a near duplicate of a point
// while the two steps around the deepest point are even, and noise beside a flat bottom on an
// even grid: the bottom stays between the deepest point's depth and that depth plus the larger
// difference to its neighbours. The cubics read 202 % (4 points, the step 200 to 200.78) and
// 11.4 % for a line 5.5 % deep (8 points).
TEST(UnnoDepth, BottomStaysByItsNeighboursWhereAStepOfItsCubicIsUneven) {
  SynEnv env;
  struct TCase {
    std::vector<double> MA, I;
  };
  const TCase cases[] = {
      {{-200, 0, 200, 200.78}, {0.941, 0.610, 1.012, 1.051}},
      {{-229.69, -153.13, -76.56, 0, 0.1653, 76.56, 153.13, 229.69},
       {1, 0.9999999, 0.944974, 0.952221, 0.952925, 0.9999999, 1, 1}},
      {{-30, -15, 0, 15, 30}, {0.6333, 0.50042, 0.5, 0.50016, 0.6968}}};
  for (const TCase& c : cases) {
    TUNNO u;
    OnGrid(u, TLine{}, c.MA);
    for (size_t i = 0; i < c.I.size(); ++i) u.UI[i + 1] = c.I[i];
    const int32_t k = Deepest(u), n = u.NDL;
    double rise = 0;  // to the higher neighbour
    for (const int32_t j : {k - 1, k + 1})
      if (j >= 1 && j <= n) rise = std::max(rise, u.UI[j] - u.UI[k]);
    const double d = u.GetDepth();
    EXPECT_GE(d, 1 - u.UI[k] - 1e-12) << n;
    EXPECT_LE(d, 1 - u.UI[k] + rise + 1e-12) << n;
  }
}

// A point without a number is passed over wherever it lies, the first one too.
TEST(UnnoDepth, PointWithoutANumberIsPassedOver) {
  SynEnv env;
  for (const int32_t at : {1, 2, 10, 41}) {
    TUNNO u;
    testsupport::MakeFull(u, TLine{}, 6302.4, 6302.4 + 0.015 * 40, 0.015);
    u.UI[at] = std::nan("");
    const int32_t k = Deepest(u);
    const double d = u.GetDepth();
    EXPECT_TRUE(std::isfinite(d)) << at;
    EXPECT_GE(d, 1 - u.UI[k] - 1e-12) << at;
    EXPECT_LE(d, 0.605) << at;
    EXPECT_EQ(u.IDepth, k) << at;
  }
}
