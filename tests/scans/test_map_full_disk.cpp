// The writers of the scan's own file on a real small disk filled to several levels and in a
// read-only folder (a map saved, the main header's cards rewritten): the file whole with the new
// map or cards, or a warning naming the file, the file as it was, and no copy left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "scans/cvFIOut.h"
#include "scans/cvFOOps.h"
#include "scans/cvLFIOut.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanInfo.h"
#include "scans/support/MapFiles.h"
#include "support/SinkRecorder.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const std::string& Dir) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(Dir)) n.insert(e.path().filename().string());
  n.erase(testsupport::kFillerName);
  return n;
}

// A writer of the own file: Write makes the change (false: said it failed), Done says whether the
// file holds it.
struct TOwnWriter {
  const char* Name;
  std::function<bool(const maptest::MapRoot&)> Write;
  std::function<bool(const maptest::MapRoot&)> Done;
};

bool HasMap(const maptest::MapRoot& R, const char* Name) {
  int64_t s = 0, e = 0;
  return foops::MapBlock(R.Own(), Name, s, e);
}

TStringList HeaderCards(const std::string& File) {
  TStringList cards;
  int32_t n = 0;
  GetFITSHead(File, 0, n, &cards);
  return cards;
}

const std::vector<TOwnWriter> kOwnWriters = {
    {"map save",
     [](const maptest::MapRoot&) { return maptest::MakeMap("X", 60, 50, maptest::Wave)->Save(); },
     [](const maptest::MapRoot& R) { return HasMap(R, "X") && HasMap(R, "CONT"); }},
    {"header cards",
     [](const maptest::MapRoot& R) {
       TStringList cards = HeaderCards(R.Own());
       std::string c = "TESTCARD=                    7 / written on a small disk";
       c.resize(80, ' ');
       cards.Insert(1, c);
       return RewriteMainHeader(R.Own(), cards, "test", "TESTCARD");
     },
     [](const maptest::MapRoot& R) {
       const TStringList cards = HeaderCards(R.Own());
       return cards.Count() > 1 && cards[1].rfind("TESTCARD", 0) == 0 && HasMap(R, "CONT");
     }},
};

TEST(MapFullDisk, EveryWriterLeavesTheFileAndNoCopy) {
  CORVESTA_IN_OWN_MOUNTS();
  const int64_t page = 4096;
  int64_t own = 0;
  for (const TOwnWriter& w : kOwnWriters) {
    for (int64_t level : {int64_t{0}, page, 4 * page, 16 * page, 64 * page}) {
      for (bool readOnly : {false, true}) {
        if (readOnly && level != 0) continue;
        SCOPED_TRACE(std::string(w.Name) + (readOnly ? " read-only" : " free ") +
                     std::to_string(level));
        maptest::MapRoot root;
        std::string why;
        if (!testsupport::MountSmallDisk(root.scan.OutFolder, 1 << 20, &why)) GTEST_SKIP() << why;
        ASSERT_TRUE(WriteMainHeader(root.scan, TScanMapStats{}));
        ASSERT_TRUE(maptest::MakeMap("CONT", 30, 20, maptest::Wave)->Save());
        const std::string earlier = testsupport::ReadFile(root.Own());
        own = static_cast<int64_t>(earlier.size());
        if (readOnly)
          ASSERT_TRUE(testsupport::RemountReadOnly(root.scan.OutFolder));
        else
          ASSERT_GE(testsupport::FillLeaving(root.scan.OutFolder, level), 0);
        const std::set<std::string> before = Entries(root.scan.OutFolder);
        testsupport::SinkRecorder said;
        const bool written = w.Write(root);
        if (written) {
          EXPECT_FALSE(readOnly);
          EXPECT_TRUE(w.Done(root));
        } else {
          EXPECT_EQ(testsupport::ReadFile(root.Own()), earlier);
          EXPECT_TRUE(said.Has(root.scan.sFN)) << "the failure names no file";
        }
        EXPECT_EQ(Entries(root.scan.OutFolder), before) << "copies left behind";
        if (level == 64 * page) {
          EXPECT_TRUE(written);
        }
        LFIOReg().ClearAll();
        testsupport::UnmountSmallDisk(root.scan.OutFolder);
      }
    }
  }
  EXPECT_LT(own, 16 * page) << "the levels no longer cut the copy";
}

}  // namespace
