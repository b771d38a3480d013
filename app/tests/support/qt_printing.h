/*
 * Streams Qt values as short readable text. The operators stand in the global namespace, as Qt's
 * types do, so that argument-dependent lookup finds them from inside GoogleTest.
 */
#pragma once

// Lets GoogleTest print Qt's texts and geometry in failure messages and traces.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) {
  return os << s.toStdString();
}
// Items are not quoted, so a comma within one looks like a separator.
inline std::ostream& operator<<(std::ostream& os, const QStringList& list) {
  return os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
inline std::ostream& operator<<(std::ostream& os, const QPointF& p) {
  return os << '(' << p.x() << ", " << p.y() << ')';
}
inline std::ostream& operator<<(std::ostream& os, const QSizeF& s) {
  return os << s.width() << 'x' << s.height();
}
// Position, then size: (10, 20 300x40).
inline std::ostream& operator<<(std::ostream& os, const QRectF& r) {
  return os << '(' << r.x() << ", " << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}
