#include "app/qt/QtJobRunner.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvInf.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStrList.h"
#include "platform/Memo.h"
#include "platform/MsgBox.h"
#include "platform/SysInfo.h"

namespace {
TQtJobRunner* g_active = nullptr;
// the end line of a job while the actions kept for its end run (a job they start shows it)
std::string g_echo;
// how many jobs' ends run now
int g_ending = 0;
// the user's place when the running job started
std::string g_startPlace;
// Where the user was when the running end began: the place the job started from, the place
// shown then and whether they typed in a field. The end's own moves (a report shown on Texts, a
// sheet switched, the memo focused) leave it as it was.
struct TEndPlace {
  std::string Start, Now;
  bool Typing = false;
};
TEndPlace g_endPlace;
// where the results are that a job's end did not show (the user works elsewhere)
std::vector<std::string> g_withheld;

std::string ProgressText(const TJobProgress& P) {
  if (P.Total <= 0) return P.Text;
  return P.Text + " [" + std::to_string(P.Done) + "/" + std::to_string(P.Total) + "]";
}
}  // namespace

TQtJobRunner::TQtJobRunner(QObject* Parent) : QObject(Parent) {}

TQtJobRunner::~TQtJobRunner() { Shutdown(); }

void TQtJobRunner::Shutdown() {
  if (stepTimer_) stepTimer_->stop();
  if (pendingTimer_) pendingTimer_->stop();
  step_ = nullptr;
  hasPending_ = false;
  if (job_ && ForegroundJob() == job_.get()) SetForegroundJob(nullptr);
  if (job_) {
    job_->OnAsk = nullptr;
    job_->Cancel();
  }
  if (worker_.joinable()) worker_.join();
  if (job_) {
    job_->OnProgress = nullptr;
    job_.reset();
  }
  done_ = nullptr;
  after_.clear();
  if (g_active == this) g_active = nullptr;
  if (qApp) qApp->removeEventFilter(this);
}

TQtJobRunner* TQtJobRunner::Active() { return g_active; }

namespace {
bool TakesText(QObject* w) {
  if (!w) return false;
  // the editor's memo takes typing only while its text may be written
  if (EdAssigned(Ed) && Ed->Memo && dynamic_cast<platform::Memo*>(w) == Ed->Memo)
    return Ed->Writable;
  if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<QAbstractSpinBox*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<QComboBox*>(w)) return e->isEditable();
  return false;
}
}  // namespace

void TQtJobRunner::LeaveTextField(QObject* Pressed) {
  auto* w = qobject_cast<QWidget*>(Pressed);
  QWidget* f = QApplication::focusWidget();
  if (!w || !f || w->window() != f->window() || !TakesText(f)) return;
  // (what the press gives the focus to, the way the application looks for it)
  for (QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
    const QWidget* to = p->focusProxy() ? p->focusProxy() : p;
    if (p->isEnabled() && (to->focusPolicy() & Qt::ClickFocus)) return;
  }
  f->clearFocus();
}

bool TQtJobRunner::TypingInFocus(QObject* Receiver) {
  // a field of the information panel being edited takes the keys as well
  if (App && App->Inf && App->Inf->Selected >= 0 && App->Inf->Editing) return true;
  return TakesText(QApplication::focusWidget()) || TakesText(Receiver);
}

std::string TQtJobRunner::KeyWord(const char* Key) {
  if (!TypingInFocus()) return Key;
  return "щёлкните вне поля ввода, затем "_cp + Key;
}

std::string TQtJobRunner::PauseWords() const {
  // (the key first: a narrow panel cuts the line's end)
  if (!TypingInFocus()) return "пауза (Space - продолжить)"_cp;
  return "пауза (Space - продолжить; в поле ввода сначала щёлкните вне его)"_cp;
}

void TQtJobRunner::SayBusy() {
  TQtJobRunner* running = g_active && g_active->job_ ? g_active : this;
  const std::string name = running->job_ ? running->job_->Name() : std::string();
  running->Say([running, name] {
    if (running->PausedNow())
      return "Идёт расчёт "_cp + name + ": " + running->PauseWords() + " или прервите его ("_cp +
             KeyWord("Esc") + ")";
    return "Идёт расчёт "_cp + name + ": дождитесь конца или прервите его ("_cp +
           KeyWord("Esc") + ")";
  });
}

