// The base edit, the plain edit, the small buttons, the button edit, and the number and spin
// edits.
#include "grid/qt/cvGxEdits.h"

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "grid/cvGxNum.h"
#include "grid/qt/cvGxPaint.h"
#include "platform/Colors.h"

// ---- info strip ----

TGxEditInfo::TGxEditInfo(TGxCustomEdit* Edit) : QWidget(Edit), edit_(Edit) {
  // paintEvent fills the whole strip, so Qt need not clear it first.
  setAttribute(Qt::WA_NoSystemBackground);
  // Hidden until UpdateMargins finds a glyph or a preview to show.
  hide();
}

void TGxEditInfo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), edit_->palette().color(QPalette::Base));
  const QPixmap& g = edit_->Glyph();
  int x = 0;
  if (!g.isNull()) {
    p.drawPixmap(0, (height() - g.height()) / 2, g);
    x = g.width() + 2;
  }
  if (edit_->ShowPreview()) {
    QRect box(x, 0, 20, height());
    p.setPen(QColor(128, 128, 128));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    // With PreviewBorder the drawing area shrinks to the inside of the grey frame; without it
    // DrawPreview gets the full box and may cover the frame.
    if (edit_->PreviewBorder()) box.adjust(1, 1, -1, -1);
    edit_->DrawPreview(p, box);
  }
}

void TGxEditInfo::mousePressEvent(QMouseEvent* E) {
  // The positions are relative to the strip, so the glyph starts at x = 0 in InfoMouseDown.
  edit_->InfoMouseDown(E->button(), E->position().toPoint().x(), E->position().toPoint().y());
}

// ---- base edit ----

TGxCustomEdit::TGxCustomEdit(QWidget* Parent) : QLineEdit(Parent), info_(new TGxEditInfo(this)) {
  resize(121, 20);
  setFocusPolicy(Qt::StrongFocus);
}

void TGxCustomEdit::SetAlignment(TAlignment A) {
  alignment_ = A;
  // QLineEdit replaces both directions at once, so the vertical centring is given again with each
  // choice.
  setAlignment(A == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
               : A == taCenter     ? Qt::AlignHCenter | Qt::AlignVCenter
                                   : Qt::AlignLeft | Qt::AlignVCenter);
}

void TGxCustomEdit::SetEditMargins(int Left, int Right) {
  margins_ = {Left, Right};
  UpdateMargins();
}

void TGxCustomEdit::SetGlyph(const QPixmap& G) {
  glyph_ = G;
  // The colour is read at column 0 of the last row. A null pixmap has no such pixel and skips the
  // mask, but still reaches UpdateMargins, which takes back the glyph's room.
  if (!glyph_.isNull()) {
    const QImage img = glyph_.toImage();
    glyph_.setMask(QBitmap::fromImage(
        img.createMaskFromColor(img.pixel(0, img.height() - 1), Qt::MaskInColor)));
  }
  UpdateMargins();
}

bool TGxCustomEdit::GetAsBoolean() const { return gx::ParseBool(GxWide(text())); }
double TGxCustomEdit::GetAsDateTime() const { return gx::ParseDateTime(GxWide(text())); }
double TGxCustomEdit::GetAsFloat() const { return gx::ParseFloat(GxWide(text())); }
int32_t TGxCustomEdit::GetAsInteger() const { return gx::ParseInt(GxWide(text())); }
void TGxCustomEdit::SetAsDateTime(double V) {
  setText(QString::fromStdString(gx::DateTimeText(V)));
}
void TGxCustomEdit::SetAsFloat(double V) { setText(QString::fromStdString(gx::FloatText(V))); }

// A 16-pixel glyph with the preview gives 16 + 4 + 20 = 40.
int TGxCustomEdit::InfoWidth() const {
  return (glyph_.isNull() ? 0 : glyph_.width() + 4) + (showPreview_ ? 20 : 0);
}

QRect TGxCustomEdit::GetPreviewRect() const {
  const int x = glyph_.isNull() ? 0 : glyph_.width() + 4;
  return QRect(x, 0, 20, contentsRect().height());
}

