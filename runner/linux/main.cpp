// The desktop host on Linux: the program `morvane`. Everything else lives in the module.
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>

#include "host_window.h"
#include "main.h"

namespace {

// Qt's logical pixels already follow the screen's DPI, so the host's 96-DPI placement goes in
// as it is; only a screen smaller than the window shrinks it, never below the minimum.
void placeWindow(QWidget& window) {
  using namespace morvane::host;
  window.setMinimumSize(kMinimumWindowSize.width, kMinimumWindowSize.height);
  QSize size(kWindowSize.width, kWindowSize.height);
  QPoint origin(kWindowOrigin.x, kWindowOrigin.y);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    origin += area.topLeft();
    const QSize room = area.size() - QSize(2 * kWindowOrigin.x, 2 * kWindowOrigin.y);
    size = size.boundedTo(room).expandedTo(window.minimumSize());
  }
  window.resize(size);
  window.move(origin);

  // Drawn by the build beside the program; a missing icon leaves the system's default.
  const QString icon =
      QCoreApplication::applicationDirPath() + QStringLiteral("/assets/icons/morvane.png");
  if (QFileInfo::exists(icon)) QGuiApplication::setWindowIcon(QIcon(icon));
}

}  // namespace

int main(int argc, char** argv) {
  return morvane::runMorvane(argc, argv, placeWindow);
}
