/*
 * Drives the achievement banners with a fake clock and checks which one shows, for how long, with
 * what sound, and which part of the window it covers. Ids enter through the context's toast queue;
 * the toaster shows the front one for its time, removes it and takes the next. Time passes only
 * when a test advances the clock, so a check can sit one millisecond before a change and another
 * right on it. The last test needs no toaster and covers the badge's artwork, colour, size and
 * icon.
 */
#include "screens/achievement_toaster.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QWidget>
#include <vector>

#include "app_localizations.h"
#include "content/catalog.h"
#include "screens/more_screens_fixture.h"
#include "stores/achievement_toasts.h"
#include "texts/qs.h"
#include "ui/theme.h"

namespace morvane {
namespace {

using testing_support::MoreScreensContext;
using testing_support::PlayedSound;

struct Toasting {
  Toasting() {
    window.resize(800, 600);
    window.show();
    // The window is the parent and deletes the toaster, so the struct keeps a plain pointer.
    toaster = new AchievementToaster(context(), &window);
  }
  AppContext& context() { return env.context(); }
  std::string id(std::size_t index) { return context().catalog().achievements.at(index).id; }
  // The title of the banner on show, or the empty text without one.
  QString bannerTitle() const {
    QWidget* banner = toaster->banner();
    if (!banner) return {};
    auto* title = banner->findChild<QLabel*>(QStringLiteral("achievementToast.title"));
    return title ? title->text() : QString();
  }
  int sounds() const {
    // Matches the whole record, so the same effect played with another haptic would not be
    // counted.
    return static_cast<int>(std::count(env.audio->played.begin(), env.audio->played.end(),
                                       PlayedSound{Sfx::achievement, 0, Haptic::medium}));
  }

  // Declared before the window and so destroyed after it: the toaster dies with the window and
  // must not outlive the context it was given.
  MoreScreensContext env;
  QWidget window;
  AchievementToaster* toaster = nullptr;
};

TEST(AchievementToaster, ThreeQueuedShowInTurnEachWithItsSound) {
  Toasting t;
  const std::vector<std::string> ids{t.id(0), t.id(1), t.id(2)};
  t.context().achievementToasts().announce(ids);
  // Each round starts as a banner appears. One millisecond before its time is up, the queue still
  // holds it and those behind it (3, then 2, then 1), and the last millisecond removes it and
  // brings up the next.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const AchievementDef& def = t.context().catalog().achievements.at(i);
    EXPECT_EQ(t.toaster->announcedId(), ids[i]);
    EXPECT_EQ(t.bannerTitle(), qs(t.context().resolve(def.title)));
    EXPECT_EQ(t.sounds(), static_cast<int>(i) + 1);
    t.env.clock->advance(AchievementToaster::kShownMs - 1);
    EXPECT_EQ(t.context().achievementToasts().queue().size(), ids.size() - i) << i;
    t.env.clock->advance(1);
  }
  EXPECT_TRUE(t.context().achievementToasts().queue().empty());
  EXPECT_EQ(t.toaster->banner(), nullptr);
  EXPECT_EQ(t.sounds(), 3);
  // The banner is given up at once, but the toaster itself stays until the closing transition is
  // over; the extra frame lets the last step run.
  t.env.clock->advance(AchievementToaster::kSwitchMs + AchievementToaster::kFrameMs);
  EXPECT_FALSE(t.toaster->isVisible());
}

TEST(AchievementToaster, AnIdAddedWhileOneShowsWaitsWithoutRestartingTheFirst) {
  Toasting t;
  t.context().achievementToasts().announce({t.id(0)});
  t.env.clock->advance(1000);
  // Were the timer restarted here, the first banner would last until 3800 ms, and the check at
  // 2800 ms would still find it.
  t.context().achievementToasts().announce({t.id(1)});
  EXPECT_EQ(t.sounds(), 1);
  EXPECT_EQ(t.toaster->announcedId(), t.id(0));
  // The first keeps its own 2800 ms, counted from when it was announced.
  t.env.clock->advance(AchievementToaster::kShownMs - 1000);
  EXPECT_EQ(t.toaster->announcedId(), t.id(1));
  EXPECT_EQ(t.sounds(), 2);
}

TEST(AchievementToaster, AnUnknownIdSoundsWithoutABannerAndIsStillDismissed) {
  Toasting t;
  t.context().achievementToasts().announce({"no_such_achievement"});
  EXPECT_EQ(t.sounds(), 1);
  EXPECT_EQ(t.toaster->banner(), nullptr);
  // The unknown id takes up a full turn, then leaves the queue; if it stayed, it would block the
  // ids behind it.
  t.env.clock->advance(AchievementToaster::kShownMs);
  EXPECT_TRUE(t.context().achievementToasts().queue().empty());
}

TEST(AchievementToaster, BannerSlidesInOverTheSwitchOrAtOnceWithoutAnimations) {
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "animations off" : "animations on");
    Toasting t;
    // Set before the announcement, so the banner is already created under this setting.
    t.context().animationsOff().set(off);
    t.context().achievementToasts().announce({t.id(0)});
    QWidget* banner = t.toaster->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(t.toaster->isVisible());
    // The toaster lies over the window, so clicks have to pass through it to what is below.
    EXPECT_TRUE(t.toaster->testAttribute(Qt::WA_TransparentForMouseEvents));
    const auto opacity = [banner] {
      // The cast is unchecked and relies on the banner carrying an opacity effect as its graphics
      // effect.
      return static_cast<QGraphicsOpacityEffect*>(banner->graphicsEffect())->opacity();
    };
    if (off) {
      EXPECT_EQ(banner->y(), 0);
      EXPECT_DOUBLE_EQ(opacity(), 1.0);
    } else {
      // A negative position is above the resting place at 0, from where the banner slides down.
      EXPECT_LT(banner->y(), 0);
      t.env.clock->advance(AchievementToaster::kSwitchMs / 2);
      EXPECT_LT(banner->y(), 0);
      EXPECT_GT(opacity(), 0.0);
      EXPECT_LT(opacity(), 1.0);
      // Together with the half before, this makes one and a half times the switch, so the slide is
      // over whatever the size of its frames.
      t.env.clock->advance(AchievementToaster::kSwitchMs);
      EXPECT_EQ(banner->y(), 0);
      EXPECT_DOUBLE_EQ(opacity(), 1.0);
    }
    // The banner carries the tier's points and the key the tutorial and tests look for.
    EXPECT_NE(banner->findChild<QWidget*>(QStringLiteral("achievementToast")), nullptr);
    const AchievementDef& def = t.context().catalog().achievements.front();
    EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("achievementToast.points"))->text(),
              QStringLiteral("+") + QString::number(points(def.tier)));
  }
}

