// The program's picture window and picture tool.
#include "plotting/qt/cvPictWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/qt/QtFrame.h"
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
  // the first time where it covers neither the main window nor the picture or map window
  const bool first = !FPicTool->property("placed").toBool();
  ShowToolWindow(*FPicTool);
  if (first) {
    // placed at the size it shows with (its controls are built by the showing)
    FPicTool->setProperty("placed", true);
    FPicTool->adjustSize();
    PlaceClear(*FPicTool, FPict ? FPict->Anchor : nullptr, false);
  }
  FPicTool->raise();
}

int PictToolsWidth(const QWidget& MainWindow) {
  if (!FPicTool) return 0;
  const QMargins M = platform::FrameMargins(MainWindow);
  return FPicTool->sizeHint().width() + M.left() + M.right();
}

namespace {

int64_t Area(const QRect& R) { return R.isEmpty() ? 0 : int64_t(R.width()) * R.height(); }

}  // namespace

void PlaceClear(QWidget& W, const QWidget* Anchor, bool Top) {
  const QScreen* S = Anchor && Anchor->screen() ? Anchor->screen()
                     : W.screen()                ? W.screen()
                                                 : QGuiApplication::primaryScreen();
  const QRect A = S ? S->availableGeometry() : QRect(0, 0, 1920, 1080);
  // what stays in view: the main window and every other shown window of the program
  std::vector<QRect> keep;
  QRect main, picture;
  for (QWidget* T : QApplication::topLevelWidgets()) {
    if (T == &W || !T->isVisible() || !T->isWindow()) continue;
    const Qt::WindowType k = T->windowType();
    if (k == Qt::Popup || k == Qt::ToolTip || k == Qt::SplashScreen) continue;
    const QRect F = platform::FrameRect(*T).intersected(A);
    if (F.isEmpty()) continue;
    keep.push_back(F);
    if (T == Anchor) main = F;
    if (T == FPict) picture = F;
  }
  if (main.isEmpty()) main = keep.empty() ? QRect(A.center(), QSize(1, 1)) : keep.front();
  // with its frame: its own, or, not framed yet, as the window manager framed the others
  const QSize want = platform::FrameRect(W).size();

  // the screen's areas clear of all of them, bounded by their edges
  std::vector<int> xs{A.left(), A.right() + 1}, ys{A.top(), A.bottom() + 1};
  for (const QRect& R : keep) {
    xs.push_back(R.left());
    xs.push_back(R.right() + 1);
    ys.push_back(R.top());
    ys.push_back(R.bottom() + 1);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<QRect> clear;
  for (size_t a = 0; a < xs.size(); ++a)
    for (size_t b = a + 1; b < xs.size(); ++b)
      for (size_t c = 0; c < ys.size(); ++c)
        for (size_t d = c + 1; d < ys.size(); ++d) {
          const QRect R(QPoint(xs[a], ys[c]), QPoint(xs[b] - 1, ys[d] - 1));
          if (!A.contains(R)) continue;
          bool free = true;
          for (const QRect& K : keep) free = free && !K.intersects(R);
          if (free) clear.push_back(R);
        }
  // In a clear area: beside the main window (the place nearest its centre), at the area's top
  // or bottom.
  auto placeIn = [&](const QRect& R, const QSize& Z) {
    const int x = std::clamp(main.center().x() - Z.width() / 2, R.left(), R.right() + 1 - Z.width());
    const int y = Top ? R.top() : R.bottom() + 1 - Z.height();
    return QRect(QPoint(x, y), Z);
  };
  auto distance = [&](const QRect& R) {
    return (R.center() - main.center()).manhattanLength();
  };
  bool found = false;
  QRect best;
  for (const QRect& R : clear) {
    if (R.width() < want.width() || R.height() < want.height()) continue;
    const QRect P = placeIn(R, want);
    if (!found || distance(P) < distance(best)) best = P;
    found = true;
  }
  if (!found) {
    // No clear place: never over the main window's row of tabs nor over another tool or map
    // window where it can keep off them, rather over the picture window (larger than the gaps
    // beside the main window, it may have had to cover the main window itself); over the least
    // of the main window's body below its tabs.
    int tabsBottom = main.top() + std::min(main.height(), 60) - 1;
    if (Anchor)
      if (const QTabBar* B = Anchor->findChild<QTabBar*>(); B && B->isVisible())
        tabsBottom = B->mapToGlobal(QPoint(0, B->height() - 1)).y();
    const QRect tabs(main.topLeft(), QPoint(main.right(), std::min(main.bottom(), tabsBottom)));
    // nor over the left two thirds of its panel strip, where a job's end status reads from the
    // left edge
    QRect strip;
    if (Anchor)
      if (const QWidget* B = Anchor->findChild<QWidget*>(QStringLiteral("InfStrip")); B && B->isVisible())
        strip = QRect(B->mapToGlobal(QPoint(0, 0)), QSize(B->width() * 2 / 3, B->height()));
    int64_t least = -1;
    std::vector<int> cx(xs), cy(ys);
    for (int x : xs) cx.push_back(x - want.width());
    for (int y : ys) cy.push_back(y - want.height());
    cy.push_back(tabs.bottom() + 1);
    if (!strip.isEmpty()) cy.push_back(strip.top() - want.height());
    for (int x : cx)
      for (int y : cy) {
        QRect P(QPoint(std::clamp(x, A.left(), std::max(A.left(), A.right() + 1 - want.width())),
                       std::clamp(y, A.top(), std::max(A.top(), A.bottom() + 1 - want.height()))),
                want);
        int64_t cost = Area(tabs.intersected(P)) * 10000 + Area(strip.intersected(P)) * 1000;
        for (const QRect& K : keep)
          cost += Area(K.intersected(P)) * (K == main ? 1 : K == picture ? 10 : 100);
        if (least < 0 || cost < least || (cost == least && distance(P) < distance(best))) {
          least = cost;
          best = P;
        }
      }
  }
  platform::MoveFrame(W, best.topLeft());
  // looked at again with its own frame, once the window manager has given it
  if (!platform::Framed(W)) platform::KeepFrameOnScreen(W);
}

void PlaceBeside(QWidget& W, const QWidget& Anchor, bool Top) { PlaceClear(W, &Anchor, Top); }

void KeepOnScreen(QWidget& W) { platform::KeepFrameOnScreen(W); }

std::function<bool()>& KeepFocusOnShow() {
  static std::function<bool()> keep;
  return keep;
}

void ShowToolWindow(QWidget& W) {
  W.setAttribute(Qt::WA_ShowWithoutActivating, KeepFocusOnShow() && KeepFocusOnShow()());
  if (W.isMinimized()) W.showNormal();
  else W.show();
}
