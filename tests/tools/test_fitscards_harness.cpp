// The harness's "fits-run" on the demo session: the own map file's main header carries the
// figures of the run (the continuum's extremes of its CONT map, the correction and the line
// windows it used), and the second session of the data, run after it, its own inversion file's
// times.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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

}  // namespace
