// The popup window, its item list, the popup edit and the combo box.
#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "grid/cvGxNum.h"
#include "grid/qt/cvGxEdits.h"
#include "grid/qt/cvGxPaint.h"
#include "platform/Colors.h"

// ---- popup window ----

TGxPopupControl::TGxPopupControl(TGxCustomEdit* Owner)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      owner_(Owner),
      bar_(new QScrollBar(Qt::Vertical, this)) {
  setAttribute(Qt::WA_NoMouseReplay);  // the click that closes it reaches nothing below
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  bar_->setPageStep(10);
  bar_->hide();
  resize(80, 50);
}

// The area inside the 2-pixel border, less the scroll bar. A child counts as visible only while
// its window is shown, so before the popup opens the bar is not taken off.
QRect TGxPopupControl::InnerRect() const {
  QRect r = rect().adjusted(2, 2, -2, -2);
  if (bar_->isVisible()) r.setRight(bar_->geometry().left() - 1);
  return r;
}

// Both flags are reset before show: with closing_ still set CloseUp would return at once, and
// armed_ off makes the first mouse release a harmless one.
void TGxPopupControl::Popup(const QPoint& At) {
  closing_ = false;
  armed_ = false;
  move(At);
  show();
  update();
}

void TGxPopupControl::CloseUp() {
  if (closing_) return;
  // Set before hide, because hide raises hideEvent, which would call CloseUp again. This way
  // OnClose runs once per opening, however the popup was closed.
  closing_ = true;
  if (isVisible()) hide();
  if (OnClose) OnClose();
}

void TGxPopupControl::hideEvent(QHideEvent* E) {
  QWidget::hideEvent(E);
  // closed by the system (a press outside, the application deactivated)
  if (!closing_) CloseUp();
}

void TGxPopupControl::mousePressEvent(QMouseEvent* E) {
  if (!rect().contains(E->position().toPoint())) {
    armed_ = true;  // the release of this press closes nothing more
    CloseUp();
  }
}

// The first release after opening just arms the popup. The next one picks the item under it or,
// outside the popup, closes it.
void TGxPopupControl::mouseReleaseEvent(QMouseEvent* E) {
  if (closing_) return;
  if (!armed_) {  // the release of the click that opened it
    armed_ = true;
    return;
  }
  if (rect().contains(E->position().toPoint()))
    SelectAt(E->position().toPoint());
  else
    CloseUp();
}

void TGxPopupControl::keyPressEvent(QKeyEvent* E) {
  if (E->key() == Qt::Key_Escape) {
    CloseUp();
    return;
  }
  // Qt delivers keys to the open popup, so they are passed on to the edit that owns it. With an
  // owner of another type they are dropped.
  if (auto* p = dynamic_cast<TGxPopupEdit*>(owner_)) p->PopupKey(E);
}

// ---- popup list ----