void TGxCustomEdit::InfoMouseDown(Qt::MouseButton Button, int X, int) {
  // Clicks beyond the glyph, such as on the preview box, do not raise OnGlyphClick.
  if (Button == Qt::LeftButton && !glyph_.isNull() && X < glyph_.width() && OnGlyphClick)
    OnGlyphClick(this);
}

void TGxCustomEdit::DrawPreview(QPainter&, const QRect& R) {
  if (OnCustomPreviewDraw) OnCustomPreviewDraw(this, R);
}

// With a left margin of 2, the preview and a 16-pixel glyph, Left is 2 * 2 + 25 + 16 + 4 = 49.
// Overrides call this first and then replace Right with the width of their buttons.
void TGxCustomEdit::GetMargins(int& Left, int& Right) const {
  Left = showPreview_ ? 2 * margins_.Left + 25 : margins_.Left;
  if (!glyph_.isNull()) Left += glyph_.width() + 4;
  Right = margins_.Right;
}

// The one place where layout is applied: setters, resizing and font changes all come here.
// GetMargins and PlaceChildren are virtual, so derived constructors call this again once their
// buttons exist.
void TGxCustomEdit::UpdateMargins() {
  int l = 0, r = 0;
  GetMargins(l, r);
  setTextMargins(l, 0, r, 0);
  const QRect c = contentsRect();
  info_->setGeometry(c.left(), c.top(), InfoWidth(), c.height());
  info_->setVisible(!glyph_.isNull() || showPreview_);
  PlaceChildren();
}

bool TGxCustomEdit::event(QEvent* E) {
  // QWidget::event would use Tab and Backtab to move the focus before keyPressEvent saw them, so
  // they are taken out here.
  if (E->type() == QEvent::KeyPress && WantTabs) {
    auto* k = static_cast<QKeyEvent*>(E);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      keyPressEvent(k);
      return true;
    }
  }
  return QLineEdit::event(E);
}

void TGxCustomEdit::resizeEvent(QResizeEvent* E) {
  QLineEdit::resizeEvent(E);
  UpdateMargins();
}

void TGxCustomEdit::changeEvent(QEvent* E) {
  QLineEdit::changeEvent(E);
  if (E->type() == QEvent::FontChange) UpdateMargins();
  // The strip and the buttons are painted by their own code, and the buttons read the edit's
  // enabled state, so each child is asked to repaint.
  if (E->type() == QEvent::EnabledChange)
    for (QObject* c : children())
      if (auto* w = qobject_cast<QWidget*>(c)) w->update();
}

// ---- plain edit ----

TGxEdit::TGxEdit(QWidget* Parent) : TGxCustomEdit(Parent) {
  // Without tracking, moves arrive only while a button is held and the cursor shape would not
  // follow the mouse.
  setMouseTracking(true);
  // The call is made through a lambda at signal time, so an override of Changed in a derived class
  // is reached.
  QObject::connect(this, &QLineEdit::textChanged, this, [this] { Changed(); });
}

void TGxEdit::mouseMoveEvent(QMouseEvent* E) {
  if (E->position().x() <= Info()->geometry().right() + 2 && Info()->isVisible())
    setCursor(Qt::ArrowCursor);  // the reversed arrow of the left end
  else
    unsetCursor();
  QLineEdit::mouseMoveEvent(E);
}

void TGxEdit::mousePressEvent(QMouseEvent* E) {
  // Without a strip the limit is one pixel left of the contents, so with contents starting at 0 a
  // click at x = 0 or 1 still selects all.
  const int infoRight = Info()->isVisible() ? Info()->geometry().right() : contentsRect().left() - 1;
  if (E->position().x() <= infoRight + 2) {
    QLineEdit::mousePressEvent(E);
    // Selecting comes after the base handler, which places the cursor and would drop the
    // selection.
    selectAll();
    return;
  }
  QLineEdit::mousePressEvent(E);
}

