/*
 * Implements the form controls on top of Qt widgets, with program text converted at the border,
 * and the services that build a form's layouts, fonts and colours. Widths follow one path:
 * SetFormWidth sets a lower bound, TextWidthNeeded measures the text shown, and sizeHint and
 * minimumSizeHint combine the two until Settle freezes the result for controls that show one text.
 * After that a longer text is found by CutText, elided by the paint methods of labels and pick
 * lists, and shown whole by the tooltip event. TextWidthNeeded and CutText must subtract the same
 * margins, or texts that fit would be treated as cut.
 */
#include "platform/qt/FormControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QPainter>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextEdit>
#include <QToolTip>
#include <type_traits>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/UserPlace.h"

namespace platform {

// ---------------------------------------------------------------- common properties

template <class QBase>
std::string TFormCtl<QBase>::Hint() const {
  return FromQtStr(this->toolTip());
}
template <class QBase>
void TFormCtl<QBase>::SetHint(const std::string& H) {
  this->setToolTip(QtStr(H));
}
// The keyword lives in a dynamic property, as Qt widgets have no field for it; a control without
// one gives an empty text.
template <class QBase>
std::string TFormCtl<QBase>::HelpKeyword() const {
  return FromQtStr(this->property("helpKeyword").toString());
}
template <class QBase>
void TFormCtl<QBase>::SetHelpKeyword(const std::string& K) {
  this->setProperty("helpKeyword", QtStr(K));
}

namespace {
// Frames, groups, panels and sheets: their width need is that of their controls.
template <class QBase>
constexpr bool kContainer = std::is_same_v<QBase, QFrame> || std::is_same_v<QBase, QGroupBox> ||
                            std::is_same_v<QBase, QWidget>;
}  // namespace

// The width is a lower bound, not an exact size. Any earlier minimum or maximum is lifted first,
// since such a limit would override the hint, and the Fixed policy then makes a layout use
// sizeHint as it stands. A negative W counts as 0, which means no form width.
template <class QBase>
void TFormCtl<QBase>::SetFormWidth(int32_t W) {
  const bool first = formWidth_ <= 0;
  formWidth_ = std::max(0, W);
  this->setMinimumWidth(0);
  this->setMaximumWidth(QWIDGETSIZE_MAX);
  QSizePolicy P = this->sizePolicy();
  P.setHorizontalPolicy(QSizePolicy::Fixed);
  this->setSizePolicy(P);
  // A number written into the edit may need more room than the last one.
  if (first) {
    // Connected only when no positive width was set before, so going from 100 to 120 adds no
    // second connection. updateGeometry makes the layout ask for the hints again after a text
    // change.
    auto again = [this]() { this->updateGeometry(); };
    if constexpr (std::is_base_of_v<QLineEdit, QBase>)
      QObject::connect(this, &QLineEdit::textChanged, this, again);
    if constexpr (std::is_base_of_v<QComboBox, QBase>)
      QObject::connect(this, &QComboBox::currentTextChanged, this, again);
    if constexpr (std::is_base_of_v<QSpinBox, QBase>)
      QObject::connect(this, &QSpinBox::textChanged, this, again);
  }
  this->updateGeometry();
}

// Containers answer with the minimum of their layout, or 0 without one; other controls are
// measured by the free function of the same name. The calls are qualified with QBase because this
// class's own minimumSizeHint calls back here and would recurse without end.
template <class QBase>
int32_t TFormCtl<QBase>::TextWidthNeeded() const {
  if constexpr (kContainer<QBase>)
    return this->layout() ? QBase::minimumSizeHint().width() : 0;
  else if constexpr (std::is_same_v<QBase, QTabWidget>)
    return QBase::minimumSizeHint().width();  // its widest page's controls
  else
    return platform::TextWidthNeeded(this);
}

// Edits and combo boxes without a form width still never get narrower than their numbers.
template <class QBase>
constexpr bool kValueBox = std::is_base_of_v<QLineEdit, QBase> || std::is_base_of_v<QComboBox, QBase>;

// Controls that show one text: they keep the width they settled with.
template <class QBase>
constexpr bool kKeepsWidth =
    std::is_base_of_v<QAbstractButton, QBase> || std::is_base_of_v<QLineEdit, QBase> ||
    std::is_base_of_v<QLabel, QBase> || std::is_base_of_v<QComboBox, QBase> ||
    std::is_base_of_v<QAbstractSpinBox, QBase>;

// A label that its form gives neither a caption nor a width is sized by the texts the program
// gives it (a model's name): it widens to show each whole and never gets narrower.
template <class QBase>
constexpr bool kGrowsWithText = std::is_base_of_v<QLabel, QBase>;

namespace {
// The layout item after W in the box layout under Root that holds it (nullptr: none, or W is not
// in a box layout there); Found tells whether W was met.
QLayoutItem* ItemAfter(QLayout* Root, const QWidget* W, bool& Found) {
  // Searches depth first through nested layouts. Found is shared by the whole recursion and is
  // what separates "met, but nothing usable follows" from "not met yet"; both return nullptr. Only
  // a left-to-right row has a meaningful next item, and itemAt past the end gives nullptr for the
  // last one.
  if (!Root) return nullptr;
  for (int i = 0; i < Root->count(); ++i) {
    QLayoutItem* It = Root->itemAt(i);
    if (It->widget() == W) {
      Found = true;
      const auto* Row = qobject_cast<QBoxLayout*>(Root);
      return Row && Row->direction() == QBoxLayout::LeftToRight ? Root->itemAt(i + 1) : nullptr;
    }
    if (QLayout* L = It->layout()) {
      QLayoutItem* A = ItemAfter(L, W, Found);
      // Once W is met the search ends here, even with a null result; going on could return an item
      // from an unrelated row.
      if (Found) return A;
    }
  }
  return nullptr;
}

// A label whose run-time text needs more than it settled with grows into the free room that
// follows it in its row (a stretch), so that nothing the form places moves; where no stretch
// follows it keeps its width (the text elided there, whole in the hint).
bool LabelGrowsIntoRoom(const QWidget* W) {
  // The grow flag tells a stretch from fixed spacing: an item made by AddStretch may grow, one
  // made by AddSpace may not. The search starts at the parent's top layout, so W may sit in a row
  // nested below it.
  const QWidget* P = W ? W->parentWidget() : nullptr;
  if (!P || !P->layout()) return false;
  bool found = false;
  QLayoutItem* Next = ItemAfter(P->layout(), W, found);
  return found && Next && Next->spacerItem() &&
         (Next->spacerItem()->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag);
}
}  // namespace

// Before Settle the hint follows the current text; afterwards it stays at settledHint_ for the
// controls that keep their width. A form width of 60 gives 75 for a number needing 75, and stays
// 60 for one needing 40.
template <class QBase>
QSize TFormCtl<QBase>::sizeHint() const {
  QSize S = QBase::sizeHint();
  if constexpr (std::is_base_of_v<QLabel, QBase>)
    if (settled_) {
      // A label settled at 80 whose new text needs 95 asks for 95 if it is sized by its text or a
      // stretch follows it. Otherwise it stays at 80 and paintEvent elides the text. A shorter
      // text never takes it below 80.
      const int need = TextWidthNeeded();
      S.setWidth(need > settledHint_ && (sizedByText_ || LabelGrowsIntoRoom(this)) ? need
                                                                             : settledHint_);
      return S;
    }
  if constexpr (kKeepsWidth<QBase>)
    if (settled_) {
      S.setWidth(settledHint_);
      if constexpr (kGrowsWithText<QBase>)
        if (sizedByText_) S.setWidth(std::max<int>(S.width(), TextWidthNeeded()));
      return S;
    }
  if (formWidth_ > 0)
    S.setWidth(std::max<int>(formWidth_, TextWidthNeeded()));
  else if constexpr (kValueBox<QBase>)
    S.setWidth(std::max<int>(S.width(), TextWidthNeeded()));
  return S;
}

// Follows the same steps as sizeHint with one difference: a settled label that may grow into a
// stretch keeps settledMin_ here. Its growth is thus a wish the layout can refuse when the row is
// tight, while a label sized by its text raises its minimum as well.
template <class QBase>
QSize TFormCtl<QBase>::minimumSizeHint() const {
  QSize S = QBase::minimumSizeHint();
  if constexpr (kKeepsWidth<QBase>)
    if (settled_) {
      S.setWidth(settledMin_);
      if constexpr (kGrowsWithText<QBase>)
        if (sizedByText_) S.setWidth(std::max<int>(S.width(), TextWidthNeeded()));
      return S;
    }
  if (formWidth_ > 0)
    S.setWidth(std::max<int>(formWidth_, TextWidthNeeded()));
  else if constexpr (kValueBox<QBase>)
    S.setWidth(std::max<int>(S.width(), TextWidthNeeded()));
  return S;
}

// Freezes the width a control has reached. It can run again, as it does after a font change, and
// then measures from scratch.
template <class QBase>
void TFormCtl<QBase>::Settle() {
  // Must be cleared before measuring: with it set, sizeHint and minimumSizeHint would hand back
  // the old frozen widths instead of fresh ones.
  settled_ = false;
  // Decided by the first Settle that finds the label empty and without a form width, and never
  // taken back. A later Settle, when the label already has a text, therefore does not turn it into
  // a label of constant width.
  if constexpr (kGrowsWithText<QBase>)
    if (!sizedByText_) sizedByText_ = formWidth_ <= 0 && this->text().isEmpty();
  if constexpr (kKeepsWidth<QBase>) {
    settledHint_ = this->sizeHint().width();
    settledMin_ = this->minimumSizeHint().width();
  }
  // a label of a fixed width may be wider than that (growing into free room), never narrower
  if constexpr (std::is_base_of_v<QLabel, QBase>) {
    QSizePolicy P = this->sizePolicy();
    if (P.horizontalPolicy() == QSizePolicy::Fixed) {
      // Under Maximum the hint is the upper limit and the minimum hint the lower one, so the label
      // can take the extra width sizeHint asks for and is still held at settledMin_.
      P.setHorizontalPolicy(QSizePolicy::Maximum);
      this->setSizePolicy(P);
    }
  }
  settled_ = true;
}

template <class QBase>
bool TFormCtl<QBase>::event(QEvent* E) {
  // The tooltip is handled here only when the text is cut; otherwise the base class shows the
  // plain hint.
  if (E->type() == QEvent::ToolTip) {
    // a value cut by its box is read whole in the hint
    if constexpr (kKeepsWidth<QBase>)
      if (!CutText(this).isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(E)->globalPos(), HintShown(this), this);
        return true;
      }
  }
  // a control of a window that does not settle its controls itself settles when first shown
  if (E->type() == QEvent::Show && !settled_ && !this->window()->property(kSettlesAfterPaint).toBool())
    Settle();
  const bool r = QBase::event(E);
  // another font or style measures the text anew
  if ((E->type() == QEvent::FontChange || E->type() == QEvent::StyleChange) && settled_) {
    Settle();
    this->updateGeometry();
  }
  return r;
}