TGxPopupList::TGxPopupList(TGxCustomEdit* Owner) : TGxPopupControl(Owner) {
  // Rows are painted from the bar's value on, so each scroll needs a repaint.
  QObject::connect(ScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
}

// Splits at the first "=". "Red=255" gives "Red" as a name and "255" as a value, and "2=Leaf" in
// an indent list gives "Leaf" with Indent 2. Without "=" the name is the whole item, while value
// and indent lists give an empty text. A level that is not a number leaves Indent at 0.
WideString TGxPopupList::ItemText(const WideString& Item, TItemsDisplayMode Mode, int* Indent) {
  if (Indent) *Indent = 0;
  const size_t eq = Item.find(u'=');
  switch (Mode) {
    case dmDefault: return Item;
    case dmNameList: return eq == WideString::npos ? Item : Item.substr(0, eq);
    case dmValueList: return eq == WideString::npos ? WideString() : Item.substr(eq + 1);
    case dmIndentList: {
      if (eq == WideString::npos) return WideString();
      int32_t level = 0;
      if (Indent && gx::TryParseInt(gx::A(Item.substr(0, eq)), level)) *Indent = level;
      return Item.substr(eq + 1);
    }
  }
  return Item;
}

// The scroll bar counts rows, not pixels.
int TGxPopupList::FirstVisible() const { return ScrollBar()->value(); }

// The 4 is the border above and below: a height of 84 with rows of 20 gives 4. The row height must
// not be 0.
int TGxPopupList::VisibleRows() const { return std::max(0, (height() - 4) / itemHeight_); }

int TGxPopupList::ItemAt(const QPoint& P) const {
  if (!InnerRect().contains(P)) return -1;
  // The 2 is the top border. With rows of 20 and row 3 on top, y = 45 gives 43 / 20 = 2, hence
  // item 5.
  const int i = (P.y() - 2) / itemHeight_ + FirstVisible();
  return i >= 0 && i < static_cast<int>(Items.size()) ? i : -1;
}

void TGxPopupList::SetHighlighted(int I) {
  if (I == highlighted_) return;
  highlighted_ = I;
  update();
}

// Scrolls just far enough to show the item: with 5 rows from 0 on, item 7 moves the first row to
// 3. A negative index clears the highlight and leaves the scroll position. The bar limits the
// value to its range, so Prepare has to run before this.
void TGxPopupList::SetIndex(int I) {
  chosen_ = I;
  if (I >= 0) {
    const int first = FirstVisible(), rows = std::max(1, VisibleRows());
    if (I < first)
      ScrollBar()->setValue(I);
    else if (I >= first + rows)
      ScrollBar()->setValue(I - rows + 1);
  }
  SetHighlighted(I);
}

// Works from the current height and item list, so both must be set first. 12 items in 8 rows give
// a range of 0 to 4, and the bar shows when the items outnumber the rows.
void TGxPopupList::Prepare() {
  QScrollBar* b = ScrollBar();
  const int n = static_cast<int>(Items.size());
  const int rows = VisibleRows();
  b->setRange(0, std::max(0, n - rows));
  b->setPageStep(std::max(1, rows));
  b->setValue(0);
  const bool show = n > 0 && n > rows;
  if (show) {
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    b->setGeometry(width() - 2 - w, 2, w, height() - 4);
  }
  b->setVisible(show);
}

// The 10 pixels per level must match paintEvent, or this rectangle no longer covers the text
// drawn. An item scrolled out of view gives a rectangle outside the inner area.
QRect TGxPopupList::EntryTextRect(int I) const {
  const QRect inner = InnerRect();
  int indent = 0;
  if (I >= 0 && I < static_cast<int>(Items.size())) ItemText(Items[I], DisplayMode, &indent);
  const int y = inner.top() + (I - FirstVisible()) * itemHeight_;
  const int x = inner.left() + (DisplayMode == dmIndentList ? indent * 10 : 0);
  return QRect(x, y, inner.right() + 1 - x, itemHeight_);
}

void TGxPopupList::SelectAt(const QPoint& P) {
  chosen_ = ItemAt(P);
  // A click on no item, such as one on the border, clears the choice and leaves the popup open.
  if (chosen_ >= 0 && OnSelect) OnSelect(chosen_, GxQString(ItemText(Items[chosen_], DisplayMode)));
}

void TGxPopupList::mouseMoveEvent(QMouseEvent* E) {
  if (ScrollBar()->isSliderDown()) return;
  const int i = ItemAt(E->position().toPoint());
  // Off the items the last highlight stays, so Enter still has an item to take.
  if (i >= 0) SetHighlighted(i);
}

void TGxPopupList::wheelEvent(QWheelEvent* E) {
  const int dy = E->angleDelta().y();
  if (dy != 0) ScrollBar()->setValue(ScrollBar()->value() + (dy > 0 ? -1 : 1));
  E->accept();
}

void TGxPopupList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // the frame: a dark line outside, the background inside
  p.fillRect(rect(), GxColor(Background));
  p.setPen(GxColor(clWindowFrame));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const QRect inner = InnerRect();
  p.setClipRect(inner);
  p.setFont(Owner()->font());
  const int n = static_cast<int>(Items.size());
  int y = inner.top();
  // The condition comes down to y <= inner.bottom(): a last row that starts inside is painted and
  // the clip cuts it off.
  for (int i = FirstVisible(); i < n && y + itemHeight_ <= inner.bottom() + 1 + itemHeight_ - 1;
       ++i, y += itemHeight_) {
    if (y > inner.bottom()) break;
    const QRect row(inner.left(), y, inner.width(), itemHeight_);
    const bool hi = i == highlighted_;
    p.fillRect(row, GxColor(hi ? Selection : Background));
    p.setPen(GxColor(hi ? SelectedText : clWindowText));
    int indent = 0;
    const QString t = GxQString(ItemText(Items[i], DisplayMode, &indent));
    QRect tr = row;
    if (DisplayMode == dmIndentList) tr.setLeft(tr.left() + indent * 10);
    p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(t, Qt::ElideRight, tr.width()));
  }
}

