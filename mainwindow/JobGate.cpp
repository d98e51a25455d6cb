#include "mainwindow/JobGate.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QThread>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "app/qt/QtJobRunner.h"

namespace jobgate {

const std::map<std::string, std::string>& JobFree() {
  static const std::map<std::string, std::string> m = {
      // the main window's own events
      {"FormCreate", "runs once at start, before any job"},
      {"FormClose",
       "the window closing: hides the other windows; the shut-down cancels the job and waits "
       "for it before anything is freed"},
      {"FormShow", "does nothing"},
      {"FormPaint", "draws the panel strip"},
      {"FormResize", "sizes the pictures of the CORA, GIF and Models tabs to the window"},
      {"FormMouseDown", "the panel strip's own fields and the GIF tab's cursor label"},
      {"FormMouseUp", "the panel strip's own fields and its menu"},
      {"FormMouseMove", "drags the GIF tab's picture, which no job reads"},
      {"MainTimerTimer", "the clock and memory labels of the panel"},
      // drawing of grid cells from the grids' own row and column
      {"ngFIODrawCellBackground", "colours a cell by the grid's current row and column"},
      {"ngFITS_YMDrawCellBackground", "colours a cell by the grid's current row and column"},
      {"gx_PicListDrawCellBackground", "colours a cell by the grid's own marks"},
      // the Texts tab: the editor's own text and files (a job's report reaches the editor on
      // the window's thread after the job)
      {"TabEdShow", "shows the editor, which no job reads"},
      {"TabEdHide", "the editor's own state"},
      {"btEdSearcDnClick", "searches the editor's text"},
      {"btEdSearcUpClick", "searches the editor's text"},
      {"btJmpClick", "moves the editor's caret"},
      {"btShowCalculatorClick", "shows the calculator window (its own actions pass the gate)"},
      {"btFiltClick", "shows the column-filter window, which has no handlers"},
      // the Project tab's saves: their records, the current project and its settings are
      // written when the job has ended (TQtJobRunner::AfterJob), never inside its transaction
      {"btProjSaveClick",
       "writes the settings sets to their files, which no job reads; the project's record, the "
       "current project and its settings are written when the job has ended"},
      {"btQuestSaveClick",
       "reads its own fields; the quest's record is written when the job has ended"},
      // the Debug tab's memo
      {"TabDebugShow", "shows the trace memo, which only the window's thread writes"},
      {"btClearMemoClick", "empties the trace memo"},
      // the map window's view of its picture
      {"Map.MaptoClipBoard.OnClick", "copies the picture the window shows"},
      // the picture window's view and the picture tool's side of it: the plotter's curves and
      // scales, which only the window's thread reads and writes (no job draws)
      {"Pict.MShowTools.OnClick", "shows the picture tool"},
      {"Pict.MGsavePic.OnClick", "copies the picture to the clipboard"},
      {"Pict.MGOxX.OnClick", "shows or hides the X axis of the picture"},
      {"Pict.MGOxY.OnClick", "shows or hides the Y axis of the picture"},
      {"Pict.MGZoomX.OnClick", "rescales the picture's X axis"},
      {"Pict.MGZoomY.OnClick", "rescales the picture's Y axis"},
      // the GIF and Graf tabs' keys and mouse: the GIF tab's spectrogram (no job reads or
      // writes it) and the Graf tab's Esc, which shows the Texts tab
      {"TabGIF.Key.OnKeyDown", "moves the GIF tab's picture"},
      {"TabGIF.Mouse.OnMouseMove", "drags the GIF tab's picture and shows the cursor's place"},
      {"TabGIF.Mouse.OnMouseDown", "picks levels on the GIF tab's picture and measures it"},
      {"TabGraf.Key.OnKeyDown", "Esc shows the Texts tab"},
  };
  return m;
}

TWhile WhileAJobRuns(const platform::TGateEvent& E) {
  if (JobFree().count(E.Handler)) return TWhile::Run;
  const std::string& ev = E.Event;
  const std::string& k = E.Kind;
  // what draws, follows the mouse or scrolls: nothing, and nothing said
  static const std::set<std::string> quiet = {"OnPaint",      "OnDrawCellBackground",
                                              "OnMouseMove",  "OnResize",
                                              "OnEnter",      "OnWheel",
                                              "OnVerticalScroll"};
  if (quiet.count(ev)) return TWhile::Quiet;
  // a change the control shows already: its step when the job has ended
  static const std::set<std::string> kept = {"OnChange",    "OnSelect",      "OnAfterEdit",
                                             "OnCellClick", "OnSelectCell",  "OnExit",
                                             "OnShow",      "OnHide",        "OnTimer",
                                             "OnAfterRowMove"};
  if (kept.count(ev)) return TWhile::Keep;
  if (ev == "OnClick" && (k == "TCheckBox" || k == "TRadioButton")) return TWhile::Keep;
  return TWhile::Refuse;
}

namespace {

TQtJobRunner* g_jobs = nullptr;
// the named timers' work as the gate's actions of "Timers" (the last work of each name)
std::unique_ptr<platform::TActionSource> g_timers;

// The events kept for the job's end, in order; one per control and event (a cell's edit each).
struct TKept {
  std::string Key;
  std::function<void()> Again;
};
std::deque<TKept>& Kept() {
  static std::deque<TKept> k;
  return k;
}
bool g_flushQueued = false;

void Flush() {
  g_flushQueued = false;
  std::deque<TKept> k = std::exchange(Kept(), {});
  for (TKept& e : k)
    if (e.Again) e.Again();
}

// A refused click leaves a button or item that toggles as it was before the click.
void Untoggle(const platform::TGateEvent& E) {
  if (E.Event != "OnClick" || !E.Sender) return;
  if (auto* b = qobject_cast<QAbstractButton*>(E.Sender); b && b->isCheckable()) {
    const QSignalBlocker hold(b);
    b->setChecked(!b->isChecked());
  } else if (auto* a = qobject_cast<QAction*>(E.Sender); a && a->isCheckable()) {
    const QSignalBlocker hold(a);
    a->setChecked(!a->isChecked());
  }
}

bool JobRuns() {
  // (a runner ending its job is still the active one while it shows the report: not running)
  const TQtJobRunner* a = TQtJobRunner::Active();
  return (g_jobs && g_jobs->Busy()) || (a && a->Busy());
}

bool Gate(const platform::TGateEvent& E, const std::function<void()>& Run,
          std::function<void()> Later) {
  // (only the window's thread has events; a job never raises one)
  if (!JobRuns() || QThread::currentThread() != qApp->thread()) {
    Run();
    return true;
  }
  switch (WhileAJobRuns(E)) {
    case TWhile::Run:
      Run();
      return true;
    case TWhile::Quiet:
      return false;
    case TWhile::Refuse:
      if (g_jobs) g_jobs->SayBusy();
      Untoggle(E);
      return false;
    case TWhile::Keep:
      break;
  }
  if (!Later || !g_jobs) {
    if (g_jobs) g_jobs->SayBusy();
    return false;
  }
  // (every cell edit is kept, under a key of its own; of other events the last)
  static uint64_t edits = 0;
  const std::string key = E.Window + "|" + E.Control + "|" + E.Event +
                          (E.Event == "OnAfterEdit" ? "|" + std::to_string(++edits) : "");
  auto& k = Kept();
  bool was = false;
  for (auto it = k.begin(); it != k.end(); ++it)
    if (it->Key == key) {
      k.erase(it);
      was = true;
      break;
    }
  k.push_back({key, std::move(Later)});
  // (the panel says each kept control once)
  const std::string what = E.Control + " (" + E.Handler + ")";
  if (!g_flushQueued) {
    g_flushQueued = true;
    g_jobs->AfterJob(what, [] { Flush(); });
  } else if (!was) {
    g_jobs->AfterJob(what, [] {});
  }
  return false;
}

}  // namespace

void Install(TQtJobRunner& Jobs) {
  g_jobs = &Jobs;
  g_timers = std::make_unique<platform::TActionSource>("Timers");
  platform::SetEventGate(Gate);
}

void Uninstall() {
  platform::SetEventGate(nullptr);
  g_jobs = nullptr;
  g_timers.reset();
  Kept().clear();
  g_flushQueued = false;
}

void PassTimer(const std::string& Name, std::function<void()> Work) {
  if (!g_timers) {
    Work();
    return;
  }
  g_timers->Add(Name, "OnTimer", "TTimer", std::move(Work));
  g_timers->Run(Name, "OnTimer");
}

}  // namespace jobgate