// The member templates are defined in this source file, so a base class needs its instantiation
// here; a control built on a new base without one fails to link.
template class TFormCtl<QPushButton>;
template class TFormCtl<QToolButton>;
template class TFormCtl<QLineEdit>;
template class TFormCtl<QLabel>;
template class TFormCtl<QCheckBox>;
template class TFormCtl<QRadioButton>;
template class TFormCtl<QComboBox>;
template class TFormCtl<QListWidget>;
template class TFormCtl<QtMemo>;
template class TFormCtl<QTextEdit>;
template class TFormCtl<QFrame>;
template class TFormCtl<QGroupBox>;
template class TFormCtl<QWidget>;
template class TFormCtl<QTabWidget>;
template class TFormCtl<QSpinBox>;
template class TFormCtl<QSlider>;
template class TFormCtl<QMenuBar>;
template class TFormCtl<QMenu>;

// Names are matched exactly, and an unknown name leaves the button's icon as it was. The picture
// comes from the style the button has at the time of the call.
void SetButtonIcon(QAbstractButton* Button, const std::string& Name) {
  static const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
      {"home", QStyle::SP_DirHomeIcon},        {"folder", QStyle::SP_DirOpenIcon},
      {"up", QStyle::SP_ArrowUp},              {"down", QStyle::SP_ArrowDown},
      {"left", QStyle::SP_ArrowLeft},          {"right", QStyle::SP_ArrowRight},
      {"save", QStyle::SP_DialogSaveButton},   {"open", QStyle::SP_DialogOpenButton},
      {"ok", QStyle::SP_DialogOkButton},       {"cancel", QStyle::SP_DialogCancelButton},
      {"apply", QStyle::SP_DialogApplyButton}, {"help", QStyle::SP_DialogHelpButton},
      {"stop", QStyle::SP_BrowserStop},        {"reload", QStyle::SP_BrowserReload},
  };
  for (const auto& [n, p] : icons)
    if (Name == n) {
      Button->setIcon(Button->style()->standardIcon(p));
      return;
    }
}

