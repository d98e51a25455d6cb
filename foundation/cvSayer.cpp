/*
 * Carries warnings and trace lines to three outlets: a message box, a log file and a hook. The
 * free warning routines first decide whether a text goes to the current job's report or to the
 * global Sayer, and whether a repeat needs a box; Say then serves the outlets. While a batch is
 * open, boxes raised on its thread are gathered and shown as one when it is flushed or ended. A
 * recursive lock guards the log and the held boxes, while the trace mask, the trace stack and the
 * repeat bookkeeping are mostly per thread. Cursor, bit and time-stamp helpers complete the code.
 */
#include "foundation/cvSayer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <thread>
#include <vector>

#include "foundation/cvClock.h"
#include "foundation/cvDate.h"
#include "foundation/cvJob.h"
#include "foundation/cvWarnBox.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvThreadTrace.h"
#include "foundation/cvWarnBatch.h"
#include "foundation/cvWarnOnceCapture.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/MsgBox.h"

TSayer* Sayer = nullptr;
thread_local std::string WarnLastText;
namespace {
// Raised on entry to the warning routines, before any filtering, so comparing two readings tells
// whether this thread warned in between, even if nothing was shown.
thread_local uint64_t t_warnTick = 0;
}  // namespace
uint64_t WarnTick() { return t_warnTick; }
// Turned off when the user agrees to suppress a repeated text and on again by the next text that
// gets through. It is shared by the threads, unlike WarnLastText.
bool WarnRepeatOn = true;
// Bit N lets trace channel N through on this thread.
thread_local int32_t TraceMask = 0;
TStringList* WarnOnceKeys = nullptr;
uint32_t SayerClockOffset = 0;
thread_local TIntStack StackIO;
int32_t& ThreadTraceMask() { return TraceMask; }
TIntStack& ThreadStackIO() { return StackIO; }

