#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTextLayout>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hub/hub_model.h"

class QPainter;

namespace morvane {

// One label to place: its id (the building's name), the view point it belongs to (the top
// centre of its building), its box size, and its rank: 2 highlighted, 1 needs attention, 0.
struct HubLabelSpec {
  std::string id;
  QPointF anchor;
  QSizeF size;
  int priority = 0;
};

// Where labels go so that none covers another: as near above their anchors as possible, else
// aside, else anywhere free in the label area, else (when still crowded) in a centred grid.
namespace HubLabelLayout {

// The label area of a view: 8 from the sides and the bottom, 42 from the top.
QRectF area(QSizeF view);
// Boxes in view coordinates, in placement order; ids without a place are absent. No box comes
// within the gap of a keep-out rectangle (something drawn over the city, such as its hint)
// where there is any other room for it.
std::vector<std::pair<std::string, QRectF>> arrange(const std::vector<HubLabelSpec>& specs,
                                                    QSizeF view,
                                                    const std::vector<QRectF>& keepOut = {});
// The widest a label may be in a view this wide, with its text scaled so; below 40 there are no
// labels.
double maxWidth(double viewWidth, double textScale = 1.0);
// Whether a label placed at box for this anchor is joined to it by a leader line.
bool needsLeader(const QRectF& box, QPointF anchor);

}  // namespace HubLabelLayout

// One building's label as the city hands it over for a frame.
struct HubLabelInput {
  HubBuilding building;
  QRectF lotOnScreen;  // the building's lot bounds in view coordinates
  QPointF anchor;      // the top centre of those bounds
  bool highlighted = false;
  // Lit like a highlighted label, but placed where it was: a label never moves away from the
  // pointer that hovers it.
  bool hovered = false;
};

// The labels overlay: lays out each building's text once per text key, places the boxes
// whenever the camera, the view or the highlight changes, paints them with their leader lines
// and badges, and takes taps near a box.
class HubLabels {
 public:
  // Places the labels of the buildings whose lot overlaps the view, clear of keepOut.
  void arrange(const std::vector<HubLabelInput>& inputs, const HubModel& view, QSizeF viewSize,
               const std::vector<QRectF>& keepOut = {});
  void paint(QPainter& canvas, const HubModel& view) const;
  // Lays out and draws once, out of sight, the labels a view of that size and camera would show:
  // its first frame then finds their texts shaped and their letters and shadows drawn before.
  // What is placed now stays placed.
  void prepare(const std::vector<HubLabelInput>& inputs, const HubModel& view, QSizeF viewSize,
               double ratio);
  // The building of the box nearest to the point among those within 4 of it.
  std::optional<HubBuilding> hit(QPointF point) const;

  const std::vector<std::pair<HubBuilding, QRectF>>& rects() const { return rects_; }
  const std::map<HubBuilding, QPointF>& anchors() const { return anchors_; }
  // The laid-out lines of a building's label, for tests and measurements.
  std::vector<QString> lines(HubBuilding building) const;
  int layouts() const { return layouts_; }
  void release() { texts_.clear(); }

 private:
  using TextKey = std::tuple<std::string, QRgb, std::optional<std::string>, double,
                             Qt::LayoutDirection, double>;
  struct Text {
    TextKey key;
    QFont font;
    QColor colour;
    std::vector<std::shared_ptr<QTextLayout>> lines;  // shaped once, drawn every frame
    std::vector<QString> plain;
    QSizeF size;
  };

  const Text& text(HubBuilding building, const TextKey& key, double fontSize);
  const Text* placedText(HubBuilding building) const;

  // Per building the texts of its last two keys, the latest first: the view on screen's and the
  // one made ready for the size a pane will leave it.
  std::map<HubBuilding, std::vector<Text>> texts_;
  std::map<HubBuilding, TextKey> placedKeys_;  // the text each placed label shows
  std::map<HubBuilding, QPointF> anchors_;
  std::vector<std::pair<HubBuilding, QRectF>> rects_;
  std::map<HubBuilding, bool> highlighted_;
  int layouts_ = 0;
};

}  // namespace morvane
