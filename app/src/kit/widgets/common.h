#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLayout>
#include <QPointF>
#include <QSizeF>
#include <QSlider>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QIcon;
class QLabel;
class QTabBar;

namespace morvane {

class AppContext;
struct Theme;

// The small controls that give the screens and panels one look. Each is built once from the
// theme of the moment with everything it shows; a screen rebuilds them when the theme, the
// language or the game changes. Lengths are logical pixels at the interface scale.

// Keeps a label's text on one side of it, start (Qt::AlignLeading) or end (Qt::AlignTrailing),
// in the layout's direction rather than the text's own: an amount or a Latin term in an Arabic
// screen sits on the right like the words around it. Follows later changes of direction.
void alignToSide(QLabel* label, Qt::AlignmentFlag side, Qt::Alignment vertical = Qt::AlignVCenter);

// Gives a tab strip that scrolls when its labels do not fit visible arrows, on the page's
// colour: the app's sheet leaves tool buttons blank and see-through. Call again on a new
// theme.
void styleScrollingTabs(QTabBar* bar, const Theme& theme);

// A layout that keeps its items in a list and places them by a rule of its own. At its
// narrowest it is as wide as its widest item's minimum; it would like them all in one row.
class ItemListLayout : public QLayout {
 public:
  explicit ItemListLayout(QWidget* parent = nullptr);
  ~ItemListLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 protected:
  // Places the items in rect, or only measures; the height they take, margins included.
  virtual int arrange(const QRect& rect, bool apply) const = 0;
  // The size of the shown items side by side, this far apart, with the margins.
  QSize inOneRow(int gap) const;

  QList<QLayoutItem*> items_;
};

// Lays its items out in rows, left to right (right to left in a mirrored layout), starting a
// new row when the next item does not fit, like words in a paragraph. Rows start on the leading
// side, or are centred. For chips, tags, key caps and hints.
class FlowLayout : public ItemListLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6);

  void setCentred(bool centred);
  void setSpacings(int horizontal, int vertical);
  // Keeps the last item at the end of the row it shares, as a title's tag beside the title;
  // where the two do not fit side by side, the tag starts the next row.
  void setLastAtEnd(bool atEnd);
  // Widens the last item to the end of its row, as a legend beside a chart or below it.
  void setLastFills(bool fills);

  Qt::Orientations expandingDirections() const override { return {}; }
  QSize sizeHint() const override;

 protected:
  int arrange(const QRect& rect, bool apply) const override;

 private:
  int hGap_;
  int vGap_;
  bool centred_ = false;
  bool lastAtEnd_ = false;
  bool lastFills_ = false;
};

// A main item with a side item at the end of its row, the main item taking the rest of the
// width; where the side item does not fit beside the main one at its narrowest, it goes below
// it, at the end. For a text and its controls: a budget line and its stepper, a policy and its
// price. The first item added is the main one.
class BesideLayout : public ItemListLayout {
 public:
  explicit BesideLayout(QWidget* parent = nullptr, int spacing = 8);
  ~BesideLayout() override;

  // Centres the side item against the main one on a shared row (else both start at the top).
  void setSideCentred(bool centred);
  // Rows of one list keep their side items together: below their main items in every row as
  // soon as one row needs it, so the list reads alike. Every row of a group has one width.
  void joinGroup(const std::shared_ptr<std::vector<const BesideLayout*>>& group);
  // The least width the main item keeps beside the side item, besides its own minimum: a text
  // squeezed to a few words a line reads worse than one with its controls below.
  void setMainAtLeast(int width);

  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  QSize sizeHint() const override;

 protected:
  int arrange(const QRect& rect, bool apply) const override;

 private:
  // Whether the side item fits beside the main one in this row's width.
  bool fitsBeside(int width) const;

  int gap_;
  bool centred_ = false;
  int mainAtLeast_ = 0;
  std::shared_ptr<std::vector<const BesideLayout*>> group_;
};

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

// The colour at that opacity, from 0 to 1.
QColor withAlpha(QColor colour, double alpha);
// A label of the side's size showing the icon, drawn for the screen's pixel density.
QLabel* iconLabel(const QIcon& icon, int side);

// Puts the colour on the label in a style sheet of its own, which survives the app's; costly, and
// costly again whenever the label moves: views that update in place use tint instead.
void colourLabel(QLabel* label, const QColor& colour);
// The colour of a label in its palette, and back again whenever the app's style sheet polishes
// it anew: cheap enough for every update, and nothing at all when the colour is already there.
// A label's own style sheet would cost a parse and a restyle whenever it moves.
void tint(QLabel* label, const QColor& colour);
// Writes the text only when it differs, so an update that changes nothing costs no layout.
void setTextIfChanged(QLabel* label, const QString& text);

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

