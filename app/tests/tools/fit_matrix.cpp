// Takes the game's window through every place a player reads text in (the screens, every panel,
// tab, form and sheet of a late game, the month report, a decision, the level result and the
// tutorial's bubbles) in every look asked for, and prints each text that does not show whole.
// Not part of the game; the tests run a few of its worst cases.
//
//   morvane_fit_matrix [--langs en,de,...] [--regions generic,europe,india]
//     [--sizes 400x600,800x450,...] [--scales 1,1.3,1.5] [--places title,forms,...]
//     [--dark] [--shots DIR [--every]]
// Prints "look | place: misfit" lines, then one line per look with its count and a total; exits
// with 1 when anything was found. FIT_DUMP=KEY (a key or a text's start) prints the holders of
// that text with their sizes; FIT_WIDE=N the widgets whose least width passes N.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "context/app_context.h"
#include "platform/asset_bundle.h"
#include "support/fit_tour.h"
#include "support/test_app.h"
#include "ui/fonts.h"

using namespace morvane;
using namespace morvane::testing_support;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList everyLanguage;
  for (const std::string_view code : AppLocalizations::supportedLocales)
    everyLanguage << QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()));
  QStringList everyPlace;
  for (const FitPlace place : allFitPlaces())
    everyPlace << nameOf(place);
  QCommandLineParser parser;
  parser.addOptions(
      {{"langs", "Languages.", "codes", everyLanguage.join(u',')},
       {"regions", "Region presets.", "ids", QStringLiteral("generic,europe,india")},
       {"sizes", "Window sizes.", "WxH,...", QStringLiteral("400x600,800x450,1024x640,1280x800")},
       {"scales", "Interface scales.", "factors", QStringLiteral("1,1.3,1.5")},
       {"places", "Places: " + everyPlace.join(u','), "names", everyPlace.join(u',')},
       {"dark", "The dark theme."},
       {"shots", "Write a picture of each place with a misfit here.", "dir"},
       {"every", "With --shots: a picture of every place judged, its dialog open."}});
  parser.addHelpOption();
  parser.process(app);
  registerFonts(AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR)));
  registerFonts(AssetBundle(QStringLiteral(MORVANE_BUILT_ASSETS)));

  std::vector<FitPlace> places;
  for (QString name : parser.value("places").split(u',', Qt::SkipEmptyParts))
    for (const FitPlace place : allFitPlaces())
      if (nameOf(place) == name.replace(u'-', u' ')) places.push_back(place);

  TestApp testApp;
  FitTour tour(testApp.context());
  const QString shots = parser.value("shots");
  if (!shots.isEmpty()) QDir().mkpath(shots);
  QString lookName;
  if (!shots.isEmpty() && parser.isSet("every"))
    tour.onJudged = [&](const QString& where) {
      QString file = QStringLiteral("%1/%2 %3.png").arg(shots, lookName, where);
      tour.root().grab().save(file.replace(u' ', u'_').replace(u':', u'_'));
    };
  int total = 0;
  int looks = 0;
  QElapsedTimer clock;
  clock.start();
  for (const QString& region : parser.value("regions").split(u',', Qt::SkipEmptyParts))
    for (const QString& language : parser.value("langs").split(u',', Qt::SkipEmptyParts))
      for (const QString& size : parser.value("sizes").split(u',', Qt::SkipEmptyParts))
        for (const QString& scale : parser.value("scales").split(u',', Qt::SkipEmptyParts)) {
          FitLook look;
          look.region = region.toStdString();
          look.language = language.toStdString();
          look.window = QSize(size.section(u'x', 0, 0).toInt(), size.section(u'x', 1, 1).toInt());
          look.scale = scale.toDouble();
          look.dark = parser.isSet("dark");
          lookName = nameOf(look);
          tour.setLook(look);
          int count = 0;
          for (const FitPlace place : places) {
            const QStringList found = tour.visit(place);
            for (const QString& misfit : found)
              std::printf("%s | %s\n", qPrintable(lookName), qPrintable(misfit));
            if (!found.isEmpty() && !shots.isEmpty()) {
              QString file = QStringLiteral("%1/%2 %3.png").arg(shots, lookName, nameOf(place));
              tour.root().grab().save(file.replace(u' ', u'_'));
            }
            count += static_cast<int>(found.size());
          }
          std::printf("= %s: %d\n", qPrintable(lookName), count);
          std::fflush(stdout);
          total += count;
          ++looks;
        }
  std::printf("total %d misfits in %d looks, %lld s\n", total, looks,
              static_cast<long long>(clock.elapsed() / 1000));
  return total == 0 ? 0 : 1;
}
