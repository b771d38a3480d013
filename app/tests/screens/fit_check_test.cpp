/*
 * Tries the finder of cut texts on a hand-built window, then turns it on the application itself.
 * The first test asks misfitTexts about a roomy layout, which must yield nothing, then forces the
 * same widgets into bad rectangles and looks for each complaint in the joined answer. The second
 * sets one look after another on a tour of the app and expects no misfit in the places visited.
 * The tour works on the test app's context, so the app is made before it.
 */
#include "support/fit_check.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/asset_bundle.h"
#include "support/fit_tour.h"
#include "support/test_app.h"
#include "ui/fonts.h"

namespace morvane {
namespace {

using testing_support::FitLook;
using testing_support::FitPlace;
using testing_support::misfitTexts;

// The fonts the game ships, as the program registers them: the measures are the player's.
void registerGameFonts() {
  // The static's initializer runs once per process, so a second call registers nothing again.
  static const bool done = [] {
    registerFonts(AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR)));
    registerFonts(AssetBundle(QStringLiteral(MORVANE_BUILT_ASSETS)));
    return true;
  }();
  (void)done;
}

QString joined(const QStringList& lines) {
  return lines.join(QStringLiteral("\n"));
}

// Each kind of misfit on a small window of its own, and the same texts given their room.
TEST(FitCheck, FindsEachKindOfCutTextAndPassesTheSameTextsWithRoom) {
  QWidget window;
  window.resize(300, 400);
  auto* column = new QVBoxLayout(&window);
  // By default the layout would raise the window's minimum size to its own, and the window might
  // not stay at 300 by 400.
  column->setSizeConstraint(QLayout::SetNoConstraint);
  auto* wrapped = new QLabel(QStringLiteral("A long sentence that needs three lines or more here"));
  wrapped->setObjectName(QStringLiteral("wrapped"));
  wrapped->setWordWrap(true);
  auto* oneLine = new QLabel(QStringLiteral("Net worth at the end of the year"));
  oneLine->setObjectName(QStringLiteral("oneLine"));
  // The text brings its own ellipsis: below it gets as little width as oneLine, yet must not be
  // reported.
  auto* elided = new QLabel(QStringLiteral("Net worth at the e…"));
  elided->setObjectName(QStringLiteral("elided"));
  // The no-break space ties "-INR" to its digits, so a line break between them splits one figure.
  auto* amount = new QLabel(QStringLiteral("Your balance is now -INR\u00a02,07,50,000.25 today"));
  amount->setObjectName(QStringLiteral("amount"));
  amount->setWordWrap(true);
  auto* button = new QPushButton(QStringLiteral("Erneut versuchen"));
  button->setObjectName(QStringLiteral("button"));
  for (QWidget* w : {static_cast<QWidget*>(wrapped), static_cast<QWidget*>(oneLine),
                     static_cast<QWidget*>(elided), static_cast<QWidget*>(amount),
                     static_cast<QWidget*>(button)})
    column->addWidget(w);
  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("area"));
  auto* page = new QWidget;
  auto* pageColumn = new QVBoxLayout(page);
  // Twelve rows are taller than the 80 px area, so some lie outside its view. Scrolling reaches
  // them, so they must not count as cut.
  for (int i = 0; i < 12; ++i)
    pageColumn->addWidget(new QLabel(QStringLiteral("Row %1").arg(i)));
  area->setWidget(page);
  area->setWidgetResizable(true);
  area->setFixedHeight(80);
  column->addWidget(area);
  window.show();
  QApplication::processEvents();
  // Room enough: nothing found, also for the page's rows scrolled half out of its view.
  EXPECT_TRUE(misfitTexts(&window).isEmpty()) << joined(misfitTexts(&window));

  // A disabled layout no longer places its widgets, so the rectangles set by hand below stay. Left
  // on, its next pass would put the widgets back and undo the misfits.
  column->setEnabled(false);
  const QFontMetrics metrics = wrapped->fontMetrics();
  // One line's height for a sentence that wraps to several at 120 px.
  wrapped->setGeometry(0, 0, 120, metrics.height());
  oneLine->setGeometry(0, 60, 60, metrics.height() + 4);
  elided->setGeometry(0, 90, 60, metrics.height() + 4);
  // Wide enough for the words up to "-INR" and 2 px more, so the digits cannot follow on that
  // line. The 200 px of height leave room for further lines: only the width is short.
  amount->setGeometry(
      0, 120, metrics.horizontalAdvance(QStringLiteral("Your balance is now -INR")) + 2, 200);
  button->setGeometry(0, 262, 40, 30);
  // Added after the window was shown, so it needs its own show(). As the newer child it is stacked
  // above oneLine, whose exact rectangle it takes.
  QLabel* over = new QLabel(QStringLiteral("Over it"), &window);
  over->setObjectName(QStringLiteral("over"));
  over->setGeometry(oneLine->geometry());
  over->show();
  auto* beyond = new QLabel(QStringLiteral("Beyond the edge"), &window);
  beyond->setObjectName(QStringLiteral("beyond"));
  // Starts 30 px before the right edge: in a 300 px window it runs from 270 to 390, with 90 px out
  // of sight.
  beyond->setGeometry(window.width() - 30, 370, 120, metrics.height() + 4);
  beyond->show();
  const QString found = joined(misfitTexts(&window));
  // Fragments are matched instead of whole messages, so pixel counts that change with the font do
  // not matter.
  for (const char* what :
       {"wrapped \"A long", "px high for text that needs", "oneLine \"Net worth at the end",
        "no \"…\"", "breaks the figure \"-INR", "button \"Erneut", "squeezed",
        "over QLabel over \"Over it\"", "beyond \"Beyond the edge\" cut at the side"})
    EXPECT_TRUE(found.contains(QString::fromUtf8(what))) << what << " in:\n" << found;
  EXPECT_FALSE(found.contains(QStringLiteral("elided"))) << found;
  EXPECT_FALSE(found.contains(QStringLiteral("Row "))) << found;
}

