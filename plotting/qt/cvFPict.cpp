// The picture window.
#include "plotting/qt/cvFPict.h"

#include <QActionGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>

#include "foundation/cvLit.h"
#include "platform/qt/QtCanvas.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPicTool.h"
#include "plotting/qt/cvPictWindows.h"

namespace {

// The key codes the window's key handler knows (the platform's virtual-key numbers).
int32_t KeyCode(const QKeyEvent& E) {
  // Qt numbers these keys differently from the codes the handler expects, so they are translated
  // one by one before the ranges below are tried.
  switch (E.key()) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Control: return 17;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    // The main Enter key and the one on the number pad give the same code.
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: break;
  }
  // For letters, digits and Space, Qt's number equals the wanted code, so it is returned
  // unchanged: the A key gives 65, with or without Shift.
  const int K = E.key();
  if ((K >= Qt::Key_A && K <= Qt::Key_Z) || (K >= Qt::Key_0 && K <= Qt::Key_9) ||
      K == Qt::Key_Space)
    return K;
  // The function keys follow one another in both numberings: F1 gives 112, F5 gives 112 + 4 = 116
  // and F12 gives 123.
  if (K >= Qt::Key_F1 && K <= Qt::Key_F12) return 112 + (K - Qt::Key_F1);
  // For other keys the platform's own code is used, cut to its low 16 bits.
  return static_cast<int32_t>(E.nativeVirtualKey() & 0xFFFF);
}

}  // namespace

// Builds the window, its menu and its two timers. No plotter is attached until Bind, so the event
// handlers must cope with a null Plotter_ before that.
TFPict::TFPict(QWidget* Parent) : TGrafView(Parent) {
  setWindowTitle("CV Picture");
  resize(870, 640);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt reports mouse moves only while a button is held, and State_ would not
  // learn of the pointer's position in between.
  setMouseTracking(true);
  QFont F("Arial");
  F.setPixelSize(29);
  setFont(F);
  // Intervals in milliseconds. The timers do not run yet; SetBlinkTimer and SetGIFTimer start and
  // stop them.
  BlinkTimer.setInterval(350);
  GIFTimer.setInterval(330);
  MakeMenu();
  // the timers' ticks pass the event gate as the window's other events
  Actions_.Add("BlinkTimer", "OnTimer", "TTimer", [this] { State_.BlinkTick(); }, &BlinkTimer);
  Actions_.Add("GIFTimer", "OnTimer", "TTimer", [this] { State_.GIFTick(); }, &GIFTimer);
  // Run finds the action by its two names, so they must be the same as in the Add call above.
  QObject::connect(&BlinkTimer, &QTimer::timeout, this, [this] { Actions_.Run("BlinkTimer", "OnTimer"); });
  QObject::connect(&GIFTimer, &QTimer::timeout, this, [this] { Actions_.Run("GIFTimer", "OnTimer"); });
}

// Stops the timers first, then undoes the links that the plotter holds into this window.
TFPict::~TFPict() {
  BlinkTimer.stop();
  GIFTimer.stop();
  // A plotter now bound to another window is left as it is, since its links are no longer to this
  // one.
  if (!Plotter_ || Plotter_->Window != &State_) return;
  Plotter_->Window = nullptr;
  // The device must not keep drawing into the buffer that goes with the window.
  if (TGRAF* G = Plotter_->Gra; G && G->TargetCanvas == &Buffer().Canvas()) {
    // Drawing is ended while the canvas is still set; only then are both canvas pointers cleared.
    G->ENDG();
    G->Canvas = G->TargetCanvas = nullptr;
    G->SetOwner("");
  }
}

