// Every column of the profile table on profiles its groups cannot measure (a flat profile, two
// points, a line that does not reach the width's level, a row added after the b9 and B jobs):
// each cell is blank or the value the profile makes true, never a number standing for nothing.
// The columns are enumerated from the table itself, so a column added later is covered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "linedata/cvLDServices.h"
#include "linedata/cvLIDA.h"
#include "linedata/cvLLIDA.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "support/SynEnv.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

using testsupport::SynEnv;

namespace {

constexpr double kLamb = 6301.5012;

// A full Stokes profile of N points from -Half to Half mA about kLamb: a line Depth deep and
// 50 mA wide at Shift mA, Q even and V odd about it, V's lobes VAmp of the depth (Depth 0: flat,
// Q = U = V = 0).
std::unique_ptr<TUNNO> Line(int32_t N, double Half, double Depth, double Shift,
                            double VAmp = 0.13) {
  auto u = std::make_unique<TUNNO>();
  u->SetDefaults();
  u->AllocAll(N);
  u->LAMB = kLamb;
  for (int32_t i = 1; i <= N; ++i) {
    const double x = -Half + 2 * Half * (i - 1) / (N - 1);
    const double t = (x - Shift) / 50, g = Depth * std::exp(-t * t);
    u->UL[i] = kLamb + x / 1000;
    u->UI[i] = 1 - g;
    u->UQ[i] = 0.05 * (1 - 2 * t * t) * g;
    u->UU[i] = 0.02 * (1 - 2 * t * t) * g;
    u->UV[i] = VAmp * t * g;
  }
  u->KSym = 2;
  u->ILAM = (N + 1) / 2;
  u->K4 = 4;
  u->CONT = 1;
  u->KCONT = 1;
  u->QUEST = "pair";
  u->IQ = 1;
  u->KVARI = 1;
  u->sULin = "FE6301";
  return u;
}

// The table of rows List's profiles make with the groups on (all where none are named; the
// width's level 0.5 of the continuum unless LevelMode says otherwise).
TUnnoFillOut Fill(TLUNNO& List, TLVARI& LVARI, std::initializer_list<TUnnoSwitch> Groups,
                  const std::string& LevelMode = "", const std::string& LineId = "FE6301") {
  TUnnoFillIn in;
  in.Paged = false;
  if (Groups.size() == 0) in.On.fill(true);
  for (TUnnoSwitch g : Groups) in.On[g] = true;
  if (!LevelMode.empty()) in.LevelMode = LevelMode;
  in.Quests = {"pair.1"};
  in.Lines = {LineId};
  TUnnoPageState p;
  TUnnoFillOut out;
  UnnoFill(&List, &LVARI, in, p, out);
  return out;
}

TUnnoFillOut FillAll(TLUNNO& List, TLVARI& LVARI, const std::string& LineId = "FE6301") {
  return Fill(List, LVARI, {}, "", LineId);
}

// The jobs of the b, b9 and B buttons on one profile, as the tab's jobs run them ("COG in Angs"
// checked: the wavelength axis).
void RunJobs(TUNNO& U, bool WavelengthAxis = true) {
  UnnoFullForm(U);
  U.RStep = 0.005;
  U.Bisector();
  U.Bisector9();
  UnnoCOGField(U, WavelengthAxis);
}

// The line ZZ6301 at kLamb in the line list: a normal triplet, Lande factor 2.5.
constexpr double kZZLande = 2.5;
void AddLandeLine() {
  CreateLineLists();
  if (LLIDA->GetAtLine("ZZ6301")) return;
  auto l = std::make_unique<TLIDA>();
  l->sIdL = "ZZ6301";
  l->JL2 = 2;
  l->JU2 = 0;
  l->GL = kZZLande;
  l->GU = 0;
  l->LAMB = kLamb;
  LLIDA->AddUnique(std::move(l));
}

// The variator of the rows (quest "pair", step 1; field 1000 G).
void AddVariator(TLVARI& LVARI, const std::string& LineId = "FE6301") {
  auto v = std::make_unique<TVARIATOR>("pair", 1);
  v->AddP("#LIN " + LineId);
  v->AddP("#H 1000");
  v->GetNJPar();
  LVARI.Append(std::move(v));
}

double Num(const std::string& T) {
  double x = 0;
  return UnnoNumber(T, x) ? x : std::nan("");
}

// The columns a flat profile (row 2) or two points (row 3) keep as a measured value, with the
// test of the value; every other measured column of those rows is blank.
std::pair<bool, std::function<bool(const std::string&)>> Kept(const std::string& Name, size_t R) {
  using TTest = std::function<bool(const std::string&)>;
  const bool flat = R == 2;
  auto in = [&](std::initializer_list<const char*> L) {
    for (const char* n : L)
      if (Name == n) return true;
    return false;
  };
  const TTest is0 = [](const std::string& T) { return Num(T) == 0; };
  const TTest finite = [](const std::string& T) { return std::isfinite(Num(T)); };
  // the level of the width (0.5 of the continuum) and the variator's field (no Lande factor
  // here: no Zeeman shift)
  if (Name == "d(w)") return {true, [](const std::string& T) { return Num(T) == 50; }};
  if (Name == "H(Гс)") return {true, [](const std::string& T) { return Num(T) == 1000; }};
  if (Name == "LHэфф") return {true, is0};
  // the equivalent width's limits: the setting's 0 (the whole window), as on the measured line
  if (in({"wL1", "wL2"})) return {true, is0};
  // the number of rising runs of the intensity: none on either
  if (Name == "Nd") return {true, is0};
  // the flat profile's depths, amplitudes, widths and residual Q, U, V are truly 0, RI 1
  if (flat && in({"d0", "dMax", "RVMax", "wI", "wV", "wQ", "wU", "V/W", "RV", "RQ", "RU"}))
    return {true, is0};
  if (flat && Name == "RI") return {true, [](const std::string& T) { return Num(T) == 1; }};
  // ...and its moments: sums over the profile (the equivalent width they are divided by is 0, so
  // they stay the bare sums), 0 for a zero signal, and ML made from them; the first moment of
  // its even intensity is 0 to the sum's rounding. Not measured, so blank: the centroids MVa and
  // MQUa (they divide by a zero weight), the azimuth XI and inclination GM(M) (no polarisation
  // to take them from), and the fields Biv and Bqu on every row (no Lande factor here: they
  // divide by a zero Zeeman factor)
  if (flat && in({"MV1", "MV2", "MQ1", "MQ2", "MU2", "ML"})) return {true, is0};
  if (flat && Name == "MI1")
    return {true, [](const std::string& T) { return std::fabs(Num(T)) < 1e-6; }};
  // the two points: a line 60 % deep sampled at its wings (1.1 % below the continuum), the
  // depths, widths and values at LAMB (between them) are theirs
  if (!flat && in({"d0", "dMax", "RVMax", "wI", "wV", "wQ", "wU", "V/W", "RI", "RV", "RQ", "RU"}))
    return {true, finite};
  // the curve length of the intensity over the whole window: the window's 800 mA on the flat
  // profile, the one segment's 200 mA between the two points (equally deep)
  if (Name == "CurvI")
    return {true, [flat](const std::string& T) { return std::fabs(Num(T) - (flat ? 800 : 200)) < 1e-3; }};
  return {false, nullptr};
}

// Rows: 0 a line the b, b9 and B jobs measured; then, added after the jobs, 1 the same line, 2 a
// flat profile, 3 two points, 4 a line 40 % deep that the width's level 0.5 lies below. The
// line table holds no Lande factor here, so B measures no field on any row (its box says so).
TEST(UnnoBlanks, EveryColumnIsBlankOrMeasuredOnProfilesTheGroupsCannotMeasure) {
  SynEnv env;
  TLVARI lvari;
  env.ctx.LVARI = &lvari;
  auto v = std::make_unique<TVARIATOR>("pair", 1);
  v->AddP("#LIN FE6301");
  v->AddP("#H 1000");
  v->GetNJPar();
  lvari.Append(std::move(v));
  TLUNNO list;
  RunJobs(*list.Add(Line(81, 400, 0.6, 8)));
  list.Add(Line(81, 400, 0.6, 8));
  list.Add(Line(41, 400, 0, 0));
  list.Add(Line(2, 100, 0.6, 0));
  list.Add(Line(81, 400, 0.4, 20));
  const TUnnoFillOut out = FillAll(list, lvari);
  ASSERT_EQ(out.Rows.size(), 5u);
  const char* const what[] = {"measured line", "line added after the jobs", "flat profile",
                              "two points", "level below the line's bottom"};
  auto cell = [&](size_t R, int C) { return TrimSp(out.Rows[R][static_cast<size_t>(C)]); };
  auto named = [](int C, std::initializer_list<const char*> L) {
    for (const char* n : L)
      if (UnnoColumnIndex(n) == C) return true;
    return false;
  };
  int checked = 0;
  for (int c = 0; c < kUnnoColumns; ++c) {
    const TUnnoGroup g = UnnoColumn(c).Group;
    const std::string name = UnnoColumn(c).Name;
    // the record's own fields, not measures
    if (g == UG_Base || g == UG_TT || g == UG_K) continue;
    ++checked;
    if (g == UG_None) {
      for (size_t r = 0; r < 5; ++r) EXPECT_EQ(cell(r, c), "") << name << " " << what[r];
      continue;
    }
    const bool job = g == UG_b || g == UG_b9 || g == UG_B;
    // the jobs' columns: measured on row 0 (B: no Lande factor), blank on every row added after
    if (job) {
      EXPECT_EQ(cell(0, c).empty(), g == UG_B) << name << " <" << cell(0, c) << ">";
      for (size_t r = 1; r < 5; ++r) EXPECT_EQ(cell(r, c), "") << name << " " << what[r];
      continue;
    }
    // the same line reads the same in every other column
    EXPECT_EQ(cell(1, c), cell(0, c)) << name;
    // width and bisector at the level: blank where a wing does not reach it, the level stays
    if (named(c, {"GxUwH", "GxUDLam"})) {
      EXPECT_NE(cell(0, c), "") << name;
      for (size_t r = 2; r < 5; ++r) EXPECT_EQ(cell(r, c), "") << name << " " << what[r];
    }
    if (named(c, {"GxUwLev"})) {
      for (size_t r = 0; r < 5; ++r) EXPECT_EQ(cell(r, c), "50.00") << name << " " << what[r];
    }
    // the depths of the flat profile are its truth, 0 (or d0 blank); of the others, the line's
    if (named(c, {"GxUd0", "GxUdMax"})) {
      EXPECT_TRUE(cell(2, c).empty() || ValRealOr0(cell(2, c)) == 0) << name << " " << cell(2, c);
      EXPECT_NEAR(ValRealOr0(cell(0, c)), 60, 0.2) << name;
      EXPECT_NEAR(ValRealOr0(cell(4, c)), 40, 0.1) << name;
    }
    // the flat profile and the two points: every cell blank, but for the values the profile
    // makes true (listed with their reason)
    for (size_t r = 2; r <= 3; ++r) {
      const std::string t = cell(r, c);
      const auto kept = Kept(UnnoColumn(c).Caption, r);
      if (kept.first)
        EXPECT_TRUE(kept.second(t)) << name << " " << what[r] << " <" << t << ">";
      else
        EXPECT_EQ(t, "") << name << " " << what[r];
    }
    // no cell holds a number that is not one
    for (size_t r = 0; r < 5; ++r) {
      double x = 0;
      const std::string t = cell(r, c);
      if (!t.empty() && UnnoColumn(c).Kind != 'T') {
        EXPECT_TRUE(UnnoNumber(t, x)) << name << " " << t;
      }
      if (!t.empty() && UnnoNumber(t, x)) {
        EXPECT_TRUE(std::isfinite(x)) << name << " " << what[r];
      }
    }
  }
  EXPECT_GT(checked, 90);
  EXPECT_TRUE(env.sink.Has("UNNO.WidthAt")) << "the unreached level's box";
  EXPECT_TRUE(env.sink.Has("UNNO.COGivField")) << "the missing Lande factor's box";
}

// The B job on profiles it cannot measure, on both axes, with a Lande factor: each field of a
// slice is blank where a wing of I+V or I-V stays below the slice (a flat profile, two points, a
// line whose bottom is the grid's last point: no depression at all), and the field the generated
// profile makes true (V the derivative of I shifted 3.25 mA) where both wings rise through the
// slice. A line 40 % deep (the width's level above it) is measured like any line. A line with
// V = 0 at every point has the field 0 in every slice, however the window cuts its wings. The B
// columns come from the table; each has its slice in fractions of the depth (the core method all
// of it).
TEST(UnnoBlanks, FieldOfASliceIsBlankWhereAWingOfIpmVStaysBelowIt) {
  SynEnv env;
  AddLandeLine();
  auto slice = [](const std::string& Caption, double& Lo, double& Hi) {
    if (Caption == "ivBCore" || Caption == "ivB94" || Caption == "ivB06") {
      Lo = Caption == "ivB06" ? 0.94 : 0;
      Hi = Caption == "ivB94" ? 0.06 : 1;
      return true;
    }
    if (Caption.size() != 4 || Caption.compare(0, 3, "ivB") != 0) return false;
    const int s = Caption[3] - '0';
    Lo = s == 9 ? 0 : (9 - s) / 10.0;
    Hi = (11 - s) / 10.0;
    return s >= 1 && s <= 9;
  };
  // the lowest level (fraction of the depth from the bottom) both wings of I+V and I-V reach:
  // 1 the continuum, -1 no wing at all; the cut line's red end lies at t = 1 of its Gaussian,
  // where I - V = 1 - 0.6/e - 0.13 * 0.6/e, 0.584 of the depth
  struct TCase {
    const char* What;
    int32_t N;
    double Half, Depth, Shift, Reach;
    double VAmp = 0.13;
  };
  const TCase cases[] = {
      {"measured line", 81, 400, 0.6, 8, 1},
      {"line 40 % deep", 81, 400, 0.4, 20, 1},
      {"flat profile", 41, 400, 0, 0, -1},
      {"two points", 2, 100, 0.6, 0, -1},
      {"bottom on the last point", 41, 200, 0.6, 200, -1},
      {"red wing cut at 0.584 of the depth", 41, 200, 0.6, 150, 0.584},
      {"V = 0, measured line", 81, 400, 0.6, 8, 1, 0},
      {"V = 0, two points", 2, 100, 0.6, 0, -1, 0},
      {"V = 0, bottom on the last point", 41, 200, 0.6, 200, -1, 0},
      {"V = 0, red wing cut at 0.584 of the depth", 41, 200, 0.6, 150, 0.584, 0},
      {"V = 0, both wings cut", 21, 60, 0.6, 0, 0.763, 0},
  };
  const size_t nc = std::size(cases);
  for (const bool axis : {true, false}) {
    env.sink.texts.clear();
    TLVARI lvari;
    env.ctx.LVARI = &lvari;
    AddVariator(lvari, "ZZ6301");
    TLUNNO list;
    for (const TCase& k : cases) {
      TUNNO* u = list.Add(Line(k.N, k.Half, k.Depth, k.Shift, k.VAmp));
      u->sULin = "ZZ6301";
      RunJobs(*u, axis);
    }
    const TUnnoFillOut out = FillAll(list, lvari, "ZZ6301");
    ASSERT_EQ(out.Rows.size(), nc);
    int columns = 0;
    for (int c = 0; c < kUnnoColumns; ++c) {
      if (UnnoColumn(c).Group != UG_B) continue;
      ++columns;
      const std::string cap = UnnoColumn(c).Caption;
      double lo = 0, hi = 0;
      ASSERT_TRUE(slice(cap, lo, hi)) << "a B column without its slice: " << cap;
      for (size_t r = 0; r < nc; ++r) {
        const TCase& k = cases[r];
        const std::string t = TrimSp(out.Rows[r][static_cast<size_t>(c)]);
        const std::string at = cap + " " + k.What + (axis ? " (wavelengths)" : " (indices)");
        // Zeeman shift 4.6686E-13 lam0^2 g A per gauss; the shift -3.25 mA
        const double lam0 = kLamb + k.Shift / 1000;
        const double truth = -3.25e-3 / (4.6686E-13 * lam0 * lam0 * kZZLande);
        if (k.VAmp == 0 && k.Depth > 0) {
          EXPECT_EQ(t, "0.000000") << at;
        } else if (lo >= k.Reach) {
          EXPECT_EQ(t, "") << at;
        } else if (hi <= k.Reach) {
          EXPECT_NEAR(Num(t), truth, 2) << at << " <" << t << ">";
        } else {
          EXPECT_TRUE(t.empty() || std::isfinite(Num(t))) << at << " <" << t << ">";
        }
      }
    }
    EXPECT_EQ(columns, 12);
    // one box per profile whose slices had an area but no wing, not one per slice (the flat
    // profile's slices have no height: the slicing's own boxes say so)
    EXPECT_EQ(env.Count("UNNO.COGivField"), 3);
    EXPECT_EQ(env.Count("нет понижения между крыльями"_cp), 2);
    EXPECT_TRUE(env.sink.Has("не достигают срезов ivB3 ivB2 ivB1 ivB06"_cp));
  }
}

// An intensity without a number far in a wing: d0, dMax and WH's level of kind D0 with its
// width and dLam are blank, the point named once (no measure's own box beside it).
TEST(UnnoBlanks, CentralDepthNotFoundIsBlankWithItsBox) {
  SynEnv env;
  TLVARI lvari;
  env.ctx.LVARI = &lvari;
  auto v = std::make_unique<TVARIATOR>("pair", 1);
  v->AddP("#LIN FE6301");
  v->GetNJPar();
  lvari.Append(std::move(v));
  TLUNNO list;
  list.Add(Line(81, 400, 0.7, 0))->UI[3] = std::nan("");
  const TUnnoFillOut out = Fill(list, lvari, {US_D, US_WH}, "D0");
  ASSERT_EQ(out.Rows.size(), 1u);
  const auto& r = out.Rows[0];
  EXPECT_EQ(r[static_cast<size_t>(UnnoColumnIndex("GxUd0"))], "");
  for (const char* c : {"GxUdMax", "GxUwH", "GxUDLam", "GxUwLev"})
    EXPECT_EQ(r[static_cast<size_t>(UnnoColumnIndex(c))], "") << c;
  EXPECT_EQ(env.Count("UNNO - интенсивность не число: I=NaN в точке 3"_cp), 1);
  EXPECT_FALSE(env.sink.Has("UNNO.GetD0.Err"));
}


// The fields of the moments divide by the Zeeman factor: blank for a line without a Lande factor,
// MV1 / Z and ML sqrt(2) / Z where it has one (0 on a flat profile: no signal).
TEST(UnnoBlanks, MomentFieldsNeedALandeFactor) {
  SynEnv env;
  AddLandeLine();
  const double z = kLamb * kLamb * kZZLande * 4.6686032e-10;
  for (const std::string id : {"FE6301", "ZZ6301"}) {
    const bool lande = id == "ZZ6301";
    TLVARI lvari;
    env.ctx.LVARI = &lvari;
    AddVariator(lvari, id);
    TLUNNO list;
    list.Add(Line(81, 400, 0.6, 8))->sULin = id;
    list.Add(Line(41, 400, 0, 0))->sULin = id;
    const TUnnoFillOut out = FillAll(list, lvari, id);
    ASSERT_EQ(out.Rows.size(), 2u) << id;
    for (size_t r = 0; r < 2; ++r) {
      auto cell = [&](const char* C) {
        return TrimSp(out.Rows[r][static_cast<size_t>(UnnoColumnIndex(C))]);
      };
      const double mv1 = Num(cell("GxUMV1")), ml = Num(cell("GxUML"));
      ASSERT_TRUE(std::isfinite(mv1) && std::isfinite(ml)) << id << " row " << r;
      if (!lande) {
        EXPECT_EQ(cell("GxUBiv"), "") << "row " << r;
        EXPECT_EQ(cell("GxUBqu"), "") << "row " << r;
        continue;
      }
      EXPECT_NEAR(Num(cell("GxUBiv")), mv1 / z, std::fabs(mv1 / z) * 1e-4 + 1e-9) << "row " << r;
      EXPECT_NEAR(Num(cell("GxUBqu")), ml * 1.4142135623731 / z, ml / z * 1e-4 + 1e-9) << "row " << r;
      if (r == 0) {
        EXPECT_GT(std::fabs(Num(cell("GxUBiv"))), 0);
      } else {
        EXPECT_EQ(Num(cell("GxUBiv")), 0);
        EXPECT_EQ(Num(cell("GxUBqu")), 0);
      }
    }
  }
}

// The comparison's fit shows its values where it was made, an exact fit (a line against itself:
// no broadening, no residual) its zeros, and stays blank where no fit was made (also where the
// fit failed), whatever the stored values; a copy of a fitted profile keeps its cells.
TEST(UnnoBlanks, ReferenceFitShowsWhereItWasMadeEvenItsZeros) {
  SynEnv env;
  TLVARI lvari;
  env.ctx.LVARI = &lvari;
  AddVariator(lvari);
  TLUNNO list;
  auto ref = Line(81, 400, 0.6, 8);
  TUNNO* exact = list.Add(Line(81, 400, 0.6, 8));
  ASSERT_TRUE(exact->AdJust(*ref));
  ASSERT_EQ(exact->Vma9, 0);
  ASSERT_EQ(exact->dIRef, 0);
  list.Add(Line(81, 400, 0.6, 8));  // never fitted
  TUNNO* failed = list.Add(Line(81, 400, 0.6, 8));
  auto tiny = Line(3, 10, 0.6, 0);  // three points: the fit cannot be made
  EXPECT_FALSE(failed->AdJust(*tiny));
  auto copy = std::make_unique<TUNNO>();
  copy->CopyFrom(*exact);
  list.Add(std::move(copy));
  const TUnnoFillOut out = Fill(list, lvari, {US_R});
  ASSERT_EQ(out.Rows.size(), 4u);
  const char* const what[] = {"exact fit", "never fitted", "failed fit", "copy of the exact fit"};
  const bool shown[] = {true, false, false, true};
  for (size_t r = 0; r < 4; ++r)
    for (const char* c : {"GxURefVma", "GxURefDI"}) {
      const std::string t = TrimSp(out.Rows[r][static_cast<size_t>(UnnoColumnIndex(c))]);
      if (shown[r]) {
        EXPECT_EQ(Num(t), 0) << c << " " << what[r] << " <" << t << ">";
      } else {
        EXPECT_EQ(t, "") << c << " " << what[r];
      }
    }
}

// A value that prints as zero prints without its sign in every column the table formats (a
// symmetric line's bisector, centre and shifts are 0, not "-0.000000"), on every row.
TEST(UnnoBlanks, AZeroPrintsWithoutItsSignInEveryColumn) {
  SynEnv env;
  TLVARI lvari;
  env.ctx.LVARI = &lvari;
  AddVariator(lvari);
  TLUNNO list;
  RunJobs(*list.Add(Line(81, 400, 0.6, 0)));
  RunJobs(*list.Add(Line(80, 395, 0.3, 0)));
  RunJobs(*list.Add(Line(41, 400, 0, 0)));
  list.Add(Line(81, 400, 0.6, -1e-9));
  // a stored shift of -Inf keeps its sign
  TUNNO* inf = list.Add(Line(81, 400, 0.6, 0));
  inf->Bi9A[0] = -std::numeric_limits<double>::infinity();
  inf->Bi9Done = true;
  const TUnnoFillOut out = FillAll(list, lvari);
  ASSERT_EQ(out.Rows.size(), 5u);
  EXPECT_EQ(TrimSp(out.Rows[4][static_cast<size_t>(UnnoColumnIndex("GxUbi1"))]), "-Inf");
  // a zero is a text whose digits are all 0 (a mantissa's, before any exponent)
  auto signedZero = [](const std::string& T) {
    const std::string t = TrimSp(T);
    const std::string mantissa = t.substr(0, t.find_first_of("Ee"));
    return !t.empty() && t[0] == '-' && mantissa.find('0') != std::string::npos &&
           mantissa.find_first_not_of("-0.,") == std::string::npos;
  };
  for (int c = 0; c < kUnnoColumns; ++c)
    for (size_t r = 0; r < out.Rows.size(); ++r)
      EXPECT_FALSE(signedZero(out.Rows[r][static_cast<size_t>(c)]))
          << UnnoColumn(c).Name << " row " << r << " <" << out.Rows[r][static_cast<size_t>(c)] << ">";
  // the symmetric lines' bisector: a measured 0 with the format's width
  for (size_t r = 0; r < 2; ++r)
    for (const char* c : {"GxUbiLamC", "GxUbiLamD0", "GxUbiLamD5", "GxUbiLam1"})
      EXPECT_EQ(out.Rows[r][static_cast<size_t>(UnnoColumnIndex(c))], "  0.000000")
          << c << " row " << r;
}


// The curve length cut at a fraction of the depth (the level the d button sets): on a line, the
// stretch above half its depth, shorter than the whole window; on a flat profile there is no
// depth to cut at: blank with its box, never a number that is none.
TEST(UnnoBlanks, CurveLengthCutAtAFractionOfNoDepthIsBlank) {
  SynEnv env;
  TLVARI lvari;
  env.ctx.LVARI = &lvari;
  AddVariator(lvari);
  TLUNNO list;
  list.Add(Line(81, 400, 0.6, 0))->DCut = 0.5;
  list.Add(Line(41, 400, 0, 0))->DCut = 0.5;
  const TUnnoFillOut out = Fill(list, lvari, {US_D});
  ASSERT_EQ(out.Rows.size(), 2u);
  const size_t c = static_cast<size_t>(UnnoColumnIndex("GxUCurvI"));
  const double line = Num(out.Rows[0][c]);
  EXPECT_GT(line, 600) << out.Rows[0][c];  // 300 per mille down to the core and up again
  EXPECT_LT(line, 800) << out.Rows[0][c];
  EXPECT_EQ(out.Rows[1][c], "");
  EXPECT_TRUE(env.sink.Has("UNNO.CalcLCurvI WARN"));
}

}  // namespace