struct FitCase {
  const char* why;
  FitLook look;
  std::vector<FitPlace> places;
};

// The looks where the texts have least room: the longest translations and product names, the
// narrowest panes, the largest interface scales and the smallest window.
TEST(FitCheck, EveryTextShowsWholeInTheTightestLooks) {
  // Comes before the app is built, so that its texts are measured in the shipped fonts from the
  // start.
  registerGameFonts();
  testing_support::TestApp app;
  testing_support::FitTour tour(app.context());
  const FitCase cases[] = {
      {"fund names, prices and the Deposits page with Europe's names",
       {"europe", "ru", 1.0, {800, 450}},
       {FitPlace::panels}},
      {"prices in Arabic beside the rail", {"generic", "ar", 1.0, {800, 450}}, {FitPlace::panels}},
      {"German goals, balance sheet and result",
       {"generic", "de", 1.0, {800, 450}},
       {FitPlace::panels, FitPlace::result}},
      {"India's long amounts", {"india", "en", 1.0, {800, 450}}, {FitPlace::panels}},
      {"the result's buttons at 130 %", {"generic", "fr", 1.3, {1280, 800}}, {FitPlace::result}},
      {"Urdu figures at 150 %", {"india", "ur", 1.5, {1280, 800}}, {FitPlace::panels}},
      {"Russian forms and realty at 130 %",
       {"europe", "ru", 1.3, {1024, 640}},
       {FitPlace::panels, FitPlace::forms}},
      {"the smallest window at 150 %",
       {"generic", "de", 1.5, {400, 600}},
       {FitPlace::title, FitPlace::briefing, FitPlace::result, FitPlace::customGame,
        FitPlace::settings, FitPlace::report, FitPlace::achievements, FitPlace::panels,
        FitPlace::tutorial}},
  };
  // The misfits of all the case's places are collected before the check, so one failure lists them
  // together, and EXPECT lets the remaining looks run.
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.why);
    tour.setLook(c.look);
    QStringList found;
    for (const FitPlace place : c.places)
      found << tour.visit(place);
    EXPECT_TRUE(found.isEmpty()) << nameOf(c.look).toStdString() << ": " << found.size()
                                 << " misfits:\n"
                                 << joined(found).toStdString();
  }
}

}  // namespace
}  // namespace morvane
