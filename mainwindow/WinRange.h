#pragma once
// A world window's range set to the curves' own, in the window's direction; a flat range gets a
// margin of 1 % (0.01 about zero).

#include <cmath>

#include "plotting/cvWorldWin.h"

inline void SetWinRange(TWorldWin& W, double Lo, double Hi) {
  if (Lo == Hi) {
    const double d = Lo == 0 ? 0.01 : 0.01 * std::fabs(Lo);
    Lo -= d;
    Hi += d;
  }
  if (W.P1 <= W.P2) W.P1 = Lo, W.P2 = Hi;
  else W.P1 = Hi, W.P2 = Lo;
}
