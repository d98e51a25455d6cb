/*
 * Shows the scan map held in FOBitmap as a magnified picture and turns menu, key and mouse input
 * into calls on TMapWinState. Input passes through Actions_, where each handler is registered
 * under a name, so one name runs the same code from the user and from elsewhere. State_ answers
 * through its SetCaption and Repaint callbacks. Maps arrive through the MapViewLinks functions
 * that CreateMapWindow installs, and View_ ties together the window size, the painting and the
 * geometry given to State_. FreeMapWindow takes the window's links away before deleting it.
 */
#include "plotting/qt/cvFMap.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "foundation/cvIntOf.h"
#include "foundation/cvLit.h"
#include "platform/Canvas.h"
#include "platform/qt/QtCanvas.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "scans/cvFIOut.h"
#include "scans/cvMapView.h"

TFMap* FMap = nullptr;

TFMap::TFMap(QWidget* Parent) : QWidget(Parent) {
  setWindowTitle("Map");
  resize(316, 439);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt would send moves only while a button is held, and the cell under the
  // mouse could not be followed.
  setMouseTracking(true);
  QFont F("MS Sans Serif");
  F.setPixelSize(11);
  setFont(F);
  // State_ reaches the window only through these callbacks. They hold this, which is sound because
  // State_ is a member and ends with the window.
  State_.SetCaption = [this](const std::string& C) {
    setWindowTitle(platform::QtStr(C));
  };
  State_.Repaint = [this] { update(); };
  MapPopupMenu = new QMenu(this);
  MapPopupMenu->setToolTipsVisible(true);
  struct TItem {
    const char* Name;
    std::string Caption, Hint;
  };
  // The names are keys: they index Items_ and name the actions, so they must match the On calls
  // below.
  const TItem Items[] = {
      {"MaptoClipBoard", "Map to ClipBoard", "Сбросить картинку в буфер обмена"_cp},
      {"MapInvert", "Invert", "Инвертировать "_cp},
      {"MapPrev", "Prev", "Вернуться к предыдущей карте"_cp},
      {"MapNext", "Next", "Вернуться к следующей по списку  карте"_cp},
      {"MapDel", "Del", "Убрать карту из этого списка"_cp},
      {"MapSquare", "Square", ""},
      {"MapXY1", "XY1", "Назначить левую и нижнюю границы области"_cp},
      {"MapXY2", "XY2", "Назначить правую и верхнюю границы области"_cp},
      {"MapXY00", "XY00", "Сбросить границы области"_cp},
      {"MapCutX", "Cut X", "Вывести на график срез.вдоль тек.коорд.X"_cp},
      {"MapCutY", "Cut Y", "Вывести на график срез.вдоль тек.коорд.Y"_cp},
      {"MapMeanX", "Mean X", "Вывести на график среднее по Y вдоль коорд.X"_cp},
      {"MapMeanY", "Mean Y", "Вывести на график среднее по X вдоль коорд.Y"_cp}};
  for (const TItem& I : Items) {
    if (std::string(I.Name) == "MapXY1") MapPopupMenu->addSeparator();
    QAction* A = MapPopupMenu->addAction(platform::QtStr(I.Caption));
    A->setObjectName(I.Name);
    if (!I.Hint.empty()) A->setToolTip(platform::QtStr(I.Hint));
    Items_[I.Name] = A;
  }
  // Needs Items_ filled by the loop above, because Items_[Name] on an unknown name would insert a
  // null action and connect to it.
  auto On = [this](const char* Name, std::function<void()> F) {
    Actions_.Add(Name, "OnClick", "TMenuItem", std::move(F), Items_[Name]);
    const std::string N = Name;
    QObject::connect(Items_[Name], &QAction::triggered, this, [this, N] { Actions_.Run(N, "OnClick"); });
  };
  TMapWinState& S = State_;
  On("MaptoClipBoard", [this] { ToClipboard(); });
  On("MapInvert", [this] { Invert(); });
  On("MapPrev", [&S] { S.Prev(); });
  On("MapNext", [&S] { S.Next(); });
  On("MapDel", [&S] { S.Del(); });
  On("MapSquare", [&S] { S.Square(); });
  On("MapXY1", [&S] { S.XY1(); });
  On("MapXY2", [&S] { S.XY2(); });
  On("MapXY00", [&S] { S.XY00(); });
  // The four profile items share one handler, told by the component name.
  for (const char* N : {"MapCutX", "MapCutY", "MapMeanX", "MapMeanY"})
    On(N, [&S, N] { S.Profile(N); });
  // the keys and the mouse (a check's click and move: the picture's middle)
  Actions_.Add("KeyCtrlC", "OnKeyDown", "", [this] { ToClipboard(); });
  Actions_.Add("KeyCtrlI", "OnKeyDown", "", [this] { Invert(); });
  Actions_.Add("KeyLeft", "OnKeyDown", "", [&S] { S.Prev(); });
  Actions_.Add("KeyRight", "OnKeyDown", "", [&S] { S.Next(); });
  Actions_.Add("KeyDelete", "OnKeyDown", "", [&S] { S.Del(); });
  Actions_.Add("Mouse", "OnMouseMove", "", [this] { State_.MouseMove(width() / 2, height() / 2); });
  Actions_.Add("Mouse", "OnMouseUp", "", [this] { State_.Click(); });
}

