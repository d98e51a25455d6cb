// The profile table without its grid: rows and variable-field columns from the profile and
// variator lists, the filters, paging and keys, the measured groups, the selected cell's
// descriptor, the blur-unit conversion, the contribution-function checks and the reports.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "platform/MsgBox.h"
#include "support/SynEnv.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"
#include "synthesis/profiles/cvUnnoTable.h"

using testsupport::SynEnv;
using testsupport::TLine;

namespace {

int C(const char* Name) { return UnnoColumnIndex(Name); }

std::string FatalOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const std::exception& e) {
    return e.what();
  }
  return std::string();
}

// A quest step "pair.1" varying LIN (2 values) and H (3 values), one full Stokes profile per
// combination (K4 of the profile's own; FE6301 at 6301.5 A, FE6302 at 6302.5 A).
struct UnnoTableEnv {
  SynEnv env;
  TLVARI lvari;
  TLUNNO list;
  UnnoTableEnv() { env.ctx.LVARI = &lvari; }

  TVARIATOR* AddStep(const std::string& Quest, int32_t IQ, const std::vector<std::string>& Keys) {
    auto v = std::make_unique<TVARIATOR>(Quest, IQ);
    for (const std::string& k : Keys) v->AddP(k);
    v->GetNJPar();
    TVARIATOR* p = v.get();
    lvari.Append(std::move(v));
    return p;
  }
  TUNNO* AddProfile(const std::string& Quest, int32_t IQ, int32_t K, const std::string& Lin,
                    int32_t K4 = 4, double Step = 0.01) {
    auto u = std::make_unique<TUNNO>();
    TLine line;
    line.L0 = Lin == "FE6301" ? 6301.5 : 6302.5;
    line.Lv = line.L0;
    testsupport::MakeFull(*u, line, line.L0 - 0.3, line.L0 + 0.3, Step);
    u->LAMB = line.L0;
    u->QUEST = Quest;
    u->IQ = IQ;
    u->KVARI = K;
    u->sULin = Lin;
    u->K4 = K4;
    return list.Add(std::move(u));
  }
  // "pair.1": K = 1..6 walks LIN fastest? the variator decides; the profile's line follows it
  void Pair() {
    TVARIATOR* v = AddStep("pair", 1, {"#LIN FE6301 FE6302", "#H 0 1000 2000"});
    for (int32_t k = 1; k <= v->NK; ++k) {
      v->KIdx = k;
      AddProfile("pair", 1, k, v->GetS("LIN"));
    }
  }
  // "pair.1" of half profiles (the centre and the red wing, 41 points 4 mA apart): a line split
  // by the field H into two Gaussians 2 s apart (s = 20 mA per kG), V their difference, odd about
  // the centre (no velocity).
  void HalfPair(int32_t K4) {
    TVARIATOR* v = AddStep("pair", 1, {"#LIN FE6301 FE6302", "#H 0 1000 2000"});
    for (int32_t k = 1; k <= v->NK; ++k) {
      v->KIdx = k;
      auto u = std::make_unique<TUNNO>();
      const double l0 = v->GetS("LIN") == "FE6301" ? 6301.5 : 6302.5;
      const double s = 0.02 * ValRealOr0(v->GetS("H")) / 1000;
      u->SetDefaults();
      u->PureUL(41, 0, l0, 160, 0);
      u->AllocU();
      auto g = [](double x) { return 0.35 * std::exp(-(x / 0.05) * (x / 0.05)); };
      for (int32_t i = 1; i <= 41; ++i) {
        const double x = u->UL[i] - l0;
        u->UI[i] = 1 - g(x - s) - g(x + s);
        u->UV[i] = g(x + s) - g(x - s);
      }
      u->CONT = 1;
      u->LAMB = l0;
      u->QUEST = "pair";
      u->IQ = 1;
      u->KVARI = k;
      u->sULin = v->GetS("LIN");
      u->K4 = K4;
      list.Add(std::move(u));
    }
  }
  // "pair.1" of one combination: a full Stokes profile of N points from -200 to 200 mA about
  // LAMB (none at LAMB when N is even), ILAM 1 as a result file gives it; a line 60 % deep and
  // 50 mA wide whose centre lies Shift mA past LAMB: Q even and V odd about that centre.
  TUNNO* Shifted(int32_t N, double Shift, int32_t KSym) {
    if (lvari.Count() == 0) AddStep("pair", 1, {"#LIN FE6301", "#H 0"});
    auto u = std::make_unique<TUNNO>();
    u->SetDefaults();
    u->AllocAll(N);
    u->LAMB = 6301.5012;
    for (int32_t i = 1; i <= N; ++i) {
      const double x = -200 + 400.0 * (i - 1) / (N - 1);
      const double t = (x - Shift) / 50, g = std::exp(-t * t);
      u->UL[i] = u->LAMB + x / 1000;
      u->UI[i] = 1 - 0.6 * g;
      u->UQ[i] = 0.03 * (1 - 2 * t * t) * g;
      u->UU[i] = 0;
      u->UV[i] = 0.08 * t * g;
    }
    u->KSym = KSym;
    u->ILAM = 1;
    u->K4 = 4;
    u->CONT = 1;
    u->KCONT = 1;
    u->QUEST = "pair";
    u->IQ = 1;
    u->KVARI = 1;
    u->sULin = "FE6301";
    return list.Add(std::move(u));
  }
  TUnnoFillIn In(bool Paged = false) {
    TUnnoFillIn in;
    in.Paged = Paged;
    in.Quests = {"pair.1"};
    in.Lines = {"FE6301", "FE6302"};
    return in;
  }
  TUnnoFillOut Fill(const TUnnoFillIn& In, TUnnoPageState& P) {
    TUnnoFillOut out;
    UnnoFill(&list, &lvari, In, P, out);
    return out;
  }
};

TEST(UnnoTable, ColumnsKeepTheirCreationOrderAndDisplayPositions) {
  ASSERT_EQ(C("GxUIdx"), 0);
  EXPECT_EQ(C("GxU12Vari"), 16);
  EXPECT_EQ(C("GxUivB94"), kUnnoColumns - 1);
  EXPECT_EQ(UnnoColumn(C("GxUDWmax")).Pos, 51);
  EXPECT_EQ(UnnoColumn(C("GxUH0ad")).Group, UG_None);
  std::vector<bool> seen(kUnnoColumns, false);
  for (int i = 0; i < kUnnoColumns; ++i) {
    const int p = UnnoColumn(i).Pos;
    ASSERT_TRUE(p >= 0 && p < kUnnoColumns && !seen[static_cast<size_t>(p)]) << i;
    seen[static_cast<size_t>(p)] = true;
  }
  EXPECT_EQ(UnnoCaption(C("GxUH")), "H(Гс)"_cp);
  EXPECT_TRUE(UnnoIsParamColumn("GxU3Vari"));
  EXPECT_FALSE(UnnoIsParamColumn("GxUsVari"));
}

