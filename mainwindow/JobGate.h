// The one road every event of the program's windows takes while a job runs (the platform's event
// gate): a handler runs only when it is declared, with its reason, to read and write nothing any
// job reads or writes. Any other is kept or refused:
// - what the user changed in a control (an edit's text, a combo's or a list's choice, a box
//   ticked, a cell chosen or edited, a sheet shown, a control entered, a timer's tick) stays in
//   the control and its handler runs when the job has ended (once per control and event, in the
//   order given; a cell edit once per edit);
// - a press (a button, a menu item, a key, a click) says the runner is busy and does nothing;
// - drawing, moves of the mouse, scrolls and the like do nothing and say nothing.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/qt/FormRegistry.h"

class QObject;
class TQtJobRunner;

namespace jobgate {

// What the gate does with an event while a job runs.
enum class TWhile { Run, Keep, Refuse, Quiet };
TWhile WhileAJobRuns(const platform::TGateEvent& E);

// The handlers declared to run beside a job, each with its reason (by handler name; a window's
// actions as "<Window>.<Control>.<Event>").
const std::map<std::string, std::string>& JobFree();
// The windows whose every event runs beside a job, each with its reason.
const std::map<std::string, std::string>& JobFreeWindows();

// The main window's controls whose change acts on an object their tab shows, each with that
// object: a change kept while a job runs (an event or typed text) acts at the job's end only on
// the object shown when the user made it, else it is refused with both named. Shows gives the
// object in words; empty, the grid finds its row's object by the row's key (PlaceRowKey).
struct TOwner {
  std::string What;
  std::function<std::string()> Shows;
};
const std::map<std::string, TOwner>& OwnedControls();
// The controls of those tabs whose change belongs to no object shown, each with its reason.
const std::map<std::string, std::string>& OwnerFreeControls();

// The fields whose kept change ran at a job's end and which a later kept change of the user's
// then wrote (by field name: that change's control), as it would have with no job: the later
// word stays, nothing is put back. Since the gate was installed.
const std::map<std::string, std::string>& WrittenByLaterChange();

// The controls whose kept change, when it ran at a job's end, the program answered with a
// warning (its words go where the user sends them), by name. Since the gate was installed.
const std::set<std::string>& WarnedWhenRun();

// Whether a change of Control is the user's: its own change, kept while a job ran, runs now at
// the job's end (the focus elsewhere), or no kept change runs and it has the focus.
bool UsersChange(const QObject* Control);

// Whether the kept changes or the put-back of typed text still wait to run.
bool Pending();

// Installs the gate over the runner's jobs (any runner's); Uninstall removes it.
void Install(TQtJobRunner& Jobs);
void Uninstall();

// A named timer's work (the window's delayed refills and calculations) passing the gate as the
// event "Timers.<Name>.OnTimer": while a job runs it is kept for the job's end.
void PassTimer(const std::string& Name, std::function<void()> Work);

}  // namespace jobgate
