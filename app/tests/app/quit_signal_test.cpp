// The program itself, ended by a signal while a decision answered since the last month end
// waits to be saved: it must leave at once, with status 0 and the answer on the disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "events/events.h"
#include "finance/valuation.h"
#include "persistence/save_repository.h"
#include "persistence/save_test_support.h"
#include "support/shipped_catalog.h"

namespace morvane {
namespace {

constexpr const char* kLevel = "first_tarnel";

using testing_support::readBytes;
using testing_support::resultOf;

// A port no one listens on now, for the program's screen.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return 0;
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// The program's screen and keyboard, through Qt's VNC platform: the remote framebuffer
// protocol, enough to press keys and look at whole frames.
class RemoteScreen {
 public:
  ~RemoteScreen() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool connect(int port, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
      fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return handshake();
      ::close(fd_);
      fd_ = -1;
      QThread::msleep(100);
    }
    return false;
  }

  // A press and release of the key (an X keysym).
  bool press(std::uint32_t keysym) {
    for (const std::uint8_t down : {1, 0}) {
      std::uint8_t event[8] = {4, down, 0, 0};
      const std::uint32_t key = htonl(keysym);
      std::memcpy(event + 4, &key, 4);
      if (!send(event, sizeof event)) return false;
    }
    return true;
  }

  // The whole screen as it is now, pixel by pixel in the server's format.
  std::optional<std::vector<std::uint32_t>> frame() {
    std::uint8_t request[10] = {3, 0};
    const std::uint16_t fields[] = {0, 0, htons(width_), htons(height_)};
    std::memcpy(request + 2, fields, sizeof fields);
    if (!send(request, sizeof request)) return std::nullopt;
    for (;;) {
      std::uint8_t type = 0;
      if (!receive(&type, 1)) return std::nullopt;
      if (type == 2) continue;  // a bell
      if (type == 3) {          // cut text
        std::uint8_t head[7];
        if (!receive(head, 7)) return std::nullopt;
        std::vector<std::uint8_t> text(ntohl(read32(head + 3)));
        if (!receive(text.data(), text.size())) return std::nullopt;
        continue;
      }
      if (type != 0) return std::nullopt;
      std::uint8_t head[3];
      if (!receive(head, 3)) return std::nullopt;
      const int rectangles = ntohs(read16(head + 1));
      for (int r = 0; r < rectangles; ++r) {
        std::uint8_t rect[12];
        if (!receive(rect, 12)) return std::nullopt;
        const int x = ntohs(read16(rect)), y = ntohs(read16(rect + 2));
        const int w = ntohs(read16(rect + 4)), h = ntohs(read16(rect + 6));
        if (ntohl(read32(rect + 8)) != 0 || x + w > width_ || y + h > height_)
          return std::nullopt;  // only raw rectangles inside the screen
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        if (!receive(pixels.data(), pixels.size() * 4)) return std::nullopt;
        for (int row = 0; row < h; ++row)
          std::memcpy(&screen_[(y + row) * width_ + x], &pixels[row * w], w * 4u);
      }
      return screen_;
    }
  }

 private:
  static std::uint16_t read16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  static std::uint32_t read32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }

  // Qt's server speaks version 3.3, where it names the one security type itself.
  bool handshake() {
    char version[12];
    if (!receive(version, 12) || std::memcmp(version, "RFB 003.00", 10) != 0) return false;
    if (!send("RFB 003.003\n", 12)) return false;
    std::uint8_t security[4];
    const std::uint8_t shared = 1;
    if (!receive(security, 4) || ntohl(read32(security)) != 1 || !send(&shared, 1)) return false;
    std::uint8_t init[24];
    if (!receive(init, 24)) return false;
    width_ = ntohs(read16(init));
    height_ = ntohs(read16(init + 2));
    std::vector<char> name(ntohl(read32(init + 20)));
    if (!receive(name.data(), name.size())) return false;
    screen_.assign(static_cast<std::size_t>(width_) * height_, 0);
    // Whole pixels of 32 bits, sent raw: the server sends nothing until both are set.
    const std::uint8_t format[20] = {0, 0, 0, 0, 32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0};
    const std::uint8_t encodings[8] = {2, 0, 0, 1, 0, 0, 0, 0};
    return send(format, sizeof format) && send(encodings, sizeof encodings);
  }