// ---------------------------------------------------------------- buttons, edits, labels

std::string TButton::Caption() const { return FromQtStr(text()); }
void TButton::SetCaption(const std::string& C) { setText(QtStr(C)); }

TSpeedButton::TSpeedButton(QWidget* Parent) : TFormCtl("TSpeedButton", Parent) {
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}
std::string TSpeedButton::Caption() const { return FromQtStr(text()); }
void TSpeedButton::SetCaption(const std::string& C) { setText(QtStr(C)); }
// Checkable has to come first, since Qt ignores setChecked on a button that is not checkable.
void TSpeedButton::SetDown(bool D) {
  setCheckable(true);
  setChecked(D);
}
// The group number is only recorded as a property; no exclusive group is set up here. A G of 0 or
// less makes the button uncheckable again, so it undoes what an earlier SetDown enabled.
void TSpeedButton::SetGroupIndex(int32_t G) {
  setProperty("groupIndex", G);
  setCheckable(G > 0);
}

std::string TEdit::Text() const { return FromQtStr(text()); }
void TEdit::SetText(const std::string& T) {
  setText(QtStr(T));
  // a text longer than the box shows its start (a number's first digits), not its tail
  setCursorPosition(0);
  updateGeometry();  // a longer number may need a wider box
}

std::string TLabel::Caption() const { return FromQtStr(text()); }
void TLabel::SetCaption(const std::string& C) { setText(QtStr(C)); }
// Draws the label itself only when CutText reports a cut; rich and word-wrapped texts therefore go
// to QLabel.
void TLabel::paintEvent(QPaintEvent* E) {
  if (CutText(this).isEmpty()) {
    QLabel::paintEvent(E);
    return;
  }
  // a value longer than the label: each line elided at the label's edge
  QPainter P(this);
  drawFrame(&P);
  const int m = std::max(0, margin());
  // The rectangle must match the room computed in CutText. With a contents width of 100, a margin
  // of 2 and an indent of 4, both arrive at 100 - 4 - 4 = 92 pixels. A negative indent, Qt's mark
  // for an automatic one, counts as 0 in both places.
  QRect R = contentsRect().adjusted(m, m, -m, -m);
  R.setLeft(R.left() + std::max(0, indent()));
  QStringList lines = text().split('\n');
  for (QString& line : lines) line = fontMetrics().elidedText(line, Qt::ElideRight, R.width());
  style()->drawItemText(&P, R, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), lines.join('\n'), foregroundRole());
}

std::string TCheckBox::Caption() const { return FromQtStr(text()); }
void TCheckBox::SetCaption(const std::string& C) { setText(QtStr(C)); }

std::string TRadioButton::Caption() const { return FromQtStr(text()); }
void TRadioButton::SetCaption(const std::string& C) { setText(QtStr(C)); }

// ---------------------------------------------------------------- lists

