/*
 * Places, draws and hit-tests the city's labels. HubLabels::arrange shapes the text of each
 * building in view, hands sizes and anchors to HubLabelLayout::arrange, and keeps the boxes in
 * rects_, which paint and hit then read. The maps by building are filled together with the boxes,
 * as paint looks up anchors and highlights with at(), which throws for a missing one. Shaped texts
 * outlive an arrangement in texts_, two per building at most. prepare runs the same steps on a
 * scratch picture to fill the caches early, then puts the placed labels back.
 */
#include "hub/hub_labels.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "hub/soft_shadow.h"
#include "ui/shaped_text.h"

namespace morvane {

namespace {

constexpr double kTop = 42;
constexpr double kMargin = 8;
constexpr double kLift = 18;
constexpr double kGap = 4;  // around every placed box, and the reach of a tap
constexpr double kLeaderDistance = 28;

double squared(QPointF d) {
  return d.x() * d.x() + d.y() * d.y();
}

// Strict comparisons: boxes that only share an edge do not overlap, so a label exactly kGap away
// from another still counts as free.
bool overlaps(const QRectF& a, const QRectF& b) {
  return a.right() > b.left() && b.right() > a.left() && a.bottom() > b.top() &&
         b.bottom() > a.top();
}

QRectF grown(const QRectF& box, double by) {
  return box.adjusted(-by, -by, by, by);
}

}  // namespace

namespace HubLabelLayout {

// A view smaller than the margins gives a size of zero, never a negative one, and arrange then
// places nothing.
QRectF area(QSizeF view) {
  return {kMargin, kTop, std::max(view.width() - 2 * kMargin, 0.0),
          std::max(view.height() - kTop - kMargin, 0.0)};
}

double maxWidth(double viewWidth, double textScale) {
  // Larger text gets a wider box with it: at the same width a name like "Nachrichten" would
  // break inside the word.
  const double room = (viewWidth >= 600 ? 164.0 : 118.0) * std::max(1.0, textScale);
  // A view 320 wide at text scale 1.5 has room for 118 * 1.5 = 177, well under its limit of 288.
  // Below a view width of 72 the result falls under 40, where HubLabels::arrange shows no labels.
  return std::min(viewWidth - 32, room);
}

// A label 30 high in its home place ends 3 above the anchor and needs no line; moved up by 32 it
// ends 35 above, beyond 28, and gets one.
bool needsLeader(const QRectF& box, QPointF anchor) {
  return squared(anchor - QPointF(box.center().x(), box.bottom())) >
         kLeaderDistance * kLeaderDistance;
}

std::vector<std::pair<std::string, QRectF>> arrange(const std::vector<HubLabelSpec>& specs,
                                                    QSizeF view,
                                                    const std::vector<QRectF>& keepOut) {
  const QRectF a = area(view);
  if (!(a.width() > 0) || !(a.height() > 0)) return {};
  std::vector<HubLabelSpec> sorted = specs;
  // Each label avoids only those placed before it, so this order decides who stays near home:
  // higher priority first, then the anchor further up the screen. The id settles ties, so that
  // with distinct ids the result does not depend on the order of the input.
  std::stable_sort(sorted.begin(), sorted.end(), [](const HubLabelSpec& x, const HubLabelSpec& y) {
    if (x.priority != y.priority) return x.priority > y.priority;
    if (x.anchor.y() != y.anchor.y()) return x.anchor.y() < y.anchor.y();
    return x.id < y.id;
  });

  // Pushes a box into the area and cuts it to the area's size if it is larger. The inner max keeps
  // clamp's upper bound from falling below its lower one, which would be undefined behaviour.
  const auto inside = [&a](const QRectF& box) {
    const double left =
        std::clamp(box.left(), a.left(), std::max(a.left(), a.right() - box.width()));
    const double top = std::clamp(box.top(), a.top(), std::max(a.top(), a.bottom() - box.height()));
    return QRectF(left, top, std::min(box.width(), a.width()), std::min(box.height(), a.height()));
  };
  std::vector<std::pair<std::string, QRectF>> placed;
  const auto clearOfKeepOut = [&keepOut](const QRectF& box) {
    return std::none_of(keepOut.begin(), keepOut.end(),
                        [&box](const QRectF& k) { return overlaps(box, grown(k, kGap)); });
  };
  const auto isFree = [&placed, &clearOfKeepOut](const QRectF& box) {
    return clearOfKeepOut(box) && std::none_of(placed.begin(), placed.end(), [&box](const auto& p) {
             return overlaps(box, grown(p.second, kGap));
           });
  };

  for (const HubLabelSpec& spec : sorted) {
    const double w = spec.size.width();
    const double h = spec.size.height();
    const QRectF home(spec.anchor.x() - w / 2, spec.anchor.y() - kLift - h / 2, w, h);
    // Seven heights times three sideways steps give 21 candidates. Near an edge several may
    // coincide once pushed inside.
    std::vector<QRectF> candidates;
    for (double dy : {0.0, -32.0, 32.0, -64.0, 64.0, -96.0, 96.0})
      for (double dx : {0.0, -0.65 * w, 0.65 * w})
        candidates.push_back(inside(home.translated(dx, dy)));
    // Searches the whole area in rows h + 10 apart and steps of 16. A label larger than the area
    // finds nothing here, as the loops end before their first box.
    const auto scan = [&](auto&& fits) {
      std::vector<QRectF> found;
      for (double y = kTop; y + h <= a.bottom(); y += h + 10)
        for (double x = kMargin; x + w <= a.right(); x += 16)
          if (const QRectF box = inside(QRectF(x, y, w, h)); fits(box)) found.push_back(box);
      return found;
    };
    std::vector<QRectF> kept;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(kept), isFree);
    if (kept.empty()) kept = scan(isFree);
    // No room beside the others: a label had better lie over another than under what covers
    // the city, where it cannot be read or tapped.
    if (kept.empty())
      std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(kept), clearOfKeepOut);
    if (kept.empty()) kept = scan(clearOfKeepOut);
    // The last resort. The candidates are never empty, so with finite coordinates the loop below
    // sets best before it is dereferenced.
    if (kept.empty()) kept = candidates;
    const QRectF* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const QRectF& box : kept) {
      const double d = squared(box.center() - home.center());
      // Strictly nearer, so the earlier of two equally distant boxes wins: 32 above home is listed
      // before 32 below and is preferred to it.
      if (d < bestDistance) {
        bestDistance = d;
        best = &box;
      }
    }
    placed.emplace_back(spec.id, *best);
  }

  // One remaining overlap, or one box under what must be kept clear, is enough to try a regular
  // grid for all labels instead.
  bool crowded = false;
  for (std::size_t i = 0; i < placed.size() && !crowded; ++i) {
    crowded = !clearOfKeepOut(placed[i].second);
    for (std::size_t j = i + 1; j < placed.size() && !crowded; ++j)
      crowded = overlaps(placed[i].second, placed[j].second);
  }
  if (crowded) {
    double cw = 0, ch = 0, meanY = 0;
    for (const HubLabelSpec& spec : sorted) {
      cw = std::max(cw, spec.size.width());
      ch = std::max(ch, spec.size.height());
      meanY += spec.anchor.y();
    }
    // At least 1, since only a placed label can make the layout crowded, so the divisions by n and
    // c hold.
    const auto n = static_cast<int>(sorted.size());
    meanY /= n;
    // Cells stand 8 apart, and the added 8 makes up for the gap the last column does not need. In
    // an area 384 wide with cells of 120, c = floor(392 / 128) = 3, and 7 labels take r = (7 + 2)
    // / 3 = 3 rows.
    const int c = std::max(1, static_cast<int>(std::floor((a.width() + 8) / (cw + 8))));
    const int r = (n + c - 1) / c;
    const double g = r * (ch + 8) - 8;
    const double gw = std::min(c, n) * (cw + 8) - 8;
    const double x0 = a.center().x() - gw / 2;
    // The grid's top: near the anchors, moved below what it must keep clear of when there is
    // room for it there.
    const double near = std::clamp(meanY - g / 2, kTop, std::max(kTop, a.bottom() - g));
    double t = near;
    // A single pass in the order given: a push down may land on a rectangle already passed, which
    // the clearOfKeepOut test below catches.
    for (const QRectF& k : keepOut)
      if (overlaps(QRectF(x0, t, gw, g), grown(k, kGap))) t = std::max(t, k.bottom() + kGap);
    if (t + g > a.bottom()) t = near;
    // A grid that fits only under what covers the city is no better than the crowd.
    if (t + g <= a.bottom() && clearOfKeepOut(QRectF(x0, t, gw, g))) {
      for (int i = 0; i < n; ++i) {
        const QSizeF size = sorted[static_cast<std::size_t>(i)].size;
        const QPointF centre(x0 + (i % c) * (cw + 8) + cw / 2, t + (i / c) * (ch + 8) + ch / 2);
        // placed was filled in the order of sorted, so the same index means the same label and
        // only its box is replaced.
        placed[static_cast<std::size_t>(i)].second =
            QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                   size.height());
      }
    }
  }
  return placed;
}

}  // namespace HubLabelLayout

