// The frames a window manager puts round the program's top-level windows (title bar and
// borders). The manager frames a window some time after it is shown; a window placed before
// then is placed with the frame of another window it has framed, and looked at again once its
// own frame is known.
#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <functional>

class QWidget;

namespace platform {

// Whether W is shown with a frame the window manager has given it.
bool Framed(const QWidget& W);
// The margins of W's frame: its own once framed, before that those of another shown window of
// the program that is framed (a manager frames a program's windows alike); none without a
// window manager.
QMargins FrameMargins(const QWidget& W);
// W's frame on the screen by those margins (its client area where there is no frame).
QRect FrameRect(const QWidget& W);
// W placed with its frame's top left corner at P: before W is made, the window system puts the
// frame there; after, W's client area goes inside the frame by FrameMargins.
void MoveFrame(QWidget& W, const QPoint& P);
// Then called once, as soon as W is shown with its own frame (polled for a few seconds; never
// where no window manager frames it).
void WhenFramed(QWidget& W, std::function<void()> Then);
// W's frame moved back inside its screen's available area where it reaches past it (a frame
// larger than the area keeps its top left corner on it); again once W is framed, if it was
// looked at with another window's frame.
void KeepFrameOnScreen(QWidget& W);

}  // namespace platform