TEST(AchievementToaster, TellsWhereItsBannersRestUntilTheLastHasGone) {
  Toasting t;
  std::vector<QRect> told;
  // Keeps every area in the order told, so the test can check the ones in between as well as the
  // last.
  QObject::connect(t.toaster, &AchievementToaster::bannerAreaChanged,
                   [&told](const QRect& area) { told.push_back(area); });
  // Measures the visible surface in window coordinates, the same ones bannerArea() uses. It may be
  // called only while a banner is on show.
  const auto resting = [&t] {
    auto* surface = t.toaster->banner()->findChild<QWidget*>(QStringLiteral("achievementToast"));
    return QRect(surface->mapTo(&t.window, QPoint(0, 0)), surface->size());
  };
  EXPECT_TRUE(t.toaster->bannerArea().isEmpty());

  // Told as the banner starts to slide in, so what it would cover can move out of its way.
  t.context().achievementToasts().announce({t.id(0), t.id(1)});
  // Read while the banner is still above its place. The comparison after the slide shows that the
  // area told is where it will rest, not where it is at the moment.
  const QRect first = t.toaster->bannerArea();
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(told, std::vector<QRect>{first});
  t.env.clock->advance(AchievementToaster::kSwitchMs + AchievementToaster::kFrameMs);
  EXPECT_EQ(first, resting());
  EXPECT_EQ(first.top(), t.context().theme().get()->px(12));
  // The tolerance covers whole-pixel rounding: QRect::center() of an even width falls half a pixel
  // to the left.
  EXPECT_NEAR(first.center().x(), t.window.width() / 2, 1);

  // A narrower window centres the banner anew.
  t.window.resize(500, 600);
  EXPECT_EQ(t.toaster->bannerArea(), resting());
  EXPECT_NEAR(t.toaster->bannerArea().center().x(), 250, 1);

  // One banner follows another without the area ever coming free between them.
  t.env.clock->advance(AchievementToaster::kShownMs);
  ASSERT_EQ(t.toaster->announcedId(), t.id(1));
  EXPECT_FALSE(t.toaster->bannerArea().isEmpty());
  t.env.clock->advance(AchievementToaster::kSwitchMs + AchievementToaster::kFrameMs);
  EXPECT_EQ(t.toaster->bannerArea(), resting());
  // Checked before the last banner goes, since an empty area is right only after that.
  for (const QRect& area : told)
    EXPECT_FALSE(area.isEmpty());

  t.env.clock->advance(AchievementToaster::kShownMs);
  EXPECT_EQ(t.toaster->banner(), nullptr);
  EXPECT_TRUE(t.toaster->bannerArea().isEmpty());
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(told.back().isEmpty());
}

TEST(AchievementBadge, ColourIconAndArtFollowTheLockAndTheHiddenFlag) {
  MoreScreensContext env;
  // A copy, so the tier and the hidden flag can be changed without touching the catalog.
  AchievementDef def = env.context().catalog().achievements.front();
  def.tier = AchievementTier::gold;
  struct Case {
    bool hidden;
    bool unlocked;
    QString art;
  };
  const QString id = qs(def.id);
  const Case cases[] = {
      {false, true, QStringLiteral("badges/") + id},
      {false, false, QStringLiteral("badges/") + id + QStringLiteral("_locked")},
      {true, true, QStringLiteral("badges/") + id},
      {true, false, QString()},  // a secret shows the drawn padlock only
  };
  for (const Case& c : cases) {
    def.hidden = c.hidden;
    AchievementBadge badge(env.context(), def, c.unlocked, 48);
    EXPECT_EQ(badge.artKey(), c.art) << c.hidden << c.unlocked;
    // The tier's colour shows only once unlocked; a locked badge takes the theme's outline colour,
    // hidden or not.
    EXPECT_EQ(badge.colour(), c.unlocked ? QColor::fromRgba(0xFFE0A526)
                                         : env.context().theme().get()->outlineVariant);
    EXPECT_EQ(badge.width(), env.context().theme().get()->px(48));
  }
  for (const auto& [category, icon] : {std::pair{"career", IconKind::trophy},
                                       {"saving", IconKind::piggyBank},
                                       {"wealth", IconKind::diamond},
                                       {"meta", IconKind::ribbon},
                                       {"", IconKind::ribbon}})
    EXPECT_EQ(categoryIcon(category), icon) << category;
}

}  // namespace
}  // namespace morvane