bool TQtJobRunner::AfterJob(const std::string& What, std::function<void()> Action) {
  TQtJobRunner* running = g_active && g_active->job_ ? g_active : (job_ ? this : nullptr);
  if (!running) {
    Action();
    return true;
  }
  running->after_.push_back(std::move(Action));
  if (!What.empty())
    running->Say(What + ": будет выполнено после окончания "_cp + running->job_->Name());
  return false;
}

void TQtJobRunner::DefaultProgress(const std::string& Text) {
  TInf* I = Panel ? Panel : (App ? App->Inf : nullptr);
  if (!I) return;
  I->LogStr("UM", Text);
  I->RedrawIfDirty();
}

void TQtJobRunner::Progress(const std::string& Text) {
  lastLine_ = Text;
  if (ShowProgress)
    ShowProgress(Text);
  else
    DefaultProgress(Text);
}

void TQtJobRunner::Say(std::function<std::string()> Make) {
  said_ = std::move(Make);
  if (job_) holdUntil_ = std::chrono::steady_clock::now() + HoldTime;
  Progress(SaidLine());
  if (!job_) return;
  if (!keepTimer_) {
    keepTimer_ = new QTimer(this);
    keepTimer_->setInterval(100);
    QObject::connect(keepTimer_, &QTimer::timeout, this, [this] { KeepSaid(); });
  }
  keepTimer_->start();
}

std::string TQtJobRunner::SaidLine() const {
  const bool holding = std::chrono::steady_clock::now() < holdUntil_;
  std::string line = said_ && (holding || !PausedNow()) ? said_() : std::string();
  if (!PausedNow()) return line;
  const std::string pause = job_->Name() + ": " + PauseWords();
  if (line.empty()) return pause;
  if (line.find(PauseWords()) != std::string::npos) return line;
  // (the job named once)
  if (const std::string own = job_->Name() + ": "; line.rfind(own, 0) == 0)
    line.erase(0, own.size());
  return pause + " | " + line;
}

void TQtJobRunner::KeepSaid() {
  const bool holding = std::chrono::steady_clock::now() < holdUntil_;
  if (!job_ || finishing_ || !(holding || PausedNow())) {
    if (keepTimer_) keepTimer_->stop();
    return;
  }
  const std::string want = SaidLine();
  const std::string shown = CurrentLine();
  if (shown == want) return;
  // a line written into the field past the runner is the job's progress, shown after the hold
  if (shown != lastLine_) JobProgress(shown);
  Progress(want);
}

void TQtJobRunner::JobProgress(const std::string& Text) {
  if (!job_ || finishing_) return;
  const auto now = std::chrono::steady_clock::now();
  if (job_->Paused() || now < holdUntil_) {
    // shown when the said line has stood its time (or the job goes on)
    pending_ = Text;
    hasPending_ = true;
    if (!job_->Paused()) {
      if (!pendingTimer_) {
        pendingTimer_ = new QTimer(this);
        pendingTimer_->setSingleShot(true);
        QObject::connect(pendingTimer_, &QTimer::timeout, this, [this] { ShowPending(); });
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(holdUntil_ - now);
      pendingTimer_->start(static_cast<int>(left.count()) + 1);
    }
    return;
  }
  hasPending_ = false;
  Progress(Text);
}

void TQtJobRunner::ShowPending() {
  if (!hasPending_ || !job_ || finishing_) return;
  JobProgress(pending_);
}

std::string TQtJobRunner::CurrentLine() const {
  if (ShowProgress) return lastLine_;
  const TInf* I = Panel ? Panel : (App ? App->Inf : nullptr);
  const TInfField* f = I ? I->FindFld("UM") : nullptr;
  return f && f->Log ? f->Log->StoredText() : lastLine_;
}

bool TQtJobRunner::Begin(std::shared_ptr<TJob>& Job, TDone& Done) {
  // one job at a time in the program, whichever runner holds it (inside a step too)
  if (job_ || (g_active && g_active->job_)) {
    SayBusy();
    return false;
  }
  if (worker_.joinable()) worker_.join();
  job_ = std::move(Job);
  done_ = std::move(Done);
  finishing_ = false;
  lastProgress_ = {};
  holdUntil_ = {};
  hasPending_ = false;
  echo_ = g_echo;
  g_active = this;
  g_startPlace = UsersPlace() ? UsersPlace()() : std::string();
  qApp->installEventFilter(this);
  SetForegroundJob(job_.get());
  Progress(job_->Name() + "...");
  return true;
}

bool TQtJobRunner::StartSteps(std::shared_ptr<TJob> Job, TStep Step, TDone Done) {
  if (!Begin(Job, Done)) return false;
  step_ = std::move(Step);
  TJob* J = job_.get();
  // (the steps run on the window's thread: progress is shown at once, a few times a second)
  J->OnProgress = [this](const TJobProgress& P) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProgress_ < ProgressInterval) return;
    lastProgress_ = now;
    JobProgress(ProgressText(P));
  };
  J->SetState(TJobState::Running);
  if (!stepTimer_) {
    stepTimer_ = new QTimer(this);
    stepTimer_->setSingleShot(true);
    QObject::connect(stepTimer_, &QTimer::timeout, this, [this] { RunStep(); });
  }
  stepTimer_->start(0);
  return true;
}

