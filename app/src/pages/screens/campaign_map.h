#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/observable.h"
#include "content/catalog.h"
#include "screens/menu_screen.h"
#include "state/progress.h"
#include "ui/clock.h"

class QScrollArea;

namespace morvane {

class AppContext;
class AppLocalizations;
struct Theme;

// The colour of a chapter's region on the map.
QColor chapterColor(std::string_view chapterId);

// Where the node of the level at `index` of a chapter lies in a region `width` wide: a zigzag
// around the centre line, 150 apart downward, mirrored in a flipped chapter and kept 80 from
// either edge. A region too narrow for that keeps its nodes on the centre line.
QPointF campaignNodeAt(int index, bool flipped, double width);
// The height of the box that holds a chapter's road and nodes.
double campaignRoadHeight(int levels);

// One level as the map shows it.
struct CampaignLevel {
  const LevelDef* level = nullptr;
  int stars = 0;
  bool completed = false;
  bool unlocked = false;
};

struct CampaignChapter {
  const ChapterDef* chapter = nullptr;
  std::vector<CampaignLevel> levels;
  bool flipped = false;
  int stars = 0;
  int maxStars = 0;
};

// The campaign as the map draws it: every chapter but free play by order, their visible levels
// with stars and locks, the level to play next and the stars over the whole campaign.
struct CampaignModel {
  std::vector<CampaignChapter> chapters;
  // The first unlocked level without stars; null when every unlocked level has some.
  const LevelDef* current = nullptr;
  int stars = 0;
  int maxStars = 0;
};
CampaignModel campaignModelOf(const Catalog& catalog, const Progress& progress);

// "Finish “<required level>” to unlock"; the required title is empty when the catalog lacks it.
std::string lockedText(const AppLocalizations& texts, const Catalog& catalog, const LevelDef& level,
                       std::string_view language);

// A stretch of road from one node to the next, solid once the first of them is completed.
struct RoadPiece {
  QPointF from;
  QPointF to;
  bool done = false;
};
std::vector<RoadPiece> roadPieces(const std::vector<QPointF>& points,
                                  const std::vector<bool>& completed);
// The curve between two nodes: it leaves and arrives vertically, turning at half height.
QPainterPath roadPath(QPointF from, QPointF to);

// A level's round node: portrait or lock, ring, number, stars and title. Pressing it opens the
// level's briefing, or names the level to finish first.
class LevelNode : public QAbstractButton {
  Q_OBJECT

 public:
  LevelNode(AppContext& context, const CampaignLevel& level, QColor chapterColour, bool current,
            QWidget* parent = nullptr);

  QColor ringColour() const { return ring_; }
  bool isCurrent() const { return current_; }
  bool isLocked() const { return !level_.unlocked; }
  int stars() const { return level_.stars; }
  // Where the node's road point lies inside it.
  static QPointF anchor(const Theme& theme);
  static QSize nodeSize(const Theme& theme);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void pressed();

  AppContext& context_;
  CampaignLevel level_;
  QColor chapter_;
  QColor ring_;
  QColor disabled_;
  bool current_;
  std::shared_ptr<const Theme> theme_;
  QString title_;
  QString locked_;
};

// The campaign as a map of chapters, each a coloured region with its levels on a winding road.
// Back (and Escape) always lead to the title. After the first frame the current level is
// scrolled into view, once per visit.
class CampaignScreen : public MenuScreen {
  Q_OBJECT

 public:
  explicit CampaignScreen(AppContext& context, QWidget* parent = nullptr);
  ~CampaignScreen() override;

  // Always the title, whatever lies below.
  void leave() override;

  // The node of the current level, or null.
  LevelNode* currentNode() const { return current_; }
  int columns() const { return columns_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void rebuild() override;

 private:
  void scrollToCurrent();
  int columnsForSize() const;

  QScrollArea* scroll_ = nullptr;
  QPointer<LevelNode> current_;
  int columns_ = 1;
  bool shownOnce_ = false;
  std::unique_ptr<Clock::Timer> afterFirstFrame_;
};

}  // namespace morvane
