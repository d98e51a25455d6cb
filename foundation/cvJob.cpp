/*
 * Carries the state of a computation between the thread that does the work and whoever watches or
 * steers it. RunJob binds a job to the calling thread through TJobScope, runs the work and settles
 * the final state; meanwhile Step and Checkpoint are where the work publishes progress, waits out
 * a pause and learns of a cancel. One mutex guards the lists, texts and stored progress, while the
 * cancel, pause and state flags are atomics. OnProgress, OnAsk and OnWindow are called with the
 * mutex released, so a handler may call back into the job.
 */
#include "foundation/cvJob.h"

#include <exception>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvThreadTrace.h"

namespace {
thread_local TJob* tCurrentJob = nullptr;
std::atomic<TJob*> g_foreground{nullptr};
}  // namespace

void SetForegroundJob(TJob* Job) { g_foreground.store(Job); }
TJob* ForegroundJob() { return g_foreground.load(); }

// The :: is needed: a plain TraceMask in this initializer would name the member itself, not yet
// set.
TJob::TJob(std::string Name) : TraceMask(::TraceMask), name_(std::move(Name)) {}

bool TJob::Step(int64_t Done, int64_t Total, const std::string& Text) {
  TJobProgress p{Done, Total, Text};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    progress_ = p;
  }
  if (OnProgress) OnProgress(p);
  return Checkpoint();
}

TJobProgress TJob::LastProgress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

void TJob::Warn(const std::string& Text, int32_t Times) {
  if (Times <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // (a warning said again counts on its first place: looked up by its text, a job that warns at
  // every pixel stays as fast as one that does not)
  const auto [at, added] = warningAt_.try_emplace(Text, warnings_.size());
  // The stored value is the index the text would get if new. "A" warned once and then with Times 3
  // stays one entry with Count 4.
  if (!added) {
    warnings_[at->second].Count += Times;
    return;
  }
  warnings_.push_back({Text, Times});
}

std::vector<TJob::TWarning> TJob::Warnings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return warnings_;
}

std::vector<TJob::TWarning> TJob::TakeWarnings() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<TWarning> w;
  w.swap(warnings_);
  // Must go together with the list: a place left here would index into the emptied vector at the
  // next repeat.
  warningAt_.clear();
  return w;
}

int32_t TJob::WarningCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int32_t>(warnings_.size());
}

std::vector<std::string> TJob::Report() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string outcome;
  switch (state_.load()) {
    // The partial text replaces only the Done outcome; a cancelled or failed job reports that
    // instead.
    case TJobState::Done: outcome = partly_.empty() ? "выполнено"_cp : partly_; break;
    case TJobState::Cancelled: outcome = "прервано"_cp; break;
    case TJobState::Failed: outcome = "ошибка"_cp; break;
    default: outcome = "выполняется"_cp; break;
  }
  std::vector<std::string> lines;
  lines.push_back("=== " + name_ + ": " + outcome + ", предупреждений: "_cp +
                  std::to_string(warnings_.size()));
  if (!error_.empty()) lines.push_back(error_);
  for (const TWarning& w : warnings_) {
    std::string s = w.Text;
    if (w.Count > 1) s += " (x" + std::to_string(w.Count) + ")";
    lines.push_back(s);
  }
  return lines;
}

void TJob::Cancel() {
  cancelled_.store(true);
  // Taking the mutex between the store and the notify keeps the wake-up from falling between a
  // waiter's test of the flags and its sleep, where it would be lost.
  std::lock_guard<std::mutex> lock(mutex_);
  resume_.notify_all();
}

void TJob::SetPaused(bool On) {
  paused_.store(On);
  std::lock_guard<std::mutex> lock(mutex_);
  resume_.notify_all();
}

bool TJob::Checkpoint() {
  if (paused_.load()) {
    std::unique_lock<std::mutex> lock(mutex_);
    resume_.wait(lock, [this] { return !paused_.load() || Cancelled(); });
  }
  return !Cancelled();
}

bool TJob::Ask(const std::string& Text, bool Default) {
  bool preset = Default;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    questions_.push_back(Text);
    // Presets are used up in order, and only without OnAsk. With {true, false} queued, the third
    // question gets its Default.
    if (!OnAsk && !PresetAnswers.empty()) {
      preset = PresetAnswers.front();
      PresetAnswers.pop_front();
    }
  }
  if (OnAsk) return OnAsk(Text, Default);
  return preset;
}

std::vector<std::string> TJob::Questions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return questions_;
}

void TJob::AtWindow(std::function<void()> Action) {
  if (OnWindow) {
    OnWindow(std::move(Action));
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  windowActions_.push_back(std::move(Action));
}

std::vector<std::function<void()>> TJob::TakeWindowActions() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::move(windowActions_);
}

void TJob::Fail(const std::string& Error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = Error;
  }
  // Stored after the text, so a Report that sees Failed also finds the error.
  state_.store(TJobState::Failed);
}

void TJob::SetPartly(int64_t K, int64_t M, const std::string& Unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  partly_ = "выполнено частично: "_cp + std::to_string(K) + " из "_cp + std::to_string(M) +
            (Unit.empty() ? "" : " " + Unit);
}

bool TJob::Partly() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !partly_.empty();
}

bool TJob::Ended() const {
  const TJobState s = state_.load();
  return s == TJobState::Done || s == TJobState::Cancelled || s == TJobState::Failed;
}

TJob* CurrentJob() { return tCurrentJob; }

TJobScope::TJobScope(TJob& Job) : previous_(tCurrentJob), previousMask_(ThreadTraceMask()) {
  tCurrentJob = &Job;
  ThreadTraceMask() = Job.TraceMask;
}

TJobScope::~TJobScope() {
  int32_t& mask = ThreadTraceMask();
  // Mask changes made during the work are kept in the job for its next scope. Nested scopes must
  // end in reverse order, on the thread that opened them.
  if (tCurrentJob) tCurrentJob->TraceMask = mask;
  tCurrentJob = previous_;
  mask = previousMask_;
}

bool RunJob(TJob& Job, const std::function<void(TJob&)>& Work) {
  TJobScope scope(Job);
  Job.SetState(TJobState::Running);
  try {
    Work(Job);
    // Work may have called Fail without throwing, and that outcome must not be overwritten.
    if (Job.State() != TJobState::Failed)
      Job.SetState(Job.Cancelled() ? TJobState::Cancelled : TJobState::Done);
  } catch (const std::exception& e) {
    Job.Fail(e.what());
  } catch (...) {
    Job.Fail("Unknown exception");
  }
  return Job.State() == TJobState::Done;
}
