// The scan's own map file under the writers that keep a backup of it ("BAK"): the erase of maps,
// the main header, the header return and the block cut. At every step a writer takes on the disk
// (each rename and link, watched through the C library's own entries) the file is there, old or
// new; a child erasing maps over and over, killed at random moments, leaves the file whole, every
// backup whole with the old maps, and the next erase removes what the killed ones left.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "foundation/cvFile.h"
#include "platform/FileErr.h"
#include "scans/cvFIOut.h"
#include "scans/cvFOOps.h"
#include "scans/cvLFIOut.h"
#include "scans/cvSessions.h"
#include "scans/support/MapFiles.h"
#include "support/SinkRecorder.h"
#include "support/TestSupport.h"

namespace {

// Set by a test: a pause around every rename and link, and a look after each.
std::atomic<int> gSlowUs{0};
std::function<void()> gWatch;
std::atomic<int> gSteps{0};

void Step() {
  if (const int us = gSlowUs.load()) ::usleep(static_cast<useconds_t>(us));
  if (gWatch) {
    ++gSteps;
    gWatch();
  }
}

}  // namespace

namespace {
// The real call named Name, with the test's pause and look around it.
int Around(const char* Name, const char* From, const char* To) {
  using F = int (*)(const char*, const char*);
  const F real = reinterpret_cast<F>(::dlsym(RTLD_NEXT, Name));
  Step();
  const int r = real(From, To);
  const int e = errno;
  Step();
  errno = e;
  return r;
}
}  // namespace

// The program's renames and links pass through here (the library's own calls and the C++
// library's).
extern "C" int rename(const char* From, const char* To) noexcept {
  return Around("rename", From, To);
}

extern "C" int link(const char* From, const char* To) noexcept { return Around("link", From, To); }

namespace {

using maptest::kDa;
using maptest::kTi;
using maptest::MakeMap;

namespace fs = std::filesystem;

float RoundValue(int Round, int x, int y) { return static_cast<float>(Round + x + 2 * y); }

// The backups of the own file: "20190622_1645.NNNN".
std::vector<std::string> Backups(const maptest::MapRoot& R) {
  std::vector<std::string> b;
  for (const auto& e : fs::directory_iterator(R.scan.OutFolder)) {
    const std::string n = e.path().filename().string();
    if (n.size() == 18 && n.rfind("20190622_1645.", 0) == 0 &&
        n.find_first_not_of("0123456789", 14) == std::string::npos)
      b.push_back(e.path().string());
  }
  return b;
}

// Copies left by writers that did not end ("~" in the name).
std::vector<std::string> Leftovers(const maptest::MapRoot& R) {
  std::vector<std::string> l;
  for (const auto& e : fs::directory_iterator(R.scan.OutFolder))
    if (e.path().filename().string().find('~') != std::string::npos)
      l.push_back(e.path().filename().string());
  return l;
}

class MapBackups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteMainHeader(root.scan, TScanMapStats{}));
    ASSERT_TRUE(MakeMap("CONT", 30, 20, maptest::Wave)->Save());
    for (const auto& b : Backups(root)) fs::remove(b);
  }
  void TearDown() override {
    gWatch = nullptr;
    gSlowUs = 0;
    LFIOReg().ClearAll();
  }
  // X saved with the round's values, the own file's maps loaded, X erased (its backup kept).
  void SaveAndErase(int Round) {
    TLFIOut& reg = LFIOReg();
    reg.ClearAll();
    MakeMap("X", 40, 30, [Round](int x, int y) { return RoundValue(Round, x, y); })->Save();
    reg.LoadOwn(kDa, kTi, nullptr, true);
    if (TFIOut* x = reg.GetFIOutDT(kDa, kTi, "X")) foops::EraseMaps({x}, true);
  }
  maptest::MapRoot root;
};

