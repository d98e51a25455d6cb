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

// Values between points of a line 60 % deep (25 and 50 mA wide; V odd, Q even about it) on 15 mA
// grids with one step 1.25 to 8 times wider, and with a hole over the core as the shared fault
// file has it (points to -15 mA, then from 105 mA), the centre moved across the wide step: where
// the steps of the four points around x are uneven (one more than 1.5 times another) I, Q, U
// and V stay within those points' values, elsewhere they are the spline's. The spline across
// the hole read I 0.281 below a lowest point of 0.431.
TEST(UnnoAccess, ValueBetweenUnevenStepsStaysWithinItsPoints) {
  SynEnv env;
  std::vector<std::pair<std::string, std::vector<double>>> grids;  // mA about 6302.5
  for (const double wide : {1.0, 1.25, 2.0, 4.0, 8.0}) {
    std::vector<double> g;
    for (double x = -300; g.size() < 41; x += g.size() == 20 ? 15 * wide : 15) g.push_back(x);
    grids.emplace_back("step x" + ShortSt(3, wide), g);
  }
  std::vector<double> hole;
  for (double x = -300; x <= 405; x += 15)
    if (x <= -15 || x >= 105) hole.push_back(x);
  grids.emplace_back("hole -15..105", hole);
  for (const auto& [name, g] : grids)
    for (const double width : {25.0, 50.0})
      for (const double centre : {-20.0, 0.0, 7.5, 30.0, 60.0}) {
        TUNNO u;
        u.SetDefaults();
        const int32_t n = static_cast<int32_t>(g.size());
        u.AllocAll(n);
        u.CONT = 2;  // not divided: the values are made relative
        for (int32_t i = 1; i <= n; ++i) {
          const double t = (g[static_cast<size_t>(i - 1)] - centre) / width, e = std::exp(-t * t);
          u.UL[i] = 6302.5 + g[static_cast<size_t>(i - 1)] / 1000;
          u.UI[i] = 2 * (1 - 0.6 * e);
          u.UQ[i] = 2 * 0.03 * (1 - 2 * t * t) * e;
          u.UU[i] = 2 * 0.01 * e;
          u.UV[i] = 2 * 0.08 * t * e;
        }
        u.K4 = 4;
        const std::string at = name + " width " + ShortSt(3, width) + " centre " + ShortSt(4, centre);
        for (int32_t i = 1; i < n; ++i)
          for (int32_t s = 1; s < 8; ++s) {
            const double x = u.UL[i] + (u.UL[i + 1] - u.UL[i]) * s / 8;
            const int32_t a = std::max(i - 1, 1), b = std::min(i + 2, n);
            double hLo = 1e9, hHi = 0;
            for (int32_t k = a + 1; k <= b; ++k) {
              hLo = std::min(hLo, u.UL[k] - u.UL[k - 1]);
              hHi = std::max(hHi, u.UL[k] - u.UL[k - 1]);
            }
            const bool uneven = hHi > 1.5 * hLo;
            for (const char c : {'I', 'Q', 'U', 'V'}) {
              const TARe& y = c == 'I' ? u.UI : c == 'Q' ? u.UQ : c == 'U' ? u.UU : u.UV;
              const double v = c == 'I' ? u.IAt(x) : c == 'Q' ? u.QAt(x) : c == 'U' ? u.UAt(x) : u.VAt(x);
              const double spline = (c == 'I' ? u.ISpl(x) : c == 'Q' ? u.QSpl(x) : c == 'U' ? u.USpl(x) : u.VSpl(x)) / 2;
              if (!uneven) {
                EXPECT_EQ(v, spline) << c << " at " << x << ", " << at;
                continue;
              }
              double lo = y[a], hi = y[a];
              for (int32_t k = a + 1; k <= b; ++k) lo = std::min(lo, y[k]), hi = std::max(hi, y[k]);
              EXPECT_GE(v, lo / 2 - 1e-12) << c << " at " << x << ", " << at;
              EXPECT_LE(v, hi / 2 + 1e-12) << c << " at " << x << ", " << at;
            }
          }
      }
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
