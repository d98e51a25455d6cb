// The measurement journey through the command-line harness, as a new user would try it: generate
// a scan with known lines and field, link it, set the options, load and measure it as a job, read
// one slit file's columns beside the truth; and a run cancelled between slit files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scans/cvScanOptions.h"
#include "support/TestSupport.h"
#include "tools/scangen/cvScanGen.h"

namespace {

int Batch(const std::string& Args, std::string& Out) {
  int status = -1;
  Out = testsupport::RunShell(std::string(CORVESTA_BATCH) + " " + Args + " 2>/dev/null", &status);
  return status;
}

std::vector<std::string> Lines(const std::string& S) {
  std::vector<std::string> r;
  std::istringstream ss(S);
  for (std::string l; std::getline(ss, l);) r.push_back(l);
  return r;
}

TEST(MeasureHarness, ColumnsFollowTheGeneratorsTruth) {
  testsupport::TempDir root;
  TScanGenOptions o;  // noise off
  o.Files = 6;
  o.NY = 40;
  const std::string scan = GenerateScan(root.str(), o);
  ASSERT_FALSE(scan.empty());
  std::string out;
  ASSERT_EQ(Batch("measure " + scan + " --opts 350 350 1.0 20 --file 3", out), 0) << out;
  int lines = 0, fields = 0;
  bool means = false, warned = false;
  for (const std::string& l : Lines(out)) {
    if (l.rfind("# scan bit3 ", 0) == 0) {
      EXPECT_EQ(l, "# scan bit3 1 files 1 1 1 1 1 1");
    }
    if (l.rfind("L5 means ", 0) == 0) {
      std::istringstream ss(l.substr(9));
      double m1 = 0, m2 = 0;
      ss >> m1 >> m2;
      EXPECT_NEAR(m1, 29.6, 1.0);
      EXPECT_NEAR(m2, 75.7, 1.0);
      means = true;
    }
    if (l.rfind("warning ", 0) == 0) warned = true;
    if (l.empty() || l[0] < '0' || l[0] > '9') continue;
    std::istringstream ss(l);
    int y = 0, kind = 0, cls = 0;
    double v[15];
    ss >> y >> kind >> cls;
    for (double& x : v) ss >> x;
    ASSERT_TRUE(ss) << l;
    for (double x : v) EXPECT_TRUE(std::isfinite(x)) << l;
    if (kind != 0 && kind != 1) continue;  // flat, zero and off-limb pixels: finite only
    ++lines;
    EXPECT_EQ(cls, 5) << l;
    EXPECT_NEAR(v[1], v[0], 0.02) << l;    // AGRC1
    EXPECT_NEAR(v[3], v[2], 0.02) << l;    // AGRC2
    EXPECT_NEAR(v[7], v[6], 0.01 * v[6]) << l;    // AW1 (continuum of the wings: 1 %)
    EXPECT_NEAR(v[9], v[8], 0.01 * v[8]) << l;    // AW2
    if (std::fabs(v[10]) > 200 && std::fabs(v[10]) < 1000) {
      ++fields;
      EXPECT_NEAR(v[11], v[10], 0.03 * std::fabs(v[10])) << l;  // AHM1
      EXPECT_NEAR(v[12], v[10], 0.03 * std::fabs(v[10])) << l;  // AHM2
    }
  }
  EXPECT_GT(lines, 30);
  EXPECT_GT(fields, 0);
  EXPECT_TRUE(means);
  EXPECT_TRUE(warned) << "the standing warnings are counted";
}

TEST(MeasureHarness, CancelBetweenFilesKeepsWholeFiles) {
  testsupport::TempDir root;
  TScanGenOptions o;
  o.Files = 5;
  o.NY = 10;
  const std::string scan = GenerateScan(root.str(), o);
  std::string out;
  EXPECT_EQ(Batch("measure " + scan + " --cancel-after 2", out), 130);
  EXPECT_NE(out.find("# scan bit3 0 files 1 1 0 0 0"), std::string::npos) << out;
}

// Without --opts the harness reads the scan with the FITS tab's line options as the tab starts.
TEST(MeasureHarness, TheFITSTabsLineOptionsUnlessTold) {
  testsupport::TempDir root;
  TScanGenOptions o;
  o.Files = 3;
  o.NY = 12;
  const std::string scan = GenerateScan(root.str(), o);
  ASSERT_FALSE(scan.empty());
  std::string tab;
  for (const std::string& t : FITSTabOptionTexts()) tab += " " + t;
  for (const std::string& cmd :
       {"measure " + scan + " --file 1", "mapruns " + scan + " cont0 lw"}) {
    std::string mine, told, other;
    ASSERT_EQ(Batch(cmd, mine), 0) << cmd << "\n" << mine;
    ASSERT_EQ(Batch(cmd + " --opts" + tab, told), 0) << cmd << "\n" << told;
    ASSERT_EQ(Batch(cmd + " --opts 350 350 1.05 20", other), 0) << cmd << "\n" << other;
    EXPECT_EQ(mine, told) << cmd;
    EXPECT_NE(mine, other) << cmd;
  }
}

// --opts takes what the FITS tab's fields take, by the tab's own reading: any number, ContSmooth 0
// ("not set yet") too, which the operation warns of and goes on; text that is no number is
// refused naming it.
TEST(MeasureHarness, OptsTakeWhatTheFITSTabsFieldsTake) {
  testsupport::TempDir root;
  TScanGenOptions o;
  o.Files = 2;
  o.NY = 6;
  const std::string scan = GenerateScan(root.str(), o);
  ASSERT_FALSE(scan.empty());
  struct TCase {
    const char* opts;
    int status;
    const char* says;  // in the output (standard output and error), "" for nothing in particular
  };
  const TCase cases[] = {
      {"350 350 1 0", 0, "lsmooth=0!!!"},
      {"0.5 20000 3 0.25", 0, ""},
      {" +350 350.0 1.05E0 1e2", 0, ""},
      {"350 350 1 abc", 2, "--opts SMOOTH <abc>: not a number"},
      {"350 '' 1 90", 2, "--opts W2 <>: not a number"},
      {"350 350 1,05 90", 2, "--opts KRC <1,05>: not a number"},
      // beyond an int, or no finite number: refused before the scan is read
      {"1e11 350 1 90", 2, "--opts W1 <1e11>: beyond -2147483647..2147483647"},
      {"-1e11 350 1 90", 2, "--opts W1 <-1e11>: beyond -2147483647..2147483647"},
      {"350 2147483648 1 90", 2, "--opts W2 <2147483648>: beyond -2147483647..2147483647"},
      {"350 350 1 -2147483648", 2, "--opts SMOOTH <-2147483648>: beyond"},
      {"nan 350 1 90", 2, "--opts W1 <nan>: not a number"},
      {"350 inf 1 90", 2, "--opts W2 <inf>: not a number"},
      {"350 350 -inf 90", 2, "--opts KRC <-inf>: not a number"},
      {"1e400 350 1 90", 2, "--opts W1 <1e400>: not a number"},
      // the largest taken
      {"2147483647 -2147483647 1 90", 0, "L5 means"},
  };
  for (const TCase& c : cases) {
    const testsupport::TBatchRun r =
        testsupport::RunBatch("measure " + scan + " --file 1 --opts " + c.opts);
    EXPECT_EQ(r.status, c.status) << c.opts << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.opts << "\n" << r.out;
    if (c.status == 0) {
      EXPECT_NE(r.out.find("L5 means"), std::string::npos) << c.opts << "\n" << r.out;
    }
  }
}

// The slit file printed must have been read: one whose header or cube could not be read ends
// with status 1 naming the file and what of it was not read, as "pixel" does; a sound file of the
// same scan is measured.
TEST(MeasureHarness, AnUnreadSlitFileIsNoResult) {
  namespace fs = std::filesystem;
  struct TCase {
    int64_t cut;  // the size file 1 is cut to (below 0: by that many bytes, past its padding)
    int file;
    int status;
    const char* says;
  };
  const TCase cases[] = {
      {100, 1, 1, ": header not read, its pixels cannot be used"},
      {-3000, 1, 1, ": cube not read, its pixels cannot be used"},
      {100, 0, 0, "L5 means"},
      {100, 2, 0, "L5 means"},
  };
  for (const TCase& c : cases) {
    testsupport::TempDir root;
    TScanGenOptions o;
    o.Files = 3;
    o.NY = 6;
    const std::string scan = GenerateScan(root.str(), o);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(scan))
      if (e.path().extension() == ".fits") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 3u);
    const int64_t size = static_cast<int64_t>(fs::file_size(files[1]));
    fs::resize_file(files[1], static_cast<uintmax_t>(c.cut < 0 ? size + c.cut : c.cut));
    const testsupport::TBatchRun r =
        testsupport::RunBatch("measure " + scan + " --file " + std::to_string(c.file));
    const std::string at = std::to_string(c.cut) + " file " + std::to_string(c.file);
    EXPECT_EQ(r.status, c.status) << at << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << at << "\n" << r.out;
    if (c.status != 0) {
      EXPECT_NE(r.out.find(files[1].filename().string() + c.says), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("L5 means"), std::string::npos) << at << "\n" << r.out;
    }
  }
}

}  // namespace
