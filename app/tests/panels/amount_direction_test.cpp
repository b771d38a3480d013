#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <optional>

#include "panels/report_panel.h"
#include "state/app_context.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "widgets/common.h"

namespace morvane {
namespace {

using testing_support::TestApp;

// The ends of a rendered one-line amount. A sign is a short bar about halfway up the digits,
// unlike the end of any letter or digit. Heights and middles are shares of the ink's
// height, measured from its top, over the first or last two columns of ink.
struct InkEnd {
  double height = 0;
  double middle = 0;
};

struct InkEnds {
  InkEnd left;
  InkEnd right;
  bool isSign(const InkEnd& end) const {
    return end.height < 0.3 && end.middle > 0.3 && end.middle < 0.8;
  }
  bool signOnTheLeft() const { return isSign(left) && !isSign(right); }
};

std::optional<InkEnds> inkEnds(QWidget* widget) {
  if (widget->width() < 4 || widget->height() < 4) return std::nullopt;
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  const auto ink = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 110; };
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!ink(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  const double height = bottom - top + 1;
  const auto end = [&](int from, int to) {
    int low = image.height(), high = -1;
    for (int x = from; x <= to; ++x) {
      for (int y = top; y <= bottom; ++y) {
        if (!ink(x, y)) continue;
        low = std::min(low, y);
        high = std::max(high, y);
      }
    }
    return InkEnd{(high - low + 1) / height, ((low + high) / 2.0 - top) / height};
  };
  return InkEnds{end(left, left + 1), end(right - 1, right)};
}

std::string describe(const std::optional<InkEnds>& ends) {
  if (!ends) return "no ink";
  return testing::PrintToString(std::vector<double>{ends->left.height, ends->left.middle,
                                                    ends->right.height, ends->right.middle});
}

GameState played(AppContext& context, int months) {
  auto state = std::make_shared<const GameState>(context.engine().newGame("first_tarnel", 11));
  for (int i = 0; i < months; ++i)
    state = context.engine().apply(state, Command("p1", EndTurn{})).state;
  return state->clone();
}

TEST(AmountDirection, AnArabicReportRowKeepsItsSignOnTheLeft) {
  TestApp app;
  AppContext& context = app.context();
  context.session().state().set(
      GameSession{"first_tarnel", std::make_shared<const GameState>(played(context, 3)), {}});
  ReportPanel panel(context, true);
  panel.resize(420, 900);
  panel.show();

  // Built in English first: a language chosen later writes the amounts again.
  for (const char* language : {"ar", "ur"}) {
    SCOPED_TRACE(language);
    context.settings().setLanguage(language);
    panel.setLayoutDirection(Qt::RightToLeft);
    testing_support::settleFor(50);
    std::vector<KeyValueRow*> signedRows;
    for (KeyValueRow* row : panel.findChildren<KeyValueRow*>()) {
      const QString value = row->valueWidget()->text();
      if (row->isVisibleTo(&panel) && (value.contains(u'-') || value.contains(u'+')))
        signedRows.push_back(row);
    }
    ASSERT_GE(signedRows.size(), 3u) << "money in, money out and the change in cash";
    for (KeyValueRow* row : signedRows) {
      QLabel* value = row->valueWidget();
      EXPECT_TRUE(inkEnds(value) && inkEnds(value)->signOnTheLeft())
          << value->text().toStdString() << " " << describe(inkEnds(value));
    }

    // The same text without its isolates is what puts the sign on the right, so the check
    // above can tell the two apart.
    QLabel* sample = signedRows.front()->valueWidget();
    const QString text = sample->text();
    sample->setText(QString(text).remove(QChar(0x2066)).remove(QChar(0x2069)));
    EXPECT_FALSE(inkEnds(sample)->signOnTheLeft()) << describe(inkEnds(sample));
    sample->setText(text);
  }
}

}  // namespace
}  // namespace morvane
