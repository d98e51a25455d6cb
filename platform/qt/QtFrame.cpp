/*
 * Works out where the window manager's frame lies round a window, and places windows by that frame
 * instead of by their client area. Since a frame appears only after the window is shown,
 * FrameMargins borrows another window's frame until then, and WhenFramed polls for the real one so
 * that KeepFrameOnScreen can correct the place.
 */
#include "platform/qt/QtFrame.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Null margins stand for "not framed yet", which the other functions test for.
QMargins OwnFrame(const QWidget& W) {
  if (!W.isWindow() || !W.isVisible()) return {};
  const QWindow* H = W.windowHandle();
  return H ? H->frameMargins() : QMargins();
}

}  // namespace

bool Framed(const QWidget& W) { return !OwnFrame(W).isNull(); }

QMargins FrameMargins(const QWidget& W) {
  if (const QMargins M = OwnFrame(W); !M.isNull()) return M;
  for (const QWidget* T : QApplication::topLevelWidgets()) {
    if (T == &W) continue;
    const Qt::WindowType k = T->windowType();
    // Popups, tooltips and the like carry no usual frame to borrow.
    if (k != Qt::Window && k != Qt::Dialog && k != Qt::Tool) continue;
    if (const QMargins M = OwnFrame(*T); !M.isNull()) return M;
  }
  return {};
}

QRect FrameRect(const QWidget& W) { return W.geometry().marginsAdded(FrameMargins(W)); }

void MoveFrame(QWidget& W, const QPoint& P) {
  if (!W.testAttribute(Qt::WA_WState_Created)) {
    W.move(P);
    return;
  }
  // (move() puts the client area by the frame Qt has taken, none before the manager's is read)
  const QMargins M = FrameMargins(W);
  // move() adds the frame Qt knows, so that part is taken off again. With P (100,100) and margins
  // 4 and 30, the client area lands at (104,130) whether Qt knows the frame yet or not.
  W.move(P + QPoint(M.left(), M.top()) - (W.geometry().topLeft() - W.pos()));
}

void WhenFramed(QWidget& W, std::function<void()> Then) {
  if (Framed(W)) {
    Then();
    return;
  }
  // (platforms without a window system frame nothing)
  const QString P = QGuiApplication::platformName();
  if (P == "offscreen" || P == "minimal") return;
  // A child of W, so the polling ends with the window.
  auto* T = new QTimer(&W);
  T->setInterval(25);
  QPointer<QWidget> Win(&W);
  // 160 checks 25 ms apart make about 4 seconds. The count is shared because the lambda's own
  // copies are const.
  auto Left = std::make_shared<int>(160);
  QObject::connect(T, &QTimer::timeout, T, [T, Win, Left, Then = std::move(Then)] {
    if (!Win || --*Left < 0) {
      T->deleteLater();
      return;
    }
    if (!Framed(*Win)) return;
    // Stopped before the call, so Then runs once even if it starts an event loop of its own.
    T->stop();
    T->deleteLater();
    Then();
  });
  T->start();
}

void KeepFrameOnScreen(QWidget& W) {
  const QScreen* S = W.screen() ? W.screen() : QGuiApplication::primaryScreen();
  if (!S) return;
  const QRect A = S->availableGeometry(), F = FrameRect(W);
  // QRect::right() is the last pixel inside, hence the + 1: an area from 0 to 1919 and a frame 800
  // wide allow x up to 1120. For a frame wider than the area, max keeps the upper limit from
  // falling below the lower one, which std::clamp requires.
  const int x = std::clamp(F.x(), A.left(), std::max(A.left(), A.right() + 1 - F.width()));
  const int y = std::clamp(F.y(), A.top(), std::max(A.top(), A.bottom() + 1 - F.height()));
  if (x != F.x() || y != F.y()) MoveFrame(W, QPoint(x, y));
  if (!Framed(W)) {
    QPointer<QWidget> Win(&W);
    // By then W has its own frame, so this second pass does not wait again.
    WhenFramed(W, [Win] {
      if (Win && Win->isVisible()) KeepFrameOnScreen(*Win);
    });
  }
}

}  // namespace platform
