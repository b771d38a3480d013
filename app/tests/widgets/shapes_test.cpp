/*
 * Checks that a button narrower than its label asks for the height of a second line and then
 * paints two lines, while its text stays whole. The hints are compared with the font's metrics,
 * and the painting is measured by inkHeight.
 */
#include "widgets/shapes.h"

#include <gtest/gtest.h>

#include <QImage>

namespace morvane {
namespace {

// The height of the rows holding dark ink in a widget drawn on a transparent image.
int inkHeight(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Without DrawWindowBackground the image stays transparent where the button paints nothing, so
  // the background adds no rows.
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  int top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // With no dark pixel, bottom is still -1 and the height is 0; ink in rows 5 to 20 gives 16.
  return bottom < top ? 0 : bottom - top + 1;
}

TEST(WrapButton, TakesASecondLineWhereItIsNarrowerThanItsLabel) {
  WrapButton button(QStringLiteral("Start a regular investment plan"));
  button.setStyleSheet(QStringLiteral(
      "QPushButton { border: none; background: transparent; color: black; padding: 6px 12px; }"));
  // The button has not been shown, so the sheet is applied by hand before hints and metrics are
  // read.
  button.ensurePolished();
  const QSize one = button.sizeHint();
  const int lineHeight = button.fontMetrics().height();

  EXPECT_EQ(button.heightForWidth(one.width()), one.height()) << "one line where it fits";
  const QSize least = button.minimumSizeHint();
  EXPECT_LT(least.width(), one.width() / 2);
  EXPECT_GE(least.width(), button.fontMetrics().horizontalAdvance(QStringLiteral("investment")));
  EXPECT_EQ(least.height(), one.height());

  const int narrow = one.width() * 3 / 5;
  const int high = button.heightForWidth(narrow);
  EXPECT_GE(high, one.height() + button.fontMetrics().lineSpacing());
  button.resize(narrow, high);
  // One line cannot reach this: for a line height of 16 the ink must span more than 24 rows.
  EXPECT_GT(inkHeight(button), lineHeight * 3 / 2) << "the label is drawn on two lines";
  EXPECT_EQ(button.text(), QStringLiteral("Start a regular investment plan"))
      << "what a screen reader and a test read stays whole";

  button.resize(one);
  EXPECT_LE(inkHeight(button), lineHeight);
}

}  // namespace
}  // namespace morvane
