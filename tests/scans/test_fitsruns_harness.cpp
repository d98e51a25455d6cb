// The stages, the RUN queue and the erase through the harness on a copy of the demo data root,
// as a user without the window would run them: "CONT" and its marks, Ldxx at two levels, the
// stand-in stage, a cancelled run that leaves the file, a map erased from the middle of the file
// (the others keep their data, read back by astropy when it is installed), and bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "scans/cvFIOut.h"

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct TOut {
  int status = -1;
  std::string out;
};

TOut Batch(const std::string& Args) {
  TOut r;
  r.out = testsupport::RunShell(std::string(CORVESTA_BATCH) + " " + Args + " 2>&1", &r.status);
  return r;
}

bool Has(const TOut& R, const std::string& Part) { return R.out.find(Part) != std::string::npos; }

TEST(FitsRunHarness, StagesMarksCancelAndErase) {
  testsupport::TempDir dir;
  fs::copy(testsupport::SourceRoot() + "/data/FITS", dir.str(), fs::copy_options::recursive);
  const std::string scan = dir.str() + "/2019_06/20190622_164505";
  const std::string own = dir.str() + "/2019_06/20190622_1645/20190622_1645.fits";

  // a cancelled CONT starts no file
  TOut r = Batch("fits-run " + scan + " --cancel-after 5 CONT");
  EXPECT_EQ(r.status, 130) << r.out;
  EXPECT_FALSE(fs::exists(own));

  r = Batch("fits-run " + scan + " CONT");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "case CONT done\nsaved CONT CONT2 LCONT LCONT2\n")) << r.out;
  EXPECT_TRUE(Has(r, "marks CONT* LIV WIQUV ")) << r.out;

  r = Batch("fits-run " + scan + " --lcxx 0.3 1Ldxx");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, " LC301 LC302\n")) << r.out;
  EXPECT_TRUE(Has(r, "1Ldxx*")) << r.out;
  // a level whose maps the file holds already is not computed again
  r = Batch("fits-run " + scan + " --lcxx 0.3 1Ldxx");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "case 1Ldxx done\nsaved\n")) << r.out;

  r = Batch("fits-run " + scan + " 23_CB0*");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r, "case 23_CB0* stopped")) << r.out;

  const auto size = fs::file_size(own);
  r = Batch("fits-run " + scan + " --cancel-after 3 LIV");
  EXPECT_EQ(r.status, 130) << r.out;
  EXPECT_EQ(fs::file_size(own), size);

  // CONT2 from the middle: the maps after it keep their data and move up
  r = Batch("fits-erase --root " + dir.str() + " 20190622 164505 CONT2");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "maps of 20190622_164505: CONT#1 LCONT#2 LCONT2#3 ")) << r.out;
  if (testsupport::RunShell("python3 -c 'import astropy' 2>&1").empty()) {
    const std::string py =
        "python3 -c \"from astropy.io import fits; h=fits.open('" + own +
        "'); print(' '.join(x.name for x in h[1:])); print(int(h['LCONT2'].data.size))\"";
    const std::string out = testsupport::RunShell(py + " 2>&1");
    EXPECT_NE(out.find("CONT LCONT LCONT2 "), std::string::npos) << out;
    EXPECT_NE(out.find("\n1920"), std::string::npos) << out;
  }
  EXPECT_EQ(Batch("fits-erase --root " + dir.str() + " 20190622 164505 NOPE").status, 1);
  EXPECT_EQ(Batch("fits-run " + scan).status, 2);
}

// The maps of a session's own file by name: the values (big-endian float32) of each.
std::map<std::string, std::vector<float>> FileMaps(const std::string& File) {
  std::map<std::string, std::vector<float>> r;
  std::vector<TMapExt> dir;
  ReadMapDir(File, dir, nullptr, true);
  std::ifstream in(File, std::ios::binary);
  for (const TMapExt& e : dir) {
    std::vector<float>& v = r[e.Name];
    in.seekg(e.nbData0);
    for (int64_t k = 0; k < e.nbData / 4; ++k) {
      unsigned char b[4];
      in.read(reinterpret_cast<char*>(b), 4);
      const uint32_t u = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
      float f;
      std::memcpy(&f, &u, 4);
      v.push_back(f);
    }
  }
  return r;
}

