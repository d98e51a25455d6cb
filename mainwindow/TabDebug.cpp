/*
 * Shows and changes the switches of the message sink Sayer and collects its messages in a memo.
 * Loading carries the common settings into Sayer; a click on a switch goes first to Sayer, then to
 * the settings, and ends in ShowSayerSwitches, which sets the boxes from Sayer's own state.
 * Messages arrive through the hook: the window's thread writes them directly, while other threads
 * queue them under a mutex for TakeJobLines. Lines that come before the form is built wait in
 * early_.
 */
#include "mainwindow/TabDebug.h"

#include <QMetaObject>
#include <QThread>
#include <mutex>
#include <utility>

#include "app/cvApp.h"
#include "app/cvCtrlUtil.h"
#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/MainLinks.h"
#include "platform/Dialogs.h"
#include "platform/FileErr.h"
#include "platform/Memo.h"
#include "platform/qt/QtDialogs.h"

TTabDebug::~TTabDebug() {
  // The hook's lambda holds this object, so it must be taken off before the object goes; otherwise
  // the next message would call into freed memory.
  if (SinkHooked_ && Sayer && Sayer->Hook) Sayer->HookOff();
}

// ---------------------------------------------------------------- settings of the sink

void TTabDebug::LoadSayerTunes() {
  if (!App || !App->TunCommon) return;
  TTunes& T = *App->TunCommon;
  const bool q = T.Flag("SayerQF");
  const std::string n = T.Get("SayerFName");
  // The stored name is resolved against the project directory before the log is opened.
  if (q)
    Sayer->OpenLog(PathBelow(App->sProjDir, n));
  else
    Sayer->CloseLog();
  EdDbgFile->SetText(n);
  // cbFileClick returns at once while this flag is set, so ticking the box from code can't open
  // the file dialog.
  qDbgFileBusy = true;
  cbFile->SetChecked(q);
  qDbgFileBusy = false;

  cbMesBox->SetChecked(T.Flag("SayerQS"));
  cbMemo->SetChecked(T.Flag("SayerQI"));
  cbWarn->SetChecked(T.Flag("SayerQW"));
  cbFlush->SetChecked(T.Flag("SayerQU"));
  cbHead->SetChecked(T.Flag("SayerQH"));
  cbTime->SetChecked(T.Flag("SayerQT"));

  // The sink is set from the stored flags after the boxes, so whatever a box's click handler may
  // have done above, the settings have the last word.
  SetSinkSwitches(T);
  EdDbgFile->setVisible(cbFile->Checked());
}

// Used by both ways of loading. Each switch is set on or off explicitly, so a flag that is off
// also undoes a state the sink already had.
void TTabDebug::SetSinkSwitches(TTunes& T) {
  if (T.Flag("SayerQS"))
    Sayer->BoxesOn();
  else
    Sayer->BoxesOff();
  HookMemo(T.Flag("SayerQI"));
  if (T.Flag("SayerQW"))
    Sayer->WarnOn();
  else
    Sayer->WarnOff();
  if (T.Flag("SayerQT"))
    Sayer->PrefixOn();
  else
    Sayer->PrefixOff();
  if (T.Flag("SayerQH"))
    Sayer->CaptionOn();
  else
    Sayer->CaptionOff();
  if (T.Flag("SayerQU"))
    Sayer->FlushEachOn();
  else
    Sayer->FlushEachOff();
}

void TTabDebug::LoadSayerTunesAtStart() {
  // Before the form is built there are no boxes to set, so only the sink is switched and the boxes
  // follow through WhenBuilt.
  if (Built()) {
    LoadSayerTunes();
    return;
  }
  if (!App || !App->TunCommon) return;
  // what LoadSayerTunes leaves in the sink, in its order
  TTunes& T = *App->TunCommon;
  if (T.Flag("SayerQF"))
    Sayer->OpenLog(PathBelow(App->sProjDir, T.Get("SayerFName")));
  else
    Sayer->CloseLog();
  SetSinkSwitches(T);
  // (a later change of the sink before the build shows as well)
  WhenBuilt("sayer", [this] { ShowSayerSwitches(); });
}

void TTabDebug::FormBuilt() {
  // The waiting lines are moved out of early_ in one step, which leaves it empty, and reach the
  // memo in the order they came.
  for (const std::string& L : std::exchange(early_, {})) MemoDbg->AddLine(L);
}