// An info icon for a glossary term (key "info:" followed by the glossary id): its tooltip is
// the term, and pressing it shows the term and its explanation in a dialog with Close. Takes
// no space at all when the catalog has no entry with the id.
class InfoButton : public QToolButton {
  Q_OBJECT

 public:
  InfoButton(AppContext& context, const std::string& glossaryId, QWidget* parent = nullptr);

  bool hasEntry() const { return hasEntry_; }

 private:
  bool hasEntry_ = false;
};

// A small rounded chip of text, tinted with a colour (the theme's primary colour by default),
// on one line where it has the room.
class Tag : public QWidget {
  Q_OBJECT

 public:
  Tag(const Theme& theme, const QString& text, std::optional<QColor> colour = std::nullopt,
      QWidget* parent = nullptr);

  QString text() const { return text_; }
  // Shows another text, the tag resized to it.
  void setText(const QString& text);
  QColor fill() const { return fill_; }
  QColor ink() const { return ink_; }
  // Takes another colour, the theme's primary when none.
  void setColour(const Theme& theme, std::optional<QColor> colour);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor fill_;
  QColor ink_;
  QFont font_;
  int padX_;
  int padY_;
  int radius_;
};

// count filled stars in a row, each size logical pixels; nothing for 0. A screen reader reads
// the label, when one is given, in place of the stars.
class StarCount : public QWidget {
  Q_OBJECT

 public:
  StarCount(const Theme& theme, int count, double size, const QString& semanticLabel = {},
            QWidget* parent = nullptr);

  int count() const { return count_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int count_;
  int side_;
};

// The colour a sparkline is drawn in: the one given, else green when the series does not end
// below where it began (or has fewer than 2 values), else red. A first or last value that is
// not a number counts as falling.
QColor sparklineColour(const std::vector<double>& values, std::optional<QColor> colour);

// The polyline of a series inside a box of `size`: the first value on the left edge, the last
// on the right, the lowest at the bottom and the highest at the top; a flat series lies along
// the bottom. Empty with fewer than 2 values; a value that is not finite is left out.
std::vector<QPointF> sparklinePoints(const std::vector<double>& values, QSizeF size);

// A small line chart of a price or index history, width × height where it has the room.
class Sparkline : public QWidget {
  Q_OBJECT

 public:
  Sparkline(const Theme& theme, std::vector<double> values, double width, double height,
            std::optional<QColor> colour = std::nullopt, QWidget* parent = nullptr);

  // Draws another series; its colour follows it unless one was given.
  void setValues(std::vector<double> values);
  const std::vector<double>& values() const { return values_; }
  QColor colour() const { return sparklineColour(values_, fixed_); }
  QSize sizeHint() const override { return hint_; }
  QSize minimumSizeHint() const override { return minimumSize(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<double> values_;
  QSizeF logical_;
  std::optional<QColor> fixed_;
  QSize hint_;
};

// A slider over [min, max] in `divisions` equal steps (continuous without divisions). A range
// with no step to take (fewer than one division, or max not above min) is shown disabled at its
// one value, the given value held within the range.
class StepSlider : public QSlider {
  Q_OBJECT

 public:
  StepSlider(const Theme& theme, double min, double max, std::optional<int> divisions, double value,
             QWidget* parent = nullptr);

  // The value chosen (QSlider's own value() is the position on its integer scale).
  double current() const;
  double lowest() const { return min_; }
  double highest() const { return max_; }
  // The stops there are to choose from: divisions + 1, or 1 for a range without a step, or 0
  // for a continuous slider.
  int stops() const;

  // The value of a position on a slider's scale: the nearest stop for a slider with divisions.
  static double snap(double value, double min, double max, std::optional<int> divisions);

 Q_SIGNALS:
  void moved(double value);

 protected:
  void changeEvent(QEvent* event) override;
  // A press on the track moves the handle to the press, not one page toward it, and drags
  // from there.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  double valueAt(int position) const;
  QRect handleRect() const;

  std::function<QString(bool mirrored)> sheet_;
  double min_;
  double max_;
  std::optional<int> divisions_;
  bool fixed_ = false;
  double held_ = 0;
};

}  // namespace morvane