// The RUN queue and the field stages in one process keep every map their stages make (a stage
// frees maps, and a map made after that may sit where a freed one was): the session's file holds
// the same maps as when each stage runs in a process of its own, with the same values (within
// 1e-3 of each map's largest value; constants pass through the file as float32). A second run of
// a stage in the same process saves its maps again.
TEST(FitsRunHarness, TheQueueInOneProcessKeepsEveryMap) {
  testsupport::TempDir one, apart;
  for (const auto* d : {&one, &apart})
    fs::copy(testsupport::SourceRoot() + "/data/FITS", d->str(), fs::copy_options::recursive);
  const std::string scan = "/2019_06/20190622_164505";
  const std::string own = "/2019_06/20190622_1645/20190622_1645.fits";

  TOut r = Batch("fits-run " + one.str() + scan + " RUN 7_IV 8_IV 7_IV");
  ASSERT_EQ(r.status, 0) << r.out;
  // the second 7_IV saves what the first saved
  const size_t first = r.out.find("case 7_IV done\nsaved ");
  const size_t second = r.out.find("case 7_IV done\nsaved ", first + 1);
  ASSERT_NE(second, std::string::npos) << r.out;
  auto line = [&](size_t At) { return r.out.substr(At, r.out.find('\n', r.out.find("saved", At)) - At); };
  EXPECT_EQ(line(first), line(second));
  EXPECT_NE(line(first).find(" B1IV1 B2IV1 B1IV2 B2IV2 "), std::string::npos) << line(first);

  for (const char* c : {"CONT", "LIV", "WIQUV", "3_LW(b,r)", "KVI", "23_CB0", "3.5_List", "BML",
                        "7_IV", "8_IV"}) {
    TOut a = Batch("fits-run " + apart.str() + scan + " '" + c + "'");
    ASSERT_EQ(a.status, 0) << c << "\n" << a.out;
  }
  const auto got = FileMaps(one.str() + own);
  const auto want = FileMaps(apart.str() + own);
  std::string gotNames, wantNames;
  for (const auto& [n, v] : got) gotNames += n + " ";
  for (const auto& [n, v] : want) wantNames += n + " ";
  EXPECT_EQ(gotNames, wantNames);
  EXPECT_GT(want.size(), 60u) << wantNames;
  for (const auto& [n, w] : want) {
    auto g = got.find(n);
    if (g == got.end()) continue;
    ASSERT_EQ(g->second.size(), w.size()) << n;
    float big = 0;
    for (float x : w) big = std::max(big, std::fabs(x));
    size_t off = 0;
    for (size_t k = 0; k < w.size(); ++k)
      if (!(std::fabs(g->second[k] - w[k]) <= 1e-3f * big) && !(std::isnan(w[k]) && std::isnan(g->second[k])))
        ++off;
    EXPECT_EQ(off, 0u) << n << ": " << off << " of " << w.size() << " values differ";
  }
}

