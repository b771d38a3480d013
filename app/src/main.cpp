#include "main.h"

#include <QApplication>
#include <QLabel>

namespace morvane {

int runMorvane(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Morvane"));
  label.show();
  return app.exec();
}

}  // namespace morvane
