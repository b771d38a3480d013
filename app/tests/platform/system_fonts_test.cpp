#include "platform/system_fonts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ui/fonts.h"

namespace morvane {
namespace {

// A font the build copies from the system's packages, so the system holds it too.
const QString kSystemFont = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

// A file in `folder` under the system font's name, of `size` bytes that are no font at all: the
// database could not read it, so only the system's copy can give it families.
QString unreadableNamesake(const QTemporaryDir& folder, qint64 size) {
  QDir(folder.path()).mkpath(QStringLiteral("assets/fonts"));
  const QString path = folder.filePath(QStringLiteral("assets/fonts/NotoSans-Regular.ttf"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(size, '\0'));
  return path;
}

TEST(SystemFonts_AFileTheSystemHoldsIsKnownByNameAndSize, SameAndOtherSizes) {
  ASSERT_TRUE(QFileInfo::exists(kSystemFont));
  const qint64 size = QFileInfo(kSystemFont).size();
  struct Case {
    const char* name;
    qint64 size;
    QStringList families;
  };
  const Case cases[] = {
      {"the same size: the system's file", size, {QStringLiteral("Noto Sans")}},
      {"another size: a file of its own", size - 1, {}},
  };
  for (const Case& c : cases) {
    QTemporaryDir folder;
    const QString path = unreadableNamesake(folder, c.size);
    EXPECT_EQ(installedFamiliesOf(path), c.families) << c.name;
    // Registering takes the system's families without reading the file, or reads it and
    // fails.
    EXPECT_EQ(registerFonts(AssetBundle(folder.path())), c.families) << c.name;
  }
  EXPECT_TRUE(installedFamiliesOf(QStringLiteral("/nowhere/Unknown-Font.ttf")).isEmpty());
}

}  // namespace
}  // namespace morvane