// Finds a text by its whole key, or shapes it. A match moves to the front, so the entry dropped at
// the back is the one used longest ago, and a building can switch between two looks, such as
// hovered and not, without being shaped again. The returned reference points into the kept list:
// use it before the next call for the same building, which may reorder the entries.
const HubLabels::Text& HubLabels::text(HubBuilding building, const TextKey& key, double fontSize) {
  std::vector<Text>& kept = texts_[building];
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (kept[i].key == key) {
      std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                  kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return kept.front();
    }
  ++layouts_;
  Text t;
  t.key = key;
  // The font size is not part of the key, yet cannot go stale: the caller switches it at a view
  // width of 600, and at one text scale the widths from maxWidth on either side of that always
  // differ.
  const auto& [label, colour, family, scale, direction, width] = key;
  QFont font;
  if (family) {
    QStringList families = font.families();
    families.prepend(QString::fromStdString(*family));
    font.setFamilies(families);
  }
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize * scale))));
  font.setWeight(QFont::DemiBold);
  t.font = font;
  t.colour = QColor::fromRgba(colour);

  const QString whole = QString::fromStdString(label);
  QTextOption option(Qt::AlignHCenter);
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QTextLayout layout(whole, font);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<std::pair<int, int>> spans;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // A line needs its width before the next is created, as that decides where the next one
    // begins.
    line.setLineWidth(width);
    spans.emplace_back(line.textStart(), line.textLength());
  }
  layout.endLayout();
  const QFontMetricsF metrics(font);
  // Two lines at most. The second takes all the remaining text, not just its own span, so that a
  // label breaking into three or more ends in an ellipsis instead of losing its end unseen.
  for (std::size_t i = 0; i < spans.size() && i < 2; ++i) {
    QString part = whole.mid(spans[i].first, i == 1 ? -1 : spans[i].second).trimmed();
    if (i == 1 && spans.size() > 2) part = metrics.elidedText(part, Qt::ElideRight, width);
    t.plain.push_back(part);
  }
  double textWidth = 0;
  for (const QString& part : t.plain) {
    textWidth = std::max(textWidth, std::min(width, metrics.horizontalAdvance(part)));
    t.lines.push_back(shapedLine(part, font, direction));
  }
  t.size = QSizeF(textWidth, metrics.height() * static_cast<double>(t.plain.size()));
  if (kept.size() >= 2) kept.pop_back();
  kept.insert(kept.begin(), std::move(t));
  return kept.front();
}

