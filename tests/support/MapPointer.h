// The pointer over a point of the map window, waited for until the window has taken the move:
// on a real X server the move arrives through the server, later on a loaded machine. The
// pointer goes over another point first, so that the last move is a move wherever it was.
#pragma once
#include <QCursor>
#include <QPoint>
#include <QTest>

#include "plotting/qt/cvFMap.h"
#include "support/FocusedInput.h"

namespace mappointer {

// One move to P (the window's handle on the offscreen platform, as a user's move arrives
// there), then the wait for the window's last move to read P.
inline bool MoveAndWait(QPoint P) {
  const bool offscreen = QGuiApplication::platformName() == "offscreen";
  if (offscreen ? !focused::Move(FMap->windowHandle(), P) : !focused::Move(FMap, P)) return false;
  const TMapWinState& S = FMap->State();
  if (QTest::qWaitFor([&] { return S.MouseX == P.x() && S.MouseY == P.y(); }, focused::kWaitMs))
    return true;
  ADD_FAILURE() << "the map window took no move to (" << P.x() << ", " << P.y() << "); its last "
                << "move read (" << S.MouseX << ", " << S.MouseY << ")";
  return false;
}

inline bool To(QPoint P) {
  QPoint away = FMap->rect().center();
  const QPoint now = FMap->mapFromGlobal(QCursor::pos());
  while (away == P || away == now) away += QPoint(7, 5);
  return MoveAndWait(away) && MoveAndWait(P);
}

}  // namespace mappointer
