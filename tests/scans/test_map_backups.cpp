// The scan's own map file under the writers that keep a backup of it ("BAK"): the erase of maps,
// the main header, the header return and the block cut. At every step a writer takes on the disk
// (each rename and link, watched through the C library's own entries) the file is there, old or
// new; a child erasing maps over and over, killed at random moments, leaves the file whole, every
// backup whole with the old maps, and the next erase removes what the killed ones left. A disk
// that fills up at any byte of a writer's work (its writes cut there, "no space left") leaves the
// file old or new and each backup absent or whole.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <regex>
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

namespace {
std::atomic<int> gLinkErrno{0};  // set: link(2) fails with it, as on a folder without links
}  // namespace

extern "C" int link(const char* From, const char* To) noexcept {
  if (const int e = gLinkErrno.load()) {
    errno = e;
    return -1;
  }
  return Around("link", From, To);
}

namespace {
// A disk that fills up: while gFree >= 0, the regular files under gDiskDir grow by at most gFree
// bytes more; a write that would pass that is cut there, the next one fails with ENOSPC.
std::atomic<int64_t> gFree{-1};
std::string gDiskDir;

template <class F>
F Real(const char* Name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, Name));
}

// The bytes of a write of Len at Offset (-1: the descriptor's position) the disk takes.
size_t Room(int Fd, size_t Len, off_t Offset) {
  const int64_t free = gFree.load();
  if (free < 0 || Len == 0) return Len;
  char proc[64], path[4096];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", Fd);
  const ssize_t n = ::readlink(proc, path, sizeof path - 1);
  if (n <= 0) return Len;
  path[n] = 0;
  if (std::string(path).rfind(gDiskDir, 0) != 0) return Len;
  struct stat st {};
  if (::fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode)) return Len;
  const int64_t at = Offset >= 0 ? Offset : ::lseek(Fd, 0, SEEK_CUR);
  const int64_t fits = std::clamp<int64_t>(st.st_size + free - at, 0, static_cast<int64_t>(Len));
  gFree = free - std::max<int64_t>(0, at + fits - st.st_size);
  return static_cast<size_t>(fits);
}

ssize_t Full() {
  errno = ENOSPC;
  return -1;
}
}  // namespace

// The writes of the program and of the C++ library's file copy pass through here.
extern "C" ssize_t write(int Fd, const void* Buf, size_t Len) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  const size_t n = Room(Fd, Len, -1);
  return n == 0 && Len > 0 ? Full() : real(Fd, Buf, n);
}
extern "C" ssize_t pwrite(int Fd, const void* Buf, size_t Len, off_t Off) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  const size_t n = Room(Fd, Len, Off);
  return n == 0 && Len > 0 ? Full() : real(Fd, Buf, n, Off);
}
extern "C" ssize_t pwrite64(int Fd, const void* Buf, size_t Len, off_t Off) {
  return pwrite(Fd, Buf, Len, Off);
}
extern "C" ssize_t writev(int Fd, const struct iovec* V, int N) {
  static const auto real = Real<ssize_t (*)(int, const struct iovec*, int)>("writev");
  size_t len = 0;
  for (int i = 0; i < N; ++i) len += V[i].iov_len;
  const size_t room = Room(Fd, len, -1);
  if (room == len) return real(Fd, V, N);
  if (room == 0) return Full();
  // the first room bytes of the vector
  std::vector<struct iovec> cut;
  for (int i = 0, left = static_cast<int>(room); i < N && left > 0; ++i) {
    cut.push_back(V[i]);
    cut.back().iov_len = std::min<size_t>(V[i].iov_len, static_cast<size_t>(left));
    left -= static_cast<int>(cut.back().iov_len);
  }
  return real(Fd, cut.data(), static_cast<int>(cut.size()));
}
extern "C" ssize_t sendfile(int Out, int In, off_t* Off, size_t Len) {
  static const auto real = Real<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
  const size_t n = Room(Out, Len, -1);
  return n == 0 && Len > 0 ? Full() : real(Out, In, Off, n);
}
extern "C" ssize_t sendfile64(int Out, int In, off_t* Off, size_t Len) {
  return sendfile(Out, In, Off, Len);
}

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

// Every writer that keeps a backup of the own file, with the source file that calls the backup
// routine (the routine's own file for the block cut).
struct TWriter {
  const char* Name;
  const char* Source;
  std::function<void()> Prepare;  // the own file made ready (after CONT saved)
  std::function<bool()> Write;    // false: the writer said it failed
};

