#include "main.h"

#include <QApplication>
#include <QMessageBox>
#include <QtGlobal>
#include <memory>

#include "app/async.h"
#include "app/morvane_app.h"
#include "app/startup.h"
#include "persistence/prefs_store.h"
#include "state/app_context.h"
#include "ui/fonts.h"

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

int runMorvane(int argc, char** argv) {
  QApplication application(argc, argv);
  QCoreApplication::setOrganizationName(QString::fromLatin1(kCompanyName));
  QCoreApplication::setApplicationName(QString::fromLatin1(kProductName));

  StartupEnvironment environment;
  registerFonts(environment.bundle);
  registerFontLicenses(*environment.licenses, environment.bundle);

  std::unique_ptr<AppContext> context;
  std::unique_ptr<MorvaneApp> root;
  loadServicesInBackground(environment)
      .then(&application,
            [&](LoadedServices services) {
              for (const QString& notice : services.notices)
                qWarning("%s", qPrintable(notice));
              context = makeAppContext(std::move(services), environment);
              root = std::make_unique<MorvaneApp>(*context);
              root->resize(1280, 800);
              root->show();
            })
      .onFailed(&application, [](const QException& e) { failStartup(failureMessage(e)); });

  const int status = application.exec();
  root.reset();
  if (context) context->prefs().waitForWrites();
  context.reset();
  return status;
}

}  // namespace morvane
