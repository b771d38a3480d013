#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace morvane {

struct Theme;

// The small controls that give the screens and panels one look. Each is built once from the
// theme of the moment with everything it shows; a screen rebuilds them when the theme, the
// language or the game changes. Lengths are logical pixels at the interface scale.

// A titled card: a header row (the title, taking the free width, and an optional trailing
// control such as an InfoButton) 10 above the body, all 16 inside the card's edge. Without a
// title and a trailing control there is no header and no gap.
class SectionCard : public QFrame {
  Q_OBJECT

 public:
  SectionCard(const Theme& theme, const QString& title, QWidget* trailing, QWidget* child,
              QWidget* parent = nullptr);

  // Null when the card has no header.
  QLabel* titleLabel() const { return title_; }
  QWidget* header() const { return header_; }
  QWidget* child() const { return child_; }

 private:
  QLabel* title_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* child_ = nullptr;
};

// A label on the start side in muted text and its value at the end side, 3 above and below.
// A long value wraps before the label gives way, and the label always keeps half the row.
// Bold: the label at 700 and the value at 800 (600 otherwise).
class KeyValueRow : public QWidget {
  Q_OBJECT

 public:
  KeyValueRow(const Theme& theme, const QString& label, const QString& value,
              std::optional<QColor> valueColour = std::nullopt, bool bold = false,
              QWidget* parent = nullptr);

  QLabel* labelWidget() const { return label_; }
  QLabel* valueWidget() const { return value_; }
  QColor valueColour() const { return valueColour_; }
  void setValueColour(const QColor& colour);

 private:
  QLabel* label_;
  QLabel* value_;
  QColor valueColour_;
};

// Writes the value of a row, and its colour when one is given.
void setRowValue(KeyValueRow* row, const QString& value,
                 std::optional<QColor> colour = std::nullopt);

}  // namespace morvane
