// The program's picture window FPict and picture tool FPicTool: made once at start-up over the
// program's plotter, ended at shut-down.
#pragma once
#include <functional>

class QWidget;
class TFPict;
class TFPicTool;

extern TFPict* FPict;
extern TFPicTool* FPicTool;

// Makes both windows (hidden), binds the plotter to the picture window and the tool to both.
void CreatePictWindows(QWidget* MainWindow);
void FreePictWindows();
// The picture window's "Tools" item and the panel's "TG": the tool shown.
void ShowPictTools();
// The width the picture tool takes on the screen once shown, its frame (known only then) taken
// as wide as the main window's.
int PictToolsWidth(const QWidget& MainWindow);
// The first place of a window that opens beside the main window (Anchor), at its own size (a
// window is never made smaller to fit): where it covers neither the main window nor any other
// shown window of the program and stays on the screen, nearest the main window, at the top (Top)
// or the bottom of the clear area it takes; without such an area, on the screen where it covers
// none of the main window's row of tabs and panel strip and none of the other windows if it can,
// and the least of the main window's body.
void PlaceClear(QWidget& W, const QWidget* Anchor, bool Top);
void PlaceBeside(QWidget& W, const QWidget& Anchor, bool Top);
// A window whose frame reaches past the screen's available area moved back inside it, at its
// size; looked at again once the window manager has framed it, where it was reckoned with the
// frame of the program's other windows.
void KeepOnScreen(QWidget& W);
// True while a window the program opens now must leave the focus where it is (the user types
// into a field at a job's end); installed by the main window.
std::function<bool()>& KeepFocusOnShow();
// A tool window shown (restored when minimised), taking the focus unless KeepFocusOnShow says.
void ShowToolWindow(QWidget& W);
