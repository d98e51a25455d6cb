/*
 * Bridges the information panel to Qt: the panel draws into an off-screen bitmap through the form
 * handle, each change reported by the bitmap's canvas schedules a repaint of that rectangle, and
 * painting only copies the bitmap out. Attaching a panel, or resizing the strip, sizes the bitmap
 * first, then lets the panel place and draw itself, and last draws the progress line over the top
 * row. The panel is not owned, so its callback clears the pointer when it is freed, and the timer
 * and input handlers do nothing while that pointer is null.
 */
#include "app/qt/QtInfWidget.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "app/cvGLib.h"
#include "platform/CodePage.h"
#include "platform/qt/QtCanvas.h"

// Presents the widget to the panel as a platform control. It holds a plain pointer back to the
// widget, which owns it, so it must not be kept beyond the widget's life.
class QtInfWidget::FormHandle : public platform::TControl {
 public:
  explicit FormHandle(QtInfWidget* W) : W_(W) {}
  std::string Name() const override { return W_->objectName().toStdString(); }
  void SetName(const std::string& N) override { W_->setObjectName(QString::fromStdString(N)); }
  std::string ClassName() const override { return "TForm"; }
  TRect Bounds() const override {
    const QRect G = W_->geometry();
    return TRect{G.x(), G.y(), G.x() + G.width(), G.y() + G.height()};
  }
  platform::TCanvas* Canvas() override { return &W_->Surface_->Canvas(); }
  int32_t ClientWidth() const override { return W_->width(); }
  int32_t ClientHeight() const override { return W_->height(); }
  TPoint CursorPos() const override {
    const QPoint P = W_->mapFromGlobal(QCursor::pos());
    return TPoint{P.x(), P.y()};
  }
  bool InClientArea(TPoint P) const override {
    const QWidget* Top = W_->window();
    const QPoint G = W_->mapTo(Top, QPoint(P.X, P.Y));
    return Top->rect().contains(G);
  }
  std::string Hint() const override { return platform::FromQtStr(W_->toolTip()); }
  // An empty hint takes down only the strip's own tooltip: the one tooltip on the screen may
  // be another control's hint.
  void SetHint(const std::string& H) override {
    W_->setToolTip(platform::QtStr(H));
    if (!H.empty()) return;
    if (!Shown_.isEmpty() && QToolTip::isVisible() && QToolTip::text() == Shown_)
      QToolTip::hideText();
    Shown_.clear();
  }
  void ActivateHint(TPoint P) override {
    if (W_->toolTip().isEmpty()) return;
    Shown_ = W_->toolTip();
    QToolTip::showText(W_->mapToGlobal(QPoint(P.X, P.Y)), Shown_, W_);
  }

 private:
  QtInfWidget* W_;
  QString Shown_;  // the hint the strip last showed, until it is taken down
};

QtInfWidget::QtInfWidget(QWidget* Parent)
    : QWidget(Parent),
      Surface_(std::make_unique<platform::TBitmap>(1, 1)),
      Form_(std::make_unique<FormHandle>(this)) {
  // Qt does not erase the background first, so the bitmap has to cover the whole widget; resizing
  // keeps the two the same size.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  Surface_->Canvas().OnChanged = [this](const TRect& R) {
    update(QRect(R.Left, R.Top, R.Width(), R.Height()));
  };
  HoverTimer_.setInterval(300);
  StepTimer_.setInterval(30);
  connect(&HoverTimer_, &QTimer::timeout, this, [this]() {
    if (!Inf_) return;
    bool Over = false;
    Inf_->Hover(Form_.get(), Over);
  });
  connect(&StepTimer_, &QTimer::timeout, this, [this]() {
    if (!Inf_) return;
    // Changed fields are updated before the dirty flag is tested, so a full redraw they call for
    // happens in the same tick.
    Inf_->UpdateChanged();
    Inf_->FrameStep();
    if (Inf_->Dirty) Inf_->RedrawIfDirty();
  });
}

