#include "platform/qt/QtMsgBox.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "platform/CodePage.h"
#include "platform/MsgBox.h"
#include "platform/qt/FormRegistry.h"
#include "platform/qt/QtFrame.h"

namespace platform {

namespace {

QString ToQt(const std::string& s) { return QString::fromStdString(Cp1251ToUtf8(s)); }

bool IsPlainWindow(const QWidget* W) {
  if (!W || !W->isVisible() || W->isMinimized()) return false;
  const Qt::WindowType T = W->windowType();
  return T == Qt::Window || T == Qt::Dialog || T == Qt::Tool;
}

class TOnTop : public QObject {
 public:
  explicit TOnTop(QDialog& Box) : QObject(&Box), box_(Box) { Box.installEventFilter(this); }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == &box_ && Event->type() == QEvent::Show) {
      Lift();
      // once more after the events of the showing, which may stack other windows anew
      QTimer::singleShot(0, this, [this] { Lift(); });
    }
    return false;
  }

 private:
  void Lift() {
    if (!box_.isVisible()) return;
    KeepOnScreen();
    box_.raise();
    box_.activateWindow();
  }
  // the frame (as the window manager frames the program's windows, before it has framed the box)
  // moved inside the screen's available area where it reaches past it
  void KeepOnScreen() { KeepFrameOnScreen(box_); }
  QDialog& box_;
};

QScreen* ScreenOf(const QWidget* Owner) {
  if (Owner && Owner->screen()) return Owner->screen();
  if (QScreen* S = QGuiApplication::screenAt(QCursor::pos())) return S;
  return QGuiApplication::primaryScreen();
}

// A text taller than the screen leaves room for goes into a scrolling area of its own, so that
// the box with its buttons stays within the screen's available height.
void FitToScreen(QMessageBox& Box) {
  QLabel* Text = Box.findChild<QLabel*>("qt_msgbox_label");
  QDialogButtonBox* Buttons = Box.findChild<QDialogButtonBox*>();
  const QScreen* S = ScreenOf(Box.parentWidget());
  if (!Text || !Buttons || !Box.layout() || !S) return;
  const QRect Avail = S->availableGeometry();
  // as wide as the box lets a text be (the widest a message box takes, less its icon and edges)
  const int Widest = Avail.width() <= 1024 ? Avail.width() : std::min(Avail.width() - 480, 1000);
  const bool Wrapped = Text->wordWrap();
  Text->setWordWrap(false);
  const int TextW = std::clamp(Text->sizeHint().width(), 100, std::max(100, Widest - 140));
  Text->setWordWrap(true);
  const int TextH = Text->heightForWidth(TextW);
  // the window's frame, the edges, the gaps and the row of buttons
  const int Frame = 40, Rest = Buttons->sizeHint().height() + 70;
  const int Room = Avail.height() - Frame - Rest;
  if (TextH <= Room) {
    Text->setWordWrap(Wrapped);
    return;
  }
  auto* Area = new QScrollArea(&Box);
  Area->setObjectName("MsgBoxTextArea");
  Area->setFrameShape(QFrame::NoFrame);
  Area->setWidgetResizable(true);
  Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  delete Box.layout()->replaceWidget(Text, Area);
  Area->setWidget(Text);
  const int Bar = Area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Area);
  Area->setMinimumSize(TextW + Bar + 4, std::max(60, Room));
}

}  // namespace

QWidget* ModalBoxOwner() {
  if (QWidget* W = QApplication::activeModalWidget(); IsPlainWindow(W)) return W;
  if (QWidget* W = QApplication::activeWindow(); IsPlainWindow(W)) return W;
  if (QWidget* F = QApplication::focusWidget(); F && IsPlainWindow(F->window())) return F->window();
  QWidget* Best = nullptr;
  for (QWidget* W : QApplication::topLevelWidgets())
    if (IsPlainWindow(W) && (!Best || W->width() * W->height() > Best->width() * Best->height()))
      Best = W;
  return Best;
}

void KeepOnTopWhenShown(QDialog& Box) {
  // a window of the program kept above the others (a tool window) would cover the box: the box
  // is kept above as well, and shown after it, it stands over it
  if (!Box.isVisible())
    for (const QWidget* W : QApplication::topLevelWidgets())
      if (W != &Box && IsPlainWindow(W) && W->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        Box.setWindowFlag(Qt::WindowStaysOnTopHint);
        break;
      }
  new TOnTop(Box);
}

void InstallQtMsgBoxes() {
  SetMsgBoxHandler([](const std::string& text, const std::string& caption, MsgButtons buttons) {
    QMessageBox box(ModalBoxOwner());
    KeepOnTopWhenShown(box);
    box.setWindowTitle(ToQt(caption));
    box.setText(ToQt(text));
    if (buttons == MsgButtons::YesNoCancel) {
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      FitToScreen(box);
      const TLoopTurn turn;
      const int r = box.exec();
      return r == QMessageBox::Yes ? MsgResult::Yes
             : r == QMessageBox::No ? MsgResult::No
                                    : MsgResult::Cancel;
    }
    if (buttons == MsgButtons::YesNo) {
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      FitToScreen(box);
      const TLoopTurn turn;
      return box.exec() == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
    }
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    FitToScreen(box);
    const TLoopTurn turn;
    box.exec();
    return MsgResult::Ok;
  });
}

}  // namespace platform