namespace {

// The field's box names the true reason why the line has no Lande factor: the line list
// emptied, the line missing from the list, or the listed line's factor 0; once per profile, and
// no other reason beside it.
TEST(UnnoBlanks, TheMissingLandeFactorsBoxSaysWhy) {
  const std::string empty = "список линий пуст"_cp, absent = "нет в списке линий"_cp,
                    none = "нет фактора Ланде"_cp;
  struct TCase {
    const char* What;
    std::function<void()> Lines;
    std::string Line, Want;
  } cases[] = {
      {"emptied", [] { AddLandeLine(); LLIDA->ClearAll(); }, "ZZ6301", empty},
      {"absent", [] { AddLandeLine(); }, "FE6301", absent},
      {"factor 0", [] {
         AddLandeLine();
         auto l = std::make_unique<TLIDA>();
         l->sIdL = "ZZ0000";
         l->JL2 = l->JU2 = 2;
         l->LAMB = kLamb;
         LLIDA->AddUnique(std::move(l));
       }, "ZZ0000", none},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    SynEnv env;
    c.Lines();
    auto u = Line(41, 150, 0.6, 0);
    u->sULin = c.Line;
    u->COGivField(true);
    EXPECT_EQ(env.Count("UNNO.COGivField"), 1);
    EXPECT_EQ(env.Count(c.Want), 1) << (env.sink.texts.empty() ? "" : env.sink.texts.back());
    for (const std::string& other : {empty, absent, none})
      if (other != c.Want) {
        EXPECT_EQ(env.Count(other), 0) << other;
      }
  }
  LLIDA->ClearAll();  // the made lines go
}

}  // namespace