QtInfWidget::~QtInfWidget() {
  StopTimers();
  if (Inf_) {
    // These callbacks capture this widget and the panel may outlive it, so they are dropped before
    // anything else is asked of the panel. The window is detached only if the panel still draws on
    // this bitmap, which leaves a panel since moved to another canvas alone.
    Inf_->OnFreed = nullptr;
    Inf_->OnDrawn = nullptr;
    if (Inf_->Canvas == &Surface_->Canvas()) Inf_->DetachWindow();
  }
  if (Filtering_ && qApp) qApp->removeEventFilter(this);
  Surface_->Canvas().OnChanged = nullptr;
}

platform::TControl* QtInfWidget::Form() { return Form_.get(); }

void QtInfWidget::Attach(TInf* Inf) {
  if (Inf_ && Inf_ != Inf) Inf_->OnFreed = nullptr;
  Inf_ = Inf;
  if (Inf_) Inf_->OnFreed = [this]() { Inf_ = nullptr; };
  if (Inf_ && Inf_->Bitmap) {
    // every copy of the panel to the strip brings the progress line up to date
    Inf_->OnDrawn = [this, Chained = Inf_->OnDrawn](void* Data) {
      if (Chained) Chained(Data);
      DrawMessage(false);
    };
    setFixedHeight(2 * RowHeight());
    // The bitmap is sized here too because Qt may deliver the resize event later, for instance
    // while the widget is hidden, and the panel is drawn just below.
    Surface_->SetSize(std::max(1, width()), height());
    Inf_->Resize(Form_.get());
    Inf_->DrawAll();
    Inf_->Dirty = false;
    DrawMessage(true);
  }
  update();
}

int QtInfWidget::RowHeight() const {
  // One pixel less than the panel's bitmap: a bitmap 25 high gives rows of 24 and a strip of 48.
  return Inf_ && Inf_->Bitmap ? std::max(1, Inf_->Bitmap->Height() - 1) : 24;
}

QRect QtInfWidget::MessageRect() const {
  const int M = Inf_ ? Inf_->Margin : 0;
  const int H = Inf_ && Inf_->Bitmap ? Inf_->Bitmap->Height() : RowHeight();
  // Halving before doubling keeps the height even: with a bitmap 25 high and a margin of 2 it is 2
  // * (12 - 2) = 20, so the text spans y 2 to 22. The lower bounds keep a narrow strip from giving
  // a negative size.
  return QRect(M, M, std::max(0, width() - 2 * M), std::max(1, 2 * ((H / 2) - M)));
}

void QtInfWidget::DrawMessage(bool Force) {
  if (!Inf_ || !Inf_->Bitmap) return;
  TInfField* F = Inf_->FindFld(MessageCode);
  const size_t G = F ? static_cast<size_t>(F->GroupIndex) : 0;
  // A group index past the end of the group list counts as shown. Text stays empty without a
  // field, which is why the field can be used unchecked below.
  const bool Shown = F && F->Log->HasValue() && (G >= Inf_->Groups.size() || Inf_->Groups[G].Shown);
  const std::string Text = Shown ? F->DisplayText() : std::string();
  // The drawn flag lets the first call through even when the text is empty and so equals the
  // initial message.
  if (!Force && MessageDrawn_ && Text == Message_) return;
  Message_ = Text;
  MessageDrawn_ = true;
  platform::TCanvas& C = Surface_->Canvas();
  const int Row = RowHeight();
  C.Brush.Color = Inf_->ColorBack;
  C.Brush.Style = platform::TBrushStyle::Solid;
  // The full width is cleared so that a shorter text leaves no tail of a longer one.
  C.FillRect(TRect{0, 0, std::max(1, width()), Row});
  if (!Text.empty()) {
    const platform::TFont& Font = Inf_->Fonts[static_cast<size_t>(F->iFont)];
    C.Font = Font;
    const QRect R = MessageRect();
    const int32_t W = std::min<int32_t>(C.TextWidth(Text), R.width());
    CanvasTextInRect(&C, Text, TRect{R.x(), R.y(), R.x() + W, R.y() + R.height()}, Font.Color,
                     F->Color, 0, F->Layout);
  }
  update(QRect(0, 0, width(), Row));
}

