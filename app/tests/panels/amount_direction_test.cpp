#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "context/app_context.h"
#include "panels/panel.h"
#include "panels/panel_view.h"
#include "panels/report_panel.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/game_window_test.h"
#include "support/played_game.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/tab_strip.h"
#include "widgets/tag.h"

namespace morvane {
namespace {

using testing_support::played;
using testing_support::putInSession;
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

QImage rendered(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The ends of the ink of an image, over at most `width` columns from the ink's left edge.
std::optional<InkEnds> inkEnds(const QImage& image, int width = -1) {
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
  if (width > 0) {
    right = std::min(right, left + width - 1);
    while (right > left && [&] {
      for (int y = top; y <= bottom; ++y)
        if (ink(right, y)) return false;
      return true;
    }())
      --right;
  }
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

std::optional<InkEnds> inkEnds(QWidget* widget) {
  if (widget->width() < 4 || widget->height() < 4) return std::nullopt;
  return inkEnds(rendered(widget));
}

std::string describe(const std::optional<InkEnds>& ends) {
  if (!ends) return "no ink";
  return testing::PrintToString(std::vector<double>{ends->left.height, ends->left.middle,
                                                    ends->right.height, ends->right.middle});
}

TEST(AmountDirection, AnArabicReportRowKeepsItsSignOnTheLeft) {
  TestApp app;
  AppContext& context = app.context();
  putInSession(context, played(context, 3));
  ReportPanel panel(context, true);
  panel.resize(420, 900);
  panel.show();

  // Built in English first: a language chosen later writes the amounts again.
  for (const char* language : {"ar", "ur"}) {
    SCOPED_TRACE(language);
    context.settings().setLanguage(language);
    panel.setLayoutDirection(Qt::RightToLeft);
    ASSERT_TRUE(testing_support::afterQueuedWork());
    std::vector<KeyValueRow*> signedRows;
    for (KeyValueRow* row : panel.findChildren<KeyValueRow*>()) {
      const QString value = row->valueWidget()->text();
      if (row->isVisibleTo(&panel) && (value.contains(u'-') || value.contains(u'+')))
        signedRows.push_back(row);
    }
    ASSERT_GE(signedRows.size(), 3u) << "money in, money out and the change in cash";
    ASSERT_TRUE(testing_support::waitUntil([&] {
      return std::all_of(signedRows.begin(), signedRows.end(), [](KeyValueRow* row) {
        return row->valueWidget()->width() >= row->valueWidget()->sizeHint().width();
      });
    })) << "laid out";
    for (KeyValueRow* row : signedRows) {
      QLabel* value = row->valueWidget();
      EXPECT_TRUE(inkEnds(value) && inkEnds(value)->signOnTheLeft())
          << value->text().toStdString() << " " << describe(inkEnds(value));
    }
  }
}

// In a sentence the rates take the sentence's direction unless isolated: the news panel's line
// on the economy ends, on the left in Arabic and Urdu, with a falling inflation whose "-" would
// otherwise stand on its right.
TEST(AmountDirection, AnArabicSentenceEndingInANegativeRateKeepsItsSignOnTheLeft) {
  TestApp app;
  AppContext& context = app.context();
  GameState state = played(context, 3);
  state.world.policyRatePct = -0.5;
  state.world.inflationPct = -1.5;
  putInSession(context, std::move(state));
  PanelView view(context, Panel::news);
  view.resize(900, 900);
  view.show();

  for (const char* language : {"ar", "ur"}) {
    SCOPED_TRACE(language);
    context.settings().setLanguage(language);
    view.setLayoutDirection(Qt::RightToLeft);
    ASSERT_TRUE(testing_support::afterQueuedWork());
    auto* economy = view.findChild<QLabel*>(QStringLiteral("news.economy"));
    ASSERT_TRUE(economy);
    ASSERT_TRUE(economy->text().contains(QStringLiteral("-1.5%"))) << economy->text().toStdString();
    ASSERT_LT(economy->sizeHint().width(), economy->width()) << "on one line";
    // The sentence ends on the left, so the rate's columns are the first ones.
    const auto ends = inkEnds(rendered(economy),
                              economy->fontMetrics().horizontalAdvance(QStringLiteral("-1.5%")));
    EXPECT_TRUE(ends && ends->signOnTheLeft())
        << economy->text().toStdString() << " " << describe(ends);
  }
}

bool isolatedAt(const QString& text, qsizetype at) {
  const QString before = text.left(at);
  return before.count(QChar(0x2066)) > before.count(QChar(0x2069));
}

// Whether every amount in a text (every currency code of the format) stands inside a
// left-to-right isolate.
bool amountsIsolated(const QString& text, const QString& code) {
  for (qsizetype at = text.indexOf(code); at >= 0; at = text.indexOf(code, at + 1))
    if (!isolatedAt(text, at)) return false;
  return true;
}

// Whether every signed figure of a text (a rate, a change, a percentage) stands inside a
// left-to-right isolate with its sign.
bool signedFiguresIsolated(const QString& text) {
  static const QRegularExpression sign(QStringLiteral("[-+\\x{2212}]\\d"));
  for (auto it = sign.globalMatch(text); it.hasNext();)
    if (!isolatedAt(text, it.next().capturedStart())) return false;
  return true;
}

// The texts of every label, button and tag in a widget, tabs not shown included.
QStringList textsIn(QWidget* root) {
  QStringList texts;
  for (QLabel* label : root->findChildren<QLabel*>())
    texts << label->text();
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
    texts << button->text();
  for (Tag* tag : root->findChildren<Tag*>())
    texts << tag->text();
  return texts;
}

TEST(AmountDirection, EveryAmountAndSignedFigureOfEveryPanelIsIsolatedInArabicAndUrdu) {
  TestApp app;
  AppContext& context = app.context();
  ASSERT_TRUE(testing_support::resumeNewGame(context, "sandbox", 6, "2026-12-14T10:00:00.000Z"));
  const QString code = QStringLiteral("TRC");

  for (const char* language : {"ar", "ur"}) {
    context.settings().setLanguage(language);
    for (const Panel panel : kPanels) {
      SCOPED_TRACE(testing::Message() << language << " " << panelName(panel).toStdString());
      PanelView view(context, panel);
      view.setLayoutDirection(Qt::RightToLeft);
      view.resize(480, 900);
      view.show();
      ASSERT_TRUE(testing_support::afterQueuedWork());
      QStringList texts = textsIn(&view);
      for (TabbedPages* tabs : view.findChildren<TabbedPages*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
          tabs->setCurrentIndex(i);
          ASSERT_TRUE(testing_support::afterQueuedWork());
          texts << textsIn(&view);
        }
      }
      ASSERT_TRUE(std::any_of(texts.begin(), texts.end(),
                              [&](const QString& t) { return t.contains(code); }) ||
                  panel == Panel::news);
      for (const QString& text : texts) {
        EXPECT_TRUE(amountsIsolated(text, code)) << text.toStdString();
        EXPECT_TRUE(signedFiguresIsolated(text)) << text.toStdString();
      }
    }
  }
}

// Without its isolates an amount at the end of a right-to-left sentence puts its sign on the
// right, so the check above can tell the two apart.
TEST(AmountDirection, TheCheckTellsASignOnTheRight) {
  const QString amount = QStringLiteral("-TRC 326.67");
  const QString sentence = QStringLiteral("\u0627\u0644\u0631\u0628\u062D ");
  const auto amountEnds = [&](const QString& text) {
    QLabel label(text);
    label.setLayoutDirection(Qt::RightToLeft);
    label.resize(label.sizeHint());
    // The sentence ends on the left, so the amount's columns are the first ones.
    return inkEnds(rendered(&label), label.fontMetrics().horizontalAdvance(amount));
  };
  const auto bare = amountEnds(sentence + amount);
  const auto isolated = amountEnds(sentence + QChar(0x2066) + amount + QChar(0x2069));
  ASSERT_TRUE(bare && isolated);
  EXPECT_FALSE(bare->signOnTheLeft()) << describe(bare);
  EXPECT_TRUE(isolated->signOnTheLeft()) << describe(isolated);
}

}  // namespace
}  // namespace morvane
