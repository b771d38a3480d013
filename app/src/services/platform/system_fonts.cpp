#include "platform/system_fonts.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <optional>

#if MORVANE_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace morvane {

namespace {

struct InstalledFile {
  QString path;
  QStringList families;
};

#if MORVANE_HAS_FONTCONFIG
// The system's font files by file name, read from fontconfig's cache, which the font database
// loads at start anyway.
QHash<QString, InstalledFile> readInstalledFiles() {
  QHash<QString, InstalledFile> files;
  loadFontConfiguration();
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetSystem);
  if (!set) return files;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
      continue;
    const QFileInfo path(QString::fromUtf8(reinterpret_cast<const char*>(file)));
    InstalledFile& entry = files[path.fileName()];
    // Two system folders may hold files of one name: the first one found stands for the name.
    if (entry.path.isEmpty()) entry.path = path.filePath();
    if (entry.path != path.filePath()) continue;
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
    if (!entry.families.contains(name)) entry.families << name;
  }
  return files;
}
#else
QHash<QString, InstalledFile> readInstalledFiles() {
  return {};
}
#endif

// Read once; a caller that comes while another thread reads waits for it.
const QHash<QString, InstalledFile>& installedFiles() {
  static QMutex mutex;
  static std::optional<QHash<QString, InstalledFile>> installed;
  const QMutexLocker lock(&mutex);
  if (!installed) installed = readInstalledFiles();
  return *installed;
}

}  // namespace

void loadFontConfiguration() {
  static QMutex mutex;
  static bool loaded = false;
  const QMutexLocker lock(&mutex);
  if (loaded) return;
#if MORVANE_HAS_FONTCONFIG
  // Fontconfig reads it on first use too, but once on each thread that comes before the first
  // read ends: here those threads wait for it instead.
  FcInit();
#endif
  loaded = true;
}

void loadInstalledFonts() {
  installedFiles();
}

QString matchedFamilyOf(const QString& family) {
#if MORVANE_HAS_FONTCONFIG
  loadFontConfiguration();
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  const QByteArray name = family.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return {};
  QString matched;
  FcChar8* found = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch)
    matched = QString::fromUtf8(reinterpret_cast<const char*>(found));
  FcPatternDestroy(match);
  return matched;
#else
  Q_UNUSED(family);
  return {};
#endif
}

QStringList installedFamiliesOf(const QString& file) {
  const QFileInfo info(file);
  const QHash<QString, InstalledFile>& installed = installedFiles();
  const auto found = installed.constFind(info.fileName());
  if (found == installed.constEnd() || QFileInfo(found->path).size() != info.size()) return {};
  return found->families;
}

}  // namespace morvane