void TQtJobRunner::RunStep() {
  if (!job_ || !step_ || finishing_) return;
  const std::shared_ptr<TJob> job = job_;
  TJob& J = *job;
  bool more = false;
  if (!J.Cancelled()) {
    if (J.Paused()) {
      stepTimer_->start(20);
      return;
    }
    stepping_ = true;
    if (Watch().StepBegins) Watch().StepBegins(J);
    try {
      more = step_(J);
    } catch (const std::exception& e) {
      J.Fail(e.what());
    } catch (...) {
      J.Fail("Unknown exception");
    }
    if (Watch().StepEnded) Watch().StepEnded(J);
    stepping_ = false;
    if (job_ != job) return;  // shut down meanwhile
    KeepSaid();  // (before the panel paints what the step wrote into it)
  }
  if (more && !J.Cancelled() && J.State() != TJobState::Failed) {
    stepTimer_->start(0);
    return;
  }
  if (J.State() != TJobState::Failed)
    J.SetState(J.Cancelled() ? TJobState::Cancelled : TJobState::Done);
  step_ = nullptr;
  Finish();
}

bool TQtJobRunner::Start(std::shared_ptr<TJob> Job, TWork Work, TDone Done) {
  if (!Begin(Job, Done)) return false;
  TJob* J = job_.get();
  QPointer<TQtJobRunner> self(this);
  // Progress: queued to the window, at most one update per interval (and the last one).
  J->OnProgress = [this, self](const TJobProgress& P) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProgress_ < ProgressInterval) return;
    lastProgress_ = now;
    const std::string text = ProgressText(P);
    QMetaObject::invokeMethod(
        this, [self, text] { if (self) self->JobProgress(text); }, Qt::QueuedConnection);
  };
  // Questions: a box on the window's thread; only the worker waits.
  J->OnAsk = [this](const std::string& Text, bool Default) {
    bool answer = Default;
    QMetaObject::invokeMethod(
        this,
        [&answer, &Text, Default] {
          const platform::MsgResult r =
              platform::ShowMsgBox(Text, "ВЫПОЛНИТЬ?"_cp, platform::MsgButtons::YesNo);
          answer = r == platform::MsgResult::Yes ? true
                   : r == platform::MsgResult::No ? false
                                                   : Default;
        },
        Qt::BlockingQueuedConnection);
    return answer;
  };
  worker_ = std::thread([this, J, self, Work = std::move(Work)] {
    platform::ThreadHeapInLargePages();
    RunJob(*J, Work);
    QMetaObject::invokeMethod(
        this, [self] { if (self) self->Finish(); }, Qt::QueuedConnection);
  });
  return true;
}

bool TQtJobRunner::KeepsUsersFocus() {
  if (g_ending == 0) return false;
  return g_endPlace.Typing || g_endPlace.Now != g_endPlace.Start;
}

std::function<std::string()>& TQtJobRunner::UsersPlace() {
  static std::function<std::string()> place;
  return place;
}

void TQtJobRunner::Withheld(const std::string& Where) {
  if (std::find(g_withheld.begin(), g_withheld.end(), Where) == g_withheld.end())
    g_withheld.push_back(Where);
}

