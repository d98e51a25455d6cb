#include "platform/qt/QtHints.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

bool ProgramActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

// Qt's own rule (a hint only in the active window) widened to the program's windows: a window
// always shows hints while the program is active.
class THintsEverywhere : public QObject {
 public:
  explicit THintsEverywhere(QObject* Parent) : QObject(Parent) { setObjectName(kName); }
  static constexpr const char* kName = "HintsInEveryWindow";
  bool eventFilter(QObject* Obj, QEvent* E) override {
    if (E->type() == QEvent::Show && Obj->isWidgetType()) {
      auto* W = static_cast<QWidget*>(Obj);
      if (W->isWindow()) W->setAttribute(Qt::WA_AlwaysShowToolTips, ProgramActive());
    } else if (E->type() == QEvent::ApplicationStateChange && Obj == qApp) {
      SetAll();
    }
    return false;
  }
  static void SetAll() {
    const bool On = ProgramActive();
    for (QWidget* W : QApplication::topLevelWidgets()) W->setAttribute(Qt::WA_AlwaysShowToolTips, On);
  }
};

}  // namespace

void ShowHintsInEveryWindow(QApplication& App) {
  if (App.findChild<QObject*>(THintsEverywhere::kName, Qt::FindDirectChildrenOnly)) return;
  App.installEventFilter(new THintsEverywhere(&App));
  THintsEverywhere::SetAll();
}

}  // namespace platform