// Builds the menu in two steps: first the entries from the table, stored by name in Items_, then a
// handler for each command. The second step looks up what the first one stored.
void TFPict::MakeMenu() {
  PicPopupMenu = new QMenu(this);
  struct TItem {
    const char* Name;
    std::string Caption, Hint;
    bool Check;
  };
  const TItem Items[] = {
      {"MShowTools", "Tools", "", false},
      {"MGsavePic", "Clip Pict", "Сохранить картинку в буфере обмена"_cp, false},
      {"MGGraInc", "Next Gr", "", false},
      {"MGGraDec", "Prev Gr", "", false},
      {"MGGraViz", "Viz", "", true},
      {"MGOxX", "Ox X", "Показать/скрыть ось X"_cp, false},
      {"MGOxY", "Ox Y", "Показать/скрыть ось Y"_cp, false},
      {"M1", "-------", "", false},
      {"MGZoomX", "X Zoom", "Растянуть значения X на всю шкалу X"_cp, false},
      {"MGZoomY", "Y Zoom", "Растянуть значения Y на всю шкалу Y"_cp, false},
      {"MGLineX", "X line", "Нарисовать горизонтальную черту"_cp, false},
      {"MGlineY", "Y line", "Нарисовать вертикальную черту"_cp, false},
      {"MGGraLive", "Live", "", true},
      {"MGGraDots", ".....", "", false},
      {"MGGraLine", "---", "", false},
      {"MGGraCirc", "ooo", "", false},
      {"N1", "-------", "", false},
      {"MSetFulcrum", "Set FulcRum", "Установить/убрать опорную точку"_cp, false},
      {"MGedP", "Push All", "Сдвинуть график целиком"_cp, true},
      {"MGedT", "Touch Segment", "Толкнуть фрагмент кривой"_cp, true},
      {"MGedH", "Hit point", "Сдвинуть единичную точку"_cp, true},
      {"MGedL", "_Lever Revolve", "Повернуть вокруг оси"_cp, true},
      {"MGedB", "_Bent Side", "Согнуть вокруг оси"_cp, true},
      {"MGedFlatten", "->Flatten", "Выпрямить участок графика"_cp, false}};
  auto* Modes = new QActionGroup(this);
  for (const TItem& I : Items) {
    QAction* A = PicPopupMenu->addAction(platform::QtStr(I.Caption));
    A->setObjectName(I.Name);
    if (!I.Hint.empty()) A->setToolTip(platform::QtStr(I.Hint));
    A->setCheckable(I.Check);
    Items_[I.Name] = A;
    const std::string N = I.Name;
    // The two dividers start hidden but stay in Items_, so MenuSet can reach them by name.
    if (N == "M1" || N == "N1") A->setVisible(false);
    if (N.compare(0, 5, "MGed") == 0 && N != "MGedFlatten") Modes->addAction(A);
  }
  Items_["MGGraViz"]->setChecked(true);
  Items_["MGedT"]->setChecked(true);
  // Qt leaves the tool tips of menu entries off by default, so the hints set above would not
  // appear without this.
  PicPopupMenu->setToolTipsVisible(true);
  // Registers a menu command with the gate and connects the entry to it. The name must be in the
  // table above, because Items_[Name] would otherwise add a null entry and connect to that.
  auto On = [this](const char* Name, std::function<void()> F) {
    Actions_.Add(Name, "OnClick", "TMenuItem", std::move(F), Items_[Name]);
    const std::string N = Name;
    QObject::connect(Items_[Name], &QAction::triggered, this, [this, N] { Actions_.Run(N, "OnClick"); });
  };
  // The handlers hold a reference to State_, a member that exists as long as the window whose menu
  // calls them.
  TPictState& S = State_;
  On("MShowTools", [this] {
    if (OnShowTools) OnShowTools();
  });
  On("MGsavePic", [&S] { S.MGsavePicClick(); });
  On("MGGraInc", [&S] {
    // The menu runs the same handler as the tool window's button; with no tool attached, the entry
    // does nothing.
    if (S.Tool) S.Tool->btKGraIncClick();
  });
  On("MGGraDec", [&S] {
    if (S.Tool) S.Tool->btKGraDecClick();
  });
  On("MGGraViz", [&S] { S.MGGraVizClick(); });
  On("MGOxX", [&S] { S.MGOxClick(true); });
  On("MGOxY", [&S] { S.MGOxClick(false); });
  On("MGZoomX", [&S] { S.MGZoomClick(true); });
  On("MGZoomY", [&S] { S.MGZoomClick(false); });
  On("MGLineX", [&S] {
    if (S.Tool) S.Tool->btLineXClick();
  });
  On("MGlineY", [&S] {
    if (S.Tool) S.Tool->btLineYClick();
  });
  On("MGGraLive", [&S] { S.MGGraLiveClick(); });
  // The three style entries share one handler, which is told its own entry's name.
  for (const char* N : {"MGGraDots", "MGGraLine", "MGGraCirc"})
    On(N, [&S, N] { S.MGStyleClick(N); });
  On("MSetFulcrum", [&S] { S.MSetFulcrumClick(); });
  // The position in this array is the number given to MGedClick, from MGedP as 0 to MGedB as 4, so
  // the order must not change.
  const char* Modes5[] = {"MGedP", "MGedT", "MGedH", "MGedL", "MGedB"};
  for (int32_t i = 0; i < 5; ++i) On(Modes5[i], [&S, i] { S.MGedClick(i); });
  On("MGedFlatten", [&S] { S.MGedFlattenClick(); });
  // the mouse, wheel and keys (a check's: the picture's middle, one notch, Space)
  Actions_.Add("Mouse", "OnMouseMove", "", [&S, this] { S.MouseMove(width() / 2, height() / 2, false); });
  // Registered under the same names that the event methods below pass, but with fixed arguments,
  // since no event is at hand when they are run by name.
  Actions_.Add("Mouse", "OnMouseDown", "", [&S] { S.MouseDown(true, false); });
  Actions_.Add("Mouse", "OnMouseUp", "", [&S] { S.Click(); });
  Actions_.Add("Wheel", "OnWheel", "", [&S] { S.Wheel(120); });
  Actions_.Add("Key", "OnKeyDown", "", [&S] { S.KeyDown(' '); });
}