TEST(UnnoTable, RowsSlotsAndFilters) {
  UnnoTableEnv t;
  t.Pair();
  TUnnoPageState p;
  TUnnoFillOut out = t.Fill(t.In(), p);
  ASSERT_EQ(out.Rows.size(), 6u);
  EXPECT_EQ(out.Slots[0], "LIN");
  EXPECT_EQ(out.Slots[1], "H");
  EXPECT_TRUE(out.Slots[2].empty());
  EXPECT_TRUE(out.IQUV);
  EXPECT_EQ(p.RowCount, 6);
  for (size_t r = 0; r < 6; ++r) {
    EXPECT_EQ(out.Rows[r][C("GxUIdx")], IntStr(static_cast<int32_t>(r)));
    EXPECT_EQ(out.Rows[r][C("GxUKVari")], IntStr(static_cast<int32_t>(r + 1)));
    EXPECT_EQ(out.Rows[r][C("GxU1Vari")], t.list.Items(static_cast<int32_t>(r))->sULin);
  }
  // the line filter: FE6301 alone
  TUnnoFillIn in = t.In();
  in.Lines = {"fe6301"};  // letter case ignored
  out = t.Fill(in, p);
  ASSERT_EQ(out.Rows.size(), 3u);
  for (const auto& row : out.Rows) EXPECT_EQ(row[C("GxU1Vari")], "FE6301");
  // no quest checked: nothing
  in = t.In();
  in.Quests.clear();
  EXPECT_TRUE(t.Fill(in, p).Rows.empty());
  EXPECT_EQ(p.FirstRow, 0);
  // the parameter filter: H = 1000 exactly as text
  in = t.In();
  in.ParamFilter = {{"H", "1000"}};
  out = t.Fill(in, p);
  ASSERT_EQ(out.Rows.size(), 2u);
  for (const auto& row : out.Rows) EXPECT_EQ(row[C("GxU2Vari")], "1000");
  // the sVari filter only while switched on; case counts
  in = t.In();
  in.sVariFilter = "FE6302";
  out = t.Fill(in, p);
  EXPECT_EQ(out.Rows.size(), 6u);
  in.sVariFilterOn = true;
  EXPECT_EQ(t.Fill(in, p).Rows.size(), 3u);
  in.sVariFilter = "fe6302";
  EXPECT_EQ(t.Fill(in, p).Rows.size(), 0u);
}

TEST(UnnoTable, SecondQuestAddsItsDifferingKeyAndThirteenthKeyIsLeftOut) {
  UnnoTableEnv t;
  TVARIATOR* v = t.AddStep("pair", 1, {"#LIN FE6301 FE6302", "#H 0 1000 2000", "#MOD HSRA"});
  for (int32_t k = 1; k <= v->NK; ++k) {
    v->KIdx = k;
    t.AddProfile("pair", 1, k, v->GetS("LIN"));
  }
  t.AddStep("pair", 2, {"#LIN FE6301", "#H 0", "#MOD HOLMU"});
  t.AddProfile("pair", 2, 1, "FE6301");
  TUnnoPageState p;
  TUnnoFillIn in = t.In();
  in.Quests = {"pair.1", "pair.2"};
  TUnnoFillOut out = t.Fill(in, p);
  EXPECT_EQ(out.Rows.size(), 7u);
  EXPECT_EQ(out.Slots[2], "MOD");
  EXPECT_EQ(out.Rows[6][C("GxU3Vari")], "HOLMU");
  std::vector<std::string> keys;
  for (int k = 1; k <= 13; ++k) keys.push_back("#K" + IntStr(k) + " 1 2");
  t.AddStep("many", 1, keys);
  t.AddProfile("many", 1, 1, "FE6302");
  in.Quests = {"many.1"};
  out = t.Fill(in, p);
  EXPECT_EQ(out.Slots[11], "K12");
  EXPECT_EQ(t.env.Count("Кол-во переменных полей более 12"_cp), 1);
}

// A quest whose variator lacks a varied key of another listed quest (a Milne-Eddington step
// without H, an atlas step with its own keys): its rows are listed with that key's cell blank,
// and a key filter on that key keeps only rows whose variator has it with that value.
TEST(UnnoTable, AKeyARowsVariatorLacksIsBlankAndFailsItsFilter) {
  UnnoTableEnv t;
  t.Pair();
  t.AddStep("me", 1, {"#LIN FE6302", "#ME_ETA 5 10"});
  t.AddProfile("me", 1, 1, "FE6302");
  t.AddProfile("me", 1, 2, "FE6302");
  t.AddStep("CLV", 1, {"#sObs C L V"});
  t.AddProfile("CLV", 1, 2, "FE6302", 1);
  TUnnoPageState p;
  TUnnoFillIn in = t.In();
  in.Quests = {"pair.1", "me.1", "CLV.1"};
  TUnnoFillOut out;
  EXPECT_EQ(FatalOf([&] { out = t.Fill(in, p); }), "");
  ASSERT_EQ(out.Rows.size(), 9u);
  EXPECT_EQ(out.Slots[1], "H");
  EXPECT_EQ(out.Slots[2], "ME_ETA");
  EXPECT_EQ(out.Slots[3], "sObs");
  for (size_t r = 0; r < 9; ++r) {
    const auto& row = out.Rows[r];
    EXPECT_EQ(row[C("GxU2Vari")].empty(), r >= 6) << r;
    EXPECT_EQ(row[C("GxU3Vari")].empty(), r < 6 || r == 8) << r;
    EXPECT_EQ(row[C("GxU4Vari")], r == 8 ? "L" : "") << r;
  }
  EXPECT_EQ(out.Rows[7][C("GxU3Vari")], "10");
  // the filter on H: the pair rows of that value, never a row without H (not even for "")
  for (const auto& [val, rows] : {std::pair<std::string, size_t>{"1000", 2}, {"", 0}}) {
    in.ParamFilter = {{"H", val}};
    out = t.Fill(in, p);
    ASSERT_EQ(out.Rows.size(), rows) << val;
    for (const auto& row : out.Rows) EXPECT_EQ(row[C("GxU2Vari")], val);
  }
  in.ParamFilter = {{"ME_ETA", "5"}};
  out = t.Fill(in, p);
  ASSERT_EQ(out.Rows.size(), 1u);
  EXPECT_EQ(out.Rows[0][C("GxUQuest")], "me");
  EXPECT_EQ(t.env.Count("GetPKS"), 0);
}

