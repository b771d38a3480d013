#include "app/morvane_app.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/routes.h"
#include "app_localizations.h"
#include "audio/audio_director.h"
#include "context/app_context.h"
#include "input/focus_emphasis.h"
#include "input/focus_ring.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "input/game_input.h"
#include "input/input_event_filter.h"
#include "input/pad.h"
#include "input/sdl_pad_source.h"
#include "platform/sdl_library.h"
#include "screens/achievement_toaster.h"
#include "screens/game_flow.h"
#include "state/settings.h"
#include "state/system_language.h"
#include "stores/store_connection.h"
#include "tutorial/tutorial_state.h"
#include "ui/idle_queue.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/screen_layout.h"
#include "ui/theme_fade.h"
#include "ui/tv_safe_area.h"
#include "widgets/controls_help.h"
#include "widgets/icons.h"
#include "widgets/tutorial_overlay.h"

namespace morvane {

namespace {

bool rightToLeft(const std::string& language) {
  return language == "ar" || language == "ur";
}

// The platform's own palette, read before the game installs its theme over it.
QPalette platformPalette() {
  static const QPalette palette = QGuiApplication::palette();
  return palette;
}

}  // namespace

MorvaneApp::MorvaneApp(AppContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      platformPalette_(platformPalette()),
      directionBefore_(QGuiApplication::layoutDirection()) {
  setObjectName(QStringLiteral("app.root"));
  // Pads and sound wait for SDL, which opens only once the first frame is on screen.
  SdlLoader::shared().startAfterFirstFrame(this);
  // The window's size before the host places it, so that the theme's scale and the title are
  // right the first time. The theme and the direction come before any child: a new style
  // sheet or direction is sent to every widget that exists, and each restyles itself.
  if (!testAttribute(Qt::WA_Resized)) resize(kInitialSize);
  applyMotion();
  applyTheme();
  applyLanguage();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  Router& router = context_.router();
  addRoutes(context_, router);

  // Sound follows the settings and pauses while the window is hidden.
  new AudioDirector(context_.audio(), context_.settings().state(), this);

  // Keys and pads become the game's actions, delivered to the focused control or the page.
  GameActionDispatcher& dispatcher = context_.gameActionDispatcher();
  dispatcher.setFallbackContext([this]() -> QWidget* {
    QWidget* page = context_.router().currentPage();
    return page ? page : this;
  });
  dispatcher.setNavigator([this] {
    // Back over a dialog or sheet closes it (when it may be) and never leaves the page beneath.
    if (OverlayHost* overlays = OverlayHost::of(this); overlays && overlays->top()) {
      if (overlays->top()->dismissible()) overlays->top()->close();
      return true;
    }
    Router& router = context_.router();
    if (!router.canPop()) return false;
    router.pop();
    return true;
  });
  inputFilter_ = new InputEventFilter(dispatcher, context_.inputMode(), this);
  qApp->installEventFilter(inputFilter_);
  padSource_ = new SdlPadSource(context_.clock(), this);
  new GameInput(*padSource_, dispatcher, context_.inputMode(), context_.padFamily(),
                context_.clock(), this);
  installControlsHelpAction(this, context_, context_.padFamily().state());
  // A switch between pointer and keys marks the focused control alone; the theme stays.
  new FocusEmphasis(context_.inputMode().state(), context_.isTv(), this);
  new FocusHalo(this, context_.inputMode().state(), context_.theme());

  // Dialogs, sheets and the transient message sit on this layer above the pages; the tutorial
  // lies above them all, and hides while a dialog is open.
  auto* overlays = new OverlayHost(this, context_.clock());

  safeArea_ = new TvSafeArea;
  safeArea_->setActive(context_.isTv());
  safeArea_->setChild(router.view());
  layout->addWidget(safeArea_);
  auto* tutorial = new TutorialOverlay(context_, this);
  overlays->keepAbove(tutorial);
  // Achievements are announced above everything, the tutorial included.
  auto* toaster = new AchievementToaster(context_, this);
  // The tutorial's bubble steps out from under a banner while it shows.
  connect(toaster, &AchievementToaster::bannerAreaChanged, tutorial, &TutorialOverlay::keepClearOf);
  // A dialog or sheet that opens under a banner starts below it, its heading in sight.
  connect(toaster, &AchievementToaster::bannerAreaChanged, overlays,
          [overlays](const QRect& area) { overlays->keepClearOf(QStringLiteral("banner"), area); });
  connect(overlays, &OverlayHost::depthChanged, tutorial, [this, overlays, tutorial, toaster](int) {
    context_.tutorialRouteObserver().setDepth(overlays->dialogCount());
    tutorial->raise();
    toaster->raise();
  });
  // A running game is written before the window closes, and whenever the app is put away.
  new SessionGuard(context_, this);

  auto& settings = context_.settings().state();
  watches_.push_back(settings.select([](const Settings& s) { return s.themeMode; },
                                     [this](ThemeMode) { applyTheme(); }));
  watches_.push_back(settings.select([](const Settings& s) { return s.uiScale; },
                                     [this](double) { applyTheme(); }));
  watches_.push_back(settings.select([](const Settings& s) { return s.reduceMotion; },
                                     [this](bool) { applyMotion(); }));
  watches_.push_back(context_.language().watch([this](const std::string&) { applyLanguage(); }));

  // Sign in to the store once per run, a turn after the interface first shows.
  signIn_ = context_.clock().singleShot(0, this, [this] {
    if (isVisible()) context_.storeConnection().connect();
  });

  router.go(QStringLiteral("/"));
}

MorvaneApp::~MorvaneApp() {
  // The filter sees every event of the application; it must not outlive the root.
  if (inputFilter_) qApp->removeEventFilter(inputFilter_);
  QGuiApplication::setLayoutDirection(directionBefore_);
}

void MorvaneApp::didChangeLocales(const QStringList& locales) {
  context_.systemLanguage().update(locales);
}

void MorvaneApp::setPlatformBrightness(std::optional<Brightness> brightness) {
  platformOverride_ = brightness;
  applyTheme();
}

void MorvaneApp::setDesktopPreferences(const DesktopPreferences& preferences) {
  desktop_ = preferences;
  // Motion first: a theme change that comes with reduced motion does not fade.
  applyMotion();
  applyTheme();
}

void MorvaneApp::applyMotion() {
  context_.animationsOff().set(context_.settings().get().reduceMotion || desktop_.reduceMotion);
}

Brightness MorvaneApp::platformBrightness() const {
  if (platformOverride_) return *platformOverride_;
  return platformPalette_.color(QPalette::Window).lightness() < 128 ? Brightness::dark
                                                                    : Brightness::light;
}

void MorvaneApp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The automatic scale follows the window's size.
  if (!(context_.settings().get().uiScale > 0)) applyTheme();
}

void MorvaneApp::applyTheme() {
  const Settings& settings = context_.settings().get();
  const Brightness brightness = settings.themeMode == ThemeMode::light  ? Brightness::light
                                : settings.themeMode == ThemeMode::dark ? Brightness::dark
                                                                        : platformBrightness();
  const double scale = effectiveUiScale(settings.uiScale, QSizeF(size()));
  const bool highContrast = desktop_.highContrast;
  // Before the first, the context's stand-in theme is never built.
  const Theme* current = themed_ ? context_.theme().get().get() : nullptr;
  const bool recoloured =
      current && (current->brightness != brightness || current->highContrast != highContrast);
  if (themed_ && !recoloured && appliedScale_ == scale) return;
  // A change of colours cross-fades; the first theme and a new scale come at once.
  ThemeFade* fade = nullptr;
  if (themed_ && recoloured && isVisible() && !context_.animationsOff().get())
    fade = new ThemeFade(this, context_.clock());
  themed_ = true;
  appliedScale_ = scale;
  // The theme carries the focus outline; whether it shows follows the input mode, widget by
  // widget (FocusEmphasis), so the theme is the same for pointer, keys and pad.
  auto theme = std::make_shared<const Theme>(buildTheme(brightness, true, highContrast, scale));
  // What was made ahead for the old look goes before the new one restyles the window.
  if (IdleQueue* queue = IdleQueue::find(this)) queue->dropMade();
  // On this window alone: every widget of the game lies in it, and restyling it costs a pass
  // over its widgets rather than one per ancestor.
  morvane::applyTheme(*theme, this);
  context_.uiScale().set(scale);
  context_.setTheme(std::move(theme));
  if (fade) fade->begin();
}

void MorvaneApp::applyLanguage() {
  const std::string& language = context_.language().get();
  const Qt::LayoutDirection direction = rightToLeft(language) ? Qt::RightToLeft : Qt::LeftToRight;
  QLocale::setDefault(QLocale(QString::fromStdString(language)));
  // Everything the game shows, overlays included, lies inside this window; pop-ups such as a
  // drop-down's list are windows of their own and take the application's direction.
  setLayoutDirection(direction);
  QGuiApplication::setLayoutDirection(direction);
  setWindowTitle(QString::fromStdString(context_.texts().appTitle()));
}

}  // namespace morvane
