#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

namespace morvane {

struct Theme;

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
  // The one-line size of text_, measured once: layouts ask for it over and over.
  mutable QSize hint_;
  QColor fill_;
  QColor ink_;
  QFont font_;
  int padX_;
  int padY_;
  int radius_;
};

}  // namespace morvane
