// The user's place (the sheet each page control shows, the control with the focus, the value the
// user gave a field) against the program's moves: every focus the program gives (the memos', the
// controls' SetFocus), every sheet it shows (TPageControl::SetActivePage, a page control's handle)
// and every refresh that writes a field from what a window shows asks the rule the main window
// installs first.
#pragma once
#include <functional>

class QComboBox;
class QObject;
class QString;
class QTabWidget;
class QWidget;

namespace platform {

struct TUserPlace {
  // True: the program leaves the focus where it is.
  std::function<bool()> KeepFocus;
  // True: Pages stays on the sheet it shows instead of Sheet (the rule says where the result is).
  std::function<bool(QTabWidget& Pages, QWidget& Sheet)> KeepSheet;
  // True: Field shows the user's change, which waits for the running job's end; the program's
  // Value is not shown but is what the field gets back should that change be refused.
  std::function<bool(QObject& Field, const QString& Value)> KeepValue;
};
TUserPlace& UserPlace();

// The program may give a control the focus now.
bool ProgramMayFocus();
// Pages shows Sheet unless the user's place is kept.
void ProgramShowsSheet(QTabWidget& Pages, QWidget& Sheet);
// A refresh may write Value (as the field shows it: a spin box's number, a box's "1" or "0")
// into Field now; false: the field keeps the user's value.
bool ProgramMayWrite(QObject& Field, const QString& Value);
// A value put back into a list with an edit: the entry its text names is chosen (a handler reads
// the index), and the edit shows the text.
void PutEditableChoice(QComboBox& List, const QString& Text);

}  // namespace platform
