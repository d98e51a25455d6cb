/*
 * Feeds Qt input events to AppMessage as message records and answers questions about the form's
 * widgets. The event filter takes an event at the first widget it reaches, QtEventToMsg records
 * the key and button state and fills the record, and RunHook passes it to AppMessage; a handled
 * event stops there, any other goes on to the widget. Posted messages reach the same RunHook
 * later, from the event loop. The application object must exist before InstallQtAppHook is called.
 */
#include "app/qt/QtAppHook.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "app/cvApp.h"
#include "app/cvHook.h"
#include "foundation/cvClock.h"
#include "platform/SysInfo.h"
#include "platform/qt/QtControls.h"
#include "platform/qt/QtMemo.h"

namespace {

// The hook is a child of the application and is deleted with it. The QPointer then turns null, so
// a later install or removal does not use a dead object.
QPointer<QtAppHook> Installed;

// Without App there is no exception guard, and AppMessage is called directly.
void RunHook(TMsg& M, bool& Handled) {
  if (App)
    App->Guard(nullptr, [&M, &Handled] { AppMessage(M, Handled); });
  else
    AppMessage(M, Handled);
}

uint32_t MouseKeyBits(Qt::MouseButtons B, Qt::KeyboardModifiers K) {
  uint32_t W = 0;
  if (B & Qt::LeftButton) W |= MK_LBUTTON;
  if (B & Qt::RightButton) W |= MK_RBUTTON;
  if (B & Qt::MiddleButton) W |= MK_MBUTTON;
  if (K & Qt::ShiftModifier) W |= MK_SHIFT;
  if (K & Qt::ControlModifier) W |= MK_CONTROL;
  return W;
}

void NoteButtons(Qt::MouseButtons B) {
  THookKeyState& S = HookKeyState();
  S.LButton = B & Qt::LeftButton;
  S.RButton = B & Qt::RightButton;
  S.MButton = B & Qt::MiddleButton;
}

void NoteModifiers(Qt::KeyboardModifiers K) {
  THookKeyState& S = HookKeyState();
  S.Shift = K & Qt::ShiftModifier;
  S.Ctrl = K & Qt::ControlModifier;
  S.Alt = K & Qt::AltModifier;
}

// X goes to the low word and Y to the high word. The cast to 16 bits keeps the sign bits of a
// negative X out of Y: X -5 and Y 3 give 0x0003FFFB.
uint32_t PackPoint(int32_t X, int32_t Y) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(X))) |
         (static_cast<uint32_t>(static_cast<uint16_t>(Y)) << 16);
}

bool KeyToMsg(QKeyEvent* K, TMsg& M) {
  const bool Press = K->type() == QEvent::KeyPress;
  // The platform repeats a held key as releases and presses; the hook sees repeated presses.
  if (!Press && K->isAutoRepeat()) return false;
  const uint16_t Vk = platform::VirtualKeyOf(K);
  // Returning here leaves the recorded modifiers and lock keys as they were.
  if (Vk == 0) return false;

  // The state of the key itself: Qt reports the modifiers from before the event.
  Qt::KeyboardModifiers Mods = K->modifiers();
  const auto Own = [&](Qt::KeyboardModifier Bit) {
    Mods.setFlag(Bit, Press);
  };
  if (Vk == VK_SHIFT) Own(Qt::ShiftModifier);
  if (Vk == VK_CONTROL) Own(Qt::ControlModifier);
  if (Vk == VK_MENU) Own(Qt::AltModifier);
  NoteModifiers(Mods);

  // Only the first press flips a lock key; the repeats of a held key would flip it back and forth.
  if (Press && !K->isAutoRepeat()) {
    if (Vk == VK_CAPITAL) platform::SetLockKeyOn('C', !platform::LockKeyOn('C'));
    if (Vk == VK_NUMLOCK) platform::SetLockKeyOn('N', !platform::LockKeyOn('N'));
    if (Vk == VK_SCROLL) platform::SetLockKeyOn('S', !platform::LockKeyOn('S'));
    if (Vk == VK_INSERT) HookKeyState().Insert = !HookKeyState().Insert;
  }
  // A keypad key tells the state of NumLock: digits with it on, moving keys with it off.
  if (Press && (K->modifiers() & Qt::KeypadModifier)) {
    // VK_PRIOR to VK_DOWN is one run of codes with the page keys, End, Home and the arrows. Insert
    // and Delete lie outside it and are tested apart.
    if (Vk >= VK_NUMPAD0 && Vk <= VK_NUMPAD0 + 9)
      platform::SetLockKeyOn('N', true);
    else if ((Vk >= VK_PRIOR && Vk <= VK_DOWN) || Vk == VK_INSERT || Vk == VK_DELETE)
      platform::SetLockKeyOn('N', false);
  }

  // Alt without Ctrl makes a system key; Ctrl+Alt, which AltGr gives on many layouts, stays an
  // ordinary one. This reads the state NoteModifiers has just recorded, so Alt going down already
  // counts as held.
  const bool Sys = HookKeyState().Alt && !HookKeyState().Ctrl;
  M.Message = Press ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
  M.WParam = Vk;
  M.LParam = KeyLParam(Vk, !Press, K->isAutoRepeat());
  if (Sys) M.LParam |= 0x20000000u;  // Alt held
  return true;
}

}  // namespace

