// The map window FMap: one scan map at a time as a picture (the map bitmap FOBitmap), walked
// through the list of viewed maps with its popup menu and keys (Ctrl+C clipboard, Ctrl+I invert,
// left and right arrows Prev and Next, Delete Del), the cell under the mouse, the picked cell on
// a click, area bounds and rows, columns and means as graphs (the logic in plotting/cvMapWin.h).
// Made once by the program; the maps reach it through the scan side's link ShowInMapWin.
#pragma once
#include <QWidget>
#include <map>
#include <string>

#include "platform/qt/FormRegistry.h"
#include "plotting/cvMapWin.h"

class QAction;
class QMenu;

class TFMap : public QWidget {
 public:
  explicit TFMap(QWidget* Parent = nullptr);

  QMenu* MapPopupMenu = nullptr;
  TMapWinState& State() { return State_; }
  // A popup item by its component name ("MapNext", "MapCutX" ...); nullptr when none.
  QAction* Item(const std::string& Name) const;

  // The client area sized for a map at a scale (times the view factor); filled with the window's
  // colour when it changed.
  void FitClientToMap(int32_t NX, int32_t NY, double Scale);
  // The map whose picture FOBitmap holds: shown (restored when minimised) beside the main window
  // the first time, raised, its geometry set.
  void ShowMap(int32_t NX, int32_t NY);
  // The whole number by which the window magnifies a picture W x H: the least that makes it 400
  // pixels across, no more than fits 90% of the available screen, at least 1.
  int32_t ViewFactorFor(int32_t W, int32_t H) const;
  int32_t ViewFactor() const { return View_; }
  // The window placed beside this one on its first show (nullptr: where the system puts it).
  QWidget* Anchor = nullptr;
  // Each channel c of the picture becomes 255 - c.
  void Invert();
  void ToClipboard();

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

 private:
  TMapWinState State_;
  std::map<std::string, QAction*> Items_;
  // the items, keys and mouse as the gate's actions of the window "Map"
  platform::TActionSource Actions_{"Map"};
  int32_t View_ = 1;
  bool Placed_ = false;
  void PlaceBesideAnchor();
};

extern TFMap* FMap;
// Makes the map window (hidden) and installs the links that reach it: ShowInMapWin,
// FitClientToMap, and (when not installed yet) the picture window's preparation for graphs.
void CreateMapWindow(QWidget* MainWindow);
void FreeMapWindow();
