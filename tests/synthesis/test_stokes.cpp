// Stokes arrays handed out as copies: the full form of a half profile, combinations, exact words,
// the filling factor, the wavelength arrays, the slope, the blur in place, spreading and the
// division by the continuum.
#include <gtest/gtest.h>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "support/Arrays1.h"
#include "support/SynEnv.h"

using testsupport::R1;
using testsupport::SynEnv;

namespace {

// A half profile of 3 points: UL 6302.50, .51, .52; I 0.4 0.6 0.9; Q 0.01 0.02 0.03;
// V 0 0.1 0.05.
void Half3(TUNNO& U) {
  U.SetDefaults();
  // The span of 20 covers two intervals, which gives the step of 0.01 between the three
  // wavelengths; AllocU comes after it, once the point count is known.
  U.PureUL(3, 0, 6302.5, 20, 0);
  U.AllocU();
  // Arrays count from 1 and slot 0 is padding, so UI[1] = 0.4 is the line centre and a size is the
  // point count plus one.
  U.UI = R1({0.4, 0.6, 0.9});
  U.UQ = R1({0.01, 0.02, 0.03});
  U.UU = R1({0, 0, 0});
  U.UV = R1({0, 0.1, 0.05});
}

TEST(UnnoStokes, FullFormOfAHalfProfile) {
  SynEnv env;
  TUNNO u;
  Half3(u);
  TARe a;
  u.GetUL(a);
  ASSERT_EQ(a.size(), 6u);  // 2 NDL - 1 points
  const double l[] = {6302.48, 6302.49, 6302.5, 6302.51, 6302.52};
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(a[i], l[i - 1], 1e-9) << i;
  struct TCase {
    const char* what;
    double v[5];
  } cases[] = {
      {"GetU V", {-0.05, -0.1, 0, 0.1, 0.05}},
      {"GetU Q", {0.03, 0.02, 0.01, 0.02, 0.03}},
      {"CopyIpVCur", {0.85, 0.5, 0.4, 0.7, 0.95}},  // I - V blue, I[1] centre, I + V red
      {"CopyImVCur", {0.95, 0.7, 0.4, 0.5, 0.85}},
      {"CopyIpQFull", {0.93, 0.62, 0.41, 0.62, 0.93}},
      {"CopyUParFull RV", {-0.05, -0.1, 0, 0.1, 0.05}},
      {"CopyUParFull I+V", {0.85, 0.5, 0.4, 0.7, 0.95}},
  };
  // One array is refilled for each row. A label that matches no branch below would leave the
  // preceding row's output to be compared, so a new row needs its own branch.
  for (const auto& c : cases) {
    const std::string w = c.what;
    if (w == "GetU V") u.GetU('V', a);
    if (w == "GetU Q") u.GetU('Q', a);
    if (w == "CopyIpVCur") u.CopyIpVCur(a);
    if (w == "CopyImVCur") u.CopyImVCur(a);
    if (w == "CopyIpQFull") u.CopyIpQFull(a);
    if (w == "CopyUParFull RV") u.CopyUParFull("RV", a);
    if (w == "CopyUParFull I+V") u.CopyUParFull("I+V", a);
    ASSERT_EQ(a.size(), 6u) << w;
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(a[i], c.v[i - 1], 1e-12) << w << " " << i;
  }
  // as stored, or full
  u.CopyUPar("I+Q", a);
  // I+Q is the same in both wings, so the 3 stored points suffice; I+V differs between them and
  // comes out mirrored even from CopyUPar.
  EXPECT_EQ(a.size(), 4u);
  u.CopyUPar("I+V", a);
  EXPECT_EQ(a.size(), 6u);
  // one point: the centre alone
  TUNNO one;
  one.SetDefaults();
  one.PureUL(1, 0, 6302.5, 0, 0);
  one.AllocU();
  one.GetU('I', a);
  EXPECT_EQ(a.size(), 2u);
}

TEST(UnnoStokes, WordsAreExact) {
  SynEnv env;
  TUNNO u;
  Half3(u);
  TARe a;
  // An unknown word is not fatal: it warns, under the name CopyUPar, and hands out I.
  u.CopyUParFull("rv", a);
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[1], 0.9);  // I, mirrored unchanged
  EXPECT_EQ(a[5], 0.9);
  EXPECT_TRUE(env.sink.Has("UNNO.CopyUPar(rv) - НЕПОНЯТНЫЙ параметр"_cp));
  u.CopyUParM("QU2", a);
  EXPECT_TRUE(env.sink.Has("UNNO.CopyUParM(QU2)"));
}

