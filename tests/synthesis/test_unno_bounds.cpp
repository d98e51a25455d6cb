// Inputs the profile measures cannot take: reals that are no whole number, a level-curve table
// larger than its bound, a result file with an infinite intensity, and the harness's numeric
// flags given what is no number or no bounded one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/cvIntOf.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "platform/CodePage.h"
#include "support/SynEnv.h"
#include "support/TestSupport.h"
#include "synthesis/profiles/cvUnno.h"

using testsupport::SynEnv;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::string Said(const SynEnv& Env) {
  std::string t;
  for (const std::string& s : Env.sink.texts) t += s + "\n";
  return t;
}

TEST(UnnoBounds, RealsBecomeWholeNumbersOnlyWithinTheType) {
  const struct {
    double X;
    bool Ok32;
    int32_t N32;
    int32_t Clamp32;
  } cases[] = {
      {0.0, true, 0, 0},
      {-0.9, true, 0, 0},
      {2147483647.9, true, 2147483647, 2147483647},
      {2147483648.0, false, 7, 2147483647},
      {-2147483648.9, true, -2147483647 - 1, -2147483647 - 1},
      {-2147483649.0, false, 7, -2147483647 - 1},
      {1e300, false, 7, 2147483647},
      {-1e300, false, 7, -2147483647 - 1},
      {kInf, false, 7, 2147483647},
      {-kInf, false, 7, -2147483647 - 1},
      {std::nan(""), false, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.X);
    int32_t n = 7;
    EXPECT_EQ(IntOf(c.X, n), c.Ok32);
    EXPECT_EQ(n, c.N32);
    EXPECT_EQ(IntClamp<int32_t>(c.X), c.Clamp32);
  }
  int64_t w = 0;
  EXPECT_TRUE(IntOf(-9223372036854775808.0, w));
  EXPECT_EQ(w, std::numeric_limits<int64_t>::min());
  EXPECT_FALSE(IntOf(9223372036854775808.0, w));
  uint32_t u = 3;
  EXPECT_TRUE(IntOf(-0.5, u));
  EXPECT_EQ(u, 0u);
  EXPECT_FALSE(IntOf(-1.0, u));
  EXPECT_TRUE(IntOf(4294967295.5L, u));
  EXPECT_EQ(u, 4294967295u);
  EXPECT_EQ(IntClamp<int32_t>(std::nan(""), -1), -1);
}

// A line 60 % deep on 64 points about 6301.5012 A.
std::unique_ptr<TUNNO> Line64() {
  auto u = std::make_unique<TUNNO>();
  u->SetDefaults();
  u->AllocAll(64);
  u->LAMB = 6301.5012;
  for (int32_t i = 1; i <= 64; ++i) {
    const double x = -300 + 600.0 * (i - 1) / 63, t = x / 60;
    u->UL[i] = u->LAMB + x / 1000;
    u->UI[i] = 1 - 0.6 * std::exp(-t * t);
  }
  u->KSym = 2;
  u->ILAM = 32;
  u->CONT = 1;
  u->KCONT = 1;
  u->QUEST = "pair";
  u->IQ = 1;
  u->KVARI = 3;
  u->sULin = "FE6301";
  return u;
}

