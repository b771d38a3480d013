// Renders one location of the app at a window size, theme and language to a PNG, so that
// developers can look at what a player sees. Not part of the game.
//
//   morvane_screenshot --route / --size 1280x800 --theme dark --lang ar --out title.png
//   [--assets DIR]  the asset root (default: the source tree)
//   [--data DIR]    the application-support folder to read saves from (default: an empty one)
//   [--scale F]     the interface scale setting (default 0: automatic)
//   [--region ID]   the region preset, with its currency and terms (default: the settings')
//   [--play LEVEL --months N --panel NAME --tab I --click KEY...]  a game, a panel, its tab,
//                   then presses of keyed controls (a stock row opens its sheet)
//   [--save-fails full|noPermission|other]  the game's saves failing, for that reason
//   [--focus KEY | --tabs N]  as a keyboard player: the focus on a keyed control, or N Tabs
//   [--contrast high]  the desktop asks for high contrast
//   [--open-combo KEY] the drop-down list of a keyed combo box open, drawn into the picture
//   [--message TEXT]   a transient message shown last
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

#include "app/morvane_app.h"
#include "app/startup.h"
#include "context/app_context.h"
#include "input/game_action.h"
#include "input/spatial_focus.h"
#include "panels/panel.h"
#include "persistence/prefs_store.h"
#include "screens/game_screen.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/test_app.h"
#include "ui/fonts.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/tab_strip.h"

using namespace morvane;