// Uses find so that an unknown name gives null and adds nothing to Items_.
QAction* TFPict::Item(const std::string& Name) const {
  const auto It = Items_.find(Name);
  return It == Items_.end() ? nullptr : It->second;
}

// Makes the plotter draw into this window's buffer. The size is synchronised before the canvas is
// handed over. Only a pointer to the plotter is kept, and the destructor still reads it, so the
// plotter must outlive the window.
void TFPict::Bind(TPLOTTER& Plotter, double Size) {
  Plotter_ = &Plotter;
  Size_ = Size;
  SyncSize();
  Plotter.INIG(&Buffer().Canvas(), "TFPict", &State_, Size);
}

// ---------------------------------------------------------------- TPictWin

void TFPict::ShowWindow() { ShowToolWindow(*this); }

void TFPict::SetCaption(const std::string& C) { setWindowTitle(platform::QtStr(C)); }

void TFPict::ClientSize(int32_t& W, int32_t& H) {
  W = width();
  H = height();
}

void TFPict::OuterSize(int32_t& W, int32_t& H) {
  const QRect F = frameGeometry();
  W = std::max(F.width(), width());
  H = std::max(F.height(), height());
}

// resize sets the inner size, so the frame's share is taken off first. With an inner size of 870 x
// 640 and a frame of 886 x 679, asking for 900 x 700 gives 884 x 661. The result is at least 1 x
// 1.
void TFPict::SetOuterSize(int32_t W, int32_t H) {
  int32_t ow, oh;
  OuterSize(ow, oh);
  resize(std::max(1, W - (ow - width())), std::max(1, H - (oh - height())));
}

int32_t TFPict::DesktopWidth() {
  // Takes the screen the window is on, else the primary one; with neither, a width of 1920 is
  // assumed.
  const QScreen* S = screen() ? screen() : QGuiApplication::primaryScreen();
  return S ? S->size().width() : 1920;
}

// Hands the buffer and the state to the plotter again, for instance after it has drawn elsewhere.
// Before Bind it does nothing.
void TFPict::Rebind() {
  if (!Plotter_) return;
  SyncSize();
  Plotter_->Rebind(&Buffer().Canvas(), "TFPict", &State_);
}

void TFPict::SetBlinkTimer(bool On) {
  if (On) BlinkTimer.start();
  else BlinkTimer.stop();
}

void TFPict::SetGIFTimer(bool On) {
  if (On) GIFTimer.start();
  else GIFTimer.stop();
}

// Keys have the form "entry.property", such as "MGGraViz.Checked". A key without a dot or with an
// unknown entry is skipped. setChecked does not send triggered, so no command runs from here.
void TFPict::MenuSet(const TCtlValues& Values) {
  for (const auto& [K, V] : Values) {
    const size_t Dot = K.find('.');
    QAction* A = Item(K.substr(0, Dot));
    if (!A || Dot == std::string::npos) continue;
    const std::string What = K.substr(Dot + 1);
    if (What == "Visible") A->setVisible(V == "1");
    else if (What == "Checked") A->setChecked(V == "1");
    else if (What == "Caption") A->setText(platform::QtStr(V));
  }
}