// A case that stops is never reported done: its report says "не выполнено", its case line
// "stopped", the status is 1. Stopped by the session constants without the maps they read, and
// by a save the read-only own file refused after "LFIO" (the loaded maps said to stay, the file
// byte for byte as it was).
TEST(FitsRunHarness, AStoppedCaseIsNeverReportedDone) {
  testsupport::TempDir dir;
  fs::copy(testsupport::SourceRoot() + "/data/FITS", dir.str(), fs::copy_options::recursive);
  const std::string scan = dir.str() + "/2019_06/20190622_164505";
  const std::string own = dir.str() + "/2019_06/20190622_1645/20190622_1645.fits";
  auto bytes = [&] {
    std::ifstream f(own, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  struct TCase {
    const char* Args;
    const char* Case;
    const char* Said;  // a warning the stop gives ("" none to check)
  };
  const TCase cases[] = {
      {"23_CB0", "23_CB0", ""},
      {"LFIO CONT", "CONT", "Рассчитанные карты CONT, CONT2, LCONT, LCONT2 не записаны в файл - в "
                            "списке карт остались карты из файла"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    const bool readOnly = std::string(c.Case) == "CONT";
    if (readOnly) {
      ASSERT_EQ(Batch("fits-run " + scan + " CONT").status, 0);
      fs::permissions(own, fs::perms::owner_write, fs::perm_options::remove);
    }
    const std::string was = bytes();
    const TOut r = Batch("fits-run " + scan + " " + c.Args);
    if (readOnly) fs::permissions(own, fs::perms::owner_write, fs::perm_options::add);
    const std::string job = std::string("RUN ") + c.Case + " 20190622_164505: ";
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r, std::string("case ") + c.Case + " stopped\n")) << r.out;
    EXPECT_FALSE(Has(r, job + "выполнено")) << r.out;
    EXPECT_TRUE(Has(r, job + "не выполнено")) << r.out;
    EXPECT_TRUE(Has(r, c.Said)) << r.out;
    EXPECT_EQ(bytes(), was);
  }
}

// An unknown case is a bad argument: its text named, the usage printed, nothing run.
// The demo scan holds four pixels without a line (its truth file: iX 1, iY 76 and iX 12, iY 2 flat,
// iX 2, iY 39 and iX 21, iY 4 empty). The stages that meet them name them in their warnings, each
// pixel once per stage however often its fits fail.
TEST(FitsRunHarness, StageWarningsNameTheFlatPixelsOnceEach) {
  testsupport::TempDir dir;
  fs::copy(testsupport::SourceRoot() + "/data/FITS", dir.str(), fs::copy_options::recursive);
  const std::string scan = dir.str() + "/2019_06/20190622_164505";
  const TOut r =
      Batch("fits-run " + scan + " CONT LIV '3_LW(b,r)' 4_DFull 5_D,H KVI 23_CB0 7_IV 8_IV");
  ASSERT_EQ(r.status, 0) << r.out;
  // each stage's output ends with its "case" line
  std::map<std::string, std::map<std::pair<int, int>, int>> named;
  std::string stage;
  size_t from = 0;
  for (size_t at = r.out.find("\ncase "); at != std::string::npos; at = r.out.find("\ncase ", at + 1)) {
    const std::string block = r.out.substr(from, at - from);
    const size_t e = r.out.find(' ', at + 6);
    stage = r.out.substr(at + 6, e - at - 6);
    for (const char* key : {"iX=", "ix="})
      for (size_t k = block.find(key); k != std::string::npos; k = block.find(key, k + 1)) {
        int x = -1, y = -1;
        if (std::sscanf(block.c_str() + k + 3, "%d iY=%d", &x, &y) == 2) ++named[stage][{x, y}];
      }
    from = at + 1;
  }
  const std::pair<int, int> flat1{1, 76}, flat2{12, 2}, empty1{2, 39}, empty2{21, 4};
  for (const auto& [st, pixels] : named)
    for (const auto& [p, n] : pixels)
      EXPECT_EQ(n, 1) << st << ": (" << p.first << ", " << p.second << ")\n" << r.out;
  for (const char* st : {"4_DFull", "5_D,H"})
    for (const auto& p : {flat1, flat2, empty1, empty2})
      EXPECT_EQ(named[st].count(p), 1u) << st << ": (" << p.first << ", " << p.second << ")\n" << r.out;
  for (const char* st : {"LIV", "7_IV", "8_IV"})
    for (const auto& p : {empty1, empty2})
      EXPECT_EQ(named[st].count(p), 1u) << st << ": (" << p.first << ", " << p.second << ")\n" << r.out;
}

TEST(FitsRunHarness, AnUnknownCaseIsABadArgument) {
  testsupport::TempDir dir;
  fs::copy(testsupport::SourceRoot() + "/data/FITS", dir.str(), fs::copy_options::recursive);
  const std::string scan = dir.str() + "/2019_06/20190622_164505";
  const TOut r = Batch("fits-run " + scan + " CONT NOSUCH");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_TRUE(Has(r, "CASE <NOSUCH>: Алгоритм <NOSUCH> не описан и не может быть запущен!")) << r.out;
  EXPECT_TRUE(Has(r, "usage: corvesta-batch fits-run ")) << r.out;
  EXPECT_FALSE(Has(r, "case CONT")) << r.out;
  EXPECT_FALSE(fs::exists(dir.str() + "/2019_06/20190622_1645/20190622_1645.fits"));
}

}  // namespace