TEST(UnnoTable, PagesOfTenOverTwentyFiveProfiles) {
  UnnoTableEnv t;
  TVARIATOR* v = t.AddStep("g", 1, {"#VMA 1 2 3 4 5", "#H 1 2 3 4 5"});
  for (int32_t k = 1; k <= v->NK; ++k) t.AddProfile("g", 1, k, "FE6302");
  TUnnoFillIn in = t.In(true);
  in.Quests = {"g.1"};
  in.PageRows = 10;
  TUnnoPageState p;
  TUnnoFillOut out = t.Fill(in, p);
  ASSERT_EQ(out.Rows.size(), 10u);
  EXPECT_EQ(out.Rows.front()[C("GxUKVari")], "1");
  EXPECT_EQ(p.RowCount, 25);
  int32_t sel = -1;
  UnnoPageChange(p, 2, sel);
  out = t.Fill(in, p);
  EXPECT_EQ(out.Rows.front()[C("GxUKVari")], "11");
  UnnoPageChange(p, 3, sel);
  out = t.Fill(in, p);
  ASSERT_EQ(out.Rows.size(), 5u);
  EXPECT_EQ(p.Page, 3);
  // Page Down on the last page: the page stays, the selection moves to profile 25
  p.CurRow = 1;
  UnnoPageChange(p, 4, sel);
  EXPECT_EQ(p.Page, 3);
  EXPECT_EQ(p.FirstRow + p.CurRow, 25);
  EXPECT_EQ(sel, p.CurRow);
  // Down on the last row of a full page moves the window by one profile
  p.FirstRow = 1;
  p.Page = 1;
  p.CurRow = 9;
  bool refill = false;
  UnnoKeyDown(p, refill);
  EXPECT_TRUE(refill);
  EXPECT_EQ(p.FirstRow, 2);
  EXPECT_EQ(p.CurRow, 9);
  // a first row beyond a shrunk list: no rows, then the last page
  while (t.list.Count() > 12) t.list.DeleteAt(t.list.Count() - 1);
  p.FirstRow = 21;
  out = t.Fill(in, p);
  EXPECT_TRUE(out.Rows.empty());
  EXPECT_EQ(p.FirstRow, 11);
  EXPECT_EQ(t.Fill(in, p).Rows.size(), 2u);
}

TEST(UnnoTable, GroupsOnIntensityAndStokesProfiles) {
  UnnoTableEnv t;
  t.Pair();
  t.list.Items(0)->K4 = 1;
  for (int32_t i = 0; i < t.list.Count(); ++i) t.list.Items(i)->K4 = 1;
  TUnnoPageState p;
  TUnnoFillIn in = t.In();
  for (TUnnoSwitch s : {US_K, US_W, US_M, US_D, US_DD, US_L, US_T, US_WH, US_TT})
    in.On[s] = true;
  TUnnoFillOut out = t.Fill(in, p);
  ASSERT_EQ(out.Rows.size(), 6u);
  EXPECT_FALSE(out.IQUV);
  for (const auto& [col, vis] : UnnoIQUVColumns(out.IQUV, in.On)) EXPECT_FALSE(vis) << col;
  const auto& r0 = out.Rows[0];
  EXPECT_TRUE(r0[C("GxULIpV")].empty());
  EXPECT_EQ(ValRealOr0(r0[C("GxUwV")]), 0);
  EXPECT_EQ(ValRealOr0(r0[C("GxURV")]), 0);
  EXPECT_EQ(ValRealOr0(r0[C("GxU_GM")]), 90);  // MV1 = 0
  EXPECT_NEAR(ValRealOr0(r0[C("GxUd0")]), 60, 0.1);  // the line's central depth 0.6
  EXPECT_GT(ValRealOr0(r0[C("GxUwI")]), 0);
  EXPECT_EQ(r0[C("GxULin6")], "FE6301");
  // one Stokes profile makes the whole table Stokes
  t.list.Items(3)->K4 = 4;
  out = t.Fill(in, p);
  EXPECT_TRUE(out.IQUV);
  EXPECT_FALSE(out.Rows[3][C("GxULIpV")].empty());
  // H of the variator: 1000 on row of KVARI 3 or 4 (LIN fastest or H fastest alike)
  int withH = 0;
  for (const auto& r : out.Rows) withH += r[C("GxUH")] == FSt(6, 0, 1000);
  EXPECT_EQ(withH, 2);
}

// The depth, bisector and nine-level groups of a profile with points without a number (in the
// wing and at the core) and of the stored half of a line off its centre: the fill ends, the
// intensity without a number is named once and every cell reading it is blank, the half's line
// centre and the bisector's points lie on the grid, and the nine bands not measured stay blank. The equal-areas walk of the line centre never
// ended on a sum without a number; the half's bands read 0.000000.
TEST(UnnoTable, PointsWithoutANumberAndAnOffCentreHalf) {
  UnnoTableEnv t;
  t.Pair();
  TUNNO& nan = *t.list.Items(0);
  nan.UI[10] = nan.UI[31] = std::nan("");
  TUNNO& half = *t.list.Items(1);
  const std::string quest = half.QUEST, lin = half.sULin;
  const int32_t kvari = half.KVARI;
  half.PureUL(31, 0, half.LAMB, 300, 0);
  half.QUEST = quest;
  half.IQ = 1;
  half.KVARI = kvari;
  half.sULin = lin;
  half.AllocU();
  for (int32_t i = 1; i <= 31; ++i)
    half.UI[i] = 1 - 0.7 * std::exp(-std::pow((half.UL[i] - half.LAMB - 0.06) / 0.03, 2));
  half.CONT = 1;
  for (int32_t i = 0; i < t.list.Count(); ++i) {
    TUNNO& u = *t.list.Items(i);
    UnnoFullForm(u);
    u.RStep = 0.005;
    u.Bisector();
    u.Bisector9();
  }
  TUnnoPageState p;
  TUnnoFillIn in = t.In();
  for (TUnnoSwitch s : {US_D, US_b, US_b9}) in.On[s] = true;
  const TUnnoFillOut out = t.Fill(in, p);
  ASSERT_EQ(out.Rows.size(), 6u);
  for (size_t r = 0; r < out.Rows.size(); ++r) {
    const auto& row = out.Rows[r];
    const TUNNO& u = *t.list.Items(static_cast<int32_t>(r));
    const double lo = u.UL[1], hi = u.UL[u.NDL];
    if (r == 0) {  // the intensity without a number: nothing reading it measured
      for (const char* name : {"GxUd0", "GxUdMax", "GxULamC", "GxUbiLamC", "GxUbi1"})
        EXPECT_EQ(row[C(name)], "") << name;
      continue;
    }
    const double lamC = ValRealOr0(row[C("GxULamC")]);
    EXPECT_GE(lamC, lo - 1e-4) << r;
    EXPECT_LE(lamC, hi + 1e-4) << r;
    for (int k = 0; k < 9; ++k) {
      const std::string& b = row[C("GxUbi1") + k];
      if (r == 1) {
        EXPECT_EQ(b, "") << k;
      }
      if (b.empty()) continue;
      EXPECT_GE(ValRealOr0(b), lo) << r << " bi" << k + 1;
      EXPECT_LE(ValRealOr0(b), hi) << r << " bi" << k + 1;
    }
    for (const char* name : {"GxUbiLamC", "GxUbiLamD0", "GxUbiLamD5", "GxUbiLam1"})
      EXPECT_LE(std::fabs(ValRealOr0(row[C(name)])), (hi - lo) * 1000) << r << " " << name;
  }
  EXPECT_EQ(t.env.Count("UNNO - интенсивность не число: I=NaN в точке 10"_cp), 1);
}