TComboBox::TComboBox(QWidget* Parent, bool Editable) : TFormCtl("TComboBox", Parent) {
  if (Editable) setEditable(true);
  // Without this Qt would add a text typed into an editable box to the list when Enter is pressed.
  setInsertPolicy(QComboBox::NoInsert);
}
std::vector<std::string> TComboBox::Items() const {
  std::vector<std::string> v;
  for (int i = 0; i < count(); ++i) v.push_back(FromQtStr(itemText(i)));
  return v;
}
std::string TComboBox::Item(int32_t I) const { return FromQtStr(itemText(I)); }
void TComboBox::AddItem(const std::string& S) {
  // An editable box keeps its text when items are added (a pick list shows no item until one is
  // chosen).
  const QString keep = isEditable() ? currentText() : QString();
  const bool first = count() == 0;
  addItem(QtStr(S));
  // Qt makes the first item added to an empty box current. Index -1 undoes that, but it also
  // clears the edit of an editable box, so the kept text is written back.
  if (first) {
    setCurrentIndex(-1);
    if (isEditable()) setEditText(keep);
  }
}
std::string TComboBox::Text() const { return FromQtStr(currentText()); }
void TComboBox::SetText(const std::string& T) {
  if (isEditable()) {
    setEditText(QtStr(T));
    if (QLineEdit* E = lineEdit()) E->setCursorPosition(0);
    updateGeometry();
    return;
  }
  // A text that is not in the list gives index -1, which leaves the pick list showing nothing.
  setCurrentIndex(findText(QtStr(T)));
}
// Any style other than "list" makes the box editable.
void TComboBox::SetStyle(const std::string& Style) { setEditable(Style != "list"); }
// Frame and arrow are drawn from the unchanged option, then the label from an option whose text is
// elided; the box's own value is not touched. The 4 pixels taken off the field are the same as in
// CutText, so a text is elided exactly when it is reported as cut.
void TComboBox::paintEvent(QPaintEvent* E) {
  if (isEditable() || CutText(this).isEmpty()) {
    QComboBox::paintEvent(E);
    return;
  }
  // a pick list's value longer than its field: elided at the field's edge
  QStylePainter P(this);
  P.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox O;
  initStyleOption(&O);
  P.drawComplexControl(QStyle::CC_ComboBox, O);
  const QRect F = style()->subControlRect(QStyle::CC_ComboBox, &O, QStyle::SC_ComboBoxEditField, this);
  O.currentText = fontMetrics().elidedText(O.currentText, Qt::ElideRight, std::max(0, F.width() - 4));
  P.drawControl(QStyle::CE_ComboBoxLabel, O);
}
bool TComboBox::DroppedDown() const { return view() && view()->isVisible(); }

// An index outside the list gives an empty string, because item() returns null for it.
std::string TListBox::Item(int32_t I) const {
  const QListWidgetItem* it = item(I);
  return it ? FromQtStr(it->text()) : std::string();
}
void TListBox::AddItem(const std::string& S) { addItem(QtStr(S)); }

TMemo::TMemo(QWidget* Parent) : TFormCtl("TMemo", Parent) {
  // The memo keeps its own font name and charset and takes only the size from the application.
  // QFontInfo gives the resolved pixel size, where QFont::pixelSize would return -1 for a font set
  // in points.
  SetFont(FontName(), FontCharset(), QFontInfo(QApplication::font()).pixelSize());
}

