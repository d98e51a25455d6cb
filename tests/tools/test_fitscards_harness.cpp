// The harness's "fits-run" on the demo session: the own map file's main header carries the
// figures of the run (the continuum's extremes of its CONT map, the correction and the line
// windows it used), and the second session of the data, run after it, its own inversion file's
// times. Every harness road that writes that header, each in a process of its own on a file
// made with options other than the defaults: each statistics card is what the road measured
// or stays as the file has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Trim(const std::string& S) {
  const size_t a = S.find_first_not_of(' '), b = S.find_last_not_of(' ');
  return a == std::string::npos ? "" : S.substr(a, b - a + 1);
}

// The cards of the header at byte Offset, up to END: key -> value (unquoted, trimmed).
std::map<std::string, std::string> Cards(const std::string& Bytes, size_t Offset = 0) {
  std::map<std::string, std::string> m;
  for (size_t at = Offset; at + 80 <= Bytes.size(); at += 80) {
    const std::string c = Bytes.substr(at, 80), key = Trim(c.substr(0, 8));
    if (key == "END") break;
    if (c.size() < 10 || c[8] != '=') continue;
    std::string v = c.substr(10);
    const bool quoted = Trim(v).rfind('\'', 0) == 0;
    if (quoted) {
      v = Trim(v).substr(1);
      v = v.substr(0, v.find('\''));
    } else {
      v = v.substr(0, v.find('/'));
    }
    m[key] = Trim(v);
  }
  return m;
}

// The header of the extension named Name (its EXTNAME), searched from the main header's end.
std::map<std::string, std::string> ExtCards(const std::string& Bytes, const std::string& Name) {
  for (size_t at = 5760; at + 2880 <= Bytes.size(); at += 80)
    if (Bytes.compare(at, 8, "XTENSION") == 0) {
      auto c = Cards(Bytes, at);
      if (c["EXTNAME"] == Name) return c;
    }
  return {};
}

double Num(const std::map<std::string, std::string>& C, const std::string& K) {
  auto it = C.find(K);
  return it == C.end() ? std::nan("") : std::stod(it->second);
}

TEST(FitsCardsHarness, FitsRunWritesTheRunsFiguresAndEachSessionsTimes) {
  testsupport::TempDir home;
  const std::string env = "XDG_DATA_HOME=" + home.str() + " ";
  const std::string fits = home.str() + "/Corvesta/FITS";
  fs::create_directories(home.str() + "/Corvesta");
  fs::copy(testsupport::SourceRoot() + "/data/FITS", fits, fs::copy_options::recursive);
  const auto r = testsupport::RunBatch(
      "fits-run '" + fits + "/2019_06/20190622_164505' --opts 320 340 1.05 90 CONT", env);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string own = testsupport::ReadFile(fits + "/2019_06/20190622_1645/20190622_1645.fits");
  auto c = Cards(own);
  auto cont = ExtCards(own, "CONT");
  ASSERT_FALSE(cont.empty());
  const double max = Num(cont, "VAL_MAX"), min = Num(cont, "VAL_MIN");
  ASSERT_GT(max, 1000);
  EXPECT_EQ(Num(c, "ICNT_MA"), std::nearbyint(max)) << max;
  EXPECT_EQ(Num(c, "ICNT_MI"), std::nearbyint(min)) << min;
  EXPECT_EQ(Num(c, "K_CONT"), 1.05);
  EXPECT_EQ(Num(c, "DL6301"), 320);
  EXPECT_EQ(Num(c, "DL6302"), 340);
  const auto me6 = Cards(testsupport::ReadFile(fits + "/2019_06/20190622_1645/20190622_164505.fits"));
  EXPECT_EQ(c["TSTART"], me6.at("TSTART"));
  // the July session
  const auto r7 = testsupport::RunBatch("fits-run '" + fits + "/2019_07/20190703_081000' CONT", env);
  ASSERT_EQ(r7.status, 0) << r7.out;
  const auto c7 = Cards(testsupport::ReadFile(fits + "/2019_07/20190703_0810/20190703_0810.fits"));
  const auto me7 = Cards(testsupport::ReadFile(fits + "/2019_07/20190703_0810/20190703_081000.fits"));
  EXPECT_EQ(c7.at("TSTART"), me7.at("TSTART"));
  EXPECT_EQ(c7.at("TEND"), me7.at("TEND"));
  EXPECT_EQ(c7.at("TSTART").substr(0, 10), "2019-07-03");
}

