#include "mainwindow/FormScale.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "platform/qt/QtFrame.h"

namespace {

// A x M / D rounded to the nearest whole number (halves away from zero), as the platform's
// scaling of a font does.
int32_t MulDiv(int32_t A, int32_t M, int32_t D) {
  if (D == 0) return -1;
  const int64_t p = static_cast<int64_t>(A) * M;
  const int64_t q = (std::llabs(p) * 2 + std::llabs(static_cast<int64_t>(D))) /
                    (2 * std::llabs(static_cast<int64_t>(D)));
  return static_cast<int32_t>(((p < 0) != (D < 0)) ? -q : q);
}

}  // namespace

TFormScale ScaleFormToScreen(int32_t ScreenW, int32_t ScreenH, int32_t PixelsPerInch,
                             int32_t FormW, int32_t FormH, int32_t FormFontHeight) {
  TFormScale S;
  S.Width = FormW;
  S.Height = FormH;
  S.FontHeight = FormFontHeight;
  if (ScreenW != 2560 || PixelsPerInch != 96) {
    S.Rescaled = true;
    S.Height = static_cast<int32_t>(static_cast<int64_t>(ScreenH) * FormH / 1440);
    S.Width = static_cast<int32_t>(static_cast<int64_t>(ScreenW) * FormW / 2560);
    S.ScaleM = ScreenW;
    S.ScaleD = 2560;
    S.FontHeight = MulDiv(FormFontHeight, ScreenW, 2560);
  }
  if (PixelsPerInch != 96) {
    S.ChildFontsChanged = true;
    const int32_t q = S.FontHeight / -11;
    S.ChildFontFactor = q >= 1 ? q : 1;
  }
  return S;
}

TFormScale FitFormToScreen(QWidget* Form, const QScreen* Screen) {
  const int32_t dw = Form->property("designWidth").toInt();
  const int32_t dh = Form->property("designHeight").toInt();
  const int32_t fh = Form->property("designFontHeight").toInt();
  if (!Screen) {
    Form->resize(dw, dh);
    return ScaleFormToScreen(2560, 1440, 96, dw, dh, fh);
  }
  const TFormScale S = ScaleFormToScreen(Screen->geometry().width(), Screen->geometry().height(),
                                         96, dw, dh, fh);
  const QRect avail = Screen->availableGeometry();
  Form->resize(QSize(S.Width, S.Height).boundedTo(avail.size()));
  // The layout is laid out anew for the new size (a hidden window gets its resize event only
  // when shown); its minimum then holds: a screen too small for the rule's size gets the
  // smallest size the controls fit in.
  if (QLayout* L = Form->layout()) {
    L->invalidate();
    L->activate();
  }
  CentreFormOnScreen(Form, Screen);
  return S;
}

QPoint FormPlaceOnScreen(const QWidget* Form, const QSize& Inner, const QScreen* Screen) {
  const QRect avail = Screen->availableGeometry();
  // the size with its frame, which is part of its position (before the window manager has framed
  // it, as it framed the program's other windows; none where none is framed yet)
  QRect frame(QPoint(), Inner.grownBy(platform::FrameMargins(*Form)));
  frame.moveCenter(avail.center());
  // the room a tool window opens in at its left, kept where the screen is wide enough for both
  const int room = Form->property("roomLeft").toInt();
  int left = frame.left();
  if (room > 0 && avail.width() >= frame.width() + room) left = std::max(left, avail.left() + room);
  return {std::max(left, avail.left()), std::max(frame.top(), avail.top())};
}

void CentreFormOnScreen(QWidget* Form, const QScreen* Screen) {
  if (!Screen) return;
  // the size the window takes (a grown layout's minimum may not have reached the platform yet)
  const QPoint at = FormPlaceOnScreen(Form, Form->size().expandedTo(Form->minimumSize()), Screen);
  platform::MoveFrame(*Form, at);
  Form->setProperty("placedAt", at);
}

bool StandsWherePlaced(const QWidget* Form) {
  const QVariant at = Form->property("placedAt");
  return at.isValid() && platform::FrameRect(*Form).topLeft() == at.toPoint();
}
