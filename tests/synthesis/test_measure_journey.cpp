// Measuring profiles through the command-line harness as a new user would: run a demo quest,
// read its result file back and measure every profile as the Unno tab's table shows it; compare
// profiles (a refused difference leaves the program and the list as they were); the field of a
// synthesised line from the centres of gravity of I+-V; contribution functions of the demo quest
// "cfrf" stored in the keeper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cvStr.h"
#include "support/TestSupport.h"

namespace {

using TRun = testsupport::TBatchRun;

struct TProject {
  testsupport::TempDir tmp;
  std::string dir = tmp.file("Demo");
  TProject() {
    std::filesystem::copy(testsupport::SourceRoot() + "/data/Projects/Demo", dir,
                          std::filesystem::copy_options::recursive);
  }
  TRun Run(const std::string& Quest) {
    return testsupport::RunBatch("run-quest --project '" + dir + "' " + Quest);
  }
  TRun Load(const std::string& Quest, const std::string& Opts) {
    return testsupport::RunBatch("unno-load --project '" + dir + "' " + Opts + " '" + dir +
                                 "/DC/" + Quest + ".txt'");
  }
};

// The numbers after Label on each line starting with it.
std::vector<std::vector<double>> Rows(const std::string& Out, const std::string& Label) {
  std::vector<std::vector<double>> r;
  std::istringstream in(Out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(Label + " ", 0) != 0) continue;
    std::istringstream w(line.substr(Label.size()));
    std::vector<double> v;
    std::string t;
    while (w >> t) {
      char* end = nullptr;
      const double x = std::strtod(t.c_str(), &end);
      if (end && *end == 0) v.push_back(x);
    }
    r.push_back(v);
  }
  return r;
}

TEST(MeasureJourney, PairQuestMeasuredAsTheUnnoTableShowsIt) {
  TProject p;
  ASSERT_EQ(p.Run("pair").status, 0);
  const TRun r = p.Load("pair", "--measure --levels --rstep 0.05 --level D0 0.5");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Rows(r.out, "profile").size(), 6u) << r.out;
  const auto depth = Rows(r.out, "depth");
  ASSERT_EQ(depth.size(), 6u);
  for (const auto& d : depth) {
    ASSERT_EQ(d.size(), 3u);
    EXPECT_GT(d[0], 0.3);   // depth
    EXPECT_LE(d[1], d[0] + 1e-9);  // central depth
    EXPECT_GT(d[2], 50);   // equivalent width, mA
  }
  // the level table from the continuum down in steps of 0.05
  const auto levels = Rows(r.out, "level");
  ASSERT_GT(levels.size(), 60u);
  EXPECT_NEAR(levels[1][0], 0.95, 1e-9);
  EXPECT_EQ(Rows(r.out, "BisecPoints").front().size(), 8u);
  EXPECT_EQ(Rows(r.out, "Bisector9").front().size(), 9u);
  // the field grows with the field strength of the line's three combinations
  const auto b = Rows(r.out, "COGivField core");
  ASSERT_EQ(b.size(), 6u);
  EXPECT_NEAR(b[3][0], 0, 1e-9);
  EXPECT_GT(b[5][0], b[4][0]);
  EXPECT_GT(b[4][0], 300);
  EXPECT_NE(r.out.find("measured 6 of 6"), std::string::npos);
  // cancelled after two profiles: the two rows done are kept
  const TRun c = p.Load("pair", "--measure --cancel-after 2");
  EXPECT_EQ(c.status, 130) << c.out;
  EXPECT_NE(c.out.find("measured 2 of 6"), std::string::npos) << c.out;
}

