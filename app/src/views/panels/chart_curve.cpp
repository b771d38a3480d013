/*
 * Turns a few points into a sampled cubic curve, measures how low and high it runs, and hands it
 * to the chart. smoothLine yields a plain list of points, the form that curveSpan measures and
 * plotCurve writes to both series.
 */
#include "panels/chart_curve.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <algorithm>

namespace morvane {

std::vector<QPointF> smoothLine(const std::vector<QPointF>& points, double smoothness,
                                int samples) {
  if (points.size() < 2 || samples < 1) return points;
  std::vector<QPointF> line{points.front()};
  line.reserve((points.size() - 1) * static_cast<std::size_t>(samples) + 1);
  // Each point's tangent follows its neighbours, scaled by the smoothness.
  QPointF carried(0, 0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const QPointF& previous = points[i - 1];
    const QPointF& current = points[i];
    const QPointF& next = points[std::min(i + 1, points.size() - 1)];
    const QPointF first = previous + carried;
    // Half the step between the neighbours, scaled: for (0,0), (1,2), (2,0) and smoothness 0.5 it
    // is (0.5,0) at the middle point. Taken backwards here and forwards in the next segment, it
    // joins them without a kink.
    carried = (next - previous) / 2 * smoothness;
    const QPointF second = current - carried;
    for (int k = 1; k <= samples; ++k) {
      const double t = static_cast<double>(k) / samples;
      const double u = 1 - t;
      line.push_back(u * u * u * previous + 3 * u * u * t * first + 3 * u * t * t * second +
                     t * t * t * current);
    }
    // Rounding may leave the last sample slightly off the given point.
    line.back() = current;
  }
  return line;
}

CurveSpan curveSpan(const std::vector<QPointF>& curve) {
  if (curve.empty()) return {};
  CurveSpan span{curve.front().y(), curve.front().y()};
  for (const QPointF& p : curve) {
    span.low = std::min(span.low, p.y());
    span.high = std::max(span.high, p.y());
  }
  return span;
}

void plotCurve(QLineSeries* line, QAreaSeries* area, const std::vector<QPointF>& curve) {
  const QList<QPointF> samples(curve.begin(), curve.end());
  area->upperSeries()->replace(samples);
  line->replace(samples);
}

}  // namespace morvane
