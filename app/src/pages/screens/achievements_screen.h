#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screens/menu_screen.h"
#include "state/progress.h"

namespace morvane {

class AppLocalizations;
struct AchievementDef;
struct Catalog;

// The heading of a category's group; a category not in the list is "the big one".
std::string achievementCategoryLabel(const AppLocalizations& texts, std::string_view category);

// What the summary card counts. Unlocked ids the catalog no longer has add no points, and
// the count never passes the number of achievements there are.
struct AchievementSummary {
  std::int64_t unlocked = 0;
  std::int64_t total = 0;
  std::int64_t points = 0;
  std::int64_t maxPoints = 0;

  bool operator==(const AchievementSummary&) const = default;
};
AchievementSummary summarizeAchievements(const Catalog& catalog, const Progress& progress);

// The categories in the order they first occur, each with its achievements in catalog order.
std::vector<std::pair<std::string, std::vector<const AchievementDef*>>> achievementGroups(
    const Catalog& catalog);

// Every achievement by category, which are unlocked and their points, and the store's
// sign-in when an achievement store is in use.
class AchievementsScreen : public MenuScreen {
  Q_OBJECT

 public:
  explicit AchievementsScreen(AppContext& context, QWidget* parent = nullptr);
  ~AchievementsScreen() override;

 protected:
  void rebuild() override;

 private:
  QWidget* summaryCard(const AchievementSummary& summary);
  QWidget* storeRow();
  QWidget* tile(const AchievementDef& achievement, bool unlocked);
  void signIn();

  bool signingIn_ = false;
  std::vector<Subscription> links_;
};

}  // namespace morvane
