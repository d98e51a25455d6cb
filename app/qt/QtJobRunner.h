// The window's runner of computing jobs: the job runs on a worker thread while the window stays
// responsive and repaints. Progress goes to the panel field "UM" through queued calls (a few a
// second at most), Esc cancels and Space pauses the running job, a question the job asks is
// answered by a Yes/No box on the window's thread while only the worker waits, and at the end the
// job's warnings (and the error of a failed job) are shown once, as one report in the editor,
// with a line in the panel.
//
// One job at a time in the whole program: the main window owns one runner that every tab uses,
// and any runner refuses a job (with a panel line) while another runner's job runs. Esc and
// Space reach the running job only while the focus is not in a control that takes typed text
// (a line edit, a text memo (the editor's while it is writable), a spin box, an editable combo
// box, a panel field being edited);
// there they stay keys of the control, and the panel says how to reach the job from there. When
// the job ends they are handed back.
//
// A job may also run as steps on the window's thread (StartSteps): work that draws on the
// window's pictures, one step (a frame, a table) per turn of the event loop, under the same
// rules (busy, Esc, Space, progress, report, Done).
//
// The panel's words: a line the runner says itself (a refused press, a kept change, Esc taken)
// stays at least HoldTime before progress (the job's, or a line a step or a handler wrote into
// the field itself) takes the field again; while the job is paused every line begins with the
// pause and its key, said again should the focus move or another line take the field, until the
// job goes on. A click on what takes no focus (a label, empty space, a tab's header) takes the
// focus out of a text field while a job runs, so that Space and Esc reach the job. The job's end line is shown again after what the actions kept
// for its end wrote; a report or a result shown at the end while the user works elsewhere (types
// into a field, or is on another tab than the job's) leaves the tab, the sheets and the focus as
// they are and the end line says where the report or the result is (a failed job's Done points
// to no result).
#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/cvJob.h"

class TInf;

class TQtJobRunner : public QObject {
 public:
  explicit TQtJobRunner(QObject* Parent = nullptr);
  // A running job is cancelled and waited for.
  ~TQtJobRunner() override;

  using TWork = std::function<void(TJob&)>;
  using TDone = std::function<void(TJob&)>;
  // Starts Work on a worker thread; Done runs on the window's thread once the job has ended and
  // its report is shown. False (with a panel line) when a job is running already, here or in
  // another runner.
  bool Start(std::shared_ptr<TJob> Job, TWork Work, TDone Done = {});
  // Runs Step on the window's thread, once per turn of the event loop while it returns true
  // (and the job is neither paused nor cancelled); then ends the job as Start's does (an
  // exception fails it) and runs Done. False (with a panel line) as Start.
  using TStep = std::function<bool(TJob&)>;
  bool StartSteps(std::shared_ptr<TJob> Job, TStep Step, TDone Done = {});
  // A job runs, and the window is not inside one of its steps (what a step does is the job's own
  // work, as a handler's nested events are the handler's).
  bool Busy() const { return job_ && !stepping_; }
  // Inside a step of a job started by StartSteps.
  bool Stepping() const { return stepping_; }
  // The running job was started by StartSteps (its steps wait while it is paused).
  bool RunsSteps() const { return job_ && step_; }
  // The panel line that refuses a second job (names the running one).
  void SayBusy();
  // Runs Action now when no job runs; else keeps it until the running job has ended (after its
  // Done) and says so in the panel: "<What>: ... после окончания <job>". True when it ran now.
  // An empty What keeps it without a word: a refresh the program queued, which no control the
  // user touched names (the gate names the control that was).
  bool AfterJob(const std::string& What, std::function<void()> Action);
  // Cancels the running job, waits for its thread and drops its Done and the kept actions (the
  // window closing).
  void Shutdown();
  // Runs Action after every job of this runner has ended (after its Done and the kept actions),
  // whoever started it, while Context lives: what the window shows of data a job may change is
  // shown again.
  void WhenAnyJobEnds(QObject* Context, std::function<void()> Action);
  TJob* Current() const { return job_.get(); }
  std::shared_ptr<TJob> CurrentShared() const { return job_; }
  // Runs the window's event loop until the running job has ended and Done has run.
  void Wait();