void TMemo::SetWordWrap(bool W) {
  setLineWrapMode(W ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// ---------------------------------------------------------------- containers

TPanel::TPanel(QWidget* Parent) : TFormCtl("TPanel", Parent) { SetBevel("raised"); }
std::string TPanel::Caption() const { return FromQtStr(property("caption").toString()); }
// QFrame has no text of its own, so the caption is kept in a property. Changing a property
// repaints nothing, hence the update.
void TPanel::SetCaption(const std::string& C) {
  setProperty("caption", QtStr(C));
  update();
}
// A bevel name other than "none" and "lowered" gives a raised panel.
void TPanel::SetBevel(const std::string& B) {
  if (B == "none")
    setFrameStyle(QFrame::NoFrame);
  else
    setFrameStyle(QFrame::Panel | (B == "lowered" ? QFrame::Sunken : QFrame::Raised));
}
void TPanel::paintEvent(QPaintEvent* E) {
  QFrame::paintEvent(E);
  const QString C = property("caption").toString();
  if (C.isEmpty()) return;
  QPainter P(this);
  P.drawText(contentsRect(), Qt::AlignCenter, C);
}

std::string TGroupBox::Caption() const { return FromQtStr(title()); }
void TGroupBox::SetCaption(const std::string& C) {
  setTitle(QtStr(C));
  setProperty("caption", QtStr(C));
}

std::string TTabSheet::Caption() const { return FromQtStr(property("caption").toString()); }
// Works before and after the sheet joins a page control: AddSheet reads the property for the first
// tab text, and a sheet already in place has its tab renamed here.
void TTabSheet::SetCaption(const std::string& C) {
  setProperty("caption", QtStr(C));
  if (TPageControl* P = PageControl()) {
    const int i = P->indexOf(this);
    if (i >= 0) P->setTabText(i, QtStr(C));
  }
}
TPageControl* TTabSheet::PageControl() const {
  // A sheet's parent is the page control's stack.
  for (QWidget* W = parentWidget(); W; W = W->parentWidget())
    if (auto* P = dynamic_cast<TPageControl*>(W)) return P;
  return nullptr;
}
// Gives -1 for a sheet that is in no page control.
int32_t TTabSheet::PageIndex() const {
  const TPageControl* P = PageControl();
  return P ? P->indexOf(const_cast<TTabSheet*>(this)) : -1;
}

TPageControl::TPageControl(QWidget* Parent) : TFormCtl("TPageControl", Parent) {
  // Every tab's caption stays readable: the control is at least as wide as its tab row.
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
  connect(this, &QTabWidget::currentChanged, this, [this](int I) { CurrentChanged(I); });
}
void TPageControl::AddSheet(TTabSheet* Sheet) {
  addTab(Sheet, Sheet->property("caption").toString());
}
// Null for an index out of range, and also for a page that is not a TTabSheet.
TTabSheet* TPageControl::Page(int32_t I) const { return dynamic_cast<TTabSheet*>(widget(I)); }
TTabSheet* TPageControl::ActivePage() const { return dynamic_cast<TTabSheet*>(currentWidget()); }
std::string TPageControl::ActivePageName() const {
  const TTabSheet* S = ActivePage();
  return S ? S->objectName().toStdString() : std::string();
}
// A null sheet is ignored; otherwise the change of page is passed to ProgramShowsSheet rather than
// made directly.
void TPageControl::SetActivePage(TTabSheet* Sheet) {
  if (Sheet) ProgramShowsSheet(*this, *Sheet);
}
// Compares object names, not the captions on the tabs.
TTabSheet* TPageControl::PageByName(const std::string& Name) const {
  for (int i = 0; i < count(); ++i)
    if (widget(i)->objectName().toStdString() == Name) return Page(i);
  return nullptr;
}
void TPageControl::Notify(const char* Event, TTabSheet* Sheet) {
  // A listener may add listeners; walk a copy.
  const auto copy = listeners_;
  for (const auto& L : copy) L(Event, Sheet);
}
// Turns Qt's index change into the events of the sheets. From sheet A to sheet B listeners get
// OnExit A, OnHide A, OnShow B, OnEnter B, OnChange B. Changes made while the control is hidden
// send nothing; showEvent announces whichever sheet is current by then.
void TPageControl::CurrentChanged(int Index) {
  if (!isVisible()) return;
  TTabSheet* New = Page(Index);
  TTabSheet* Old = shown_;
  // The index can change while the sheet stays the same, for example when a tab before it is
  // removed; no events are sent then.
  if (New == Old) return;
  if (Old) {
    Notify("OnExit", Old);
    Notify("OnHide", Old);
  }
  // Set before the new sheet's events, so a listener that switches pages during OnShow re-enters
  // with the right old sheet.
  shown_ = New;
  if (New) {
    Notify("OnShow", New);
    Notify("OnEnter", New);
  }
  // With the last tab removed New is null, so OnChange listeners must accept a null sheet.
  Notify("OnChange", New);
}
void TPageControl::showEvent(QShowEvent* E) {
  QTabWidget::showEvent(E);
  // Spontaneous events come from the window system, such as restoring a minimised window, and do
  // not count as showing the sheet. The first real show sends OnShow alone, without OnEnter or
  // OnChange.
  if (E->spontaneous() || shown_) return;
  shown_ = ActivePage();
  if (shown_) Notify("OnShow", shown_);
}
void TPageControl::hideEvent(QHideEvent* E) {
  QTabWidget::hideEvent(E);
  if (E->spontaneous() || !shown_) return;
  TTabSheet* Old = shown_;
  // Cleared before the listeners run, so that the next showEvent announces the current sheet
  // again.
  shown_ = nullptr;
  Notify("OnHide", Old);
}

// ---------------------------------------------------------------- pictures and numbers

TImage::TImage(QWidget* Parent)
    : TFormCtl("TImage", Parent), bitmap_(std::make_unique<TBitmap>(0, 0)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(16, 16);
  // Drawing on the bitmap's canvas schedules a repaint of the whole control; the changed rectangle
  // is not used.
  bitmap_->Canvas().OnChanged = [this](const TRect&) { update(); };
}
// Negative sizes count as 0. A picture without area is not marked stale, so Picture returns a null
// image and paintEvent draws nothing. The control is resized even when the bitmap already has the
// size asked for.
void TImage::SetPictureSize(int32_t W, int32_t H) {
  W = std::max(0, W);
  H = std::max(0, H);
  if (bitmap_->Width() != W || bitmap_->Height() != H) {
    bitmap_->SetSize(W, H);  // keeps what fits, new pixels white
    // the view (and with it the pixels of a picture never drawn) is made when first used
    picture_ = QImage();
    pictureStale_ = W > 0 && H > 0;
  }
  resize(W, H);
  update();
}
// Makes the view of the bitmap on first use after a change of size; later calls return the same
// image until SetPictureSize drops it.
QImage& TImage::Picture() {
  if (pictureStale_) {
    picture_ = QtImageView(*bitmap_);
    pictureStale_ = false;
  }
  return picture_;
}
void TImage::paintEvent(QPaintEvent*) {
  QPainter P(this);
  const QImage& picture = Picture();
  if (!picture.isNull()) P.drawImage(0, 0, picture);
}

TSpinEdit::TSpinEdit(QWidget* Parent, const char* Kind) : TFormCtl(Kind, Parent) {
  // Qt's own default range is 0 to 99, and it would clamp values outside it.
  setRange(-2147483647, 2147483647);
}

TUpDown::TUpDown(QWidget* Parent) : TSpinEdit(Parent, "TUpDown") {
  setRange(0, 100);
  setFixedWidth(22);
  // arrows only: the position is not shown
  if (QLineEdit* E = lineEdit()) E->hide();
}

TTrackBar::TTrackBar(QWidget* Parent) : TFormCtl("TTrackBar", Qt::Horizontal, Parent) {
  setRange(0, 10);
}

// ---------------------------------------------------------------- menus and timers

TMenuItem::TMenuItem(QObject* Parent) : QAction(Parent) { setProperty("formClass", "TMenuItem"); }
std::string TMenuItem::Caption() const { return FromQtStr(text()); }
void TMenuItem::SetCaption(const std::string& C) { setText(QtStr(C)); }
std::string TMenuItem::Hint() const { return FromQtStr(statusTip()); }
// Hint reads back the status tip alone, so both tips have to be written together here.
void TMenuItem::SetHint(const std::string& H) {
  setStatusTip(QtStr(H));
  setToolTip(QtStr(H));
}
// The item becomes checkable even when C is false.
void TMenuItem::SetChecked(bool C) {
  setCheckable(true);
  setChecked(C);
}

TFormTimer::TFormTimer(QObject* Parent) : QTimer(Parent) {
  setProperty("formClass", "TTimer");
  // The interval is held twice, in TTimer and in QTimer. A new QTimer has interval 0 and would
  // fire without pause once started, so the TTimer default of 1000 ms is copied over; SetInterval
  // keeps the two equal.
  QTimer::setInterval(Interval_);
  connect(this, &QTimer::timeout, this, [this]() { Fire(); });
}
void TFormTimer::SetInterval(int32_t Ms) {
  TTimer::SetInterval(Ms);
  QTimer::setInterval(Ms);
}
// Enabling a timer that already runs restarts its interval from the beginning.
void TFormTimer::SetEnabled(bool On) {
  TTimer::SetEnabled(On);
  if (On)
    start();
  else
    stop();
}

// ---------------------------------------------------------------- generated code's services

namespace {
void Compact(QLayout* L) {
  L->setContentsMargins(3, 3, 3, 3);
  L->setSpacing(3);
}
}  // namespace

// A direction other than 'h' gives a column. The layout has no parent yet and belongs to the
// caller until it is added to another layout or set on a widget.
QBoxLayout* NewBoxLayout(char Dir) {
  auto* L = new QBoxLayout(Dir == 'h' ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  L->setContentsMargins(0, 0, 0, 0);
  L->setSpacing(3);
  return L;
}

QGridLayout* NewGridLayout() {
  auto* L = new QGridLayout();
  L->setContentsMargins(0, 0, 0, 0);
  L->setSpacing(3);
  return L;
}

// Returns null for a container whose children are placed by coordinates, and the AddToLayout
// functions accept that null and do nothing. An existing layout is returned as it is, whatever Dir
// says.
QLayout* FormLayoutOf(QWidget* Container, char Dir) {
  if (!Container || Container->property("absoluteLayout").toBool()) return nullptr;
  if (QLayout* L = Container->layout()) return L;
  auto* L = new QBoxLayout(Dir == 'h' ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
                           Container);
  Compact(L);
  return L;
}

// Stretch counts in box layouts only; another layout type places the widget by its own rule.
void AddToLayout(QLayout* Layout, QWidget* W, int Stretch, bool) {
  if (!Layout || !W) return;
  if (auto* B = qobject_cast<QBoxLayout*>(Layout))
    B->addWidget(W, Stretch);
  else
    Layout->addWidget(W);
}

void AddToLayout(QLayout* Layout, QLayout* Group, int Stretch, bool) {
  if (!Layout || !Group) return;
  if (auto* B = qobject_cast<QBoxLayout*>(Layout))
    B->addLayout(Group, Stretch);
  else if (auto* G = qobject_cast<QGridLayout*>(Layout))
    G->addLayout(Group, G->rowCount(), 0);
}

// Besides pushing controls apart, a stretch right after a label is the free room that
// LabelGrowsIntoRoom looks for.
void AddStretch(QLayout* Layout, int Stretch) {
  if (auto* B = qobject_cast<QBoxLayout*>(Layout)) B->addStretch(Stretch);
}

void AddSpace(QLayout* Layout, int Size) {
  if (auto* B = qobject_cast<QBoxLayout*>(Layout)) B->addSpacing(Size);
}

// An unknown name means left. Widgets other than labels and line edits are left unchanged.
void SetTextAlignment(QWidget* W, const std::string& Alignment) {
  const Qt::Alignment A = Alignment == "right"    ? Qt::AlignRight | Qt::AlignVCenter
                          : Alignment == "center" ? Qt::AlignCenter
                                                  : Qt::AlignLeft | Qt::AlignVCenter;
  if (auto* L = qobject_cast<QLabel*>(W)) L->setAlignment(A);
  if (auto* E = qobject_cast<QLineEdit*>(W)) E->setAlignment(A);
}

void SetControlColor(QWidget* W, uint32_t Color) {
  if (auto* M = dynamic_cast<Memo*>(W)) {
    M->SetColor(Color);
    return;
  }
  QPalette P = W->palette();
  // The colour is packed with red in the lowest byte: 0x0000FF gives (255, 0, 0), red, and
  // 0xFF0000 gives blue.
  const QColor C(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
  // Window colours the background of plain widgets and labels, Base that of edits and lists. A
  // plain child widget paints its background only with autoFillBackground on.
  P.setColor(QPalette::Window, C);
  P.setColor(QPalette::Base, C);
  W->setPalette(P);
  W->setAutoFillBackground(true);
}

// The design size is recorded in any case, but the form is resized only when both sides are
// positive.
void SetDesignSize(QWidget* Form, int Width, int Height) {
  Form->setProperty("designWidth", Width);
  Form->setProperty("designHeight", Height);
  if (Width > 0 && Height > 0) Form->resize(Width, Height);
}

// Empty or zero arguments keep what the widget has: an empty Name, a Height of 0 and, for a memo,
// a negative Charset. The sign of Height is dropped, so -13 and 13 both mean 13 pixels. With
// DesignOnly the values are only recorded as properties and the visible font stays.
void ApplyFont(QWidget* W, const std::string& Name, int Height, int Charset, bool Bold,
               bool DesignOnly) {
  if (DesignOnly) {
    W->setProperty("designFont", QtStr(Name));
    W->setProperty("designFontHeight", Height);
    return;
  }
  if (auto* M = dynamic_cast<Memo*>(W)) {
    M->SetFont(Name.empty() ? M->FontName() : Name, Charset >= 0 ? Charset : M->FontCharset(),
               Height != 0 ? std::abs(Height) : M->FontHeight());
    return;
  }
  QFont F = W->font();
  if (!Name.empty()) F.setFamily(QtStr(Name));
  if (Height != 0) F.setPixelSize(std::abs(Height));
  F.setBold(Bold);
  W->setFont(F);
}

namespace {
// A text of numbers (what the edits of values show): a number, or numbers with signs, blanks
// and separators ("6301.000 - 6303.000", "00:00:01.500"); no letters but an exponent's.
bool IsNumberText(const QString& T) {
  const QString t = T.trimmed();
  bool digit = false;
  for (const QChar c : t) {
    if (c.isDigit()) digit = true;
    else if (!QStringLiteral(".,;:+-eE /()[]").contains(c)) return false;
  }
  return digit;
}
}  // namespace

// Gives the width at which the widget shows its text whole, or 0 when it has no such need: an
// empty text, a wrapped or rich label, or an edit holding something other than numbers. Callers
// take the maximum with another width, so 0 changes nothing.
int TextWidthNeeded(const QWidget* W) {
  if (!W) return 0;
  const QFontMetrics FM = W->fontMetrics();
  QStyle* St = W->style();
  if (const auto* L = qobject_cast<const QLabel*>(W)) {
    if (L->wordWrap() || L->text().isEmpty() || L->textFormat() == Qt::RichText) return 0;
    const int frame = W->width() - W->contentsRect().width();
    int text = 0;
    for (const QString& line : L->text().split('\n'))
      text = std::max(text, FM.horizontalAdvance(line));
    return text + frame + 2 * std::max(0, L->margin()) + std::max(0, L->indent());
  }
  if (const auto* B = qobject_cast<const QPushButton*>(W)) {
    if (B->text().isEmpty()) return 0;
    QStyleOptionButton O;
    O.initFrom(B);
    O.features = B->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    // A trial rectangle 1000 pixels wide shows how much the style keeps for itself, whatever the
    // present width. If the contents come out 988 wide the inset is 12, and a text of 60 without
    // an icon needs 60 + 0 + 12 + 2 = 74. The branches below use the same method.
    O.rect = QRect(0, 0, 1000, std::max(20, B->height()));
    const int inset = 1000 - St->subElementRect(QStyle::SE_PushButtonContents, &O, B).width();
    const int icon = B->icon().isNull() ? 0 : B->iconSize().width() + 4;
    // The & marks the shortcut letter and takes no room on the button.
    return FM.horizontalAdvance(QString(B->text()).remove('&')) + icon + inset + 2;
  }
  if (const auto* T = qobject_cast<const QToolButton*>(W)) {
    if (T->text().isEmpty()) return 0;
    const int icon = T->icon().isNull() ? 0 : T->iconSize().width() + 4;
    return FM.horizontalAdvance(QString(T->text()).remove('&')) + icon +
           2 * St->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, T) + 4;
  }
  if (qobject_cast<const QCheckBox*>(W) || qobject_cast<const QRadioButton*>(W)) {
    const auto* B = static_cast<const QAbstractButton*>(W);
    QStyleOptionButton O;
    O.initFrom(B);
    O.text = B->text();
    O.rect = QRect(0, 0, 1000, std::max(20, B->height()));
    const bool check = qobject_cast<const QCheckBox*>(W) != nullptr;
    const QRect C = St->subElementRect(
        check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &O, B);
    const QRect I = St->subElementRect(
        check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &O, B);
    // Without a text only the box or circle itself must fit.
    if (B->text().isEmpty()) return I.right() + 1;
    return C.left() + FM.horizontalAdvance(QString(B->text()).remove('&')) + 2;
  }
  if (const auto* C = qobject_cast<const QComboBox*>(W)) {
    // a combo box shows one of its values: whole, numbers or not
    if (C->currentText().isEmpty()) return 0;
    QStyleOptionComboBox O;
    O.initFrom(C);
    O.editable = C->isEditable();
    O.frame = C->hasFrame();
    O.rect = QRect(0, 0, 1000, std::max(20, C->height()));
    // A field of 980 out of 1000 means 20 pixels of frame and arrow, so a text of 50 needs 50 + 20
    // + 4 + 1 = 75.
    const QRect F = St->subControlRect(QStyle::CC_ComboBox, &O, QStyle::SC_ComboBoxEditField, C);
    // the edit's own margins of 2 pixels and the caret
    return FM.horizontalAdvance(C->currentText()) + (1000 - F.width()) + 4 + 1;
  }
  if (const auto* S = qobject_cast<const QAbstractSpinBox*>(W)) {
    const QLineEdit* E = S->findChild<QLineEdit*>();
    // A spin box whose edit is hidden, as in TUpDown, shows no text to make room for.
    if (!E || E->isHidden() || !IsNumberText(S->text())) return 0;
    QStyleOptionSpinBox O;
    O.initFrom(S);
    O.frame = S->hasFrame();
    O.buttonSymbols = S->buttonSymbols();
    O.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                    QStyle::SC_SpinBoxDown;
    O.rect = QRect(0, 0, 1000, std::max(20, S->height()));
    const QRect F = St->subControlRect(QStyle::CC_SpinBox, &O, QStyle::SC_SpinBoxEditField, S);
    return FM.horizontalAdvance(S->text()) + (1000 - F.width()) + 4 + 1;
  }
  if (const auto* E = qobject_cast<const QLineEdit*>(W)) {
    // In the other echo modes the characters drawn are not those of text(), so measuring it would
    // tell nothing.
    if (!IsNumberText(E->text()) || E->echoMode() != QLineEdit::Normal) return 0;
    QStyleOptionFrame O;
    O.initFrom(E);
    O.rect = QRect(0, 0, 1000, std::max(20, E->height()));
    O.lineWidth = E->hasFrame() ? St->pixelMetric(QStyle::PM_DefaultFrameWidth, &O, E) : 0;
    const QRect C = St->subElementRect(QStyle::SE_LineEditContents, &O, E);
    const QMargins M = E->textMargins();
    // the edit's own margin of 2 pixels at each side and the caret
    return FM.horizontalAdvance(E->text()) + (1000 - C.width()) + M.left() + M.right() + 4 + 1;
  }
  return 0;
}

namespace {
// The room a line edit gives its text (it keeps 2 pixels at each side).
int EditRoom(const QLineEdit* E) {
  QStyleOptionFrame O;
  O.initFrom(E);
  O.rect = E->rect();
  O.lineWidth = E->hasFrame() ? E->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &O, E) : 0;
  const QRect C = E->style()->subElementRect(QStyle::SE_LineEditContents, &O, E);
  const QMargins M = E->textMargins();
  return C.width() - 4 - M.left() - M.right();
}
QString EditCut(const QLineEdit* E) {
  // Text hidden by its echo mode is never returned, since the caller would show it in the hint.
  if (!E || E->text().isEmpty() || E->echoMode() != QLineEdit::Normal) return {};
  return E->fontMetrics().horizontalAdvance(E->text()) > EditRoom(E) ? E->text() : QString();
}
}  // namespace

// Returns the whole text when the widget is too narrow for it and an empty string when it fits, so
// the result serves both as the test and as the text to show. A widget of width 0 has no room to
// judge by and counts as not cut.
QString CutText(const QWidget* W) {
  if (!W || W->width() <= 0) return {};
  const QFontMetrics FM = W->fontMetrics();
  if (const auto* L = qobject_cast<const QLabel*>(W)) {
    if (L->wordWrap() || L->text().isEmpty() || L->textFormat() == Qt::RichText) return {};
    int text = 0;
    for (const QString& line : L->text().split('\n'))
      text = std::max(text, FM.horizontalAdvance(line));
    // Must stay equal to the rectangle in TLabel::paintEvent, which elides to this width. The
    // widest line decides, so one long line makes the whole text count as cut.
    const int room =
        L->contentsRect().width() - 2 * std::max(0, L->margin()) - std::max(0, L->indent());
    return text > room ? L->text() : QString();
  }
  if (const auto* C = qobject_cast<const QComboBox*>(W)) {
    if (C->isEditable()) return EditCut(C->lineEdit());
    if (C->currentText().isEmpty()) return {};
    QStyleOptionComboBox O;
    O.initFrom(C);
    O.editable = false;
    O.frame = C->hasFrame();
    O.rect = C->rect();
    const QRect F = C->style()->subControlRect(QStyle::CC_ComboBox, &O, QStyle::SC_ComboBoxEditField, C);
    return FM.horizontalAdvance(C->currentText()) > F.width() - 4 ? C->currentText() : QString();
  }
  if (const auto* S = qobject_cast<const QAbstractSpinBox*>(W)) {
    const QLineEdit* E = S->findChild<QLineEdit*>();
    return E && !E->isHidden() ? EditCut(E) : QString();
  }
  if (const auto* E = qobject_cast<const QLineEdit*>(W)) return EditCut(E);
  return {};
}

// Puts the cut value above the control's own hint: "6301.000" with the hint "Frequency" gives two
// lines. If the hint already equals the value it is shown once.
QString HintShown(const QWidget* W) {
  const QString whole = CutText(W);
  const QString hint = W ? W->toolTip() : QString();
  if (whole.isEmpty() || hint == whole) return hint;
  return hint.isEmpty() ? whole : whole + '\n' + hint;
}

// Settles Root and its descendants at all depths. Controls already settled are skipped, so a
// repeated call catches those added since and leaves the other widths frozen.
void SettleFormWidths(QWidget* Root) {
  if (!Root) return;
  auto settle = [](QWidget* W) {
    if (auto* F = dynamic_cast<TFormWidth*>(W); F && !F->Settled()) F->Settle();
  };
  settle(Root);
  for (QWidget* W : Root->findChildren<QWidget*>()) settle(W);
}

// A form control takes Width as a lower bound and may still widen for its text; any other widget
// gets exactly that width.
void SetFormWidth(QWidget* W, int Width) {
  if (!W) return;
  if (auto* F = dynamic_cast<TFormWidth*>(W))
    F->SetFormWidth(Width);
  else
    W->setFixedWidth(Width);
}

// The menu is the connection's context object, so deleting it also ends the connection and the
// lambda cannot use a dead menu. The request's position is relative to the widget, while popup
// needs screen coordinates.
void SetPopupMenu(QWidget* W, QMenu* Menu) {
  if (!W || !Menu) return;
  W->setProperty("popupMenu", QVariant::fromValue(static_cast<QObject*>(Menu)));
  W->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(W, &QWidget::customContextMenuRequested, Menu,
                   [W, Menu](const QPoint& P) { Menu->popup(W->mapToGlobal(P)); });
}

}  // namespace platform
