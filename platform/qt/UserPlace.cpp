#include "platform/qt/UserPlace.h"

#include <QTabWidget>

namespace platform {

TUserPlace& UserPlace() {
  static TUserPlace p;
  return p;
}

bool ProgramMayFocus() { return !UserPlace().KeepFocus || !UserPlace().KeepFocus(); }

void ProgramShowsSheet(QTabWidget& Pages, QWidget& Sheet) {
  if (Pages.indexOf(&Sheet) < 0 || Pages.currentWidget() == &Sheet) return;
  if (UserPlace().KeepSheet && UserPlace().KeepSheet(Pages, Sheet)) return;
  Pages.setCurrentWidget(&Sheet);
}

}  // namespace platform