void TGxEdit::paintEvent(QPaintEvent* E) {
  // An edit that reports false here draws its whole face in PaintFace; QLineEdit's own text and
  // cursor painting is skipped.
  if (!EraseBackground()) {
    QPainter p(this);
    PaintFace(p);
    return;
  }
  QLineEdit::paintEvent(E);
  if (BorderWidth > 0) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Base));
    QRect r = contentsRect().adjusted(0, 0, -1, -1);
    // Each pass draws one line a pixel further in, so BorderWidth 2 gives two nested frames.
    for (int i = 0; i < BorderWidth; ++i, r.adjust(1, 1, -1, -1)) p.drawRect(r);
  }
}

// ---- small buttons ----

TGxSmallButton::TGxSmallButton(TGxCustomEdit* Edit, int Width) : QWidget(Edit), edit_(Edit) {
  setAttribute(Qt::WA_NoSystemBackground);
  // Keeps the edit's text cursor from showing over the button.
  setCursor(Qt::ArrowCursor);
  resize(Width, 16);
}

void TGxSmallButton::SetHot(bool V) {
  if (Hot == V) return;
  Hot = V;
  update();
}

void TGxSmallButton::SetPressed(bool V) {
  if (Pressed == V) return;
  Pressed = V;
  update();
}

void TGxSmallButton::mousePressEvent(QMouseEvent* E) {
  if (E->button() != Qt::LeftButton) return;
  // The edit gets the focus before OnPressed runs, so a popup opened there starts from a focused
  // edit.
  if (edit_->isVisible()) edit_->setFocus(Qt::MouseFocusReason);
  // Set before the callback, which may clear it again, for example when a popup closes.
  SetPressed(true);
  if (OnPressed) OnPressed();
}

void TGxSmallButton::mouseReleaseEvent(QMouseEvent* E) {
  // If Pressed was cleared in the meantime, the release is ignored and OnReleased does not run.
  // The position is not tested.
  if (E->button() != Qt::LeftButton || !Pressed) return;
  SetPressed(false);
  if (OnReleased) OnReleased();
}

void TGxSmallButton::enterEvent(QEnterEvent*) { SetHot(true); }
void TGxSmallButton::leaveEvent(QEvent*) { SetHot(false); }

namespace {
// Disabled goes before pressed, and pressed before hot.
int ThemeState(const TGxSmallButton& B) {
  if (!B.Edit()->isEnabled()) return 4;
  return B.Pressed ? 3 : B.Hot ? 2 : 1;
}
}  // namespace

void TGxExecuteButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), GxColor(clBtnFace));
  // The themed face is drawn one pixel larger on each side, so its outermost edge falls outside
  // the button.
  if (!TGxPaint::DrawThemed(this, p, rect().adjusted(-1, -1, 1, 1), ThemeState(*this), 1,
                            "button")) {
    if (Pressed) {
      p.setPen(GxColor(clBtnShadow));
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
      TGxPaint::DrawButtonFace(p, rect(), true);
    }
  }
  p.setPen(GxColor(Edit()->isEnabled() ? clBtnText : clGrayText));
  p.drawText(rect(), Qt::AlignCenter, Caption);
}

void TDropDownButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The themed face is taken as complete; the arrow below belongs to the unthemed look only.
  if (TGxPaint::DrawThemed(this, p, rect(), ThemeState(*this), 1, "combobox")) return;
  p.fillRect(rect(), GxColor(clBtnFace));
  if (Pressed) {
    p.setPen(GxColor(clBtnShadow));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  } else {
    TGxPaint::DrawButtonFace(p, rect(), true);
  }
  // the arrow: a small triangle in the middle
  const QPoint c = rect().center() + (Pressed ? QPoint(1, 1) : QPoint());
  p.setPen(Qt::NoPen);
  p.setBrush(GxColor(Edit()->isEnabled() ? clBtnText : clGrayText));
  const QPoint tri[3] = {c + QPoint(-3, -1), c + QPoint(4, -1), c + QPoint(0, 3)};
  p.drawPolygon(tri, 3);
}

// ---- button edit ----

