// The Unno table's measures on random profiles: every measuring group alone and in random
// companies and orders, and the invariants they keep (support/UnnoInvariants.h). The profiles
// run in a child process watched for hangs and crashes; each failing profile is written as a
// result file (the harness reads it: corvesta-batch unno-table FILE) into a folder the message
// names, with failures.txt listing every failure.
//
//   CORVESTA_SEED=S                 the run's seed (printed; default 20250; "random": the clock)
//   CORVESTA_INVARIANT_COUNT=N      profiles 0 .. N-1 (default 8000)
//   CORVESTA_INVARIANT_ONLY=a,b,... only those profiles of the seed
//   CORVESTA_INVARIANT_TIMEOUT=T    seconds a profile may take (default 1)
//   CORVESTA_INVARIANT_HANGS=H      the run stops after H hangs or crashes (default 10)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/UnnoInvariants.h"

namespace {

std::string Env(const char* Name, const std::string& Default) {
  const char* v = std::getenv(Name);
  return v && *v ? std::string(v) : Default;
}

struct TRunFailure {
  int Profile;
  std::string Invariant, Detail;
};

void WriteAll(int Fd, const std::string& S) {
  for (size_t at = 0; at < S.size();) {
    const ssize_t n = ::write(Fd, S.data() + at, S.size() - at);
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

std::string OneLine(std::string S) {
  for (char& c : S)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return S;
}

// The child: the profiles from Next on, "P i" before each, "S fill" before each of its fills,
// "F i invariant\tdetail" per failure, "D" at the end.
[[noreturn]] void Child(int Fd, uint64_t Seed, const std::vector<int>& Profiles, size_t Next,
                        unnoinv::TEnv& E) {
  E.Progress = [Fd](const std::string& Fill) { WriteAll(Fd, "S " + OneLine(Fill) + "\n"); };
  for (size_t at = Next; at < Profiles.size(); ++at) {
    const int i = Profiles[at];
    WriteAll(Fd, "P " + std::to_string(i) + "\n");
    unnoinv::TSeeded r(Seed, static_cast<uint64_t>(i));
    unnoinv::TGenProfile g;
    unnoinv::Generate(r, g);
    std::vector<unnoinv::TFailure> f;
    unnoinv::Check(E, g, r, f);
    std::string out;
    for (const auto& x : f)
      out += "F " + std::to_string(i) + " " + x.Invariant + "\t" + OneLine(x.Detail) + "\n";
    WriteAll(Fd, out);
  }
  WriteAll(Fd, "D\n");
  ::_exit(0);
}

TEST(UnnoInvariants, EveryMeasureKeepsItsInvariantsOnRandomProfiles) {
  std::string seedText = Env("CORVESTA_SEED", "20250");
  if (seedText == "random") seedText = std::to_string(static_cast<uint64_t>(std::time(nullptr)));
  const uint64_t seed = std::strtoull(seedText.c_str(), nullptr, 10);
  const int count = std::atoi(Env("CORVESTA_INVARIANT_COUNT", "8000").c_str());
  const double timeout = std::atof(Env("CORVESTA_INVARIANT_TIMEOUT", "1").c_str());
  const int maxHangs = std::atoi(Env("CORVESTA_INVARIANT_HANGS", "10").c_str());
  std::vector<int> profiles;
  const bool chosen = !Env("CORVESTA_INVARIANT_ONLY", "").empty();
  {
    std::stringstream only(Env("CORVESTA_INVARIANT_ONLY", ""));
    for (std::string w; std::getline(only, w, ',');)
      if (!w.empty()) profiles.push_back(std::atoi(w.c_str()));
    if (profiles.empty())
      for (int i = 0; i < count; ++i) profiles.push_back(i);
  }
  std::cout << "seed " << seed << " (CORVESTA_SEED), " << profiles.size() << " profiles\n"
            << std::flush;
  unnoinv::TEnv env;
  const auto begun = std::chrono::steady_clock::now();

  std::vector<TRunFailure> failures;
  int hangs = 0;
  size_t next = 0;
  bool stopped = false;
  while (next < profiles.size() && !stopped) {
    int fd[2];
    ASSERT_EQ(::pipe(fd), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fd[0]);
      // the measures' own boxes print to the console: the failures go through the pipe
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      Child(fd[1], seed, profiles, next, env);
    }
    ::close(fd[1]);
    // read the child's lines; a profile that takes longer than the timeout is a hang
    std::string buf;
    int current = -1;
    std::string stage;
    bool done = false, hung = false;
    auto started = std::chrono::steady_clock::now();
    for (;;) {
      pollfd p{fd[0], POLLIN, 0};
      const double left =
          timeout -
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (current >= 0 && left <= 0) {
        hung = true;
        break;
      }
      const int rc = ::poll(&p, 1, current >= 0 ? static_cast<int>(left * 1000) + 1 : 60000);
      if (rc < 0) continue;
      if (rc == 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(fd[0], chunk, sizeof chunk);
      if (n <= 0) break;
      buf.append(chunk, static_cast<size_t>(n));
      for (size_t nl; (nl = buf.find('\n')) != std::string::npos;) {
        const std::string line = buf.substr(0, nl);
        buf.erase(0, nl + 1);
        if (line == "D") {
          done = true;
        } else if (line.rfind("P ", 0) == 0) {
          current = std::atoi(line.c_str() + 2);
          stage.clear();
          ++next;
          started = std::chrono::steady_clock::now();
        } else if (line.rfind("S ", 0) == 0) {
          stage = line.substr(2);
        } else if (line.rfind("F ", 0) == 0) {
          std::istringstream in(line.substr(2));
          TRunFailure f;
          in >> f.Profile >> f.Invariant;
          std::getline(in, f.Detail);
          const size_t tab = f.Detail.find('\t');
          f.Detail = tab == std::string::npos ? f.Detail : f.Detail.substr(tab + 1);
          failures.push_back(f);
        }
      }
    }
    ::close(fd[0]);
    int status = 0;
    if (hung) ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    if (done) break;
    if (current < 0) {  // the child died before its first profile
      ADD_FAILURE() << "the measuring process ended at its start (status " << status << ")";
      break;
    }
    std::ostringstream what;
    if (hung)
      what << "no answer within " << timeout << " s (a hang)";
    else if (WIFSIGNALED(status))
      what << "crashed (signal " << WTERMSIG(status) << ")";
    else
      what << "the process ended (status " << WEXITSTATUS(status) << ")";
    if (!stage.empty()) what << " in the fill of " << stage;
    failures.push_back({current, "returns", what.str()});
    if (++hangs >= maxHangs) stopped = true;
  }

  std::cout << next << " profiles measured in "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count()
            << " s\n";
  if (failures.empty()) return;
  // the failing profiles as result files (the first twenty of each invariant, or every one of
  // the profiles chosen), every failure listed
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "corvesta-unno-invariants" / std::to_string(seed);
  std::filesystem::remove_all(dir);  // an earlier run's files of the seed
  std::filesystem::create_directories(dir);
  std::map<int, std::vector<const TRunFailure*>> byProfile;
  std::map<std::string, int> written;
  std::set<int> toWrite;
  for (const auto& f : failures) {
    byProfile[f.Profile].push_back(&f);
    if (chosen || ++written[f.Invariant] <= 20) toWrite.insert(f.Profile);
  }
  std::map<int, std::string> fileOf;
  std::ofstream list(dir / "failures.txt");
  list << "seed " << seed << "\n";
  for (const auto& [i, fs] : byProfile) {
    unnoinv::TSeeded r(seed, static_cast<uint64_t>(i));
    unnoinv::TGenProfile g;
    unnoinv::Generate(r, g);
    char name[32];
    std::snprintf(name, sizeof name, "p%06d.txt", i);
    bool same = false;
    const std::string err = toWrite.count(i)
                                ? unnoinv::WriteProfileFile(g, (dir / name).string(), same)
                                : "one of many";
    fileOf[i] = std::string(name) + (!err.empty() ? " (not written: " + err + ")"
                                     : same       ? ""
                                     : g.NaN      ? " (its NaN points are lost in the file)"
                                                  : " (the file's numbers differ)");
    list << "#" << i << " " << fileOf[i] << " " << g.Text << "\n";
    for (const TRunFailure* f : fs) list << "  " << f->Invariant << ": " << f->Detail << "\n";
  }
  // a compact message: per invariant the number of profiles and the first three
  std::ostringstream msg;
  msg << "seed " << seed << ", " << next << " of " << profiles.size() << " profiles run"
      << (stopped ? " (stopped after " + std::to_string(hangs) + " hangs or crashes)" : "") << "; "
      << byProfile.size() << " failing profiles written to " << dir.string()
      << " (failures.txt lists every failure; CORVESTA_SEED=" << seed
      << " CORVESTA_INVARIANT_ONLY=<numbers> runs them alone)\n";
  for (int k = 0; k < unnoinv::kInvariantCount; ++k) {
    const std::string inv = unnoinv::kInvariants[k];
    int n = 0;
    std::string examples;
    for (const auto& f : failures)
      if (f.Invariant == inv && ++n <= 3)
        examples +=
            "    #" + std::to_string(f.Profile) + " " + fileOf[f.Profile] + ": " + f.Detail + "\n";
    if (n == 0) continue;
    msg << "  " << inv << ": " << n << " profiles\n" << examples;
    if (n > 3) msg << "    and " << n - 3 << " more\n";
  }
  ADD_FAILURE() << msg.str();
}

}  // namespace

// A failing profile becomes a fixture through its file: the generated profiles (NaN points
// aside, which the profile list's text cannot hold) read back from their result files number
// for number.
TEST(UnnoInvariants, GeneratedProfilesReadBackFromTheirFiles) {
  unnoinv::TEnv env;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("corvesta-unno-files-" + std::to_string(::getpid()));
  int written = 0;
  for (int i = 0; written < 40; ++i) {
    unnoinv::TSeeded r(7, static_cast<uint64_t>(i));
    unnoinv::TGenProfile g;
    unnoinv::Generate(r, g);
    if (g.NaN) continue;
    bool same = false;
    const std::string file = (dir / ("p" + std::to_string(i) + ".txt")).string();
    EXPECT_EQ(unnoinv::WriteProfileFile(g, file, same), "") << g.Text;
    EXPECT_TRUE(same) << g.Text;
    ++written;
  }
  std::filesystem::remove_all(dir);
}

// Inputs the fuzz target stopped on (its brief ctest run starts from them too). Where the
// invariant, not the measure, was wrong: a symmetric line of two components far from the grid's
// first point taken for a line of one dip (the nine-level bisector's lowest band ends at the
// deeper dip, not at the centre); LVz compared with the shift where V shows one lobe on the grid
// (the line on the grid's first point); wI of a far wing 2,204 A from its line compared with the
// line's own depression (1.8e-10 of the continuum), where the profile keeps 2e-10: wI follows the
// points, so the invariant allows what their departures from the line integrate to. Where the
// measure was wrong: RI beside a near-duplicate point held at the points (0.45004 where the line
// reads 0.44492, the spline 0.44420), the slope the near-duplicate shows leading into the dip;
// RI in the grid's last step, past a hump sampled by three near-duplicates, held at the last
// point (0.55793456 where the line reads 0.50972653, the spline 0.52986347).
TEST(UnnoInvariants, TheFuzzTargetsStoredInputsRunClean) {
  unnoinv::TEnv env;
  // every input stored in the folder the fuzz target's brief run starts from
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(testsupport::SourceRoot() +
                                                           "/tests/data/fuzz/unno_measures"))
    if (e.path().extension() == ".bin") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 6u);
  for (const std::string& name : names) {
    const std::string bytes =
        testsupport::ReadFile(testsupport::SourceRoot() + "/tests/data/fuzz/unno_measures/" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    unnoinv::TBytes r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    unnoinv::TGenProfile g;
    unnoinv::Generate(r, g);
    std::vector<unnoinv::TFailure> f;
    unnoinv::Check(env, g, r, f);
    std::string all;
    for (const auto& x : f) all += "\n  " + x.Invariant + ": " + x.Detail;
    EXPECT_TRUE(f.empty()) << name << ": " << g.Text << all;
  }
}
