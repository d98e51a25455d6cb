// The program without its tabs (bench_window_start's bound): the program's libraries, its memory
// set-up and application object, and the main window's shell form alone (the page control with
// its eighteen captioned sheets left empty, the panel strip), shown at the given size.
#include <QWidget>
#include <cstdlib>

#include "Corvesta/ShellForm.h"
#include "mainwindow/Program.h"
#include "platform/SysInfo.h"
#include "platform/qt/QtCanvas.h"

int main(int argc, char** argv) {
  platform::KeepFreedMemory();
  platform::HeapInLargePages();
  TCvApplication app(argc, argv);
  platform::InstallQtGraphics();
  QWidget w;
  ShellForm shell;
  platform::TFormRegistry registry;
  shell.Build(&w, registry);
  w.resize(argc > 2 ? std::atoi(argv[1]) : 800, argc > 2 ? std::atoi(argv[2]) : 600);
  w.show();
  return app.exec();
}
