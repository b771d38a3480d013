#pragma once

#include <QStringList>

#include "platform/asset_bundle.h"
#include "ui/licenses.h"

namespace morvane {

// Adds the font files that ship in "assets/fonts/" to the application's font database and
// returns the families they brought. Runs on the GUI thread. A missing or unreadable file is
// logged and skipped: the interface then falls back to the system's fonts. A file already
// added is not added twice, and one that the system holds from the same file
// (installedFamiliesOf) is taken from the system.
QStringList registerFonts(const AssetBundle& bundle);

// Makes the font database ready for registerFonts: fontconfig's set-up, the system's
// families and which files the system holds. All of it belongs to the process, so it may run
// on a worker while the GUI thread does other work.
void prepareFontDatabase();

// Registers the licences of the bundled fonts: one entry each for Fredoka, Noto Sans Arabic,
// Noto Sans Devanagari, Noto Sans, Noto Sans CJK and Noto Color Emoji, read from
// "assets/fonts/OFL.txt" when the licences are shown.
// Without that file (or without its licence text) there are no entries.
void registerFontLicenses(LicenseRegistry& registry, AssetBundle bundle);

}  // namespace morvane