void TQtJobRunner::Finish() {
  if (!job_ || finishing_) return;
  finishing_ = true;
  // (an end inside another's keeps the outer one's place for after it)
  struct TEnding {
    TEndPlace Outer = g_endPlace;
    TEnding() {
      ++g_ending;
      g_endPlace.Start = g_startPlace;
      g_endPlace.Now = UsersPlace() ? UsersPlace()() : std::string();
      g_endPlace.Typing = TypingInFocus();
    }
    ~TEnding() {
      --g_ending;
      g_endPlace = std::move(Outer);
    }
  } ending;
  if (g_ending == 1) g_withheld.clear();
  if (worker_.joinable()) worker_.join();
  qApp->removeEventFilter(this);
  if (ForegroundJob() == job_.get()) SetForegroundJob(nullptr);
  if (Watch().Ended) Watch().Ended(*job_);
  std::shared_ptr<TJob> job = std::move(job_);
  job->OnProgress = nullptr;
  job->OnAsk = nullptr;
  const std::vector<std::string> report = job->Report();
  // The panel: the outcome with the number of warnings (a failure with what failed and why);
  // the editor: the whole report.
  std::string line = report.front().substr(4);
  if (job->State() == TJobState::Failed) {
    if (!job->Error().empty()) line += " | " + job->Error();
    const std::vector<TJob::TWarning> w = job->Warnings();
    if (!w.empty() && w.front().Text != job->Error()) line += " | " + w.front().Text;
  }
  if (pendingTimer_) pendingTimer_->stop();
  hasPending_ = false;
  holdUntil_ = {};
  Progress(line);
  // The user's text and keys stay theirs. While the editor's text has changes not saved (what
  // they typed there, during the job too), what the job's end would load into the editor is kept
  // for the Texts tab. While they work elsewhere (type into another field, or are on another tab
  // than the job's), it is loaded without its tab shown or the focus taken.
  // The end line says where the report is, and where a result is that the end did not show.
  bool reported = false;
  struct TQuietEditor {
    bool On = false, Hold = false;
    TcvEd::TEdProc Shown;
    ~TQuietEditor() {
      if (On && EdAssigned(Ed)) Ed->OnAfterLoad = std::move(Shown);
      if (Hold && EdAssigned(Ed)) Ed->HoldLoads = false;
    }
  } quiet;
  size_t heldBefore = 0;
  if (EdAssigned(Ed)) {
    heldBefore = Ed->HeldLoads();
    const bool inEditor =
        Ed->Memo && dynamic_cast<platform::Memo*>(QApplication::focusWidget()) == Ed->Memo;
    if (!Ed->HoldLoads && Ed->Changes() > 0) {
      quiet.Hold = true;
      Ed->HoldLoads = true;
    } else if (!inEditor && KeepsUsersFocus()) {
      quiet.On = true;
      quiet.Shown = std::exchange(Ed->OnAfterLoad, [&reported] { reported = true; });
    }
  }
  if (job->WarningCount() > 0 || job->State() == TJobState::Failed) {
    if (ShowReport) {
      ShowReport(job->Name(), report);
    } else if (EdAssigned(Ed)) {
      TStringList list;
      for (const std::string& l : report) list.Add(l);
      Ed->EdLoadSL(job->Name(), &list);
    }
  }
  // (what the end loads into the editor after the report is a result on the Texts tab)
  if (quiet.On && EdAssigned(Ed))
    Ed->OnAfterLoad = [] { Withheld("на вкладке Texts"_cp); };
  if (g_active == this) g_active = nullptr;
  TDone done = std::move(done_);
  done_ = nullptr;
  std::vector<std::function<void()>> after = std::move(after_);
  after_.clear();
  // what the window kept for the job's end runs after it, each on its own
  auto guarded = [](const std::function<void()>& F) {
    try {
      F();
    } catch (const std::exception& e) {
      WARNAbs(e.what());
    }
  };
  if (done) {
    const size_t before = g_withheld.size();
    guarded([&] { done(*job); });
    // (a failed job has no result: what its Done would have shown points to none)
    if (job->State() == TJobState::Failed && g_withheld.size() > before)
      g_withheld.resize(before);
  }
  // what the job handed to the window (a file at an error's line ...), after its report
  for (const auto& a : job->TakeWindowActions()) guarded(a);
  if (quiet.On && EdAssigned(Ed)) {
    Ed->OnAfterLoad = std::move(quiet.Shown);
    quiet.On = false;
  }
  const bool held = quiet.Hold && EdAssigned(Ed) && Ed->HeldLoads() > heldBefore;
  if (quiet.Hold && EdAssigned(Ed)) {
    Ed->HoldLoads = false;
    quiet.Hold = false;
  }
  // The job's own last line (its end line or what its Done said), after the end line of the job
  // whose kept actions started it; shown again below when what runs next wrote over it. The
  // words that say where the report and the results went stand after the line's head (the job
  // and its outcome), before its details, which a long error may cut at the panel's edge.
  const std::string last = CurrentLine();
  std::string where;
  if (reported) where += " (отчёт - на вкладке Texts)"_cp;
  if (held) where += " (отчёт - при переходе на Texts, когда текст редактора сохранён)"_cp;
  const std::string echo = std::exchange(echo_, {});
  std::string own;
  size_t said = 0;
  auto whereResults = [&] {
    for (; said < g_withheld.size(); ++said)
      where += " (результат - "_cp + g_withheld[said] + ")";
    const size_t details = last.find(" | ");
    own = details == std::string::npos ? last + where
                                       : last.substr(0, details) + where + last.substr(details);
    if (!echo.empty()) own = echo + " | " + own;
  };
  whereResults();
  if (own != CurrentLine()) Progress(own);
  g_echo = own;
  for (const auto& a : after) guarded(a);
  finishing_ = false;
  // (a listener may start the next job: the list is copied first)
  const auto ended = ended_;
  for (const auto& [ctx, a] : ended)
    if (ctx && !job_) guarded(a);
  whereResults();
  g_echo.clear();
  const bool next = job_ || (g_active && g_active->job_);
  if (!next && CurrentLine() != own) Progress(own);
}

