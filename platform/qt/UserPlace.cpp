/*
 * Puts a focus, sheet or value the program wants to set before the rule installed in one shared
 * TUserPlace; an unset rule keeps nothing, so the move goes ahead.
 */
#include "platform/qt/UserPlace.h"

#include <QComboBox>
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

void PutEditableChoice(QComboBox& List, const QString& Text) {
  if (const int i = List.findText(Text); i >= 0 && i != List.currentIndex()) List.setCurrentIndex(i);
  // Needed when the entry is already chosen but its edit was altered: the index then stays and no
  // text is put back.
  if (List.currentText() != Text) List.setEditText(Text);
}

}  // namespace platform