TEST(UnnoTable, BadFieldsStopTheFill) {
  UnnoTableEnv t;
  t.Pair();
  TUnnoPageState p;
  TUnnoFillIn in = t.In();
  in.DLam = "x";
  TUnnoFillOut out = t.Fill(in, p);
  EXPECT_EQ(out.Stop, TUnnoStop::BadDLam);
  EXPECT_FALSE(out.RowsCleared);
  EXPECT_EQ(out.DLam, "0");
  in = t.In();
  in.On[US_WH] = true;
  in.LevelMode = "D1";
  out = t.Fill(in, p);
  EXPECT_EQ(out.Stop, TUnnoStop::BadLevelMode);
  EXPECT_TRUE(out.RowsCleared && out.Rows.empty());
  EXPECT_EQ(t.env.Count("должно быть \"1\",\"D0\" или \"Dmax\""_cp), 1);
  in.LevelMode = "Dmax";
  in.Level = "half";
  EXPECT_EQ(t.Fill(in, p).Stop, TUnnoStop::BadLevel);
  // slit bounds swapped with their texts; a bad near bound becomes "0"
  in = t.In();
  in.SplitMin = "150";
  in.SplitMax = "-100";
  out = t.Fill(in, p);
  EXPECT_EQ(out.SplitMin, "-100");
  EXPECT_EQ(out.SplitMax, "150");
  // a profile without its variator is fatal before any row
  t.AddProfile("lost", 1, 1, "FE6302");
  in.Quests.push_back("lost.1");
  EXPECT_NE(FatalOf([&] { t.Fill(in, p); }).find("вариатор Not Assigned"_cp), std::string::npos);
}

