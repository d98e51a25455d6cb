#include "platform/qt/UserPlace.h"

#include <QString>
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

bool ProgramMayWrite(QObject& Field, const QString& Value) {
  return !UserPlace().KeepValue || !UserPlace().KeepValue(Field, Value);
}

}  // namespace platform
