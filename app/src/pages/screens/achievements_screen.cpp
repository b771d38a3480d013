/*
 * Builds the achievements page: a summary card with a progress bar, an optional store row, and a
 * tile for each achievement under its category's heading. The free functions work out counts,
 * groups and headings from the catalog and the progress without touching widgets, and the screen's
 * methods turn those results into cards. Nothing on the page is patched in place: a change of the
 * unlocked achievements, the store's state or the money format leads to rebuild(), which lays out
 * a new frame and passes it to setContent(). A sign-in starts at the store row's button and ends
 * later, in the callbacks signIn() gives to whenReady().
 */
#include "screens/achievements_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "platform/futures.h"
#include "screens/achievement_toaster.h"
#include "state/progress_notifier.h"
#include "stores/achievement_platform.h"
#include "stores/store_connection.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/breaking_label.h"
#include "widgets/cards.h"
#include "widgets/fill_bar.h"
#include "widgets/icons.h"
#include "widgets/label_helpers.h"

namespace morvane {

// The match is exact: "debt" gives achCatDebt(), while "Debt" or an empty category runs through
// the whole table and ends at achCatMeta().
std::string achievementCategoryLabel(const AppLocalizations& texts, std::string_view category) {
  using Getter = std::string (AppLocalizations::*)() const;
  // The table can be static because it holds member pointers and no finished texts; the language
  // comes from the texts object of each call.
  static const std::pair<std::string_view, Getter> table[] = {
      {"start", &AppLocalizations::achCatStart},
      {"saving", &AppLocalizations::achCatSaving},
      {"debt", &AppLocalizations::achCatDebt},
      {"investing", &AppLocalizations::achCatInvesting},
      {"markets", &AppLocalizations::achCatMarkets},
      {"property", &AppLocalizations::achCatProperty},
      {"business", &AppLocalizations::achCatBusiness},
      {"protection", &AppLocalizations::achCatProtection},
      {"choices", &AppLocalizations::achCatChoices},
      {"wealth", &AppLocalizations::achCatWealth},
      {"career", &AppLocalizations::achCatCareer},
  };
  for (const auto& [name, getter] : table)
    if (name == category) return (texts.*getter)();
  return texts.achCatMeta();
}

// One pass over the catalog fills both point totals: each achievement adds its tier's points to
// maxPoints, and to points as well when its id is unlocked. An empty catalog gives zeros
// throughout, as the count is capped at a total of 0.
AchievementSummary summarizeAchievements(const Catalog& catalog, const Progress& progress) {
  AchievementSummary summary;
  std::set<std::string> unlocked;
  for (const auto& [id, time] : progress.achievements)
    unlocked.insert(id);
  summary.total = static_cast<std::int64_t>(catalog.achievements.size());
  for (const AchievementDef& a : catalog.achievements) {
    summary.maxPoints += points(a.tier);
    if (unlocked.contains(a.id)) summary.points += points(a.tier);
  }
  // A progress file may name achievements the content has since dropped.
  summary.unlocked = std::min(static_cast<std::int64_t>(unlocked.size()), summary.total);
  return summary;
}

// The result points into catalog.achievements, so the catalog must outlive it and stay unchanged
// while it is used. Achievements of the categories debt, saving, debt give two groups: debt with
// the first and third, then saving with the second.
std::vector<std::pair<std::string, std::vector<const AchievementDef*>>> achievementGroups(
    const Catalog& catalog) {
  std::vector<std::pair<std::string, std::vector<const AchievementDef*>>> groups;
  for (const AchievementDef& a : catalog.achievements) {
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&a](const auto& group) { return group.first == a.category; });
    // The iterator that insert() returns has to replace the old one, since growing the vector can
    // move its elements and leave earlier iterators invalid.
    if (it == groups.end()) it = groups.insert(groups.end(), {a.category, {}});
    it->second.push_back(&a);
  }
  return groups;
}

AchievementsScreen::AchievementsScreen(AppContext& context, QWidget* parent)
    : MenuScreen(context, QStringLiteral("screen.achievements"), parent) {
  rebuildWhen(context_.storeConnection().state());
  rebuildWhen(context_.moneyFormat());
  // The rebuild waits for a zero timer, so it runs from the event loop after the notifying call
  // has returned and not in the middle of it. With this as the timer's context, a screen destroyed
  // in the meantime is not rebuilt.
  links_.push_back(context_.progress().state().select(
      [](const Progress& p) { return p.achievements; },
      [this](const auto&) { QTimer::singleShot(0, this, [this] { rebuild(); }); }));
  rebuild();
}