TEST(UnnoTable, SelectedCellDescriptorsAndBlurUnits) {
  TUnnoSIdFields f{"2", "km/s ", "0", "0.50", "D0", "0", "0", "0.5"};
  struct Case {
    const char* Caption;
    const char* Want;
  } cases[] = {
      {"width", "width|dLev=0.50|RLevel=D0|Vma=2km/s"},
      {"RI", "RI|Vma=2km/s"},
      {"bi3", "bi3|Vma=2km/s"},
      {"biLC", "biLC|Step=0.5|Vma=2km/s"},
      {"KV", "KV"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnnoSIdDescriptor(c.Caption, f), c.Want) << c.Caption;
  f.Blur = "0";
  f.DLam = "20";
  f.SplitMax = "150";
  EXPECT_EQ(UnnoSIdDescriptor("RI", f), "RI|dLam=20");
  EXPECT_EQ(UnnoSIdDescriptor("wI", f), "wI|slit1=0|slit2=150");
  std::string r;
  ASSERT_TRUE(UnnoBlurConvert("6302.500", "25", true, r));
  EXPECT_EQ(r, "1.18918");
  ASSERT_TRUE(UnnoBlurConvert("6302.500", r, false, r));
  EXPECT_EQ(r, "25");
  EXPECT_FALSE(UnnoBlurConvert("cur Lamb", "25", true, r));
  EXPECT_FALSE(UnnoBlurConvert("6302.5", "0", true, r));
}

TEST(UnnoTable, ContributionFunctionChecks) {
  std::vector<TUnnoRowRef> rows{{0, "cf", 1, "#XM=-2 #LIN FE6302"}, {1, "cf", 1, "#XM=-1 #LIN FE6302"}};
  EXPECT_TRUE(UnnoCFRFCheck(rows).empty());
  rows.push_back({2, "cf", 1, "#XM=abc #LIN FE6302"});
  EXPECT_NE(UnnoCFRFCheck(rows).find("равное <abc>, а это не число!"_cp), std::string::npos);
  rows[2].sVari = "#LIN FE6302 #MOD";
  EXPECT_NE(UnnoCFRFCheck(rows).find("Строка 3 не содержит"_cp), std::string::npos);
  rows[2].sVari = "#XM=0";
  EXPECT_NE(UnnoCFRFCheck(rows).find("в строке 2 изменилось число слов с 3 на 1"_cp), std::string::npos);
  rows[2].Quest = "other";  // rows of other quest steps are not checked
  EXPECT_TRUE(UnnoCFRFCheck(rows).empty());
}

TEST(UnnoTable, Reports) {
  // the dump: inner blanks become "_"
  auto dump = UnnoTableDump({"Idx", "Quest"}, {{"0", "T HOLMU"}, {"1", "pair"}});
  ASSERT_EQ(dump->Count(), 3);
  EXPECT_NE((*dump)[1].find("T_HOLMU"), std::string::npos);
  UnnoTableEnv t;
  t.Pair();
  // the programmable report: step 0 is 2 %, a largest depth of 0.63 gives 31 depth columns
  for (int32_t i = 0; i < t.list.Count(); ++i) t.list.Items(i)->Depth = 0.63;
  auto rep = UnnoCustomReport(t.list, {0, 1}, {"#LIN FE6301", "#LIN FE6302"}, "W", "0");
  EXPECT_EQ(WordCount((*rep)[0]), 32);
  rep = UnnoCustomReport(t.list, {0}, {"a b"}, "2", "10");
  EXPECT_EQ(WordN((*rep)[0], 2), "Ld10.0");
  EXPECT_EQ(WordCount((*rep)[1]), 1 + 2 * 6);
  // one quantity: a profile on another grid gives no column
  t.AddProfile("pair", 1, 6, "FE6302", 4, 0.02);
  auto q = UnnoQuantityTable(t.list, &t.lvari, {0, 6, 2}, "RI");
  ASSERT_TRUE(q);
  EXPECT_EQ(WordCount((*q)[0]), 3);
  EXPECT_EQ(WordN((*q)[0], 1), "DL");
  EXPECT_EQ(q->Count(), 1 + t.list.Items(0)->NDL);
}

TEST(UnnoTable, FieldFromIVKeepsTheNineLevelBisector) {
  UnnoTableEnv t;
  t.Pair();
  TUNNO& u = *t.list.Items(1);
  u.LamC = u.LAMB - 0.02;  // the reference 20 mA blue of the line: a velocity in every slice
  u.Bisector9();
  const auto bi = u.Bi9A;
  u.COGivField(true);
  EXPECT_EQ(u.Bi9A, bi);
  EXPECT_NEAR(u.CogV[4], 0.02 * 299792.4562 / u.LAMB, 0.05);
}

// Half profiles read in their full form by every group: whichever groups were on before, whether
// "==", the nine-level bisector, the field from I+-V or an earlier fill spread the stored profile
// first, and page by page, each measured cell of a row is the same; for Stokes, intensity-only
// and blurred profiles alike. The line has no velocity: V crosses zero at the centre and the
// centres of gravity of I+V and I-V lie symmetrically about it.
TEST(UnnoTable, HalfProfilesReadInTheirFullFormWhicheverGroupsCameFirst) {
  struct TKind {
    const char* Name;
    int32_t K4;
    double Vma;
  };
  const TKind kinds[] = {{"Stokes", 4, 0}, {"intensity only", 1, 0}, {"blurred", 4, 2}};
  const char* const preps[] = {"none", "==", "b9", "B", "earlier W fill", "pages of 4"};
  const std::vector<std::vector<TUnnoSwitch>> companies = {
      {US_D},        {US_L},           {US_L, US_D}, {US_W, US_D, US_L},
      {US_M},        {US_T},           {US_WH},      {US_DD},
      {US_W, US_M, US_D, US_T, US_WH, US_DD, US_L}};
  for (const TKind& kind : kinds) {
    // (profile, column) -> the cell and where it was first read
    std::map<std::pair<std::string, int>, std::pair<std::string, std::string>> seen;
    for (const char* prep : preps)
      for (const auto& groups : companies) {
        UnnoTableEnv t;
        t.HalfPair(kind.K4);
        for (int32_t i = 0; i < t.list.Count(); ++i) {
          TUNNO& u = *t.list.Items(i);
          if (kind.Vma != 0) u.FillBlurKM(kind.Vma);
          if (std::string(prep) == "==") u.Spread();
          if (std::string(prep) == "b9") u.Bisector9();
          if (std::string(prep) == "B") u.COGivField(true);
        }
        TUnnoPageState p;
        if (std::string(prep) == "earlier W fill") {
          TUnnoFillIn w = t.In();
          w.On[US_W] = true;
          t.Fill(w, p);
        }
        const bool paged = std::string(prep) == "pages of 4";
        TUnnoFillIn in = t.In(paged);
        in.PageRows = 4;
        for (TUnnoSwitch g : groups) in.On[g] = true;
        std::vector<std::vector<std::string>> rows = t.Fill(in, p).Rows;
        if (paged) {
          int32_t sel = -1;
          UnnoPageChange(p, 2, sel);
          for (auto& r : t.Fill(in, p).Rows) rows.push_back(std::move(r));
        }
        ASSERT_EQ(rows.size(), 6u) << kind.Name << " " << prep;
        std::string where = std::string(kind.Name) + ", " + prep + ", groups";
        for (TUnnoSwitch g : groups) where += " " + std::string(UnnoButton(g).Key);
        for (const auto& r : rows) {
          for (TUnnoSwitch g : groups)
            for (const char* name : UnnoButton(g).Columns) {
              const auto at = seen.emplace(std::make_pair(r[C("GxUIdx")], C(name)),
                                           std::make_pair(r[C(name)], where));
              EXPECT_EQ(r[C(name)], at.first->second.first)
                  << name << " of profile " << r[C("GxUIdx")] << ": " << where << " against "
                  << at.first->second.second;
            }
          if (kind.K4 == 4 && r[C("GxU2Vari")] != "0" && in.On[US_L]) {
            EXPECT_NEAR(ValRealOr0(r[C("GxULVz")]), 0, 1e-6) << where;
            EXPECT_GT(ValRealOr0(r[C("GxULIpV")]), 1) << where;
            EXPECT_NEAR(ValRealOr0(r[C("GxULIpV")]), -ValRealOr0(r[C("GxULImV")]), 1e-6) << where;
          }
          if (kind.K4 == 4 && in.On[US_M]) {
            EXPECT_NEAR(ValRealOr0(r[C("GxUMVa")]), 0, 1e-6) << where;
          }
          if (in.On[US_D]) {
            EXPECT_GT(ValRealOr0(r[C("GxUdMax")]), 30) << where;
          }
        }
      }
  }
}

// A stored half made full by the fill and by the bisectors' spread lies on the same grid, to the
// last bit, so a cell does not depend on which of them came first: on a grid stretched further
// from LAMB than LAMB itself, the mirrored points read c - (x - c) against 2c - x, a last bit
// apart, and the first moment of I changed its sign with the company of groups.
TEST(UnnoTable, EveryFullFormOfAStoredHalfLiesOnTheSameGrid) {
  UnnoTableEnv t;
  auto half = [&] {
    TUNNO* u = t.Shifted(61, 0, 1);
    for (int32_t i = 1; i <= 61; ++i) {
      const double x = 40 * std::expm1(0.215 * (i - 1));  // mA, out to 16000 A
      const double g = std::exp(-x * x / 2500);
      u->UL[i] = u->LAMB + x / 1000;
      u->UI[i] = 1 - 0.9 * g;
      u->UQ[i] = u->UV[i] = 0;
    }
    return u;
  };
  TUNNO &filled = *half(), &spread = *half();
  UnnoFullForm(filled);
  spread.Spread();
  ASSERT_EQ(filled.NDL, 121);
  ASSERT_EQ(spread.NDL, 121);
  for (int32_t i = 1; i <= 121; ++i) EXPECT_EQ(filled.UL[i], spread.UL[i]) << i;
  EXPECT_EQ(filled.IMoment1(), spread.IMoment1());
}

// Lines shifted off LAMB on grids without a point at LAMB (and two with one): no group moves the
// LAMB or ILAM the others measure from, so each cell is the same whichever groups were on in
// this fill or an earlier one, the V zero crossing and the bisector give the shift, and the
// profiles keep their LAMB and ILAM.
TEST(UnnoTable, NoGroupMovesTheReferenceTheOthersMeasureFrom) {
  struct TCase {
    int32_t N;
    double Shift;
    int32_t KSym;
  };
  const TCase cases[] = {{64, 8, 0},    {64, -13.3, 2}, {40, 0, 2}, {40, 21.7, 0},
                         {31, 8, 2},    {61, -4.2, 2}};  // 31 and 61 points: one at LAMB
  const std::vector<std::vector<TUnnoSwitch>> companies = {
      {US_L},  {US_M, US_L},  {US_DD}, {US_M, US_DD}, {US_WH}, {US_M, US_WH}, {US_W, US_D, US_L},
      {US_M, US_W, US_D, US_L}, {US_T}, {US_M, US_T},
      {US_K, US_W, US_M, US_D, US_T, US_WH, US_DD, US_L}};
  const char* const earlier[] = {"none", "M", "all"};
  std::map<std::pair<std::string, int>, std::pair<std::string, std::string>> seen;
  for (const char* before : earlier)
    for (const auto& groups : companies) {
      UnnoTableEnv t;
      for (const TCase& c : cases) t.Shifted(c.N, c.Shift, c.KSym);
      TUnnoPageState p;
      if (std::string(before) != "none") {
        TUnnoFillIn e = t.In();
        e.On[US_M] = true;
        if (std::string(before) == "all")
          for (TUnnoSwitch g : companies.back()) e.On[g] = true;
        t.Fill(e, p);
      }
      TUnnoFillIn in = t.In();
      in.Lines = {"FE6301"};
      for (TUnnoSwitch g : groups) in.On[g] = true;
      const TUnnoFillOut out = t.Fill(in, p);
      ASSERT_EQ(out.Rows.size(), std::size(cases));
      std::string where = std::string("earlier ") + before + ", groups";
      for (TUnnoSwitch g : groups) where += " " + std::string(UnnoButton(g).Key);
      for (size_t r = 0; r < out.Rows.size(); ++r) {
        const auto& row = out.Rows[r];
        const TCase& c = cases[r];
        const std::string at = IntStr(c.N) + " points, shift " + ShortSt(6, c.Shift) + ", " + where;
        for (TUnnoSwitch g : groups) {
          if (g == US_K) continue;  // describes the profile as it is now
          for (const char* name : UnnoButton(g).Columns) {
            const auto it = seen.emplace(std::make_pair(row[C("GxUIdx")], C(name)),
                                         std::make_pair(row[C(name)], at));
            EXPECT_EQ(row[C(name)], it.first->second.first)
                << name << ": " << at << " against " << it.first->second.second;
          }
        }
        if (in.On[US_L]) {
          EXPECT_NEAR(ValRealOr0(row[C("GxULVz")]), c.Shift, 0.3) << at;
        }
        if (in.On[US_WH]) {
          EXPECT_NEAR(ValRealOr0(row[C("GxUDLam")]), c.Shift, 0.5) << at;
        }
        if (in.On[US_DD]) {
          const double t = c.Shift / 50;
          EXPECT_NEAR(ValRealOr0(row[C("GxURI")]), 1 - 0.6 * std::exp(-t * t), 2e-3) << at;
        }
        const TUNNO& u = *t.list.Items(static_cast<int32_t>(r));
        EXPECT_EQ(u.LAMB, 6301.5012) << at;
        EXPECT_EQ(u.ILAM, 1) << at;
        if (in.On[US_K]) {
          EXPECT_EQ(row[C("GxULAMB")], ShortSt(10, 6301.5012)) << at;
          EXPECT_EQ(row[C("GxUILAM")], "1") << at;
        }
      }
    }
}

// The L group's positions on lines 60 % deep and 50 mA wide, shifted off LAMB, on even grids from
// 1 to 80 mA (the coarsest put V's lobes on neighbouring points), with V antisymmetric about the
// line, zero, or of one sign: every position lies within the grid or its cell is blank (never a
// failure value of 0 less LAMB), LVz reads the shift of an antisymmetric V within one step, and
// a V that is zero leaves LVz and LVgrav blank with the zero crossing's warning. The dump writes
// a blank cell as "_", so the cells after it stay under their captions.
TEST(UnnoTable, LPositionsLieOnTheGridOrAreBlank) {
  enum TV { Odd, Zero, Positive, Negative };
  const char* const vName[] = {"antisymmetric", "zero", "positive", "negative"};
  struct TCase {
    int32_t N;
    double Shift;  // in steps
    TV V;
  };
  std::vector<TCase> cases;
  for (const int32_t n : {401, 81, 27, 14, 9, 7, 6})
    for (const double shift : {0.0, 0.25, -0.4, 0.5})
      for (const TV v : {Odd, Zero, Positive, Negative}) cases.push_back({n, shift, v});
  UnnoTableEnv t;
  for (const TCase& c : cases) {
    const double step = 400.0 / (c.N - 1), shift = c.Shift * step;
    TUNNO& u = *t.Shifted(c.N, shift, 0);
    for (int32_t i = 1; i <= c.N; ++i) {
      const double x = (u.UL[i] - u.LAMB) * 1000, g = std::exp(-std::pow((x - shift) / 50, 2));
      if (c.V == Zero) u.UV[i] = 0;
      if (c.V == Positive) u.UV[i] = 0.05 * std::exp(-std::pow((x - shift - 40) / 50, 2));
      if (c.V == Negative) u.UV[i] = -0.05 * std::exp(-std::pow((x - shift + 40) / 50, 2));
      if (c.V != Odd) u.UQ[i] = 0.03 * g;
    }
  }
  TUnnoPageState p;
  TUnnoFillIn in = t.In();
  in.On[US_L] = true;
  const TUnnoFillOut out = t.Fill(in, p);
  ASSERT_EQ(out.Rows.size(), cases.size());
  for (size_t r = 0; r < cases.size(); ++r) {
    const TCase& c = cases[r];
    const TUNNO& u = *t.list.Items(static_cast<int32_t>(r));
    const auto& row = out.Rows[r];
    const double step = 400.0 / (c.N - 1);
    const std::string at = IntStr(c.N) + " points, shift " + ShortSt(4, c.Shift) + " step, V " +
                           vName[c.V];
    for (const auto& [name, scale] : {std::pair{"GxULQ", 1.0}, {"GxULV", 1.0}, {"GxULVG", 1.0},
                                      {"GxULVz", 1000.0}, {"GxULIQ", 1.0}, {"GxULIV", 1.0}}) {
      const std::string& cell = row[C(name)];
      if (cell.empty()) continue;
      const double lam = u.LAMB + ValRealOr0(cell) / scale;
      EXPECT_GE(lam, u.UL[1] - 1e-9) << name << " " << cell << ": " << at;
      EXPECT_LE(lam, u.UL[u.NDL] + 1e-9) << name << " " << cell << ": " << at;
    }
    if (c.V == Odd) {
      EXPECT_NEAR(ValRealOr0(row[C("GxULVz")]), c.Shift * step, step) << at;
      EXPECT_FALSE(row[C("GxULVz")].empty()) << at;
    }
    if (c.V == Zero) {
      EXPECT_EQ(row[C("GxULVz")], "") << at;
      EXPECT_EQ(row[C("GxULVG")], "") << at;
    }
  }
  EXPECT_TRUE(t.env.sink.Has("UNNO.VZeroCross"));
  std::vector<std::string> caps;
  std::vector<std::vector<std::string>> texts(2);
  for (int k : UnnoShownColumns(out, in.On)) {
    caps.push_back(UnnoCaption(k));
    for (size_t r = 0; r < 2; ++r) texts[r].push_back(out.Rows[r + 1][static_cast<size_t>(k)]);
  }
  ASSERT_EQ(out.Rows[1][C("GxULVz")], "");  // the second case: V zero
  auto dump = UnnoTableDump(caps, texts);
  ASSERT_EQ(dump->Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WordCount((*dump)[i]), static_cast<int32_t>(caps.size())) << (*dump)[i];
}

// The W group with a slit measures a profile in the form it was stored in: a half profile with
// limits on one side of the line (0 to 100 mA) integrates its half and doubles it, before the
// table's full form and after it; limits on both sides, or none, integrate the whole line; a
// full profile integrates what lies between the limits; a limit beyond the grid measures to its
// end; a slit without a red limit above the centre is none; a red limit above LAMB in number
// makes both limits wavelengths. The same limits given to the rows through the quest keys
// "#wL1"/"#wL2" measure alike. Values as trapezoids over the stored points (the limits fall on
// grid points).
TEST(UnnoTable, SlitWidthsOfTheStoredForm) {
  // 1 - I on the offsets (mA) of a line 60 % deep, 50 mA wide, centred on LAMB
  auto depth = [](double x) { return 0.6 * std::exp(-(x / 50) * (x / 50)); };
  // trapezoids of the depression from A to B (mA) over the points -200, -190, ..., 200
  auto trap = [&](double A, double B) {
    double w = 0;
    for (double x = A; x < B - 1e-9; x += 10) w += 10 * (depth(x) + depth(x + 10)) / 2;
    return w;
  };
  struct TSlit {
    const char *Min, *Max;
    double Half, Full;  // wI of the profile stored half, of the one stored full
  };
  const TSlit slits[] = {{"0", "0", 2 * trap(0, 200), trap(-200, 200)},
                         {"0", "100", 2 * trap(0, 100), trap(0, 100)},
                         {"-100", "100", trap(-100, 100), trap(-100, 100)},
                         {"40", "100", trap(-40, 100), trap(-40, 100)},
                         {"-100", "150", trap(-100, 150), trap(-100, 150)},
                         {"0", "150", 2 * trap(0, 150), trap(0, 150)},
                         {"-100", "0", 2 * trap(0, 200), trap(-200, 200)},
                         {"0", "1000", 2 * trap(0, 200), trap(0, 200)},
                         {"0", "1e20", 2 * trap(0, 200), trap(0, 200)},
                         {"-1e20", "100", trap(-200, 100), trap(-200, 100)},
                         {"-100", "7000", trap(-200, 200), trap(-200, 200)},
                         {"6301.4", "6301.6", trap(-100, 100), trap(-100, 100)},
                         {"6301.5", "6301.6", 2 * trap(0, 100), trap(0, 100)},
                         {"6301.46", "6301.65", trap(-40, 150), trap(-40, 150)},
                         {"0", "6301.6", 2 * trap(0, 100), trap(0, 100)},
                         {"6301.2", "6301.8", trap(-200, 200), trap(-200, 200)}};
  const char* const before[] = {"as stored", "after a D fill", "after ==", "copied after =="};
  for (const char* prep : before)
    for (const TSlit& sl : slits) {
      UnnoTableEnv t;
      t.AddStep("pair", 1, {"#LIN FE6301", "#H 0"});
      for (int32_t k = 0; k < 2; ++k) {
        auto u = std::make_unique<TUNNO>();
        u->SetDefaults();
        const int32_t n = k == 0 ? 21 : 41;
        u->AllocAll(n);
        u->KSym = k == 0 ? 1 : 2;
        u->LAMB = 6301.5;
        for (int32_t i = 1; i <= n; ++i) {
          const double x = k == 0 ? 10.0 * (i - 1) : -200 + 10.0 * (i - 1);
          u->UL[i] = u->LAMB + x / 1000;
          u->UI[i] = 1 - depth(x);
          u->UQ[i] = u->UU[i] = u->UV[i] = 0;
        }
        u->ILAM = k == 0 ? 1 : 21;
        u->CONT = 1;
        u->QUEST = "pair";
        u->IQ = 1;
        u->KVARI = 1;
        u->sULin = "FE6301";
        u->K4 = 4;
        TUNNO* in = t.list.Add(std::move(u));
        if (std::string(prep) == "after ==" || std::string(prep) == "copied after ==") in->Spread();
        if (std::string(prep) == "copied after ==") {
          auto c = std::make_unique<TUNNO>();
          c->CopyFrom(*in);
          in->CopyFrom(*c);
        }
      }
      TUnnoPageState p;
      if (std::string(prep) == "after a D fill") {
        TUnnoFillIn d = t.In();
        d.On[US_D] = true;
        t.Fill(d, p);
      }
      TUnnoFillIn in = t.In();
      in.Lines = {"FE6301"};
      in.On[US_W] = true;
      in.On[US_K] = true;
      in.SplitMin = sl.Min;
      in.SplitMax = sl.Max;
      const TUnnoFillOut out = t.Fill(in, p);
      ASSERT_EQ(out.Rows.size(), 2u);
      const std::string at = std::string(prep) + ", slit " + sl.Min + " " + sl.Max;
      EXPECT_NEAR(ValRealOr0(out.Rows[0][C("GxUwI")]), sl.Half, 1e-6) << "stored half, " << at;
      EXPECT_NEAR(ValRealOr0(out.Rows[1][C("GxUwI")]), sl.Full, 1e-6) << "stored full, " << at;
      // the rows' limits from the quest keys, the slit fields empty
      TVARIATOR keys("pair", 1);
      keys.AddP(std::string("#wL1 ") + sl.Min);
      keys.AddP(std::string("#wL2 ") + sl.Max);
      for (int32_t k = 0; k < 2; ++k) t.list.Items(k)->SetWLimits(keys);
      in.SplitMin = in.SplitMax = "";
      const TUnnoFillOut rows = t.Fill(in, p);
      ASSERT_EQ(rows.Rows.size(), 2u);
      EXPECT_NEAR(ValRealOr0(rows.Rows[0][C("GxUwI")]), sl.Half, 1e-6) << "half, keys, " << at;
      EXPECT_NEAR(ValRealOr0(rows.Rows[1][C("GxUwI")]), sl.Full, 1e-6) << "full, keys, " << at;
      // K describes the half profile as the table left it: spread, its reference point the
      // centre it was mirrored about
      const auto& k = out.Rows[0];
      EXPECT_EQ(k[C("GxUNDL")], "41") << at;
      EXPECT_EQ(k[C("GxUSym")], "2") << at;
      EXPECT_EQ(k[C("GxUILAM")], "21") << at;
      EXPECT_EQ(k[C("GxULAM1")], ShortSt(10, 6301.5 - 0.2)) << at;
      EXPECT_EQ(k[C("GxULAMB")], ShortSt(10, 6301.5)) << at;
    }
}

}  // namespace