  bool send(const void* data, std::size_t size) {
    return ::send(fd_, data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
  }
  bool receive(void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t n = ::recv(fd_, at, size, 0);
      if (n <= 0) return false;
      at += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  int fd_ = -1;
  std::uint16_t width_ = 0, height_ = 0;
  std::vector<std::uint32_t> screen_;
};

double changedShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::size_t changed = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) ++changed;
  return a.empty() ? 0 : static_cast<double>(changed) / static_cast<double>(a.size());
}

// A game of the level a few months in, saved as its slot the way the game saves it, with a
// decision waiting that came with the last month end.
SaveGame saveGameWithADecision(const QString& savesRoot) {
  const auto catalog = testing_support::shippedCatalog();
  const GameEngine engine(catalog);
  auto state = std::make_shared<const GameState>(engine.newGame(kLevel, 7));
  std::vector<Command> commands;
  for (int month = 0; month < 3; ++month) {
    const Command endTurn("p1", EndTurn{});
    const CommandResult result = engine.apply(state, endTurn);
    if (!result.accepted()) break;
    state = result.state;
    commands.push_back(endTurn);
  }
  GameState waiting = *state;
  EventEngine::trigger(*catalog, waiting, LevelOfState::levelOf(*catalog, waiting),
                       catalog->events.at("side_gig"), waiting.month);
  const std::string savedAt = "2030-01-01T00:00:00.000Z";
  SaveGame save{waiting, commands, savedAt};
  const SlotMeta meta{kLevel,        waiting.levelId,
                      waiting.month, Valuation::netWorth(waiting, waiting.player()).value(),
                      savedAt,       std::string(nameOf(waiting.status))};
  LocalFileSaveRepository repository(savesRoot);
  repository.save(kLevel, SaveCodec::encode(save), meta).waitForFinished();
  return save;
}

// The program's surroundings: a home of its own, the player's files under `data`, no sound,
// and the given screen.
QProcessEnvironment programEnvironment(const QTemporaryDir& home, const QString& data,
                                       const QString& platform) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  return environment;
}

// The program, started at once and killed when the test leaves it running.
struct LaunchedProgram {
  explicit LaunchedProgram(const QProcessEnvironment& environment,
                           const QString& workingDirectory = {}) {
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(MORVANE_PROGRAM), {});
  }
  ~LaunchedProgram() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;

  QProcess process;
};

// Whether the program holds SIGTERM back or catches it: from then on a signal is its own to
// handle. Before that (the system still loading its libraries) a signal ends any program.
bool handlesSigterm(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  const std::uint64_t bit = std::uint64_t{1} << (SIGTERM - 1);
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("SigBlk:") && !line.startsWith("SigCgt:")) continue;
    if (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) return true;
  }
  return false;
}

