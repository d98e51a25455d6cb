// Keys and clicks a window test gives as a user does, so that no other window or control can
// take them: before a key the control's window is made the active window and the control takes
// the focus, before a click or a move the window is active (the active popup for a menu's or a
// list's popup), each checked with a bounded wait; a test fails with what holds the focus when
// it cannot be had. The program's own key and mouse handling still runs: the events are
// QTest's, sent to the control.
//
//   focused::Keys(Edit, "2.5");                   // QTest::keyClicks
//   focused::Key(Edit, Qt::Key_Return);           // QTest::keyClick (also a char)
//   focused::KeyPress / KeyRelease (...)          // QTest::keyPress / keyRelease
//   focused::Click(Button);                       // QTest::mouseClick, same arguments
//   focused::Press / Release / DClick (...)       // QTest::mousePress / mouseRelease / mouseDClick
//   focused::Move(Widget, Point);                 // QTest::mouseMove, the window on top there
//   focused::KeyToWindow(Window, Qt::Key_Escape); // a key where the focus is in the window
//   focused::Focus(Edit);  focused::Activate(W);  // the focus alone; the window alone
//
// Each returns false (the failure recorded at the caller's line) when the focus or the window
// could not be had. scripts/input-sites (a test of its own) finds a test that sends QTest's keys
// or clicks without these.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <source_location>
#include <string>

namespace focused {

// How long a window or a focus is waited for before the test fails (a loaded machine is slow).
inline constexpr int kWaitMs = 10000;

namespace detail {

inline std::string Name(const QObject* O) {
  if (!O) return "none";
  std::string s = O->metaObject()->className();
  if (!O->objectName().isEmpty()) s += " \"" + O->objectName().toStdString() + "\"";
  return s;
}

inline std::string Where(const QWidget* W) {
  std::string s = Name(W);
  if (W && W->window() != W) s += " in " + Name(W->window());
  return s;
}

// Who holds the input now: the active window, the focus, the popup and the other windows shown.
inline std::string Holders() {
  std::string s = "the active window is " + Name(QApplication::activeWindow()) +
                  ", the focus is on " + Where(QApplication::focusWidget()) +
                  ", the popup is " + Name(QApplication::activePopupWidget()) +
                  ", the focus window is " + Name(QGuiApplication::focusWindow()) +
                  "; windows shown:";
  for (const QWidget* T : QApplication::topLevelWidgets())
    if (T->isVisible()) s += " " + Name(T);
  return s;
}

inline bool Fail(const std::source_location& L, const std::string& What) {
  ADD_FAILURE_AT(L.file_name(), static_cast<int>(L.line())) << What << ": " << Holders();
  return false;
}

inline bool IsPopup(const QWidget* Win) { return Win->windowType() == Qt::Popup; }

// Win takes the input: the open popup for a popup, else the active window.
inline bool WindowHeld(const QWidget* Win) {
  if (IsPopup(Win)) return QApplication::activePopupWidget() == Win;
  return QApplication::activeWindow() == Win;
}

// The focus is on W, or on the widget W hands its focus to.
inline bool FocusHeld(const QWidget* W) {
  const QWidget* F = QApplication::focusWidget();
  if (!F) return false;
  for (const QWidget* P = W; P; P = P->focusProxy())
    if (P == F) return true;
  return false;
}

// Waits, a bounded time, until Done; the request Ask repeated while it is not.
template <class TDone, class TAsk>
bool WaitUntil(TDone Done, TAsk Ask) {
  if (Done()) return true;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < kWaitMs) {
    Ask();
    QApplication::processEvents();
    if (Done()) return true;
    QTest::qWait(5);
    if (Done()) return true;
  }
  return false;
}

inline bool Activate(QWidget* W, const std::source_location& L) {
  if (!W) return Fail(L, "no widget to give the input to");
  QWidget* win = W->window();
  if (!win->isVisible()) return Fail(L, "the window of " + Where(W) + " is not shown");
  if (IsPopup(win)) {
    if (QApplication::activePopupWidget() != win)
      return Fail(L, "the popup " + Name(win) + " is not the open popup");
    return true;
  }
  if (WaitUntil([&] { return WindowHeld(win); },
                [&] {
                  win->raise();
                  win->activateWindow();
                }))
    return true;
  return Fail(L, "the window of " + Where(W) + " could not be made active in " +
                     std::to_string(kWaitMs) + " ms");
}

inline bool Focus(QWidget* W, const std::source_location& L) {
  if (!Activate(W, L)) return false;
  if (!W->isEnabled() || !W->isVisible())
    return Fail(L, Where(W) + " is disabled or hidden and cannot take the focus");
  if (WaitUntil([&] { return WindowHeld(W->window()) && FocusHeld(W); },
                [&] {
                  if (!WindowHeld(W->window())) W->window()->activateWindow();
                  W->setFocus(Qt::OtherFocusReason);
                }))
    return true;
  return Fail(L, Where(W) + " could not take the focus in " + std::to_string(kWaitMs) + " ms");
}

// The next key of a run goes on only while W's window keeps the input (a key may move the focus
// within it; what the last key does, a window it opens or closes, is the program's answer).
inline bool StillHeld(QWidget* W, const std::source_location& L, const QPointer<QWidget>& Guard) {
  if (!Guard) return true;  // a key closed its own window (Return in a dialog)
  const QWidget* win = W->window();
  if (!win->isVisible() || WindowHeld(win) || QApplication::activePopupWidget()) return true;
  return Fail(L, "another window took the input while keys were typed into " + Where(W));
}

}  // namespace detail

using Loc = std::source_location;

