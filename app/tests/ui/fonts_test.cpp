#include "ui/fonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/system_fonts.h"
#include "support/fake_clock.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"

namespace morvane {
namespace {

AssetBundle sourceTree() {
  return AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
}

// The program's asset tree, as the build lays it out beside the program: the source tree's
// fonts and those copied from Debian's packages.
AssetBundle builtTree() {
  return AssetBundle(QStringLiteral(MORVANE_BUILT_ASSETS));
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

TEST(Fonts_RegisterAddsThePackagedFamilies, BuiltAssetTree) {
  WarningCapture warnings;
  const QStringList families = registerFonts(builtTree());
  for (const char* family :
       {"Fredoka", "Noto Sans Arabic", "Noto Sans Devanagari", "Noto Sans", "Noto Sans CJK JP",
        "Noto Sans CJK SC", "Noto Sans CJK KR", "Noto Color Emoji"}) {
    EXPECT_TRUE(families.contains(QString::fromLatin1(family))) << family;
    EXPECT_TRUE(QFontDatabase::hasFamily(QString::fromLatin1(family))) << family;
  }
  EXPECT_TRUE(warnings.taken().isEmpty()) << str(warnings.taken().join(u'\n'));

  // The packaged files are the system's own: a file of the same name and size is taken as the
  // system's copy and not read again, one of another size is a file of its own. The files here
  // are zeros, which the database could not read, so only the system's copy gives families.
  const QString systemCopy = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  ASSERT_TRUE(QFileInfo::exists(systemCopy));
  const qint64 size = QFileInfo(systemCopy).size();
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
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("assets/fonts")));
    const QString path = root.filePath(QStringLiteral("assets/fonts/NotoSans-Regular.ttf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(c.size, '\0'));
    file.close();
    EXPECT_EQ(installedFamiliesOf(path), c.families) << c.name;
    if (!c.families.isEmpty()) {
      EXPECT_EQ(registerFonts(AssetBundle(root.path())), c.families) << c.name;
    }
  }
}

// The body text's family is found from the system's configuration without opening a font; it
// must be the family the font database itself would open for the same name: an alias, an
// installed family, and a family nobody has.
TEST(Fonts_MatchedFamilyIsTheOneTheFontDatabaseOpens, SystemFonts) {
  for (const char* name :
       {"Sans Serif", "sans-serif", "Noto Sans", "DejaVu Sans", "No Such Face"}) {
    const QString family = QString::fromLatin1(name);
    const QString matched = matchedFamilyOf(family);
    EXPECT_FALSE(matched.isEmpty()) << name;
    EXPECT_EQ(str(matched), str(QFontInfo(QFont(family)).family())) << name;
  }
}

// Every string of a JSON file, keys beginning with "@" (a message's description) left out.
void collectStrings(const QJsonValue& value, QStringList& out) {
  if (value.isString()) {
    out << value.toString();
  } else if (value.isArray()) {
    for (const QJsonValue& item : value.toArray())
      collectStrings(item, out);
  } else if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
      if (!it.key().startsWith(u'@')) collectStrings(it.value(), out);
  }
}

// The texts a player can meet: the messages of all eleven languages and every text of the
// content with its translations, by file.
std::map<QString, QStringList> gameTexts() {
  std::map<QString, QStringList> texts;
  for (const char* folder : {"l10n/messages", "packages/game_content/assets/content"}) {
    QDirIterator files(QStringLiteral(MORVANE_SOURCE_DIR "/") + QString::fromLatin1(folder),
                       {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      QStringList strings;
      collectStrings(QJsonDocument::fromJson(file.readAll()).object(), strings);
      texts[QDir(QStringLiteral(MORVANE_SOURCE_DIR)).relativeFilePath(path)] = strings;
    }
  }
  return texts;
}

// Characters drawn as nothing: spaces, line breaks, joiners, direction and variation marks.
bool drawsNothing(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Separator_Space || category == QChar::Separator_Line ||
         category == QChar::Separator_Paragraph || category == QChar::Other_Control ||
         category == QChar::Other_Format || (c >= 0xFE00 && c <= 0xFE0F);
}

// The shipped fonts alone cover every character, whatever the system has; and laid out in the
// theme's fonts, as the game draws them, no text falls back to the missing-glyph box.
TEST(Fonts_EveryMessageAndContentTextHasItsGlyphs, BuiltAssetTree) {
  registerFonts(builtTree());
  const std::map<QString, QStringList> texts = gameTexts();
  ASSERT_GE(texts.size(), 11u + 15u) << "the messages and the content files";
  for (const char* language : {"ar", "de", "en", "es", "fr", "hi", "ja", "ko", "ru", "ur", "zh"})
    ASSERT_TRUE(texts.contains(QStringLiteral("l10n/messages/") + QString::fromLatin1(language) +
                               QStringLiteral(".json")))
        << language;

  std::vector<QRawFont> shipped;
  QDirIterator files(QStringLiteral(MORVANE_BUILT_ASSETS "/assets/fonts"),
                     {QStringLiteral("*.ttf"), QStringLiteral("*.ttc")}, QDir::Files);
  while (files.hasNext())
    shipped.emplace_back(files.next(), 16);
  ASSERT_GE(shipped.size(), 13u);
  std::map<char32_t, QString> uncovered;  // by character: a text that has it
  std::set<char32_t> seen;
  for (const auto& [file, strings] : texts)
    for (const QString& text : strings)
      for (const char32_t c : text.toUcs4()) {
        if (drawsNothing(c) || !seen.insert(c).second) continue;
        const bool covered = std::any_of(shipped.begin(), shipped.end(), [c](const QRawFont& f) {
          return f.supportsCharacter(static_cast<uint>(c));
        });
        if (!covered) uncovered[c] = file + QStringLiteral(": ") + text;
      }
  for (const auto& [c, where] : uncovered)
    ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " in " << str(where);
  EXPECT_GT(seen.size(), 2000u) << "Latin, Cyrillic, Arabic, Devanagari and CJK texts";

  const Theme theme = buildTheme(Brightness::light, false);
  for (const TextStyle style : {TextStyle::bodyMedium, TextStyle::titleMedium}) {
    const QFont font = theme.font(style);
    int missing = 0;
    for (const auto& [file, strings] : texts)
      for (QString text : strings) {
        text.replace(u'\n', u' ');
        QTextLayout layout(text, font);
        layout.beginLayout();
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
          if (run.glyphIndexes().contains(0) && ++missing <= 10)
            ADD_FAILURE() << "a missing glyph in " << str(run.rawFont().familyName()) << ", "
                          << str(file) << ": " << str(text);
      }
    EXPECT_EQ(missing, 0);
  }
}

// The families that draw a text in a font, and the height of its one line.
struct LaidOut {
  QStringList families;
  bool missingGlyph = false;
  double lineHeight = 0;
};

LaidOut laidOut(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  LaidOut result;
  result.lineHeight = line.height();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    if (!result.families.contains(run.rawFont().familyName()))
      result.families << run.rawFont().familyName();
    result.missingGlyph = result.missingGlyph || run.glyphIndexes().contains(0);
  }
  return result;
}

// The desktop's family may be an alias ("Sans Serif") that a list of families skips; the line
// height of Latin text must still come from a Latin face, not from the Arabic fallback, whose
// lines are half as tall again. Each script keeps its own face.
TEST(Fonts_LatinLinesTakeTheirHeightFromALatinFace, BuiltAssetTree) {
  registerFonts(builtTree());
  const Theme theme = buildTheme(Brightness::light, false);
  for (const TextStyle style :
       {TextStyle::bodyMedium, TextStyle::bodySmall, TextStyle::labelLarge}) {
    const QFont font = theme.font(style);
    SCOPED_TRACE(font.pixelSize());
    const QString family = QFontInfo(font).family();
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin))
        << str(family);
    for (const char* script : {"Noto Sans Arabic", "Noto Sans Devanagari", "Noto Sans CJK JP"})
      EXPECT_NE(str(family), script) << "sets the line height";
    const int height = QFontMetrics(font).height();
    EXPECT_GE(height, font.pixelSize()) << str(family);
    EXPECT_LE(height, font.pixelSize() * 3 / 2) << str(family);
  }

  struct Case {
    const char* text;
    const char* family;  // that draws the script; nullptr: the Latin face alone
    double lineHeight;   // at most, in body-medium heights
  };
  const Case cases[] = {
      {"Take-home pay: 2,620.00 (12%)", nullptr, 1.1},
      {"\u0635\u0627\u0641\u064A \u0627\u0644\u0631\u0627\u062A\u0628 2,620.00", "Noto Sans Arabic",
       1.7},
      {"\u624B\u53D6\u308A\u7D66\u4E0E 2,620.00", "Noto Sans CJK JP", 1.2},
      {"\u0936\u0941\u0926\u094D\u0927 \u0935\u0947\u0924\u0928", "Noto Sans Devanagari", 1.2},
      {"\U0001F4A1 Tip", "Noto Color Emoji", 1.5},
  };
  const QFont body = theme.font(TextStyle::bodyMedium);
  const double bodyHeight = QFontMetrics(body).height();
  const QString latin = QFontInfo(body).family();
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(str(text));
    const LaidOut out = laidOut(text, body);
    EXPECT_FALSE(out.missingGlyph);
    if (c.family)
      EXPECT_TRUE(out.families.contains(QString::fromLatin1(c.family)))
          << str(out.families.join(u','));
    else
      EXPECT_EQ(str(out.families.join(u',')), str(latin));
    EXPECT_LE(out.lineHeight, bodyHeight * c.lineHeight);
  }
}

