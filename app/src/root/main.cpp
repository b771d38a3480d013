#include "main.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "app/launch.h"
#include "app/month_end_probe.h"
#include "app/morvane_app.h"
#include "context/app_context.h"
#include "persistence/save_repository.h"
#include "platform/futures.h"
#include "state/session.h"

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

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the signal handler, read by the event loop.
int signalPipe[2] = {-1, -1};

sigset_t quitSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kQuitSignals)
    sigaddset(&set, signal);
  return set;
}

void onQuitSignal(int signal) {
  const int saved = errno;
  const char number = static_cast<char>(signal);
  // A full pipe already holds a request to quit: nothing is lost by dropping this one.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
  errno = saved;
}

// SIGTERM, SIGINT and SIGHUP (a logout, a kill, Ctrl+C) end the program as closing its window
// does: the running game is saved, every write finishes, and the program leaves with status
// 0. The handler only wakes the event loop, which does the work; a failed save is logged and
// the program leaves all the same, since nobody is there to be told.
class QuitOnSignals final : public QObject {
 public:
  explicit QuitOnSignals(RunningGame& game) : game_(game) {
    // A signal that came while the handler was not yet there waits, blocked since the start,
    // and is delivered as soon as it is.
    const sigset_t set = quitSignals();
    const auto unblock = qScopeGuard([&set] { ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr); });
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      qWarning("Signals will end the game without saving it: no pipe (%s)", strerror(errno));
      return;
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { quit(); });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals)
      ::sigaction(signal, &action, nullptr);
  }

  ~QuitOnSignals() override {
    if (!notifier_) return;
    for (const int signal : kQuitSignals)
      ::signal(signal, SIG_DFL);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
  }

  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

 private:
  void quit() {
    char number = 0;
    while (::read(signalPipe[0], &number, 1) > 0) {
    }
    if (quitting_) return;
    quitting_ = true;
    qInfo("Morvane ends on signal %d", static_cast<int>(static_cast<unsigned char>(number)));
    AppContext* context = game_.context.get();
    // Nothing read now would be shown, and a long read would hold up the last save.
    if (context) context->saveRepository().stopReadingSlots();
    if (!context || !context->session().get()) return QCoreApplication::exit(0);
    context->session().save();
    whenFinished<void>(context->session().closeAndFlush(), this,
                       [](const QFuture<void>&) { QCoreApplication::exit(0); });
  }

  RunningGame& game_;
  QSocketNotifier* notifier_ = nullptr;
  bool quitting_ = false;
};

}  // namespace

int runMorvane(int argc, char** argv, const std::function<void(QWidget& window)>& place) {
  // Until the handler is in place, a quit signal waits rather than killing the program half
  // set up; threads started meanwhile inherit the mask and leave the signal to this one.
  const sigset_t signals = quitSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  QApplication application(argc, argv);
  QCoreApplication::setOrganizationName(QString::fromLatin1(kCompanyName));
  QCoreApplication::setApplicationName(QString::fromLatin1(kProductName));
  RunningGame game;
  const QuitOnSignals quitOnSignals(game);
  launchGame(game, StartupEnvironment{}, failStartup, [&place, &game](MorvaneApp& root) {
    MonthEndProbe::fromEnvironment(*game.context, &root);
    if (place) place(root);
  });
  return application.exec();
}

}  // namespace morvane
