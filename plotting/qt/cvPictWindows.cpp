// The program's picture window and picture tool.
#include "plotting/qt/cvPictWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvFPicTool.h"

TFPict* FPict = nullptr;
TFPicTool* FPicTool = nullptr;

void CreatePictWindows(QWidget* MainWindow) {
  if (FPict) return;
  if (!PLOTTER) PlotterUnitInit();
  FPict = new TFPict();
  FPict->Anchor = MainWindow;
  FPicTool = new TFPicTool();
  FPict->OnShowTools = [] { ShowPictTools(); };
  FPict->Bind(*PLOTTER);
  // The window starts hidden and off; the tool's show-picture button turns it on.
  FPict->State().PlotterOn = false;
  FPict->State().SetBlinkTimer(false);
  FPicTool->Attach(PLOTTER, FPict);
}

void FreePictWindows() {
  if (PLOTTER && FPicTool && PLOTTER->Tools == &FPicTool->Model) PLOTTER->Tools = &StandInPlotHost();
  delete FPicTool;
  FPicTool = nullptr;
  delete FPict;
  FPict = nullptr;
}

void ShowPictTools() {
  if (!FPicTool) return;
  // the first time at the screen's bottom left, clear of the main window's tabs (centred or at
  // the top) and of the map window (top right), and under the picture window, which stays whole
  const bool first = !FPicTool->property("placed").toBool();
  if (first) {
    FPicTool->setProperty("placed", true);
    const QScreen* S = FPicTool->screen() ? FPicTool->screen() : QGuiApplication::primaryScreen();
    const QRect A = S ? S->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int h = std::max(FPicTool->frameGeometry().height(), FPicTool->sizeHint().height());
    FPicTool->move(A.left(), std::max(A.top(), A.bottom() + 1 - h));
  }
  FPicTool->show();
  FPicTool->raise();
  if (first && FPict && FPict->isVisible()) FPict->raise();
}

void PlaceBeside(QWidget& W, const QWidget& Anchor, bool Top) {
  const QScreen* S = Anchor.screen() ? Anchor.screen() : QGuiApplication::primaryScreen();
  const QRect A = S ? S->availableGeometry() : QRect(0, 0, 1920, 1080);
  const QRect M = Anchor.frameGeometry();
  const int fw = W.frameGeometry().width() - W.width(), fh = W.frameGeometry().height() - W.height();
  const int w = W.width() + std::max(fw, 0), h = W.height() + std::max(fh, 0);
  int x = M.right() + 1;
  if (x + w > A.right() + 1) x = M.left() - w >= A.left() ? M.left() - w : A.right() + 1 - w;
  const int low = std::max(A.top(), A.bottom() + 1 - h);
  const int y = Top ? std::clamp(M.top(), A.top(), low) : low;
  W.move(std::max(x, A.left()), y);
}
