// The user's place (the sheet each page control shows, the control with the focus) against the
// program's moves: every focus the program gives (the memos', the controls' SetFocus) and every
// sheet it shows (TPageControl::SetActivePage, a page control's handle) asks the rule the main
// window installs first.
#pragma once
#include <functional>

class QTabWidget;
class QWidget;

namespace platform {

struct TUserPlace {
  // True: the program leaves the focus where it is.
  std::function<bool()> KeepFocus;
  // True: Pages stays on the sheet it shows instead of Sheet (the rule says where the result is).
  std::function<bool(QTabWidget& Pages, QWidget& Sheet)> KeepSheet;
};
TUserPlace& UserPlace();

// The program may give a control the focus now.
bool ProgramMayFocus();
// Pages shows Sheet unless the user's place is kept.
void ProgramShowsSheet(QTabWidget& Pages, QWidget& Sheet);

}  // namespace platform
