#pragma once

#include <QString>
#include <QStringList>

namespace morvane {

// The families that the system's font configuration already holds from a file of the same name
// and size as `file`, which is then the same file: adding it again would only make the font
// database read it once more (a CJK collection takes tens of milliseconds per start). Empty when
// the system holds no such file, or where there is no system font configuration to ask.
QStringList installedFamiliesOf(const QString& file);

// Reads the system's font configuration: the slow part (a few milliseconds) of the first use of
// fonts, which needs no application object. Done once per process, from any thread; a call
// while another thread reads waits for it.
void loadFontConfiguration();

// Reads which files the system's font configuration holds, the list installedFamiliesOf answers
// from. Done once per process, from any thread; a call while another thread reads waits for it.
void loadInstalledFonts();

// The installed family the system's font configuration picks for `family`: an alias such as
// "Sans Serif" gives the family it stands for. It opens no font and leaves the font database
// alone, so other threads measuring text do not wait for it. Empty where there is no system
// font configuration to ask, or it picks nothing.
QString matchedFamilyOf(const QString& family);

}  // namespace morvane