TGxCustomButtonEdit::TGxCustomButtonEdit(QWidget* Parent, bool DropDown)
    : TGxEdit(Parent),
      button_(DropDown ? static_cast<TGxSmallButton*>(new TDropDownButton(this))
                       : new TGxExecuteButton(this)) {
  // A press goes to the virtual ButtonDown, where a popup edit opens its list; OnButtonClick waits
  // for the release.
  button_->OnPressed = [this] { ButtonDown(); };
  button_->OnReleased = [this] {
    if (OnButtonClick) OnButtonClick(this);
  };
  // Needed here because this class's margins and child placing depend on button_, which has only
  // now been created.
  UpdateMargins();
}

void TGxCustomButtonEdit::GetMargins(int& Left, int& Right) const {
  TGxEdit::GetMargins(Left, Right);
  // The button's width replaces the right edit margin; the two are not added.
  Right = button_->width();
}

void TGxCustomButtonEdit::PlaceChildren() {
  const QRect c = contentsRect();
  // QRect::right() is the last pixel inside, hence the + 1: contents 0 to 99 with a 16-pixel
  // button put it at 84 to 99.
  button_->setGeometry(c.right() + 1 - button_->width(), c.top(), button_->width(), c.height());
  button_->show();
}

void TGxCustomButtonEdit::Paste() {
  if (Has(epDisablePaste) || isReadOnly()) return;
  insert(QApplication::clipboard()->text());
}

void TGxCustomButtonEdit::PopupSelect(int, const QString& Text) {
  SetTextFromPopup(Text);
  // The mouse was held by the popup, so the button may have missed its leave and release events;
  // both looks are cleared by hand.
  button_->SetHot(false);
  button_->SetPressed(false);
}

void TGxCustomButtonEdit::PopupClosed() { button_->SetPressed(false); }

void TGxCustomButtonEdit::keyPressEvent(QKeyEvent* E) {
  // Tested before the typing rules, so the shortcut obeys epDisablePaste alone and still works
  // with epDisableTyping.
  if (E->matches(QKeySequence::Paste)) {
    Paste();
    return;
  }
  if (Has(epDisableTyping)) {
    const int k = E->key();
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Clear) return;
    // Only printable text without Ctrl is stopped, so cursor keys and shortcuts such as copy still
    // work. Cut changes the text and is stopped separately.
    if (!E->text().isEmpty() && E->text().at(0).isPrint() &&
        !(E->modifiers() & Qt::ControlModifier))
      return;
    if (E->matches(QKeySequence::Cut)) return;
  }
  TGxEdit::keyPressEvent(E);
}

void TGxCustomButtonEdit::enterEvent(QEnterEvent* E) {
  // Hovering anywhere over the edit lights its button.
  button_->SetHot(true);
  TGxEdit::enterEvent(E);
}

void TGxCustomButtonEdit::leaveEvent(QEvent* E) {
  button_->SetHot(false);
  TGxEdit::leaveEvent(E);
}

// ---- number edit ----

TGxCustomNumberEdit::TGxCustomNumberEdit(QWidget* Parent) : TGxEdit(Parent) {}

double TGxCustomNumberEdit::Clamp(double V) const {
  // Min and Max both 0 mean no range. Otherwise Min is applied last and wins if it is above Max.
  if (!RangeApplies()) return V;
  if (V > Max) V = Max;
  if (V < Min) V = Min;
  return V;
}

// Characters that do not fit are skipped, not treated as errors: "-12a3.4.5" gives "-123.45". With
// Floats false the point itself is dropped, so "1.5" becomes "15".
std::string TGxCustomNumberEdit::CleanText(const std::string& Text, bool Floats,
                                           bool Signs) const {
  std::string out;
  bool point = false, digits = false, expDigits = false;
  size_t exp = std::string::npos;  // where the exponent's letter stands in out
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c >= '0' && c <= '9') {
      out += c;
      digits = true;
      // Becomes true only for a digit after the exponent's letter; mantissa digits leave it false.
      expDigits = exp != std::string::npos;
    } else if (c == '.' && Floats && !point && exp == std::string::npos) {
      point = true;
      out += c;
    } else if ((c == '+' || c == '-') && i == 0 && Signs) {
      out += c;
    } else if ((c == '+' || c == '-') && exp != std::string::npos && out.size() == exp + 1) {
      out += c;
    } else if ((c == 'e' || c == 'E') && Floats && digits && exp == std::string::npos) {
      exp = out.size();
      out += 'E';
    }
  }
  // an exponent without digits is dropped
  if (exp != std::string::npos && !expDigits) out.erase(exp);
  if (out.empty() || out == "+" || out == "-") out = "0";
  double v = 0;
  // Text such as a lone "." can still fail to parse and then counts as 0 before clamping.
  if (!gx::TryParseFloat(out, v)) v = 0;
  return gx::FloatText(Clamp(v));
}

