#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>
#include <map>
#include <utility>

namespace morvane {

// What the desktop asks of every program's look.
struct DesktopPreferences {
  bool highContrast = false;
  bool reduceMotion = false;

  bool operator==(const DesktopPreferences&) const = default;
};

// Reads the desktop's high-contrast and reduced-motion settings from the settings portal on
// the session bus (org.freedesktop.portal.Settings) and follows their changes. Qt reports
// neither. Both the portal's own keys and the GNOME and KDE keys it passes on are read; a key
// the desktop lacks counts as no preference. Without a bus or a portal the preferences stay at
// their defaults, and nothing is logged: most desktops outside Linux have neither.
//
// Every call is asynchronous: the interface never waits for the bus.
class DesktopPortal : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kService = "org.freedesktop.portal.Desktop";
  static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
  static constexpr const char* kInterface = "org.freedesktop.portal.Settings";

  // Starts reading at once; preferencesChanged follows when an answer changes them.
  explicit DesktopPortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                         QObject* parent = nullptr);

  const DesktopPreferences& preferences() const { return preferences_; }

  // The preferences that the portal's settings give, by namespace and key; a value may arrive
  // wrapped in variants, as the portal's older Read method sends it.
  using Settings = std::map<std::pair<QString, QString>, QVariant>;
  static DesktopPreferences preferencesOf(const Settings& settings);

 Q_SIGNALS:
  void preferencesChanged(const DesktopPreferences& preferences);

 private Q_SLOTS:
  void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  void read(const QString& nameSpace, const QString& key);
  void store(const QString& nameSpace, const QString& key, const QVariant& value);

  QDBusConnection bus_;
  Settings settings_;
  DesktopPreferences preferences_;
};

}  // namespace morvane
