// The synthesis driver through the command-line harness (its own process, as the program runs
// it): Fe I 6301.5 + 6302.5 in HSRA on the instrument grid (112 points, 21.549 mA) at #ERR 0.001,
// one combination after another: ms per profile, Runge-Kutta steps and Voigt values per point,
// against the run's unavoidable Voigt work (every Voigt argument pair the run evaluates, recorded
// by a second run and evaluated again in one batch: the reference; the plain and the recording
// runs alternate, five each, and write the same profiles; ratios in real and processor time);
// and a grid of 1000 combinations (default accuracy) on 2, 4 and 8 threads, each held to as many
// cores, against the same grid on one thread held to one core (real time against the one-thread
// run's over the threads, processor time against the one-thread run's; one round per core, the
// one-thread run on that core, medians; the results are checked to be the same byte for byte).
// The process's CPU seconds show the cores the machine gave the run. EQD_PerPoint: Fe I 6302.5
// at ten fields on the automatic wavelength grid, the time per integrated point against the
// fixed half grid of the same combinations (EQD_PerPoint_Reference).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/Median.h"

namespace {

namespace fs = std::filesystem;

// A copy of the bundled demo project in a temporary folder, removed at the end.
struct TProject {
  fs::path Dir;
  TProject() {
    Dir = fs::temp_directory_path() / ("corvesta_bench_synth_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    fs::copy(fs::path(CORVESTA_ROOT) / "Projects" / "Demo", Dir / "Demo",
             fs::copy_options::recursive);
  }
  ~TProject() { fs::remove_all(Dir); }
  // A quest of its own text.
  std::string QuestText(const std::string& Name, const std::string& Text) const {
    const fs::path f = Dir / "Demo" / "ONE" / (Name + ".DAT");
    std::ofstream(f) << Text;
    return f.string();
  }
  std::string Quest(const std::string& Name, const std::string& Keys) const {
    const fs::path f = Dir / "Demo" / "ONE" / (Name + ".DAT");
    std::ofstream(f) << "#MOD T HSRA=#\n#MOD_ROOT APP #\n#MOD_DIR MODS #\n"
                        "#LIN FE6301 FE6302=#\n#LAMB 6302.0 #\n"
                        "#DL0 -1195.9695 #\n#DLK 1195.9695 #\n#NLAM 112 #\n"
                        "#VD 0 #\n#VMI 1 #\n#A_OPT 46_04 #\n#OPACITY LANDI #\n#KZWAAN 0 #\n"
                     << Keys << "#RUN CONT #\n";
    return f.string();
  }
};

TProject& Project() {
  static TProject p;
  return p;
}

// The figures of "synth --counts" (profiles, points, steps, voigt, seconds); empty on failure.
std::map<std::string, double> Synth(const std::string& Quest, const std::string& Threads,
                                    const std::string& Out, bool VoigtBatch = false) {
  const fs::path log = Project().Dir / "log.txt", err = Project().Dir / "err.txt";
  const std::string cmd = "'" + std::string(CORVESTA_BATCH) + "' synth " +
                          (VoigtBatch ? "--voigt-batch" : "--counts") + " --threads " +
                          Threads + " --project '" + (Project().Dir / "Demo").string() +
                          "' --out '" + Out + "' '" + Quest + "' > '" + log.string() + "' 2> '" +
                          err.string() + "'";
  auto childCpu = [] {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  };
  const double cpu0 = childCpu();
  const int rc = std::system(cmd.c_str());
  const double cpu = childCpu() - cpu0;
  std::map<std::string, double> r;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("counts ", 0) != 0) continue;
    std::istringstream w(line.substr(7));
    std::string kv;
    while (w >> kv) {
      const size_t eq = kv.find('=');
      if (eq != std::string::npos) r[kv.substr(0, eq)] = std::strtod(kv.c_str() + eq + 1, nullptr);
    }
  }
  if (r.count("cpu")) r["run_cpu"] = r["cpu"];  // the run's own (the harness's clock)
  r["cpu"] = cpu;  // the whole process, set-up included
  if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0 || !r.count("seconds")) {
    std::ifstream again(err);
    std::stringstream all;
    all << again.rdbuf();
    std::fprintf(stderr, "synth failed:\n%s\n", all.str().c_str());
    r.clear();
  }
  return r;
}

