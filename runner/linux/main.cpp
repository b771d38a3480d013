// The desktop host on Linux: the program `morvane`. Everything else lives in the module.
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>

#include "host_window.h"
#include "main.h"

namespace {

using namespace morvane::host;

Rect rectOf(const QRect& r) {
  return {{r.x(), r.y()}, {r.width(), r.height()}};
}

// The placement of the window's outer edge on the free area of its screen, where the window's
// own frame (title bar and borders) takes `frame` of it.
void apply(QWidget& window, const QRect& area, QSize frame) {
  const Point origin{area.x() + kWindowOrigin.x, area.y() + kWindowOrigin.y};
  const Placement placed = fitWindow(rectOf(area), origin, kWindowSize, kMinimumWindowSize);
  const QSize least = QSize(placed.minimum.width, placed.minimum.height) - frame;
  window.setMinimumSize(least.expandedTo(QSize(1, 1)));
  window.resize(QSize(placed.size.width, placed.size.height) - frame);
  window.move(placed.origin.x, placed.origin.y);
}

// Qt sizes the inside of a window; the system adds its frame only once the window shows. When
// the frame is known, the window is placed again so that its outer edge fits the screen.
class FitWithFrame final : public QObject {
 public:
  FitWithFrame(QWidget& window, QRect area) : QObject(&window), window_(window), area_(area) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
    if (!window_.isVisible()) return false;
    const QSize frame = window_.frameGeometry().size() - window_.size();
    if (frame.isEmpty()) return false;
    window_.removeEventFilter(this);
    if (!area_.contains(window_.frameGeometry())) apply(window_, area_, frame);
    deleteLater();
    return false;
  }

 private:
  QWidget& window_;
  QRect area_;
};

// Qt's logical pixels already follow the screen's DPI, so the host's 96-DPI placement goes in
// as it is, fitted to the free area of the screen.
void placeWindow(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    apply(window, area, QSize(0, 0));
    new FitWithFrame(window, area);
  } else {
    window.setMinimumSize(kMinimumWindowSize.width, kMinimumWindowSize.height);
    window.resize(kWindowSize.width, kWindowSize.height);
    window.move(kWindowOrigin.x, kWindowOrigin.y);
  }

  // Drawn by the build beside the program; a missing icon leaves the system's default.
  const QString icon =
      QCoreApplication::applicationDirPath() + QStringLiteral("/assets/icons/morvane.png");
  if (QFileInfo::exists(icon)) QGuiApplication::setWindowIcon(QIcon(icon));
}

}  // namespace

int main(int argc, char** argv) {
  return morvane::runMorvane(argc, argv, placeWindow);
}