// A signal at any moment of start-up, while the fonts and the game are still being loaded on
// workers, ends the program with status 0, never an abort. Each launch is signalled a little
// later than the one before, from the moment the program runs to 0.6 s after.
TEST(Program, EndsCleanlyOnASignalAtAnyMomentOfStartUp) {
  constexpr int kLaunches = 18;
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (int i = 0; i < kLaunches; ++i) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    LaunchedProgram launched(programEnvironment(home, home.filePath(QStringLiteral("data")),
                                                QStringLiteral("offscreen")),
                             home.path());
    QProcess& program = launched.process;
    ASSERT_TRUE(program.waitForStarted(10000));
    // Waiting on the program itself, a millisecond at a time, until it runs.
    QElapsedTimer waited;
    waited.start();
    while (!handlesSigterm(program.processId()) && waited.elapsed() < 20000)
      ASSERT_FALSE(program.waitForFinished(1)) << "ended before it ran";
    ASSERT_TRUE(handlesSigterm(program.processId()));
    const int after = i * 600 / (kLaunches - 1);
    const int signal = signals[i % 3];
    SCOPED_TRACE(testing::Message() << "signal " << signal << " after " << after << " ms");
    if (after > 0) {
      ASSERT_FALSE(program.waitForFinished(after)) << "ended by itself";
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
    ASSERT_TRUE(program.waitForFinished(10000)) << "still running 10 s after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
}

TEST(Program, EndsOnSigtermWithStatusZeroAndTheAnswerSinceTheMonthEndSaved) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString data = home.filePath(QStringLiteral("data"));
  const QString saves = data + QStringLiteral("/Morvane Studio/Morvane/saves");
  const SaveGame before = saveGameWithADecision(saves);
  ASSERT_EQ(before.state.decisions.size(), 1u);
  ASSERT_FALSE(before.commands.empty());

  const int port = freePort();
  ASSERT_NE(port, 0);
  LaunchedProgram launched(
      programEnvironment(home, data, QStringLiteral("vnc:size=1024x768:port=%1").arg(port)));
  QProcess& program = launched.process;
  ASSERT_TRUE(program.waitForStarted(10000));

  RemoteScreen screen;
  ASSERT_TRUE(screen.connect(port, 20000)) << "the program's screen never answered";
  // Waits until what is shown has changed from `from` by at least a fifth (from nothing: at
  // once), then until it has held still for a while (the city moves a little all the time);
  // the frame then.
  const auto nextView = [&](const std::vector<std::uint32_t>& from) {
    QElapsedTimer waited;
    waited.start();
    std::vector<std::uint32_t> last = from;
    bool moved = false;
    int still = 0;
    while (waited.elapsed() < 30000) {
      QThread::msleep(250);
      const auto now = screen.frame();
      if (!now) break;
      moved = moved || from.empty() || changedShare(from, *now) > 0.2;
      still = changedShare(last, *now) < 0.02 ? still + 1 : 0;
      last = *now;
      if (moved && still >= 3) return std::optional(last);
    }
    return std::optional<std::vector<std::uint32_t>>();
  };
  constexpr std::uint32_t kReturn = 0xff0d;

  auto title = nextView(std::vector<std::uint32_t>(1024 * 768, 0));
  ASSERT_TRUE(title) << "no title screen";
  // The slots are listed after the title first shows; Continue joins it then, with the focus.
  QThread::msleep(1000);
  title = nextView({});
  ASSERT_TRUE(title) << "the title never held still";
  ASSERT_TRUE(screen.press(kReturn));  // Continue has the focus
  const auto decision = nextView(*title);
  ASSERT_TRUE(decision) << "the game and its decision never showed";
  ASSERT_TRUE(screen.press(kReturn));  // the decision's first option has the focus
  ASSERT_TRUE(nextView(*decision)) << "the decision never closed";

  QElapsedTimer ending;
  ending.start();
  ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(3000)) << "still running 3 s after SIGTERM";
  std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(ending.elapsed()));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  const SaveGame after = SaveCodec::decode(
      readBytes(saves + QStringLiteral("/slots/first_tarnel/state.json")).toStdString());
  ASSERT_EQ(after.commands.size(), before.commands.size() + 1);
  const Command& answer = after.commands.back();
  ASSERT_TRUE(answer.is<ResolveDecision>()) << answer.type();
  EXPECT_EQ(answer.as<ResolveDecision>().decisionId, before.state.decisions.front().id);
  EXPECT_EQ(after.state.decisions.size(), before.state.decisions.size() - 1);
  EXPECT_EQ(after.state.month, before.state.month) << "no month ended on the way";
}

}  // namespace
}  // namespace morvane