std::string ReadAll(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The load average and the cores this process may run on.
void Machine(benchmark::State& State) {
  double load[1] = {0};
  if (getloadavg(load, 1) == 1) State.counters["load1"] = load[0];
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) State.counters["cores"] = CPU_COUNT(&set);
}

std::string PairQuest() {
  return Project().Quest("rk", "#H 200 400 600 800 1000 1200 1400 1600 1800 2000 #\n"
                               "#GM 30 60 #\n#XI 20 #\n#ERR 0.001 #\n");
}

// The pair profile's figures of one bench run: its runs and the recording runs alternate, so
// that both see the same load; the best of each (and the median of the pairs' ratios).
struct TPairFigures {
  bool Done = false, Same = true;
  double Seconds = 0, Cpu = 0, Batch = 0, BatchCpu = 0, MedianRatio = 0, Profiles = 0;
  double Steps = 0, Points = 0, Voigt = 0;
};

TPairFigures& PairFigures() {
  static TPairFigures f;
  return f;
}

constexpr int kPairRuns = 5;

// The pair profile's runs (kPairRuns plain, kPairRuns recording its Voigt arguments), once per
// bench run; empty Profiles on failure.
const TPairFigures& MeasurePair() {
  TPairFigures& f = PairFigures();
  if (f.Done) return f;
  f.Done = true;
  const std::string q = PairQuest();
  const std::string plain = (Project().Dir / "rk.txt").string();
  const std::string recorded = (Project().Dir / "rk_voigt.txt").string();
  std::vector<double> ratios;
  for (int k = 0; k < kPairRuns; ++k) {
    const auto r = Synth(q, "1", plain);
    const auto v = Synth(q, "1", recorded, true);
    if (r.empty() || v.empty() || r.at("profiles") == 0 || !v.count("voigt_batch_seconds")) {
      f.Profiles = 0;
      return f;
    }
    // recording the Voigt arguments leaves the profiles as they are
    f.Same = f.Same && ReadAll(plain) == ReadAll(recorded);
    const double s = r.at("seconds"), c = r.at("cpu"), b = v.at("voigt_batch_seconds"),
                 bc = v.count("voigt_batch_cpu") ? v.at("voigt_batch_cpu") : b;
    if (k == 0 || s < f.Seconds) f.Seconds = s;
    if (k == 0 || c < f.Cpu) f.Cpu = c;
    if (k == 0 || b < f.Batch) f.Batch = b;
    if (k == 0 || bc < f.BatchCpu) f.BatchCpu = bc;
    ratios.push_back(s / b);
    f.Profiles = r.at("profiles");
    f.Steps = r.at("steps");
    f.Points = r.at("points");
    f.Voigt = r.at("voigt");
  }
  f.MedianRatio = Median(ratios);
  return f;
}

// Twenty combinations one after the other: the time per pair profile (the best of the runs),
// the work per point, and the ratio to the run's own Voigt values evaluated as one batch (real
// time: the best run against the best batch, and the median of the runs' own ratios; processor
// time: the best of each).
void RK_PairProfile(benchmark::State& State) {
  Machine(State);
  for (auto _ : State) {
    const TPairFigures& f = MeasurePair();
    if (f.Profiles == 0) {
      State.SkipWithError("synth failed");
      return;
    }
    State.SetIterationTime(f.Seconds / f.Profiles);
    State.counters["ms_per_profile"] = 1000 * f.Seconds / f.Profiles;
    State.counters["cpu_ms_per_profile"] = 1000 * f.Cpu / f.Profiles;
    State.counters["voigt_ms_per_profile"] = 1000 * f.Batch / f.Profiles;
    State.counters["ratio"] = f.Seconds / f.Batch;
    State.counters["ratio_median"] = f.MedianRatio;
    State.counters["ratio_cpu"] = f.Cpu / f.BatchCpu;
    State.counters["steps_per_point"] = f.Steps / f.Points;
    State.counters["voigt_per_point"] = f.Voigt / f.Points;
  }
  if (!PairFigures().Same)
    State.SkipWithError("the recording run's profiles differ from the timed run's");
}

