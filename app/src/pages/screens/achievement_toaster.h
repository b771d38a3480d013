#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/observable.h"
#include "content/achievements.h"
#include "ui/clock.h"
#include "widgets/icons.h"

namespace morvane {

class AppContext;
struct Theme;

// The colour of a tier, on the badge and beside an unlocked achievement's points.
QColor tierColour(AchievementTier tier);

// The icon a category's badge carries; any category not listed gets the ribbon.
IconKind categoryIcon(std::string_view category);

// The round badge drawn for an achievement: a tinted circle with the category's icon when
// unlocked, a padlock when locked. Shows the art "badges/<id>" ("badges/<id>_locked" while
// locked) in its place when the art index has it, except for a hidden one still locked.
class AchievementBadge : public QWidget {
  Q_OBJECT

 public:
  AchievementBadge(AppContext& context, const AchievementDef& achievement, bool unlocked,
                   double size, QWidget* parent = nullptr);

  bool unlocked() const { return unlocked_; }
  QColor colour() const { return colour_; }
  // The art key shown over the drawn badge, or the empty text for the drawn badge alone.
  QString artKey() const { return artKey_; }

 private:
  bool unlocked_;
  QColor colour_;
  QString artKey_;
};

// Announces newly unlocked achievements: the first one queued shows as a banner across the
// top of the window, above pages, dialogs and the tutorial, with a sound and a haptic pulse,
// and is dropped from the queue kShownMs later so the next one follows. The banner takes no
// input. Switching banners takes kSwitchMs, or no time while animations are off.
class AchievementToaster : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShownMs = 2800;
  static constexpr int kSwitchMs = 250;
  static constexpr int kFrameMs = 16;

  // Lies over the top of `window` and follows its size.
  AchievementToaster(AppContext& context, QWidget* window);
  ~AchievementToaster() override;

  // The id being announced, or the empty text.
  const std::string& announcedId() const { return announced_; }
  // The banner switched in, or null while none is.
  QWidget* banner() const { return current_.data(); }
  // The part of the window the banner's surface covers once in place, or an empty rect while
  // no banner is switched in.
  QRect bannerArea() const { return area_; }

 Q_SIGNALS:
  void bannerAreaChanged(const QRect& area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Moving {
    QPointer<QWidget> banner;
    bool incoming;
    std::int64_t startMs;
  };

  void rebuild();
  void schedule(const std::string& id);
  QWidget* buildBanner(const AchievementDef& achievement);
  void startSwitch(QWidget* incoming);
  void frame();
  void place();
  void updateArea();

  AppContext& context_;
  QWidget* window_;
  std::string announced_;
  std::string shownKey_;
  bool hasShown_ = false;
  bool framePending_ = false;
  QPointer<QWidget> current_;
  QRect area_;
  std::vector<Moving> moving_;
  std::unique_ptr<Clock::Timer> timer_;
  std::unique_ptr<Clock::Timer> frames_;
  std::unique_ptr<Clock::Timer> spentTimer_;
  std::unique_ptr<Clock::Timer> spentFrames_;
  std::vector<Subscription> watches_;
};

}  // namespace morvane
