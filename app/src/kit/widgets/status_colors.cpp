/*
 * Maps wellbeing and credit scores to the theme's status colours, and draws a face icon for a
 * wellbeing band. The colour of a wellbeing value goes through wellbeingBand, so its limits stand
 * in one place.
 */
#include "widgets/status_colors.h"

#include <QPainter>
#include <QPixmap>

#include "ui/theme.h"

namespace morvane {

namespace {

// All coordinates are on a 24 × 24 grid; the caller scales the painter.
void paintFace(QPainter& p, WellbeingBand band, const QColor& colour) {
  p.setRenderHint(QPainter::Antialiasing);
  const QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(12, 12), 9, 9);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(9, 10), 1.3, 1.3);
  p.drawEllipse(QPointF(15, 10), 1.3, 1.3);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (band) {
    case WellbeingBand::good:
      // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: 200° to 340°
      // is the lower curve, a smile, while 30° to 150° below is the upper one, a frown.
      p.drawArc(QRectF(7.5, 9.5, 9, 7), 200 * 16, 140 * 16);
      break;
    case WellbeingBand::ok:
      p.drawLine(QPointF(9, 15.5), QPointF(15, 15.5));
      break;
    case WellbeingBand::low:
      p.drawArc(QRectF(8, 14.5, 8, 6), 30 * 16, 120 * 16);
      break;
  }
}

}  // namespace

WellbeingBand wellbeingBand(std::int64_t wellbeing) {
  // Limits belong to the higher band: 65 is good, 64 and 40 are ok, 39 is low.
  if (wellbeing >= 65) return WellbeingBand::good;
  if (wellbeing >= 40) return WellbeingBand::ok;
  return WellbeingBand::low;
}

QColor wellbeingColor(const Theme& theme, std::int64_t wellbeing) {
  switch (wellbeingBand(wellbeing)) {
    case WellbeingBand::good:
      return theme.status.positive;
    case WellbeingBand::ok:
      return theme.status.caution;
    case WellbeingBand::low:
      break;
  }
  return theme.status.negative;
}

QIcon wellbeingFaceIcon(WellbeingBand band, const QColor& colour) {
  QIcon icon;
  for (const int side : {16, 24, 36, 48, 72, 108}) {
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A side of 36 scales the grid by 1.5.
    p.scale(side / 24.0, side / 24.0);
    paintFace(p, band, colour);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

QColor creditScoreColor(const Theme& theme, std::int64_t score) {
  if (score >= 750) return theme.status.positive;
  if (score >= 650) return theme.status.caution;
  return theme.status.negative;
}

}  // namespace morvane