// Searches by key instead of keeping a pointer, because text moves and drops entries. Null when
// the last arrangement did not include the building or its text has since been dropped.
const HubLabels::Text* HubLabels::placedText(HubBuilding building) const {
  const auto placed = placedKeys_.find(building);
  const auto kept = texts_.find(building);
  if (placed == placedKeys_.end() || kept == texts_.end()) return nullptr;
  for (const Text& t : kept->second)
    if (t.key == placed->second) return &t;
  return nullptr;
}

void HubLabels::arrange(const std::vector<HubLabelInput>& inputs, const HubModel& view,
                        QSizeF viewSize, const std::vector<QRectF>& keepOut) {
  // Cleared before the width check, so a view too narrow for labels shows none instead of the
  // previous ones.
  anchors_.clear();
  rects_.clear();
  highlighted_.clear();
  placedKeys_.clear();
  const double w = viewSize.width();
  const double m = HubLabelLayout::maxWidth(w, view.textScale);
  if (m < 40) return;
  const QRectF screen(0, 0, w, viewSize.height());
  std::vector<HubLabelSpec> specs;
  for (const HubLabelInput& input : inputs) {
    if (!overlaps(input.lotOnScreen.normalized(), screen)) continue;
    const auto named = view.labels.find(input.building);
    const std::string label =
        named != view.labels.end() ? named->second : std::string(hubBuildingName(input.building));
    const bool lit = input.highlighted || input.hovered;
    const QRgb colour = lit || view.night ? 0xFFFFFFFF : 0xFF264653;
    const TextKey key{label, colour, view.fontFamily, view.textScale, view.textDirection, m};
    const Text& t = text(input.building, key, w >= 600 ? 12.5 : 11.5);
    placedKeys_[input.building] = key;
    anchors_[input.building] = input.anchor;
    highlighted_[input.building] = lit;
    // Hover does not count: it changes a label's colours but not its size, so the boxes stay put
    // as the pointer passes over them.
    const int priority = input.highlighted ? 2 : (view.attention.count(input.building) > 0 ? 1 : 0);
    specs.push_back({std::string(hubBuildingName(input.building)), input.anchor,
                     QSizeF(t.size.width() + 20, t.size.height() + 10), priority});
  }
  // The ids are the built-in names, not the shown labels, which the view may replace. The
  // dereference relies on hubBuildingFromName knowing each name that hubBuildingName gives.
  for (auto& [id, box] : HubLabelLayout::arrange(specs, viewSize, keepOut))
    rects_.emplace_back(*hubBuildingFromName(id), box);
}