TQtJobRunner::TWatch& TQtJobRunner::Watch() {
  static TWatch w;
  return w;
}

void TQtJobRunner::WhenAnyJobEnds(QObject* Context, std::function<void()> Action) {
  std::erase_if(ended_, [](const auto& e) { return !e.first; });
  ended_.emplace_back(Context, std::move(Action));
}

void TQtJobRunner::Wait() {
  QEventLoop loop;
  while (job_) {
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
}

bool TQtJobRunner::eventFilter(QObject* Watched, QEvent* Event) {
  if (job_ && g_active == this && Event->type() == QEvent::KeyPress &&
      !QApplication::activeModalWidget() && !TypingInFocus(Watched)) {
    auto* K = static_cast<QKeyEvent*>(Event);
    if (K->modifiers() == Qt::NoModifier && !K->isAutoRepeat()) {
      if (K->key() == Qt::Key_Escape) {
        job_->Cancel();
        Say(job_->Name() + ": прерывается..."_cp);
        return true;
      }
      // (a step waits for nothing: a box a step shows keeps its Space)
      if (K->key() == Qt::Key_Space && !stepping_) {
        job_->SetPaused(!job_->Paused());
        if (job_->Paused()) {
          Say([this, name = job_->Name()] { return name + ": " + PauseWords(); });
        } else {
          holdUntil_ = {};
          Progress(job_->Name() + ": продолжается"_cp);
          if (step_ && stepTimer_) stepTimer_->start(0);
        }
        return true;
      }
    }
  } else if (job_ && g_active == this && Event->type() == QEvent::KeyPress &&
             !QApplication::activeModalWidget()) {
    // Esc stays the field's: the panel says how to stop the job from here
    auto* K = static_cast<QKeyEvent*>(Event);
    if (K->key() == Qt::Key_Escape && K->modifiers() == Qt::NoModifier && !K->isAutoRepeat())
      Say([name = job_->Name()] {
        return name + ": Esc в поле ввода не прерывает расчёт ("_cp + KeyWord("Esc") + ")";
      });
  }
  if (job_ && g_active == this && Event->type() == QEvent::MouseButtonPress &&
      !QApplication::activeModalWidget())
    LeaveTextField(Watched);
  return QObject::eventFilter(Watched, Event);
}