void QtInfWidget::StartTimers() {
  HoverTimer_.start();
  StepTimer_.start();
}

void QtInfWidget::StopTimers() {
  HoverTimer_.stop();
  StepTimer_.stop();
}

QSize QtInfWidget::sizeHint() const { return QSize(640, Inf_ && Inf_->Bitmap ? 2 * RowHeight() : 24); }

void QtInfWidget::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.drawImage(0, 0, platform::QtImageView(*Surface_));
}

void QtInfWidget::resizeEvent(QResizeEvent*) {
  Surface_->SetSize(std::max(1, width()), std::max(1, height()));
  if (Inf_) {
    // A strip wider than the panel's bitmap shows the panel's background beyond it.
    platform::TCanvas& C = Surface_->Canvas();
    C.Brush.Color = Inf_->ColorBack;
    C.FillRect(C.ClipRect());
    Inf_->Resize(Form_.get());
    Inf_->DrawAll();
    // Forced, because the fill above wiped the line although its text is unchanged.
    DrawMessage(true);
  }
  update();
}

static platform::TMouseButton ButtonOf(Qt::MouseButton B) {
  if (B == Qt::RightButton) return platform::TMouseButton::Right;
  if (B == Qt::MiddleButton) return platform::TMouseButton::Middle;
  return platform::TMouseButton::Left;
}

void QtInfWidget::mousePressEvent(QMouseEvent* E) {
  if (!Inf_) return;
  bool Inside = false;
  const QPoint P = E->position().toPoint();
  Inf_->MouseDown(Form_.get(), ButtonOf(E->button()), P.x(), P.y(), Inside);
}

void QtInfWidget::mouseReleaseEvent(QMouseEvent* E) {
  if (!Inf_) return;
  const QPoint P = E->position().toPoint();
  Inf_->MouseUp(P.x(), P.y());
}

bool QtInfWidget::ForwardKey(int Key, const QString& Text) {
  if (!Inf_ || Inf_->Selected < 0 || !Inf_->EditField) return false;
  if (Key == Qt::Key_Left) {
    Inf_->KeyCmd(TInf::KeyLeft);
    return true;
  }
  if (Key == Qt::Key_Right) {
    Inf_->KeyCmd(TInf::KeyRight);
    return true;
  }
  bool Took = false;
  for (const QChar C : Text) {
    // Characters go to the panel as CP1251 bytes: U+0416 arrives as 198. Control characters below
    // 32, such as Enter's 13, are skipped, and a key that yields nothing else is reported as not
    // taken and continues to its usual receiver.
    const unsigned char B = platform::UnicodeToCp1251(C.unicode());
    if (B >= 32) {
      Inf_->KeyCmd(B);
      Took = true;
    }
  }
  return Took;
}

void QtInfWidget::keyPressEvent(QKeyEvent* E) {
  if (!ForwardKey(E->key(), E->text())) QWidget::keyPressEvent(E);
}

void QtInfWidget::InstallKeyFilter() {
  if (Filtering_ || !qApp) return;
  qApp->installEventFilter(this);
  Filtering_ = true;
}

bool QtInfWidget::eventFilter(QObject* Watched, QEvent* Event) {
  // Keys addressed to the strip itself are left to its own key handler, so they are not forwarded
  // from here as well.
  if (Event->type() == QEvent::KeyPress && Watched != this) {
    auto* K = static_cast<QKeyEvent*>(Event);
    if (ForwardKey(K->key(), K->text())) return true;
  }
  return QWidget::eventFilter(Watched, Event);
}