void AchievementsScreen::rebuild() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const Catalog& catalog = context_.catalog();
  const Progress& progress = context_.progress().value();
  // The local variable hides the method of the same name, even within its own initializer, so the
  // call needs this->.
  PageFrame frame = this->frame(qs(texts.achievementsTitle()), QStringLiteral("achievementsBack"),
                                std::nullopt, nullptr, false);
  frame.body->setContentsMargins(theme.px(16), theme.px(16), theme.px(16), theme.px(16));

  frame.body->addWidget(summaryCard(summarizeAchievements(catalog, progress)));
  // storeRow() gives null when no store is in use; the gap is added only along with the row, so
  // the page keeps no empty space for it.
  if (QWidget* store = storeRow()) {
    frame.body->addSpacing(theme.px(12));
    frame.body->addWidget(store);
  }
  // The summary carries only counts, so the ids are gathered again here for the tiles to look
  // themselves up in.
  std::set<std::string> unlocked;
  for (const auto& [id, time] : progress.achievements)
    unlocked.insert(id);
  for (const auto& [category, members] : achievementGroups(catalog)) {
    frame.body->addSpacing(theme.px(20));
    auto* heading = inkedLabel(qs(achievementCategoryLabel(texts, category)),
                               theme.font(TextStyle::titleMedium, 900), theme.onSurface);
    // The name uses the category's key, not the translated heading, so it stays the same in each
    // language.
    heading->setObjectName(QStringLiteral("achievementCategory:") + qs(category));
    frame.body->addWidget(heading);
    frame.body->addSpacing(theme.px(8));
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) frame.body->addSpacing(theme.px(8));
      frame.body->addWidget(tile(*members[i], unlocked.contains(members[i]->id)));
    }
  }
  setContent(frame.root);
}

// The bar shows the share of achievements, not of points: 5 unlocked out of 20 fill it to 0.25.
// Both counts become doubles first, as an integer division would give 0 until the last one is
// unlocked, and a total of 0 gives an empty bar instead of a division by zero.
QWidget* AchievementsScreen::summaryCard(const AchievementSummary& summary) {
  const Theme& theme = *context_.theme().get();
  auto* box = columnBox(theme.px(8));
  const auto n = [](std::int64_t v) { return std::to_string(v); };
  auto* text =
      inkedLabel(qs(context_.texts().achievementsProgress(n(summary.unlocked), n(summary.total),
                                                          n(summary.points), n(summary.maxPoints))),
                 theme.font(TextStyle::titleMedium, 800), theme.onSurface);
  text->setObjectName(QStringLiteral("achievementsProgress"));
  box->layout()->addWidget(text);
  auto* bar = new FillBar(
      theme,
      summary.total > 0 ? static_cast<double>(summary.unlocked) / static_cast<double>(summary.total)
                        : 0.0,
      theme.primary);
  bar->setObjectName(QStringLiteral("achievementsBar"));
  // Read back from the bar, so the property reports the value the bar really holds.
  bar->setProperty("fraction", bar->fraction());
  box->layout()->addWidget(bar);
  auto* card = new SectionCard(theme, QString(), nullptr, box);
  fitsWrappedText(card);
  return card;
}

// Returns null without a store, which the caller must check. Otherwise the card comes back without
// a parent, and gets one when rebuild() adds it to the page's layout.
QWidget* AchievementsScreen::storeRow() {
  StoreConnection& store = context_.storeConnection();
  const StoreStatus status = store.status();
  if (status == StoreStatus::none) return nullptr;
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const std::string name = store.platform().storeName().toStdString();
  const bool signedIn = status == StoreStatus::signedIn;

  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(theme.px(16));
  auto* cloud = new QLabel;
  cloud->setObjectName(QStringLiteral("storeCloud"));
  const int side = theme.px(24);
  // The pixel ratio is taken from this screen, since the new label is not yet part of a window;
  // the icon stays sharp on dense displays.
  cloud->setPixmap(paintedIcon(signedIn ? IconKind::cloudDone : IconKind::cloudOff,
                               signedIn ? theme.primary : theme.onSurfaceVariant)
                       .pixmap(QSize(side, side), devicePixelRatioF()));
  cloud->setProperty("icon", static_cast<int>(signedIn ? IconKind::cloudDone : IconKind::cloudOff));
  line->addWidget(cloud, 0, Qt::AlignVCenter);
  auto* title = inkedLabel(qs(signedIn ? texts.storeSignedIn(name) : texts.storeSignedOut(name)),
                           theme.font(TextStyle::bodyLarge), theme.onSurface);
  title->setObjectName(QStringLiteral("storeStatus"));
  line->addWidget(title, 1);
  auto* button = new QPushButton(qs(signedIn ? texts.storeOpen() : texts.storeSignIn()));
  button->setObjectName(signedIn ? QStringLiteral("storeOpen") : QStringLiteral("storeSignIn"));
  button->setProperty("variant", signedIn ? "text" : "filled");
  button->setCursor(Qt::PointingHandCursor);
  // Both handlers ask the context for the store at the click. Which one is connected depends on
  // the status at build time, and the rebuild on a store state change swaps the button.
  if (signedIn)
    connect(button, &QPushButton::clicked, this,
            [this] { context_.storeConnection().platform().show(); });
  else
    connect(button, &QPushButton::clicked, this, [this] { signIn(); });
  line->addWidget(button, 0, Qt::AlignVCenter);
  auto* card = new SectionCard(theme, QString(), nullptr, row);
  card->setObjectName(QStringLiteral("storeRow"));
  fitsWrappedText(card);
  return card;
}