// Uses find since operator[] would add an entry for an unknown name.
QAction* TFMap::Item(const std::string& Name) const {
  const auto it = Items_.find(Name);
  return it == Items_.end() ? nullptr : it->second;
}

int32_t TFMap::ViewFactorFor(int32_t W, int32_t H) const {
  if (W <= 0 || H <= 0) return 1;
  const QScreen* S = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect A = S ? S->availableGeometry() : QRect(0, 0, 1920, 1080);
  // Rounds up: a width of 150 gives 549 / 150 = 3, so 450 pixels across. From 400 on, the factor
  // is 1.
  int32_t f = (400 + W - 1) / W;
  // room for the frame and the 20 pixels below the picture
  while (f > 1 && (W * f > A.width() * 9 / 10 || H * f + 20 > A.height() * 9 / 10)) --f;
  // With 1920 x 1080 available the limits are 1728 x 972. A 100 x 300 picture starts at 4, but
  // 1200 + 20 is too high, so it ends at 3 with 920.
  return std::max(f, 1);
}

void TFMap::FitClientToMap(int32_t NX, int32_t NY, double Scale) {
  // (a side beyond any picture's is held at 2^26)
  constexpr int32_t most = int32_t(1) << 26;
  // View_ has to be set before FitClientSize, which gets it multiplied into the scale: 100 cells
  // at scale 1.5 make 150 pixels, factor 3, and a scale of 4.5.
  View_ = ViewFactorFor(std::min(IntClamp<int32_t>(std::nearbyint(NX * Scale)), most),
                        std::min(IntClamp<int32_t>(std::nearbyint(NY * Scale)), most));
  int32_t w = 0, h = 0;
  TMapWinState::FitClientSize(NX, NY, Scale * View_, w, h);
  if (w != width() || h != height()) {
    resize(w, h);
    update();
  }
}

void TFMap::PlaceBesideAnchor() {
  // Placed_ is set only once the anchor is visible, so a show before that does not use up the one
  // placement. Later shows leave the window where the user put it.
  if (Placed_ || !Anchor || !Anchor->isVisible()) return;
  Placed_ = true;
  PlaceBeside(*this, *Anchor, true);
}

void TFMap::ShowMap(int32_t NX, int32_t NY) {
  const platform::TBitmap& B = FOBitmap();
  View_ = ViewFactorFor(B.Width(), B.Height());
  const int32_t w = B.Width() * View_, h = B.Height() * View_;
  // The window grows to hold the picture but is not shrunk here, so a larger size chosen by the
  // user stays.
  if (width() < w || height() < h) resize(std::max(width(), w), std::max(height(), h));
  PlaceBesideAnchor();
  ShowToolWindow(*this);
  KeepOnScreen(*this);
  // over the main window (the offscreen platform has no stacking)
  if (QGuiApplication::platformName() != "offscreen") raise();
  // The geometry is the magnified picture's size, not the window's, which may be larger: an 100 x
  // 80 bitmap at factor 4 gives 400 x 320.
  State_.SetMapGeom(NX, NY, w, h);
  update();
}