TEST(UnnoStokes, FillingFactorScalesOnlyUndividedHalfProfiles) {
  SynEnv env;
  struct TCase {
    int32_t ksym, kcont;
    double part, factor;
  } cases[] = {
      {1, 0, 50, 0.5}, {1, 0, 0.5, 0.5}, {1, 0, 1, 1}, {1, 1, 50, 1}, {2, 0, 50, 1},
  };
  // PART above 1 counts as a percentage, so 50 and 0.5 both give 0.5, while exactly 1 means the
  // whole and not one percent.
  for (const TCase& c : cases) {
    TUNNO u;
    Half3(u);
    u.KSym = c.ksym;
    u.KCONT = c.kcont;
    u.PART = c.part;
    for (const char* w : {"RI", "I+V"}) {
      TARe a;
      u.CopyUParFull(w, a);
      const size_t n = c.ksym == 1 ? 6u : 4u;
      ASSERT_EQ(a.size(), n) << w << " " << c.part;
      // V is 0 at the centre, so RI and I+V share one expected value there. The centre is a[3]
      // once mirrored, but a[1] when KSym = 2 returns the points as stored.
      const double centre = c.ksym == 1 ? a[3] : a[1];
      EXPECT_NEAR(centre, 0.4 * c.factor, 1e-12) << w << " " << c.part << " " << c.kcont;
    }
  }
}

TEST(UnnoStokes, IntensityOnlyCombinationsWarnAndLeaveTheOutput) {
  SynEnv env;
  TUNNO u;
  Half3(u);
  u.DropQUV();
  // The 7 is a marker: a refused combination must leave the caller's array alone, whereas GetU
  // below empties it.
  TARe a = R1({7});
  u.CopyIpQ(a);
  EXPECT_EQ(a, R1({7}));
  EXPECT_TRUE(env.sink.Has("Вызов функции CopyIpQ K4=1 - массив Q не существует!"_cp));
  u.CopyImV(a, false);
  EXPECT_TRUE(env.sink.Has("Вызов функции CopyImV K4=1 - массив V не существует!"_cp));
  u.GetU('V', a);
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(env.sink.Has("UNNO.GetU(\"V\") <> \"I\" (K4=1 !!!)"));
}

TEST(UnnoStokes, DivContTwiceAndBack) {
  SynEnv env;
  TUNNO u;
  Half3(u);
  u.CONT = 2;
  u.DivCont();
  EXPECT_EQ(u.KCONT, 1);
  EXPECT_NEAR(u.UI[1], 0.2, 1e-15);
  // KCONT = 1 blocks a second division, which would otherwise take UI[1] from 0.2 to 0.1.
  u.DivCont();
  EXPECT_EQ(env.Count("Профиль  уже поделен на континуум!"_cp), 1);
  EXPECT_NEAR(u.UI[1], 0.2, 1e-15);
  u.UnDivCont();
  EXPECT_EQ(u.KCONT, 0);
  EXPECT_NEAR(u.UI[1], 0.4, 1e-15);
  EXPECT_NEAR(u.UV[2], 0.1, 1e-15);
  u.CONT = 0;
  u.DivCont();
  EXPECT_TRUE(env.sink.Has("Для профиля  континуум не задан!!!!!"_cp));
  u.K4 = 3;
  u.Mul(2);
  EXPECT_TRUE(env.sink.Has("UNNO.Mul K4 должен быть равен 0/1/4, а равен 3!!"_cp));
}

TEST(UnnoStokes, DivContRebuildsTheSplines) {
  SynEnv env;
  TUNNO u;
  Half3(u);
  u.CONT = 2;
  const double before = u.IAt(6302.5);
  u.DivCont();
  // UI[1] has halved but IAt must not change, since it allows for KCONT; splines left from before
  // the division would be off by the factor 2.
  EXPECT_NEAR(u.IAt(6302.5), before, 1e-12);
}