TEST(MeasureJourney, RefusedDifferenceLeavesTheListAndTheReportsRun) {
  TProject p;
  ASSERT_EQ(p.Run("pair").status, 0);
  // combination 1 (no field) was written intensity-only, 2 with all four Stokes profiles
  const TRun r = p.Load("pair", "--dif 1 2 --dif 2 3 --sum 2,3 --report list --report lambs");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("dif Q=pair IQ=1 K=2 KDif=1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("sum Q=pair"), std::string::npos);
  EXPECT_NE(r.out.find("PART=2"), std::string::npos);
  const TRun bad = p.Load("pair", "--dif 1 2 --report list");
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_NE(bad.out.find("UNNO.Dif U1<>U2.(K4 )"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("pair.1 KVARI=1"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("pair.1 KVARI=2"), std::string::npos) << bad.out;
  // the program went on: the list report and the list of six
  EXPECT_NE(bad.out.find("report list"), std::string::npos);
  EXPECT_NE(bad.out.find("list 6 profiles"), std::string::npos);
  // the fit of the five others against combination 2 taken as an observation
  const TRun fit = p.Load("pair", "--fit 2");
  EXPECT_EQ(fit.status, 0) << fit.out;
  EXPECT_EQ(Rows(fit.out, "fit").size(), 5u) << fit.out;
  EXPECT_NE(fit.out.find("fitted "), std::string::npos);
  // difference profiles against combination 2 (divided by their continuum first)
  const TRun fd = p.Load("pair", "--fill-dif 2");
  EXPECT_NE(fd.out.find("difference profiles"), std::string::npos) << fd.out;
}

TEST(MeasureJourney, FieldOfFe6302At500GaussFromTheCentresOfGravity) {
  TProject p;
  testsupport::WriteFile(p.dir + "/ONE/b500.DAT",
                         "#MOD T HSRA=#\n#MOD_ROOT APP #\n#MOD_DIR MODS #\n#LIN FE6302 #\n"
                         "#H 500 #\n#GM 0 #\n#XI 0 #\n#VD 0 #\n#VMI 1 #\n#DLK 300 #\n"
                         "#NLAM 61 #\n#A_OPT 46_04 #\n#OPACITY LANDI #\n#KZWAAN 0 #\n"
                         "#RUN CONT #\n");
  ASSERT_EQ(p.Run("b500").status, 0);
  for (const char* axis : {"", "--cog-index"}) {
    const TRun r = p.Load("b500", std::string("--measure ") + axis);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto b = Rows(r.out, "COGivField B");
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(b[0].size(), 9u);
    // slices 2..9 within 2 % (the top slice loses wing area at the grid's edge)
    for (int s = 1; s < 9; ++s) EXPECT_NEAR(b[0][static_cast<size_t>(s)], 500, 10) << s + 1;
    const auto v = Rows(r.out, "COGivField v");
    for (int s = 1; s < 8; ++s) EXPECT_NEAR(v[0][static_cast<size_t>(s)], 0, 0.05) << s + 1;
  }
}

TEST(MeasureJourney, ContributionFunctionsOfTheCfrfQuest) {
  TProject p;
  ASSERT_EQ(p.Run("cfrf").status, 0);
  for (const char* spec : {"RI|dLam=0", "wI", "d0", "width|RLevel=D0 dLev=0.3"}) {
    for (int slice : {1, 2}) {
      const TRun r = p.Load("cfrf", std::string("--cfrf '") + spec + "' --slice " +
                                        std::to_string(slice));
      ASSERT_EQ(r.status, 0) << r.out;
      EXPECT_NE(r.out.find("cfrf points 46"), std::string::npos) << spec << r.out;
      std::vector<std::vector<double>> xy;
      for (const auto& row : Rows(r.out, "cfrf"))
        if (row.size() == 2) xy.push_back(row);
      ASSERT_EQ(xy.size(), 46u);
      EXPECT_NEAR(xy[0][0], -4, 1e-9);
      EXPECT_NEAR(xy[45][0], 0.5, 1e-9);
      // stored in the keeper under the probe layer's name, for the slice's field
      EXPECT_NE(r.out.find("cfrf stored 1 RF_T(X_0.1,M=100)"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(std::string("#H=") + (slice == 1 ? "0" : "1000") + "|" + spec),
                std::string::npos)
          << r.out;
    }
  }
  const TRun three = p.Load("cfrf", "--cfrf d0 --slice 3");
  EXPECT_NE(three.out.find("cfrf stored 0"), std::string::npos) << three.out;
  EXPECT_NE(three.out.find("3 больше числа возможных комбинаций 2"), std::string::npos)
      << three.out;
}

// The Unno tab's table from the harness: the pair's six profiles, a page of four rows (the second
// page holds profiles 5 and 6), a parameter filter, and the table dump with one row per profile.
TEST(MeasureJourney, UnnoTableOfThePairResultFile) {
  TProject p;
  ASSERT_EQ(p.Run("pair").status, 0);
  const std::string file = " '" + p.dir + "/DC/pair.txt'";
  const std::string project = "unno-table --project '" + p.dir + "' ";
  TRun r = testsupport::RunBatch(project + "--groups K,D --page 2 --rows 4" + file);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("slots LIN H"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("rows 2 of 6 page 2 first 5"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("row KV=5 LIN=FE6302 H=1000"), std::string::npos) << r.out;
  r = testsupport::RunBatch(project + "--param H=2000 --report P" + file);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("rows 2 of 2"), std::string::npos) << r.out;
  // the dump: a header of the shown columns' captions, then one aligned row per profile
  EXPECT_NE(r.out.find("\n KV  LIN     H"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  6  FE6302  2000"), std::string::npos) << r.out;
  r = testsupport::RunBatch(project + "--groups Q" + file);
  EXPECT_NE(r.status, 0);
  // the slit: pair's half profiles integrate the whole line between -100 and 100 mA, and their
  // stored half doubled between 0 and 100 mA (though the table reads them spread)
  for (const char* slit : {"-100 100", "0 100", "100 -100"}) {
    r = testsupport::RunBatch(project + "--groups W --slit " + slit + file);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" wI=105.577"), std::string::npos) << slit << "\n" << r.out;
  }
  // a slit beyond the grid's ends (300 mA from the centre) measures to the ends
  auto wI = [&](const std::string& Slit) {
    const TRun w = testsupport::RunBatch(project + "--groups W --slit " + Slit + file);
    EXPECT_EQ(w.status, 0) << Slit << "\n" << w.out;
    std::vector<std::string> v;
    for (size_t at = w.out.find(" wI="); at != std::string::npos; at = w.out.find(" wI=", at + 1))
      v.push_back(w.out.substr(at, w.out.find(' ', at + 1) - at));
    EXPECT_EQ(v.size(), 6u) << Slit << "\n" << w.out;
    return v;
  };
  EXPECT_EQ(wI("0 1e20"), wI("0 300"));
  EXPECT_EQ(wI("0 1000"), wI("0 300"));
  EXPECT_EQ(wI("-1e20 100"), wI("-300 100"));
  EXPECT_EQ(wI("-1e20 1e20"), wI("0 0"));
  // a slit whose red limit lies above LAMB in number is in wavelengths: on FE6301's rows (LAMB
  // 6301.5012) it measures as the same limits in mA
  auto fe6301 = [&](const std::string& Slit) {
    const TRun w = testsupport::RunBatch(project + "--groups W --slit " + Slit + file);
    EXPECT_EQ(w.status, 0) << Slit << "\n" << w.out;
    std::vector<std::string> v;
    std::istringstream in(w.out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("row ", 0) == 0 && line.find(" LIN=FE6301 ") != std::string::npos) {
        const size_t at = line.find(" wI=");
        v.push_back(at == std::string::npos ? "" : line.substr(at, line.find(' ', at + 1) - at));
      }
    EXPECT_EQ(v.size(), 3u) << Slit << "\n" << w.out;
    return v;
  };
  const std::pair<const char*, const char*> inLambda[] = {{"6301.4012 6301.6012", "-100 100"},
                                                          {"6301.6012 6301.4012", "-100 100"},
                                                          {"6301.5012 6301.6012", "0 100"},
                                                          {"0 6301.6012", "0 100"},
                                                          {"6301.4612 6301.6512", "-40 150"},
                                                          {"-100 7000", "0 0"}};
  for (const auto& [lam, mA] : inLambda) EXPECT_EQ(fe6301(lam), fe6301(mA)) << lam << " and " << mA;
  EXPECT_EQ(fe6301("6301.4012 6301.6012").front(), " wI=105.5774606");
}

// The Unno table of pair's half profiles from the harness in companies of groups, the b, b9 and
// B computations (which spread a half profile) among them: every measured cell a company shares
// with another is the same. Pair has no velocity: V crosses zero at the line centre, the centres
// of gravity of I+V and I-V lie symmetrically about it, the moment of |V| is 0.
TEST(MeasureJourney, UnnoTableCellsDoNotDependOnTheCompanyOfGroups) {
  TProject p;
  ASSERT_EQ(p.Run("pair").status, 0);
  const std::string file = " '" + p.dir + "/DC/pair.txt'";
  const char* const companies[] = {"D",   "D,B",     "D,b9",    "b,D", "L",   "L,D",  "W,D,L",
                                   "B,W,D,L", "M", "B,M",     "T",   "B,T", "WH",   "DD",
                                   "W,M,D,T,WH,L,DD,b,b9,B"};
  // (row, caption) -> the cell and the company it was first read in
  std::map<std::pair<int, std::string>, std::pair<std::string, std::string>> seen;
  for (const char* g : companies) {
    const TRun r = testsupport::RunBatch("unno-table --project '" + p.dir + "' --groups " + g + file);
    ASSERT_EQ(r.status, 0) << g << "\n" << r.out;
    std::istringstream in(r.out);
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
      if (line.rfind("row ", 0) != 0) continue;
      ++row;
      std::map<std::string, std::string> cell;
      std::istringstream w(line.substr(4));
      std::string t;
      while (w >> t) {
        const size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        cell[t.substr(0, eq)] = t.substr(eq + 1);
        const auto at = seen.emplace(std::make_pair(row, t.substr(0, eq)),
                                     std::make_pair(t.substr(eq + 1), std::string(g)));
        EXPECT_EQ(t.substr(eq + 1), at.first->second.first)
            << "row " << row << " " << t.substr(0, eq) << ": " << g << " against "
            << at.first->second.second;
      }
      const bool field = cell["H"] != "0";
      if (cell.count("LVz")) {
        EXPECT_EQ(ValRealOr0(cell["LVz"]), 0) << g << " row " << row;
        if (field) {
          EXPECT_GT(ValRealOr0(cell["LIpV"]), 10) << g << " row " << row;
          EXPECT_EQ(cell["LImV"], "-" + cell["LIpV"]) << g << " row " << row;
        }
      }
      if (cell.count("MVa")) {
        // a ShortSt text: "4.5-10" is 4.5E-10
        EXPECT_LT(std::fabs(ValRealOr0(cell["MVa"])), 1e-6) << g << " row " << row << " " << cell["MVa"];
      }
    }
    EXPECT_EQ(row, 6) << g << "\n" << r.out;
  }
  // row 2 (FE6301, H 1000) as the table shows it whichever buttons came first
  auto cell = [&](int Row, const char* Caption) { return seen[std::make_pair(Row, Caption)].first; };
  EXPECT_EQ(cell(2, "LIpV"), "17.626378");
  EXPECT_EQ(cell(2, "LIV"), "35.252755");
  EXPECT_EQ(cell(3, "dMax"), "70.396203");
  EXPECT_EQ(cell(3, "RVMax"), "29.0408");
}

// A result file of one full Stokes profile of N points from -200 to 200 mA about LAMB (none at
// LAMB when N is even), written as the fixture is (its head, the rows of offsets): a line 60 %
// deep and 50 mA wide centred Shift mA past LAMB, Q even and V odd about its centre.
std::string ShiftedLineFile(const std::string& Dir, int N, double Shift) {
  const std::string fixture =
      testsupport::ReadFile(testsupport::SourceRoot() + "/tests/data/synth/unno_no_grid_point_at_lamb.txt");
  std::string head = fixture.substr(0, fixture.find('\n', fixture.find(" D_LAMB")) + 1);
  const std::string ndl = "NDL=" + std::to_string(N);
  for (size_t at = 0; (at = head.find("NDL=64", at)) != std::string::npos; at += ndl.size())
    head.replace(at, 6, ndl);
  std::string rows;
  char b[200];
  for (int i = 1; i <= N; ++i) {
    const double x = -200 + 400.0 * (i - 1) / (N - 1), t = (x - Shift) / 50, g = std::exp(-t * t);
    const double q = 0.03 * (1 - 2 * t * t) * g;
    std::snprintf(b, sizeof b, "%10.4f %.10f %.10f %.10f %.10f %.10f 1 %d\n", x, 1 - 0.6 * g, q,
                  0.0, 0.08 * t * g, std::fabs(q), i);
    rows += b;
  }
  const std::string path = Dir + "/shifted_" + std::to_string(N) + ".txt";
  std::ofstream(path, std::ios::binary) << head << rows << "=====\n";
  return path;
}

// Lines shifted off LAMB on grids without a point at LAMB, the fixture (64 points, 8 mA) among
// them: the moments repair their reference point for themselves, so every cell is the same in
// every company with and without M, and the V zero crossing and the bisector give the shift
// (the fixture's far wings are flat to its ten decimals: no width or bisector there).
TEST(MeasureJourney, UnnoTableOfLinesOffTheGridPointsDoesNotDependOnM) {
  testsupport::TempDir tmp;
  struct TFile {
    std::string Path;
    double Shift;
    bool Wings;  // wings that rise to the end: a width and a bisector
  };
  const TFile files[] = {
      {testsupport::SourceRoot() + "/tests/data/synth/unno_no_grid_point_at_lamb.txt", 8, false},
      {ShiftedLineFile(tmp.str(), 64, -13.3), -13.3, true},
      {ShiftedLineFile(tmp.str(), 40, 21.7), 21.7, true},
      {ShiftedLineFile(tmp.str(), 50, 3.3), 3.3, true}};
  const char* const companies[] = {"L", "M,L", "DD", "M,DD", "WH", "M,WH", "W,D,L", "M,W,D,L",
                                   "T", "M,T"};
  for (const TFile& f : files) {
    std::map<std::string, std::pair<std::string, std::string>> seen;
    for (const char* g : companies) {
      const TRun r = testsupport::RunBatch(std::string("unno-table --groups ") + g + " '" + f.Path + "'");
      ASSERT_EQ(r.status, 0) << g << "\n" << r.out;
      const size_t at = r.out.find("\nrow ");
      ASSERT_NE(at, std::string::npos) << g << "\n" << r.out;
      std::istringstream w(r.out.substr(at + 5, r.out.find('\n', at + 1) - at - 5));
      std::map<std::string, std::string> cell;
      for (std::string t; w >> t;) {
        const size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        cell[t.substr(0, eq)] = t.substr(eq + 1);
        const auto it = seen.emplace(t.substr(0, eq), std::make_pair(t.substr(eq + 1), std::string(g)));
        EXPECT_EQ(t.substr(eq + 1), it.first->second.first)
            << f.Path << " " << t.substr(0, eq) << ": " << g << " against " << it.first->second.second;
      }
      if (cell.count("LVz")) {
        EXPECT_NEAR(ValRealOr0(cell["LVz"]), f.Shift, 0.3) << f.Path << " " << g;
      }
      if (cell.count("dLam") && f.Wings) {
        EXPECT_NEAR(ValRealOr0(cell["dLam"]), f.Shift, 0.5) << f.Path << " " << g;
      }
    }
  }
}

// The shared fault files through the harness. V zero everywhere: no zero crossing and no red
// lobe, LVz and LVgrav blank (they read -6302493.600 and -6302.493600, 0 less LAMB) with the
// crossing's warning, and the dump keeps the blank cells in their columns. V's lobes with no
// point between them where V changes sign (0 and 45 mA): LVz between those points (it read
// -6302493.600). A hole over the core from -15 to 105 mA: DD's RI at LAMB not below the
// profile's lowest point, 0.4314406785 at -15 mA (the spline across the hole read 0.2809635366).
TEST(MeasureJourney, UnnoTableOfTheFaultFilesReadsWithinTheProfile) {
  const std::string dir = testsupport::SourceRoot() + "/tests/data/synth/";
  auto cells = [](const std::string& Out) {
    std::map<std::string, std::string> c;
    const size_t at = Out.find("\nrow ");
    if (at == std::string::npos) return c;
    std::istringstream w(Out.substr(at + 5, Out.find('\n', at + 1) - at - 5));
    for (std::string t; w >> t;)
      if (const size_t eq = t.find('='); eq != std::string::npos) c[t.substr(0, eq)] = t.substr(eq + 1);
    return c;
  };
  TRun r = testsupport::RunBatch("unno-table --groups L,DD --report P '" + dir + "unno_v_zero.txt'");
  ASSERT_EQ(r.status, 0) << r.out;
  auto c = cells(r.out);
  ASSERT_EQ(c.count("LVz"), 1u) << r.out;
  EXPECT_EQ(c["LVz"], "") << r.out;
  EXPECT_EQ(c["LVgrav"], "") << r.out;
  EXPECT_NE(r.out.find("UNNO.VZeroCross"), std::string::npos) << r.out;
  {
    std::istringstream in(r.out.substr(r.out.find("\n KV ") + 1));
    std::string head, row;
    std::getline(in, head);
    std::getline(in, row);
    EXPECT_EQ(WordCount(row), WordCount(head)) << head << "\n" << row;
  }
  r = testsupport::RunBatch("unno-table --groups L '" + dir + "unno_v_lobes_on_neighbouring_points.txt'");
  ASSERT_EQ(r.status, 0) << r.out;
  c = cells(r.out);
  ASSERT_FALSE(c["LVz"].empty()) << r.out;
  EXPECT_GT(ValRealOr0(c["LVz"]), 0) << r.out;
  EXPECT_LT(ValRealOr0(c["LVz"]), 45) << r.out;
  r = testsupport::RunBatch("unno-table --groups DD '" + dir + "unno_bottom_wide_step_beside_core.txt'");
  ASSERT_EQ(r.status, 0) << r.out;
  c = cells(r.out);
  // the line's own value there is 0.476: no farther from it than the point at -15 mA (0.4314)
  EXPECT_LE(std::fabs(ValRealOr0(c["RI"]) - 0.476), 0.476 - 0.4314) << r.out;
}

// A result file of one profile (I at the offsets MA from LAMB, Q, U, V zero) with the head of the
// deep-line fixture.
std::string ProfileFile(const std::string& Dir, const std::string& Name,
                        const std::vector<double>& MA, const std::vector<double>& I) {
  const std::string fixture = testsupport::ReadFile(
      testsupport::SourceRoot() + "/tests/data/synth/unno_bisector_deep_line_between_points.txt");
  std::string head = fixture.substr(0, fixture.find('\n', fixture.find(" D_LAMB")) + 1);
  const std::string ndl = "NDL=" + std::to_string(MA.size());
  for (size_t at = 0; (at = head.find("NDL=121", at)) != std::string::npos; at += ndl.size())
    head.replace(at, 7, ndl);
  std::string rows;
  char b[200];
  for (size_t i = 0; i < MA.size(); ++i) {
    std::snprintf(b, sizeof b, "%12.4f %.10f 0 0 0 0 1 %zu\n", MA[i], I[i], i + 1);
    rows += b;
  }
  const std::string path = Dir + "/" + Name + ".txt";
  std::ofstream(path, std::ios::binary) << head << rows << "=====\n";
  return path;
}

// The cells of the first row of an unno-table run (blank cells included, the blanks that pad a
// cell dropped).
std::map<std::string, std::string> FirstRow(const std::string& Out) {
  std::map<std::string, std::string> cell;
  const size_t at = Out.find("\nrow ");
  if (at == std::string::npos) return cell;
  std::istringstream w(Out.substr(at + 5, Out.find('\n', at + 1) - at - 5));
  for (std::string t; w >> t;)
    if (const size_t eq = t.find('='); eq != std::string::npos) {
      std::string v = t.substr(eq + 1);
      v.erase(std::remove(v.begin(), v.end(), '_'), v.end());
      cell[t.substr(0, eq)] = v;
    }
  return cell;
}

// The depth, bisector and nine-level groups stay on the profile's grid: a symmetric line 80 %
// deep and 25 mA wide half a step past LAMB on a 15 mA grid (its refined bottom below the deepest
// point), a 4-point profile beside a near-duplicate point, and a 5-point grid from -48 to 45 mA
// short of the continuum (a line 100 mA wide, 30 mA red of LAMB). The bisector read 1960.84 and
// 90502.88 mA for 7.5 (the wing walk past the core), the bottom 202 % for 39, and the nine bands
// up to 564 mA off LAMB.
TEST(MeasureJourney, UnnoTableDepthAndBisectorsStayOnTheGrid) {
  testsupport::TempDir tmp;
  const std::string deep =
      testsupport::SourceRoot() + "/tests/data/synth/unno_bisector_deep_line_between_points.txt";
  TRun r = testsupport::RunBatch("unno-table --groups b,D,b9 '" + deep + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("ERROR LAM="), std::string::npos) << r.out;
  auto c = FirstRow(r.out);
  for (const char* b : {"biLC", "biLD", "biL5", "biL1", "biLR", "biLL"})
    EXPECT_NEAR(ValRealOr0(c[b]), 7.5, 15) << b << " " << c[b];
  for (int k = 1; k <= 9; ++k)
    EXPECT_NEAR(ValRealOr0(c["bi" + std::to_string(k)]), 6302.5011, 0.015) << k;
  EXPECT_EQ(c["dMax"], "72.735108");
  EXPECT_LE(ValRealOr0(c["d0"]), ValRealOr0(c["dMax"]));

  r = testsupport::RunBatch("unno-table --groups D '" +
                            ProfileFile(tmp.str(), "four", {-200, 0, 200, 200.78},
                                        {0.941, 0.610, 1.012, 1.051}) + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  c = FirstRow(r.out);
  EXPECT_GE(ValRealOr0(c["dMax"]), 39 - 1e-6) << r.out;
  EXPECT_LE(ValRealOr0(c["dMax"]), 39 + 40.2) << r.out;
  EXPECT_LE(ValRealOr0(c["d0"]), ValRealOr0(c["dMax"])) << r.out;

  std::vector<double> ma, in;
  for (const double x : {-48.0, -24.75, -1.5, 21.75, 45.0}) {
    ma.push_back(x);
    in.push_back(1 - 0.8 * std::exp(-std::pow((x - 30) / 100, 2)));
  }
  r = testsupport::RunBatch("unno-table --groups b9 '" + ProfileFile(tmp.str(), "five", ma, in) +
                            "'");
  ASSERT_EQ(r.status, 0) << r.out;
  c = FirstRow(r.out);
  int blank = 0;
  for (int k = 1; k <= 9; ++k) {
    const std::string& b = c["bi" + std::to_string(k)];
    if (b.empty()) {
      ++blank;
      continue;
    }
    EXPECT_GE(ValRealOr0(b), 6302.4936 - 0.048) << k << " " << b;
    EXPECT_LE(ValRealOr0(b), 6302.4936 + 0.045) << k << " " << b;
  }
  EXPECT_GT(blank, 0) << r.out;
}

// "#RUN PMOD1" inside a run: the keeper's report comes back once with the run's text results
// (the run is a job; the editor belongs to the window's thread).
// A result file of one full Stokes profile at the offsets MA (mA from LAMB), with the head of the
// fixture of 64 points: a line Depth deep and 50 mA wide centred Centre mA past LAMB, Q even and V
// odd about its centre.
std::string LineFile(const std::string& Dir, const std::string& Name, const std::vector<double>& MA,
                     double Centre, double Depth) {
  const std::string fixture =
      testsupport::ReadFile(testsupport::SourceRoot() + "/tests/data/synth/unno_no_grid_point_at_lamb.txt");
  std::string head = fixture.substr(0, fixture.find('\n', fixture.find(" D_LAMB")) + 1);
  const std::string ndl = "NDL=" + std::to_string(MA.size());
  for (size_t at = 0; (at = head.find("NDL=64", at)) != std::string::npos; at += ndl.size())
    head.replace(at, 6, ndl);
  std::string rows;
  char b[200];
  for (size_t i = 0; i < MA.size(); ++i) {
    const double t = (MA[i] - Centre) / 50, g = std::exp(-t * t);
    const double q = 0.03 * (1 - 2 * t * t) * g;
    std::snprintf(b, sizeof b, "%10.4f %.10f %.10f %.10f %.10f %.10f 1 %zu\n", MA[i],
                  1 - Depth * g, q, 0.0, 0.08 * t * g, std::fabs(q), i + 1);
    rows += b;
  }
  const std::string path = Dir + "/" + Name + ".txt";
  std::ofstream(path, std::ios::binary) << head << rows << "=====\n";
  return path;
}

// What a group cannot measure is a blank cell with its warning, never a 0 that reads as a
// measurement (LIpV 0.000000, MV1 0, GM 90, biLC 0.000000 = LAMB) nor a crossing on a lobe's
// flank (LVz -75.30 for a line at +8.08 mA): the centres of gravity and the moments where no
// grid point lies at LAMB nor at the line centre; the zero crossing and the red lobe where V
// shows one lobe on the grid (the other cut off, or the line on the grid's first point); the
// bisector's points where no level has both wings (3 points from +12.9 to +43.2 mA) or none
// reaches half the depth (a line 3 % deep). A line on a grid point at LAMB measures every cell.
TEST(MeasureJourney, UnnoTableLeavesWhatAGroupCannotMeasureBlank) {
  testsupport::TempDir tmp;
  const std::string synth = testsupport::SourceRoot() + "/tests/data/synth/";
  std::vector<double> even;
  for (int i = 0; i <= 40; ++i) even.push_back(-200 + 10 * i);
  std::vector<double> fromLine;  // the line on the first point
  for (int i = 0; i <= 40; ++i) fromLine.push_back(-40 + 10 * i);
  const std::vector<const char*> moments = {"MV1", "ML", "Biv", "Bqu", "XI", "GM(M)", "MVa",
                                            "MQUa", "MI1", "MV2", "MQ1", "MQ2", "MU2"};
  const std::vector<const char*> bisector = {"biLC", "biLD", "biL5", "biL1",
                                             "biLR", "biLL", "biRIR", "biRIL"};
  struct TCase {
    std::string What, File, Groups;
    std::vector<const char*> Blank, Numbers;
    std::vector<std::string> Warnings;
  };
  std::vector<TCase> cases = {
      {"no grid point at LAMB", synth + "unno_no_grid_point_at_lamb.txt", "M,L",
       {"LIpV", "LImV", "LIV"}, {"LVz", "LVgrav", "LQmax", "LVmax"},
       {"dl_IpV нач.длина волны профиля задана неверно", "dl_ImV нач.длина волны",
        "VMoment1 нач.длина волны", "IMoment1 нач.длина волны"}},
      {"V one lobe on the grid", synth + "unno_v_one_lobe_on_grid.txt", "L", {"LVz", "LVgrav"},
       {"LQmax", "LVmax"}, {"UNNO.VZeroCross - на сетке виден только один лепесток V FE6301"}},
      {"the line on the grid's first point", LineFile(tmp.str(), "first", fromLine, -40, 0.6), "L",
       {"LVz", "LVgrav"}, {"LQmax"}, {"только один лепесток V"}},
      {"3 points from +12.9 to +43.2 mA", LineFile(tmp.str(), "three", {12.9, 28.05, 43.2}, 20, 0.6),
       "b", bisector, {}, {"UNNO.BisecPoints - нет уровня (с 5-го), на котором найдены оба крыла"}},
      {"a line 3 % deep", LineFile(tmp.str(), "shallow", even, 0, 0.03), "b", {"biLD", "biL5"},
       {"biLC", "biL1", "biLR", "biLL", "biRIR", "biRIL"},
       {"UNNO.BisecPoints - ниже первого уровня нет уровней с обоими крыльями"}},
      {"a line on a grid point at LAMB", LineFile(tmp.str(), "centred", even, 0, 0.6), "M,L,b", {},
       {"LIpV", "LImV", "LIV", "LVz", "LVgrav"}, {}}};
  cases[0].Blank.insert(cases[0].Blank.end(), moments.begin(), moments.end());
  // the fields of the moments divide by the Zeeman factor: the file's line has no Lande factor
  for (const char* m : moments)
    (std::string(m) == "Biv" || std::string(m) == "Bqu" ? cases.back().Blank : cases.back().Numbers)
        .push_back(m);
  cases.back().Numbers.insert(cases.back().Numbers.end(), bisector.begin(), bisector.end());
  for (const TCase& c : cases) {
    const TRun r = testsupport::RunBatch("unno-table --groups " + c.Groups + " '" + c.File + "'");
    ASSERT_EQ(r.status, 0) << c.What << "\n" << r.out;
    auto cell = FirstRow(r.out);
    for (const char* name : c.Blank) {
      ASSERT_EQ(cell.count(name), 1u) << c.What << " " << name << "\n" << r.out;
      EXPECT_EQ(cell[name], "") << c.What << " " << name;
    }
    for (const char* name : c.Numbers) {
      int32_t code = 1;
      if (!cell[name].empty()) ValRealCode(cell[name], code);
      EXPECT_EQ(code, 0) << c.What << " " << name << " '" << cell[name] << "'";
    }
    for (const std::string& w : c.Warnings)
      EXPECT_NE(r.out.find(w), std::string::npos) << c.What << ": " << w << "\n" << r.out;
    if (c.Warnings.empty()) {
      EXPECT_NE(r.out.find("предупреждений: 0"), std::string::npos) << c.What << "\n" << r.out;
    }
  }
}

// WH's warning names why a wing is missing: noisy lines 60-75 % deep whose wing ends fall by
// noise are refused by the wing search, and the warning says so (it said the level was not
// reached, though the lines reach it); a line too shallow for the level is told the level is not
// reached. The width and dLam are blank, d(w) is not.
TEST(MeasureJourney, UnnoTableWidthWarningNamesWhyAWingIsMissing) {
  const std::string dir = testsupport::SourceRoot() + "/tests/data/synth/";
  struct TCase {
    const char *File, *Says, *Not;
  };
  for (const TCase& c :
       {TCase{"unno_wh_noisy_wing_end_falls",
              "левое крыло отвергнуто поиском крыла (глубина профиля НЕ убывает в крыло) FE6302 из "
              "расчета unno_wh_noisy_wing_end_falls",
              "не достигнут"},
        TCase{"unno_wh_level_not_reached",
              "не достигнут на обоих крыльях FE6302 из расчета unno_wh_level_not_reached",
              "отвергнут"}}) {
    const TRun r = testsupport::RunBatch("unno-table --groups WH '" + dir + c.File + ".txt'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(std::string("UNNO.WidthAt - уровень d(w)=50.00")), std::string::npos)
        << c.File << "\n" << r.out;
    EXPECT_NE(r.out.find(c.Says), std::string::npos) << c.File << "\n" << r.out;
    EXPECT_EQ(r.out.find(c.Not), std::string::npos) << c.File << "\n" << r.out;
    auto cell = FirstRow(r.out);
    EXPECT_EQ(cell["width"], "") << c.File;
    EXPECT_EQ(cell["dLam"], "") << c.File;
    EXPECT_NE(cell["d(w)"], "") << c.File;
  }
}

TEST(MeasureJourney, Pmod1ReportComesBackWithTheTextResults) {
  TProject p;
  std::ofstream(p.dir + "/ONE/pm1.DAT")
      << "#MOD T HSRA=#\n#MOD_ROOT APP #\n#MOD_DIR MODS #\n#LIN FE6302 #\n#RUN PMOD1 #\n";
  const TRun r = p.Run("pm1");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string head = "Отчет хранителя векторов для модели HSRA";
  const size_t at = r.out.find(head);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(head, at + 1), std::string::npos) << r.out;
}

// The central depth where the line is and the values between uneven points, on the shared
// fault files through the harness. d0 is the depth of a grid point around the line's centre:
// a 70 % line on a grid reaching 416 mA to the blue and 172 to the red (points at -8 and +4 mA),
// a window cut 30 mA before the centre (on the third point), a hole beside the core (the deepest
// point at -15 mA), a deep line between two equal points. The area under I halved at the grid's
// middle: d0 read 0.00077637, 6.32, 5.0E-08 and 43.58. RI between uneven points 9.19 mA to the
// blue and 7.45 to the red of a 34 % bottom reads the line (0.33777), not the point at +7.45 mA
// (0.3557576164); across the hole it stays nearer the line's 0.476 than the spline's 0.281.
TEST(MeasureJourney, UnnoTableCentralDepthAndValuesBetweenPointsFollowTheLine) {
  const std::string dir = testsupport::SourceRoot() + "/tests/data/synth/";
  struct TCase {
    const char* File;
    double Lo, Hi;  // the depths (%) of the grid points around the line's centre
  };
  for (const TCase& c : {TCase{"unno_d0_window_longer_to_the_blue", 67.82224943, 69.44909287},
                         TCase{"unno_bottom_centre_on_third_point", 60, 60},
                         TCase{"unno_bottom_wide_step_beside_core", 0, 56.85593215},
                         TCase{"unno_bisector_deep_line_between_points", 69.495804, 69.495804}}) {
    const TRun r = testsupport::RunBatch("unno-table --groups D '" + dir + c.File + ".txt'");
    ASSERT_EQ(r.status, 0) << r.out;
    auto cell = FirstRow(r.out);
    const double d0 = ValRealOr0(cell["d0"]);
    EXPECT_GE(d0, c.Lo - 1e-6) << c.File << "\n" << r.out;
    EXPECT_LE(d0, c.Hi + 1e-6) << c.File << "\n" << r.out;
    EXPECT_LE(d0, ValRealOr0(cell["dMax"]) + 1e-6) << c.File;  // as printed
    EXPECT_EQ(r.out.find("UNNO.GetD0.Err"), std::string::npos) << r.out;
  }
  // RI on clean lines between uneven points no farther from the line than the plain spline: a
  // peak of a two-component line beside two near-duplicate points at the grid's end (the guard
  // read 0.756340165, their change taken for a wall), a 38 % bottom whose guard read the nearer
  // point 0.3835791067; under-sampled cores between points, held at the walls: a 46 % blend
  // 13.7 mA wide beside a 10 mA step (0.666165113), a 38 % line 34 mA wide with 31 mA steps and a
  // near-duplicate point (0.774360805); a few mA past a near-duplicate whose slope leads into a
  // blend's second dip, held at the points (0.4500439788, 0.718582038); a dip in the grid's last
  // step past a hump, held at the last point (0.557934560)
  struct TRi {
    const char* File;
    double Line, Spline;
    const char* DLam = "0";
  };
  for (const TRi& c : {TRi{"unno_ri_uneven_core_between_points", 0.33777, 0.3383618447},
                       TRi{"unno_ri_clean_near_duplicates_guard_farther", 0.761313551, 0.761097742},
                       TRi{"unno_ri_guard_farther_than_spline", 0.380836, 0.3815666699},
                       TRi{"unno_ri_core_in_a_wide_step", 0.71968622, 0.689418364},
                       TRi{"unno_ri_core_beside_a_near_duplicate", 0.626773267, 0.682062859},
                       TRi{"unno_ri_guard_beside_near_duplicate", 0.444915288, 0.4442037953,
                           "46.748368"},
                       TRi{"unno_ri_spline_past_a_near_duplicate", 0.69356362, 0.696813461,
                           "6.431086"},
                       TRi{"unno_ri_guard_hump_before_grid_end", 0.509726531, 0.529863471,
                           "192.835917"}}) {
    const TRun r = testsupport::RunBatch("unno-table --groups DD --dlam " + std::string(c.DLam) +
                                         " '" + dir + c.File + ".txt'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_LE(std::fabs(ValRealOr0(FirstRow(r.out)["RI"]) - c.Line),
              std::fabs(c.Spline - c.Line) + 1e-9)
        << c.File << "\n" << r.out;
  }
  TRun r = testsupport::RunBatch("unno-table --groups DD '" + dir +
                                 "unno_bottom_wide_step_beside_core.txt'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_LT(std::fabs(ValRealOr0(FirstRow(r.out)["RI"]) - 0.476), 0.476 - 0.2809635366) << r.out;
}

}  // namespace