namespace {}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOptions(
      {{"route", "Location to show.", "path", "/"},
       {"size", "Window size WxH.", "size", "1280x800"},
       {"theme", "light or dark.", "theme", "light"},
       {"lang", "Language code.", "code", "en"},
       {"region", "Region preset id (its currency and terms).", "id"},
       {"scale", "Interface scale setting.", "factor", "0"},
       {"assets", "Asset root.", "dir", QStringLiteral(MORVANE_SOURCE_DIR)},
       {"data", "Application-support folder.", "dir"},
       {"save-level", "Save a game of this level first (Continue).", "id"},
       {"play",
        "Play a game of this level for some months, taking each decision's first option, and show "
        "it.",
        "id"},
       {"months", "Months to play before showing the game.", "n", "3"},
       {"panel", "Panel to open in the game (bank, market, ...).", "name"},
       {"tab", "Tab of the open panel to choose, from 0.", "index"},
       {"click",
        "Press the control of this key (a trailing * matches a prefix), after the panel "
        "(repeatable).",
        "key"},
       {"save-fails", "The game's saves fail: full, noPermission or other.", "reason"},
       {"focus", "Give the control of this key the focus, as by keys, last.", "key"},
       {"tabs", "Press Tab this many times, last, as a keyboard player.", "n"},
       {"contrast", "The desktop's contrast: high or normal.", "level", "normal"},
       {"open-combo", "Open the drop-down list of the combo box of this key.", "key"},
       {"message", "Show this transient message last.", "text"},
       {"out", "PNG file to write.", "file", "screenshot.png"}});
  parser.addHelpOption();
  parser.process(app);

  QTemporaryDir scratch;
  StartupEnvironment environment;
  environment.bundle = AssetBundle(parser.value("assets"));
  environment.appDataFolder = parser.isSet("data") ? parser.value("data") : scratch.path();
  registerFonts(environment.bundle);
  registerFonts(AssetBundle(QStringLiteral(MORVANE_BUILT_ASSETS)));

  LoadedServices services;
  try {
    services = loadServices(environment);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "start-up failed: %s\n", e.what());
    return 1;
  }
  auto context = makeAppContext(std::move(services), environment);
  if (parser.isSet("save-level"))
    testing_support::saveNewGame(*context, parser.value("save-level").toStdString(), 3,
                                 "2026-12-14T10:00:00.000Z");
  if (parser.isSet("play")) {
    const std::string level = parser.value("play").toStdString();
    testing_support::saveNewGame(*context, level, parser.value("months").toInt(),
                                 "2026-12-14T10:00:00.000Z", /*answer=*/true);
    QFuture<bool> resumed = context->session().resume(level);
    testing_support::waitUntil([&] { return resumed.isFinished(); }, 10000);
    if (resumed.isCanceled() || !resumed.result()) {
      std::fprintf(stderr, "cannot resume the game of %s\n", level.c_str());
      return 1;
    }
  }
  auto& settings = context->settings();
  settings.setLanguage(parser.value("lang").toStdString());
  if (parser.isSet("region")) settings.setRegion(parser.value("region").toStdString());
  settings.setThemeMode(parser.value("theme") == QStringLiteral("dark") ? ThemeMode::dark
                                                                        : ThemeMode::light);
  settings.setUiScale(parser.value("scale").toDouble());

  const QStringList size = parser.value("size").split(u'x');
  MorvaneApp root(*context);
  root.setDesktopPreferences({.highContrast = parser.value("contrast") == QStringLiteral("high")});
  root.resize(size.value(0).toInt(), size.value(1).toInt());
  root.show();
  testing_support::settleFor(200);
  const QString route = parser.isSet("play") ? QStringLiteral("/play") : parser.value("route");
  if (route != QStringLiteral("/")) context->router().go(route);
  testing_support::settleFor(400);
  if (parser.isSet("panel")) {
    auto* screen = root.findChild<GameScreen*>();
    std::optional<Panel> wanted;
    for (Panel panel : kPanels)
      if (panelName(panel) == QStringLiteral("Panel.") + parser.value("panel")) wanted = panel;
    if (!screen || !wanted) {
      std::fprintf(stderr, "no game screen or no panel %s\n", qPrintable(parser.value("panel")));
      return 1;
    }
    screen->openPanel(*wanted);
    testing_support::settleFor(400);
    if (parser.isSet("tab"))
      if (auto* tabs = root.findChild<TabbedPages*>()) {
        tabs->setCurrentIndex(parser.value("tab").toInt());
        testing_support::settleFor(400);
      }
  }
  for (const QString& key : parser.values("click")) {
    // "buy:*" takes the first visible control whose key starts so: ids differ between games.
    const bool prefix = key.endsWith(u'*');
    const QString stem = prefix ? key.chopped(1) : key;
    QAbstractButton* control = nullptr;
    for (auto* button : root.findChildren<QAbstractButton*>())
      if (button->isVisible() &&
          (prefix ? button->objectName().startsWith(stem) : button->objectName() == key)) {
        control = button;
        if (prefix) break;
      }
    if (!control) {
      std::fprintf(stderr, "no visible control %s\n", qPrintable(key));
      return 1;
    }
    control->click();
    testing_support::settleFor(600);
  }
  if (parser.isSet("save-fails")) {
    const QString reason = parser.value("save-fails");
    const DiskProblem problem = reason == QStringLiteral("full") ? DiskProblem::full
                                : reason == QStringLiteral("noPermission")
                                    ? DiskProblem::noPermission
                                    : DiskProblem::other;
    context->session().saveFailure().set(SaveFailure{problem, "shown by the screenshot tool"});
    testing_support::settleFor(400);
  }
  if (parser.isSet("focus") || parser.isSet("tabs")) {
    QApplication::setActiveWindow(&root);
    context->inputMode().set(InputMode::keys);
    testing_support::settleFor(200);
  }
  if (parser.isSet("focus")) {
    QWidget* control = nullptr;
    for (auto* widget : root.findChildren<QWidget*>(parser.value("focus")))
      if (widget->isVisible()) control = widget;
    if (!control) {
      std::fprintf(stderr, "no visible control %s\n", qPrintable(parser.value("focus")));
      return 1;
    }
    control->setFocus(Qt::TabFocusReason);
    revealInScrollAreas(control);
    testing_support::settleFor(200);
  }
  for (int i = 0; i < parser.value("tabs").toInt(); ++i) {
    QWidget* focus = QApplication::focusWidget();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(focus ? focus : &root, &tab);
    testing_support::settleFor(20);
  }
  if (parser.isSet("tabs")) testing_support::settleFor(200);
  if (parser.isSet("message")) {
    OverlayHost::of(&root)->showMessage(parser.value("message"));
    testing_support::settleFor(200);
  }
  QImage picture = root.grab().toImage();
  if (parser.isSet("open-combo")) {
    auto* combo = root.findChild<QComboBox*>(parser.value("open-combo"));
    if (!combo || !combo->isVisible()) {
      std::fprintf(stderr, "no visible combo box %s\n", qPrintable(parser.value("open-combo")));
      return 1;
    }
    revealInScrollAreas(combo);
    testing_support::settleFor(200);
    picture = root.grab().toImage();
    combo->showPopup();
    testing_support::settleFor(200);
    // The list is a window of its own: drawn where it lies over the game's window.
    QWidget* popup = combo->view()->window();
    QPainter painter(&picture);
    painter.drawPixmap(popup->geometry().topLeft() - root.mapToGlobal(QPoint(0, 0)), popup->grab());
  }
  const QString out = parser.value("out");
  if (!picture.save(out)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
    return 1;
  }
  std::printf("%s\n", qPrintable(out));
  context->prefs().waitForWrites();
  return 0;
}
