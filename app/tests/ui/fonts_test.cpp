#include "ui/fonts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtEndian>
#include <mutex>
#include <stdexcept>
#include <string>

#include "ui/theme.h"

namespace morvane {
namespace {

AssetBundle sourceTree() {
  return AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
}

std::string str(const QString& s) {
  return s.toStdString();
}

// Collects the warnings that the code under test logs.
class WarningCapture {
 public:
  WarningCapture() {
    std::lock_guard lock(mutex());
    lines().clear();
    previous_ = qInstallMessageHandler(&handle);
  }
  ~WarningCapture() { qInstallMessageHandler(previous_); }

  QStringList taken() const {
    std::lock_guard lock(mutex());
    return lines();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static QStringList& lines() {
    static QStringList l;
    return l;
  }
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtWarningMsg) return;
    std::lock_guard lock(mutex());
    lines() << message;
  }
  QtMessageHandler previous_;
};

// The copyright notice that a font file carries in its naming table (Windows, English).
QString copyrightRecord(const QString& file) {
  const QRawFont font(file, 12);
  const QByteArray name = font.fontTable("name");
  if (name.size() < 6) return {};
  const auto u16 = [&](qsizetype at) {
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(name.constData() + at));
  };
  const int count = u16(2);
  const int strings = u16(4);
  for (int i = 0; i < count; ++i) {
    const qsizetype rec = 6 + 12 * i;
    if (rec + 12 > name.size()) break;
    if (u16(rec) != 3 || u16(rec + 6) != 0) continue;  // platform, name id
    const int length = u16(rec + 8), offset = u16(rec + 10);
    QString text;
    for (int k = 0; k + 1 < length; k += 2)
      text += QChar(u16(strings + offset + k));
    return text;
  }
  return {};
}

TEST(Fonts_RegisterAddsTheBundledFamilies, RealAssetTree) {
  WarningCapture warnings;
  const QStringList families = registerFonts(sourceTree());
  for (const char* family : {"Fredoka", "Noto Sans Arabic", "Noto Sans Devanagari"}) {
    EXPECT_TRUE(families.contains(QString::fromLatin1(family))) << family;
    EXPECT_TRUE(QFontDatabase::hasFamily(QString::fromLatin1(family))) << family;
  }
  EXPECT_TRUE(warnings.taken().isEmpty()) << str(warnings.taken().join(u'\n'));

  // A second call adds nothing new and reports the same families.
  EXPECT_EQ(registerFonts(sourceTree()), families);

  // The theme's display styles now resolve to Fredoka, in its bold cut when asked.
  const Theme theme = buildTheme(Brightness::light, false);
  EXPECT_EQ(str(QFontInfo(theme.font(TextStyle::displaySmall)).family()), "Fredoka");
  EXPECT_EQ(QFontInfo(theme.font(TextStyle::titleLarge, 700)).weight(), 700);
  EXPECT_NE(str(QFontInfo(theme.font(TextStyle::bodyMedium)).family()), "Fredoka");
}