void HubLabels::paint(QPainter& canvas, const HubModel& view) const {
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  // Drawn again around what moves, most labels lie wholly outside the clip: they are skipped.
  const std::optional<QRectF> clip =
      canvas.hasClipping() ? std::optional(canvas.clipBoundingRect()) : std::nullopt;
  // The 16 cover what is drawn beyond a box; the badge, centred 1 inside the corner with a radius
  // of 5.5, reaches 4.5 past it. They also give an exactly vertical leader some width, without
  // which intersects would always answer no.
  const auto outside = [&clip](const QRectF& part) {
    return clip && !clip->intersects(part.adjusted(-16, -16, 16, 16));
  };
  QColor leader = QColor::fromRgba(view.night ? 0xFFFFFFFF : 0xFF264653);
  leader.setAlphaF(0.25f);
  // The leaders go in a pass of their own before the boxes, so that a line crossing another label
  // runs beneath it.
  for (const auto& [building, box] : rects_) {
    const QPointF anchor = anchors_.at(building);
    if (!HubLabelLayout::needsLeader(box, anchor)) continue;
    if (outside(QRectF(anchor, QPointF(box.center().x(), box.bottom())).normalized())) continue;
    canvas.setPen(QPen(leader, 1));
    canvas.drawLine(anchor, QPointF(box.center().x(), box.bottom()));
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor::fromRgba(0xFF2A9D8F));
    canvas.drawEllipse(anchor, 2, 2);
  }
  QColor shadow = QColor::fromRgba(0xFF264653);
  shadow.setAlphaF(0.10f);
  for (const auto& [building, box] : rects_) {
    // The shadow reaches a few pixels past the box, the badge past its corner.
    if (outside(box)) continue;
    QPainterPath rounded;
    rounded.addRoundedRect(box.translated(0, 2), 9, 9);
    fillBlurred(canvas, rounded, shadow, 3);
    const bool lit = highlighted_.at(building);
    QColor fill = QColor::fromRgba(lit ? 0xFF1F7A70 : view.night ? 0xFF243142 : 0xFFFFFCF5);
    if (!lit) fill.setAlphaF(0.94f);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(fill);
    canvas.drawRoundedRect(box, 9, 9);
    if (const Text* placed = placedText(building)) {
      const Text& t = *placed;
      canvas.setFont(t.font);
      canvas.setPen(t.colour);
      double y = box.center().y() - t.size.height() / 2;
      const double lineHeight = t.size.height() / std::max<std::size_t>(t.lines.size(), 1);
      for (const auto& line : t.lines) {
        const double lineWidth = line->lineCount() > 0 ? line->lineAt(0).naturalTextWidth() : 0;
        // The 20 is the padding arrange adds to the text's width, so the two must change together.
        // A line wider than the room starts 10 inside the box's left edge.
        const double x = box.center().x() - std::min(lineWidth, box.width() - 20) / 2;
        line->draw(&canvas, QPointF(x, y));
        y += lineHeight;
      }
    }
    if (view.attention.count(building) > 0) {
      const QPointF badge(box.right() - 1, box.top() + 1);
      canvas.setPen(Qt::NoPen);
      canvas.setBrush(QColor::fromRgba(0xFFFFFCF5));
      canvas.drawEllipse(badge, 5.5, 5.5);
      canvas.setBrush(QColor::fromRgba(0xFFE76F51));
      canvas.drawEllipse(badge, 4, 4);
    }
  }
  canvas.restore();
}

