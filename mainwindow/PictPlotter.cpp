#include "mainwindow/PictPlotter.h"

#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"

bool ShowPictPlotter() {
  if (!FPict || !PLOTTER) return false;
  FPict->ShowWindow();
  FPict->State().PlotterOn = true;
  FPict->Bind(*PLOTTER);
  return PLOTTER->CheckArrPlot();
}

bool PrepPictPlotter() {
  if (!ShowPictPlotter()) return false;
  // no current plot-area number, or one that names no area any more (the tool's "Clr" freed
  // them): the current area's
  if (PLOTTER->kLayOut <= 0 || PLOTTER->kLayOut > PLOTTER->AreaCount()) PLOTTER->SyncCurArrPlot();
  return true;
}
