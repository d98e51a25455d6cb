// The program's start to its first paint against a bare Qt window of the same size (goal: 1.3 or
// less). Each run is its own process: the clock is read before the process is started, and the
// process prints the clock once the first paint cycle of its window has ended (a small library
// preloaded into both, bench/window/first_paint.cpp) and leaves. The program and the bare window
// (bench/window/window_bare.cpp, at the size the program's window had) alternate, kRuns each;
// medians. QT_QPA_PLATFORM is offscreen unless the caller set it (xcb under xvfb-run, say).
//
// The bounds, in the same alternation against the same bare window:
// - WindowText (bench/window/window_text.cpp): the bare window with one QLabel. Any window that
//   draws text pays for reading the system's fonts (fontconfig, the font database, FreeType,
//   HarfBuzz) before its first paint; the bare window paints without.
// - WindowShell (bench/window/window_shell.cpp): the program's libraries, memory set-up and
//   application object, the main window's shell form with its sheets empty, at the same size:
//   what no work on the tabs can go below.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/support/Median.h"

extern char** environ;

namespace {

constexpr int kRuns = 9;

int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct TRun {
  bool Ok = false;
  double Seconds = 0, Cpu = 0;  // spawn to first paint; the child's processor time (whole run)
  int W = 0, H = 0;
  std::string Class;
};

// Runs Argv with the preload; the time from the spawn to the first paint it prints.
TRun Start(const std::vector<std::string>& Argv) {
  TRun r;
  int out[2];
  if (pipe(out) != 0) return r;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.emplace_back(*e);
  env.push_back("LD_PRELOAD=" + std::string(FIRST_PAINT_LIB));
  if (!std::getenv("QT_QPA_PLATFORM")) env.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp, argv;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = Argv;
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  rusage u0{};
  getrusage(RUSAGE_CHILDREN, &u0);
  pid_t pid = 0;
  const int64_t t0 = Now();
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(out[0]);
  if (rc != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  rusage u1{};
  getrusage(RUSAGE_CHILDREN, &u1);
  auto sec = [](const timeval& t) { return t.tv_sec + 1e-6 * t.tv_usec; };
  r.Cpu = sec(u1.ru_utime) - sec(u0.ru_utime) + sec(u1.ru_stime) - sec(u0.ru_stime);
  const size_t at = text.find("first-paint ");
  if (at == std::string::npos) return r;
  long long t1 = 0;
  char cls[256] = {0};
  if (std::sscanf(text.c_str() + at, "first-paint %lld %d %d %255s", &t1, &r.W, &r.H, cls) < 3)
    return r;
  r.Class = cls;
  r.Seconds = 1e-9 * double(t1 - t0);
  r.Ok = r.Seconds > 0;
  return r;
}

struct TFigures {
  bool Done = false, Ok = false;
  double Program = 0, Bare = 0, Text = 0, Shell = 0, ProgramCpu = 0, BareCpu = 0, TextCpu = 0,
         ShellCpu = 0, Ratio = 0, TextRatio = 0, ShellRatio = 0;
  int W = 0, H = 0;
  std::string Class;
};

const TFigures& Measure() {
  static TFigures f;
  if (f.Done) return f;
  f.Done = true;
  // one run first, for the window's size (and the files' cache)
  const TRun first = Start({CORVESTA_EXE});
  if (!first.Ok) return f;
  f.W = first.W;
  f.H = first.H;
  f.Class = first.Class;
  const std::vector<std::string> bare = {WINDOW_BARE, std::to_string(f.W), std::to_string(f.H)};
  const std::vector<std::string> text = {WINDOW_TEXT, std::to_string(f.W), std::to_string(f.H)};
  const std::vector<std::string> shell = {WINDOW_SHELL, std::to_string(f.W), std::to_string(f.H)};
  Start(bare);
  Start(text);
  Start(shell);
  std::vector<double> p, b, t, s, pc, bc, tc, sc, ratios, textRatios, shellRatios;
  for (int k = 0; k < kRuns; ++k) {
    const TRun a = Start({CORVESTA_EXE});
    const TRun z = Start(bare);
    const TRun l = Start(text);
    const TRun h = Start(shell);
    if (!a.Ok || !z.Ok || !l.Ok || !h.Ok) return f;
    p.push_back(a.Seconds);
    b.push_back(z.Seconds);
    t.push_back(l.Seconds);
    s.push_back(h.Seconds);
    pc.push_back(a.Cpu);
    bc.push_back(z.Cpu);
    tc.push_back(l.Cpu);
    sc.push_back(h.Cpu);
    ratios.push_back(a.Seconds / z.Seconds);
    textRatios.push_back(l.Seconds / z.Seconds);
    shellRatios.push_back(h.Seconds / z.Seconds);
  }
  f.Program = Median(p);
  f.Bare = Median(b);
  f.Text = Median(t);
  f.Shell = Median(s);
  f.ProgramCpu = Median(pc);
  f.BareCpu = Median(bc);
  f.TextCpu = Median(tc);
  f.ShellCpu = Median(sc);
  f.Ratio = Median(ratios);
  f.TextRatio = Median(textRatios);
  f.ShellRatio = Median(shellRatios);
  f.Ok = true;
  return f;
}

void Machine(benchmark::State& State) {
  double load[1] = {0};
  if (getloadavg(load, 1) == 1) State.counters["load1"] = load[0];
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) State.counters["cores"] = CPU_COUNT(&set);
}

// The program: spawn to the first paint of its main window (median of kRuns).
void WindowStart(benchmark::State& State) {
  Machine(State);
  for (auto _ : State) {
    const TFigures& f = Measure();
    if (!f.Ok) {
      State.SkipWithError("the program did not paint");
      return;
    }
    State.SetIterationTime(f.Program);
    State.counters["width"] = f.W;
    State.counters["height"] = f.H;
    State.counters["ratio_median"] = f.Ratio;
    State.counters["cpu_ms_whole_run"] = 1000 * f.ProgramCpu;
  }
  State.SetLabel(Measure().Class);
}

// A bare Qt window of the same size: spawn to its first paint (median of kRuns).
void WindowStart_Reference(benchmark::State& State) {
  Machine(State);
  for (auto _ : State) {
    const TFigures& f = Measure();
    if (!f.Ok) {
      State.SkipWithError("the bare window did not paint");
      return;
    }
    State.SetIterationTime(f.Bare);
    State.counters["cpu_ms_whole_run"] = 1000 * f.BareCpu;
  }
}

// A bound's figures (median of kRuns): its time, its median ratio to the bare window, its
// processor time.
void Bound(benchmark::State& State, double TFigures::*Time, double TFigures::*Ratio,
           double TFigures::*Cpu) {
  Machine(State);
  for (auto _ : State) {
    const TFigures& f = Measure();
    if (!f.Ok) {
      State.SkipWithError("a window did not paint");
      return;
    }
    State.SetIterationTime(f.*Time);
    State.counters["ratio_median"] = f.*Ratio;
    State.counters["cpu_ms_whole_run"] = 1000 * f.*Cpu;
  }
}

// The bound for text: the bare window with one label, spawn to its first paint.
void WindowText(benchmark::State& State) {
  Bound(State, &TFigures::Text, &TFigures::TextRatio, &TFigures::TextCpu);
}

// The same bare window's figures, for the script's pairing of a case with its reference.
void WindowText_Reference(benchmark::State& State) { WindowStart_Reference(State); }

// The bound: the program's shell alone, spawn to its first paint.
void WindowShell(benchmark::State& State) {
  Bound(State, &TFigures::Shell, &TFigures::ShellRatio, &TFigures::ShellCpu);
}

// The same bare window's figures, for the script's pairing of a case with its reference.
void WindowShell_Reference(benchmark::State& State) { WindowStart_Reference(State); }

}  // namespace

BENCHMARK(WindowStart)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowStart_Reference)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowText)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowText_Reference)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowShell)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowShell_Reference)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