const char* const kStatKeys[] = {"CNT_H0", "CNT_MI",  "CNT_MA",   "HL_N_MA",  "HL_S_MA", "VL_R_MA",
                                 "VL_B_MA", "GC_1",   "GC_2",     "LC_1",     "LC_2",    "ICNT_MA",
                                 "ICNT_MI", "IVABS_MA", "VIABS_MA", "K_CONT", "DL6301",  "DL6302"};

// The number after Word in Out ("cont max 29961.26 ..."), NaN when missing.
double After(const std::string& Out, const std::string& Word) {
  const size_t p = Out.find(Word + " ");
  return p == std::string::npos ? std::nan("") : std::stod(Out.substr(p + Word.size() + 1));
}

TEST(FitsCardsHarness, EveryRoadWritesWhatItMeasuredAndLeavesTheRest) {
  testsupport::TempDir home;
  const std::string env = "XDG_DATA_HOME=" + home.str() + " ";
  const std::string fits = home.str() + "/Corvesta/FITS";
  fs::create_directories(home.str() + "/Corvesta");
  fs::copy(testsupport::SourceRoot() + "/data/FITS", fits, fs::copy_options::recursive);
  const std::string scan = "'" + fits + "/2019_06/20190622_164505'";
  const std::string ownPath = fits + "/2019_06/20190622_1645/20190622_1645.fits";
  // the file as the tab set to 300 / 320 / 1.03 / 90 leaves it, up to "23_CB0"
  const auto r = testsupport::RunBatch(
      "fits-run " + scan + " --opts 300 320 1.03 90 CONT LIV WIQUV '3_LW(b,r)' KVI 23_CB0", env);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string made = testsupport::ReadFile(ownPath);
  const auto made0 = Cards(made);
  ASSERT_EQ(Num(made0, "K_CONT"), 1.03);
  ASSERT_EQ(Num(made0, "DL6302"), 320);
  ASSERT_GT(Num(made0, "CNT_MA"), 0);
  using TWant = std::map<std::string, double>;
  // the CONT map of the file as the road left it: its extremes, and over CB0
  auto contMap = [&](TWant& W, const std::string& Own) {
    const auto c = ExtCards(Own, "CONT");
    W["ICNT_MA"] = std::nearbyint(Num(c, "VAL_MAX"));
    W["ICNT_MI"] = std::nearbyint(Num(c, "VAL_MIN"));
  };
  struct TRoad {
    std::string Args;
    // The cards the road measured, from its output and the file it left.
    std::function<void(const std::string& Out, const std::string& Own, TWant&)> Want;
    // The file's ICNT_MA, ICNT_MI set to 1 before the run (a card the road rewrites shows it).
    bool Stale = false;
  };
  // The file with the integer card Key's value replaced by V.
  auto withCard = [](std::string Bytes, const std::string& Key, int V) {
    for (size_t at = 0; at + 80 <= 5760; at += 80)
      if (Trim(Bytes.substr(at, 8)) == Key) {
        const std::string v = std::to_string(V);
        Bytes.replace(at + 10, 20, std::string(20 - v.size(), ' ') + v);
      }
    return Bytes;
  };
  const TRoad roads[] = {
      {"fits-run " + scan + " LIV", nullptr},
      {"fits-run " + scan + " RUN", nullptr},
      {"fits-run " + scan + " CONT",
       [&](const std::string&, const std::string& Own, TWant& W) {
         contMap(W, Own);
         W["K_CONT"] = 1;
         W["DL6301"] = W["DL6302"] = 350;
       }},
      {"fits-run " + scan + " 23_CB0",
       [&](const std::string&, const std::string& Own, TWant& W) {
         const double cb0 = Num(Cards(Own), "CB0");
         const auto c = ExtCards(Own, "CONT");
         W = {{"CNT_H0", cb0}, {"CNT_MA", Num(c, "VAL_MAX") / cb0},
              {"CNT_MI", Num(c, "VAL_MIN") / cb0}};
       }},
      {"fits-stats 20190622 164505 cb0",
       [&](const std::string& Out, const std::string& Own, TWant& W) {
         const double cb0 = After(Out.substr(std::min(Out.find("\nCB0 "), Out.size())), "CB0");
         const auto c = ExtCards(Own, "CONT");
         W = {{"CNT_H0", cb0}, {"CNT_MA", Num(c, "VAL_MAX") / cb0},
              {"CNT_MI", Num(c, "VAL_MIN") / cb0}};
       }},
      {"fits-stats 20190622 164505 summary", nullptr},
      {"fits-stats 20190622 164505 bml", nullptr},
      // the scan statistics without the slit files measured, then over every slit file measured
      // with options other than the file's: nothing of the continuum
      {"mapruns " + scan + " bigcalc2", nullptr},
      {"mapruns " + scan + " loadrow bigcalc2", nullptr},
      // over every slit file measured with the file's options: their extremes
      {"mapruns " + scan + " --opts 300 320 1.03 90 loadrow bigcalc2",
       [&](const std::string& Out, const std::string&, TWant& W) {
         const std::string line = Out.substr(std::min(Out.find("cont max"), Out.size()));
         W["ICNT_MA"] = std::nearbyint(After(line, "cont max"));
         W["ICNT_MI"] = std::nearbyint(After(line, " min"));
       },
       true},
      // the continuum after LIV, which measures from the mean of CONT and CONT2: the extremes of
      // the continuum measured (the CONT map's), never of that mean
      {"mapruns " + scan + " --opts 300 320 1.03 90 cont0 liv bigcalc2",
       [&](const std::string& Out, const std::string&, TWant& W) {
         const std::string line = Out.substr(std::min(Out.find("map CONT <"), Out.size()));
         W["ICNT_MA"] = std::nearbyint(After(line, "max"));
         W["ICNT_MI"] = std::nearbyint(After(line, "min"));
       },
       true},
      // the CONT map of the file read back unchanged and saved with other options: no card
      {"mapruns " + scan + " --opts 310 330 1.02 90 loadrow save", nullptr},
      // the CONT map made again and saved into the file: its extremes and its options
      {"mapruns " + scan + " --opts 310 330 1.02 90 cont0 save",
       [&](const std::string&, const std::string& Own, TWant& W) {
         contMap(W, Own);
         W["K_CONT"] = 1.02;
         W["DL6301"] = 310;
         W["DL6302"] = 330;
       }},
      // the file begun anew: the CONT map it writes with a link's options, nothing else measured
      {"maps-write 20190622_164505",
       [&](const std::string&, const std::string& Own, TWant& W) {
         contMap(W, Own);
         W["K_CONT"] = 1.05;
         W["DL6301"] = W["DL6302"] = 350;
         for (const char* k : kStatKeys)
           if (!W.count(k)) W[k] = 0;
       }},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.Args);
    const std::string start =
        road.Stale ? withCard(withCard(made, "ICNT_MA", 1), "ICNT_MI", 1) : made;
    const auto before = Cards(start);
    ASSERT_EQ(Num(before, "ICNT_MA"), road.Stale ? 1 : Num(made0, "ICNT_MA"));
    testsupport::WriteFile(ownPath, start);
    const auto run = testsupport::RunBatch(road.Args, env);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string own = testsupport::ReadFile(ownPath);
    const auto after = Cards(own);
    TWant want;
    if (road.Want) road.Want(run.out, own, want);
    for (const char* k : kStatKeys) {
      ASSERT_TRUE(after.count(k)) << k;
      if (!want.count(k)) {
        EXPECT_EQ(after.at(k), before.at(k)) << k;
      } else {
        const double w = want.at(k);
        ASSERT_FALSE(std::isnan(w)) << k << "\n" << run.out;
        EXPECT_NEAR(Num(after, k), w, 1e-6 * std::fabs(w) + (k[0] == 'I' ? 1 : 0)) << k;
      }
    }
  }
}

}  // namespace
