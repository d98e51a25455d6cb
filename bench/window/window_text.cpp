// A bare Qt window of the given size with one label on it (bench_window_start's bound for text):
// the application object, one plain widget holding a QLabel "Texts", shown, the event loop.
// Against the bare window it bounds any window that draws text: the first text painted reads the
// system's fonts (fontconfig's set-up and font list, the font database, FreeType, HarfBuzz),
// which the bare window never does.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  QLabel label("Texts", &w);
  label.move(8, 8);
  w.resize(argc > 2 ? std::atoi(argv[1]) : 800, argc > 2 ? std::atoi(argv[2]) : 600);
  w.show();
  return app.exec();
}