// The level count is a whole number only where the depth and the step make one within the
// bound: an infinite intensity, a step too small for the bound (or for any integer) leave the
// table empty with a warning naming the profile; the bound's own step still measures.
TEST(UnnoBounds, LevelCurveTableWithinItsBoundOrEmptyWithAWord) {
  const struct {
    const char* Name;
    double RStep;
    bool MinusInf;
    int32_t Levels;  // 0: refused
    const char* Said;
  } cases[] = {
      {"default step", 0.005, false, 120, nullptr},
      {"0.01 %", 1e-4, false, 5963, nullptr},
      {"1e-5 %", 1e-7, false, 0, "шаг по уровню даёт уровней больше 10000"},
      {"1e-300 %", 1e-302, false, 0, "шаг по уровню даёт уровней больше 10000"},
      {"-Inf intensity", 0.005, true, 0, "глубина профиля бесконечна"},
      {"negative step", -0.01, false, 1, nullptr},
      {"step without a number", std::nan(""), false, 1, nullptr},
      {"infinite step", kInf, false, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SynEnv env;
    auto u = Line64();
    if (c.MinusInf) u->UI[5] = -kInf;
    u->RStep = c.RStep;
    u->Bisector();
    EXPECT_EQ(NOf(u->YInt), c.Levels);
    for (const TARe* a : {&u->BiSec, &u->WingL, &u->WingR, &u->Width})
      EXPECT_EQ(NOf(*a), c.Levels);
    if (c.Said) {
      EXPECT_TRUE(env.sink.Has(platform::Utf8ToCp1251(c.Said))) << Said(env);
      EXPECT_TRUE(env.sink.Has("бисектор не строится: FE6301 из расчета pair KVari=3"_cp))
          << Said(env);
    } else {
      EXPECT_FALSE(env.sink.Has("UNNO.Bisector")) << Said(env);
    }
  }
}

std::string Fixture(const std::string& Name) {
  return testsupport::SourceRoot() + "/tests/data/synth/" + Name;
}

// The fixture's one profile three times over (combinations 1..3 of #H), the -Inf intensity
// kept only in the second when Inf.
std::string ThreeProfiles(testsupport::TempDir& Dir, bool Inf) {
  const std::string text = testsupport::ReadFile(Fixture("result_file_minus_inf_intensity.txt"));
  const size_t body = text.find("<FE6301>");
  std::string head = text.substr(0, body), block = text.substr(body);
  head.replace(head.find("#H 0 #"), 6, "#H \n0 \n100 \n200 #");
  auto one = [&](int K) {
    std::string b = block;
    const std::string h = "#H=" + std::to_string((K - 1) * 100);
    for (size_t at = b.find("#H=0"); at != std::string::npos; at = b.find("#H=0", at + 1))
      b.replace(at, 4, h);
    b.replace(b.find("VARI(1)"), 7, "VARI(" + std::to_string(K) + ")");
    b.replace(b.find("KV=001"), 6, "KV=00" + std::to_string(K));
    b.replace(b.find("VARI_K=1 VARI_N=1"), 17, "VARI_K=" + std::to_string(K) + " VARI_N=3");
    if (!Inf || K != 2) b.replace(b.find(" -Inf "), 6, " 1.0000000000 ");
    return b;
  };
  const std::string path = Dir.file(Inf ? "inf3.txt" : "clean3.txt");
  std::ofstream(path, std::ios::binary) << head << one(1) << one(2) << one(3);
  return path;
}

std::vector<std::string> Rows(const std::string& Out) {
  std::vector<std::string> r;
  std::istringstream in(Out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("row ", 0) == 0) r.push_back(l);
  return r;
}

// The result file with one -Inf intensity: the harness ends the b group with the profile named
// and its cells blank; in a file of three, the other two rows read as in the file without it.
TEST(UnnoBounds, HarnessMeasuresEveryRowButTheOneWithAnInfiniteIntensity) {
  auto r = testsupport::RunBatch("unno-table --groups b '" + Fixture("result_file_minus_inf_intensity.txt") + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("UNNO.Bisector - глубина профиля бесконечна - бисектор не строится: FE6301 "
                       "из расчета result_file_minus_inf_intensity KVari=1"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("std::vector"), std::string::npos) << r.out;
  ASSERT_EQ(Rows(r.out).size(), 1u) << r.out;
  EXPECT_EQ(Rows(r.out)[0].find("biLC=__"), std::string::npos) << r.out;

  testsupport::TempDir dir;
  const auto inf = testsupport::RunBatch("unno-table --groups b,D '" + ThreeProfiles(dir, true) + "'");
  const auto clean = testsupport::RunBatch("unno-table --groups b,D '" + ThreeProfiles(dir, false) + "'");
  ASSERT_EQ(inf.status, 0) << inf.out;
  ASSERT_EQ(clean.status, 0) << clean.out;
  const auto ri = Rows(inf.out), rc = Rows(clean.out);
  ASSERT_EQ(ri.size(), 3u) << inf.out;
  ASSERT_EQ(rc.size(), 3u) << clean.out;
  EXPECT_EQ(ri[0], rc[0]);
  EXPECT_EQ(ri[2], rc[2]);
  EXPECT_NE(rc[1].find("biLC=__"), std::string::npos) << clean.out;
  EXPECT_EQ(ri[1].find("biLC="), ri[1].find("biLC= ")) << inf.out;
  EXPECT_NE(inf.out.find("бисектор не строится: FE6301 из расчета inf3 KVari=2"), std::string::npos)
      << inf.out;
  EXPECT_EQ(inf.out.find("UNNO.Bisector - глубина профиля бесконечна - бисектор не строится: FE6301 "
                         "из расчета inf3 KVari=1"),
            std::string::npos)
      << inf.out;
}

// The warnings of a harness run, each once, without its count ("(xN)") and the run's head line.
std::set<std::string> Warnings(const std::string& Out) {
  std::set<std::string> w;
  std::istringstream in(Out.substr(std::min(Out.size(), Out.find("\n===") + 1)));
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("===", 0) == 0 || l.empty()) continue;
    const size_t x = l.rfind(" (x");
    w.insert(x != std::string::npos && l.back() == ')' ? l.substr(0, x) : l);
  }
  return w;
}

