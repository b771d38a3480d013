/*
 * Tests how the desktop's contrast and motion settings become preferences, first from ready-made
 * tables of settings, then over D-Bus against a fake settings service. The bus tests start their
 * own daemon and give server and client separate named connections to it, so calls and signals
 * really cross the bus. Answers and signals come in through the event loop, which is why the tests
 * wait for a state instead of checking it straight after a call. To show that a change was
 * ignored, a second listener on the client's connection tells when its signal has arrived.
 */
#include "platform/desktop_portal.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QProcess>
#include <QStringList>
#include <map>
#include <memory>

#include "support/queued_work.h"
#include "support/test_app.h"
#include "support/warning_log.h"

namespace morvane {

// The desktop's settings portal, as a desktop serves it: Read answers with the value wrapped
// in one variant more than the setting, and an unknown key is an error.
class FakeSettingsPortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  // Keyed by namespace and key. Filling it directly sets a starting state without a signal, while
  // change() also announces the value.
  std::map<std::pair<QString, QString>, QVariant> values;

  void change(const QString& nameSpace, const QString& key, const QVariant& value) {
    // Stored before the signal goes out, so a client that answers the signal with a new Read gets
    // the new value.
    values[{nameSpace, key}] = value;
    Q_EMIT SettingChanged(nameSpace, key, QDBusVariant(value));
  }

 public Q_SLOTS:
  QDBusVariant Read(const QString& nameSpace, const QString& key) {
    const auto found = values.find({nameSpace, key});
    if (found == values.end()) {
      // Once an error reply is sent, Qt D-Bus ignores the slot's return value, so the empty
      // variant below never reaches the caller.
      sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                     QStringLiteral("Requested setting not found"));
      return {};
    }
    // The return type is one variant layer and the value inside it another, so the client has to
    // unwrap twice. The signal above carries a single layer.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(found->second)));
  }

 Q_SIGNALS:
  void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
};

// Hears the portal's changes on the client's own connection: a change heard here has been
// handed to the client too, at worst as work queued beside this.
class SettingHeard : public QObject {
  Q_OBJECT

 public:
  QStringList keys;

 public Q_SLOTS:
  void heard(const QString&, const QString& key, const QDBusVariant&) { keys.push_back(key); }
};

