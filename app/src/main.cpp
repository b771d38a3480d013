#include "main.h"

#include <QApplication>
#include <QMessageBox>

#include "app/launch.h"
#include "app/morvane_app.h"

namespace morvane {

namespace {

// Start-up cannot go on: say why in one message, log it, and leave with a failure status.
void failStartup(const QString& reason) {
  qCritical("Morvane could not start: %s", qPrintable(reason));
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Morvane"),
                  QStringLiteral("Morvane could not start."), QMessageBox::Close);
  box.setInformativeText(reason);
  box.exec();
  QCoreApplication::exit(1);
}

}  // namespace

int runMorvane(int argc, char** argv, const std::function<void(QWidget& window)>& place) {
  QApplication application(argc, argv);
  QCoreApplication::setOrganizationName(QString::fromLatin1(kCompanyName));
  QCoreApplication::setApplicationName(QString::fromLatin1(kProductName));
  RunningGame game;
  launchGame(game, StartupEnvironment{}, failStartup, [&place](MorvaneApp& root) {
    if (place) place(root);
  });
  return application.exec();
}

}  // namespace morvane
