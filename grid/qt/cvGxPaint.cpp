// Drawing routines on QPainter.
#include "grid/qt/cvGxPaint.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/Colors.h"

// Paints the parts of the grid's controls and supplies the colours for them. Stored colours become
// QColor through GxColorToRGB, and once InstallGxPalette has set the resolver, system colours are
// answered by GxPaletteColor from the application's palette. The text routines change the painter
// between save and restore, while SetClipRect leaves its clip in force for the caller. The image
// routines write straight into a QImage. DrawThemed reports by its result whether the style drew,
// so that the caller can fall back to its own drawing.
QColor GxColor(uint32_t Color) {
  const uint32_t c = GxColorToRGB(Color);
  return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

// The low byte of the colour picks the case: 0xFF000014 ends in 0x14, which is 20, the palette's
// Light. The palette is fetched on each call, so a palette change shows at the next lookup without
// installing the resolver again.
uint32_t GxPaletteColor(uint32_t Sys) {
  const QPalette pal = QApplication::palette();
  QColor c;
  switch (Sys & 0xFF) {
    case 1: case 4: c = pal.color(QPalette::Window); break;
    case 2: case 13: c = pal.color(QPalette::Highlight); break;
    case 3: {  // inactive caption: a light shade of the highlight
      const QColor h = pal.color(QPalette::Highlight), b = pal.color(QPalette::Base);
      // Integer mix of 35 parts highlight and 65 parts base per channel: highlight 0 over base 255
      // gives 16575 / 100 = 165.
      c = QColor((h.red() * 35 + b.red() * 65) / 100, (h.green() * 35 + b.green() * 65) / 100,
                 (h.blue() * 35 + b.blue() * 65) / 100);
      break;
    }
    case 5: c = pal.color(QPalette::Base); break;
    case 6: case 21: c = pal.color(QPalette::Shadow); break;
    case 7: c = pal.color(QPalette::WindowText); break;
    case 8: c = pal.color(QPalette::Text); break;
    case 9: case 14: c = pal.color(QPalette::HighlightedText); break;
    case 16: c = pal.color(QPalette::Dark); break;
    case 17: c = pal.color(QPalette::Disabled, QPalette::Text); break;
    case 18: c = pal.color(QPalette::ButtonText); break;
    case 20: c = pal.color(QPalette::Light); break;
    case 22: c = pal.color(QPalette::Midlight); break;
    case 23: c = pal.color(QPalette::ToolTipText); break;
    case 24: c = pal.color(QPalette::ToolTipBase); break;
    default: c = pal.color(QPalette::Button); break;  // button face, scroll bar, menus
  }
  return platform::RGBColor(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                            static_cast<uint8_t>(c.blue()));
}

void InstallGxPalette() { SetGxColorResolver(&GxPaletteColor); }

namespace {
// Relative luminance: each channel is scaled to 0..1 and made linear before weighting, because
// stored values are not proportional to light. The weights add up to 1, so black gives 0 and white
// gives 1.
double Luminance(const QColor& C) {
  auto lin = [](int V) {
    const double v = V / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(C.red()) + 0.7152 * lin(C.green()) + 0.0722 * lin(C.blue());
}
}  // namespace

double GxContrast(const QColor& A, const QColor& B) {
  const double a = Luminance(A), b = Luminance(B);
  // The 0.05 keeps the divisor above zero for black. White against black gives 1.05 / 0.05 = 21,
  // and the order of the arguments does not matter.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Text that passes is returned as it came, so a system colour stays a system colour. Otherwise, on
// the grey 0x808080, black has a contrast of about 5.3 and white about 3.9, so black is taken. A
// tie also goes to black.
uint32_t GxReadableTextColor(uint32_t Text, uint32_t Back) {
  const QColor t = GxColor(Text), b = GxColor(Back);
  if (GxContrast(t, b) >= 4.5) return Text;
  return GxContrast(Qt::black, b) >= GxContrast(Qt::white, b) ? 0x000000u : 0xFFFFFFu;
}

// Width and height are passed rather than corners, because QRect's right() and bottom() name the
// last pixel inside, not the edge after it.
QRect GxQRect(const TGxRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }

// ReplaceClip discards the clip set before, so a caller that needs the old one must save the
// painter first.
void TGxPaint::SetClipRect(QPainter& P, const QRect& R) { P.setClipRect(R, Qt::ReplaceClip); }

void TGxPaint::DrawButtonFace(QPainter& P, const QRect& R, bool Dark) {
  P.fillRect(R.adjusted(1, 1, -1, -1), GxColor(clBtnFace));
  const QColor hi = GxColor(0xFF000014);  // clBtnHighlight
  const QColor lo = GxColor(Dark ? clWindowFrame : clBtnShadow);
  P.fillRect(QRect(R.left(), R.top(), R.width(), 1), hi);
  P.fillRect(QRect(R.left(), R.top(), 1, R.height()), hi);
  // The dark edges come after the light ones and overwrite the top right and bottom left corner
  // pixels.
  P.fillRect(QRect(R.left(), R.bottom(), R.width(), 1), lo);
  P.fillRect(QRect(R.right(), R.top(), 1, R.height()), lo);
}

void TGxPaint::DrawFocusFrame(QPainter& P, const QRect& R, bool Solid) {
  P.save();
  if (Solid) {
    P.setPen(QPen(GxColor(clHighlight), 1));
  } else {
    QPen pen(Qt::black, 1, Qt::DotLine);
    P.setPen(pen);
  }
  P.setBrush(Qt::NoBrush);
  // A 1-pixel pen draws the right and bottom lines one pixel beyond the rectangle's own size, so
  // it is shrunk by one to stay inside R.
  P.drawRect(R.adjusted(0, 0, -1, -1));
  P.restore();
}

namespace {
// These are relative alignments: under a right-to-left layout direction Qt mirrors left and right,
// so left-justified text stands at the right edge.
Qt::Alignment HAlign(TAlignment A) {
  return A == taRightJustify ? Qt::AlignRight : (A == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
}
}  // namespace

void TGxPaint::DrawTextLine(QPainter& P, const QRect& R, bool RightToLeft, const QString& Text,
                            TAlignment Alignment) {
  P.save();
  P.setLayoutDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  // The text is measured with the painter's current font, so the caller has to set the font before
  // the call.
  const QString t = P.fontMetrics().elidedText(Text, Qt::ElideRight, R.width());
  P.drawText(R, HAlign(Alignment) | Qt::AlignVCenter | Qt::TextSingleLine, t);
  P.restore();
}

QRect TGxPaint::TextBoxRect(QPainter& P, const QRect& R, const QString& Text, bool WordWrap,
                            TVerticalAlignment VAlign, TAlignment Alignment) {
  if (!WordWrap) return R;
  // Only the height of the measured rectangle is used. Left edge and width stay those of R, and
  // the horizontal alignment is applied when the text is drawn.
  const QRect b = P.fontMetrics().boundingRect(R, HAlign(Alignment) | Qt::TextWordWrap, Text);
  const TGxRect r{R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
  return QRect(R.left(), TextBoxTop(r, b.height(), VAlign), R.width(), b.height());
}

void TGxPaint::DrawTextBox(QPainter& P, const QRect& R, bool RightToLeft, const QString& Text,
                           bool WordWrap, TVerticalAlignment VAlign, TAlignment Alignment) {
  P.save();
  P.setLayoutDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  if (WordWrap) {
    const QRect box = TextBoxRect(P, R, Text, true, VAlign, Alignment);
    // Wrapped text can be taller than R, so it is clipped here. IntersectClip keeps within a clip
    // the caller has set, and restore brings that one back.
    P.setClipRect(R, Qt::IntersectClip);
    P.drawText(box, HAlign(Alignment) | Qt::AlignTop | Qt::TextWordWrap, Text);
  } else {
    const Qt::Alignment v = VAlign == taAlignTop      ? Qt::AlignTop
                            : VAlign == taAlignBottom ? Qt::AlignBottom
                                                      : Qt::AlignVCenter;
    P.drawText(R, HAlign(Alignment) | v | Qt::TextSingleLine, Text);
  }
  P.restore();
}

void TGxPaint::DrawVerticalText(QPainter& P, const QRect& R, const QString& Text) {
  P.save();
  // The origin moves to the bottom left corner, one past the last row. After the turn by -90
  // degrees x runs upwards and y to the right, hence the swapped sizes: an R of 20 by 100 gives a
  // text area of 100 by 20, whose bottom is R's right edge.
  P.translate(R.left(), R.bottom() + 1);
  P.rotate(-90);
  P.drawText(QRect(0, 0, R.height(), R.width()), Qt::AlignLeft | Qt::AlignBottom |
                                                     Qt::TextSingleLine, Text);
  P.restore();
}

void TGxPaint::DrawVerticalGradient(QPainter& P, const QRect& R, uint32_t C1, uint32_t C2) {
  P.save();
  for (int y = R.top(); y <= R.bottom(); ++y) {
    const uint32_t c = GradientColor(C1, C2, y, R.top(), R.height());
    P.fillRect(QRect(R.left(), y, R.width(), 1), QColor(platform::RedOf(c), platform::GreenOf(c),
                                                        platform::BlueOf(c)));
  }
  P.restore();
}

namespace {
// Channel is called for red, green and blue with the source value, the target value and the source
// alpha. Pixels that fall outside T are skipped, so X and Y may be negative and G may be larger
// than T.
template <class F>
void BlendImage(QImage& T, int X, int Y, const QImage& G, F Channel) {
  // ARGB32 holds each pixel as one QRgb with colours not premultiplied by alpha, which the scan
  // line cast and the blending below rely on.
  const QImage src = G.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < src.height(); ++y) {
    const int ty = Y + y;
    if (ty < 0 || ty >= T.height()) continue;
    const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      const int tx = X + x;
      if (tx < 0 || tx >= T.width()) continue;
      const QRgb d = T.pixel(tx, ty), p = s[x];
      const uint8_t a = static_cast<uint8_t>(qAlpha(p));
      // qRgb sets alpha to 255, so each target pixel touched ends up opaque.
      T.setPixel(tx, ty, qRgb(Channel(qRed(p), qRed(d), a), Channel(qGreen(p), qGreen(d), a),
                              Channel(qBlue(p), qBlue(d), a)));
    }
  }
}
}  // namespace

void TGxPaint::DrawGraphic(QImage& T, int X, int Y, const QImage& G) {
  if (!G.hasAlphaChannel()) {
    QPainter p(&T);
    p.drawImage(X, Y, G);
    return;
  }
  BlendImage(T, X, Y, G, [](int s, int d, uint8_t a) {
    return AlphaChannel(static_cast<uint8_t>(s), static_cast<uint8_t>(d), a);
  });
}

void TGxPaint::DrawAlphaGraphic(QImage& T, int X, int Y, const QImage& G) {
  if (!G.hasAlphaChannel()) {
    QPainter p(&T);
    p.drawImage(X, Y, G);
    return;
  }
  BlendImage(T, X, Y, G, [](int s, int d, uint8_t a) {
    // One channel at a time travels in the low byte of a colour, and the mask takes it out again.
    return static_cast<int>(TMaskProvider::BlendColor(static_cast<uint32_t>(s),
                                                      static_cast<uint32_t>(d), a) & 0xFF);
  });
}

// State is a set of bits: 1 pressed, 2 under the mouse, 4 disabled, 8 checked, the last read for
// the check box alone. A State of 12 with class "button" and Part 3 draws a disabled, checked box.
// W may be null, and the application's style is used then.
bool TGxPaint::DrawThemed(QWidget* W, QPainter& P, const QRect& R, int State, int Part,
                          const QString& ClassName) {
  if (!ThemesActive()) return false;
  QStyle* style = W ? W->style() : QApplication::style();
  QStyleOption base;
  if (W) base.initFrom(W);
  base.rect = R;
  // Replaces the state initFrom took from the widget, so its own focus or hover does not show in a
  // part drawn on it.
  base.state = QStyle::State_Enabled;
  if (State & 1) base.state |= QStyle::State_Sunken;
  if (State & 2) base.state |= QStyle::State_MouseOver;
  if (State & 4) base.state &= ~QStyle::State(QStyle::State_Enabled);
  const QString cls = ClassName.toLower();
  if (cls == "button") {
    QStyleOptionButton o;
    static_cast<QStyleOption&>(o) = base;
    if (Part == 3) {  // check box
      o.state |= (State & 8) ? QStyle::State_On : QStyle::State_Off;
      style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &P, W);
    } else {
      style->drawPrimitive(QStyle::PE_PanelButtonCommand, &o, &P, W);
    }
  } else if (cls == "header") {
    QStyleOptionHeader o;
    static_cast<QStyleOption&>(o) = base;
    style->drawControl(QStyle::CE_HeaderSection, &o, &P, W);
  } else if (cls == "edit" || cls == "combobox" || cls == "spin") {
    QStyleOptionFrame o;
    static_cast<QStyleOption&>(o) = base;
    o.lineWidth = 1;
    style->drawPrimitive(cls == "edit" ? QStyle::PE_PanelLineEdit : QStyle::PE_PanelButtonBevel,
                         &o, &P, W);
  } else if (cls == "scrollbar") {
    style->drawPrimitive(QStyle::PE_PanelButtonBevel, &base, &P, W);
  } else {
    return false;
  }
  return true;
}

void ActivateHintWide(QWidget* Owner, const QRect& R, const QString& Text) {
  // Only the top left corner of R places the hint. Given an owner, Qt hides the hint once the
  // cursor leaves the owner's rectangle.
  QToolTip::showText(R.topLeft(), Text, Owner, Owner ? Owner->rect() : QRect());
}

void ReleaseHintWindow() { QToolTip::hideText(); }

bool ParentFormActive(const QWidget* Control) {
  // Without a control there is no window, and the answer is false.
  const QWidget* W = Control ? Control->window() : nullptr;
  return W && (W->isActiveWindow() || W->testAttribute(Qt::WA_AlwaysShowToolTips));
}
