// Preloaded into a Qt program by bench_window_start: at the application object's construction
// it watches for the first paint of a widget; once that paint's cycle has ended it prints
// "first-paint <CLOCK_MONOTONIC ns> <width> <height> <window class>" and leaves the event loop.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class TFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* Obj, QEvent* E) override {
    if (!seen_ && E->type() == QEvent::Paint && Obj->isWidgetType()) {
      seen_ = true;
      QWidget* w = static_cast<QWidget*>(Obj)->window();
      // after the rest of this paint cycle (the window's other widgets, the flush)
      QMetaObject::invokeMethod(
          qApp,
          [w] {
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            std::printf("first-paint %lld %d %d %s\n",
                        static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec, w->width(),
                        w->height(), w->metaObject()->className());
            std::fflush(stdout);
            QCoreApplication::exit(0);
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool seen_ = false;
};

void Install() { qApp->installEventFilter(new TFirstPaint()); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