// The boxes are grown by kGap and may overlap, more so in a crowded view; the label whose centre
// is nearest to the point then wins.
std::optional<HubBuilding> HubLabels::hit(QPointF point) const {
  std::optional<HubBuilding> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& [building, box] : rects_) {
    if (!grown(box, kGap).contains(point)) continue;
    const double d = squared(box.center() - point);
    if (d < bestDistance) {
      bestDistance = d;
      best = building;
    }
  }
  return best;
}

std::vector<QString> HubLabels::lines(HubBuilding building) const {
  const Text* placed = placedText(building);
  return placed ? placed->plain : std::vector<QString>{};
}

// Sets the placed labels aside and restores them at the end, so what is shown and hit stays as it
// was. texts_ is deliberately not restored: the newly shaped texts are the gain. They depend on
// the key and not on the position, so arranging without anything to keep clear of does no harm.
void HubLabels::prepare(const std::vector<HubLabelInput>& inputs, const HubModel& view,
                        QSizeF viewSize, double ratio) {
  auto anchors = std::move(anchors_);
  auto rects = std::move(rects_);
  auto highlighted = std::move(highlighted_);
  auto placedKeys = std::move(placedKeys_);
  arrange(inputs, view, viewSize);
  if (!rects_.empty()) {
    // Drawn at the density the frame will draw them at, so that the same glyphs are cached.
    QRectF reach;
    for (const auto& [building, box] : rects_)
      reach |= box.adjusted(-12, -12, 12, 12);
    // Only as large as the labels' union, whose corner the painter moves to the origin below.
    QImage scratch((reach.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    scratch.fill(Qt::transparent);
    QPainter canvas(&scratch);
    canvas.translate(-reach.topLeft());
    paint(canvas, view);
  }
  anchors_ = std::move(anchors);
  rects_ = std::move(rects);
  highlighted_ = std::move(highlighted);
  placedKeys_ = std::move(placedKeys);
}

}  // namespace morvane
