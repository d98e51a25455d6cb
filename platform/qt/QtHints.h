// Hints in every window of the program. Qt shows a control's hint only while its window is the
// active one; a program of several top-level windows (the main window, tool windows, boxes)
// shows them in each of its windows while any one of them is active, and in none while another
// program is.
#pragma once

class QApplication;

namespace platform {

// Installs the rule on the application: every top-level window shown from now on, and those
// shown already, follows it.
void ShowHintsInEveryWindow(QApplication& App);

}  // namespace platform