namespace {

// One writer at a time into the log and the sink's state; jobs on other threads log too.
std::recursive_mutex& SinkMutex() {
  // Built on first use, so logging during static start-up finds it ready. It must be recursive:
  // ChanLog holds it while calling WriteLine, which locks it again.
  static std::recursive_mutex m;
  return m;
}

const std::string kWarnCaption = "ПРЕДУПРЕЖДЕНИЕ ИЛИ НАПОМИНАНИЕ"_cp;

std::vector<platform::TCursor>& CursorStack() {
  static std::vector<platform::TCursor> s;
  return s;
}

[[noreturn]] void LogWriteError(const std::string& name) {
  throw EInOutError("TSayer: ошибка записи в файл протокола "_cp + name);
}

struct SayerStart {
  SayerStart() {
    // The clock offset is set before the sayer exists, so even the first prefixed log line carries
    // the time of day.
    SayerClockInit();
    Sayer = new TSayer();
    WarnRepeatOn = true;
    StackIO.Clear();
  }
};
// After the clock unit's start (priority 150), before ordinary static objects.
__attribute__((init_priority(160))) SayerStart g_sayerStart;

std::string JoinCrLf(const TStringList& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) {
    if (i > 0) s += "\r\n";
    s += list[i];
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------- TSayer

TSayer::TSayer() = default;

TSayer::~TSayer() {
  // The result of the close is not turned into an exception as in CloseLog, because a throw
  // leaving a destructor ends the program.
  if (LogFile) std::fclose(LogFile);
  LogFile = nullptr;
}

// Callers hold the sink's lock, since Serial is shared. The number wraps from 99999 to 0 to stay
// five digits wide: after 41 the prefix starts with "#00042 T=".
std::string TSayer::MakePrefix() {
  ++Serial;
  if (Serial > 99999) Serial = 0;
  return "#" + ZeroPadInt(Serial, 5) + " T=" + NowMsStampS();
}

namespace {
// The boxes held while a user action runs (the window's thread; under the sink's lock).
struct THeldBox {
  std::string Text, Caption;
  int32_t Count = 0;
};
// Nesting depth of the open batch. While it is above zero the batch belongs to gBatchThread alone.
int32_t gBatchDepth = 0;
std::thread::id gBatchThread;
std::vector<THeldBox> gHeld;

bool Holding() { return gBatchDepth > 0 && std::this_thread::get_id() == gBatchThread; }

// The warning texts whose box is open on this thread. A modal box runs events (timers, repaints)
// that may raise the same warning again: that one is logged, never a second box over its own.
thread_local std::vector<std::string> t_openWarns;
// Keeps Say from showing or holding a box on this thread; the log and the hook still get the text.
thread_local bool t_noBox = false;
// Filter installed by TWarnSieveScope; when it reports a text as already told, that text gets no
// box.
thread_local TWarnSieve* t_sieve = nullptr;
struct TNoBoxScope {
  bool Was = std::exchange(t_noBox, true);
  ~TNoBoxScope() { t_noBox = Was; }
};

bool WarnBoxOpen(const std::string& Text) {
  return std::find(t_openWarns.begin(), t_openWarns.end(), Text) != t_openWarns.end();
}

struct TOpenWarns {
  // The size is taken before the constructor body pushes anything, so the destructor drops every
  // text added during the scope, including those ShowHeld pushes itself.
  size_t Was = t_openWarns.size();
  explicit TOpenWarns(const std::string& Text) { t_openWarns.push_back(Text); }
  TOpenWarns() = default;
  ~TOpenWarns() { t_openWarns.resize(Was); }
};

// Call under the sink's lock. Texts alone are compared, so a repeat keeps the first caption: A, B,
// A leaves A with count 2 and B with count 1.
void Hold(const std::string& Text, const std::string& Caption) {
  for (THeldBox& b : gHeld)
    if (b.Text == Text) {
      ++b.Count;
      return;
    }
  gHeld.push_back({Text, Caption, 1});
}

std::string Repeats(int32_t N) {
  return N > 1 ? " (повторилось "_cp + IntStr(N) + " раз)"_cp : std::string();
}

// One box: every text once, in the order first said, with the number of its repeats.
void ShowHeld(const std::vector<THeldBox>& Held) {
  if (Held.empty()) return;
  std::string text;
  TOpenWarns open;
  for (size_t i = 0; i < Held.size(); ++i) {
    if (i > 0) text += "\r\n\r\n";
    text += Held[i].Text + Repeats(Held[i].Count);
    // Each text counts as open before the box appears, so a warning raised again by the box's own
    // events is only logged.
    t_openWarns.push_back(Held[i].Text);
  }
  platform::ShowMsgBox(text, Held[0].Caption, platform::MsgButtons::Ok);
}
}  // namespace

void BeginWarnBatch() {
  std::lock_guard<std::recursive_mutex> lock(SinkMutex());
  // A second thread cannot join or take over an open batch; its matching EndWarnBatch does nothing
  // either, because Holding is false there.
  if (gBatchDepth > 0 && std::this_thread::get_id() != gBatchThread) return;
  if (gBatchDepth++ == 0) gBatchThread = std::this_thread::get_id();
}

void FlushWarnBatch() {
  std::vector<THeldBox> held;
  {
    std::lock_guard<std::recursive_mutex> lock(SinkMutex());
    if (!Holding()) return;
    // The list is taken under the lock but shown after it is released. The depth is untouched, so
    // later warnings of the same action gather for the next box.
    held.swap(gHeld);
  }
  ShowHeld(held);
}

void EndWarnBatch() {
  {
    std::lock_guard<std::recursive_mutex> lock(SinkMutex());
    if (!Holding()) return;
    if (gBatchDepth > 1) {
      --gBatchDepth;
      return;
    }
  }
  // the outermost end: what is held is shown once the action is over (a box shown now may run
  // events of its own, each an action of its own)
  std::vector<THeldBox> held;
  {
    std::lock_guard<std::recursive_mutex> lock(SinkMutex());
    held.swap(gHeld);
    // Cleared together with taking the list: warnings raised while the box below is open would
    // otherwise be held with no outer end left to show them.
    gBatchDepth = 0;
  }
  ShowHeld(held);
}

void TSayer::Say(const std::string& Text, const std::string& Caption) {
  if (!qActive) return;
  std::lock_guard<std::recursive_mutex> lock(SinkMutex());
  // A job's thread writes only the log: its warnings reach the job's report, and boxes and the
  // hook belong to the window's thread.
  const bool inJob = CurrentJob() != nullptr;
  // ShowBox reads its text and caption from these two fields, so they are set first.
  LastText = Text;
  LastCaption = Caption;
  if (qBoxes && !inJob && !t_noBox) {
    if (Holding())
      Hold(Text, Caption);
    else
      ShowBox();
  }
  if (qLog) {
    std::string L;
    if (qPrefix) L = MakePrefix() + "| ";
    if (qCaption && !Caption.empty()) L += Caption;
    L += Text;
    if (!L.empty() && LogFile) {
      std::string line = platform::Cp1251ToUtf8(L) + "\n";
      if (std::fputs(line.c_str(), LogFile) == EOF) LogWriteError(LogName);
      if (qFlushEach) Flush();
    }
  }
  if (qHook && Hook && !inJob) Hook(Text, Caption);
}

void TSayer::Warn(const std::string& Text) {
  if (!qWarn) return;
  Say(Text, "Предупреждение или напоминание"_cp);
  // Brings the line to the file at once, even when qFlushEach is off.
  Flush();
}

void TSayer::ShowBox() { platform::ShowMsgBox(LastText, LastCaption, platform::MsgButtons::Ok); }

void TSayer::CallHook(const std::string& Text, const std::string& Caption) {
  // a job's line (a trace of its run) goes to a hook that takes the lines of jobs
  if (CurrentJob()) {
    JobHook(Text, Caption);
    return;
  }
  if (qActive && qHook && Hook) Hook(Text, Caption);
}

void TSayer::JobHook(const std::string& Text, const std::string& Caption) {
  // most jobs run without a hook for their warnings: no lock for them
  if (!qHook || !qHookJobs) return;
  std::lock_guard<std::recursive_mutex> lock(SinkMutex());
  // The flags are tested again because another thread may have changed them before the lock was
  // obtained.
  if (qHook && qHookJobs && Hook) Hook(Text, Caption);
}

// Writes to the log only, and flushes every line so that a trace is not left in the buffer if the
// program stops abruptly.
void TSayer::WriteLine(const std::string& Text) {
  if (!qActive || !qLog || !LogFile) return;
  std::lock_guard<std::recursive_mutex> lock(SinkMutex());
  std::string line;
  if (qPrefix) line = MakePrefix() + "| ";
  line += platform::Cp1251ToUtf8(Text);
  line += "\n";
  if (std::fputs(line.c_str(), LogFile) == EOF) LogWriteError(LogName);
  if (std::fflush(LogFile) != 0) LogWriteError(LogName);
}

void TSayer::Flush() {
  if (qLog && LogFile && std::fflush(LogFile) != 0) LogWriteError(LogName);
}

void TSayer::ChanAppend(int N, const std::string& Text) {
  std::lock_guard<std::recursive_mutex> lock(SinkMutex());
  // Text waits here without a line of its own until the next ChanLog that passes its mask puts it
  // in front. A negative N bypasses the mask.
  if (N < 0 || IsBitSet(TraceMask, N)) ChanPending += Text;
}

void TSayer::ChanLog(int N, const std::string& Text) {
  if (!(N < 0 || IsBitSet(TraceMask, N))) return;
  std::lock_guard<std::recursive_mutex> lock(SinkMutex());
  // The pending text is common to all channels, so whichever channel logs next takes it and clears
  // it.
  std::string T = ChanPending + Text;
  ChanPending.clear();
  if (qChanNum) T = I64PadSt(2, N) + ":" + T;
  WriteLine(T);
  CallHook(T, std::string());
}

void TSayer::BoxesOn() {
  qBoxes = true;
  UpdateActive();
}

void TSayer::BoxesOff() {
  qBoxes = false;
  UpdateActive();
}

void TSayer::HookOff() {
  qHook = false;
  UpdateActive();
}

void TSayer::SetHook(TSayHook Procedure) {
  Hook = std::move(Procedure);
  qHook = true;
  UpdateActive();
}

// A cached summary that lets Say leave early; it has to be refreshed after any of the three flags
// changes.
void TSayer::UpdateActive() { qActive = qBoxes || qLog || qHook; }

void TSayer::OpenLog(const std::string& Name) {
  // Reopening the current log is a no-op. Any other name closes the old file first, and an empty
  // name does no more than that.
  if (qLog && LogFile && Name == LogName) return;
  if (qLog || LogFile) CloseLog();
  if (Name.empty()) return;
  LogName = Name;
  // Append mode keeps what the file already holds. If opening fails, logging simply stays off and
  // no exception is thrown.
  LogFile = std::fopen(platform::Cp1251ToUtf8(Name).c_str(), "ab");
  qLog = LogFile != nullptr;
  UpdateActive();
}

void TSayer::CloseLog() {
  if (LogFile) {
    std::FILE* f = LogFile;
    // The state is reset before the close, so if LogWriteError throws, the object already counts
    // as closed and the file is not closed twice.
    LogFile = nullptr;
    qLog = false;
    UpdateActive();
    if (std::fclose(f) != 0) LogWriteError(LogName);
    return;
  }
  qLog = false;
  UpdateActive();
}

// ---------------------------------------------------------------- free routines

void WARNAbs(const std::string& Text) {
  ++t_warnTick;
  if (TJob* J = CurrentJob()) {
    // collected for the job's report (repeats counted) and logged
    J->Warn(Text);
    WarnLastText = Text;
    if (Sayer && Sayer->qLog) Sayer->Say(Text, kWarnCaption);
    if (Sayer) Sayer->JobHook(Text, kWarnCaption);
    return;
  }
  if (!Sayer) return;
  if (t_sieve && t_sieve->Told(Text)) {
    TNoBoxScope noBox;  // told already: the log and the hook
    Sayer->Say(Text, kWarnCaption);
    return;
  }
  if (Sayer->qBoxes && WarnBoxOpen(Text)) {
    // raised again under its own box (a replay while the box waits): the log and the hook only
    struct TNoBox {
      bool Was = std::exchange(t_noBox, true);
      ~TNoBox() { t_noBox = Was; }
    } noBox;
    Sayer->Say(Text, kWarnCaption);
    return;
  }
  // Covers both the repeat question and the box shown by Say, up to the return from this routine.
  TOpenWarns open(Text);
  // Inside a batch with boxes on, repeats skip the question because Hold counts them.
  if (Text == WarnLastText && !(Holding() && Sayer->qBoxes)) {
    // A suppressed repeat is dropped entirely, from the log and the hook too. Example: A, A
    // answered Yes, A is dropped, then B switches repeats on again and a following A is shown.
    if (!WarnRepeatOn) return;
    if (Sayer->qBoxes) {
      platform::MsgResult r = platform::ShowMsgBox(
          "Повторное возникновение ошибки:"_cp + "\n\r\n\r" + Text,
          "ПОДАВИТЬ ДАЛЕЕ ПОВТОРНЫЙ ВЫВОД?"_cp, platform::MsgButtons::YesNo);
      if (r == platform::MsgResult::Yes) {
        WarnRepeatOn = false;
        return;
      }
    }
  }
  WarnLastText = Text;
  WarnRepeatOn = true;
  // With neither box nor log only the hook can receive the text, so a "WARN:" mark takes the place
  // of the caption.
  if (Sayer->qBoxes || Sayer->qLog)
    Sayer->Say(Text, kWarnCaption);
  else
    Sayer->Say("WARN:" + Text, std::string());
}

// Outside a job the text goes to the log and the hook without a box and without the repeat check
// of WARNAbs.
void WARNLogged(const std::string& Text) {
  if (CurrentJob()) {
    WARNAbs(Text);
    return;
  }
  ++t_warnTick;
  if (!Sayer) return;
  struct TNoBox {
    bool Was = std::exchange(t_noBox, true);
    ~TNoBox() { t_noBox = Was; }
  } noBox;
  Sayer->Say(Text, kWarnCaption);
}

// Outside a job this only shows or holds a box; nothing is logged and the hook is not called.
void WarnBox(const std::string& Text, const std::string& Caption) {
  if (CurrentJob()) {
    WARNAbs(Text);
    return;
  }
  {
    // inside an action the box joins the action's one box
    std::lock_guard<std::recursive_mutex> lock(SinkMutex());
    if (Holding()) {
      Hold(Text, Caption);
      return;
    }
  }
  platform::ShowMsgBox(Text, Caption, platform::MsgButtons::Ok);
}

void WARNAbsSL(const TStringList* List) {
  if (!List) {
    WARNAbs("Err: StringList, переданный в процедуру WARNAbs не создан!"_cp);
    return;
  }
  WARNAbs(JoinCrLf(*List));
}

// Unlike WARNAbs, this obeys qWarn, also inside a job, and never asks about repeats.
void WARN(const std::string& Text) {
  ++t_warnTick;
  if (!Sayer) return;
  if (TJob* J = CurrentJob()) {
    if (Sayer->qWarn) {
      J->Warn(Text);
      Sayer->JobHook(Text, "Предупреждение или напоминание"_cp);
    }
    return;
  }
  // qWarn is tested first so the sieve is not asked about a text that Warn would drop anyway.
  if (t_sieve && Sayer->qWarn && t_sieve->Told(Text)) {
    TNoBoxScope noBox;
    Sayer->Warn(Text);
    return;
  }
  Sayer->Warn(Text);
}

// The previous sieve is kept and restored, so scopes nest; passing nullptr switches filtering off
// for the inner scope.
TWarnSieveScope::TWarnSieveScope(TWarnSieve* S) : Was_(std::exchange(t_sieve, S)) {}
TWarnSieveScope::~TWarnSieveScope() { t_sieve = Was_; }

void WARNSL(const TStringList* List) {
  if (!Sayer) return;
  if (!List) {
    WARN("Err: StringList, переданный в процедуру WARN не создан!"_cp);
    return;
  }
  WARN(JoinCrLf(*List));
}

namespace {
thread_local std::vector<TWarnOnceCall>* t_onceCapture = nullptr;
}  // namespace

// Redirects this thread's WARNOnce calls into To, which must outlive the capture; nullptr ends it.
void CaptureWarnOnce(std::vector<TWarnOnceCall>* To) { t_onceCapture = To; }

void WARNOnce(const std::string& Key, const std::string& Text) {
  ++t_warnTick;
  if (t_onceCapture) {
    const TJob* J = CurrentJob();
    // The job's warning count records where this call stood among the job's other warnings.
    t_onceCapture->push_back({Key, Text, J ? J->WarningCount() : 0});
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(SinkMutex());
  if (!WarnOnceKeys) {
    WarnOnceKeys = new TStringList();
    WarnOnceKeys->SetSorted(true);
  }
  int index = 0;
  if (!WarnOnceKeys->Find(Key, index)) {
    // The key is stored before the warning goes out, so the same key raised from the box's events
    // counts as known. The first use goes through WARNAbs regardless of qWarn; later ones go
    // through WARN and vanish when qWarn is off.
    WarnOnceKeys->Add(Key);
    WARNAbs(Key + "#" + Text);
  } else {
    WARN(Key + "#" + Text);
  }
}

bool AskYesNo(const std::string& Text) {
  if (TJob* J = CurrentJob()) return J->Ask(Text, false);
  FlushWarnBatch();  // what the action said so far comes before the question
  return platform::ShowMsgBox(Text, "ВЫПОЛНИТЬ?"_cp, platform::MsgButtons::YesNo) ==
         platform::MsgResult::Yes;
}

// Always throws. The cursor is popped first because the exception skips the caller's own
// PopCursor.
void ErrAbs(const std::string& Text) {
  // the screen cursor belongs to the window's thread
  if (!CurrentJob()) PopCursor();
  throw EInOutError("ErrAbs: " + Text + "\r\n");
}

void SayHook(const std::string& Text, const std::string& Caption) {
  if (Sayer) Sayer->CallHook(Text, Caption);
}

// A negative N gives false here, although ChanLog lets it through.
bool ChanOn(int N) { return IsBitSet(TraceMask, N); }

void ResetSayerForTests() {
  // Deleting the sayer also closes its log. The thread-local values below are reset for the
  // calling thread only.
  delete Sayer;
  Sayer = new TSayer();
  WarnLastText.clear();
  WarnRepeatOn = true;
  delete WarnOnceKeys;
  WarnOnceKeys = nullptr;
  StackIO.Clear();
  TraceMask = 0;
  CursorStack().clear();
  std::lock_guard<std::recursive_mutex> lock(SinkMutex());
  gBatchDepth = 0;
  gHeld.clear();
}

// ---------------------------------------------------------------- trace stack

void TIntStack::push(int32_t Value) {
  // When the stack is full the value is dropped with a warning, and Count stays as it was.
  if (Count >= Capacity) {
    WARNAbs("StackIO.push ERR: стек полон (предел "_cp + IntStr(Capacity) +
            " значений), значение "_cp + IntStr(Value) + " не сохранено!"_cp);
    return;
  }
  Slots[Count] = Value;
  ++Count;
  // Mask value 2 is bit 1, matching channel 1 used in the call.
  if (Sayer && (TraceMask & 2))
    Sayer->ChanLog(1, "StackIO.push >> (" + IntStr(Count) + ")=" +
                          IntBin(static_cast<uint32_t>(Value)) + " " +
                          BitsToList(static_cast<uint32_t>(Value)));
}

// An empty stack yields 0, which the caller cannot tell from a stored 0.
int32_t TIntStack::pop() {
  int32_t result = 0;
  if (Count > 0) {
    --Count;
    result = Slots[Count];
    Slots[Count] = 0;
  }
  if (Sayer && (TraceMask & 2))
    Sayer->ChanLog(1, "StackIO.pop << (" + IntStr(Count) + ")=" +
                          IntBin(static_cast<uint32_t>(result)) + " " +
                          BitsToList(static_cast<uint32_t>(result)));
  return result;
}

void TIntStack::Clear() {
  std::memset(Slots, 0, sizeof(Slots));
  Count = 0;
}

// ---------------------------------------------------------------- screen cursor stack

void PushCursor(platform::TCursor Cursor) {
  CursorStack().push_back(platform::CurrentCursor());
  platform::SetCursor(Cursor);
}

void PopCursor() {
  auto& s = CursorStack();
  // Without a matching PushCursor the default cursor is set, which lets ErrAbs pop unconditionally
  // on the window's thread.
  if (s.empty()) {
    platform::SetCursor(platform::crDefault);
    return;
  }
  platform::TCursor c = s.back();
  s.pop_back();
  platform::SetCursor(c);
}

int CursorStackDepth() { return static_cast<int>(CursorStack().size()); }

// ---------------------------------------------------------------- bits

bool IsBitSet(int32_t Value, int N) {
  // Shifting a 32-bit value by 32 or more is undefined, so such numbers count as not set. The
  // unsigned cast lets bit 31 be read like the others.
  if (N < 0 || N > 31) return false;
  return (static_cast<uint32_t>(Value) >> N) & 1u;
}

bool IsByteBitSet(uint8_t B, int N) {
  if (N < 0 || N > 7) return false;
  return (B >> N) & 1u;
}

bool InRangeInt(int32_t X, int32_t Lo, int32_t Hi) { return Lo <= X && X <= Hi; }

void SetByteBit(uint8_t& B, int N) {
  if (N >= 0 && N < 8) B = static_cast<uint8_t>(B | (1u << N));
}

void ClearByteBit(uint8_t& B, int N) {
  if (N >= 0 && N < 8) B = static_cast<uint8_t>(B & ~(1u << N));
}

void SetArrBit(std::vector<uint8_t>& Bytes, int64_t N) {
  // Bits outside the array are ignored and the array never grows. Bit 13 is bit 5 of byte 1.
  if (N < 0 || static_cast<uint64_t>(N / 8) >= Bytes.size()) return;
  SetByteBit(Bytes[static_cast<size_t>(N / 8)], static_cast<int>(N % 8));
}

void ClearArrBit(std::vector<uint8_t>& Bytes, int64_t N) {
  if (N < 0 || static_cast<uint64_t>(N / 8) >= Bytes.size()) return;
  ClearByteBit(Bytes[static_cast<size_t>(N / 8)], static_cast<int>(N % 8));
}

// ---------------------------------------------------------------- formatters and clock

std::string BufToHex(const void* Buffer, int NDigits) { return BufToHex2(Buffer, NDigits); }

std::string Int64Str(int64_t V) { return std::to_string(V); }

std::string ZeroPadInt(int64_t V, int Width) {
  std::string s = std::to_string(V);
  if (static_cast<int>(s.size()) < Width) s.insert(0, static_cast<size_t>(Width) - s.size(), '0');
  return s;
}

// Hours wrap at 24, so the input may span several days. Example: 3723004 gives "010203.004".
std::string MsToStampS(uint32_t Ms) {
  return ZeroPadInt(Ms / 3600000u % 24u, 2) + ZeroPadInt(Ms / 60000u % 60u, 2) +
         ZeroPadInt(Ms / 1000u % 60u, 2) + "." + ZeroPadInt(Ms % 1000u, 3);
}

uint32_t SayerMsClock() { return platform::MsCounter() + SayerClockOffset; }

std::string NowMsStampS() { return MsToStampS(SayerMsClock()); }

void SayerClockInit() {
  uint32_t t = platform::MsCounter();
  double now = NowDateTime();
  // The part after the decimal point is the share of the day gone by: 0.5 becomes 43200000 ms. The
  // clamp below keeps the result within the day's last millisecond.
  double frac = now - static_cast<double>(static_cast<int64_t>(now));
  uint32_t d = static_cast<uint32_t>(frac * 86400000.0);
  if (d >= 86400000u) d = 86400000u - 1;
  SayerClockOffset = MsClockOffsetFor(t, d);
}