// The cells of a harness row as "caption=text" words.
std::vector<std::string> Cells(const std::string& Row) {
  std::vector<std::string> c;
  std::istringstream in(Row.substr(4));
  for (std::string w; in >> w;) c.push_back(w);
  return c;
}

// pair's six rows, the second with a -Inf intensity at its fifth point, under every group: one
// warning names that point (no other text is added to what the file with a finite value there
// gives: no formatter's "переполнение порядка", no blank number, no cause met beside the point);
// each cell of the row is blank or reads as with the finite value, blank wherever it reads the
// intensity (V/W and the moments divided by wI read 0); the other rows read as in that file.
TEST(UnnoBounds, AnInfiniteIntensityIsNamedOnceAndLeavesItsMeasuresBlank) {
  testsupport::TempDir inf, fin;
  const std::string text = testsupport::ReadFile(Fixture("result_file_pair_minus_inf_in_row_2.txt"));
  std::string finite = text;
  ASSERT_NE(finite.find(" -Inf "), std::string::npos);
  finite.replace(finite.find(" -Inf "), 6, " 0.2990000000 ");
  std::ofstream(inf.file("pair.txt"), std::ios::binary) << text;
  std::ofstream(fin.file("pair.txt"), std::ios::binary) << finite;
  const std::string named =
      "UNNO - интенсивность бесконечна: I=-Inf в точке 5 (D_LAMB=40.0000) - по интенсивности "
      "профиль не измеряется: FE6301 из расчета pair KVari=2";
  for (const char* groups : {"b9,M,W", "K,T,TT,W,M,D,WH,R,L,DD,b,b9,B"}) {
    SCOPED_TRACE(groups);
    const auto ri = testsupport::RunBatch(std::string("unno-table --groups ") + groups + " '" +
                                          inf.file("pair.txt") + "'");
    const auto rc = testsupport::RunBatch(std::string("unno-table --groups ") + groups + " '" +
                                          fin.file("pair.txt") + "'");
    ASSERT_EQ(ri.status, 0) << ri.out;
    ASSERT_EQ(rc.status, 0) << rc.out;
    // the point named once, and nothing else the finite file does not say (the b job's own
    // report of the level curves it did not draw aside)
    const size_t at = ri.out.find(named);
    ASSERT_NE(at, std::string::npos) << ri.out;
    EXPECT_EQ(ri.out.find(named, at + 1), std::string::npos) << ri.out;
    EXPECT_EQ(ri.out.substr(at + named.size(), 1), "\n") << ri.out;
    std::set<std::string> added;
    const std::set<std::string> clean = Warnings(rc.out);
    for (const std::string& w : Warnings(ri.out))
      if (!clean.count(w) && w != named && w.find("UNNO.Bisector - глубина профиля бесконечна") != 0)
        added.insert(w);
    EXPECT_TRUE(added.empty()) << ri.out;
    const auto rowsI = Rows(ri.out), rowsC = Rows(rc.out);
    ASSERT_EQ(rowsI.size(), 6u) << ri.out;
    ASSERT_EQ(rowsC.size(), 6u) << rc.out;
    for (size_t r = 0; r < 6; ++r) EXPECT_TRUE(r == 1 || rowsI[r] == rowsC[r]) << rowsI[r];
    const auto ci = Cells(rowsI[1]), cc = Cells(rowsC[1]);
    ASSERT_EQ(ci.size(), cc.size());
    std::set<std::string> blank;
    for (size_t k = 0; k < ci.size(); ++k) {
      const std::string caption = ci[k].substr(0, ci[k].find('='));
      if (ci[k] == caption + "=") {
        if (cc[k] != ci[k]) blank.insert(caption);
      } else if (caption != "Nd") {  // the runs' count (a numeric column) counts the point
        EXPECT_EQ(ci[k], cc[k]) << "neither blank nor as with a finite intensity";
      }
    }
    for (const char* c : {"wI", "V/W", "MV1", "ML", "MV2", "MQ1", "MQ2", "MU2", "MI1", "bi1", "bi9",
                          "d0", "RI", "width", "biLC", "dmax"})
      EXPECT_TRUE(blank.count(c) || rowsI[1].find(std::string(" ") + c + "=") == std::string::npos)
          << c << "\n" << rowsI[1];
    // V alone is measured
    for (const char* c : {"wV=27.69524261"})
      EXPECT_NE(rowsI[1].find(c), std::string::npos) << c << "\n" << rowsI[1];
  }
}