// No number is stored: the text is the value. After SetValue(1.239) with precision 2 the text is
// "1.24" and that is what is read back.
double TGxCustomNumberEdit::Value() const {
  const std::string t = text().toStdString();
  // Min is returned even when no range applies, which is then 0.
  if (t.empty()) return Min;
  double v = 0;
  gx::TryParseFloat(CleanText(t, Has(eoAllowFloat), Has(eoAllowSigns)), v);
  return v;
}

QString TGxCustomNumberEdit::FormatValue(double V) const {
  // The null text stands alone, without the suffix.
  if (V == 0 && !nullText_.isEmpty()) return nullText_;
  std::string s;
  // Precision 0 or less means the shortest form when floats are allowed; without floats it means
  // no decimals.
  if (Has(eoAllowFloat) && precision_ <= 0) {
    s = gx::FloatText(V);
  } else {
    // Room for the longest double in fixed form, which has 309 digits before the point.
    char buf[400];
    // For 1234.5 the logarithm is about 3.09, so intDigits is 4 and at most 14 decimals are
    // written, however high the precision.
    const int decimals = Has(eoAllowFloat) ? precision_ : 0;
    // at most 18 significant digits
    const int intDigits =
        std::isfinite(V) && std::abs(V) >= 1 ? static_cast<int>(std::log10(std::abs(V))) + 1 : 1;
    // "." whatever the locale
    const auto r = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::fixed,
                                 std::max(0, std::min(decimals, 18 - intDigits)));
    s.assign(buf, r.ec == std::errc() ? r.ptr : buf);
  }
  return QString::fromStdString(s) + textAfter_;
}

// V is written without clamping; the range takes effect when Value reads the text.
void TGxCustomNumberEdit::SetValue(double V) {
  if (!TextUpdateLock) setText(FormatValue(V));
}

void TGxCustomNumberEdit::Reformat() {
  // With Max 10 and precision 2, a typed "12" is read as 10 and written back as "10.00".
  if (!Has(eoAllowAll)) SetValue(Value());
}

void TGxCustomNumberEdit::SetNullText(const QString& T) {
  nullText_ = T;
  // Sets the value to zero, so the new null text shows at once and the previous value is gone.
  SetValue(0);
}

void TGxCustomNumberEdit::SetPrecision(int P) {
  precision_ = P;
  SetValue(Value());
}

void TGxCustomNumberEdit::SetTextAfter(const QString& T) {
  // the value is read before the old suffix goes
  const double v = Value();
  textAfter_ = T;
  if (!Has(eoAllowAll)) SetValue(v);
}

void TGxCustomNumberEdit::SetAsFloat(double V) {
  // Written first because SetValue does nothing under TextUpdateLock; the text then still holds V,
  // in its plain form.
  setText(QString::fromStdString(gx::FloatText(V)));
  SetValue(V);
}