// The same runs' Voigt values (each depth point, wavelength and component they evaluate) in one
// batch of the current Voigt method, per profile: the best of the recording runs.
void RK_PairProfile_Reference(benchmark::State& State) {
  Machine(State);
  for (auto _ : State) {
    const TPairFigures& f = MeasurePair();
    if (f.Profiles == 0) {
      State.SkipWithError("synth failed");
      return;
    }
    State.SetIterationTime(f.Batch / f.Profiles);
    State.counters["voigt_per_profile"] = f.Voigt / f.Profiles;
    State.counters["ns_per_voigt"] = 1e9 * f.Batch / f.Voigt;
    State.counters["cpu_ns_per_voigt"] = 1e9 * f.BatchCpu / f.Voigt;
  }
  if (!PairFigures().Same)
    State.SkipWithError("the recording run's profiles differ from the timed run's");
}

// 1000 combinations (10 fields x 10 inclinations x 10 azimuths).
std::string GridQuest() {
  return Project().Quest("grid1000", "#H 200 400 600 800 1000 1200 1400 1600 1800 2000 #\n"
                                     "#GM 5 15 25 35 45 55 65 75 85 95 #\n"
                                     "#XI 0 18 36 54 72 90 108 126 144 162 #\n");
}

// The grid's runs, once per bench run, in rounds: in round k the one-thread run held to the
// k-th core given, then the 2-, 4- and 8-thread runs, each held to the first as many cores. The
// runs alternate so that each round's runs see the same machine (its cores' speed drifts over
// seconds and differs from core to core); the one-thread run goes round the cores.
struct TGridRuns {
  bool Done = false, Ok = false, Same = true;
  std::vector<int> Cores;                         // the cores given, in order
  std::vector<double> OneSeconds, OneCpu;         // per round (round k: core Cores[k])
  std::map<int, std::vector<double>> Seconds, Cpu, ProcessCpu;  // per thread count, per round
};

// The cores this process may run on, in order.
std::vector<int> GivenCores() {
  std::vector<int> list;
  cpu_set_t own;
  if (sched_getaffinity(0, sizeof own, &own) != 0) return list;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &own)) list.push_back(c);
  return list;
}

constexpr int kGridThreads[] = {2, 4, 8};

const TGridRuns& GridRuns() {
  static TGridRuns g;
  if (g.Done) return g;
  g.Done = true;
  const std::string q = GridQuest();
  g.Cores = GivenCores();
  if (g.Cores.empty()) return g;
  cpu_set_t own;
  sched_getaffinity(0, sizeof own, &own);
  auto held = [&](const std::vector<int>& Cores, const std::string& Threads,
                  const std::string& Out) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : Cores) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
    auto r = Synth(q, Threads, Out);
    sched_setaffinity(0, sizeof own, &own);
    return r;
  };
  const std::string one = (Project().Dir / "grid_1.txt").string();
  for (size_t k = 0; k < g.Cores.size(); ++k) {
    const auto r1 = held({g.Cores[k]}, "1", one);
    if (r1.empty() || r1.at("profiles") != 1000) return g;
    g.OneSeconds.push_back(r1.at("seconds"));
    g.OneCpu.push_back(r1.count("run_cpu") ? r1.at("run_cpu") : r1.at("cpu"));
    for (int n : kGridThreads) {
      if (static_cast<size_t>(n) > g.Cores.size()) continue;
      const std::string out = (Project().Dir / ("grid_" + std::to_string(n) + ".txt")).string();
      const auto r = held(std::vector<int>(g.Cores.begin(), g.Cores.begin() + n),
                          std::to_string(n), out);
      if (r.empty() || r.at("profiles") != 1000) return g;
      g.Seconds[n].push_back(r.at("seconds"));
      g.Cpu[n].push_back(r.count("run_cpu") ? r.at("run_cpu") : r.at("cpu"));
      g.ProcessCpu[n].push_back(r.at("cpu"));
      // every thread count gives what one thread gives
      g.Same = g.Same && ReadAll(out) == ReadAll(one);
    }
  }
  g.Ok = true;
  return g;
}

// The one-thread grid, held to each core given in turn: its median seconds (real time), and the
// spread over the cores.
void Grid1000_Reference(benchmark::State& State) {
  const TGridRuns& g = GridRuns();
  Machine(State);
  if (!g.Ok) {
    State.SkipWithError("synth failed");
    return;
  }
  for (auto _ : State) State.SetIterationTime(Median(g.OneSeconds));
  State.counters["cpu_s"] = Median(g.OneCpu);
  State.counters["cores_fastest_s"] = *std::min_element(g.OneSeconds.begin(), g.OneSeconds.end());
  State.counters["cores_slowest_s"] = *std::max_element(g.OneSeconds.begin(), g.OneSeconds.end());
  State.counters["rounds"] = static_cast<double>(g.OneSeconds.size());
}