// ---- popup edit ----

TGxPopupEdit::TGxPopupEdit(QWidget* Parent) : TGxCustomButtonEdit(Parent, true) {}

TGxPopupEdit::~TGxPopupEdit() {
  if (popup_) {
    // OnClose captures this edit, so it is taken off before the edit goes away. The popup has no
    // Qt parent, which is why it is deleted here.
    popup_->OnClose = nullptr;
    delete popup_;
  }
}

TGxPopupControl* TGxPopupEdit::MakePopup() { return new TGxPopupControl(this); }

// The popup is made at first use, not in the constructor, where the virtual MakePopup could not
// yet reach a derived class.
TGxPopupControl* TGxPopupEdit::Popup() {
  if (!popup_) {
    popup_ = MakePopup();
    popup_->OnClose = [this] {
      // Cleared first, so that PopupClosed, the repaint and OnCloseUp find the edit closed.
      dropped_ = false;
      PopupClosed();
      if (style_ == dsDropDownList) update();
      if (OnCloseUp) OnCloseUp(this);
    };
    popup_->OnSelect = [this](int I, const QString& T) { PopupSelect(I, T); };
  }
  return popup_;
}

void TGxPopupEdit::SetStyle(TDropDownStyle S) {
  style_ = S;
  setReadOnly(S == dsDropDownList);
  if (S == dsDropDownList)
    setCursor(Qt::ArrowCursor);
  else
    unsetCursor();
  update();
}

void TGxPopupEdit::DropDown() {
  if (dropped_) return;
  TGxPopupControl* p = Popup();
  p->setFont(font());
  p->resize(width(), p->height());
  p->setCursor(cursor());
  // A derived class fills and sizes the popup here. This must come before the placing below, which
  // uses the final height.
  PreparePopup();
  // under the edit, one pixel to the left, kept inside the work area of the nearest monitor
  QPoint at = mapToGlobal(QPoint(-1, height()));
  QScreen* s = QGuiApplication::screenAt(at);
  // The point can lie on no monitor when the edit is partly off the screen; the edit's own screen
  // serves then.
  if (!s) s = screen();
  if (s) {
    const QRect work = s->availableGeometry();
    // right() is the last pixel inside, hence the + 1. With a work area ending at 1920, a popup
    // 200 wide at 1800 moves to 1720.
    if (at.x() + p->width() > work.right() + 1)
      at.setX(work.right() + 1 - p->width());
    else
      at.setX(std::max(at.x(), work.left()));
    if (at.y() + p->height() > work.bottom() + 1)
      at.setY(work.bottom() + 1 - p->height());
    else
      at.setY(std::max(at.y(), work.top()));
  }
  // Set before the popup shows, since CloseUp does nothing while this is false.
  dropped_ = true;
  p->Popup(at);
  if (style_ == dsDropDownList) update();
}

void TGxPopupEdit::CloseUp() {
  if (popup_ && dropped_) popup_->CloseUp();
}

// OnSelect runs while the popup is still open; the base class gets the choice after it has closed.
void TGxPopupEdit::PopupSelect(int Index, const QString& Text) {
  if (OnSelect) OnSelect(this);
  CloseUp();
  TGxCustomButtonEdit::PopupSelect(Index, Text);
}

void TGxPopupEdit::PopupClosed() { TGxCustomButtonEdit::PopupClosed(); }

void TGxPopupEdit::keyPressEvent(QKeyEvent* E) {
  const int k = E->key();
  if ((k == Qt::Key_Up || k == Qt::Key_Down) && (E->modifiers() & Qt::AltModifier)) {
    if (dropped_) CloseUp(); else DropDown();
    return;
  }
  // While open, these keys just close the popup and go no further, so Enter and Escape do not also
  // act on the edit.
  if (dropped_ && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)) {
    CloseUp();
    return;
  }
  TGxCustomButtonEdit::keyPressEvent(E);
}

// In a drop-down list the whole edit acts as the button. The release of this press reaches the
// popup, which ignores it because it is not armed yet.
void TGxPopupEdit::mousePressEvent(QMouseEvent* E) {
  if (style_ == dsDropDownList && E->button() == Qt::LeftButton) {
    setFocus(Qt::MouseFocusReason);
    DropDown();
    return;
  }
  TGxCustomButtonEdit::mousePressEvent(E);
}

