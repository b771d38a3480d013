#include "ui/fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QThread>
#include <QtDebug>

#include "platform/system_fonts.h"

namespace morvane {

namespace {

const QString kFontFolder = QStringLiteral("assets/fonts");

// The files the theme relies on that are kept with the game's sources; any other font file in
// the folder is added as well, among them those that the build copies from Debian's packages
// (Noto Sans, Noto Sans CJK and Noto Color Emoji), which a source tree lacks.
const QStringList kShippedFiles{
    QStringLiteral("Fredoka-Regular.ttf"),
    QStringLiteral("Fredoka-Medium.ttf"),
    QStringLiteral("Fredoka-SemiBold.ttf"),
    QStringLiteral("Fredoka-Bold.ttf"),
    QStringLiteral("NotoSansArabic-Regular.ttf"),
    QStringLiteral("NotoSansArabic-Bold.ttf"),
    QStringLiteral("NotoSansDevanagari-Regular.ttf"),
    QStringLiteral("NotoSansDevanagari-Bold.ttf"),
};

struct FontNotice {
  const char* package;
  const char* notice;  // as the font files publish it
};

const FontNotice kNotices[] = {
    {"Fredoka",
     "Copyright 2016 The Fredoka Project Authors (https://github.com/hafontia/Fredoka-One)"},
    {"Noto Sans Arabic", "Copyright 2015-2020 Google LLC. All Rights Reserved."},
    {"Noto Sans Devanagari", "Copyright 2015 Google Inc. All Rights Reserved."},
    {"Noto Sans", "Copyright 2015 Google LLC. All Rights Reserved."},
    {"Noto Sans CJK", "\u00A9 2014-2021 Adobe (http://www.adobe.com/)."},
    {"Noto Color Emoji", "Copyright 2022 Google Inc."},
};

const QString kLicensePath = QStringLiteral("assets/fonts/OFL.txt");
const QString kBodyStart = QStringLiteral("This Font Software");

std::vector<LicenseEntry> readFontLicenses(const AssetBundle& bundle) {
  const AssetText file = bundle.readText(kLicensePath);
  if (!file.ok()) {
    qWarning().noquote() << "Font licences unavailable:" << file.message;
    return {};
  }
  const QString text = QString::fromStdString(file.text);
  const qsizetype start = text.indexOf(kBodyStart);
  if (start < 0) {
    qWarning().noquote() << "Font licences unavailable:" << kLicensePath << "holds no licence text";
    return {};
  }
  const QString body = text.mid(start);
  std::vector<LicenseEntry> entries;
  for (const auto& font : kNotices)
    entries.push_back({QString::fromUtf8(font.package),
                       QString::fromUtf8(font.notice) + QStringLiteral("\n\n") + body});
  return entries;
}

}  // namespace

QStringList registerFonts(const AssetBundle& bundle) {
  Q_ASSERT(QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread());
  // Families already added in this process, by file: the database keeps one copy per call.
  static QHash<QString, QStringList> added;

  const QString folder = bundle.filePath(kFontFolder);
  QStringList files = kShippedFiles;
  // By suffix rather than by name filters, which compile a pattern each: this runs at start.
  for (const auto& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
    const bool font = name.endsWith(u".ttf", Qt::CaseInsensitive) ||
                      name.endsWith(u".otf", Qt::CaseInsensitive) ||
                      name.endsWith(u".ttc", Qt::CaseInsensitive);
    if (font && !files.contains(name)) files << name;
  }

  QStringList families;
  for (const auto& name : files) {
    const QString path = QFileInfo(QDir(folder).filePath(name)).absoluteFilePath();
    auto known = added.constFind(path);
    if (known == added.constEnd()) {
      // A pipe or a device in a font's place would hold start-up in its read.
      if (!QFileInfo(path).isFile()) {
        qWarning().noquote() << "Font missing:" << kFontFolder + u'/' + name;
        continue;
      }
      if (QStringList installed = installedFamiliesOf(path); !installed.isEmpty()) {
        known = added.insert(path, std::move(installed));
      } else {
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
          qWarning().noquote() << "Font not loaded:" << kFontFolder + u'/' + name;
          continue;
        }
        known = added.insert(path, QFontDatabase::applicationFontFamilies(id));
      }
    }
    for (const auto& family : *known)
      if (!families.contains(family)) families << family;
  }
  return families;
}

void prepareFontDatabase() {
  loadFontConfiguration();
  QFontDatabase::families();
  loadInstalledFonts();
}

void registerFontLicenses(LicenseRegistry& registry, AssetBundle bundle) {
  registry.addSource([bundle = std::move(bundle)] { return readFontLicenses(bundle); });
}

}  // namespace morvane