// The grid on Threads threads held to as many cores (the first given): its median seconds, and
// the medians of the rounds' ratios: real time against the round's one-thread run over the
// threads (goal 1.2 or less), processor time against the round's one-thread run (goal 1.05 or
// less; the run's own clock). "real_ratio_cores" holds the median run against what its own
// cores give: cores of one-thread times t_i end the grid at best in 1 / sum(1 / t_i).
void Grid1000(benchmark::State& State, int Threads) {
  const TGridRuns& g = GridRuns();
  Machine(State);
  if (g.Cores.size() < static_cast<size_t>(Threads)) {
    State.SkipWithError("fewer cores than threads");
    return;
  }
  if (!g.Ok) {
    State.SkipWithError("synth failed");
    return;
  }
  const std::vector<double>& s = g.Seconds.at(Threads);
  const std::vector<double>& c = g.Cpu.at(Threads);
  std::vector<double> real, cpu;
  for (size_t k = 0; k < s.size(); ++k) {
    real.push_back(s[k] * Threads / g.OneSeconds[k]);
    cpu.push_back(c[k] / g.OneCpu[k]);
  }
  double rate = 0;
  for (int k = 0; k < Threads; ++k) rate += 1 / g.OneSeconds[static_cast<size_t>(k)];
  for (auto _ : State) State.SetIterationTime(Median(s));
  State.counters["ms_per_profile"] = Median(s);  // seconds over the 1000 profiles, in ms
  State.counters["cpu_s"] = Median(c);
  State.counters["process_cpu_s"] = Median(g.ProcessCpu.at(Threads));
  State.counters["cores_used"] = Median(c) / Median(s);
  State.counters["real_ratio"] = Median(real);
  State.counters["real_ratio_worst"] = *std::max_element(real.begin(), real.end());
  State.counters["cpu_ratio"] = Median(cpu);
  State.counters["cpu_ratio_worst"] = *std::max_element(cpu.begin(), cpu.end());
  State.counters["real_ratio_cores"] = Median(s) * rate;
  if (!g.Same) State.SkipWithError("a result differs from the one-thread run's");
}

// Slice K of the grid cut into N: a quest of its own name (a run writes files named by its quest).
std::string SliceQuest(int N, int K) {
  const std::string h10 = "#H 200 400 600 800 1000 1200 1400 1600 1800 2000 #\n";
  const std::string h5 = "#H 400 800 1200 1600 2000 #\n";
  const std::string gm10 = "#GM 5 15 25 35 45 55 65 75 85 95 #\n", gm5 = "#GM 5 25 45 65 85 #\n";
  const std::string xi5 = "#XI 0 36 72 108 144 #\n";
  const std::string name = "slice" + std::to_string(N) + "_" + std::to_string(K);
  if (N == 2) return Project().Quest(name, h10 + gm10 + xi5);
  if (N == 4) return Project().Quest(name, h10 + gm5 + xi5);
  return Project().Quest(name, h5 + gm5 + xi5);
}

// The "seconds" and "cpu" of a log of "synth --counts" (0 when missing).
std::pair<double, double> RunFigures(const fs::path& Log) {
  std::ifstream in(Log);
  std::string line;
  double s = 0, c = 0;
  while (std::getline(in, line)) {
    if (line.rfind("counts ", 0) != 0) continue;
    std::istringstream w(line.substr(7));
    std::string kv;
    while (w >> kv) {
      if (kv.rfind("seconds=", 0) == 0) s = std::strtod(kv.c_str() + 8, nullptr);
      if (kv.rfind("cpu=", 0) == 0) c = std::strtod(kv.c_str() + 4, nullptr);
    }
  }
  return {s, c};
}