// The lesson's hint shows a light bulb; it must be the colour emoji, not an empty box.
TEST(Fonts_TheHintsLightBulbIsTheColourEmoji, BuiltAssetTree) {
  registerFonts(builtTree());
  const Theme theme = buildTheme(Brightness::light, false);
  const QFont appFont = QApplication::font();
  QApplication::setFont(theme.font(TextStyle::bodyMedium));
  QWidget window;
  window.resize(600, 300);
  testing_support::FakeClock clock;
  OverlayHost host(&window, clock);
  window.show();
  const QString bulb = QStringLiteral(u"\U0001F4A1");
  host.showMessage(bulb + QStringLiteral(" Compound interest grows on itself."));
  auto* label = window.findChild<QLabel*>(QStringLiteral("overlay.message"));
  ASSERT_TRUE(label);

  QTextLayout layout(bulb, label->font());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  ASSERT_EQ(runs.size(), 1);
  EXPECT_EQ(str(runs.front().rawFont().familyName()), "Noto Color Emoji");
  EXPECT_FALSE(runs.front().glyphIndexes().contains(0));

  // Drawn in colour: the bulb's yellow, which no text colour of the toast has.
  const QImage image = label->grab().toImage();
  int yellow = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = QColor::fromRgb(image.pixel(x, y));
      if (c.red() > 200 && c.green() > 150 && c.blue() < 120) ++yellow;
    }
  EXPECT_GE(yellow, 20);
  QApplication::setFont(appFont);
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
  ASSERT_EQ(entries.size(), 6u);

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
      {"Noto Sans", "NotoSans-Regular.ttf"},
      {"Noto Sans CJK", "NotoSansCJK-Regular.ttc"},
      {"Noto Color Emoji", "NotoColorEmoji.ttf"},
  };
  QStringList notices;
  for (const Case& c : cases)
    notices << copyrightRecord(QStringLiteral(MORVANE_BUILT_ASSETS "/assets/fonts/") +
                               QString::fromLatin1(c.file));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].package);
    EXPECT_EQ(str(entries[i].package), cases[i].package);
    const QString& notice = notices[static_cast<qsizetype>(i)];
    ASSERT_TRUE(notice.startsWith(QStringLiteral("Copyright")) || notice.startsWith(u'\u00A9'))
        << str(notice);
    EXPECT_TRUE(whole.contains(notice)) << "listed at the head of the licence file";
    EXPECT_EQ(str(entries[i].text), str(notice + QStringLiteral("\n\n") + body));
    // The other fonts' notices at the head of the file are not part of the body.
    for (const QString& other : notices) {
      if (other != notice) {
        EXPECT_FALSE(entries[i].text.contains(other)) << str(other);
      }
    }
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
       6, "This Font Software is free.\r\nThis Font Software again.\r\n"},
      {"nothing before the licence text", "This Font Software", 6, "This Font Software"},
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