// The fault fixtures, each one value that is not finite in a profile beside its clean twin (the
// NaN of Q's file made 0), under the groups the faults were found with and under every group: the
// value named once by its point, no word the twin does not say, every cell blank or as on the
// twin: blank where it reads the column (V/W with a NaN intensity, LVz and GM(M) with a -Inf V,
// GM(M) and LQmax with a NaN Q were numbers), kept where it does not.
TEST(UnnoBounds, AValueNotFiniteIsNamedOnceAndBlanksOnlyTheCellsReadingIt) {
  const struct {
    const char* File;
    const char* Named;  // "p": the quest of the copies
    std::vector<std::string> Blank, Kept;
  } cases[] = {
      {"unno_nan_intensity_ratio_printed.txt",
       "UNNO - интенсивность не число: I=NaN в точке 60 (D_LAMB=824.1875) - по интенсивности "
       "профиль не измеряется: FE6302 из расчета p KVari=1",
       {"wI", "V/W", "MV1", "MQ2", "ML", "GM(M)", "MI1", "LVmax", "LIpV", "d0", "dMax", "RI",
        "width", "QR", "biLC", "bi5"},
       {"wV", "wQ", "wU", "LVz", "RV", "RQ", "RVMax"}},
      {"unno_minus_inf_v_lvz_at_the_point.txt",
       "UNNO - параметр Стокса V бесконечен: V=-Inf в точке 60 (D_LAMB=824.1875) - по V профиль "
       "не измеряется: FE6302 из расчета p KVari=1",
       {"wV", "V/W", "MV1", "MV2", "MVa", "GM(M)", "LVmax", "LVgrav", "LVz", "LIVm", "LIpV", "RV",
        "RVMax"},
       {"wI", "wQ", "MQ2", "ML", "MI1", "LIQm", "RI", "RQ", "d0", "width", "biLC", "bi5"}},
      {"unno_nan_q_angle_90.txt",
       "UNNO - параметр Стокса Q не число: Q=NaN в точке 52 (D_LAMB=0.0000) - по Q профиль не "
       "измеряется: FE6302 из расчета p KVari=1",
       {"wQ", "MQ1", "MQ2", "MU2", "ML", "XI", "GM(M)", "RQ", "LQmax", "LIQm"},
       {"wI", "wV", "wU", "V/W", "MV1", "MI1", "LIVm", "LIpV", "RI", "RU", "RV", "d0", "biLC",
        "bi5"}},
  };
  for (const auto& c : cases) {
    std::string text = testsupport::ReadFile(Fixture(c.File)), twin;
    if (std::string(c.File) == "unno_nan_q_angle_90.txt") {
      twin = text;
      twin.replace(twin.find(" NaN "), 5, " 0 ");
    } else {
      twin = testsupport::ReadFile(Fixture("unno_weak_field_clean_twin.txt"));
    }
    testsupport::TempDir bad, fin;
    std::ofstream(bad.file("p.txt"), std::ios::binary) << text;
    std::ofstream(fin.file("p.txt"), std::ios::binary) << twin;
    for (const char* groups : {"W,L,M", "K,T,TT,W,M,D,WH,R,L,DD,b,b9,B"}) {
      SCOPED_TRACE(std::string(c.File) + " " + groups);
      const auto rb = testsupport::RunBatch(std::string("unno-table --groups ") + groups + " '" +
                                            bad.file("p.txt") + "'");
      const auto rt = testsupport::RunBatch(std::string("unno-table --groups ") + groups + " '" +
                                            fin.file("p.txt") + "'");
      ASSERT_EQ(rb.status, 0) << rb.out;
      ASSERT_EQ(rt.status, 0) << rt.out;
      const size_t at = rb.out.find(c.Named);
      ASSERT_NE(at, std::string::npos) << rb.out;
      EXPECT_EQ(rb.out.find(c.Named, at + 1), std::string::npos) << rb.out;
      std::set<std::string> added;
      const std::set<std::string> clean = Warnings(rt.out);
      for (const std::string& w : Warnings(rb.out))
        if (!clean.count(w) && w.find(c.Named) != 0) added.insert(w);
      EXPECT_TRUE(added.empty()) << rb.out;
      ASSERT_EQ(Rows(rb.out).size(), 1u) << rb.out;
      ASSERT_EQ(Rows(rt.out).size(), 1u) << rt.out;
      const auto cb = Cells(Rows(rb.out)[0]), ct = Cells(Rows(rt.out)[0]);
      ASSERT_EQ(cb.size(), ct.size());
      std::map<std::string, std::pair<std::string, std::string>> cell;  // caption: (file, twin)
      for (size_t k = 0; k < cb.size(); ++k) {
        const size_t eq = cb[k].find('=');
        cell[cb[k].substr(0, eq)] = {cb[k].substr(eq + 1), ct[k].substr(eq + 1)};
      }
      // each cell blank or as on the twin; those named blank, or kept and measured (every one
      // shown under every group)
      for (const auto& [caption, v] : cell) {
        if (!v.first.empty() && caption != "Nd") {  // the runs' count counts the point
          EXPECT_EQ(v.first, v.second) << caption;
        }
      }
      const bool every = std::string(groups).size() > 5;
      for (const std::string& k : c.Blank) {
        EXPECT_TRUE(cell.count(k) || !every) << k;
        if (cell.count(k)) {
          EXPECT_EQ(cell[k].first, "") << k;
        }
      }
      for (const std::string& k : c.Kept) {
        EXPECT_TRUE(cell.count(k) || !every) << k;
        if (cell.count(k)) {
          EXPECT_NE(cell[k].first, "") << k;
          EXPECT_NE(cell[k].second, "") << k;
        }
      }
    }
  }
}