// Slices K = 0..Count-1 of the grid cut into N at once, slice K held to the K-th of Cores; each
// one's seconds and processor seconds (empty on failure).
std::vector<std::pair<double, double>> Slices(int N, int Count, const std::vector<int>& Cores) {
  std::string cmd;
  for (int k = 0; k < Count; ++k) {
    const std::string Q = SliceQuest(N, k);
    const std::string tag = std::to_string(k);
    cmd += "taskset -c " + std::to_string(Cores[static_cast<size_t>(k)]) + " '" +
           std::string(CORVESTA_BATCH) + "' synth --counts --threads 1 --project '" +
           (Project().Dir / "Demo").string() + "' --out '" +
           (Project().Dir / ("slice_" + tag + ".txt")).string() + "' '" + Q + "' > '" +
           (Project().Dir / ("slice_" + tag + ".log")).string() + "' 2>/dev/null & ";
  }
  cmd += "wait";
  std::vector<std::pair<double, double>> r;
  if (std::system(("sh -c \"" + cmd + "\"").c_str()) != 0) return r;
  for (int k = 0; k < Count; ++k) {
    const auto f = RunFigures(Project().Dir / ("slice_" + std::to_string(k) + ".log"));
    if (f.first <= 0) return {};
    r.push_back(f);
  }
  return r;
}

// What the machine itself gives N busy cores: the grid cut into N slices of 1000/N combinations,
// each slice its own one-thread process held to its own core, all N at once, against one slice
// alone on one core. Nothing is shared between the processes, so their processor time over the
// lone slice's (cpu_ratio) and the slowest one's real time over the lone slice's (real_ratio)
// bound what Grid1000/N can reach on this machine.
void Grid1000Apart(benchmark::State& State, int N) {
  std::vector<int> list = GivenCores();  // the first N of them
  if (list.size() < static_cast<size_t>(N)) {
    State.SkipWithError("fewer cores than processes");
    return;
  }
  list.resize(static_cast<size_t>(N));
  Machine(State);
  for (auto _ : State) {
    const auto alone = Slices(N, 1, list);
    const auto apart = Slices(N, N, list);
    if (alone.empty() || apart.empty()) {
      State.SkipWithError("synth failed");
      return;
    }
    double slowest = 0, cpu = 0;
    for (const auto& f : apart) {
      slowest = std::max(slowest, f.first);
      cpu += f.second;
    }
    State.SetIterationTime(slowest);
    State.counters["alone_s"] = alone[0].first;
    State.counters["real_ratio"] = slowest / alone[0].first;
    State.counters["cpu_ratio"] = cpu / N / alone[0].second;
  }
}

// Fe I 6302.5 in HSRA at ten fields, one combination after another, on the given grid.
std::string EqdQuest(const std::string& Name, const std::string& Grid) {
  return Project().QuestText(
      Name, "#MOD T HSRA=#\n#MOD_ROOT APP #\n#MOD_DIR MODS #\n#LIN FE6302 #\n"
            "#H 200 400 600 800 1000 1200 1400 1600 1800 2000 #\n#GM 30 #\n#XI 20 #\n"
            "#VD 0 #\n#VMI 1 #\n#A_OPT 46_04 #\n#OPACITY LANDI #\n#KZWAAN 0 #\n" +
                Grid + "#RUN CONT #\n");
}

void PerPoint(benchmark::State& State, const std::string& Name, const std::string& Grid) {
  const std::string q = EqdQuest(Name, Grid);
  Machine(State);
  for (auto _ : State) {
    const auto r = Synth(q, "1", (Project().Dir / (Name + ".txt")).string());
    if (r.empty() || r.at("points") == 0) {
      State.SkipWithError("synth failed");
      return;
    }
    State.SetIterationTime(r.at("seconds") / r.at("points"));
    State.counters["us_per_point"] = 1e6 * r.at("seconds") / r.at("points");
    State.counters["points_per_profile"] = r.at("points") / r.at("profiles");
  }
}

// The automatic grid: its points placed and integrated one by one.
void EQD_PerPoint(benchmark::State& State) { PerPoint(State, "eqd", "#LAM_OPT EQD #\n"); }
// The fixed half grid of 61 points to 300 mA.
void EQD_PerPoint_Reference(benchmark::State& State) {
  PerPoint(State, "fixed", "#DLK 300 #\n#NLAM 61 #\n");
}

}  // namespace

BENCHMARK(EQD_PerPoint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(EQD_PerPoint_Reference)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RK_PairProfile)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RK_PairProfile_Reference)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Grid1000_Reference)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Grid1000, 2, 2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Grid1000, 4, 4)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Grid1000, 8, 8)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Grid1000Apart, 2, 2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Grid1000Apart, 4, 4)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Grid1000Apart, 8, 8)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