void TGxCustomNumberEdit::Paste() {
  if (Has(eoDisablePaste) || isReadOnly()) return;
  const QString t = text();
  // What will remain around the pasted text once the selection has been replaced.
  QString outside = t;
  int start = cursorPosition();
  if (hasSelectedText()) {
    start = selectionStart();
    outside.remove(start, selectedText().size());
  }
  std::string clip = QApplication::clipboard()->text().toStdString();
  std::string cleaned;
  if (Has(eoAllowAll)) {
    cleaned = clip;
  } else {
    // A point already outside the selection rules out another: pasting "2.7" at the end of "1.5"
    // inserts "27". An exponent in the clipboard is dropped by the same flag.
    const bool floats = Has(eoAllowFloat) && !outside.contains('.');
    const bool signs = Has(eoAllowSigns) && start == 0;
    // Only the pasted piece is cleaned and clamped here, and a piece without digits comes back as
    // 0. The combined text meets the range later, in Value.
    cleaned = CleanText(clip, floats, signs);
  }
  insert(QString::fromStdString(cleaned));
  // Leaves the cursor before the pasted text, not after it.
  setCursorPosition(start);
}

void TGxCustomNumberEdit::keyPressEvent(QKeyEvent* E) {
  const int key = E->key();
  if (E->matches(QKeySequence::Paste)) {
    Paste();
    return;
  }
  if (Has(eoDisableTyping)) {
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Clear) return;
    if (!E->text().isEmpty() && E->text().at(0).isPrint()) return;
  }
  const QString t = E->text();
  // Cursor keys, Backspace and Ctrl shortcuts carry no single printable character and go straight
  // to the base edit. What remains is one character to be judged.
  if (Has(eoAllowAll) || t.size() != 1 || !t.at(0).isPrint() ||
      (E->modifiers() & Qt::ControlModifier)) {
    TGxEdit::keyPressEvent(E);
    return;
  }
  const QChar c = t.at(0);
  // the text as it stands without the selection; the character goes in at start
  const int start = hasSelectedText() ? selectionStart() : cursorPosition();
  QString rest = text();
  if (hasSelectedText()) rest.remove(start, selectedText().size());
  const auto isExp = [](QChar x) { return x == 'e' || x == 'E'; };
  const auto isSign = [](QChar x) { return x == '+' || x == '-'; };
  // Index of the first exponent letter in rest, or -1 when there is none.
  int exp = -1;
  for (int i = 0; i < rest.size() && exp < 0; ++i)
    if (isExp(rest.at(i))) exp = i;
  if (c == '.') {
    // one point, in the mantissa
    if (!Has(eoAllowFloat) || rest.contains('.') || (exp >= 0 && start > exp)) return;
  } else if (isExp(c)) {
    // an exponent after a digit of the mantissa, with only digits after it
    if (!Has(eoAllowFloat) || exp >= 0) return;
    // In "12" with the cursor at 1 the letter makes "1e2"; at 0 no digit stands before it and the
    // key is ignored.
    bool digitBefore = false;
    for (int i = 0; i < start; ++i) digitBefore = digitBefore || rest.at(i).isDigit();
    if (!digitBefore) return;
    for (int i = start; i < rest.size(); ++i)
      if (!rest.at(i).isDigit()) return;
  } else if (isSign(c)) {
    // the exponent's sign right after its letter, or the number's at the start
    const bool expSign = Has(eoAllowFloat) && start > 0 && isExp(rest.at(start - 1)) &&
                         !(start < rest.size() && isSign(rest.at(start)));
    const bool leadSign =
        Has(eoAllowSigns) && start == 0 && !(!rest.isEmpty() && isSign(rest.at(0)));
    if (!expSign && !leadSign) return;
  } else if (!c.isDigit()) {
    return;
  } else if (start < rest.size() && isSign(rest.at(start))) {
    return;  // no digit before a sign
  }
  // The range is not checked while typing, since a number on its way to a valid value may be
  // outside it; Reformat applies it later.
  TGxEdit::keyPressEvent(E);
}

void TGxCustomNumberEdit::focusOutEvent(QFocusEvent* E) {
  // Runs before the base handler, so a listener to QLineEdit's editingFinished finds the formatted
  // text. A popup taking the focus leaves half-typed text alone.
  if (E->reason() != Qt::PopupFocusReason) Reformat();
  TGxEdit::focusOutEvent(E);
}

// ---- spin buttons ----