namespace {

// The B group measures about the line centre it takes itself: a stale stored centre (left by an
// earlier group, or by none) shifted every slice's velocity by its error and every field by the
// square of its error; a half profile goes in its table's full form.
TEST(UnnoTable, FieldFromIVDoesNotDependOnWhatWasMeasuredBefore) {
  for (const int32_t ksym : {2, 1}) {
    UnnoTableEnv t;
    t.HalfPair(4);
    TUNNO& u = *t.list.Items(2);  // FE6301, 2000 G
    if (ksym == 2) UnnoFullForm(u);
    std::vector<std::array<double, 9>> fields;
    for (const double stale : {0.0, -1.0, 1.0}) {
      auto c = std::make_unique<TUNNO>();
      c->CopyFrom(u);
      c->LamC = stale < 0 ? c->UL[1] : stale > 0 ? c->UL[c->NDL] : 0;
      UnnoCOGField(*c, true);
      std::array<double, 9> b{};
      for (size_t k = 0; k < 9; ++k) b[k] = c->CogV[k];
      fields.push_back(b);
    }
    for (const double v : fields[0]) EXPECT_NEAR(v, 0, 0.01) << "KSym " << ksym;  // no shift
    EXPECT_EQ(fields[1], fields[0]) << "KSym " << ksym << ", a stale centre at the blue end";
    EXPECT_EQ(fields[2], fields[0]) << "KSym " << ksym << ", a stale centre at the red end";
  }
}

}  // namespace

