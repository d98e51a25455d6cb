// Ctrl-C ends the harness with status 130 whenever it comes: while a run warns at every step (the
// warnings' lock held by the worker when the signal arrives), before its job starts, and twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace {

struct TEnd {
  bool Exited = false;
  bool Before = false;  // it had ended before the signal was due (a fast machine)
  int Status = -1;
  double Seconds = 0;  // from the first SIGINT to the end
  std::string Said;
};

// Starts the harness on a fresh data root, waits Delay (or until its standard error shows
// Started), sends SIGINT Times times, and waits at most a minute for its end (then kills it).
TEnd Interrupt(const std::vector<std::string>& Args, double Delay, const std::string& Started,
               int Times = 1) {
  testsupport::TempDir home;
  const std::string err = home.file("err");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::setenv("XDG_DATA_HOME", home.str().c_str(), 1);
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv{const_cast<char*>(CORVESTA_BATCH)};
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(CORVESTA_BATCH, argv.data());
    ::_exit(127);
  }
  TEnd e;
  const auto t0 = std::chrono::steady_clock::now();
  auto since = [](std::chrono::steady_clock::time_point T) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - T).count();
  };
  while (since(t0) < Delay + 60 &&
         (Started.empty() ? since(t0) < Delay
                          : testsupport::ReadFile(err).find(Started) == std::string::npos))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!Started.empty()) std::this_thread::sleep_for(std::chrono::duration<double>(Delay));
  if (int st = 0; ::waitpid(pid, &st, WNOHANG) == pid) {
    e.Before = true;
    e.Exited = WIFEXITED(st);
    e.Status = e.Exited ? WEXITSTATUS(st) : -WTERMSIG(st);
    return e;
  }
  const auto sent = std::chrono::steady_clock::now();
  for (int k = 0; k < Times; ++k) {
    ::kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  int st = 0;
  while (::waitpid(pid, &st, WNOHANG) == 0) {
    if (since(sent) > 60) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &st, 0);
      e.Seconds = since(sent);
      e.Said = testsupport::ReadFile(err);
      return e;  // hung
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  e.Seconds = since(sent);
  e.Exited = WIFEXITED(st);
  e.Status = e.Exited ? WEXITSTATUS(st) : -WTERMSIG(st);
  e.Said = testsupport::ReadFile(err);
  return e;
}

const std::vector<std::string> kMeasure = {"measure", "20190622_164505", "--opts", "1", "1", "5", "1"};

// The run that warns at every slit position: interrupted at several moments of its measurement
// job, each ends at once with 130 and its report says it was stopped. The measurement lasts
// seconds after its first "BigCalc" line: a signal a quarter of a second in lands inside it.
TEST(BatchInterrupt, CtrlCEndsAWarningRunWith130) {
  int interruptedLater = 0;  // interrupted after a delay, well inside the job
  for (double delay : {0.0, 0.25, 2.0}) {
    SCOPED_TRACE("SIGINT " + std::to_string(delay) + " s into the measurement");
    const TEnd e = Interrupt(kMeasure, delay, "BigCalc");
    // (a measurement that ended before that moment is not interrupted there: it ended whole)
    if (e.Before && delay > 0) {
      EXPECT_EQ(e.Status, 0);
      continue;
    }
    if (delay > 0) ++interruptedLater;
    ASSERT_TRUE(e.Exited) << "hung or killed (" << e.Status << ") after " << e.Seconds << " s\n"
                          << e.Said.substr(0, 2000);
    EXPECT_EQ(e.Status, 130) << e.Said.substr(0, 2000);
    EXPECT_LT(e.Seconds, 20) << e.Said.substr(0, 2000);
  }
  EXPECT_GT(interruptedLater, 0) << "every delayed signal came after the measurement's end";
}

// Before any job runs (at start-up) and with a second Ctrl-C while the job winds down: 130 too.
TEST(BatchInterrupt, CtrlCOutsideAJobAndTwiceEndsWith130) {
  for (const auto& [delay, times] : {std::pair{0.05, 1}, std::pair{1.0, 2}}) {
    SCOPED_TRACE("SIGINT x" + std::to_string(times) + " at " + std::to_string(delay) + " s");
    const TEnd e = Interrupt(kMeasure, delay, "", times);
    // a Ctrl-C that comes before the program stands its handler (a slow start on a loaded
    // machine) ends it by the signal itself, which a shell reports as 130 too
    if (!e.Exited && e.Status == -SIGINT && times == 1) continue;
    ASSERT_TRUE(e.Exited) << "hung or killed (" << e.Status << ")\n" << e.Said.substr(0, 2000);
    EXPECT_EQ(e.Status, 130) << e.Said.substr(0, 2000);
  }
}

}  // namespace