// The value of every numeric placeholder of the usage line; a placeholder the test does not
// know fails it, so a new flag is classed here before it is run.
const std::set<std::string> kNumbers = {"MIN", "MAX", "D", "L", "PCT", "W", "K", "E", "N", "R", "STEP"};
const std::set<std::string> kTexts = {"DIR", "Q.S", "ID", "KEY=VAL", "DUMP", "OPT", "FILE",
                                      "K,T,TT,W,M,D,WH,R,L,DD,b,b9,B"};

struct TFlag {
  std::string Name;
  std::vector<std::string> Values;  // placeholders; a choice "a|b" as its last word
};

// The flags of the command's usage line, as the harness prints it on a refusal.
std::vector<TFlag> UsageFlags(const std::string& Command) {
  const auto r = testsupport::RunBatch(Command + " --no-such-flag");
  EXPECT_EQ(r.status, 2) << r.out;
  const size_t at = r.out.find("usage: corvesta-batch " + Command + " ");
  EXPECT_NE(at, std::string::npos) << r.out;
  const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
  std::vector<TFlag> flags;
  std::istringstream words(std::regex_replace(line, std::regex("[\\[\\]]|\\.\\.\\."), " "));
  for (std::string w; words >> w;) {
    if (w.rfind("--", 0) == 0) {
      flags.push_back({w, {}});
    } else if (!flags.empty() && w != "FILE") {
      const size_t bar = w.rfind('|');
      flags.back().Values.push_back(bar == std::string::npos || w.find(',') != std::string::npos
                                        ? w
                                        : "|" + w.substr(bar + 1));
    }
  }
  return flags;
}