// The flag lets one attempt run at a time and must be cleared on each way out: success, a false
// result, and an error. Success shows nothing here, because the constructor already has the page
// rebuilt when the store's state changes.
void AchievementsScreen::signIn() {
  if (signingIn_) return;
  signingIn_ = true;
  // The callbacks below hold copies of this lambda, since they run after signIn() has returned. It
  // clears the flag before looking for the overlay host, so the button works again even where
  // there is no host to show the message.
  const auto failed = [this] {
    signingIn_ = false;
    const std::string name = context_.storeConnection().platform().storeName().toStdString();
    if (OverlayHost* host = OverlayHost::of(this))
      host->showMessage(qs(context_.texts().storeSignInFailed(name)));
  };
  whenReady(
      context_.storeConnection().connect(), this,
      [this, failed](bool ok) {
        if (!ok) return failed();
        signingIn_ = false;
      },
      [failed](const QString&) { failed(); });
}

AchievementsScreen::~AchievementsScreen() = default;

QWidget* AchievementsScreen::tile(const AchievementDef& achievement, bool unlocked) {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  // Only a hidden achievement that is still locked keeps its secret: title and description are
  // replaced below, while its points stay readable. Once unlocked it shows like the others.
  const bool secret = achievement.hidden && !unlocked;

  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  line->addWidget(new AchievementBadge(context_, achievement, unlocked, 48), 0, Qt::AlignVCenter);
  line->addSpacing(theme.px(12));
  auto* lines = columnBox(theme.px(2));
  // A title of one long word ("Schuldenbremser") breaks inside it in a narrow window rather
  // than holding the whole page wider than the window.
  auto* title = new BreakingLabel(
      qs(secret ? texts.achievementHidden() : context_.resolve(achievement.title)));
  title->setFont(theme.font(TextStyle::bodyLarge, 800));
  colourLabel(title, theme.onSurface);
  alignToSide(title, Qt::AlignLeading);
  title->setObjectName(QStringLiteral("achievement.title"));
  // The amount in a description is written in the current money format, which is why the
  // constructor also rebuilds on a change of that format.
  auto* body = new BreakingLabel(
      qs(secret ? texts.achievementHiddenBody()
                : withAchievementAmount(context_.resolve(achievement.description), achievement,
                                        context_.moneyFormat().get())));
  body->setFont(theme.font(TextStyle::bodySmall));
  colourLabel(body, theme.onSurfaceVariant);
  alignToSide(body, Qt::AlignLeading);
  body->setObjectName(QStringLiteral("achievement.description"));
  lines->layout()->addWidget(title);
  lines->layout()->addWidget(body);
  line->addWidget(lines, 1);
  line->addSpacing(theme.px(8));
  auto* pts =
      inkedLabel(QString::number(points(achievement.tier)), theme.font(TextStyle::titleMedium, 900),
                 unlocked ? tierColour(achievement.tier) : theme.outline, false);
  pts->setObjectName(QStringLiteral("achievement.points"));
  line->addWidget(pts, 0, Qt::AlignVCenter);

  auto* card = new QFrame;
  card->setProperty("role", "card");
  card->setObjectName(QStringLiteral("achievement:") + qs(achievement.id));
  auto* inside = new QVBoxLayout(card);
  inside->setContentsMargins(theme.px(12), theme.px(12), theme.px(12), theme.px(12));
  inside->addWidget(row);
  fitsWrappedText(card);
  return card;
}

}  // namespace morvane
