#include "platform/qt/QtMsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "platform/CodePage.h"
#include "platform/MsgBox.h"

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
    box_.raise();
    box_.activateWindow();
  }
  QDialog& box_;
};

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

void KeepOnTopWhenShown(QDialog& Box) { new TOnTop(Box); }

void InstallQtMsgBoxes() {
  SetMsgBoxHandler([](const std::string& text, const std::string& caption, MsgButtons buttons) {
    QMessageBox box(ModalBoxOwner());
    KeepOnTopWhenShown(box);
    box.setWindowTitle(ToQt(caption));
    box.setText(ToQt(text));
    if (buttons == MsgButtons::YesNo) {
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      return box.exec() == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
    }
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgResult::Ok;
  });
}

}  // namespace platform