// ---------------------------------------------------------------- events to messages

bool QtEventToMsg(QWidget* Receiver, QEvent* Event, TMsg& Msg) {
  // Window and time are set before the event is judged, so Msg is meaningful only when the result
  // is true.
  Msg = TMsg{};
  Msg.Wnd = platform::QtHandle(Receiver);
  Msg.Time = MsClock();
  switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // A key event carries no position, so the cursor's present one is used.
      const QPoint C = QCursor::pos();
      Msg.Pt = {C.x(), C.y()};
      return KeyToMsg(static_cast<QKeyEvent*>(Event), Msg);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* E = static_cast<QMouseEvent*>(Event);
      // Index into the three-entry message tables below. Other buttons give -1 and are refused
      // before any state is recorded; a move has no button of its own and does not use the index.
      const int Kind = E->button() == Qt::LeftButton    ? 0
                       : E->button() == Qt::RightButton  ? 1
                       : E->button() == Qt::MiddleButton ? 2
                                                         : -1;
      switch (Event->type()) {
        case QEvent::MouseMove:
          Msg.Message = WM_MOUSEMOVE;
          break;
        case QEvent::MouseButtonPress: {
          if (Kind < 0) return false;
          const uint32_t Down[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
          Msg.Message = Down[Kind];
          break;
        }
        case QEvent::MouseButtonRelease: {
          if (Kind < 0) return false;
          const uint32_t Up[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
          Msg.Message = Up[Kind];
          break;
        }
        default: {
          if (Kind < 0) return false;
          const uint32_t Dbl[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
          Msg.Message = Dbl[Kind];
          break;
        }
      }
      // buttons() is the state after the event: a button just pressed is in it, one just released
      // is not.
      NoteButtons(E->buttons());
      NoteModifiers(E->modifiers());
      Msg.WParam = MouseKeyBits(E->buttons(), E->modifiers());
      const QPoint P = E->position().toPoint();
      Msg.LParam = PackPoint(P.x(), P.y());
      const QPoint G = E->globalPosition().toPoint();
      Msg.Pt = {G.x(), G.y()};
      return true;
    }
    case QEvent::Wheel: {
      auto* E = static_cast<QWheelEvent*>(Event);
      const int Delta = E->angleDelta().y();
      // A purely sideways scroll has no vertical part and is not taken.
      if (Delta == 0) return false;
      NoteButtons(E->buttons());
      NoteModifiers(E->modifiers());
      Msg.Message = WM_MOUSEWHEEL;
      // The signed delta fills the high word and the key bits the low one: -120 with Ctrl held
      // gives 0xFF880008.
      Msg.WParam = (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(Delta))) << 16) |
                   MouseKeyBits(E->buttons(), E->modifiers());
      const QPoint G = E->globalPosition().toPoint();
      // A wheel message holds screen coordinates here, while the mouse messages above hold a point
      // relative to the receiver.
      Msg.LParam = PackPoint(G.x(), G.y());
      Msg.Pt = {G.x(), G.y()};
      return true;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------- the filter

QtAppHook::QtAppHook(QObject* Parent) : QObject(Parent) {}

QtAppHook::~QtAppHook() = default;

// Compares the event with the last one recorded. A match counts as a repeat only at an ancestor of
// the widget that got it first; the same widget getting equal content is a new event. A repeat
// leaves LastReceiver_ alone, so the next parent up is again compared with the first widget.
// Fields that a kind of event does not fill keep their defaults and so compare equal.
bool QtAppHook::SeenBefore(QWidget* Receiver, QEvent* Event) {
  TSignature S;
  S.Type = static_cast<int>(Event->type());
  if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease) {
    auto* K = static_cast<QKeyEvent*>(Event);
    S.Time = K->timestamp();
    S.Key = K->key();
    S.Modifiers = static_cast<int>(K->modifiers());
  } else if (Event->type() == QEvent::Wheel) {
    auto* W = static_cast<QWheelEvent*>(Event);
    S.Time = W->timestamp();
    S.Global = W->globalPosition();
    S.Angle = W->angleDelta();
  } else {
    auto* M = static_cast<QMouseEvent*>(Event);
    S.Time = M->timestamp();
    S.Key = static_cast<int>(M->button());
    S.Buttons = static_cast<int>(M->buttons());
    // The position within the widget changes from parent to parent; the global one does not.
    S.Global = M->globalPosition();
  }
  // An event the receiver did not take goes on to its parents with the same content.
  if (S == Last_ && LastReceiver_ && LastReceiver_ != Receiver &&
      Receiver->isAncestorOf(LastReceiver_))
    return true;
  Last_ = S;
  LastReceiver_ = Receiver;
  return false;
}

bool QtAppHook::eventFilter(QObject* Watched, QEvent* Event) {
  // SeenBefore casts whatever is neither a key nor a wheel event to a mouse event, so a type let
  // through here must be of one of these three classes.
  switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      break;
    default:
      return false;
  }
  // Window-system events reach the widgets through their windows: take them at the widgets.
  auto* W = qobject_cast<QWidget*>(Watched);
  // A repeat goes straight on to the parent: the hook has already let it pass at the child.
  if (!W || SeenBefore(W, Event)) return false;
  TMsg M;
  if (!QtEventToMsg(W, Event, M)) return false;
  bool Handled = false;
  RunHook(M, Handled);
  if (!Handled) return false;
  // Accepting, together with the true result, keeps Qt from offering the event to the parent
  // widgets.
  Event->accept();
  return true;
}