void TFPict::BitmapToClipboard() {
  // copy() gives the clipboard its own pixels, so later drawing into the buffer does not alter the
  // copied picture.
  if (QClipboard* C = QGuiApplication::clipboard())
    C->setImage(platform::QtImageView(Buffer()).copy());
}

// ---------------------------------------------------------------- events

void TFPict::resizeEvent(QResizeEvent* Event) {
  TGrafView::resizeEvent(Event);
  // A resize can come before Bind, or while the plotter is bound to another window; State_ is then
  // not told.
  if (!Plotter_ || Plotter_->Window != &State_) return;
  State_.FormResize();
}

void TFPict::showEvent(QShowEvent*) {
  State_.FormShow();
  // the first time beside the main window, clear of it and of the tool and map windows where
  // the screen has room, at the bottom (the map takes the top); at the size its settings give
  if (!Placed_ && Anchor && Anchor->isVisible()) {
    // Set once, so that showing the window again leaves it where the user put it. While the anchor
    // is missing or hidden the flag stays false, and the next showing tries again.
    Placed_ = true;
    PlaceClear(*this, Anchor, false);
  }
}

void TFPict::hideEvent(QHideEvent*) { State_.FormHide(); }

void TFPict::changeEvent(QEvent* Event) {
  // This event comes both when the window gains activation and when it loses it; the second test
  // picks the gain.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) State_.FormActivate();
  TGrafView::changeEvent(Event);
}

void TFPict::mouseMoveEvent(QMouseEvent* Event) {
  const QPointF G = Event->globalPosition();
  // The screen position is stored at once, outside the gate, so it is current even while the
  // action waits.
  Cursor_ = TPoint{static_cast<int32_t>(G.x()), static_cast<int32_t>(G.y())};
  const QPoint P = Event->position().toPoint();
  const bool left = Event->buttons() & Qt::LeftButton;
  // The lambda takes plain values and not the event, which is gone once this method returns, while
  // the action may run later.
  Actions_.Pass("Mouse", "OnMouseMove", "", [this, P, left] { State_.MouseMove(P.x(), P.y(), left); });
}

void TFPict::mousePressEvent(QMouseEvent* Event) {
  const QPointF G = Event->globalPosition();
  Cursor_ = TPoint{static_cast<int32_t>(G.x()), static_cast<int32_t>(G.y())};
  const QPoint P = Event->position().toPoint();
  // button() is the one that caused this press, whereas the move handler asks buttons() for those
  // being held.
  const bool left = Event->button() == Qt::LeftButton;
  const bool ctrl = Event->modifiers() & Qt::ControlModifier;
  Actions_.Pass("Mouse", "OnMouseDown", "", [this, P, left, ctrl] {
    // Set inside the action, just before MouseDown, so that a press that waited still acts at its
    // own position and not at a later one.
    State_.LastX = P.x();
    State_.LastY = P.y();
    State_.MouseDown(left, ctrl);
  });
}

void TFPict::mouseReleaseEvent(QMouseEvent* Event) {
  const QPointF G = Event->globalPosition();
  Cursor_ = TPoint{static_cast<int32_t>(G.x()), static_cast<int32_t>(G.y())};
  // Only the left button's release counts as a click. It needs no position of its own, so the
  // registered action is run.
  if (Event->button() == Qt::LeftButton) Actions_.Run("Mouse", "OnMouseUp");
}

void TFPict::wheelEvent(QWheelEvent* Event) {
  // The vertical turn of the wheel; an ordinary mouse gives 120 for a notch, negative when turned
  // the other way.
  const int d = Event->angleDelta().y();
  Actions_.Pass("Wheel", "OnWheel", "", [this, d] { State_.Wheel(d); });
}

void TFPict::keyPressEvent(QKeyEvent* Event) {
  const auto k = KeyCode(*Event);
  Actions_.Pass("Key", "OnKeyDown", "", [this, k] { State_.KeyDown(k); });
}

void TFPict::contextMenuEvent(QContextMenuEvent* Event) {
  // popup returns at once and does not wait for a choice; the chosen entry passes the gate through
  // its own connection.
  PicPopupMenu->popup(Event->globalPos());
}
