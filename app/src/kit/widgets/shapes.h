#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>

#include "ui/theme.h"
#include "widgets/icons.h"

namespace morvane {

// The labels, buttons and lines every view builds its cards from, so that they look alike.

// A label in a font and colour on the start side, wrapping unless told otherwise. Its own
// sheet keeps its colour wherever it sits: the app's sheet colours labels by role.
QLabel* inkedLabel(const QString& text, const QFont& font, const QColor& colour, bool wrap = true);
// inkedLabel in a text style and weight of the theme, in its text colour by default.
QLabel* textLabel(const Theme& theme, const QString& text, TextStyle style,
                  std::optional<int> weight = std::nullopt,
                  std::optional<QColor> colour = std::nullopt, bool wrap = true);
// textLabel's label coloured by tint, for the views that write new values into their labels.
QLabel* tintedLabel(const Theme& theme, const QString& text, TextStyle style,
                    std::optional<int> weight = std::nullopt,
                    std::optional<QColor> colour = std::nullopt, bool wrap = true);

// The widest piece of a text that its line-breaking rules never break: a word, or one
// character of Chinese or Japanese.
int longestUnbroken(const QFontMetrics& metrics, const QString& text);

// A button in one of the app's looks, its key as objectName; "tonal" is the primary colour on
// a pale wash of it.
enum class ButtonLook { filled, tonal, outlined, text };
QPushButton* lookButton(const QString& text, ButtonLook look, const QString& key);
// wrapButton with an icon drawn in the colour of its text.
QPushButton* iconButton(const Theme& theme, const QString& text, ButtonLook look,
                        const QString& key, IconKind icon);

// A push button whose label takes a second line where the button is narrower than its text, as
// in a narrow card or a long translation, rather than being cut. It shrinks down to its longest
// word and grows no wider than its one-line size.
class WrapButton : public QPushButton {
  Q_OBJECT

 public:
  explicit WrapButton(const QString& text, QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The label broken into lines that fit a button this wide; the text itself where it fits.
  QString lines(int width) const;
};

// lookButton as a WrapButton.
QPushButton* wrapButton(const QString& text, ButtonLook look, const QString& key);

// A thin line across, in a box `height` high.
QWidget* dividerLine(const Theme& theme, double height);

// A round tonal button with an icon; for steppers.
QPushButton* iconStepButton(const Theme& theme, IconKind icon, const QString& key,
                            const QString& accessibleName);
// Enables or disables a control in place. One disabled while it has the focus keeps it, looks
// disabled and takes no press until the focus leaves it, and only then disables: Qt would hand
// the focus to the next control, so that a held Return or A pressed that one, the "+" beside a
// "−" that had reached its limit.
void setEnabledInPlace(QWidget* control, bool enabled);
// Gives the focus to a control, disabled or not; a disabled one holds it in place as above.
void focusInPlace(QWidget* control);

// A chip; checkable ones show their choice.
QPushButton* chipButton(const Theme& theme, const QString& text, const QString& key,
                        bool checkable = false, bool checked = false);

// A frame that paints itself as a filled rounded box, for surfaces whose colour or corners the
// app's sheet cannot give: a colour that moves between themes, a see-through panel.
class RoundedSurface : public QFrame {
 public:
  RoundedSurface(QColor colour, int radius, QWidget* parent = nullptr);

  QColor colour() const { return colour_; }
  void setColour(const QColor& colour);
  int radius() const { return radius_; }
  void setRadius(int radius);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  int radius_;
};

}  // namespace morvane
