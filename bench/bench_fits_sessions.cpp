// The FITS tab's sessions grid over the whole archive against a plain read of the same header
// blocks (warm cache, same run):
//   FillSessions  "All" over 300 sessions, each a one-file scan with its own map file and its
//                 inversion-result file (goal <= 1.5 x the plain read); the fill and the plain
//                 read alternate round after round, each case the median of its rounds
//   FillSessions_Bound  the fill's system calls alone (the same calls in the same order, no
//                 values read: the month folders' listings, per session the three headers read
//                 until END, the scan folder listed, the level-2.1 file looked up, descriptors
//                 closed in runs), timed; counters calls_x_ref and fill_x_ref: that time and the
//                 fill's against the plain read, measured alternately in each iteration
// The heap keeps freed memory as in the program (platform::KeepFreedMemory).
// The archive is generated once in a temporary folder removed at the end.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Median.h"
#include "foundation/cvSayer.h"
#include "platform/SysInfo.h"
#include "scans/cvSessions.h"
#include "tools/scangen/cvScanGen.h"

namespace fs = std::filesystem;

namespace {

struct TBenchArchive {
  fs::path Root;
  std::vector<std::string> Files;  // per session: slit file, own file, inversion-result file
  TBenchArchive() {
    Root = fs::temp_directory_path() / ("cvbench-sessions-" + std::to_string(::getpid()));
    for (int i = 0; i < 300; ++i) {
      TScanGenOptions o;
      o.Files = 1;
      o.NY = 8;
      char start[40];
      std::snprintf(start, sizeof start, "2019-%02d-%02dT%02d:%02d:05.000", 1 + i / 60,
                    1 + (i / 12) % 5, 8 + i % 12, 10 + (i % 4));
      o.Start = start;
      const std::string scan = GenerateScan(Root.string(), o);
      Files.push_back(sessions::FirstFits(scan));
      Files.push_back(GenerateOwnFile(Root.string(), o));
      Files.push_back(GenerateInversionFile(Root.string(), o));
    }
  }
  ~TBenchArchive() {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
};

TBenchArchive& Archive() {
  static TBenchArchive a;
  return a;
}

// Each file's header blocks read until the block holding END.
int64_t PlainHeaders(const std::vector<std::string>& Files) {
  int64_t n = 0;
  char block[2880];
  for (const std::string& f : Files) {
    const int fd = ::open(f.c_str(), O_RDONLY);
    if (fd < 0) continue;
    for (off_t off = 0;; off += 2880) {
      if (::pread(fd, block, sizeof block, off) != 2880) break;
      n += 2880;
      bool end = false;
      for (int c = 0; c < 36 && !end; ++c) end = std::string(block + 80 * c, 3) == "END";
      if (end) break;
    }
    ::close(fd);
  }
  return n;
}

// The plain read and the fill alternate, round after round, so that both see the same machine
// (its cores' speed drifts over seconds): each one's median time, and the median of the rounds'
// ratios; measured once for both cases.
struct TAlternated {
  bool Done = false;
  double Plain = 0, Fill = 0, Ratio = 0;
  size_t Rows = 0, Cells = 0, Rounds = 0;
};

const TAlternated& Alternated() {
  static TAlternated r;
  if (r.Done) return r;
  r.Done = true;
  TBenchArchive& a = Archive();
  Sayer->SetHook([](const std::string&, const std::string&) {});
  using clock = std::chrono::steady_clock;
  std::vector<double> plain, fill, ratio;
  const auto start = clock::now();
  // warm: the files' cache, the fill's first allocations
  benchmark::DoNotOptimize(PlainHeaders(a.Files));
  {
    sessions::TSessionFill out;
    sessions::FillSessions(a.Root.string(), "All", out);
  }
  while (plain.size() < 60 || (clock::now() - start < std::chrono::seconds(3) && plain.size() < 1000)) {
    const auto t0 = clock::now();
    benchmark::DoNotOptimize(PlainHeaders(a.Files));
    const auto t1 = clock::now();
    sessions::TSessionFill out;
    sessions::FillSessions(a.Root.string(), "All", out);
    const auto t2 = clock::now();
    r.Rows = out.Rows.size();
    r.Cells = 0;
    for (const auto& row : out.Rows)
      for (const auto& v : row.Values) r.Cells += !v.empty();
    plain.push_back(std::chrono::duration<double>(t1 - t0).count());
    fill.push_back(std::chrono::duration<double>(t2 - t1).count());
    ratio.push_back(fill.back() / plain.back());
  }
  r.Plain = Median(plain);
  r.Fill = Median(fill);
  r.Ratio = Median(ratio);
  r.Rounds = plain.size();
  return r;
}

void FillSessions_Reference(benchmark::State& S) {
  for (auto _ : S) S.SetIterationTime(Alternated().Plain);
  S.counters["rounds"] = static_cast<double>(Alternated().Rounds);
}

void FillSessions(benchmark::State& S) {
  for (auto _ : S) S.SetIterationTime(Alternated().Fill);
  S.counters["rows"] = static_cast<double>(Alternated().Rows);
  S.counters["cells"] = static_cast<double>(Alternated().Cells);
  S.counters["ratio_median"] = Alternated().Ratio;
}

// The month folders and their sessions, listed once.
struct TMonth {
  std::string Path;
  std::vector<std::string> Sessions;
};
std::vector<TMonth> Months(const fs::path& Root) {
  std::vector<TMonth> m;
  for (const auto& e : fs::directory_iterator(Root)) {
    TMonth x{e.path().string(), {}};
    for (const auto& s : fs::directory_iterator(e.path()))
      if (s.path().filename().string().size() == 15) x.Sessions.push_back(s.path().filename().string());
    std::sort(x.Sessions.begin(), x.Sessions.end());
    m.push_back(std::move(x));
  }
  std::sort(m.begin(), m.end(), [](const TMonth& A, const TMonth& B) { return A.Path < B.Path; });
  return m;
}

// A folder's entries read (open, reads to the end); the least ".fits" name into Best.
int64_t ListFolder(int Dir, const char* Name, std::string* Best, std::vector<int>& Fds) {
  const int fd = ::openat(Dir, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  Fds.push_back(fd);
  alignas(8) char buf[8192];
  int64_t n = 0;
  for (long got; (got = ::syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0;)
    for (long at = 0; at < got; ++n) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buf + at);
      at += e->d_reclen;
      const size_t l = std::strlen(e->d_name);
      if (Best && l > 5 && std::memcmp(e->d_name + l - 5, ".fits", 5) == 0 &&
          (Best->empty() || Best->compare(e->d_name) > 0))
        Best->assign(e->d_name, l);
    }
  return n;
}

// A header's blocks read until END: Blocks at first (the last header's of the kind), then two.
int64_t HeaderCalls(int Dir, const std::string& Name, size_t& Blocks, std::vector<int>& Fds) {
  static char buf[48000 + 5760];
  const int fd = ::openat(Dir, Name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  Fds.push_back(fd);
  size_t have = 0, want = Blocks * 2880;
  for (;;) {
    const ssize_t got = ::pread(fd, buf + have, want, static_cast<off_t>(have));
    if (got < 80) break;
    for (ssize_t i = 0; i + 80 <= got; i += 80)
      if (std::memcmp(buf + have + i, "END     ", 8) == 0) {
        have += static_cast<size_t>(i) + 80;
        Blocks = (have + 2879) / 2880;
        return static_cast<int64_t>(have);
      }
    have += static_cast<size_t>(got);
    if (have + 5760 > sizeof buf) break;
    want = 5760;
  }
  return static_cast<int64_t>(have);
}

// Descriptors closed in runs of consecutive numbers.
void CloseRuns(std::vector<int>& Fds) {
  std::sort(Fds.begin(), Fds.end());
  for (size_t i = 0; i < Fds.size();) {
    size_t j = i;
    while (j + 1 < Fds.size() && Fds[j + 1] == Fds[j] + 1) ++j;
    if (j == i || ::close_range(static_cast<unsigned>(Fds[i]), static_cast<unsigned>(Fds[j]), 0) != 0)
      for (size_t k = i; k <= j; ++k) ::close(Fds[k]);
    i = j + 1;
  }
  Fds.clear();
}

int64_t FillCalls(const std::string& Root, const std::vector<TMonth>& M) {
  int64_t n = 0;
  std::vector<int> fds;
  n += ListFolder(AT_FDCWD, Root.c_str(), nullptr, fds);
  CloseRuns(fds);
  for (const TMonth& m : M) {
    struct stat st;
    n += ::stat(m.Path.c_str(), &st);
    n += ListFolder(AT_FDCWD, m.Path.c_str(), nullptr, fds);
    CloseRuns(fds);
    const int dir = ::open(m.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t own = 1, me = 1, slit = 1;
    for (const std::string& s : m.Sessions) {
      const std::string e = s.substr(0, 13);
      n += HeaderCalls(dir, e + "/" + e + ".fits", own, fds);
      n += HeaderCalls(dir, e + "/" + s + ".fits", me, fds);
      std::string best;
      n += ListFolder(dir, s.c_str(), &best, fds);
      if (!best.empty()) n += HeaderCalls(fds.back(), best, slit, fds);
      n += ::fstatat(dir, (e + "/" + s + "_L2.1.fits").c_str(), &st, 0);
      if (fds.size() >= 32) CloseRuns(fds);
    }
    CloseRuns(fds);
    ::close(dir);
  }
  return n;
}

void FillSessions_Bound(benchmark::State& S) {
  TBenchArchive& a = Archive();
  Sayer->SetHook([](const std::string&, const std::string&) {});
  const std::vector<TMonth> m = Months(a.Root);
  using clock = std::chrono::steady_clock;
  double ref = 0, calls = 0, fill = 0;
  for (auto _ : S) {
    const auto t0 = clock::now();
    benchmark::DoNotOptimize(PlainHeaders(a.Files));
    const auto t1 = clock::now();
    benchmark::DoNotOptimize(FillCalls(a.Root.string(), m));
    const auto t2 = clock::now();
    sessions::TSessionFill out;
    sessions::FillSessions(a.Root.string(), "All", out);
    const auto t3 = clock::now();
    ref += std::chrono::duration<double>(t1 - t0).count();
    calls += std::chrono::duration<double>(t2 - t1).count();
    fill += std::chrono::duration<double>(t3 - t2).count();
    S.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  S.counters["calls_x_ref"] = calls / ref;
  S.counters["fill_x_ref"] = fill / ref;
}

BENCHMARK(FillSessions_Reference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(FillSessions)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(FillSessions_Bound)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // the heap kept as the program keeps it
  platform::KeepFreedMemory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