// Changes FOBitmap itself, so ToClipboard then copies the inverted picture. A second call restores
// it: 200 becomes 55, then 200 again.
void TFMap::Invert() {
  if (!FOBitmapExists()) return;
  platform::TBitmap& B = FOBitmap();
  for (int32_t y = 0; y < B.Height(); ++y) {
    uint8_t* p = B.ScanLine(y);
    for (int32_t i = 0; i < B.Width() * B.BytesPerPixel(); ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
  }
  update();
}

void TFMap::ToClipboard() {
  if (!FOBitmapExists()) return;
  // The copy detaches the clipboard's image from FOBitmap, whose pixels Invert changes in place.
  if (QClipboard* C = QGuiApplication::clipboard())
    C->setImage(platform::QtImageView(FOBitmap()).copy());
}

void TFMap::paintEvent(QPaintEvent*) {
  if (!FOBitmapExists()) return;
  QPainter P(this);
  const QImage I = platform::QtImageView(FOBitmap());
  // the cells as blocks of View_ x View_ pixels
  P.drawImage(QRect(0, 0, I.width() * View_, I.height() * View_), I);
}

void TFMap::keyPressEvent(QKeyEvent* E) {
  // Only Ctrl is looked at: Shift+Left still means Prev, while Ctrl+Left is passed on to QWidget.
  const bool Ctrl = E->modifiers() & Qt::ControlModifier;
  const char* key = nullptr;
  if (Ctrl && E->key() == Qt::Key_C) key = "KeyCtrlC";
  if (Ctrl && E->key() == Qt::Key_I) key = "KeyCtrlI";
  if (!Ctrl && E->key() == Qt::Key_Left) key = "KeyLeft";
  if (!Ctrl && E->key() == Qt::Key_Right) key = "KeyRight";
  if (!Ctrl && E->key() == Qt::Key_Delete) key = "KeyDelete";
  if (key) {
    Actions_.Run(key, "OnKeyDown");
    return;
  }
  QWidget::keyPressEvent(E);
}

void TFMap::mouseMoveEvent(QMouseEvent* E) {
  const QPoint p = E->position().toPoint();
  // Passes the real position, where the registered action of the same name uses the middle of the
  // window.
  Actions_.Pass("Mouse", "OnMouseMove", "", [this, p] { State_.MouseMove(p.x(), p.y()); });
}

void TFMap::mouseReleaseEvent(QMouseEvent* E) {
  // No position goes with the click; State_ has the mouse's place from the moves before it.
  if (E->button() == Qt::LeftButton) Actions_.Run("Mouse", "OnMouseUp");
}

void TFMap::contextMenuEvent(QContextMenuEvent* E) { MapPopupMenu->popup(E->globalPos()); }

void CreateMapWindow(QWidget* MainWindow) {
  // A second call changes nothing, neither the window nor its anchor nor the links.
  if (FMap) return;
  // Made without a parent, so Qt will not delete it with the main window; FreeMapWindow does.
  FMap = new TFMap();
  FMap->Anchor = MainWindow;
  MapViewLinks().ShowInMapWin.Install([](TFIOut& M) {
    if (!FMap) return;
    // Recorded ahead of the branch below, so a map drawn into a closed window counts as shown too.
    FMap->State().ShownSerial = M.Serial;
    // a refresh draws a window the user closed without opening it (at the view factor the map's
    // fitting set)
    if (FMap->State().Refreshing && !FMap->isVisible()) {
      const platform::TBitmap& B = FOBitmap();
      const int32_t f = FMap->ViewFactor();
      FMap->State().SetMapGeom(M.nX, M.nY, B.Width() * f, B.Height() * f);
      FMap->update();
      return;
    }
    FMap->ShowMap(M.nX, M.nY);
  });
  MapViewLinks().FitClientToMap.Install([](int32_t NX, int32_t NY, double Scale) {
    if (FMap) FMap->FitClientToMap(NX, NY, Scale);
  });
  MapViewLinks().SetMapCaption.Install([](const std::string& Caption) {
    if (FMap) FMap->setWindowTitle(platform::QtStr(Caption));
  });
  // A preparation installed earlier by someone else is kept.
  if (!MapViewLinks().PrepPictPlotter.Provided())
    MapViewLinks().PrepPictPlotter.Install([] {
      // False tells the caller that there is no picture window or plotter to draw into.
      if (!FPict || !PLOTTER) return false;
      FPict->ShowWindow();
      FPict->State().RestartPlotter();
      return PLOTTER->CheckArrPlot();
    });
}

void FreeMapWindow() {
  // The links go first, so that no map can reach the window while it is being deleted.
  // PrepPictPlotter may stay, as it works on FPict and PLOTTER and not on FMap.
  MapViewLinks().ShowInMapWin.Reset();
  MapViewLinks().FitClientToMap.Reset();
  MapViewLinks().SetMapCaption.Reset();
  delete FMap;
  FMap = nullptr;
}