TEST(Fonts_MissingFilesAreLoggedNotFatal, PartialTree) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("assets/fonts")));
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVANE_SOURCE_DIR "/assets/fonts/Fredoka-Bold.ttf"),
                          root.filePath(QStringLiteral("assets/fonts/Fredoka-Bold.ttf"))));
  QFile junk(root.filePath(QStringLiteral("assets/fonts/Broken.ttf")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a font");
  junk.close();

  WarningCapture warnings;
  const QStringList families = registerFonts(AssetBundle(root.path()));
  EXPECT_EQ(families, QStringList{QStringLiteral("Fredoka")});
  const QString log = warnings.taken().join(u'\n');
  EXPECT_TRUE(log.contains(QStringLiteral("Font missing: assets/fonts/Fredoka-Regular.ttf")))
      << str(log);
  EXPECT_TRUE(log.contains(QStringLiteral("Font missing: assets/fonts/NotoSansArabic-Bold.ttf")))
      << str(log);
  EXPECT_TRUE(log.contains(QStringLiteral("Font not loaded: assets/fonts/Broken.ttf"))) << str(log);

  EXPECT_TRUE(registerFonts(AssetBundle(root.filePath(QStringLiteral("nowhere")))).isEmpty());
}

TEST(FontLicenses_OneEntryPerFontWithItsNoticeAndTheLicenceBody, RealAssetTree) {
  LicenseRegistry registry;
  registerFontLicenses(registry, sourceTree());
  const auto entries = registry.entries();
  ASSERT_EQ(entries.size(), 3u);

  QFile ofl(QStringLiteral(MORVANE_SOURCE_DIR "/assets/fonts/OFL.txt"));
  ASSERT_TRUE(ofl.open(QIODevice::ReadOnly));
  const QString whole = QString::fromUtf8(ofl.readAll());
  const QString body = whole.mid(whole.indexOf(QStringLiteral("This Font Software")));
  ASSERT_TRUE(body.endsWith(QStringLiteral("OTHER DEALINGS IN THE FONT SOFTWARE.\n")));

  struct Case {
    const char* package;
    const char* file;  // whose naming table publishes the notice
  };
  const Case cases[] = {
      {"Fredoka", "Fredoka-Regular.ttf"},
      {"Noto Sans Arabic", "NotoSansArabic-Regular.ttf"},
      {"Noto Sans Devanagari", "NotoSansDevanagari-Regular.ttf"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].package);
    EXPECT_EQ(str(entries[i].package), cases[i].package);
    const QString notice = copyrightRecord(QStringLiteral(MORVANE_SOURCE_DIR "/assets/fonts/") +
                                           QString::fromLatin1(cases[i].file));
    ASSERT_TRUE(notice.startsWith(QStringLiteral("Copyright"))) << str(notice);
    EXPECT_EQ(str(entries[i].text), str(notice + QStringLiteral("\n\n") + body));
    // The other fonts' notices at the head of the file are not part of the body.
    EXPECT_EQ(entries[i].text.count(QStringLiteral("Copyright 20")), 1);
  }
}

TEST(FontLicenses_FileIsReadWhenShownAndItsAbsenceGivesNoEntries, Table) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("assets/fonts")));
  LicenseRegistry registry;
  registerFontLicenses(registry, AssetBundle(root.path()));

  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    std::size_t entries;
    const char* body;
  };
  const Case cases[] = {
      {"missing", nullptr, 0, ""},
      {"no licence text", "Copyright 2020 Someone\n", 0, ""},
      {"licence text after a header",
       "Copyright 2020 Someone\r\n\r\nThis Font Software is free.\r\nThis Font Software again.\r\n",
       3, "This Font Software is free.\r\nThis Font Software again.\r\n"},
      {"nothing before the licence text", "This Font Software", 3, "This Font Software"},
  };
  const QString path = root.filePath(QStringLiteral("assets/fonts/OFL.txt"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path);
    if (c.content) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.content);
    }
    WarningCapture warnings;
    const auto entries = registry.entries();
    ASSERT_EQ(entries.size(), c.entries);
    for (const auto& e : entries)
      EXPECT_TRUE(e.text.endsWith(QStringLiteral("\n\n") + QString::fromUtf8(c.body)))
          << str(e.text);
    if (c.entries == 0) {
      EXPECT_FALSE(warnings.taken().isEmpty());
    }
  }
}

TEST(LicenseRegistry_SourcesAreReadInOrderAndAFailingOneIsSkipped, Table) {
  LicenseRegistry registry;
  int reads = 0;
  registry.addSource([&] {
    ++reads;
    return std::vector<LicenseEntry>{{QStringLiteral("a"), QStringLiteral("A")},
                                     {QStringLiteral("b"), QStringLiteral("B")}};
  });
  registry.addSource([]() -> std::vector<LicenseEntry> { throw std::runtime_error("unreadable"); });
  registry.addSource({});  // an empty source is ignored
  registry.addSource([] {
    return std::vector<LicenseEntry>{{QStringLiteral("c"), QStringLiteral("C")}};
  });
  EXPECT_EQ(reads, 0);  // nothing is read until the licences are shown

  WarningCapture warnings;
  const auto entries = registry.entries();
  const std::vector<LicenseEntry> expected{{QStringLiteral("a"), QStringLiteral("A")},
                                           {QStringLiteral("b"), QStringLiteral("B")},
                                           {QStringLiteral("c"), QStringLiteral("C")}};
  EXPECT_TRUE(entries == expected);
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(warnings.taken().join(u'\n').contains(QStringLiteral("unreadable")));
  registry.entries();
  EXPECT_EQ(reads, 2);  // read afresh each time they are shown
}

}  // namespace
}  // namespace morvane