void TTabDebug::AddMemoLine(const std::string& Line) {
  if (Built() && MemoDbg)
    MemoDbg->AddLine(Line);
  else
    early_.push_back(Line);
}

void TTabDebug::DbgMemoHook(const std::string& Text, const std::string& Caption) {
  const std::string line = Caption.empty() ? Text : Caption + " " + Text;
  // Widgets may be touched only from the window's thread, so only there is the line added at once.
  if (QThread::currentThread() == Shell.thread()) {
    AddMemoLine(line);
    return;
  }
  // a job's thread: the line waits for the window's thread, which takes every line waiting at
  // once (a traced run writes many; dropped with the window)
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(fromJobsMutex_);
    // Only the line that finds the queue empty posts a call. If three lines arrive before the
    // window's thread gets to it, one call is posted and TakeJobLines takes all three.
    first = fromJobs_.empty();
    fromJobs_.push_back(line);
  }
  // The call is posted after the lock is released, and Shell as its context makes it run on the
  // window's thread.
  if (first) QMetaObject::invokeMethod(&Shell, [this] { TakeJobLines(); }, Qt::QueuedConnection);
}

void TTabDebug::TakeJobLines() {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(fromJobsMutex_);
    // The swap empties the queue while the lock is held, so the next line finds it empty and posts
    // a new call. The slower work on the memo is done without the lock, and jobs that write
    // messages don't wait for it.
    lines.swap(fromJobs_);
  }
  if (lines.empty()) return;
  if (!Built() || !MemoDbg) {
    // early_ needs no lock: both places that append to it run on the window's thread.
    early_.insert(early_.end(), lines.begin(), lines.end());
    return;
  }
  MemoDbg->BeginUpdate();
  for (const std::string& L : lines) MemoDbg->AddLine(L);
  MemoDbg->EndUpdate();
}

void TTabDebug::HookMemo(bool On) {
  if (On) {
    Sayer->SetHook([this](const std::string& Text, const std::string& Caption) {
      DbgMemoHook(Text, Caption);
    });
    // Set and cleared together with the hook; DbgMemoHook is ready for calls from other threads.
    Sayer->qHookJobs = true;
    SinkHooked_ = true;
  } else {
    Sayer->HookOff();
    Sayer->qHookJobs = false;
  }
}

void TTabDebug::StoreFlag(const char* Key, bool On) {
  // Without settings the switch still works for this run and is just not stored.
  if (App && App->TunCommon) App->TunCommon->SetFlag(Key, On);
}

void TTabDebug::ShowSayerSwitches() {
  if (!Sayer) return;
  // The boxes are read from the sink and not from the settings, so they show what is really in
  // force, for example after a log that was not opened.
  cbMesBox->SetChecked(Sayer->qBoxes);
  cbMemo->SetChecked(Sayer->qHook);
  qDbgFileBusy = true;
  cbFile->SetChecked(Sayer->qLog);
  qDbgFileBusy = false;
  cbWarn->SetChecked(Sayer->qWarn);
  cbFlush->SetChecked(Sayer->qFlushEach);
  cbHead->SetChecked(Sayer->qCaption);
  cbTime->SetChecked(Sayer->qPrefix);
  // edIOHexChange ignores changes while this is set; otherwise writing the field in its standard
  // form would count as typing.
  maskBusy_ = true;
  edIO->SetText(IntBin(static_cast<uint32_t>(TraceMask)));
  edIOHex->SetText(HexInt8(static_cast<uint32_t>(TraceMask)));
  maskBusy_ = false;
  EdDbgFile->setVisible(cbFile->Checked());
  EdDbgFile->SetText(Sayer->LogName);
}

// ---------------------------------------------------------------- the switches

