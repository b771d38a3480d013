#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "state/state.h"
#include "ui/theme.h"
#include "widgets/icons.h"

class QScrollArea;
class QVBoxLayout;

namespace morvane {

class AppContext;
struct GameState;

// What the bank's tabs, the bonds tab and the news share: a page built afresh from the game,
// and the few shapes they draw with.

// A scrolling column inset 16 that is built again from the game whenever the session, the
// language, the money format, the region's terms or the theme change. The scroll position and
// the focused control (by key) carry over a rebuild, and the previous content is deleted later,
// so the button whose press changed the game outlives its own handler. A page out of sight only
// notes that it is stale and builds when it shows again. Without a game the column is empty.
class BankPage : public QWidget {
  Q_OBJECT

 public:
  explicit BankPage(AppContext& context, QWidget* parent = nullptr);

  AppContext& context() const { return context_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // Builds the content now.
  void rebuild();
  int builds() const { return builds_; }

 protected:
  // Fills the column of a fresh content widget from the state of the moment.
  virtual void build(QVBoxLayout& column, const Theme& theme, const GameState& state) = 0;
  void showEvent(QShowEvent* event) override;

 private:
  AppContext& context_;
  QScrollArea* scroll_;
  std::vector<Subscription> watches_;
  bool stale_ = true;
  int builds_ = 0;
};

// A label in a text style, weight and colour (the theme's text colour unless given), on the
// start side of its line and wrapping.
QLabel* styledLabel(const Theme& theme, const QString& text, TextStyle style,
                    std::optional<int> weight = std::nullopt,
                    std::optional<QColor> colour = std::nullopt);

// A push button in one of the sheet's looks ("filled", "outlined", "text"), or "tonal": the
// primary colour on a pale wash of it. The icon, when given, is drawn in the text's colour.
QPushButton* bankButton(const Theme& theme, const QString& text, const char* look,
                        const QString& key, std::optional<IconKind> icon = std::nullopt);

// A checkable chip, for one choice out of a few.
QPushButton* choiceChip(const Theme& theme, const QString& text, const QString& key, bool checked);

// A bar filled from the start side to a fraction (held within 0 to 1, a NaN counting as 0) of
// its width, over the track colour.
class FillBar : public QWidget {
  Q_OBJECT

 public:
  FillBar(const Theme& theme, double fraction, const QColor& colour, double height, double radius,
          QWidget* parent = nullptr);

  double fraction() const { return fraction_; }
  QColor colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fraction_;
  QColor colour_;
  QColor track_;
  int radius_;
};

// Text of a real percentage with a fixed count of decimals and "%": (5.4, 1) is "5.4%".
QString percentText(double percent, int decimals);

}  // namespace morvane
