#pragma once

#include <QPointF>
#include <vector>

class QAreaSeries;
class QLineSeries;

namespace morvane {

// The line through the points, curved with the given smoothness (0: straight) and sampled
// into `samples` pieces per segment; the points themselves lie on it.
std::vector<QPointF> smoothLine(const std::vector<QPointF>& points, double smoothness, int samples);

// The lowest and highest value a curve reaches between its points, where it may swing past them.
struct CurveSpan {
  double low = 0;
  double high = 0;
};
CurveSpan curveSpan(const std::vector<QPointF>& curve);

// Draws the curve as the line and as the upper edge of the shaded area beneath it, so that the
// shade follows the very same curve.
void plotCurve(QLineSeries* line, QAreaSeries* area, const std::vector<QPointF>& curve);

}  // namespace morvane
