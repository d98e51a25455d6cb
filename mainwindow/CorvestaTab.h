// One tab of the main window: the form of its sheet, its own state and its handlers. The shell
// (TCorvesta) makes one object per sheet, builds their forms in the generator's order, lets each
// register its handlers by name in the window's one handler registry (the dispatcher binds the
// forms' event names to them) and reaches a tab through its typed accessor (Corvesta->EdTab()).
//
// A tab's class derives from TFormTab<its form struct>, so the form's controls are its members
// (Corvesta->EdTab().MemoEd). The sheet's own events, bound in the shell's form as "<Page>Show",
// "<Page>Hide" and "<Page>Exit", run Show, Hide and Exit; the keys and mouse of the message hook
// reach the active page's tab through the input it registers (Input).
#pragma once
#include <functional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/cvHook.h"
#include "platform/qt/FormRegistry.h"

class QWidget;
class TCorvesta;
class TQtJobRunner;
namespace platform {
class TTabSheet;
}

using TSender = const platform::TFormEventArgs&;

// Registers the method Name of this object as the handler of that name in the registry H.
#define CV_HANDLER(H, Name) (H).Add(#Name, [this](TSender E) { Name(E); })
// The same for a handler that reads or writes what a job may write (the scan and its measurement
// object CurI, the keeper LVEMO, the map registry LFIO, the profile list LUNNO): while a job runs
// it only says so in the panel (the runner's busy line). scripts/job-data-sites finds handlers
// that reach such data without a guard.
#define CV_JOB_FREE_HANDLER(H, Name)           \
  do {                                         \
    JobFreeHandlerNames().insert(#Name);       \
    (H).Add(#Name, [this](TSender E) {         \
      if (!JobHoldsData()) Name(E);            \
    });                                        \
  } while (false)
// The names registered with CV_JOB_FREE_HANDLER (the window tests press each during a job).
std::set<std::string>& JobFreeHandlerNames();

// The program gives W the focus: never to a control not on the screen, and not at a job's end
// while the user types into a field or the editor (the keys they type go where they type).
void FocusByProgram(QWidget* W);
// The same rule for every focus the program gives through the platform's controls (the editor's
// memo too) and every tab or sheet it shows (TPageControl::SetActivePage): at a job's end while
// the user works elsewhere the sheet stays and the job's end line says where the result is.
void InstallUserPlace();

class TCorvestaTab {
 public:
  TCorvestaTab(TCorvesta& Shell, std::string PageName);
  virtual ~TCorvestaTab() = default;
  TCorvestaTab(const TCorvestaTab&) = delete;
  TCorvestaTab& operator=(const TCorvestaTab&) = delete;

  // The sheet's component name ("TabEd"), the sheet and its caption ("Texts").
  const std::string& PageName() const { return page_; }
  platform::TTabSheet* Sheet() const;
  std::string Caption() const;
  // This tab is the page control's active page.
  bool Active() const;
  // The tab's form is built. The tabs the start-up does not reach are built right after the
  // window's first paint (TCorvesta::BuildDeferredTabs); every way into a tab's controls before
  // then (the shell's accessors and lookups by name, the sheet's show, the links the tab
  // installs) builds it first through Ready. Off the window's thread Ready does nothing.
  bool Built() const { return built_; }
  void Ready() const;
  // Runs Work on the tab's controls now when its form is built, else right after it is built
  // (after its events are bound); a later Work of the same Key replaces one still waiting. The
  // start-up's and the resize's work on a tab left to after the first paint goes through here.
  void WhenBuilt(const std::string& Key, std::function<void()> Work);

  // The name of the tab's form, its controls made into the window and registered by name, and
  // its event bindings (control, event, handler).
  virtual const char* FormName() const = 0;
  virtual void BuildForm(QWidget* Form, platform::TFormRegistry& R) = 0;
  virtual std::span<const platform::TFormEvent> FormEvents() const = 0;
  // The tab's handlers by name: the sheet's Show, Hide and Exit; a tab adds its own.
  virtual void RegisterHandlers(platform::THandlerRegistry& H);
  // The tab's own work on its controls once its form is built, before its events are bound (the
  // handlers are registered at start, when the form may not be built yet).
  virtual void FormBuilt() {}

  // The keys and mouse the message hook hands this tab while its sheet is the active page (none
  // by default); the shell registers it with the hook.
  virtual TPageInput Input() { return {}; }

  // The sheet became the active page, stopped being it, lost the focus.
  virtual void Show() {}
  virtual void Hide() {}
  virtual void Exit() {}
  // The window closes while this tab is the active page.
  virtual void Closing() {}

  // The program's one job runner (the shell's): the tab's jobs run there.
  TQtJobRunner& Jobs;
  // True, with the runner's busy line in the panel, while a job runs: a handler that reads or
  // writes what a job may write returns on it.
  bool JobHoldsData();
  // True while a job runs: the tab's Show (which reads what the job writes) runs again when the
  // job has ended, if the tab is still the active page.
  bool ShowAfterJob();

 protected:
  TCorvesta& Shell;

 private:
  std::string page_;
  bool built_ = false;
  bool showPending_ = false;
  bool showListening_ = false;
  std::vector<std::pair<std::string, std::function<void()>>> waiting_;
  friend class TCorvesta;
};

// A tab that holds the generated form struct Form (whose controls fill the sheet Form::FormTarget).
template <class Form>
class TFormTab : public TCorvestaTab, public Form {
 public:
  explicit TFormTab(TCorvesta& Shell) : TCorvestaTab(Shell, Form::FormTarget) {}
  const char* FormName() const override { return Form::FormName; }
  void BuildForm(QWidget* F, platform::TFormRegistry& R) override { Form::Build(F, R); }
  std::span<const platform::TFormEvent> FormEvents() const override { return Form::EventTable(); }
};