void TGxPopupEdit::focusOutEvent(QFocusEvent* E) {
  TGxCustomButtonEdit::focusOutEvent(E);
  // Losing the focus to a popup needs no repaint here, as DropDown already asks for one.
  if (E->reason() != Qt::PopupFocusReason) update();
}

void TGxPopupEdit::hideEvent(QHideEvent* E) {
  // The popup is a window of its own and would stay on the screen when the edit is hidden.
  CloseUp();
  TGxCustomButtonEdit::hideEvent(E);
}

void TGxPopupEdit::showEvent(QShowEvent* E) {
  CloseUp();
  TGxCustomButtonEdit::showEvent(E);
}

void TGxPopupEdit::PaintFace(QPainter& P) {
  const QRect c = contentsRect();
  QRect face(c.left(), c.top(), c.width() - Button()->width(), c.height());
  // While the list is open the focus look moves off the edit, which is why opening and closing a
  // drop-down list repaint it.
  const bool focused = hasFocus() && !dropped_;
  const bool high = focused && !CellStyle;
  P.fillRect(rect(), palette().color(QPalette::Base));
  P.fillRect(face, high ? GxColor(clHighlight) : palette().color(QPalette::Base));
  if (hasFrame()) {
    QStyleOptionFrame o;
    initStyleOption(&o);
    style()->drawPrimitive(QStyle::PE_FrameLineEdit, &o, &P, this);
  }
  if (focused && !HideFocus && !CellStyle) TGxPaint::DrawFocusFrame(P, face.adjusted(1, 1, -1, -1), false);
  int l = 0, r = 0;
  GetMargins(l, r);
  QRect tr = face.adjusted(l + (hasFrame() ? 2 : 0), 0, 0, 0);
  P.setPen(!isEnabled() ? GxColor(clGrayText)
           : high       ? GxColor(clHighlightText)
                        : palette().color(QPalette::Text));
  P.setFont(font());
  TGxPaint::DrawTextLine(P, tr, false, text(), Alignment());
}

// ---- combo box ----

TGxComboBox::TGxComboBox(QWidget* Parent) : TGxPopupEdit(Parent) {}

TGxPopupControl* TGxComboBox::MakePopup() { return new TGxPopupList(this); }

// The order matters: items and row height set the size, Prepare reads the size for the scroll
// range, and SetIndex scrolls within that range. With DropDownCount 8 and rows of 16, 3 items give
// a height of 52, and 20 items give 132 and a scroll bar.
void TGxComboBox::PreparePopup() {
  TGxPopupList* l = List();
  l->Background = DropDownColor;
  l->SelectedText = HighlightTextColor;
  l->Selection = SelectionColor;
  l->DisplayMode = DisplayMode;
  l->Items = Items;
  l->SetItemHeight(ItemHeight);
  const int n = static_cast<int>(Items.size());
  l->resize(width(), std::min(DropDownCount, n) * ItemHeight + 4);
  l->Prepare();
  l->SetIndex(itemIndex_);
}

// An index outside the items is kept as given and shows an empty text. The typed search is
// dropped, so SelectTyped has to put it back.
void TGxComboBox::SetItemIndex(int I) {
  typed_.clear();
  itemIndex_ = I;
  // Keeps Changed from resetting the index while the text is set from an item.
  settingText_ = true;
  const bool valid = I >= 0 && I < static_cast<int>(Items.size());
  setText(valid ? GxQString(TGxPopupList::ItemText(Items[I], DisplayMode)) : QString());
  settingText_ = false;
  List()->Items = Items;
  List()->SetIndex(I);
  if (Info()->isVisible()) Info()->update();
}

bool TGxComboBox::TextIsItem() const {
  const WideString t = GxWide(text());
  for (const WideString& i : Items)
    if (TGxPopupList::ItemText(i, DisplayMode) == t) return true;
  return false;
}

void TGxComboBox::SetStyle(TDropDownStyle S) {
  TGxPopupEdit::SetStyle(S);
  // Shows the chosen item's text again, since free text typed under another style cannot stay in a
  // list.
  if (S == dsDropDownList) SetItemIndex(itemIndex_);
}

void TGxComboBox::Changed() {
  if (settingText_ || DisplayMode != dmDefault) return;
  const WideString t = GxWide(text());
  // Text that equals no item means nothing is chosen any more.
  if (std::find(Items.begin(), Items.end(), t) == Items.end()) itemIndex_ = -1;
}