QtAppHook* InstallQtAppHook() {
  if (Installed) return Installed;
  // Nothing has been set up at this point, so a later call can still install the hook.
  if (!qApp) return nullptr;
  Installed = new QtAppHook(qApp);
  qApp->installEventFilter(Installed);
  SetEditorMemoSelfServed(true);
  // The record is copied into the queued call because the caller's own may be gone when the event
  // loop gets to it. The poster returns before the message is handled, and Handled is dropped,
  // there being no Qt event to eat.
  SetPostMessageProc([](const TMsg& Posted) {
    QMetaObject::invokeMethod(
        qApp,
        [Posted] {
          // The captured record is const inside the lambda, while RunHook needs one it may change.
          TMsg M = Posted;
          bool Handled = false;
          RunHook(M, Handled);
        },
        Qt::QueuedConnection);
  });
  return Installed;
}

void RemoveQtAppHook() {
  // Both settings are reset before the test, so this also happens when the hook has already gone
  // with the application.
  SetPostMessageProc(nullptr);
  SetEditorMemoSelfServed(false);
  if (!Installed) return;
  if (qApp) qApp->removeEventFilter(Installed);
  delete Installed.data();
}

// ---------------------------------------------------------------- the form link

std::optional<bool> QtWndWithin(platform::TControl* Wnd, QWidget* Target) {
  QWidget* W = platform::QtWidgetOf(Wnd);
  // No answer is not the same as false: QtFormLink then falls back on the walk through the
  // parents. A missing Target, in contrast, gives a plain false.
  if (!W) return std::nullopt;
  // isAncestorOf does not cross into other windows
  return Target && (W == Target || Target->isAncestorOf(W));
}

bool QtWndInBox(platform::TControl* Wnd) {
  QWidget* W = platform::QtWidgetOf(Wnd);
  if (!W) return false;
  // The top-level window decides, so a button deep inside a dialog is judged by the dialog.
  const QWidget* Top = W->window();
  return qobject_cast<const QDialog*>(Top) || Top->isModal() || Top->windowType() == Qt::Popup;
}

QtFormLink::QtFormLink(QWidget* AForm) : Form_(AForm) {}

QWidget* QtFormLink::Widget(const std::string& Name) const {
  // Form_ turns null when the form is deleted, and lookups then find nothing.
  if (!Form_ || Name.empty()) return nullptr;
  const QString N = QString::fromLatin1(Name.c_str());
  // findChild searches descendants only, so the form's own name is compared first.
  if (Form_->objectName() == N) return Form_;
  return Form_->findChild<QWidget*>(N);
}

platform::TControl* QtFormLink::Form() { return platform::QtHandle(Form_); }

platform::TControl* QtFormLink::Control(const std::string& Name) {
  return platform::QtHandle(Widget(Name));
}

std::string QtFormLink::FocusedName() {
  QWidget* F = QApplication::focusWidget();
  // A focused widget without an object name gives the same empty string as no focus.
  return F ? F->objectName().toStdString() : std::string();
}

std::string QtFormLink::FocusedClassName() {
  platform::TControl* C = platform::QtHandle(QApplication::focusWidget());
  return C ? C->ClassName() : std::string();
}

TRect QtFormLink::ScreenRect(const std::string& Name) {
  QWidget* W = Widget(Name);
  if (!W) return {};
  const QPoint TL = W->mapToGlobal(QPoint(0, 0));
  // Right and bottom lie one past the last pixel: left 100 and width 50 give right 150.
  return {TL.x(), TL.y(), TL.x() + W->width(), TL.y() + W->height()};
}

bool QtFormLink::ButtonDown(const std::string& Name) {
  auto* B = qobject_cast<QAbstractButton*>(Widget(Name));
  // isDown covers a button while it is pressed, isChecked one that stays latched. A name that
  // belongs to no button gives false.
  return B && (B->isDown() || B->isChecked());
}

bool QtFormLink::WndWithin(platform::TControl* Wnd, const std::string& Name) {
  if (!Wnd) return true;
  const std::optional<bool> In = QtWndWithin(Wnd, Name.empty() ? Form_.data() : Widget(Name));
  return In ? *In : TMainWindowLink::WndWithin(Wnd, Name);
}

bool QtFormLink::DroppedDown(const std::string& Name) {
  auto* C = qobject_cast<QComboBox*>(Widget(Name));
  // The list view is visible only while the box is dropped down.
  return C && C->view() && C->view()->isVisible();
}