std::vector<TWriter> Writers(maptest::MapRoot& Root) {
  const std::string own = Root.Own();
  return {
      {"erase", "scans/cvFOOps.cpp",
       [] {
         ASSERT_TRUE(MakeMap("X", 40, 30, maptest::Wave)->Save());
         LFIOReg().ClearAll();
         ASSERT_TRUE(LFIOReg().LoadOwn(kDa, kTi, nullptr, true));
       },
       [] { return foops::EraseMaps({LFIOReg().GetFIOutDT(kDa, kTi, "X")}, true); }},
      {"main header", "scans/cvFIOut.cpp", [] {},
       [&Root] { return WriteMainHeader(Root.scan, TScanMapStats{}); }},
      {"header return", "scans/cvSessions.cpp", [] {},
       [own] {
         std::vector<std::string> lines = sessions::HeaderText(own, 0);
         if (lines.size() <= 4u) return false;
         lines.erase(lines.begin() + 3);  // a card less: a DUMMY card takes its place
         return sessions::HeaderReturn(lines, true);
       }},
      {"block cut", "foundation/cvFile.cpp", [] {},
       [own] {
         FileCutBlock(own, 2880, 2880, true);
         return true;
       }},
  };
}

// The backups of a writer: "20190622_1645.NNNN", or the header return's ".bak".
std::vector<std::string> KeptBy(const maptest::MapRoot& R, const TWriter& W) {
  if (std::string(W.Name) != "header return") return Backups(R);
  std::vector<std::string> b;
  for (const auto& e : fs::directory_iterator(R.scan.OutFolder))
    if (e.path().filename().string().rfind("20190622_1645.fits.bak", 0) == 0)
      b.push_back(e.path().string());
  return b;
}

void RemoveBackups(const maptest::MapRoot& R) {
  for (const auto& e : fs::directory_iterator(R.scan.OutFolder)) {
    const std::string n = e.path().filename().string();
    if (n != "20190622_1645.fits" && n.rfind("20190622_1645.", 0) == 0) fs::remove(e.path());
  }
}

// Every writer that keeps a backup of the own file: after each of its renames and links the
// file is there; at the end the file is new and its backup holds the old bytes.
TEST_F(MapBackups, TheOwnFileIsThereAtEveryStepOfEachWriter) {
  testsupport::SinkRecorder rec;
  const std::string own = root.Own();
  for (const TWriter& w : Writers(root)) {
    SCOPED_TRACE(w.Name);
    ASSERT_TRUE(MakeMap("CONT", 30, 20, maptest::Wave)->Save());
    w.Prepare();
    RemoveBackups(root);
    const std::string before = testsupport::ReadFile(own);
    int missing = 0;
    gSteps = 0;
    gWatch = [&] { missing += !platform::IsRegularFile(own); };
    rec.texts.clear();
    EXPECT_TRUE(w.Write());
    gWatch = nullptr;
    EXPECT_GE(gSteps.load(), 2) << "the writer's renames were not seen";
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(rec.texts.empty()) << rec.texts.front();
    const std::string after = testsupport::ReadFile(own);
    EXPECT_NE(after, before);
    // the old bytes kept: "20190622_1645.0000", or the header return's ".bak"
    const std::vector<std::string> kept = KeptBy(root, w);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::path(kept[0]).filename().string(),
              std::string(w.Name) == "header return" ? "20190622_1645.fits.bak"
                                                      : "20190622_1645.0000");
    EXPECT_EQ(testsupport::ReadFile(kept[0]), before);
    EXPECT_TRUE(Leftovers(root).empty()) << Leftovers(root).front();
  }
}