namespace {

using testing_support::waitUntil;

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kKde = QStringLiteral("org.kde.kdeglobals.KDE");

// Adds one variant layer, so the cases below can give a setting bare, wrapped once as a signal has
// it, or wrapped twice as Read has it.
QVariant wrapped(const QVariant& value) {
  return QVariant::fromValue(QDBusVariant(value));
}

TEST(DesktopPortal, PreferencesFromThePortalsAndTheDesktopsKeys) {
  using Settings = DesktopPortal::Settings;
  struct Case {
    const char* name;
    Settings settings;
    DesktopPreferences expected;
  };
  // The values keep the type each source uses: unsigned numbers for the portal, booleans for GNOME
  // and a floating-point factor for KDE. Only a factor of zero counts as less motion; 0.5 merely
  // shortens the animations and leaves the preference off.
  const Case cases[] = {
      {"nothing known", {}, {false, false}},
      {"portal asks for contrast",
       {{{kAppearance, QStringLiteral("contrast")}, QVariant(1u)}},
       {true, false}},
      {"portal without preference",
       {{{kAppearance, QStringLiteral("contrast")}, QVariant(0u)}},
       {false, false}},
      {"GNOME's high contrast, wrapped twice as Read sends it",
       {{{kGnomeA11y, QStringLiteral("high-contrast")}, wrapped(wrapped(true))}},
       {true, false}},
      {"portal asks for less motion",
       {{{kAppearance, QStringLiteral("reduced-motion")}, wrapped(1u)}},
       {false, true}},
      // GNOME's switch is the other way round: animations off asks for less motion.
      {"GNOME without animations",
       {{{kGnome, QStringLiteral("enable-animations")}, false}},
       {false, true}},
      {"GNOME with animations", {{{kGnome, QStringLiteral("enable-animations")}, true}}, {}},
      {"KDE's animations at no length",
       {{{kKde, QStringLiteral("AnimationDurationFactor")}, 0.0}},
       {false, true}},
      {"KDE's animations at half length",
       {{{kKde, QStringLiteral("AnimationDurationFactor")}, 0.5}},
       {false, false}},
      // Either source asking is enough; a desktop's "no" does not undo the portal's "yes".
      {"portal yes, GNOME no",
       {{{kAppearance, QStringLiteral("contrast")}, 1u},
        {{kGnomeA11y, QStringLiteral("high-contrast")}, false},
        {{kGnome, QStringLiteral("enable-animations")}, true}},
       {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DesktopPreferences got = DesktopPortal::preferencesOf(c.settings);
    // Compared field by field, so a failure tells which of the two preferences is wrong.
    EXPECT_EQ(got.highContrast, c.expected.highContrast);
    EXPECT_EQ(got.reduceMotion, c.expected.reduceMotion);
  }
}

// A private session bus of its own, so no test sees the desktop it runs on.
class PrivateBus {
 public:
  PrivateBus() {
    // Without forking, the daemon stays the direct child of this process, so the destructor's kill
    // reaches it. It prints its address to descriptor 1, its standard output, where the
    // constructor reads it.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    // When the daemon cannot start, the address stays empty. A constructor cannot return a
    // failure, so each test asserts on the address before it connects.
    if (!daemon_.waitForStarted(5000)) return;
    waitUntil([this] { return daemon_.canReadLine(); }, 5000);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    // Qt keeps named connections for the whole process, so they have to be dropped by name. They
    // go before the daemon does, while the bus is still there.
    for (const QString& name : names_)
      QDBusConnection::disconnectFromBus(name);
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }

  const QString& address() const { return address_; }
  QDBusConnection connect(const QString& name) {
    // The name must be new to the process: for a name already in use, connectToBus returns the
    // existing connection, whatever the address.
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

TEST(DesktopPortal, ReadsThePortalOnTheBusAndFollowsItsChanges) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon (scripts/install_deps.sh installs it)";

  FakeSettingsPortal fake;
  // The starting state asks for contrast and leaves animations on, so the first answers should
  // change one preference only.
  fake.values[{kAppearance, QStringLiteral("contrast")}] = 1u;
  fake.values[{kGnome, QStringLiteral("enable-animations")}] = true;
  QDBusConnection server = bus.connect(QStringLiteral("portal-server"));
  // The service and its object are registered before the client exists, so the client's first
  // reads already find someone to answer them.
  ASSERT_TRUE(server.registerService(QString::fromLatin1(DesktopPortal::kService)));
  ASSERT_TRUE(
      server.registerObject(QString::fromLatin1(DesktopPortal::kPath), &fake,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));

  // Declared ahead of the portal, so it is in place while the portal is built and is destroyed
  // after it.
  testing_support::WarningLog warnings;
  DesktopPortal portal(bus.connect(QStringLiteral("portal-client")));
  std::vector<DesktopPreferences> seen;
  QObject::connect(&portal, &DesktopPortal::preferencesChanged,
                   [&](const DesktopPreferences& p) { seen.push_back(p); });
  // The answers need the event loop, which has not run since the portal was made, so the defaults
  // still stand and the handler above is connected in time for the first change.
  EXPECT_FALSE(portal.preferences().highContrast) << "nothing is known before the answers";
  ASSERT_TRUE(waitUntil([&] { return portal.preferences().highContrast; }));
  EXPECT_FALSE(portal.preferences().reduceMotion);

  // The desktop turns its animations off, then its contrast back to normal.
  fake.change(kGnome, QStringLiteral("enable-animations"), false);
  ASSERT_TRUE(waitUntil([&] { return portal.preferences().reduceMotion; }));
  fake.change(kAppearance, QStringLiteral("contrast"), 0u);
  ASSERT_TRUE(waitUntil([&] { return !portal.preferences().highContrast; }));
  EXPECT_TRUE(portal.preferences().reduceMotion);
  // A key that says nothing about the look changes nothing and is not announced.
  SettingHeard heard;
  // Looking the connection up by name gives the very one the portal uses. The argument types in
  // SLOT must match those of heard(), since Qt compares them as text at run time.
  ASSERT_TRUE(QDBusConnection(QStringLiteral("portal-client"))
                  .connect(QString::fromLatin1(DesktopPortal::kService),
                           QString::fromLatin1(DesktopPortal::kPath),
                           QString::fromLatin1(DesktopPortal::kInterface),
                           QStringLiteral("SettingChanged"), &heard,
                           SLOT(heard(QString, QString, QDBusVariant))));
  const std::size_t before = seen.size();
  fake.change(kAppearance, QStringLiteral("accent-color"), 3u);
  // Waiting for silence proves nothing by itself. Once this listener has the key, the portal has
  // been handed the same signal, and after the queued work has run too, an unchanged count means
  // that the key was ignored.
  ASSERT_TRUE(waitUntil([&] { return heard.keys.contains(QStringLiteral("accent-color")); }));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_EQ(seen.size(), before);

  // One entry for each real change: contrast on from the first answers, then less motion, then
  // contrast off. The starting value for the animations agrees with the default and adds no entry.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE((seen[0] == DesktopPreferences{true, false}));
  EXPECT_TRUE((seen[1] == DesktopPreferences{true, true}));
  EXPECT_TRUE((seen[2] == DesktopPreferences{false, true}));
  EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join(u'\n').toStdString();
}

TEST(DesktopPortal, WithoutAPortalOrABusThePreferencesStayAtTheirDefaults) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty());
  testing_support::WarningLog warnings;
  // This client has a working bus on which nobody owns the portal's name, while the next one has
  // no bus at all. Both must end at the defaults.
  DesktopPortal noPortal(bus.connect(QStringLiteral("lonely-client")));
  DesktopPortal noBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                    QStringLiteral("no-bus")));
  // Every read has had its answer, an error, once its watcher is gone.
  ASSERT_TRUE(waitUntil([&] {
    return noPortal.findChildren<QDBusPendingCallWatcher*>().isEmpty() &&
           noBus.findChildren<QDBusPendingCallWatcher*>().isEmpty();
  }));
  EXPECT_TRUE((noPortal.preferences() == DesktopPreferences{}));
  EXPECT_TRUE((noBus.preferences() == DesktopPreferences{}));
  // A desktop without a portal is an ordinary case, so it must not leave warnings in the log.
  EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join(u'\n').toStdString();
  // This connection was not made through PrivateBus, whose destructor therefore does not know its
  // name.
  QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

}  // namespace
}  // namespace morvane

#include "desktop_portal_test.moc"