inline bool Activate(QWidget* W, Loc L = Loc::current()) { return detail::Activate(W, L); }
inline bool Focus(QWidget* W, Loc L = Loc::current()) { return detail::Focus(W, L); }

// ---------------------------------------------------------------- keys

inline bool Keys(QWidget* W, const QString& Text, Qt::KeyboardModifiers M = Qt::NoModifier,
                 Loc L = Loc::current()) {
  if (!detail::Focus(W, L)) return false;
  QPointer<QWidget> guard(W);
  for (qsizetype i = 0; i < Text.size() && guard; ++i) {
    if (i > 0 && !detail::StillHeld(W, L, guard)) return false;
    QTest::keyClicks(W, QString(Text[i]), M);
  }
  return true;
}
inline bool Keys(QWidget* W, const char* Text, Qt::KeyboardModifiers M = Qt::NoModifier,
                 Loc L = Loc::current()) {
  return Keys(W, QString::fromUtf8(Text), M, L);
}

inline bool Key(QWidget* W, Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier,
                Loc L = Loc::current()) {
  if (!detail::Focus(W, L)) return false;
  QTest::keyClick(W, K, M);
  return true;
}
inline bool Key(QWidget* W, char K, Qt::KeyboardModifiers M = Qt::NoModifier,
                Loc L = Loc::current()) {
  if (!detail::Focus(W, L)) return false;
  QTest::keyClick(W, K, M);
  return true;
}

inline bool KeyPress(QWidget* W, Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier,
                     Loc L = Loc::current()) {
  if (!detail::Focus(W, L)) return false;
  QTest::keyPress(W, K, M);
  return true;
}
inline bool KeyRelease(QWidget* W, Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier,
                       Loc L = Loc::current()) {
  // the release goes where the press went, whatever holds the focus now
  if (!W) return detail::Fail(L, "no widget for the key release");
  QTest::keyRelease(W, K, M);
  return true;
}

// A key the user presses with the focus where it is in W's window (W when nothing there has
// it): the program's window-wide keys (Esc).
inline bool KeyToWindow(QWidget* W, Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier,
                        Loc L = Loc::current()) {
  if (!detail::Activate(W, L)) return false;
  QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() ==
                                                       W->window()
                        ? QApplication::focusWidget()
                        : W->window();
  QTest::keyClick(target, K, M);
  return true;
}

// ---------------------------------------------------------------- mouse

inline bool Click(QWidget* W, Qt::MouseButton B = Qt::LeftButton,
                  Qt::KeyboardModifiers M = Qt::NoModifier, QPoint P = QPoint(),
                  Loc L = Loc::current()) {
  if (!detail::Activate(W, L)) return false;
  QTest::mouseClick(W, B, M, P);
  return true;
}
inline bool Press(QWidget* W, Qt::MouseButton B = Qt::LeftButton,
                  Qt::KeyboardModifiers M = Qt::NoModifier, QPoint P = QPoint(),
                  Loc L = Loc::current()) {
  if (!detail::Activate(W, L)) return false;
  QTest::mousePress(W, B, M, P);
  return true;
}
// The release goes where the press went (a drag may end over another control or window).
inline bool Release(QWidget* W, Qt::MouseButton B = Qt::LeftButton,
                    Qt::KeyboardModifiers M = Qt::NoModifier, QPoint P = QPoint(),
                    Loc L = Loc::current()) {
  if (!W) return detail::Fail(L, "no widget for the mouse release");
  QTest::mouseRelease(W, B, M, P);
  return true;
}
inline bool DClick(QWidget* W, Qt::MouseButton B = Qt::LeftButton,
                   Qt::KeyboardModifiers M = Qt::NoModifier, QPoint P = QPoint(),
                   Loc L = Loc::current()) {
  if (!detail::Activate(W, L)) return false;
  QTest::mouseDClick(W, B, M, P);
  return true;
}

// The pointer moved over W at P. With no button held QTest moves the cursor, and the window
// under it gets the move: W's window is made active and raised first. The offscreen platform
// gives a point that two windows cover to the first of them it lists, whatever their order on
// the screen: there the move goes to W's window itself when another one would take it.
inline bool Move(QWidget* W, QPoint P = QPoint(), Loc L = Loc::current()) {
  if (!detail::Activate(W, L)) return false;
  if (P.isNull()) P = W->rect().center();
  QWindow* own = W->window()->windowHandle();
  if (QGuiApplication::platformName() == "offscreen" && own) {
    const QPoint g = W->mapToGlobal(P);
    QWindow* under = nullptr;
    for (QWindow* T : QGuiApplication::topLevelWindows())
      if (T->type() != Qt::Desktop && T->isExposed() && T->geometry().contains(g)) {
        under = T;
        break;
      }
    if (under != own) {
      QTest::mouseMove(own, W->mapTo(W->window(), P));
      return true;
    }
  } else if (QWidget* at = QApplication::widgetAt(W->mapToGlobal(P));
             at && at->window() != W->window()) {
    return detail::Fail(L, "the pointer at " + detail::Where(W) + " would be over " +
                               detail::Where(at));
  }
  QTest::mouseMove(W, P);
  return true;
}
inline bool Move(QWindow* W, QPoint P, Loc L = Loc::current()) {
  if (!W) return detail::Fail(L, "no window for the mouse move");
  if (!detail::WaitUntil([&] { return QGuiApplication::focusWindow() == W; },
                         [&] { W->requestActivate(); }))
    return detail::Fail(L, "the window " + detail::Name(W) + " could not be made active");
  QTest::mouseMove(W, P);
  return true;
}

}  // namespace focused