void TTabDebug::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  CV_HANDLER(H, MemoDbgClick);
  CV_HANDLER(H, cbMesBoxClick);
  CV_HANDLER(H, cbMemoClick);
  CV_HANDLER(H, cbFileClick);
  CV_HANDLER(H, cbWarnClick);
  CV_HANDLER(H, cbFlushClick);
  CV_HANDLER(H, cbHeadClick);
  CV_HANDLER(H, cbTimeClick);
  CV_HANDLER(H, edIOHexChange);
  CV_HANDLER(H, edIOHexExit);
  CV_HANDLER(H, edIOHexKeyDown);
  CV_HANDLER(H, btWINdbgClick);
  CV_HANDLER(H, btDOSdbgClick);
  CV_HANDLER(H, btShowFileClick);
  CV_HANDLER(H, btClearMemoClick);
  CV_HANDLER(H, btRUNClick);
}

void TTabDebug::MemoDbgClick(TSender) {
  int32_t L = 0, C = 0;
  MemoCaretPos(MemoDbg, L, C);
  // The caret position counts from 0, while iDbgLine and iDbgCol count from 1, which leaves 0 free
  // to mean that no position was taken yet.
  iDbgLine = L + 1;
  iDbgCol = C + 1;
}

void TTabDebug::cbMesBoxClick(TSender) {
  if (cbMesBox->Checked())
    Sayer->BoxesOn();
  else
    Sayer->BoxesOff();
  StoreFlag("SayerQS", cbMesBox->Checked());
  ShowSayerSwitches();
}

void TTabDebug::cbMemoClick(TSender) {
  HookMemo(cbMemo->Checked());
  StoreFlag("SayerQI", cbMemo->Checked());
  ShowSayerSwitches();
}

void TTabDebug::cbFileClick(TSender) {
  if (qDbgFileBusy) return;
  qDbgFileBusy = true;
  if (cbFile->Checked()) {
    platform::TOpenDialog& D = *Shell.OpenDialog;
    D.FileName = Sayer->LogName;
    // Cancelling the dialog closes the log, and the box is then cleared again by
    // ShowSayerSwitches.
    if (D.Execute())
      Sayer->OpenLog(D.FileName);
    else
      Sayer->CloseLog();
  } else {
    Sayer->CloseLog();
  }
  // Name and flag are taken from the sink after the attempt, so the settings keep its outcome and
  // not the state of the box.
  if (App && App->TunCommon) App->TunCommon->Set("SayerFName", Sayer->LogName);
  StoreFlag("SayerQF", Sayer->qLog);
  ShowSayerSwitches();
  qDbgFileBusy = false;
}

void TTabDebug::cbWarnClick(TSender) {
  if (cbWarn->Checked())
    Sayer->WarnOn();
  else
    Sayer->WarnOff();
  StoreFlag("SayerQW", cbWarn->Checked());
  ShowSayerSwitches();
}

void TTabDebug::cbFlushClick(TSender) {
  if (cbFlush->Checked())
    Sayer->FlushEachOn();
  else
    Sayer->FlushEachOff();
  StoreFlag("SayerQU", cbFlush->Checked());
  ShowSayerSwitches();
}

void TTabDebug::cbHeadClick(TSender) {
  if (cbHead->Checked())
    Sayer->CaptionOn();
  else
    Sayer->CaptionOff();
  StoreFlag("SayerQH", cbHead->Checked());
  ShowSayerSwitches();
}

void TTabDebug::cbTimeClick(TSender) {
  if (cbTime->Checked())
    Sayer->PrefixOn();
  else
    Sayer->PrefixOff();
  StoreFlag("SayerQT", cbTime->Checked());
  ShowSayerSwitches();
}

// Hexadecimal digits only, at most eight, at most 7FFFFFFF; anything else brings the current
// mask back into the field. A good text sets the mask and the binary field; the field itself
// keeps what is typed (so the next key goes on it) until it is left or Enter is pressed.
void TTabDebug::edIOHexChange(TSender) {
  if (maskBusy_) return;
  const std::string t = edIOHex->Text();
  uint64_t v = 0;
  // With at most eight digits the value fits easily into 64 bits; for a longer text ok is already
  // false, whatever the sum comes to.
  bool ok = t.size() <= 8;
  // Each digit shifts the value by one hexadecimal place: "1F" gives 1, then 1 * 16 + 15 = 31. An
  // empty text passes as 0 and clears the mask.
  for (char c : t) {
    const char u = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    if (u >= '0' && u <= '9')
      v = v * 16 + static_cast<uint64_t>(u - '0');
    else if (u >= 'A' && u <= 'F')
      v = v * 16 + static_cast<uint64_t>(u - 'A' + 10);
    else
      ok = false;
  }
  // Eight digits can still exceed the signed 32-bit mask: 80000000 is refused, 7FFFFFFF is the
  // largest taken.
  if (!ok || v > 0x7FFFFFFFu) {
    maskBusy_ = true;
    edIOHex->SetText(HexInt8(static_cast<uint32_t>(TraceMask)));
    maskBusy_ = false;
    return;
  }
  TraceMask = static_cast<int32_t>(v);
  maskBusy_ = true;
  edIO->SetText(IntBin(static_cast<uint32_t>(TraceMask)));
  maskBusy_ = false;
}

