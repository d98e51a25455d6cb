/*
 * Gives the main window's tabs their late form building, their sheet events and the checks that
 * keep them off a running job's data. Sheet events go through Ready first, so on the window's
 * thread an override of Show, Hide or Exit finds its controls made. Work that comes too early
 * waits under a key, and a Show that meets a job is repeated at the job's end. The free functions
 * apply the runner's focus rule to controls and sheets.
 */
#include "mainwindow/CorvestaTab.h"

#include <QTabWidget>
#include <QThread>
#include <QWidget>
#include <utility>

#include "app/qt/QtJobRunner.h"
#include "foundation/cvLit.h"
#include "mainwindow/Corvesta.h"
#include "platform/qt/FormControls.h"
#include "platform/qt/UserPlace.h"

TCorvestaTab::TCorvestaTab(TCorvesta& Shell, std::string PageName)
    : Jobs(Shell.Jobs), Shell(Shell), page_(std::move(PageName)) {}

platform::TTabSheet* TCorvestaTab::Sheet() const {
  return Shell.PageControl ? Shell.PageControl->PageByName(page_) : nullptr;
}

std::string TCorvestaTab::Caption() const {
  const platform::TTabSheet* S = Sheet();
  return S ? S->Caption() : page_;
}

bool TCorvestaTab::Active() const { return Shell.IsActivePage(page_); }

void TCorvestaTab::Ready() const {
  if (built_ || QThread::currentThread() != Shell.thread()) return;
  // Ready is const so that plain lookups can start the build too, hence the cast.
  Shell.BuildTab(const_cast<TCorvestaTab&>(*this));
}

void TCorvestaTab::WhenBuilt(const std::string& Key, std::function<void()> Work) {
  if (built_) {
    Work();
    return;
  }
  // The replaced Work also loses its place: keys A, B, then A again leave the order B, A.
  std::erase_if(waiting_, [&Key](const auto& W) { return W.first == Key; });
  waiting_.emplace_back(Key, std::move(Work));
}

void TCorvestaTab::RegisterHandlers(platform::THandlerRegistry& H) {
  // For the page "TabEd" the name is "TabEdShow". An override of RegisterHandlers must call this
  // one to keep the three sheet events.
  H.Add(page_ + "Show", [this](TSender) {
    Ready();
    Show();
  });
  H.Add(page_ + "Hide", [this](TSender) {
    Ready();
    Hide();
  });
  H.Add(page_ + "Exit", [this](TSender) {
    Ready();
    Exit();
  });
}

bool TCorvestaTab::JobHoldsData() {
  if (!Jobs.Busy() && !TQtJobRunner::Active()) return false;
  Jobs.SayBusy();
  return true;
}

void FocusByProgram(QWidget* W) {
  if (!W || !W->isVisible()) return;
  if (TQtJobRunner::KeepsUsersFocus()) return;
  W->setFocus();
}

namespace {
// "на вкладке FITS, лист LFIO": Sheet of Pages as the user finds it.
std::string WhereSheet(const QTabWidget& Pages, const QWidget& Sheet) {
  auto caption = [](const QWidget& S) {
    const auto* T = dynamic_cast<const platform::TTabSheet*>(&S);
    return T ? T->Caption() : S.objectName().toStdString();
  };
  if (!Corvesta || &Pages == Corvesta->PageControl) return "на вкладке "_cp + caption(Sheet);
  // Sheets of inner page controls are passed over on the way up, until one belongs to the main
  // window's own.
  for (const QWidget* W = Pages.parentWidget(); W; W = W->parentWidget())
    if (const auto* T = dynamic_cast<const platform::TTabSheet*>(W);
        T && T->PageControl() == Corvesta->PageControl)
      return "на вкладке "_cp + T->Caption() + ", лист "_cp + caption(Sheet);
  return "на листе "_cp + caption(Sheet);
}
}  // namespace

void InstallUserPlace() {
  TQtJobRunner::UsersPlace() = [] {
    return Corvesta && Corvesta->PageControl ? Corvesta->ActivePageName() : std::string();
  };
  platform::TUserPlace& P = platform::UserPlace();
  P.KeepFocus = &TQtJobRunner::KeepsUsersFocus;
  P.KeepSheet = [](QTabWidget& Pages, QWidget& Sheet) {
    if (!TQtJobRunner::KeepsUsersFocus()) return false;
    TQtJobRunner::Withheld(WhereSheet(Pages, Sheet));
    return true;
  };
}

std::set<std::string>& JobFreeHandlerNames() {
  static std::set<std::string> names;
  return names;
}

bool TCorvestaTab::ShowAfterJob() {
  if (!Jobs.Busy() && !TQtJobRunner::Active()) return false;
  // (the panel says why the tab shows nothing new until then)
  Jobs.AfterJob("Вкладка "_cp + Caption() + " (заполнение)"_cp, [] {});
  showPending_ = true;
  // One listener per tab is enough, since showPending_ decides whether a job's end leads to Show.
  // Without a sheet the flag stays false and a later call tries again.
  if (!showListening_ && Sheet()) {
    showListening_ = true;
    Jobs.WhenAnyJobEnds(Sheet(), [this] {
      if (!showPending_) return;
      // Cleared even when the tab is not active, so the repeat is dropped then.
      showPending_ = false;
      if (Active()) Show();
    });
  }
  return true;
}