// The writers above are every one that keeps a backup: no other source calls a backup routine
// or names a ".bak" file (a new one belongs in Writers and so in the tests here).
TEST(MapBackupWriters, EveryWriterThatKeepsABackupIsListed) {
  const std::regex call(R"((BackupKeep\w*|BackupRename)\s*\(|\.bak)");
  std::map<std::string, int> found;
  const std::string src = CORVESTA_SOURCE_ROOT;
  for (const char* folder : {"app", "foundation", "linedata", "models", "synthesis", "scans",
                             "plotting", "grid", "mainwindow", "platform", "tools"})
    for (const auto& e : fs::recursive_directory_iterator(src + "/" + folder)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string rel = fs::relative(e.path(), src).string();
      // the backup routines' own file: its one writer is the block cut
      if (rel == "foundation/cvFile.cpp" || rel == "foundation/cvFile.h") continue;
      std::ifstream in(e.path());
      for (std::string l; std::getline(in, l);) {
        const size_t c = l.find("//");
        if (std::regex_search(c == std::string::npos ? l : l.substr(0, c), call)) ++found[rel];
      }
    }
  maptest::MapRoot r;
  std::map<std::string, int> listed;
  for (const TWriter& w : Writers(r))
    if (std::string(w.Source) != "foundation/cvFile.cpp") ++listed[w.Source];
  for (const auto& [file, n] : found)
    EXPECT_TRUE(listed.count(file)) << file << ": " << n
                                    << " line(s) keep a backup; the writer is not tested here";
  for (const auto& [file, n] : listed) EXPECT_TRUE(found.count(file)) << file << " keeps none";
}

// A disk that fills up at any point of each writer's work, its folder with links and without
// (the backup then a copy): the own file is the old one or the new one, every backup present
// holds the old bytes whole, nothing the writer made aside is left, and a writer that did not
// say it failed replaced the file and kept its backup.
TEST_F(MapBackups, AFullDiskAtAnyByteLeavesTheFileOldOrNewAndEachBackupAbsentOrWhole) {
  testsupport::SinkRecorder rec;
  const std::string own = root.Own();
  gDiskDir = fs::canonical(root.scan.OutFolder).string() + "/";
  auto leftovers = [&] {
    std::vector<std::string> l = Leftovers(root);
    for (const auto& e : fs::directory_iterator(root.scan.OutFolder))
      if (e.path().extension() == ".hdtmp") l.push_back(e.path().filename().string());
    return l;
  };
  int cutBackups = 0, runs = 0;
  for (const TWriter& w : Writers(root)) {
    SCOPED_TRACE(w.Name);
    ASSERT_TRUE(MakeMap("CONT", 30, 20, maptest::Wave)->Save());
    w.Prepare();
    RemoveBackups(root);
    const std::string before = testsupport::ReadFile(own);
    auto restore = [&] {
      RemoveBackups(root);
      testsupport::WriteFile(own, before);
      if (std::string(w.Name) == "erase") {
        LFIOReg().ClearAll();
        ASSERT_TRUE(LFIOReg().LoadOwn(kDa, kTi, nullptr, true));
      }
    };
    // the bytes the writer puts down with its backup a copy, on a disk without limit
    constexpr int64_t kLots = int64_t{1} << 40;
    gLinkErrno = EPERM;
    gFree = kLots;
    ASSERT_TRUE(w.Write());
    const int64_t need = kLots - gFree.load();
    gFree = -1;
    gLinkErrno = 0;
    const int64_t newSize = maptest::Size(own);
    ASSERT_GT(need, static_cast<int64_t>(before.size()) / 2);
    for (const int linkErr : {0, EPERM}) {
      constexpr int kSteps = 40;
      for (int k = 0; k <= kSteps; ++k) {
        const int64_t room = need * k / kSteps + (k % 2);
        SCOPED_TRACE((linkErr ? "copies, " : "links, ") + std::to_string(room) + " of " +
                     std::to_string(need) + " bytes free");
        restore();
        rec.texts.clear();
        gLinkErrno = linkErr;
        gFree = room;
        const bool said = w.Write() && rec.texts.empty();
        gFree = -1;
        gLinkErrno = 0;
        ++runs;
        const std::string now = testsupport::ReadFile(own);
        if (now != before) {
          EXPECT_EQ(static_cast<int64_t>(now.size()), newSize);
          EXPECT_TRUE(said) << "the file replaced after a warning: " << rec.texts.front();
        }
        const std::vector<std::string> kept = KeptBy(root, w);
        for (const std::string& b : kept) {
          const std::string bytes = testsupport::ReadFile(b);
          cutBackups += bytes != before;
          EXPECT_EQ(bytes.size(), before.size()) << fs::path(b).filename() << " cut";
          EXPECT_TRUE(bytes == before) << fs::path(b).filename() << " not the old bytes";
        }
        if (said) {
          EXPECT_NE(now, before) << "no failure said, the file not replaced";
          EXPECT_EQ(kept.size(), 1u) << "no failure said, no backup";
        } else {
          EXPECT_FALSE(rec.texts.empty()) << "a failure without a word";
        }
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
      }
    }
  }
  std::cout << runs << " writes on a filling disk, backups cut: " << cutBackups << "\n";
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