  // The panel that shows progress (nullptr: the application's panel).
  TInf* Panel = nullptr;
  // Where progress texts go; by default the panel field "UM".
  std::function<void(const std::string& Text)> ShowProgress;
  // Where the report goes; by default the editor, under the job's name.
  std::function<void(const std::string& Title, const std::vector<std::string>& Lines)> ShowReport;
  // The least time between two progress updates.
  std::chrono::milliseconds ProgressInterval{40};
  // How long a line the runner says itself stays before progress shows again.
  std::chrono::milliseconds HoldTime{2000};

  // What watches the window's fields around the jobs of every runner (the event gate): told
  // before and after each step on the window's thread, and when a job has ended (before its Done
  // and the actions kept for its end).
  struct TWatch {
    std::function<void(const TJob&)> StepBegins, StepEnded, Ended;
  };
  static TWatch& Watch();

  // The runner whose job runs now (it handles Esc and Space); nullptr when none.
  static TQtJobRunner* Active();
  // True when the focused control (or Receiver, the widget a key goes to) takes typed text:
  // Space and Esc are then its keys.
  static bool TypingInFocus(QObject* Receiver = nullptr);
  // True while a job's end runs (its report and what was kept for it) and the user works
  // elsewhere: typed into a field or the editor, or showed another tab than the one the job
  // started from (UsersPlace), when the end began; the end's own moves (its report shown on
  // Texts, a sheet switched) do not count. The program then moves no focus, opens no window
  // that takes it and shows no other tab or sheet.
  static bool KeepsUsersFocus();
  // Where the user is (the main window's tab shown); installed by the main window.
  static std::function<std::string()>& UsersPlace();
  // A result the job's end did not show (Where: "на вкладке Texts"): its end line names it.
  static void Withheld(const std::string& Where);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Progress(const std::string& Text);
  // A line of the runner's own, kept HoldTime against progress; Make is asked again while the
  // line is shown (the words for the keys follow the focus).
  void Say(std::function<std::string()> Make);
  void Say(const std::string& Text) {
    Say([Text] { return Text; });
  }
  // What the said line shows now: while the job is paused, the pause and its key first (after
  // the hold, the pause alone).
  std::string SaidLine() const;
  // Shows the said line again when another took the field during its hold or the pause (that
  // line then comes as the job's progress), and when its words changed.
  void KeepSaid();
  // A progress line of the job: held back while a said line stands or the job is paused.
  void JobProgress(const std::string& Text);
  void ShowPending();
  // How Key reaches the job from where the focus is ("Esc", or how to leave a text field first).
  static std::string KeyWord(const char* Key);
  std::string PauseWords() const;
  bool PausedNow() const { return job_ && job_->Paused() && !job_->Cancelled(); }
  // A press on what takes no focus takes it out of a text field.
  static void LeaveTextField(QObject* Pressed);
  // The text the panel's field shows now (the last line when ShowProgress is set).
  std::string CurrentLine() const;
  bool Begin(std::shared_ptr<TJob>& Job, TDone& Done);
  void RunStep();
  void Finish();
  void DefaultProgress(const std::string& Text);

  std::shared_ptr<TJob> job_;
  TStep step_;
  QTimer* stepTimer_ = nullptr;
  bool stepping_ = false;
  std::chrono::steady_clock::time_point holdUntil_{};
  std::function<std::string()> said_;
  QTimer* keepTimer_ = nullptr;
  std::string pending_;
  bool hasPending_ = false;
  QTimer* pendingTimer_ = nullptr;
  std::string lastLine_;
  // the end line of the job whose kept actions started this one (shown before its end line)
  std::string echo_;
  std::thread worker_;
  TDone done_;
  std::vector<std::function<void()>> after_;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> ended_;
  bool finishing_ = false;
  std::chrono::steady_clock::time_point lastProgress_{};
};
