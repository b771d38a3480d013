#include "platform/desktop_portal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <array>

namespace morvane {

namespace {

struct Key {
  const char* nameSpace;
  const char* key;
};

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kKde = QStringLiteral("org.kde.kdeglobals.KDE");

// The portal's own keys first; the desktops' keys for what older portals do not carry.
constexpr std::array<Key, 5> kKeys{{
    {"org.freedesktop.appearance", "contrast"},
    {"org.freedesktop.appearance", "reduced-motion"},
    {"org.gnome.desktop.a11y.interface", "high-contrast"},
    {"org.gnome.desktop.interface", "enable-animations"},
    {"org.kde.kdeglobals.KDE", "AnimationDurationFactor"},
}};

// The portal's Read wraps the setting's value in one variant more than ReadOne does.
QVariant unwrapped(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>())
    value = qvariant_cast<QDBusVariant>(value).variant();
  return value;
}

const QVariant* find(const DesktopPortal::Settings& settings, const QString& nameSpace,
                     const char* key) {
  const auto found = settings.find({nameSpace, QString::fromLatin1(key)});
  return found == settings.end() ? nullptr : &found->second;
}

}  // namespace

DesktopPortal::DesktopPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  if (!bus_.isConnected()) return;
  // The slot's argument type is found by its name, which only a registered type has.
  qRegisterMetaType<QDBusVariant>();
  // Any sender: naming the portal's service would have the bus look up its owner first, and a
  // change sent before that answer would be lost.
  bus_.connect(QString(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
               QStringLiteral("SettingChanged"), this,
               SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  for (const Key& k : kKeys)
    read(QString::fromLatin1(k.nameSpace), QString::fromLatin1(k.key));
}

DesktopPreferences DesktopPortal::preferencesOf(const Settings& settings) {
  DesktopPreferences p;
  // The portal's contrast and reduced-motion: 1 asks for more contrast, less motion.
  if (const QVariant* v = find(settings, kAppearance, "contrast"))
    p.highContrast = unwrapped(*v).toUInt() == 1;
  if (const QVariant* v = find(settings, kGnomeA11y, "high-contrast"))
    p.highContrast = p.highContrast || unwrapped(*v).toBool();
  if (const QVariant* v = find(settings, kAppearance, "reduced-motion"))
    p.reduceMotion = unwrapped(*v).toUInt() == 1;
  if (const QVariant* v = find(settings, kGnomeInterface, "enable-animations")) {
    const QVariant on = unwrapped(*v);
    p.reduceMotion = p.reduceMotion || (on.isValid() && !on.toBool());
  }
  if (const QVariant* v = find(settings, kKde, "AnimationDurationFactor")) {
    bool ok = false;
    const double factor = unwrapped(*v).toDouble(&ok);
    p.reduceMotion = p.reduceMotion || (ok && factor <= 0);
  }
  return p;
}

void DesktopPortal::read(const QString& nameSpace, const QString& key) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), QStringLiteral("Read"));
  call << nameSpace << key;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, nameSpace, key](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *finished;
            // A key this desktop does not have, or no portal at all: no preference.
            if (reply.isError()) return;
            store(nameSpace, key, reply.value().variant());
          });
}

void DesktopPortal::onSettingChanged(const QString& nameSpace, const QString& key,
                                     const QDBusVariant& value) {
  for (const Key& k : kKeys)
    if (nameSpace == QLatin1String(k.nameSpace) && key == QLatin1String(k.key))
      store(nameSpace, key, value.variant());
}

void DesktopPortal::store(const QString& nameSpace, const QString& key, const QVariant& value) {
  settings_[{nameSpace, key}] = value;
  const DesktopPreferences next = preferencesOf(settings_);
  if (next == preferences_) return;
  preferences_ = next;
  Q_EMIT preferencesChanged(preferences_);
}

}  // namespace morvane
