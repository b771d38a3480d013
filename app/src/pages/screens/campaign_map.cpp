/*
 * Shows the campaign as coloured chapter regions whose levels sit on a winding road, and opens a
 * level when its node is pressed. CampaignScreen::rebuild turns the catalog and the player's
 * progress into a CampaignModel, then builds one ChapterRegion per chapter with a RoadBox inside,
 * filled with LevelNode buttons wrapped in focus rings. campaignNodeAt works in logical pixels,
 * and RoadBox scales its results both to place the nodes and to draw the road, so the two stay
 * together. Nodes read their data once, in the constructor, so a change in progress or in the
 * number of columns replaces the whole page. The first time the screen is shown it also schedules
 * one scroll to the current level.
 */
#include "screens/campaign_map.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app_localizations.h"
#include "context/app_context.h"
#include "input/focus_ring.h"
#include "input/intents.h"
#include "screens/menu_screen.h"
#include "state/progress_notifier.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/screen_layout.h"
#include "ui/shaped_text.h"
#include "ui/theme.h"
#include "widgets/art_images.h"
#include "widgets/icons.h"
#include "widgets/label_helpers.h"

namespace morvane {

namespace {

const QColor kCurrentRing = QColor::fromRgba(0xFFE76F51);

// Node geometry in logical pixels. The node keeps room above its circle for the current
// level's glow; its road point is where the circle's top lies 42 above.
constexpr double kNodeWidth = 150;
// Matches the 14 that paintEvent adds to the circle's radius for the glow. The circle's centre
// lies at 14 + 38 = 52 and the glow's radius is 38 + 14 = 52, so the glow just touches the
// widget's top edge; change both together.
constexpr double kGlowRoom = 14;
constexpr double kCircle = 76;
constexpr double kStar = 18;
constexpr double kRegionGap = 24;
constexpr double kRegionWidth = 560;

QColor disabledColour(const Theme& theme) {
  return withAlpha(theme.onSurface, 0.38);
}

// A five-pointed star around a centre, point up.
QPainterPath starPath(QPointF centre, double radius) {
  // Ten corners, 36 degrees apart, alternate between the full radius and 0.45 of it. The angle
  // starts at -90 degrees, which is up because y grows downward; the next corner, at -54 degrees,
  // is the first inner one.
  QPainterPath path;
  for (int k = 0; k < 10; ++k) {
    const double r = k % 2 == 0 ? radius : radius * 0.45;
    const double angle = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
    const QPointF point = centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    if (k == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  path.closeSubpath();
  return path;
}

// At most two lines of text in a width, the second cut short with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, double width) {
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  while (lines.size() < 2) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // The second line takes everything from its start to the end of the text, not just what fits,
    // so a title that would need a third line ends in an ellipsis. simplified() turns line breaks
    // into spaces, which keeps the result on one line.
    const QString rest = text.mid(line.textStart());
    if (lines.size() == 1) {
      lines << QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

// A chapter's region: a rounded wash of its colour, fading downward.
class ChapterRegion final : public QWidget {
 public:
  ChapterRegion(QColor colour, bool dark, double radius)
      : colour_(colour), dark_(dark), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, withAlpha(colour_, dark_ ? 0.22 : 0.28));
    wash.setColorAt(1, withAlpha(colour_, dark_ ? 0.08 : 0.10));
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  }

 private:
  QColor colour_;
  bool dark_;
  double radius_;
};

// The road and the nodes of one chapter, laid out for the width the region is given.
class RoadBox final : public QWidget {
 public:
  RoadBox(const Theme& theme, bool flipped, QColor colour, std::vector<bool> completed)
      : scale_(theme.scale),
        flipped_(flipped),
        colour_(colour),
        dark_(theme.brightness == Brightness::dark),
        completed_(std::move(completed)),
        anchor_(LevelNode::anchor(theme)),
        nodeSize_(LevelNode::nodeSize(theme)) {
    // Counts the member, because the parameter has been moved from by now. The height depends on
    // the number of levels alone, so it is fixed here, while the width is left to the layout.
    const int levels = static_cast<int>(completed_.size());
    setFixedHeight(levels == 0 ? theme.px(40) : theme.px(campaignRoadHeight(levels)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  // Each node sits inside its focus ring, which is what the box places.
  void addNode(QWidget* ringed, int ringMargin) {
    // Nodes must be added in level order, since the one at index i is placed at point i. They get
    // their place in resizeEvent, so add them before the box is laid out. A single margin is kept
    // for the whole box, the last one passed in, so the rings must share it.
    nodes_.push_back(ringed);
    ringed->setParent(this);
    ringMargin_ = ringMargin;
  }

  std::vector<QPointF> points() const {
    std::vector<QPointF> out;
    // The width goes to logical pixels and the result back to real ones, so that the limits inside
    // campaignNodeAt hold at any scale. At scale 2 and 1120 wide, the second node is computed in
    // 560 as (431.2, 220) and returned as (862.4, 440).
    const double logicalWidth = width() / scale_;
    for (std::size_t i = 0; i < completed_.size(); ++i)
      out.push_back(campaignNodeAt(static_cast<int>(i), flipped_, logicalWidth) * scale_);
    return out;
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const std::vector<QPointF> at = points();
    for (std::size_t i = 0; i < nodes_.size() && i < at.size(); ++i) {
      // Subtracting the anchor puts the node's road point, not its corner, on the road. The
      // rectangle then grows by the ring's margin on all sides, so the node inside the ring stays
      // where it was computed.
      const QPointF topLeft = at[i] - anchor_;
      nodes_[i]->setGeometry(QRect(topLeft.toPoint(), nodeSize_)
                                 .adjusted(-ringMargin_, -ringMargin_, ringMargin_, ringMargin_));
    }
  }

  void paintEvent(QPaintEvent*) override {
    // The points are computed afresh from the present width, as in resizeEvent, so road and nodes
    // agree. A chapter with fewer than two levels has no pieces and draws nothing.
    const std::vector<RoadPiece> pieces = roadPieces(points(), completed_);
    if (pieces.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QPen bed(dark_ ? QColor::fromRgba(0x1FFFFFFF) : withAlpha(Qt::white, 0.85), 18 * scale_,
                   Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen done(colour_, 8 * scale_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPen dashes(dark_ ? QColor::fromRgba(0x3DFFFFFF) : QColor::fromRgba(0xFFF3E6D3), 3 * scale_,
                Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    // 10 long, 12 apart, in units of the pen's width.
    dashes.setDashPattern({10.0 / 3, 12.0 / 3});
    // The wide bed goes down first and the solid or dashed line on top of it, piece by piece. The
    // nodes are children of this box and so are painted later, over the joints between the pieces.
    for (const RoadPiece& piece : pieces) {
      const QPainterPath path = roadPath(piece.from, piece.to);
      p.setPen(bed);
      p.drawPath(path);
      p.setPen(piece.done ? done : dashes);
      p.drawPath(path);
    }
  }

 private:
  double scale_;
  bool flipped_;
  QColor colour_;
  bool dark_;
  std::vector<bool> completed_;
  QPointF anchor_;
  QSize nodeSize_;
  std::vector<QWidget*> nodes_;
  int ringMargin_ = 0;
};

QLabel* starIcon(const Theme& theme, double size) {
  auto* icon = new QLabel;
  const int side = theme.px(size);
  icon->setFixedSize(side, side);
  icon->setPixmap(paintedIcon(IconKind::star, theme.gold).pixmap(QSize(side, side)));
  return icon;
}

// The gold star and "earned/max", read as one sentence.
QWidget* starTotal(const Theme& theme, const AppLocalizations& texts, int earned, int max,
                   double iconSize, double gap, int weight, const QString& key) {
  auto* box = new QWidget;
  box->setObjectName(key);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(theme.px(gap));
  row->addWidget(starIcon(theme, iconSize), 0, Qt::AlignVCenter);
  auto* total = inkedLabel(QStringLiteral("%1/%2").arg(earned).arg(max),
                           theme.font(TextStyle::bodyLarge, weight), theme.onSurface, false);
  // The text is named after its box: the box "campaign.stars" holds the label
  // "campaign.stars.text".
  total->setObjectName(key + QStringLiteral(".text"));
  row->addWidget(total, 0, Qt::AlignVCenter);
  box->setAccessibleName(qs(texts.campaignStarsLabel(earned, max)));
  return box;
}

}  // namespace

QColor chapterColor(std::string_view chapterId) {
  // The shipped campaign's chapters take the same six colours, one each, in campaign order.
  static const std::pair<std::string_view, QRgb> table[] = {
      {"basics", 0xFF8CC084},    {"escape", 0xFFE76F51},     {"wealth", 0xFFE9C46A},
      {"life", 0xFF6FA8C9},      {"crossroads", 0xFF9C89C9}, {"first_steps", 0xFF8CC084},
      {"borrowing", 0xFFE76F51}, {"investing", 0xFFE9C46A},  {"markets", 0xFF6FA8C9},
      {"property", 0xFF9C89C9},  {"career", 0xFF2A9D8F}};
  for (const auto& [id, colour] : table)
    if (id == chapterId) return QColor::fromRgba(colour);
  // An id that the table lacks gets the same colour as "career", so a new chapter still has a
  // valid one.
  return QColor::fromRgba(0xFF2A9D8F);
}

QPointF campaignNodeAt(int index, bool flipped, double width) {
  // A quarter turn per level makes the sine run 0, 1, 0, -1: centre, right, centre, left. In a
  // region 560 wide the x values are 280, 431.2, 280 and 128.8, at y 70, 220, 370 and 520. The
  // half turn of a flipped chapter swaps right and left.
  const double angle = std::numbers::pi * index / 2 + (flipped ? std::numbers::pi : 0);
  const double wanted = width / 2 + 0.27 * width * std::sin(angle);
  // Below 160 wide the range 80 … width - 80 is empty.
  const double x = width < 160 ? width / 2 : std::clamp(wanted, 80.0, width - 80);
  return {x, 150.0 * index + 70};
}

double campaignRoadHeight(int levels) {
  // The last node's road point lies at 150 * (levels - 1) + 70, which leaves 120 under it. Three
  // levels give 490, with the last point at 370. Of those 120 a node uses 66 plus two lines of its
  // title.
  return 150.0 * (levels - 1) + 190;
}

// The model points into the catalog instead of copying its chapters and levels, so it must not
// outlive the catalog.
CampaignModel campaignModelOf(const Catalog& catalog, const Progress& progress) {
  std::vector<const ChapterDef*> chapters;
  for (const ChapterDef& chapter : catalog.chapters)
    if (chapter.id != "free") chapters.push_back(&chapter);
  // A stable sort keeps chapters with equal order values in the catalog's sequence, so the map
  // does not shuffle them between rebuilds.
  std::stable_sort(chapters.begin(), chapters.end(),
                   [](const ChapterDef* a, const ChapterDef* b) { return a->order < b->order; });
  CampaignModel view;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    CampaignChapter region;
    region.chapter = chapters[i];
    // Flipping goes by position after sorting, not by the order value, so regions alternate even
    // when the values have gaps: orders 1, 3 and 7 give plain, flipped, plain.
    region.flipped = i % 2 == 1;
    for (const LevelDef* level : catalog.levelsInChapter(chapters[i]->id)) {
      CampaignLevel entry;
      entry.level = level;
      entry.stars = static_cast<int>(progress.starsOf(level->id));
      entry.completed = progress.completed(level->id);
      entry.unlocked = isLevelUnlocked(*level, progress);
      // The first match wins. Chapters are walked in sorted order, so an open level in an early
      // chapter comes before one in a later chapter.
      if (!view.current && entry.unlocked && !entry.completed) view.current = level;
      region.stars += entry.stars;
      // Locked levels count as well, so the maximum is that of the whole chapter: 8 levels make
      // 24.
      region.maxStars += 3;
      region.levels.push_back(entry);
    }
    view.stars += region.stars;
    view.maxStars += region.maxStars;
    view.chapters.push_back(std::move(region));
  }
  return view;
}

std::string lockedText(const AppLocalizations& texts, const Catalog& catalog, const LevelDef& level,
                       std::string_view language) {
  std::string required;
  if (level.requires_)
    if (const LevelDef* before = catalog.levels.find(*level.requires_))
      required = before->title.resolve(language, catalog.translations);
  return texts.levelLocked(required);
}

std::vector<RoadPiece> roadPieces(const std::vector<QPointF>& points,
                                  const std::vector<bool>& completed) {
  std::vector<RoadPiece> pieces;
  // Written as i + 1 < size because size - 1 would wrap around for an empty list. Three points
  // with the flags true, false, false give one solid piece and one dashed; a point without a flag
  // counts as not completed.
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    pieces.push_back({points[i], points[i + 1], i < completed.size() && completed[i]});
  return pieces;
}

QPainterPath roadPath(QPointF from, QPointF to) {
  // Both control points lie at the middle height, one under the start and one above the end, which
  // makes the tangents vertical. From (280, 70) to (431.2, 220) they are (280, 145) and (431.2,
  // 145), so consecutive pieces join without a kink.
  const double middle = (from.y() + to.y()) / 2;
  QPainterPath path(from);
  path.cubicTo(QPointF(from.x(), middle), QPointF(to.x(), middle), to);
  return path;
}

// --- LevelNode ------------------------------------------------------------------------------

QPointF LevelNode::anchor(const Theme& theme) {
  // At scale 1 this is (75, 56), 4 below the circle's centre at 52, so the road ends behind the
  // circle.
  return QPointF(kNodeWidth / 2, kGlowRoom + 42) * theme.scale;
}

QSize LevelNode::nodeSize(const Theme& theme) {
  // Room for two lines is kept whatever the title's length, so nodes of one theme share one size.
  // The font must be the one paintEvent uses for the title; rounding its height up keeps the
  // second line from being cut.
  const QFontMetricsF title(theme.font(TextStyle::titleSmall, 800));
  // Below the two lines, room for the marks that Arabic and Devanagari hang under a line.
  const double below = kGlowRoom + kCircle + 4 + kStar + 4 + 6;
  return {theme.px(kNodeWidth), theme.px(below) + static_cast<int>(std::ceil(2 * title.height()))};
}

// Texts, colours and the portrait are settled here and not updated later; a new language, theme or
// progress needs a new node. theme_ shares ownership of the theme, so painting still works if the
// context has moved on to another.
LevelNode::LevelNode(AppContext& context, const CampaignLevel& level, QColor chapterColour,
                     bool current, QWidget* parent)
    : QAbstractButton(parent),
      context_(context),
      level_(level),
      chapter_(chapterColour),
      current_(current),
      theme_(context.theme().get()) {
  const Theme& theme = *theme_;
  const AppLocalizations& texts = context_.texts();
  setObjectName(QStringLiteral("level:") + qs(level.level->id));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  disabled_ = disabledColour(theme);
  // The order of these tests decides which state shows. Locked comes before all else, then earned
  // stars give gold, and the current level gets its own colour just when it has no stars yet. What
  // remains takes the chapter's colour.
  if (!level_.unlocked)
    ring_ = disabled_;
  else if (level_.stars > 0)
    ring_ = theme.gold;
  else if (current_)
    ring_ = kCurrentRing;
  else
    ring_ = chapter_;
  title_ = qs(context_.resolve(level.level->title));
  locked_ = qs(lockedText(texts, context_.catalog(), *level.level, context_.language().get()));
  if (level_.unlocked) {
    setAccessibleName(qs(texts.levelNodeLabel(std::to_string(level.level->order),
                                              title_.toStdString(), std::to_string(level_.stars))));
    const StartProfile& start = level.level->start;
    std::optional<QString> character;
    if (start.character) character = qs(*start.character);
    // A side of 62 reaches 31 from the centre, while the ring's inner edge lies at 38 - 5 = 33 for
    // the current level and 34 for others, so a small gap remains between them.
    const int side = theme.px(62);
    auto* portrait =
        new CharacterPortrait(context_.artIndexPtr(), context_.bundle(), character,
                              qs(context_.resolve(start.name)), Mood::neutral, side, nullptr, this);
    // The portrait covers the middle of the button, so mouse events have to pass through it to
    // reach the button.
    portrait->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The node has no layout, so the portrait is placed by hand around the same centre that
    // paintEvent uses for the circle. The fixed size set below keeps that position right.
    const QPointF centre(theme.px(kNodeWidth / 2), theme.px(kGlowRoom + kCircle / 2));
    portrait->setGeometry(
        QRect(QPoint(qRound(centre.x() - side / 2.0), qRound(centre.y() - side / 2.0)),
              QSize(side, side)));
  } else {
    setAccessibleName(title_ + QStringLiteral(". ") + locked_);
  }
  setFixedSize(nodeSize(theme));
  connect(this, &QAbstractButton::clicked, this, [this] { pressed(); });
}

QSize LevelNode::sizeHint() const {
  return nodeSize(*theme_);
}

// A locked node stays an enabled button, so it can be focused and pressed, and answers with the
// level to finish first. If no overlay host is found for it, the press does nothing.
void LevelNode::pressed() {
  if (level_.unlocked) {
    context_.router().push(QStringLiteral("/level/") + qs(level_.level->id));
    return;
  }
  // The new notice replaces one that is still showing.
  if (OverlayHost* host = OverlayHost::of(this)) host->showMessage(locked_);
}

void LevelNode::paintEvent(QPaintEvent*) {
  const Theme& theme = *theme_;
  const double s = theme.scale;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(kNodeWidth / 2 * s, (kGlowRoom + kCircle / 2) * s);
  const double radius = kCircle / 2 * s;

  if (current_) {
    QRadialGradient glow(centre, radius + 14 * s);
    // The glow keeps its full strength up to the circle's edge, at 38 / 52 or about 0.73 of the
    // gradient, and fades to nothing at its rim. The part inside the circle is painted over next,
    // so the glow has to come first.
    glow.setColorAt(radius / (radius + 14 * s), withAlpha(kCurrentRing, 0.35));
    glow.setColorAt(1, withAlpha(kCurrentRing, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius + 14 * s, radius + 14 * s);
  }
  const double border = (current_ ? 5 : 4) * s;
  p.setPen(QPen(ring_, border));
  p.setBrush(theme.surface);
  // A pen straddles the outline it draws, so the radius is reduced by half the border. The ring's
  // outer edge then stays at 38 whether the border is 4 or 5 wide.
  p.drawEllipse(centre, radius - border / 2, radius - border / 2);
  if (!level_.unlocked) {
    const int side = qRound(30 * s);
    const QPixmap lock =
        paintedIcon(IconKind::lock, disabled_).pixmap(QSize(side, side), devicePixelRatioF());
    // The pixmap is requested for the screen's pixel ratio and may hold more pixels than the
    // target is wide, so the source rectangle covers the pixmap's own size: at ratio 2, a 60 by 60
    // image goes into 30 by 30.
    p.drawPixmap(QRectF(centre.x() - side / 2.0, centre.y() - side / 2.0, side, side), lock,
                 QRectF(lock.rect()));
  }

  // The number over the circle's top corner on the start side, 4 outside it.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Left to right at scale 1, the circle starts at 75 - 38 = 37 and the badge's centre is at 37 -
  // 4 + 13 = 46, with y at 14 - 4 + 13 = 23. Right to left, x is 113 + 4 - 13 = 104, the mirror
  // image in a node 150 wide.
  const double badge = 13 * s;
  const double circleStart = rtl ? centre.x() + radius : centre.x() - radius;
  const QPointF badgeCentre(rtl ? circleStart + 4 * s - badge : circleStart - 4 * s + badge,
                            kGlowRoom * s - 4 * s + badge);
  p.setPen(Qt::NoPen);
  p.setBrush(level_.unlocked ? chapter_ : disabled_);
  p.drawEllipse(badgeCentre, badge, badge);
  QFont number = theme.font(TextStyle::labelSmall, 900);
  // The size is set apart from the text style's own, because the number must fit a badge 26
  // across.
  number.setPixelSize(qRound(12 * s));
  p.setFont(number);
  p.setPen(Qt::white);
  drawShapedText(p, QRectF(badgeCentre.x() - badge, badgeCentre.y() - badge, 2 * badge, 2 * badge),
                 Qt::AlignCenter, QString::number(level_.level->order));

  // Three stars, filled for those earned.
  const double starTop = (kGlowRoom + kCircle + 4) * s;
  const double star = kStar * s;
  const QColor starColour = level_.unlocked ? theme.gold : disabled_;
  for (int i = 0; i < 3; ++i) {
    // Stars fill from the side where reading starts: two earned stars take slots 0 and 1 from left
    // to right, but 2 and 1 from right to left.
    const int slot = rtl ? 2 - i : i;
    const QPointF at(centre.x() + (slot - 1) * star, starTop + star / 2);
    // The radius is 0.45 * 18 = 8.1. Half of the 1.5 outline brings it to 8.85, within the 9 that
    // a star has to either side, so neighbours do not touch.
    const QPainterPath path = starPath(at, star * 0.45);
    if (i < level_.stars) {
      p.setPen(QPen(starColour, 1.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(starColour);
    } else {
      p.setPen(QPen(starColour, 1.5 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
    }
    p.drawPath(path);
  }

  const QFont font = theme.font(TextStyle::titleSmall, 800);
  p.setFont(font);
  p.setPen(level_.unlocked ? theme.onSurface : disabled_);
  const QFontMetricsF metrics(font);
  // The title starts at 14 + 76 + 4 + 18 + 4 = 116. nodeSize allows 122 plus two lines, so 6
  // remain under the second one.
  double y = starTop + star + 4 * s;
  const QStringList lines = twoLines(title_, font, width());
  // The road passes beneath the node: the name sits on a patch of the page, not across it.
  double widest = 0;
  for (const QString& line : lines)
    widest = std::max(widest, metrics.horizontalAdvance(line));
  if (!lines.isEmpty()) {
    const double padX = 6 * s;
    // The patch is 12 wider than the longest line but no wider than the node, since anything
    // beyond the widget would be cut off.
    const double w = std::min(widest + 2 * padX, static_cast<double>(width()));
    QColor patch = theme_->background;
    patch.setAlphaF(0.85f);
    // The pen for the title is already set, and the patch needs another pen and brush; without
    // save and restore the title would be drawn with no pen.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(patch);
    p.drawRoundedRect(QRectF((width() - w) / 2, y, w, metrics.height() * lines.size()), 8 * s,
                      8 * s);
    p.restore();
  }
  for (const QString& line : lines) {
    drawShapedText(p, QRectF(0, y, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                   line);
    y += metrics.height();
  }
}

// --- CampaignScreen -------------------------------------------------------------------------

CampaignScreen::CampaignScreen(AppContext& context, QWidget* parent)
    : MenuScreen(context, QStringLiteral("screen.campaign"), parent) {
  rebuildWhen(context_.progress().state());
  // rebuild() reads columns_, so it is worked out first. The screen may not have its final size
  // yet; if that leads to another count, resizeEvent rebuilds.
  columns_ = columnsForSize();
  rebuild();
}

CampaignScreen::~CampaignScreen() = default;

int CampaignScreen::columnsForSize() const {
  const double scale = context_.theme().get() ? context_.theme().get()->scale : 1.0;
  // The layout rules work in logical pixels, so 1200 real pixels at scale 1.5 count as 800. A
  // missing theme or a scale that is not positive falls back to 1, which avoids dividing by zero.
  return ScreenLayout(QSizeF(size()) / (scale > 0 ? scale : 1.0)).columns();
}

void CampaignScreen::leave() {
  context_.router().go(QStringLiteral("/"));
}

void CampaignScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int wanted = columnsForSize();
  // A rebuild costs every widget of the page, so it happens only when the column count changes.
  // For other widths the layouts stretch the regions and RoadBox moves its nodes.
  if (wanted != columns_) {
    columns_ = wanted;
    rebuild();
  }
}

void CampaignScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Showing the screen again after it was hidden must not pull the player away from where they had
  // scrolled.
  if (shownOnce_) return;
  shownOnce_ = true;
  // Once the first frame is laid out, bring the level to play next into view and focus it.
  afterFirstFrame_ = context_.clock().singleShot(0, this, [this] { scrollToCurrent(); });
}

void CampaignScreen::scrollToCurrent() {
  afterFirstFrame_.reset();
  if (!current_ || !scroll_) return;
  QWidget* inner = scroll_->widget();
  if (!inner) return;
  // Pending layout work is finished now, because the node's position would otherwise be read
  // before it is settled.
  if (QLayout* l = inner->layout()) l->activate();
  const int top = current_->mapTo(inner, QPoint(0, 0)).y();
  // With a viewport of 800, a node 160 high at 1000 gives 1000 - 0.4 * 640 = 744, so its top shows
  // 256 below the viewport's upper edge.
  const int viewport = scroll_->viewport()->height();
  // The node's top at 40 % of the room the viewport has beside it.
  const int target = top - qRound(0.4 * (viewport - current_->height()));
  QScrollBar* bar = scroll_->verticalScrollBar();
  // A node near the top gives a negative target and one near the end a target past the last
  // position; both stop at the bar's limits.
  bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
  current_->setFocus(Qt::OtherFocusReason);
}

void CampaignScreen::rebuild() {
  // This has to be asked before the old page is replaced, since the focused widget goes with it.
  const bool hadFocus = content() && content()->isAncestorOf(QApplication::focusWidget());
  // Cleared first, so that the screen has no current node when the model names no current level.
  current_ = nullptr;
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const CampaignModel view = campaignModelOf(context_.catalog(), context_.progress().value());

  QWidget* total = starTotal(theme, texts, view.stars, view.maxStars, 22, 4, 800,
                             QStringLiteral("campaign.stars"));
  const int columns = columns_;
  // The width handed to the frame counts the gaps between the columns: 560 for one, 2 * 560 + 24 =
  // 1144 for two, 1728 for three.
  PageFrame frame = this->frame(
      qs(texts.campaignTitle()), QStringLiteral("campaignBack"),
      static_cast<int>(columns * kRegionWidth + (columns - 1) * kRegionGap), total, false);
  frame.body->setContentsMargins(theme.px(16), 0, theme.px(16), theme.px(32));
  // The scroll area belongs to the new frame, so the pointer must be renewed with each rebuild, or
  // scrollToCurrent would use the old one.
  scroll_ = frame.scroll;

  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(theme.px(kRegionGap));
  grid->setVerticalSpacing(0);
  // Equal stretch gives the columns equal widths, whatever their titles would ask for.
  for (int c = 0; c < columns; ++c)
    grid->setColumnStretch(c, 1);
  const bool dark = theme.brightness == Brightness::dark;
  for (std::size_t i = 0; i < view.chapters.size(); ++i) {
    const CampaignChapter& chapter = view.chapters[i];
    const QColor colour = chapterColor(chapter.chapter->id);
    auto* region = new ChapterRegion(colour, dark, theme.px(28));
    region->setObjectName(QStringLiteral("chapter:") + qs(chapter.chapter->id));
    region->setProperty("flipped", chapter.flipped);
    auto* inside = new QVBoxLayout(region);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(theme.px(20), theme.px(16), theme.px(20), 0);
    header->setSpacing(theme.px(8));
    auto* title = inkedLabel(qs(context_.resolve(chapter.chapter->title)),
                             theme.font(TextStyle::titleLarge, 800), theme.onSurface);
    title->setObjectName(QStringLiteral("chapterTitle"));
    title->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(title, 1);
    header->addWidget(starTotal(theme, texts, chapter.stars, chapter.maxStars, 20, 2, 700,
                                QStringLiteral("chapterStars")),
                      0, Qt::AlignVCenter);
    inside->addLayout(header);

    std::vector<bool> completed;
    for (const CampaignLevel& level : chapter.levels)
      completed.push_back(level.completed);
    auto* road = new RoadBox(theme, chapter.flipped, colour, completed);
    road->setObjectName(QStringLiteral("road"));
    for (const CampaignLevel& level : chapter.levels) {
      // Comparing addresses is enough, as both pointers come from the same model and so from the
      // same catalog entry. When there is no current level, no node matches.
      const bool current = level.level == view.current;
      auto* node = new LevelNode(context_, level, colour, current);
      auto* ringed = new FocusRing(node, 20, context_.inputMode().state(), context_.theme());
      // The node sits inside the ring's layout, so the layout's left margin is how far the ring
      // reaches beyond it. RoadBox uses that one number for all four sides.
      road->addNode(ringed, ringed->layout()->contentsMargins().left());
      if (current) current_ = node;
    }
    inside->addWidget(road);

    // Regions fill the grid row by row: with two columns, index 3 lands in row 1, column 1.
    const int row = static_cast<int>(i) / columns;
    const int col = static_cast<int>(i) % columns;
    auto* cell = new QWidget;
    auto* cellColumn = new QVBoxLayout(cell);
    cellColumn->setContentsMargins(0, theme.px(16), 0, 0);
    cellColumn->addWidget(region);
    // The stretch takes up spare height, so a short region beside a taller one keeps its own
    // height instead of growing.
    cellColumn->addStretch(1);
    grid->addWidget(cell, row, col, Qt::AlignTop);
  }
  // A last row with fewer regions keeps the others' widths: its empty cells hold the space.
  const int regions = static_cast<int>(view.chapters.size());
  // With 5 regions in 3 columns, one empty cell is added at row 1, column 2, and the loop stops at
  // 6. A full last row starts on a multiple of the column count and adds none.
  for (int i = regions; columns > 1 && i % columns != 0; ++i)
    grid->addWidget(new QWidget, i / columns, i % columns);
  frame.body->addLayout(grid);

  // A map rebuilt under the player's keys keeps the focus on it: on the same node, else at the
  // level to play next.
  if (!setContent(frame.root) && hadFocus && current_) offerFocus(current_);
}

}  // namespace morvane