TGxSpinButtons::TGxSpinButtons(TGxSpinEdit* Edit) : QWidget(Edit), edit_(Edit) {
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setCursor(Qt::ArrowCursor);
  delay_.setSingleShot(true);
  delay_.setInterval(400);
  repeat_.setInterval(20);
  // The first timer only starts the second, so the first repeated step comes about 420 ms after
  // the press.
  QObject::connect(&delay_, &QTimer::timeout, this, [this] { repeat_.start(); });
  QObject::connect(&repeat_, &QTimer::timeout, this, [this] { Spin(); });
}

void TGxSpinButtons::Spin() {
  // A tick that arrives with no half pressed does nothing.
  if (pressed_ != hNone) edit_->Spin(pressed_ == hUp ? sbUp : sbDown);
}

void TGxSpinButtons::Press(THalf H) {
  // Set before Spin, which reads the direction from it.
  pressed_ = H;
  update();
  Spin();
  delay_.start();
}

void TGxSpinButtons::Release() {
  // Both are stopped because the release may come during the delay or during the repeats.
  delay_.stop();
  repeat_.stop();
  pressed_ = hNone;
  update();
}

void TGxSpinButtons::SetBothHot(bool V) {
  bothHot_ = V;
  // Leaving also clears the single hot half, which mouseMoveEvent sets again on the next move.
  if (!V) hot_ = hNone;
  update();
}

void TGxSpinButtons::mousePressEvent(QMouseEvent* E) {
  if (E->button() != Qt::LeftButton) return;
  Press(E->position().y() < height() / 2.0 ? hUp : hDown);
}

void TGxSpinButtons::mouseReleaseEvent(QMouseEvent*) { Release(); }

void TGxSpinButtons::mouseMoveEvent(QMouseEvent* E) {
  const THalf h = E->position().y() < height() / 2.0 ? hUp : hDown;
  if (h != hot_) {
    hot_ = h;
    update();
  }
}

void TGxSpinButtons::leaveEvent(QEvent*) { SetBothHot(false); }

void TGxSpinButtons::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int half = height() / 2;
  // With an odd height the lower half takes the extra pixel: 21 splits into 10 and 11.
  const QRect up(0, 0, width(), half), down(0, half, width(), height() - half);
  auto state = [&](THalf H) {
    if (!edit_->isEnabled()) return 4;
    if (pressed_ == H) return 3;
    return bothHot_ || hot_ == H ? 2 : 1;
  };
  // Both halves must be themed; if either fails, both are painted again below. The upper one
  // starts at -1 and is one pixel taller, so its top edge is cut off while its bottom stays in
  // place.
  const bool themed =
      TGxPaint::DrawThemed(this, p, QRect(0, -1, width(), half + 1), state(hUp), 1, "spin") &&
      TGxPaint::DrawThemed(this, p, down, state(hDown), 2, "spin");
  if (themed) return;
  for (THalf h : {hUp, hDown}) {
    const QRect r = h == hUp ? up : down;
    p.fillRect(r, GxColor(clBtnFace));
    if (pressed_ == h) {
      p.setPen(GxColor(clBtnShadow));
      p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
      TGxPaint::DrawButtonFace(p, r, true);
    }
    const QPoint c = r.center() + (pressed_ == h ? QPoint(1, 1) : QPoint());
    p.setPen(Qt::NoPen);
    p.setBrush(GxColor(edit_->isEnabled() ? clBtnText : clGrayText));
    if (h == hUp) {
      const QPoint tri[3] = {c + QPoint(-3, 2), c + QPoint(4, 2), c + QPoint(0, -2)};
      p.drawPolygon(tri, 3);
    } else {
      const QPoint tri[3] = {c + QPoint(-3, -1), c + QPoint(4, -1), c + QPoint(0, 3)};
      p.drawPolygon(tri, 3);
    }
  }
}

// ---- spin edit ----

TGxSpinEdit::TGxSpinEdit(QWidget* Parent)
    : TGxCustomNumberEdit(Parent), buttons_(new TGxSpinButtons(this)) {
  // Assigned directly, because SetPrecision would rewrite the text and turn the empty edit into a
  // "0".
  precision_ = 0;
  UpdateMargins();
}

void TGxSpinEdit::SetSpinButtons(bool V) {
  spinButtons_ = V;
  UpdateMargins();
}