TEST(UnnoStokes, ApplyBlurTwiceBlursTheUnblurredArraysOnce) {
  SynEnv env;
  TUNNO a, b;
  testsupport::MakeFull(a, {}, 6302.0, 6303.0, 0.005);
  testsupport::MakeFull(b, {}, 6302.0, 6303.0, 0.005);
  const TARe plain = a.UI;
  const double centre = a.IAt(6302.513);
  a.ApplyBlur(1, 0);
  EXPECT_GT(a.IAt(6302.513), centre + 0.01);  // the splines follow the blurred arrays
  // The second blur starts from the arrays kept in UIB, not from the blurred ones, so the result
  // equals b, which was blurred once with the same widths.
  a.ApplyBlur(3, 0.001);
  b.ApplyBlur(3, 0.001);
  EXPECT_EQ(a.UI, b.UI);
  EXPECT_EQ(a.UV, b.UV);
  EXPECT_EQ(a.UIB, plain);
  // Velocity becomes a wavelength width as lambda v / c: 6302.513 * 3 / 299792.4562 = 0.06307,
  // plus the 0.001 passed directly.
  EXPECT_NEAR(a.DLG, 6302.513 * 3 / 299792.4562 + 0.001, 1e-6);
  EXPECT_LT(1 - a.UI[a.NDL / 2], 1 - plain[a.NDL / 2]);
  a.UnBlur();
  EXPECT_EQ(a.UI, plain);
  EXPECT_TRUE(a.UIB.empty());
  EXPECT_EQ(a.Vma, 0);
  // on an unblurred profile only the widths go
  a.Vma = a.DLA = a.DLG = 1;
  // UIB is empty here, so restoring from it would wipe out UI.
  a.UnBlur();
  EXPECT_EQ(a.DLG, 0);
  EXPECT_EQ(a.UI, plain);
}

TEST(UnnoStokes, SlopeAndSpread) {
  SynEnv env;
  TUNNO u;
  u.SetDefaults();
  u.SetUL(R1({6302.5, 6302.51, 6302.52}), 6302.5, false);
  u.AllocU();
  u.UI = R1({0.4, 0.6, 0.9});
  u.UL[3] = u.UL[2];  // two equal wavelengths
  TARe s, m;
  u.GetDerivI(s, m);
  ASSERT_EQ(s.size(), 3u);
  // Slopes belong to intervals, so 3 points give 2: (0.6 - 0.4) / 0.01 = 20 at the midpoint
  // 6302.505. The zero-length interval gives 0 instead of a division by zero.
  EXPECT_NEAR(s[1], 20, 1e-6);
  EXPECT_EQ(s[2], 0);
  EXPECT_NEAR(m[1], 6302.505, 1e-9);

  TUNNO h;
  Half3(h);
  // Filled before Spread so that the mirroring has current-blur arrays to extend along with the
  // stored ones.
  h.FillBlur(5);
  h.Spread();
  EXPECT_EQ(h.UIC.size(), 6u);  // the current-blur arrays follow the grid
  EXPECT_EQ(h.NDL, 5);
  EXPECT_EQ(h.KSym, 2);
  EXPECT_EQ(h.ILAM, 3);  // still the centre it was mirrored about
  EXPECT_EQ(h.StoredHalf, 1);
  EXPECT_EQ(h.UV[1], -0.05);
  EXPECT_EQ(h.UNN.size(), 6u);
  EXPECT_EQ(env.Count("U0 Not Assigned!"), 4);
  EXPECT_NEAR(h.IAt(h.UL[1]), h.UIC[1], 1e-12);
  const TARe l = h.UL;
  h.Spread();  // a full profile: nothing
  EXPECT_EQ(h.UL, l);
  TUNNO z;
  Half3(z);
  // With KSym = 0 nothing is mirrored: the 3 points stay, the profile is only marked as full, and
  // StoredHalf remains 0.
  z.KSym = 0;
  z.Spread();
  EXPECT_EQ(z.NDL, 3);
  EXPECT_EQ(z.KSym, 2);
  EXPECT_EQ(z.StoredHalf, 0);
}

TEST(UnnoStokes, FullLamSubtractsTheUnnoTabsWavelengthUnderChannel28) {
  SynEnv env;
  TUNNO u;
  Half3(u);
  u.DLVD = 0.001;
  TARe a;
  u.GetFullLam(a);
  // DLVD is added to each wavelength: 6302.5 + 0.001.
  EXPECT_NEAR(a[3], 6302.501, 1e-9);
  Synthesis().Lam0ForPu.Install([] { return std::string("6300"); });
  u.GetFullLam(a);
  EXPECT_NEAR(a[3], 6302.501, 1e-9);  // channel 28 off
  TraceMask |= 1 << 28;
  u.GetFullLam(a);
  // TraceMask outlives the test, so the bit is cleared right after the one call that needs it.
  TraceMask &= ~(1 << 28);
  // The shift is applied as well as the subtraction: 6302.5 + 0.001 - 6300 = 2.501.
  EXPECT_NEAR(a[3], 2.501, 1e-9);
  EXPECT_NEAR(a[1], 2.481, 1e-9);
}

}  // namespace