// Every writer that keeps a backup of the own file: after each of its renames and links the
// file is there; at the end the file is new and its backup holds the old bytes.
TEST_F(MapBackups, TheOwnFileIsThereAtEveryStepOfEachWriter) {
  testsupport::SinkRecorder rec;
  const std::string own = root.Own();
  struct TWriter {
    const char* Name;
    std::function<void()> Prepare, Write;
  };
  const TWriter writers[] = {
      {"erase",
       [&] {
         ASSERT_TRUE(MakeMap("X", 40, 30, maptest::Wave)->Save());
         LFIOReg().ClearAll();
         ASSERT_TRUE(LFIOReg().LoadOwn(kDa, kTi, nullptr, true));
       },
       [&] { EXPECT_TRUE(foops::EraseMaps({LFIOReg().GetFIOutDT(kDa, kTi, "X")}, true)); }},
      {"main header", [] {}, [&] { EXPECT_TRUE(WriteMainHeader(root.scan, TScanMapStats{})); }},
      {"header return", [] {},
       [&] {
         std::vector<std::string> lines = sessions::HeaderText(own, 0);
         ASSERT_GT(lines.size(), 4u);
         lines.erase(lines.begin() + 3);  // a card less: a DUMMY card takes its place
         EXPECT_TRUE(sessions::HeaderReturn(lines, true));
       }},
      {"block cut", [] {}, [&] { FileCutBlock(own, 2880, 2880, true); }},
  };
  for (const TWriter& w : writers) {
    SCOPED_TRACE(w.Name);
    ASSERT_TRUE(MakeMap("CONT", 30, 20, maptest::Wave)->Save());
    w.Prepare();
    for (const auto& b : Backups(root)) fs::remove(b);
    for (const auto& b : fs::directory_iterator(root.scan.OutFolder))
      if (b.path().extension().string().rfind(".bak", 0) == 0) fs::remove(b.path());
    const std::string before = testsupport::ReadFile(own);
    int missing = 0;
    gSteps = 0;
    gWatch = [&] { missing += !platform::IsRegularFile(own); };
    rec.texts.clear();
    w.Write();
    gWatch = nullptr;
    EXPECT_GE(gSteps.load(), 2) << "the writer's renames were not seen";
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(rec.texts.empty()) << rec.texts.front();
    const std::string after = testsupport::ReadFile(own);
    EXPECT_NE(after, before);
    // the old bytes kept: "20190622_1645.0000", or the header return's ".bak"
    std::vector<std::string> kept = Backups(root);
    if (std::string(w.Name) == "header return") kept = {own + ".bak"};
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::path(kept[0]).filename().string(),
              std::string(w.Name) == "header return" ? "20190622_1645.fits.bak"
                                                      : "20190622_1645.0000");
    EXPECT_EQ(testsupport::ReadFile(kept[0]), before);
    EXPECT_TRUE(Leftovers(root).empty()) << Leftovers(root).front();
  }
}

// A child erases X (saved anew each round, BAK on) over and over with every rename and link
// slowed, and is killed at a random moment: the own file is there and whole (CONT as written; X
// absent, or present with one round's values throughout), every backup holds CONT and X, and the
// next erase leaves no copy of the killed ones.
TEST_F(MapBackups, AKillAtAnyMomentOfAnEraseLeavesTheFileAndItsBackupsWhole) {
  testsupport::SinkRecorder rec;
  const char* env = std::getenv("CORVESTA_KILL_SEED");
  const uint32_t seed = env ? static_cast<uint32_t>(std::strtoul(env, nullptr, 10))
                            : static_cast<uint32_t>(std::random_device{}());
  std::cout << "kill seed " << seed << " (CORVESTA_KILL_SEED)\n";
  std::mt19937 rng(seed);
  constexpr int kKills = 24;
  int withX = 0, withoutX = 0, leftSeen = 0;
  for (int k = 0; k < kKills; ++k) {
    const int slow = std::uniform_int_distribution<int>(200, 3000)(rng);
    const int delayUs = std::uniform_int_distribution<int>(2000, 60000)(rng);
    SCOPED_TRACE("kill " + std::to_string(k) + " slow " + std::to_string(slow) + " us, after " +
                 std::to_string(delayUs) + " us");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      gSlowUs = slow;
      for (int round = 1;; ++round) SaveAndErase(1000 * k + round);
    }
    ::usleep(static_cast<useconds_t>(delayUs));
    ::kill(pid, SIGKILL);
    int st = 0;
    ::waitpid(pid, &st, 0);

    ASSERT_TRUE(platform::IsRegularFile(root.Own()));
    TLFIOut& reg = LFIOReg();
    reg.ClearAll();
    rec.texts.clear();
    ASSERT_TRUE(reg.LoadOwn(kDa, kTi, nullptr, true));
    EXPECT_TRUE(rec.texts.empty()) << rec.texts.front();
    TFIOut* cont = reg.GetFIOutDT(kDa, kTi, "CONT");
    ASSERT_TRUE(cont && cont->EnsureLoaded());
    EXPECT_EQ(cont->aData[29][19], maptest::Wave(29, 19));
    if (TFIOut* x = reg.GetFIOutDT(kDa, kTi, "X")) {
      ++withX;
      ASSERT_TRUE(x->EnsureLoaded());
      const float r = x->aData[0][0];
      EXPECT_EQ(x->aData[39][29], r + 39 + 58);
      EXPECT_EQ(x->aData[17][3], r + 17 + 6);
    } else {
      ++withoutX;
    }
    for (const std::string& b : Backups(root)) {
      int64_t s = 0, e = 0;
      EXPECT_TRUE(foops::MapBlock(b, "CONT", s, e)) << b;
      EXPECT_TRUE(foops::MapBlock(b, "X", s, e)) << b;
      fs::remove(b);
    }
    leftSeen += !Leftovers(root).empty();
    reg.ClearAll();
  }
  std::cout << "own file with X after " << withX << " kills, without X after " << withoutX
            << "; copies left by " << leftSeen << " kills\n";
  // the next erase removes the killed writers' copies
  SaveAndErase(1);
  EXPECT_TRUE(Leftovers(root).empty()) << Leftovers(root).front();
  EXPECT_EQ(Backups(root).size(), 1u);
}

}  // namespace
