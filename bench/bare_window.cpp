// The reference for the start-up benchmark: a bare Qt Widgets window, built as a program of its
// own so that it loads only what such a window needs. It opens the window at the game's size and
// exits at its first painted frame, printing its resident memory there.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "first_frame.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Morvane")));
  morvane::bench::QuitOnFirstFrame quit;
  window.installEventFilter(&quit);
  window.resize(1280, 800);
  window.show();
  return application.exec();
}
