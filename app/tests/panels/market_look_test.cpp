/*
 * Lays out the market pages and the stock sheet in every pairing of three languages, two themes
 * and two widths, and fails when a widget sticks out sideways or is too low for its wrapped text.
 * The set-up first fills one player's state so that the cards have long and varied contents. The
 * test then sets language, direction, theme and width, in that order, before it builds a fresh
 * panel, and hands each settled scroll area to one helper that measures it and can save a picture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QScrollArea>

#include "content/catalog.h"
#include "finance/valuation.h"
#include "market_test_support.h"
#include "panels/market_panel.h"
#include "panels/stock_sheet.h"
#include "state/settings.h"
#include "ui/theme.h"
#include "widgets/shapes.h"
#include "widgets/tab_strip.h"

namespace morvane {
namespace {

using testing_support::MarketFixture;

// Every tab and the stock sheet, in both themes, in a left-to-right and a right-to-left
// language and in Chinese, at the narrow and the wide pane: nothing may stick out past the
// page's side. With MORVANE_SHOTS set to a folder, each is also written there as a PNG to look at.
class MarketLookTest : public MarketFixture {
 protected:
  // The months run first and the holdings are written in afterwards, so no turn fills the order or
  // moves the amounts set here, and the prices read below are those after the six months.
  void SetUp() override {
    MarketFixture::SetUp();
    context().animationsOff().set(true);
    endMonths(6);
    // A fatal failure inside endMonths returns from that helper alone; this check stops the set-up
    // too.
    ASSERT_FALSE(HasFatalFailure());
    const Catalog& catalog = context().catalog();
    edit([&](GameState& s) {
      PlayerState& p = s.players.front();
      p.fundLots.push_back(FundLot{s.takeId(), "steady_income", 1234567, Money::units(2400), 6});
      Sip plan;
      plan.id = s.takeId();
      plan.fundId = "steady_income";
      plan.amount = Money::units(250);
      plan.installments = 4;
      p.sips.push_back(plan);
      const std::int64_t seat =
          Valuation::sharesForRole(catalog, "pellow_bakery", BoardRole::director);
      // The lot is 40 shares above what the director's seat asks for, and was paid at nine tenths
      // of today's price: at a price of 100 it cost 90.
      p.stockLots.push_back(StockLot{s.takeId(), "pellow_bakery", seat + 40,
                                     s.world.stocks.at("pellow_bakery").price.scale(9, 10), 2});
      p.boardSeats.push_back(BoardSeat{"pellow_bakery", BoardRole::director, 3});
      p.stockLots.push_back(
          StockLot{s.takeId(), "gold_etf", 12, s.world.stocks.at("gold_etf").price, 4});
      // The stop stands at eight tenths of the price, so 80 for a price of 100, and no turn
      // follows that could trigger it.
      p.orders.push_back(TradeOrder{s.takeId(), "pellow_bakery", OrderSide::sell, OrderKind::stop,
                                    25, s.world.stocks.at("pellow_bakery").price.scale(8, 10), 6,
                                    12});
      p.gainsShortTerm = Money::units(340);
      p.gainsLongTerm = Money::units(-25);
      p.cash = Money::units(1500000);
      s.news.push_back(NewsItem{"sector", catalog.news.sectorPositive.front().id,
                                catalog.companies.at("pellow_bakery").sector, 1});
    });
  }

  static QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
  }
  // Widgets placed beyond the page's sides, and widgets too low for the lines they wrap onto.
  static QStringList overflowing(QWidget* content) {
    QStringList out;
    const int width = content->width();
    for (QWidget* w : content->findChildren<QWidget*>()) {
      // isVisibleTo asks whether the widget would show along with the content, so the answer does
      // not depend on the content itself being on screen.
      if (!w->isVisibleTo(content) || w->width() == 0) continue;
      // Nested widgets have positions relative to their parents; mapping to the content makes them
      // comparable with its width.
      const QRect box(w->mapTo(content, QPoint(0, 0)), w->size());
      // QRect::right() is the last column inside the box. At width 400 a flush widget ends at 399,
      // 401 still passes and 402 is reported; on the left -1 passes and -2 is reported.
      if (box.left() < -1 || box.right() > width + 1)
        out << nameOf(w) +
                   QStringLiteral(" %1..%2 of %3").arg(box.left()).arg(box.right()).arg(width);
      // One pixel is forgiven: a label that needs 40 passes at 39 and is reported at 38.
      if (w->hasHeightForWidth() && w->height() + 1 < w->heightForWidth(w->width()))
        out << nameOf(w) + QStringLiteral(" %1 high, needs %2")
                               .arg(w->height())
                               .arg(w->heightForWidth(w->width()));
    }
    return out;
  }

  void look(const QString& name, QScrollArea* scroll) {
    ASSERT_TRUE(scroll && scroll->widget()) << name.toStdString();
    QWidget* content = scroll->widget();
    QStringList out = overflowing(content);
    // The check above measures against the content's own width, so it cannot notice that the
    // content as a whole has outgrown the view.
    if (content->width() > scroll->viewport()->width())
      out << QStringLiteral("the page is %1 wide in a view of %2")
                 .arg(content->width())
                 .arg(scroll->viewport()->width());
    // An expectation rather than an assertion, so the picture is still written for a page that
    // fails.
    EXPECT_TRUE(out.isEmpty()) << name.toStdString() << ": " << out.join(u'\n').toStdString();
    const QString folder = qEnvironmentVariable("MORVANE_SHOTS");
    if (!folder.isEmpty()) {
      QDir().mkpath(folder);
      // On the page's own colour, as the panel or the sheet shows it.
      QPixmap shot(content->size());
      // Rendering with DrawChildren alone does not ask for the window background, and a new pixmap
      // starts uninitialised, so the fill must come first.
      shot.fill(context().theme().get()->background);
      content->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
      shot.save(folder + u'/' + name + QStringLiteral(".png"));
    }
  }
};

TEST_F(MarketLookTest, TabsAndSheetFitTheNarrowAndTheWidePane) {
  const struct {
    const char* language;
    Qt::LayoutDirection direction;
  } languages[] = {{"en", Qt::LeftToRight}, {"ar", Qt::RightToLeft}, {"zh", Qt::LeftToRight}};
  // The names stand in tab order, because the loop below uses one index for both the tab and its
  // page.
  const char* pages[] = {"market.funds", "market.stocks", "market.etfs", "market.bonds",
                         "market.portfolio"};
  for (const auto& language : languages) {
    context().settings().setLanguage(language.language);
    root_.setLayoutDirection(language.direction);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
      const auto theme = std::make_shared<const Theme>(buildTheme(brightness, false));
      applyTheme(*theme);
      context().theme().set(theme);
      for (const int width : {400, 560}) {
        // For Arabic, dark and 400 this gives "_ar_dark_400", which keeps the picture names apart
        // and names the case in failures.
        const QString suffix = QStringLiteral("_%1_%2_%3")
                                   .arg(QString::fromLatin1(language.language))
                                   .arg(brightness == Brightness::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"))
                                   .arg(width);
        SCOPED_TRACE(suffix.toStdString());
        root_.resize(width, 900);
        auto* panel = show(new MarketPanel(context()));
        for (int i = 0; i < 5; ++i) {
          panel->tabs()->setCurrentIndex(i);
          settle();
          auto* page = find(pages[i]);
          if (!page) continue;  // the bonds tab is another panel's
          auto* scroll = page->findChild<QScrollArea*>();
          if (scroll) look(QString::fromLatin1(pages[i]) + suffix, scroll);
        }
        // The bakery's sheet has a seat and an open order to show, the gold ETF's just a plain
        // lot.
        for (const char* id : {"pellow_bakery", "gold_etf"}) {
          auto* sheet = show(new StockSheet(context(), id));
          settle();
          look(QStringLiteral("sheet_") + QString::fromLatin1(id) + suffix, sheet->scrollArea());
        }
      }
    }
  }
  // applyTheme takes no context, so its effect may outlast this fixture; light and English are put
  // back for the tests that follow.
  applyTheme(buildTheme(Brightness::light, false));
  context().settings().setLanguage("en");
}

}  // namespace
}  // namespace morvane
