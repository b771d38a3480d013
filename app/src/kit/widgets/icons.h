#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace morvane {

// The interface's small line icons, drawn by us so they stay sharp at every scale.
enum class IconKind {
  play,
  map,
  infinity,
  trophy,
  book,
  gear,
  back,
  info,
  star,
  lightbulb,
  lock,
  // The finance panels.
  bank,
  market,
  news,
  realty,
  home,
  work,
  // Actions and status.
  close,
  menu,
  flag,
  calendar,
  wallet,
  chart,
  heart,
  gauge,
  warning,
  check,
  plus,
  minus,
  forward,
  refresh,
  key,
  gavel,
  tune,
  celebration,
  starOutline,
  // Money and how it grows.
  piggyBank,
  creditCard,
  cashMachine,
  trendUp,
  trendDown,
  diamond,
  ribbon,
  graduationCap,
  document,
  candlestick,
  storefront,
  shield,
  thinkingHead,
  // The achievement store: its connection, synced, and signed out.
  cloud,
  cloudDone,
  cloudOff,
  // The game menu.
  gameController,
  logOut
};
// How many kinds there are: the last one's value plus one.
inline constexpr int kIconKindCount = static_cast<int>(IconKind::logOut) + 1;

// The icon in one colour, drawn at whatever size a button asks for.
QIcon paintedIcon(IconKind kind, const QColor& colour);

// The same icon's pixels, as `paintedIcon(kind, colour).pixmap(size, ratio)` gives them, in an
// image: any thread may paint one, so a screen can have its icons drawn while it builds.
QImage paintedIconImage(IconKind kind, const QColor& colour, QSize size, qreal ratio);

}  // namespace morvane
