// Values at any wavelength through the kept splines, the line centre, indices of wavelengths, the
// offsets of the points and the check of the reference point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "support/Arrays1.h"
#include "support/SynEnv.h"

using testsupport::R1;
using testsupport::SynEnv;
using testsupport::TLine;

namespace {

// 11 points 6302.40 .. 6302.60, I = 1 - 0.5 (1 - ((l - 6302.5)/0.1)^2) (a parabola), V = l - 6302.5.
void Parabola(TUNNO& U) {
  U.SetDefaults();
  U.SetULEqd(11, 6302.5, 6302.6, 6302.4);
  U.AllocU();
  for (int32_t i = 1; i <= 11; ++i) {
    const double x = (U.UL[i] - 6302.5) / 0.1;
    U.UI[i] = 1 - 0.5 * (1 - x * x);
    U.UV[i] = U.UL[i] - 6302.5;
  }
}

TEST(UnnoAccess, RelativeValuesAndKeptSplines) {
  SynEnv env;
  TUNNO u;
  Parabola(u);
  const double x = 6302.437;
  const double plain = u.ISpl(x);
  EXPECT_NEAR(plain, 1 - 0.5 * (1 - 0.63 * 0.63), 1e-9);
  u.CONT = 2;
  EXPECT_NEAR(u.IAt(x), plain / 2, 1e-12);
  u.CONT = 0;
  EXPECT_NEAR(u.IAt(x), plain, 1e-12);
  u.CONT = 2;
  u.KCONT = 1;  // already divided
  EXPECT_NEAR(u.IAt(x), plain, 1e-12);

  // changing the arrays does not change the values until the set is freed
  for (double& v : u.UI) v = 0.25;
  EXPECT_NEAR(u.IAt(x), plain, 1e-12);
  u.FreeSplines();
  EXPECT_NEAR(u.IAt(x), 0.25, 1e-12);

  // the Doppler-shifted reading: the spline at x - DLVD, not relative
  u.KCONT = 0;
  u.DLVD = 0.01;
  EXPECT_EQ(u.VAtD(x), u.VSpl(x - 0.01));
  EXPECT_NEAR(u.VAtD(x), x - 0.01 - 6302.5, 1e-9);
  EXPECT_NEAR(u.VAt(x), (x - 6302.5) / 2, 1e-9);
}

// A line on the grid G (mA about 6302.5), not divided by its continuum 2: I = 1 - D e^(-t^2),
// Q = 0.03 (1 - 2 t^2) e^(-t^2), U = 0.01 e^(-t^2), V = 0.08 t e^(-t^2), t = (x - C) / W.
struct TStokesLine {
  double C, W, D;
  double At(char S, double MA) const {
    const double t = (MA - C) / W, e = std::exp(-t * t);
    return S == 'I'   ? 1 - D * e
           : S == 'Q' ? 0.03 * (1 - 2 * t * t) * e
           : S == 'U' ? 0.01 * e
                      : 0.08 * t * e;
  }
  void Make(TUNNO& U, const std::vector<double>& G) const {
    U.SetDefaults();
    const int32_t n = static_cast<int32_t>(G.size());
    U.AllocAll(n);
    U.CONT = 2;
    U.K4 = 4;
    for (int32_t i = 1; i <= n; ++i) {
      const double g = G[static_cast<size_t>(i - 1)];
      U.UL[i] = 6302.5 + g / 1000;
      U.UI[i] = 2 * At('I', g);
      U.UQ[i] = 2 * At('Q', g);
      U.UU[i] = 2 * At('U', g);
      U.UV[i] = 2 * At('V', g);
    }
  }
};

double Kept(TUNNO& U, char S, double MA) {
  const double x = 6302.5 + MA / 1000;
  return S == 'I' ? U.IAt(x) : S == 'Q' ? U.QAt(x) : S == 'U' ? U.UAt(x) : U.VAt(x);
}

double Spline(TUNNO& U, char S, double MA) {
  const double x = 6302.5 + MA / 1000;
  return (S == 'I' ? U.ISpl(x) : S == 'Q' ? U.QSpl(x) : S == 'U' ? U.USpl(x) : U.VSpl(x)) / 2;
}

// A grid from -300 mA on with the given steps, repeated to 400 mA.
std::vector<double> Stepped(const std::vector<double>& Steps) {
  std::vector<double> g{-300};
  for (size_t k = 0; g.back() < 400; ++k) g.push_back(g.back() + Steps[k % Steps.size()]);
  return g;
}

// Lines with at least four points across their FWHM on uneven grids (steps alternating 8 and
// 14 mA, irregular steps of 6 to 15 mA, the shared fault file's irregular grid, one step twice
// its neighbours' at the core or two and a half times beside it), their centres off the points:
// between the points over the line, I, Q, U and V are the spline's, and at the line's centre
// (V at its lobes) within half the nearer point's distance of the line's own value. Kept within
// the four points around it, a bottom between two points read the nearer one (RI 0.3558 for
// 0.3378 on the fault file's grid).
TEST(UnnoAccess, ValueBetweenUnevenPointsFollowsAWellSampledLine) {
  SynEnv env;
  std::vector<double> irregular;
  for (int k = 0; k < 80; ++k) irregular.push_back(6 + 9 * std::fmod(k * 0.6180339887, 1.0));
  std::vector<double> one2(70, 10.0), beside(70, 10.0);
  one2[30] = 20;
  beside[29] = 25;
  struct TGrid {
    const char* Name;
    std::vector<double> G;
    double W;  // the narrowest line on it
  };
  const TGrid grids[] = {
      {"8/14", Stepped({8, 14}), 35},
      {"6..15", Stepped(irregular), 40},
      {"fault file", {-193.48, -185.77, -174.47, -167.39, -148.26, -131.44, -123.82, -111.28,
                      -91.43, -80.61, -62.87, -43.74, -29.29, -9.19, 7.45, 18.09, 38.66, 53.75,
                      69.93, 90.50, 108.77, 125.53, 143.53, 164.08, 180.98, 190.39, 209.33,
                      228.42, 238.40}, 50},
      {"one x2", Stepped(one2), 50},
      {"x2.5 beside", Stepped(beside), 60},
  };
  int32_t checked = 0;
  for (const TGrid& g : grids)
    for (const double wide : {1.0, 1.5})
      for (const double c : {0.0, 3.3, 7.1, 11.7})
        for (const double d : {0.6, 0.9}) {
          const TStokesLine l{c, g.W * wide, d};
          TUNNO u;
          l.Make(u, g.G);
          const std::string at = std::string(g.Name) + " W " + ShortSt(3, l.W) + " C " +
                                 ShortSt(3, c) + " D " + ShortSt(2, d);
          const double half = 0.8326 * l.W;  // half the FWHM
          for (size_t i = 1; i < g.G.size(); ++i)
            for (int32_t s = 1; s < 8; ++s) {
              const double x = g.G[i - 1] + (g.G[i] - g.G[i - 1]) * s / 8;
              if (std::fabs(x - c) > half) continue;
              for (const char q : {'I', 'Q', 'U', 'V'})
                EXPECT_EQ(Kept(u, q, x), Spline(u, q, x)) << q << " at " << x << ", " << at;
            }
          const double lobe = l.W / std::sqrt(2);
          for (const auto& [q, x] : {std::pair<char, double>{'I', c}, {'Q', c}, {'U', c},
                                     {'V', c - lobe}, {'V', c + lobe}}) {
            size_t b = 1;
            while (g.G[b] < x) ++b;
            const double f = (x - g.G[b - 1]) / (g.G[b] - g.G[b - 1]);
            if (f < 0.2 || f > 0.8) continue;  // nearly on a point: the spline is no finer there
            const double nearer = f < 0.5 ? g.G[b - 1] : g.G[b];
            const double truth = l.At(q, x);
            EXPECT_LE(std::fabs(Kept(u, q, x) - truth), std::fabs(l.At(q, nearer) - truth) / 2)
                << q << " at " << x << ", " << at;
            ++checked;
          }
        }
  EXPECT_GT(checked, 150);
}

// Steps too wide for the line (15 mA steps with one 2, 4 or 8 times wider before, at or after the
// core; a hole from -15 to 105 mA as the shared fault file has it), centres across them: a value
// the points do not support is pulled towards the two points around it, never past them and
// never further from them than the spline. Beside steps nearly even (one 1.25 times its
// neighbours') every value is the spline's; beside a near-duplicate point with noise the values
// stay near the line where the spline swings far off. Across the hole beside a steep blue flank
// (centre -7 mA) I reads the line's core, 0.058 below the point at -15 mA, where the spline read
// 0.11 below that point (the Gaussian through the flank's points is the line).
TEST(UnnoAccess, ValueAcrossAWideStepLiesBetweenTheSplineAndItsPoints) {
  SynEnv env;
  std::vector<std::pair<std::string, std::vector<double>>> grids;
  for (const double wide : {1.25, 2.0, 4.0, 8.0})
    for (const size_t at : {18, 20, 22}) {
      std::vector<double> steps(45, 15.0);
      steps[at] = 15 * wide;
      grids.emplace_back("step x" + ShortSt(2, wide) + " at " + std::to_string(at), Stepped(steps));
    }
  std::vector<double> hole;
  for (double x = -300; x <= 405; x += 15)
    if (x <= -15 || x >= 105) hole.push_back(x);
  grids.emplace_back("hole -15..105", hole);
  int32_t pulled = 0;
  for (const auto& [name, g] : grids)
    for (const double w : {25.0, 50.0})
      for (const double c : {-20.0, -7.0, 0.0, 7.5, 30.0, 60.0}) {
        const TStokesLine l{c, w, 0.6};
        TUNNO u;
        l.Make(u, g);
        const std::string at = name + " W " + ShortSt(3, w) + " C " + ShortSt(3, c);
        for (size_t i = 1; i < g.size(); ++i)
          for (int32_t s = 1; s < 16; ++s) {
            const double x = g[i - 1] + (g[i] - g[i - 1]) * s / 16;
            for (const char q : {'I', 'Q', 'U', 'V'}) {
              const double v = Kept(u, q, x), sp = Spline(u, q, x);
              const double y0 = l.At(q, g[i - 1]), y1 = l.At(q, g[i]);
              const double lo = std::min(y0, y1), hi = std::max(y0, y1), e = 1e-12;
              pulled += v != sp;
              if (name.rfind("step x1.25", 0) == 0) {
                EXPECT_EQ(v, sp) << q << " at " << x << ", " << at;
              } else if (sp < lo - e) {
                EXPECT_GE(v, sp) << q << " at " << x << ", " << at;
                EXPECT_LE(v, lo + e) << q << " at " << x << ", " << at;
              } else if (sp > hi + e) {
                EXPECT_LE(v, sp) << q << " at " << x << ", " << at;
                EXPECT_GE(v, hi - e) << q << " at " << x << ", " << at;
              } else {
                EXPECT_NEAR(v, sp, e) << q << " at " << x << ", " << at;
              }
            }
          }
      }
  EXPECT_GT(pulled, 0);
  // a point 0.01 mA after another, 0.002 off the line there (noise), after one point or after
  // both points around the core (the first below the line, the second above): beside it the spline swings far past every point (the
  // parabolas through it bend without bound); where its step is among the four around x, the
  // values stay within 0.01 of the line's range
  for (const std::vector<double>& dups :
       {std::vector<double>{-30}, {0}, {45}, {-15, 0}, {0, 15}}) {
    std::vector<double> g;
    for (double x = -300; x <= 300; x += 15) {
      g.push_back(x);
      if (std::find(dups.begin(), dups.end(), x) != dups.end()) g.push_back(x + 0.01);
    }
    const TStokesLine l{7.5, 25, 0.6};
    TUNNO u;
    l.Make(u, g);
    double noise = dups.size() > 1 ? -0.002 : 0.002;  // two: into a dip and out of it
    for (const double at : dups) {
      const size_t k = static_cast<size_t>(std::find(g.begin(), g.end(), at) - g.begin()) + 2;
      u.UI[k] += 2 * noise;
      u.UV[k] += 2 * noise;
      noise = -noise;
    }
    const std::string at =
        "points after " + ShortSt(3, dups.front()) + " .. " + ShortSt(3, dups.back());
    double swing = 0;
    for (double x = dups.front() - 15; x <= dups.back() + 15; x += 0.25) {
      swing = std::max({swing, Spline(u, 'I', x) - 1, 0.4 - Spline(u, 'I', x)});
      EXPECT_GE(Kept(u, 'I', x), 0.4 - 0.01) << x << ", " << at;
      EXPECT_LE(Kept(u, 'I', x), 1 + 0.01) << x << ", " << at;
      EXPECT_LE(std::fabs(Kept(u, 'V', x)), 0.08 * 0.43 + 0.01) << x << ", " << at;
    }
    EXPECT_GT(swing, 0.15) << at;
  }
  const TStokesLine l{-7, 25, 0.6};
  TUNNO u;
  l.Make(u, hole);
  EXPECT_LT(Spline(u, 'I', -7), l.At('I', -15) - 0.1);
  EXPECT_NEAR(Kept(u, 'I', -7), l.At('I', -7), 1e-8);  // the flank's Gaussian: the line's core
}

// A line of depth D and FWHM F at C (mA about 6302.5): Gaussian, Voigt-like (half of it a
// Lorentzian) or two Gaussians (the second 0.8 F to the red, 0.6 as deep).
struct TShapedLine {
  int Kind;
  double C, F, D;
  double Depression(double MA) const {
    auto g = [&](double x) { return std::exp(-std::log(16.0) * x * x / (F * F)); };
    const double x = MA - C, t = 2 * x / F;
    return D * (Kind == 0 ? g(x) : Kind == 1 ? 0.5 * g(x) + 0.5 / (1 + t * t)
                                             : (g(x) + 0.6 * g(x - 0.8 * F)) / (1 + 0.6 * g(0.8 * F)));
  }
  // I on the grid G, not divided by its continuum 2
  void Make(TUNNO& U, const std::vector<double>& G) const {
    U.SetDefaults();
    const int32_t n = static_cast<int32_t>(G.size());
    U.AllocAll(n);
    U.CONT = 2;
    U.K4 = 1;
    for (int32_t i = 1; i <= n; ++i) {
      U.UL[i] = 6302.5 + G[static_cast<size_t>(i - 1)] / 1000;
      U.UI[i] = 2 * (1 - Depression(G[static_cast<size_t>(i - 1)]));
    }
  }
};

// Lines sampled coarsely on uneven grids (irregular steps of 4 to 30 mA, 15 mA steps with one two
// to six times wider at or beside the core, holes of 60 to 240 mA over or beside the core, near-
// duplicate points on both sides of the core), FWHM 12 to 90 mA, so that steps reach the FWHM and
// beyond and the core falls between points: I between the points is never farther from the
// line than the plain spline through them. The core of a line in a wide step dips past both
// points as the spline does (the walls held a 0.93 deep line 45 mA wide in a 60 mA hole at 0.132,
// the spline 0.055, the line 0.071).
TEST(UnnoAccess, ValueBetweenUnevenPointsIsNoFartherFromAnUnderSampledLineThanTheSpline) {
  SynEnv env;
  std::vector<std::pair<std::string, std::vector<double>>> grids;
  {
    std::vector<double> irregular;
    for (int k = 0; k < 90; ++k) irregular.push_back(4 + 26 * std::fmod(k * 0.6180339887, 1.0));
    grids.emplace_back("4..30", Stepped(irregular));
  }
  for (const double wide : {2.0, 4.0, 6.0})
    for (const size_t at : {19, 20, 21}) {
      std::vector<double> steps(50, 15.0);
      steps[at] = 15 * wide;
      grids.emplace_back("step x" + ShortSt(2, wide) + " at " + std::to_string(at), Stepped(steps));
    }
  for (const double from : {-50.0, -20.0, 5.0})
    for (const double width : {60.0, 120.0, 240.0}) {
      std::vector<double> g;
      for (double x = -400; x <= 400; x += 10)
        if (x <= from || x >= from + width) g.push_back(x);
      grids.emplace_back("hole " + ShortSt(4, from) + " +" + ShortSt(4, width), g);
    }
  {
    std::vector<double> g;
    for (double x = -400; x <= 400; x += 12) {
      g.push_back(x);
      if (x == -12 || x == 12) g.push_back(x + 0.02);
    }
    grids.emplace_back("near-duplicates", g);
  }
  int32_t checked = 0, kept = 0;
  for (const auto& [name, g] : grids)
    for (const int kind : {0, 1, 2})
      for (const double f : {12.0, 25.0, 45.0, 90.0})
        for (const double c : {-13.0, 0.0, 8.0, 21.0})
          for (const double d : {0.3, 0.93}) {
            // a blend only where its steps stay within the FWHM (a second core in a wider step
            // is not seen by the Gaussians through three points)
            if (kind == 2 && (f < 25 || (name != "4..30" && name != "near-duplicates"))) continue;
            const TShapedLine l{kind, c, f, d};
            TUNNO u;
            l.Make(u, g);
            const std::string at = name + " kind " + std::to_string(kind) + " F " + ShortSt(3, f) +
                                   " C " + ShortSt(3, c) + " D " + ShortSt(2, d);
            for (size_t i = 1; i < g.size(); ++i) {
              if (g[i] < c - 1.5 * f || g[i - 1] > c + 1.5 * f) continue;
              for (int32_t s = 1; s < 8; ++s) {
                const double x = g[i - 1] + (g[i] - g[i - 1]) * s / 8;
                const double v = Kept(u, 'I', x), sp = Spline(u, 'I', x);
                const double truth = 1 - l.Depression(x);
                EXPECT_LE(std::fabs(v - truth), std::fabs(sp - truth) + 1e-12)
                    << "I " << v << " at " << x << ", spline " << sp << ", line " << truth
                    << ", " << at;
                ++checked;
                kept += v != sp;
              }
            }
          }
  EXPECT_GT(kept, 100) << checked;
}

TEST(UnnoAccess, IntensityOnlyProfileBuildsNoSplineForQ) {
  SynEnv env;
  TUNNO u;
  Parabola(u);
  u.DropQUV();
  EXPECT_EQ(u.QAt(6302.5), 0);
  EXPECT_EQ(u.VAt(6302.5), 0);
  EXPECT_EQ(u.SPLINE, 0);
  EXPECT_EQ(u.SplQ, nullptr);
}

TEST(UnnoAccess, FindLamIdxCases) {
  SynEnv env;
  TUNNO u;
  Parabola(u);
  const double step = 0.02;
  struct TCase {
    double x;
    int32_t idx;
    bool warns;
  } cases[] = {
      {6302.48, 5, false},                 // a grid point
      {6302.46 + step / 3, 4, true},       // a third of the way between points 4 and 5
      {6302.7, -1, true},                  // beyond the grid
      {6302.6, 11, false},                 // the last point
      {6302.4, 1, false},                  // the first point
      {6302.48 - 1e-11, 5, false},         // a rounding error below a grid point
      // a two-hundredth of a step beside point 5, below or above it: taken as the point
      {6302.48 - step / 200, 5, false},
      {6302.48 + step / 200, 5, false},
      {6302.48 - step / 50, 5, true},      // a fiftieth of a step off: warned either way
      {6302.48 + step / 50, 5, true},
      {std::nan(""), -1, true},             // no number: no index (the cast was undefined)
  };
  for (const TCase& c : cases) {
    env.sink.texts.clear();
    EXPECT_EQ(FindLamIdx(u, c.x), c.idx) << c.x;
    EXPECT_EQ(env.Count("FindLamIdx Warning"), c.warns ? 1 : 0) << c.x;
  }
  EXPECT_NEAR(u.LamIdxF(6302.47), 4.5, 1e-9);
  // a grid point without a number beside x: no index, and no NaN cast to an integer
  for (double x : {6302.465, 6302.475}) {
    TUNNO g;
    Parabola(g);
    g.UL[5] = std::nan("");
    env.sink.texts.clear();
    EXPECT_EQ(FindLamIdx(g, x), -1) << x;
    EXPECT_EQ(env.Count("нельзя найти индекс"_cp), 1) << x;
  }
}

TEST(UnnoAccess, LineCentreOfAnOffGridLine) {
  SynEnv env;
  TUNNO u;
  testsupport::MakeFull(u, TLine{}, 6302.0, 6303.0, 0.002);
  ASSERT_EQ(u.NDL, 501);
  EXPECT_NEAR(u.GetLam(), 6302.513, 2e-4);
  EXPECT_EQ(u.LamC, u.GetLam());
  // ends of equal depth: integrated from both ends at once, a symmetric line gives its centre
  TUNNO s;
  TLine sym;
  sym.L0 = 6302.5;
  testsupport::MakeFull(s, sym, 6302.2, 6302.8, 0.01);
  EXPECT_NEAR(s.GetLam(), 6302.5, 1e-9);
  // the right end deeper (a neighbouring line in the red wing)
  TUNNO t;
  testsupport::MakeFull(t, TLine{}, 6302.0, 6303.0, 0.002);
  t.UI[t.NDL] -= 0.05;
  EXPECT_NEAR(t.GetLam(), 6302.513, 5e-4);
  EXPECT_EQ(env.Count("Где-то ошибка"_cp), 0);
  // a half profile: the centre point
  TUNNO h;
  testsupport::MakeHalf(h, TLine{}, 5, 10);
  EXPECT_EQ(h.GetLam(), 6302.513);
  EXPECT_EQ(h.GetLamVD(), 6302.513);
}

// The line centre lies on the grid: a line in a hole of the grid over its core, with a
// near-duplicate point in its red wing where the equal areas meet (the straight line through
// that last interval of little area ran 32 mA past the grid's start); a line with points without
// a number in its wing and at its core (the equal-areas walk never ended on their sums).
TEST(UnnoAccess, LineCentreLiesOnTheGrid) {
  SynEnv env;
  TLine l;
  l.D = 0.684;
  l.Wi = 0.0323;
  l.L0 = 6302.5 - 0.18382;
  const double ma[] = {-268.380, -242.288, -112.362, -112.356, 57.911, 263.761};
  TUNNO u;
  u.SetDefaults();
  u.SetULEqd(6, 6302.5, 6302.8, 6302.2);
  u.AllocU();
  for (int32_t i = 1; i <= 6; ++i) {
    u.UL[i] = 6302.5 + ma[i - 1] / 1000;
    u.UI[i] = l.I(u.UL[i]);
  }
  // the area halves between the two points either side of the hole
  EXPECT_GE(u.GetLam(), u.UL[2]);
  EXPECT_LE(u.GetLam(), u.UL[3]);
  for (const std::vector<int32_t>& nan : {std::vector<int32_t>{10}, {31}, {10, 31, 50}}) {
    TUNNO n;
    TLine sym;
    sym.L0 = 6302.5;
    testsupport::MakeFull(n, sym, 6302.2, 6302.8, 0.01);
    for (const int32_t k : nan) n.UI[k] = std::nan("");
    EXPECT_NEAR(n.GetLam(), 6302.5, 0.01) << nan.size();
  }
}

TEST(UnnoAccess, OffsetsOfThePoints) {
  SynEnv env;
  TUNNO u;
  Parabola(u);
  u.DLVD = 0.02;
  EXPECT_NEAR(u.dl_mA(7), 0, 1e-7);  // UL[7] = 6302.52 = LAMB + DLVD
  EXPECT_EQ(u.dl_A(7), u.UL[7]);
  EXPECT_THROW(u.dl_A(12), EInOutError);
  EXPECT_THROW(u.dl_mA(0), EInOutError);
  u.ChDL = 'X';
  EXPECT_THROW(u.dl_A(1), EInOutError);
  TARe d;
  u.ChDL = 'A';
  u.GetDLmA(d);
  ASSERT_EQ(d.size(), 12u);
  EXPECT_NEAR(d[1], -120, 1e-7);
}

// The check repairs a copy of the reference point: the index it agrees at comes back, and the
// profile's ILAM, LAMB and LamC stay as the other measurements read them.
TEST(UnnoAccess, CheckLAMBRepairsItsOwnReferencePoint) {
  SynEnv env;
  TUNNO u;
  Parabola(u);
  ASSERT_EQ(u.ILAM, 6);
  int32_t ref = 0;
  u.ILAM = 7;
  EXPECT_TRUE(u.CheckLAMB("T", ref));
  EXPECT_EQ(ref, 6);
  EXPECT_EQ(u.ILAM, 7);
  // LAMB off the grid: the line centre's point is taken
  u.ILAM = 6;
  u.LAMB = 6302.511;
  EXPECT_TRUE(u.CheckLAMB("T", ref));
  EXPECT_EQ(ref, 6);
  EXPECT_EQ(u.LAMB, 6302.511);
  EXPECT_EQ(u.ILAM, 6);
  EXPECT_EQ(u.LamC, 0);
  // neither LAMB nor the line centre on a grid point: refused with the box, nothing moved
  for (int32_t i = 1; i <= 11; ++i) {
    const double x = (u.UL[i] - 6302.503) / 0.1;
    u.UI[i] = 1 - 0.5 * (1 - x * x);
  }
  env.sink.texts.clear();
  EXPECT_FALSE(u.CheckLAMB("T", ref));
  EXPECT_TRUE(env.sink.Has("TUNNO(QTEST-1).T нач.длина волны профиля задана неверно"_cp));
  EXPECT_EQ(u.LAMB, 6302.511);
  EXPECT_EQ(u.ILAM, 6);
  // the obsolete scale is refused
  u.ChDL = '0';
  EXPECT_FALSE(u.CheckLAMB("T", ref));
  EXPECT_TRUE(env.sink.Has("TUNNO(QTEST-1).T ChDL=0, а должно быть ChDL=A"_cp));
}

TEST(UnnoAccess, PointOperations) {
  SynEnv env;
  TUNNO u;
  Parabola(u);
  u.CONT = 3;
  PointToCont(u, 2);
  EXPECT_EQ(u.UI[2], 3);
  EXPECT_EQ(u.UV[2], 0);
  PointScale(u, 11, 2);
  EXPECT_NEAR(u.UV[11], 0.2, 1e-9);
  EXPECT_NEAR(u.RI(11), 2.0 / 3, 1e-9);
}

}  // namespace