namespace {

// A fill with the window's memory tells a row's warning once: a refill, another group's fill,
// another page log it without a box; the group measuring again, the profile changed and a new
// profile are told again, and a profile no longer listed is forgotten. Without the memory (the
// harness) every fill tells every warning.
TEST(UnnoTable, ARowsWarningIsToldOnceTillTheRowIsMeasuredAgain) {
  UnnoTableEnv t;
  t.Pair();
  platform::ScriptedMsgBoxes boxes;
  Sayer->BoxesOn();
  TUnnoTold told;
  TUnnoFillIn wh = t.In();
  wh.On[US_WH] = true;
  wh.Level = "0.99";  // below the 60 % lines' bottoms: every row's width is missing
  wh.Told = &told;
  TUnnoPageState p;
  const std::string width = "UNNO.WidthAt - уровень d(w)=99.00 не достигнут"_cp;
  // the boxes of one fill holding Part; what went to the log counted in Logged
  int logged = 0;
  auto fill = [&](const TUnnoFillIn& In, const std::string& Part) {
    boxes.Clear();
    const size_t said = t.env.sink.texts.size();
    t.Fill(In, p);
    int n = 0;
    for (const auto& b : boxes.Shown()) n += b.text.find(Part) != std::string::npos;
    logged = 0;
    for (size_t k = said; k < t.env.sink.texts.size(); ++k)
      logged += t.env.sink.texts[k].find(Part) != std::string::npos;
    return n;
  };
  EXPECT_EQ(fill(wh, width), 6);
  EXPECT_EQ(fill(wh, width), 0);
  EXPECT_EQ(logged, 6);
  TUnnoFillIn both = wh;
  both.On[US_D] = true;
  EXPECT_EQ(fill(both, width), 0);  // another group pressed
  told.ForgetGroup(US_D);
  EXPECT_EQ(fill(both, width), 0);
  TUnnoFillIn paged = wh;
  paged.Paged = true;
  paged.PageRows = 4;
  EXPECT_EQ(fill(paged, width), 0);
  int32_t sel = -1;
  UnnoPageChange(p, 2, sel);
  EXPECT_EQ(fill(paged, width), 0);
  p = {};
  TUnnoFillIn level = wh;  // another level: another cause
  level.Level = "0.98";
  EXPECT_EQ(fill(level, "d(w)=98.00"), 6);
  // measured again: the group pressed again, a profile changed, a new profile
  told.ForgetGroup(US_WH);
  EXPECT_EQ(fill(wh, width), 6);
  told.ForgetRows({t.list.Items(4)->AddNo});
  EXPECT_EQ(fill(wh, width), 1);
  t.AddProfile("pair", 1, 6, "FE6302");
  EXPECT_EQ(fill(wh, width), 1);
  const size_t kept = told.Count();
  t.list.DeleteAt(0);
  EXPECT_EQ(fill(wh, width), 0);
  EXPECT_LT(told.Count(), kept);
  // the harness's fill: every time
  wh.Told = nullptr;
  EXPECT_GE(fill(wh, width), 6);
  EXPECT_GE(fill(wh, width), 6);
}

}  // namespace

