// Modal Qt message boxes behind platform::ShowMsgBox.
#pragma once

class QDialog;
class QWidget;

namespace platform {

// Installs a handler that shows every box as a modal QMessageBox over the window that raised it
// (texts converted from code page 1251 to UTF-8). A text taller than the screen leaves room for
// scrolls inside the box, so that the box and its buttons stay on the screen. Needs a
// QApplication.
void InstallQtMsgBoxes();

// The window a modal box belongs to: the modal window in front, else the active window, else
// the window holding the focus, else the largest visible top-level window of the program;
// nullptr when none is shown.
QWidget* ModalBoxOwner();
// Makes a dialog come up above every other window of the program and take the focus whenever
// it is shown, also on a display without a window manager to stack it; kept above the others
// like the program's tool windows when one of them is shown. Called before the dialog is shown.
void KeepOnTopWhenShown(QDialog& Box);

}  // namespace platform