// Every numeric value of unno-table's flags, enumerated from its usage line, refuses a decimal
// comma, a word, no number, an infinity and an empty text with exit 2, naming its flag.
TEST(UnnoBounds, EveryNumericFlagOfTheTableRefusesWhatIsNoNumber) {
  const std::string file = Fixture("result_file_minus_inf_intensity.txt");
  const auto flags = UsageFlags("unno-table");
  ASSERT_GE(flags.size(), 10u);
  int tried = 0;
  for (const TFlag& f : flags)
    for (size_t k = 0; k < f.Values.size(); ++k) {
      const std::string& p = f.Values[k];
      if (p[0] == '|' || kTexts.count(p)) continue;
      ASSERT_TRUE(kNumbers.count(p)) << f.Name << " " << p << ": class the placeholder";
      ++tried;
      for (const char* bad : {"0,5", "abc", "nan", "inf", "-inf", ""}) {
        if (!*bad && f.Name == "--slit") continue;  // a blank slit bound is the blank field
        std::string args = f.Name;
        for (size_t j = 0; j < f.Values.size(); ++j) {
          const std::string& v = f.Values[j];
          args += " '" + (j == k ? std::string(bad) : v[0] == '|' ? v.substr(1) : kNumbers.count(v) ? "1" : "RI") + "'";
        }
        SCOPED_TRACE(args);
        const auto r = testsupport::RunBatch("unno-table " + args + " '" + file + "'");
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(f.Name + " <" + bad + ">"), std::string::npos) << r.out;
      }
    }
  EXPECT_GE(tried, 11);
}

// Each field of the table's measures (as the harness's flags give them) with values that are no
// number, no finite one, far beyond or far below any sensible one, or negative: the run ends
// within a generous time under a bound on memory, measuring or refusing with exit 2 (the
// bisector's step below its bound is refused naming --rstep). The slowest run is printed.
TEST(UnnoBounds, EveryFieldOfTheTableEndsWithBoundedMemory) {
  const std::string file = Fixture("result_file_minus_inf_intensity.txt");
  testsupport::TempDir dir;
  const std::string clean = ThreeProfiles(dir, false);
  const struct {
    const char* Field;
    const char* Args;  // {} the value
  } fields[] = {
      {"dLam", "--dlam {}"},
      {"level", "--level 1 {}"},
      {"step", "--rstep {}"},
      {"slit min", "--slit {} 100"},
      {"slit max", "--slit -100 {}"},
      {"W-Line", "--wline {}"},
      {"k Mul", "--kmul {}"},
  };
  double worst = 0;
  std::string worstRun;
  for (const auto& f : fields)
    for (const char* v : {"nan", "inf", "1e300", "1e-300", "-3"}) {
      std::string args = f.Args;
      args.replace(args.find("{}"), 2, std::string("'") + v + "'");
      SCOPED_TRACE(std::string(f.Field) + " " + args);
      const auto t0 = std::chrono::steady_clock::now();
      const auto r = testsupport::RunBatch(
          "unno-table --groups K,T,TT,W,M,D,WH,R,L,DD,b,b9,B " + args + " '" + clean + "'",
          "ulimit -v 2000000; exec timeout 120 ");
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (s > worst) worst = s, worstRun = args;
      EXPECT_TRUE(r.status == 0 || r.status == 2) << r.status << "\n" << r.out;
      if (r.status == 2) {
        EXPECT_NE(r.out.find(args.substr(0, args.find(' '))), std::string::npos) << r.out;
      } else {
        EXPECT_EQ(Rows(r.out).size(), 3u) << r.out;
      }
      const bool refusedStep = std::string(f.Field) == "step" &&
                               (std::string(v) == "1e-300" || std::string(v) == "-3");
      if (refusedStep) {
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("--rstep <" + std::string(v) + ">: 0 (0.5 %) or a step of at least 0.01 %"),
                  std::string::npos)
            << r.out;
      }
    }
  std::cout << "slowest run " << worst << " s: " << worstRun << "\n";
  // the -Inf file under every field's largest value still ends
  const auto r = testsupport::RunBatch(
      "unno-table --groups K,T,TT,W,M,D,WH,R,L,DD,b,b9,B --dlam 1e300 --level 1 1e300 --slit -1e300 1e300 "
      "--wline 1e300 --kmul 1000000 '" + file + "'",
      "ulimit -v 2000000; exec timeout 120 ");
  EXPECT_EQ(r.status, 0) << r.out;
}

// unno-load's step is a fraction: below the bound it is refused, naming --rstep.
TEST(UnnoBounds, MeasuringLoadRefusesAStepBeyondTheBound) {
  const auto r = testsupport::RunBatch("unno-load --measure --rstep 1e-7 '" +
                                       Fixture("result_file_minus_inf_intensity.txt") + "'");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("--rstep <1e-7>: 0 or a step of at least 0.0001"), std::string::npos) << r.out;
}

}  // namespace