namespace {

// What an action sets in the rows' profiles is read by the groups UnnoGroupsReading names and
// by no other: each group filled alone on pair's rows, once for each setting, changes a cell or
// a warning of its rows exactly when it is one of them (the limits: none, both sides, one side,
// wavelengths, both beyond the grid; the cut: none, low, deep, below every point).
TEST(UnnoTable, TheGroupsReadingWhatAnActionSetsAreThoseNamed) {
  using TSet = std::function<void(TUNNO&)>;
  auto limits = [](double A, double B) -> TSet { return [=](TUNNO& U) { U.SetWLimits(A, B); }; };
  auto cut = [](double D) -> TSet { return [=](TUNNO& U) { U.DCut = D; }; };
  struct TCase {
    const char* What;
    TUnnoInput In;
    std::vector<TSet> Sets;
  };
  const TCase cases[] = {
      {"limits", TUnnoInput::Limits,
       {limits(0, 0), limits(-100, 100), limits(0, 40), limits(6301.45, 6301.6),
        limits(6302.9, 6303.0)}},
      {"cut", TUnnoInput::DCut, {cut(0), cut(0.2), cut(0.8), cut(1.5)}}};
  for (const TCase& k : cases) {
    const uint32_t named = UnnoGroupsReading(k.In);
    EXPECT_NE(named, 0u) << k.What;
    for (int s = 0; s < US_Count; ++s) {
      UnnoTableEnv t;
      t.Pair();
      TUnnoFillIn in = t.In();
      in.On[static_cast<size_t>(s)] = true;
      const char* group = UnnoButton(static_cast<TUnnoSwitch>(s)).Control;
      TUnnoPageState p;
      t.Fill(in, p);  // the table's form of the profiles taken before the first setting
      // each setting's rows and warnings
      std::vector<std::pair<std::vector<std::vector<std::string>>, std::vector<std::string>>> seen;
      for (const TSet& set : k.Sets) {
        for (int32_t i = 0; i < t.list.Count(); ++i) set(*t.list.Items(i));
        const auto said = static_cast<std::ptrdiff_t>(t.env.sink.texts.size());
        const TUnnoFillOut out = t.Fill(in, p);
        ASSERT_EQ(out.Rows.size(), 6u) << k.What << " " << group;
        seen.emplace_back(out.Rows, std::vector<std::string>(t.env.sink.texts.begin() + said,
                                                             t.env.sink.texts.end()));
      }
      bool reads = false;
      for (const auto& o : seen) reads = reads || o != seen.front();
      EXPECT_EQ(reads, ((named >> s) & 1) != 0) << k.What << " read by " << group;
    }
  }
}

}  // namespace
