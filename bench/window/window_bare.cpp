// A bare Qt window of the given size (bench_window_start's reference): the application object,
// one plain widget shown, the event loop.
#include <QApplication>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.resize(argc > 2 ? std::atoi(argv[1]) : 800, argc > 2 ? std::atoi(argv[2]) : 600);
  w.show();
  return app.exec();
}