void TGxSpinEdit::GetMargins(int& Left, int& Right) const {
  TGxCustomNumberEdit::GetMargins(Left, Right);
  if (spinButtons_) Right = buttons_->width();
}

void TGxSpinEdit::PlaceChildren() {
  const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QRect c = contentsRect();
  const bool framed = hasFrame();
  // Inside a frame the buttons start one pixel lower; the height changes with it, so the bottom
  // edge is the same in both cases.
  buttons_->setGeometry(c.right() + 1 - w, framed ? c.top() + 1 : c.top(), w,
                        framed ? c.height() - 1 : c.height() + 1);
  buttons_->setVisible(spinButtons_);
}

void TGxSpinEdit::EditorPrepared() {
  TGxCustomNumberEdit::EditorPrepared();
  buttons_->update();
}

void TGxSpinEdit::Spin(TSpinButton B) {
  if (isReadOnly()) return;
  setFocus(Qt::OtherFocusReason);
  // Taken from the text, so a number typed but not yet formatted is the starting point.
  const double v = Value();
  if (B == sbUp) {
    // A step past the limit is refused, not shortened: with Max 10 and Increment 3 a value of 9
    // stays 9, and OnSpin is not called.
    if (RangeApplies() && v + Increment > Max) return;
    SetValue(v + Increment);
  } else {
    // Without signs CleanText drops the minus, so "-1" would be read back as 1.
    if (v == 0 && !Has(eoAllowSigns)) return;
    if (RangeApplies() && v - Increment < Min) return;
    SetValue(v - Increment);
  }
  end(false);
  if (OnSpin) OnSpin(this, B);
}

// Going through Value lets a suffix, a null text or an empty edit be read, where the base version
// converts the raw text.
int32_t TGxSpinEdit::GetAsInteger() const { return gx::RoundInt(Value()); }

void TGxSpinEdit::keyPressEvent(QKeyEvent* E) {
  const int k = E->key();
  if ((k == Qt::Key_Up || k == Qt::Key_Down) && !(E->modifiers() & Qt::AltModifier)) {
    // Without visible buttons, or inside a grid cell, the plain arrow keys are swallowed and do
    // nothing. With Alt they go on to the base edit.
    if (spinButtons_ && !CellStyle) {
      // Key repeats are ignored because Press starts its own timers, so holding a key spins at the
      // same pace as holding the mouse.
      if (!E->isAutoRepeat()) buttons_->Press(k == Qt::Key_Up ? TGxSpinButtons::hUp
                                                              : TGxSpinButtons::hDown);
    }
    return;
  }
  TGxCustomNumberEdit::keyPressEvent(E);
}

void TGxSpinEdit::keyReleaseEvent(QKeyEvent* E) {
  // Auto-repeat can send a release between repeated presses; acting on it would stop the spinning
  // while the key is still down.
  if ((E->key() == Qt::Key_Up || E->key() == Qt::Key_Down) && !E->isAutoRepeat())
    buttons_->Release();
  TGxCustomNumberEdit::keyReleaseEvent(E);
}

void TGxSpinEdit::wheelEvent(QWheelEvent* E) {
  if (CellStyle || !spinButtons_) {
    TGxCustomNumberEdit::wheelEvent(E);
    return;
  }
  const int dy = E->angleDelta().y();
  // One wheel notch is 120: a delta of 360 makes three steps, a small one such as 30 still makes
  // one, and 0 makes none.
  for (int n = std::max(1, std::abs(dy) / 120); dy != 0 && n > 0; --n) Spin(dy > 0 ? sbUp : sbDown);
  // Keeps the wheel event from also scrolling a parent widget.
  E->accept();
}

void TGxSpinEdit::enterEvent(QEnterEvent* E) {
  // Entering anywhere on the edit lights both halves.
  buttons_->SetBothHot(true);
  TGxCustomNumberEdit::enterEvent(E);
}

void TGxSpinEdit::leaveEvent(QEvent* E) {
  buttons_->SetBothHot(false);
  TGxCustomNumberEdit::leaveEvent(E);
}
