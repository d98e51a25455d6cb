// A scan: linking and its names, the header and data jobs (progress, cancel, batched warnings,
// failed files), the wavelength scale of a reversed axis, the continuum smoothing cache, and the
// generator's repeatability.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/cvArr.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvStrList.h"
#include "scans/cvFITS.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanServices.h"
#include "support/SinkRecorder.h"
#include "support/TestSupport.h"
#include "tools/scangen/cvScanGen.h"

namespace fs = std::filesystem;

namespace {

// Reads a whole file in binary, so comparisons are byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string Slurp(const fs::path& P) {
  std::ifstream f(P, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// directory_iterator gives no fixed order, so the paths are sorted. The tests rely on this: index
// k here must be the same file as Files[k] of the linked scan, and the time in each name makes
// name order time order.
std::vector<fs::path> FitsFiles(const std::string& Folder) {
  std::vector<fs::path> r;
  for (const auto& e : fs::directory_iterator(Folder))
    if (e.path().extension() == ".fits") r.push_back(e.path());
  std::sort(r.begin(), r.end());
  return r;
}

class ScanTest : public ::testing::Test {
 protected:
  // Scan services are shared by the whole process, so each test starts from a reset. A DataRoot
  // hook as in SecondCallsAndFileIndices refers to its own fixture's folder and must not serve a
  // later test.
  void SetUp() override { ResetScanServices(); }
  testsupport::TempDir root;
  testsupport::SinkRecorder rec;

  std::string Gen(TScanGenOptions O) { return GenerateScan(root.str(), O); }
  static TScanGenOptions Small(int Files = 4, int NY = 8) {
    TScanGenOptions o;
    o.Files = Files;
    o.NY = NY;
    return o;
  }
  // True only if the job ran through and the scan then carries bit 1, the mark of loaded headers.
  // Cancellation tests call RunJob themselves, because there a false result is expected.
  bool Headers(TLFITS& S, TJob& J) {
    return RunJob(J, [&](TJob& j) { S.LoadHeaders(j); }) && S.Bit(1);
  }
};

TEST_F(ScanTest, LinkNamesTheOutputFolderAndFiles) {
  const std::string folder = Gen(Small());
  TLFITS s;
  s.Link(folder);
  EXPECT_TRUE(s.Bit(0));
  // The output names come from the folder name 20190622_164505: year and month give the parent
  // folder, and the seconds are dropped from the subfolder and from sFN, while sFNME and sFNL21
  // keep them.
  EXPECT_EQ(s.OutFolder, root.str() + "/2019_06/20190622_1645");
  EXPECT_EQ(s.sFN, "20190622_1645.fits");
  EXPECT_EQ(s.sFNME, "20190622_164505.fits");
  EXPECT_EQ(s.sFNL21, "20190622_164505_L2.1.fits");
  EXPECT_EQ(s.nX, 4);
  EXPECT_EQ(s.RefnY, 8);
  // fNam counts from 0, so the four files are 0 to 3 and index 4 is the first one past the end. It
  // gives an empty name and a recorded error.
  EXPECT_EQ(s.fNam(4), "");
  EXPECT_TRUE(rec.Has("TLFITS.LoadHeaders ERR Not Found File N\"4"));

  // The same files under a folder name that does not end in a date and time: no output names can
  // be derived, so OutFolder becomes the marker "###" and sFN stays empty.
  const std::string odd = root.str() + "/scan_12345";
  fs::create_directories(odd);
  for (const auto& f : FitsFiles(folder)) fs::copy(f, odd + "/" + f.filename().string());
  TLFITS b;
  b.Link(odd);
  EXPECT_EQ(b.OutFolder, "###");
  EXPECT_TRUE(b.sFN.empty());
  EXPECT_TRUE(rec.Has("Path должен оканчиваться"_cp));
  TJob j;
  EXPECT_TRUE(Headers(b, j));  // a badly named scan still reads its headers
}

TEST_F(ScanTest, HeadersJobGivesTimesAcrossMidnightAndDopplerExtremes) {
  TScanGenOptions o = Small(10, 6);
  o.Midnight = true;
  TLFITS s;
  s.Link(Gen(o));
  TJob j;
  std::vector<int64_t> steps;
  j.OnProgress = [&](const TJobProgress& p) { steps.push_back(p.Done); };
  ASSERT_TRUE(Headers(s, j));
  // Ten files give eleven progress calls, one more than the number of files.
  EXPECT_EQ(steps.size(), 11u);
  ASSERT_EQ(s.Count(), 10);
  // T0 is in minutes of the day: 23:59:30 is 1439.5. The files are 5 s apart, so ten of them span
  // 9 * 5 = 45 s, or 0.75 minutes, and the last falls at 00:00:15.
  EXPECT_DOUBLE_EQ(s.T0, 23 * 60 + 59.5);
  EXPECT_NEAR(s.Duration, 45.0 / 60, 1e-9);
  // AXT counts from 1, so element 10 is the last file. Its clock time has restarted after midnight
  // and lies before T0, hence the negative value, although Duration above is corrected for the day
  // change.
  EXPECT_LT(s.AXT[10], 0);  // per-file times are not wrapped
  double mn = 1e9, mx = -1e9;
  for (const auto& f : s.Files) {
    mn = std::min(mn, f->DOP_RCV);
    mx = std::max(mx, f->DOP_RCV);
  }
  EXPECT_EQ(s.DopMin, mn);
  EXPECT_EQ(s.DopMax, mx);
  EXPECT_EQ(s.BytesCards, 80LL * s.Files[0]->nCards * 10);
  EXPECT_EQ(j.WarningCount(), 0);
}

TEST_F(ScanTest, CancelBetweenFilesLeavesTheScanLinked) {
  TLFITS s;
  s.Link(Gen(Small(6, 4)));
  TJob j;
  j.OnProgress = [&](const TJobProgress& p) {
    // The cancel comes from inside the progress callback, so it always lands at the same file and
    // the test needs no second thread or timing.
    if (p.Done == 3) j.Cancel();
  };
  RunJob(j, [&](TJob& job) { s.LoadHeaders(job); });
  EXPECT_EQ(j.State(), TJobState::Cancelled);
  // Headers are kept for the whole scan or not at all: the files already read are dropped and the
  // scan falls back to its linked step, from which a new job can load it again.
  EXPECT_EQ(s.kStep, 1);
  EXPECT_EQ(s.Count(), 0);
  TJob again;
  ASSERT_TRUE(Headers(s, again));
  EXPECT_EQ(s.Count(), 6);

  TJob load;
  load.OnProgress = [&](const TJobProgress& p) {
    if (p.Done == 2) load.Cancel();
  };
  RunJob(load, [&](TJob& job) { s.LoadData(job); });
  // Data follows the same rule: the cubes read before the cancel are released, so no file keeps
  // bit 2 and the byte total returns to 0.
  EXPECT_FALSE(s.Bit(2));
  for (const auto& f : s.Files) EXPECT_FALSE(f->Bit(2));
  EXPECT_EQ(s.BytesCubes, 0);
}

// The scan's byte totals count what its files hold, as a light-mode stage frees them again and
// again: a file's cards and cube are subtracted once, whatever is freed twice, and a cube read
// again counts again (the cards are not read again).
TEST_F(ScanTest, ByteTotalsCountWhatTheFilesHold) {
  TLFITS s;
  s.Link(Gen(Small(3, 4)));
  TJob h;
  ASSERT_TRUE(Headers(s, h));
  ASSERT_EQ(s.Count(), 3);
  TFITS& a = *s.Files[0];
  TFITS& b = *s.Files[1];
  const int64_t ca = 80LL * a.nCards, cb = 80LL * b.nCards, all = s.BytesCards;
  // The size of one file's cube: 2-byte samples with 112 points along the wavelength axis, 3584
  // bytes in all for NY = 4. Three loaded files therefore count 10752.
  const int64_t cube = 2LL * 112 * 4 * 4;
  ASSERT_GT(ca, 0);
  ASSERT_EQ(all, ca + cb + 80LL * s.Files[2]->nCards);
  // One row of the table: an action and the totals expected after it. The rows act on the same
  // scan one after another, so each expectation includes the effect of the rows above, and a row
  // cannot be moved or removed without recalculating those below.
  struct TStep {
    const char* What;
    std::function<void()> Do;
    int64_t Cards, Cubes;
  };
  const TStep steps[] = {
      {"cubes read", [&] { TJob j; ASSERT_TRUE(RunJob(j, [&](TJob& J) { s.LoadData(J); })); },
       all, 3 * cube},
      {"file 0 freed", [&] { a.FreeAll(); }, all - ca, 2 * cube},
      {"file 0 freed again", [&] { a.FreeAll(); }, all - ca, 2 * cube},
      {"file 0 cube freed again", [&] { a.FreeData(); }, all - ca, 2 * cube},
      {"file 0 cube read again", [&] { ASSERT_TRUE(a.LoadData()); }, all - ca, 3 * cube},
      {"file 0 freed a third time", [&] { a.FreeAll(); }, all - ca, 2 * cube},
      {"file 1 cube freed", [&] { b.FreeData(); }, all - ca, cube},
      {"file 1 freed", [&] { b.FreeAll(); }, all - ca - cb, cube},
      {"every file freed twice", [&] { for (int k = 0; k < 2; ++k) for (auto& f : s.Files) f->FreeAll(); },
       0, 0},
      {"file 1 cube read again", [&] { ASSERT_TRUE(b.LoadData()); }, 0, cube},
      {"every file freed again", [&] { for (auto& f : s.Files) f->FreeAll(); }, 0, 0},
  };
  for (const TStep& t : steps) {
    // An ASSERT that fails inside a step leaves only that step's lambda. The loop goes on, and
    // What tells which row's totals are off.
    t.Do();
    EXPECT_EQ(s.BytesCards, t.Cards) << t.What;
    EXPECT_EQ(s.BytesCubes, t.Cubes) << t.What;
  }
}

// A key missing in every file is one entry of the job's report, not one per file.
TEST_F(ScanTest, WarningsOfManyFilesAreOneEntry) {
  const std::string folder = Gen(Small(12, 4));
  for (const auto& f : FitsFiles(folder)) {
    std::string b = Slurp(f);
    // The new key has the same 8 characters as the old one, so the card stays 80 bytes long and
    // nothing after it shifts. If the key were not in the file, replace would throw on npos.
    b.replace(b.find("EXPTIME "), 8, "EXPTIMX ");
    testsupport::WriteFile(f.string(), b);
  }
  TLFITS s;
  s.Link(folder);
  TJob j;
  ASSERT_TRUE(Headers(s, j));
  int entries = 0;
  for (const auto& w : j.Warnings())
    if (w.Text.find("Key <EXPTIME> Not Found!") != std::string::npos) {
      // Counting the entries, rather than stopping at the first, is what shows that the twelve
      // files were merged. The suffix checked next must carry the full number of files.
      ++entries;
      EXPECT_NE(w.Text.find("(файлов: 12)"_cp), std::string::npos) << w.Text;
    }
  EXPECT_EQ(entries, 1);
}

TEST_F(ScanTest, FailedCubesAreReportedOnceAndOthersLoad) {
  const std::string folder = Gen(Small(5, 4));
  const auto files = FitsFiles(folder);
  // Keeps the 2880-byte header block and only 500 of the cube's 3584 bytes. The headers of files 1
  // and 3 still load, and the failure appears only when the data is read.
  for (int k : {1, 3}) fs::resize_file(files[static_cast<size_t>(k)], 2880 + 500);
  TLFITS s;
  s.Link(folder);
  TJob h;
  ASSERT_TRUE(Headers(s, h));
  TJob j;
  // Unreadable cubes do not fail the job: it completes, the scan gets bit 2, and the two files are
  // known only from the warning and from their own missing bit 2.
  ASSERT_TRUE(RunJob(j, [&](TJob& job) { s.LoadData(job); }));
  EXPECT_TRUE(s.Bit(2));
  int reports = 0;
  for (const auto& w : j.Warnings())
    if (w.Text.find("данные не загружены для 2 из 5"_cp) != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(s.Files[static_cast<size_t>(k)]->Bit(2), k != 1 && k != 3);
  EXPECT_EQ(s.BytesCubes, 3LL * 2 * 112 * 4 * 4);
}

// A file refused by its name (not "SP3D...") is named in the list of failed files, as a file
// whose cube could not be read is.
TEST_F(ScanTest, FileRefusedByNameIsNamedInTheFailedList) {
  const std::string folder = Gen(Small(3, 4));
  const auto files = FitsFiles(folder);
  fs::resize_file(files[1], 2880 + 500);
  std::string renamed = files[2].filename().string();
  // "XP3D" sorts after "SP3D", so the renamed file remains the third. Its headers must still load,
  // as the refusal under test concerns the data job.
  renamed.replace(0, 4, "XP3D");
  fs::rename(files[2], fs::path(folder) / renamed);
  TLFITS s;
  s.Link(folder);
  TJob h;
  ASSERT_TRUE(Headers(s, h));
  TJob j;
  ASSERT_TRUE(RunJob(j, [&](TJob& job) { s.LoadData(job); }));
  std::string report;
  for (const auto& w : j.Warnings())
    if (w.Text.find("данные не загружены для 2 из 3"_cp) != std::string::npos) report = w.Text;
  ASSERT_FALSE(report.empty());
  // Each failed file stands on its own line after a CRLF. The checks that follow exclude a blank
  // line, which an empty name in the list would leave, and a line break at the end.
  EXPECT_NE(report.find("\r\n" + files[1].filename().string()), std::string::npos) << report;
  EXPECT_NE(report.find("\r\n" + renamed), std::string::npos) << report;
  EXPECT_EQ(report.find("\r\n\r\n"), std::string::npos) << report;
  EXPECT_NE(report.back(), '\n') << report;
}

TEST_F(ScanTest, ReversedAxisWithNormalDataIsFlippedInEveryFile) {
  TScanGenOptions o = Small(5, 12);
  o.NegCdelt = true;
  o.Noise = 15;
  TLFITS s;
  s.Link(Gen(o));
  // The flag is already set by Link, before any headers job, and must still be 1 after every file
  // has been flipped.
  EXPECT_EQ(s.Refs.LamFlag, 1);
  TJob j;
  ASSERT_TRUE(Headers(s, j));
  EXPECT_EQ(s.Refs.LamFlag, 1);
  for (const auto& f : s.Files) {
    EXPECT_GT(f->CDELT1, 0);
    EXPECT_EQ(f->CRVAL1, 6302.08);
    TARe lam;
    f->GetALam(lam);
    // The reference pixel is 56.5 and the step 0.021549, so pixel 1 lies 55.5 steps, or 1.1959695,
    // below 6302.08 and pixel 112 the same distance above. Element 1 is the first pixel.
    EXPECT_NEAR(lam[1], 6300.8840305, 1e-9);
    EXPECT_NEAR(lam[112], 6303.2759695, 1e-9);
  }
  EXPECT_EQ(j.WarningCount(), 0);
}

TEST_F(ScanTest, ContinuumSmoothingCacheIsBitIdentical) {
  TScanGenOptions o = Small(2, 16);
  o.Noise = 30;
  TLFITS s;
  s.Link(Gen(o));
  TJob j;
  ASSERT_TRUE(Headers(s, j));
  s.SetOptions(350, 350, 1.05, 60);
  TFITS& f = *s.Files[1];
  ASSERT_TRUE(f.LoadData());
  f.GetContAll();
  // A copy, because FreeCalc and the second GetContAll work on f.ACnt itself. FreeCalc has to come
  // before the second call so that the continuum is calculated anew with LiteralSmoothing set.
  const TARe cached = f.ACnt;
  f.FreeCalc();
  f.LiteralSmoothing = true;
  f.GetContAll();
  EXPECT_EQ(cached, f.ACnt);
  // Also fixes the starting point for the count below: with no message so far, the single one
  // found at the end belongs to the run with zero width.
  EXPECT_TRUE(rec.texts.empty());

  // no smoothing width: one warning for the slit, the unsmoothed maximum
  s.SetOptions(350, 350, 1.05, 0);
  f.FreeCalc();
  f.GetContAll();
  for (int y = 1; y <= 16; ++y) {
    TAIn I;
    // The column counts from 1, so element 0 is not a sample and the maximum starts at begin() +
    // 1. The factor 1.05 is the one given to SetOptions.
    ASSERT_TRUE(f.GetCol3(y, 1, I));
    EXPECT_EQ(f.ACnt[static_cast<size_t>(y)], *std::max_element(I.begin() + 1, I.end()) * 1.05);
  }
  ASSERT_EQ(rec.texts.size(), 1u);
  EXPECT_NE(rec.texts[0].find("lsmooth=0"), std::string::npos);
}

TEST(ScanGen, SameSeedSameBytes) {
  // Two different folders, so equal bytes also show that the output path does not enter the files.
  testsupport::TempDir a, b;
  TScanGenOptions o;
  o.Files = 3;
  o.NY = 5;
  o.Noise = 10;
  o.Seed = 42;
  o.Spbshft = 2;
  const std::string fa = GenerateScan(a.str(), o), fb = GenerateScan(b.str(), o);
  const auto la = FitsFiles(fa), lb = FitsFiles(fb);
  ASSERT_EQ(la.size(), 3u);
  for (size_t i = 0; i < la.size(); ++i) EXPECT_EQ(Slurp(la[i]), Slurp(lb[i]));
  EXPECT_EQ(Slurp(fs::path(fa) / "truth.txt"), Slurp(fs::path(fb) / "truth.txt"));
  // Noise is on, so another seed must change the data. Without this check a generator that ignored
  // its seed would pass.
  o.Seed = 43;
  testsupport::TempDir c;
  EXPECT_NE(Slurp(FitsFiles(GenerateScan(c.str(), o))[0]), Slurp(la[0]));
}

}  // namespace

namespace {

// The default data root is the user's folder; it gets a copy of the bundled scans once and the
// bundled folder is never written.
TEST(ScanRoot, UserFolderGetsTheBundledScansOnFirstUse) {
  testsupport::TempDir home, bundled;
  fs::create_directories(bundled.path() / "2019_06" / "s");
  testsupport::WriteFile((bundled.path() / "2019_06" / "s" / "a.fits").string(), "A");
  const char* old = std::getenv("XDG_DATA_HOME");
  // The value is copied before setenv, which may invalidate the pointer from getenv. Afterwards
  // old serves only to tell an unset variable from an empty one, so that the right state is
  // restored at the end.
  const std::string keep = old ? old : "";
  setenv("XDG_DATA_HOME", home.str().c_str(), 1);
  const std::string root = DefaultScanRoot(bundled.str());
  EXPECT_EQ(root, home.str() + "/Corvesta/FITS/");
  EXPECT_EQ(Slurp(root + "2019_06/s/a.fits"), "A");
  // Stands for a file the user has changed: the second call must find the root already filled and
  // leave it alone.
  testsupport::WriteFile(root + "2019_06/s/a.fits", "user's");
  DefaultScanRoot(bundled.str());
  EXPECT_EQ(Slurp(root + "2019_06/s/a.fits"), "user's");
  EXPECT_EQ(Slurp(bundled.path() / "2019_06" / "s" / "a.fits"), "A");
  // a process without the bundled folder (a tool, a bench) leaves an empty root: the next start
  // with the bundled folder fills it, and leaves no copy beside it
  fs::remove_all(home.path() / "Corvesta");
  EXPECT_EQ(DefaultScanRoot(""), root);
  EXPECT_TRUE(fs::is_directory(root));
  DefaultScanRoot(bundled.str());
  EXPECT_EQ(Slurp(root + "2019_06/s/a.fits"), "A");
  size_t entries = 0;
  // Adds 1 for each directory, so the total of 1 means FITS alone, with no temporary or second
  // copy next to it.
  for (const auto& e : fs::directory_iterator(home.path() / "Corvesta")) entries += e.is_directory();
  EXPECT_EQ(entries, 1u);
  if (old)
    setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace

namespace {

// Adds nothing to the fixture; it only gives the following tests a suite name of their own.
class ScanFilesTest : public ScanTest {};

TEST_F(ScanFilesTest, MainHeadersOfEarlierOutputAreRead) {
  TLFITS s;
  s.Link(Gen(Small(2, 4)));
  EXPECT_EQ(s.CB0, 0);
  // Holds CB0 and VW1 but no VW2, so the read must set the first two and leave VW2 at 0 without
  // failing.
  TStringList own{FITCardStr("SIMPLE", "T", ""), FITCardRF("CB0", 6, "", 1.25),
                  FITCardRF("VW1", 6, "", -0.5), FITEndCard()};
  fs::create_directories(s.OutFolder);
  WriteHeader(s.OutFolder + "/" + s.sFN, 0, own);
  TStringList me{FITCardStr("SIMPLE", "T", ""), FITCardI("NAXIS", 0, ""),
                 FITCardRF("XCEN", 6, "", -351.5), FITCardRF("SOLAR_RA", 6, "", 944.1),
                 FITCardQ("TSTART", "2019-06-22T16:45:05", ""), FITEndCard()};
  WriteHeader(s.OutFolder + "/" + s.sFNME, 0, me);
  s.ReadOwnMainHeader();
  EXPECT_EQ(s.CB0, 1.25);
  EXPECT_EQ(s.VW1, -0.5);
  EXPECT_EQ(s.VW2, 0);
  int32_t n = 0;
  int64_t bytes = 0;
  s.ReadMEMainHeader(n, bytes);
  // Six cards including END take 480 bytes, but a FITS header is padded to full blocks, hence 2880
  // bytes.
  EXPECT_EQ(n, 6);
  EXPECT_EQ(bytes, 2880);
  EXPECT_EQ(s.MEXCEN, -351.5);
  EXPECT_EQ(s.SOLAR_RA, 944.1);
  EXPECT_EQ(s.TSTART, "2019-06-22T16:45:05");
  EXPECT_TRUE(rec.Has("GetFITKeyR WARNING: Key <YCEN> Not Found!"));
}

TEST_F(ScanFilesTest, SecondCallsAndFileIndices) {
  const std::string folder = Gen(Small(3, 4));
  Scans().DataRoot.Install([&] { return root.str() + "/"; });
  EXPECT_EQ(ScanFolder("20190622_164505"), folder);
  // Index 2 is the third file, two steps of 5 s after 16:45:05. Index 7 is past the three files
  // and falls back to the first file's name.
  EXPECT_EQ(ScanFitsN("20190622_164505", 2), "SP3D20190622_164515.0C.fits");
  EXPECT_EQ(ScanFitsN("20190622_164505", 7), ScanFirstFits("20190622_164505"));
  TLFITS s;
  s.Link(folder);
  TJob h;
  ASSERT_TRUE(Headers(s, h));
  TJob again;
  ASSERT_TRUE(RunJob(again, [&](TJob& j) { s.LoadHeaders(j); }));
  // A total of 0 shows that the second job found the headers present and planned no work. A
  // repeated LoadData, in contrast, reports itself with two warnings, in the order checked below.
  EXPECT_EQ(again.LastProgress().Total, 0);  // nothing read again
  TJob d1, d2;
  RunJob(d1, [&](TJob& j) { s.LoadData(j); });
  RunJob(d2, [&](TJob& j) { s.LoadData(j); });
  ASSERT_EQ(d2.Warnings().size(), 2u);
  EXPECT_NE(d2.Warnings()[0].Text.find("LFITS.LoadData WARN!"), std::string::npos);
  EXPECT_EQ(d2.Warnings()[1].Text, "TLFITS.LoadData WARNING!\r\nData Already Loaded!!!");
}

}  // namespace

namespace {

// Noiseless generated profiles measured back: the continuum, the class of clean two-line
// profiles and their centres of gravity against the truth table; SPBSHFT halves and the decoding
// doubles back.
TEST_F(ScanFilesTest, GeneratedProfilesMeetTheirTruth) {
  TScanGenOptions o = Small(3, 20);
  o.Spbshft = 3;
  TLFITS s;
  s.Link(Gen(o));
  TJob h;
  ASSERT_TRUE(Headers(s, h));
  // A factor of 1.0 leaves the continuum unscaled, so ACnt can be compared directly with the
  // generator's Ic.
  s.SetOptions(350, 350, 1.0, 40);
  TFITS& f = *s.Files[1];
  ASSERT_TRUE(f.LoadData());
  f.GetContAll();
  // The result arrays are sized here before CalcCGravs0 is called directly on one file: 21
  // elements for slit pixels 1 to 20, with element 0 unused.
  f.AGRC1.assign(21, 0);
  f.AGRC2.assign(21, 0);
  f.AClass.assign(21, 0);
  f.CalcCGravs0();
  int clean = 0;
  for (int y = 1; y <= 20; ++y) {
    // The file index 1 must match Files[1] above, since the truth is calculated for that file and
    // slit pixel.
    const TGenPixel p = GenPixel(o, 1, y);
    // Kind 3 must give a continuum of exactly 0 and is not measured further. Other kinds above 1
    // have a continuum but must not be taken for class 5, the clean two-line profile.
    if (p.Kind == 3) {
      EXPECT_EQ(f.ACnt[static_cast<size_t>(y)], 0) << y;
      continue;
    }
    EXPECT_NEAR(f.ACnt[static_cast<size_t>(y)], p.Ic, 0.003 * p.Ic) << y;
    if (p.Kind > 1) {
      EXPECT_NE(f.AClass[static_cast<size_t>(y)], 5) << y;
      continue;
    }
    ASSERT_EQ(f.AClass[static_cast<size_t>(y)], 5) << y;
    ++clean;
    // The wavelength scale inverted, to compare in pixels: 6302.08 gives 56.5, and one step of
    // 0.021549 more gives 57.5. The tolerance of 0.25 pixel is about 0.0054 in wavelength.
    const double c1 = (p.Lam1 - 6302.08) / 0.021549 + 56.5,
                 c2 = (p.Lam2 - 6302.08) / 0.021549 + 56.5;
    EXPECT_NEAR(f.AGRC1[static_cast<size_t>(y)], c1, 0.25) << y;
    EXPECT_NEAR(f.AGRC2[static_cast<size_t>(y)], c2, 0.25) << y;
  }
  // Keeps the test from passing with hardly any centres compared: at least 15 of the 20 pixels
  // must be clean profiles.
  EXPECT_GE(clean, 15);
}

}  // namespace