// Leaving the field or Enter: both mask fields in their standard form.
void TTabDebug::edIOHexExit(TSender) { ShowSayerSwitches(); }

void TTabDebug::edIOHexKeyDown(TSender E) {
  if (E.Key == platform::vk::Return) ShowSayerSwitches();
}

void TTabDebug::btWINdbgClick(TSender) {
  // Face and height are passed back unchanged; only the second argument differs between this
  // button and btDOSdbgClick.
  MemoDbg->SetFont(MemoDbg->FontName(), 204, MemoDbg->FontHeight());
}

void TTabDebug::btDOSdbgClick(TSender) {
  MemoDbg->SetFont(MemoDbg->FontName(), 255, MemoDbg->FontHeight());
}

void TTabDebug::btShowFileClick(TSender) {
  MemoDbg->SetLines({});
  const std::string name = Sayer->LogName;
  if (TrimSp(name).empty()) {
    WARNAbs("Имя фйала протокола ошибок не задано!"_cp);
    return;
  }
  // The log is closed while its file is read and opened again under the same name below, also when
  // the file was not found and the memo stays empty.
  Sayer->CloseLog();
  std::vector<std::string> lines;
  const std::string file = EdDbgFile->Text();
  if (platform::IsRegularFile(file)) {
    TTextFile F;
    TxtOpen(F, 0, file);
    while (!F.Eof()) lines.push_back(F.ReadLn());
    F.Close();
  }
  MemoDbg->SetLines(lines);
  Sayer->OpenLog(name);
}

void TTabDebug::btClearMemoClick(TSender) { MemoDbg->SetLines({}); }

// Hands the click to the project tab's handler, so both buttons start a run in the same way.
void TTabDebug::btRUNClick(TSender E) { Shell.ProjTab().btRUNClick(E); }

// ---------------------------------------------------------------- the memo's wheel

void TTabDebug::DbgWheelUp() {
  int32_t L = 0, C = 0;
  MemoCaretPos(MemoDbg, L, C);
  if (L == 0) return;
  iDbgLine = L + 1;
  // The wanted column is taken only once and then kept, so passing over a short line doesn't lose
  // it for the longer lines after it.
  if (iDbgCol == 0) iDbgCol = C + 1;
  iDbgLine -= 3;
  // From line index 5, iDbgLine goes from 6 to 3 and the target is index 2. From index 2 it falls
  // to 0, and the caret keeps its line.
  const int32_t target = iDbgLine > 0 ? iDbgLine - 1 : L;
  int32_t col = iDbgCol > 0 ? iDbgCol - 1 : C;
  const int32_t len = static_cast<int32_t>(MemoDbg->Line(target).size());
  // On a line too short for the wanted column the caret goes to its end: with a size of 4 and
  // column 10, col becomes 4.
  if (len < col + 1) col = len;
  MemoGotoLine(MemoDbg, target + 1, col + 1);
}

void TTabDebug::DbgWheelDown() {
  int32_t L = 0, C = 0;
  MemoCaretPos(MemoDbg, L, C);
  iDbgLine = L + 1;
  if (iDbgCol == 0) iDbgCol = C + 1;
  // Three lines down: from index 5, iDbgLine becomes 9 and the target index 8. The column is
  // handled as in DbgWheelUp.
  iDbgLine += 3;
  const int32_t target = iDbgLine - 1;
  int32_t col = iDbgCol > 0 ? iDbgCol - 1 : C;
  const int32_t len = static_cast<int32_t>(MemoDbg->Line(target).size());
  if (len < col + 1) col = len;
  MemoGotoLine(MemoDbg, target + 1, col + 1);
}