void TGxComboBox::PopupSelect(int Index, const QString&) {
  // The item is set before OnSelect, so a handler already reads the new index and text.
  SetItemIndex(Index);
  if (OnSelect) OnSelect(this);
  CloseUp();
  Button()->SetHot(false);
  Button()->SetPressed(false);
}

void TGxComboBox::PopupKey(QKeyEvent* E) {
  const int k = E->key();
  if ((k == Qt::Key_Return || k == Qt::Key_Enter) && Dropped()) {
    const int h = List()->Highlighted();
    if (h >= 0) {
      PopupSelect(h, QString());
    } else {
      CloseUp();
    }
    return;
  }
  keyPressEvent(E);
}

void TGxComboBox::keyPressEvent(QKeyEvent* E) {
  const int k = E->key();
  const int n = static_cast<int>(Items.size());
  if ((k == Qt::Key_Up || k == Qt::Key_Down) && !(E->modifiers() & Qt::AltModifier)) {
    // With the list open the step starts from the highlight, which the mouse may have moved away
    // from the chosen item. From -1, Down gives item 0, and at the ends the index stays put.
    const int from = Dropped() ? List()->Highlighted() : itemIndex_;
    const int to = std::clamp(from + (k == Qt::Key_Down ? 1 : -1), 0, std::max(0, n - 1));
    if (n > 0) SetItemIndex(to);
    return;
  }
  // a drop-down list takes the item whose text is typed, key by key (Backspace takes one back)
  const bool list =
      Style() == dsDropDownList && !(E->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  const QString t = E->text();
  if (list && k == Qt::Key_Backspace && !typed_.empty()) {
    typed_.pop_back();
    SelectTyped();
    return;
  }
  if (list && t.size() == 1 && t.at(0).isPrint()) {
    // Remembers the item from before the search, for going back when nothing matches.
    if (typed_.empty()) typedFrom_ = itemIndex_;
    typed_ += GxWide(t);
    SelectTyped();
    return;
  }
  TGxPopupEdit::keyPressEvent(E);
}

// Tries the whole text first, then the beginning, both without regard to case, and last a repeated
// letter. With "Bar", "Box" and "Cat", "b" finds "Bar", "bb" walks on to "Box", and "bbb" stays
// there as the last one. "bx" gives -1.
int TGxComboBox::TypedItem(const std::vector<WideString>& Items, TItemsDisplayMode Mode,
                           const WideString& Typed) {
  const std::string t = gx::LowerCp1251(gx::A(Typed));
  if (t.empty()) return -1;
  const int n = static_cast<int>(Items.size());
  std::vector<std::string> texts(n);
  for (int i = 0; i < n; ++i)
    texts[i] = gx::LowerCp1251(gx::A(TGxPopupList::ItemText(Items[i], Mode)));
  for (int i = 0; i < n; ++i)
    if (texts[i] == t) return i;
  for (int i = 0; i < n; ++i)
    if (texts[i].starts_with(t)) return i;
  // a letter typed again walks to the next item beginning with it
  if (t.size() < 2 || !QChar(Typed[0]).isLetter() || t.find_first_not_of(t[0]) != std::string::npos)
    return -1;
  int last = -1;
  size_t seen = 0;
  for (int i = 0; i < n && seen < t.size(); ++i)
    if (!texts[i].empty() && texts[i][0] == t[0]) {
      last = i;
      ++seen;
    }
  return last;
}

// The typed text is copied because SetItemIndex clears it. It is kept even when nothing matches,
// so Backspace can return to a shorter text that does.
void TGxComboBox::SelectTyped() {
  const WideString typed = typed_;
  const int i = TypedItem(Items, DisplayMode, typed);
  SetItemIndex(typed.empty() || i < 0 ? typedFrom_ : i);
  typed_ = typed;
}

void TGxComboBox::wheelEvent(QWheelEvent* E) {
  const int dy = E->angleDelta().y();
  if (dy == 0) return;
  // An open list scrolls and keeps its choice; a closed box steps to the next or previous item and
  // stops at the ends.
  if (Dropped()) {
    QScrollBar* b = List()->ScrollBar();
    b->setValue(b->value() + (dy > 0 ? -1 : 1));
  } else {
    const int n = static_cast<int>(Items.size());
    if (n > 0) SetItemIndex(std::clamp(itemIndex_ + (dy < 0 ? 1 : -1), 0, n - 1));
  }
  E->accept();
}
