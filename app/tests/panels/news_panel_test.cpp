/*
 * Checks how a news item becomes a headline, a coloured tag and a card, and when that card opens a
 * stock sheet. The plain tests call the free functions with the shipped catalogue, while the panel
 * tests publish news into the game state, show the panel and read its widgets by object name. Such
 * a name carries the item's index in the published list, not its place on the page: a tip
 * published first is tip:0 though it is laid out last. Pointers and the builds() count kept from
 * before a change tell a card written anew from one built anew.
 */
#include "panels/news_panel.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include "app_localizations.h"
#include "panels/bank_panel_fixture.h"
#include "panels/headline_text.h"
#include "panels/stock_sheet.h"
#include "support/qt_printing.h"
#include "support/shipped_catalog.h"
#include "widgets/tag.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;
using testing_support::shippedCatalog;

// The sentiment is left at its default here; NewsPanelTest::publish sets it for company and rumour
// items.
NewsItem item(std::string kind, std::string templateId, std::optional<std::string> target) {
  NewsItem news;
  news.kind = std::move(kind);
  news.templateId = std::move(templateId);
  news.target = std::move(target);
  return news;
}

TEST(HeadlineText, PutsTheCompanyOrSectorIntoTheTemplateInTheLanguage) {
  const auto catalog = shippedCatalog();
  struct Case {
    NewsItem news;
    const char* language;
    QString headline;
  };
  // The same item appears in two languages where the wording differs, and the last rows cover a
  // target or template that cannot be found.
  const Case cases[] = {
      {item("company", "cp_record_profit", "arbor_soft"), "en",
       QStringLiteral("Arbor Software reports record profits")},
      {item("company", "cp_record_profit", "arbor_soft"), "de",
       QStringLiteral("Arbor Software meldet Rekordgewinne")},
      // A sector reads mid-sentence: lower case in English, as written elsewhere.
      {item("sector", "sp_demand", "tech"), "en",
       QStringLiteral("Demand for technology stocks surges")},
      {item("sector", "sp_demand", "tech"), "de",
       QStringLiteral("Nachfrage nach Aktien der Branche Technologie schnellt nach oben")},
      // A target that is neither leaves its placeholder as written.
      {item("company", "cp_record_profit", "nobody"), "en",
       QStringLiteral("{company} reports record profits")},
      {item("company", "cp_record_profit", std::nullopt), "en",
       QStringLiteral("{company} reports record profits")},
      {item("macro", "no_such_template", std::nullopt), "en", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.news.templateId + " " + c.language);
    // The terms are loaded for the language of each case. An unknown template is compared with
    // QString(), which Qt holds equal to any empty string.
    EXPECT_EQ(headlineText(*catalog, c.news, testing_support::shippedTerms("generic", c.language)),
              c.headline);
  }
}

TEST(NewsFigures, KindsHaveTheirTagsAndOnlyCompaniesOpenASheetOnceStocksAreOpen) {
  const auto catalog = shippedCatalog();
  const auto texts = AppLocalizations::delegate.load("en");
  struct Kind {
    const char* kind;
    std::string label;
    // Written as alpha, red, green, blue. The leading FF means opaque, and since rgba() is
    // compared, the alpha has to match as well.
    QRgb colour;
  };
  // The last kind, "gossip", is not one of the others and is expected to get the label and colour
  // of a tip, so an unknown kind still has something to show.
  const Kind kinds[] = {{"macro", texts->newsKindMacro(), 0xFF264653},
                        {"company", texts->newsKindCompany(), 0xFF2A9D8F},
                        {"sector", texts->newsKindSector(), 0xFF1F7A70},
                        {"rumor", texts->newsKindRumor(), 0xFFE76F51},
                        {"tip", texts->newsKindTip(), 0xFFB8860B},
                        {"gossip", texts->newsKindTip(), 0xFFB8860B}};
  for (const Kind& k : kinds) {
    EXPECT_EQ(newsKindLabel(*texts, k.kind), k.label) << k.kind;
    EXPECT_EQ(newsKindColour(k.kind).rgba(), k.colour) << k.kind;
  }

  GameState state;
  state.unlocks = {"stocks"};
  // An ETF has an id in the catalogue too, but company news that targets one must not open a stock
  // sheet.
  const std::string etf = catalog->etfIds().front();
  // The answer depends on three things: the kind, the target and the unlock. The template id plays
  // no part, so a mere "x" will do.
  EXPECT_TRUE(opensStockSheet(*catalog, state, item("company", "x", "arbor_soft")));
  EXPECT_TRUE(opensStockSheet(*catalog, state, item("rumor", "x", "arbor_soft")));
  EXPECT_FALSE(opensStockSheet(*catalog, state, item("sector", "x", "tech")));
  EXPECT_FALSE(opensStockSheet(*catalog, state, item("company", "x", etf)));
  EXPECT_FALSE(opensStockSheet(*catalog, state, item("macro", "x", std::nullopt)));
  // The same item that opened a sheet above is refused once the unlock is gone.
  state.unlocks.clear();
  EXPECT_FALSE(opensStockSheet(*catalog, state, item("company", "x", "arbor_soft")));
}

class NewsPanelTest : public BankPanelTest {
 protected:
  // With `stocks` false the unlock is removed; with true the unlocks stay as they are. So true
  // does not bring stocks back after an earlier call has taken them away.
  void publish(std::vector<NewsItem> news, bool stocks) {
    shape([&](GameState& s) {
      // Company news gets 2 and a rumour -1, so the tests can expect an upward mark on the one and
      // a downward mark on the other. Other kinds keep the default and are expected to show no
      // mark. This has to come before the list is copied into the state.
      for (NewsItem& n : news)
        if (n.kind == "company" || n.kind == "rumor") n.sentiment = n.kind == "company" ? 2 : -1;
      s.news = news;
      if (!stocks) std::erase(s.unlocks.edit(), std::string("stocks"));
    });
  }
};

TEST_F(NewsPanelTest, AMonthWithoutNewsShowsTheEconomyAndTheFooterOnly) {
  publish({}, true);
  show(new NewsPanel(context()));
  EXPECT_TRUE(find("news.economy"));
  EXPECT_TRUE(find("news.disclaimer"));
  // Cards may exist without being shown, and findChildren returns hidden widgets as well, so the
  // test asks for visibility and not for absence.
  for (QLabel* headline : page_->findChildren<QLabel*>(QStringLiteral("headline")))
    EXPECT_FALSE(headline->isVisible()) << headline->text().toStdString();
}

TEST_F(NewsPanelTest, TipsComeLastRumoursLeanAndOnlyCompanyCardsOpenTheirSheet) {
  // The tip is published first on purpose: if the page simply kept the order of the list, it would
  // stand at the top and the comparisons below would fail.
  publish({item("tip", "tip_pay_yourself_first", std::nullopt),
           item("rumor", "rp_takeover", "arbor_soft"),
           item("macro", "m_expansion_hiring", std::nullopt),
           item("company", "cp_record_profit", "arbor_soft")},
          true);
  show(new NewsPanel(context()));

  QWidget* tip = find("tip:0");
  QWidget* rumour = find("news:1");
  QWidget* macro = find("news:2");
  QWidget* company = find("news:3");
  ASSERT_TRUE(tip && rumour && macro && company);
  // Positions are mapped to the page, as a widget's own y is relative to its parent and could not
  // be compared between cards with different parents.
  const auto top = [&](QWidget* w) { return w->mapTo(page_, QPoint()).y(); };
  EXPECT_LT(top(rumour), top(macro));
  EXPECT_LT(top(macro), top(company));
  EXPECT_LT(top(company), top(tip)) << "tips after every other item";

  EXPECT_TRUE(rumour->findChild<QLabel*>(QStringLiteral("headline"))->font().italic());
  EXPECT_FALSE(company->findChild<QLabel*>(QStringLiteral("headline"))->font().italic());
  EXPECT_EQ(rumour->findChild<Tag*>()->fill().rgb(), QColor::fromRgba(0xFFE76F51).rgb());
  EXPECT_TRUE(rumour->findChild<QWidget*>(QStringLiteral("trend:down")));
  EXPECT_TRUE(company->findChild<QWidget*>(QStringLiteral("trend:up")));
  // findChild also finds hidden children, so this asks that a macro card has no child of that name
  // at all, not merely that none is seen.
  EXPECT_FALSE(macro->findChild<QWidget*>(QStringLiteral("trend:up")));
  EXPECT_FALSE(macro->findChild<QWidget*>(QStringLiteral("trend:down")));
  EXPECT_EQ(company->findChild<QLabel*>(QStringLiteral("headline"))->text(),
            QStringLiteral("Arbor Software reports record profits"));

  // Clicked before the company card, while no sheet is open, so a depth of 0 shows that nothing
  // was opened.
  QTest::mouseClick(macro, Qt::LeftButton);
  EXPECT_EQ(host().depth(), 0) << "an item about no company leads nowhere";
  QTest::mouseClick(company, Qt::LeftButton);
  ASSERT_EQ(host().depth(), 1);
  EXPECT_TRUE(host().top()->findChild<StockSheet*>());
  // The sheet opened by the mouse is closed before the key is tried, so that the depth expected
  // below counts the sheet opened by Return.
  host().top()->close();
  company->setFocus();
  QTest::keyClick(company, Qt::Key_Return);
  EXPECT_EQ(host().depth(), 1) << "the keys open it too";
}

TEST_F(NewsPanelTest, ACompanyCardDoesNothingWhileStocksAreLocked) {
  publish({item("company", "cp_record_profit", "arbor_soft")}, false);
  show(new NewsPanel(context()));
  QWidget* card = find("news:0");
  ASSERT_TRUE(card);
  QTest::mouseClick(card, Qt::LeftButton);
  EXPECT_EQ(host().depth(), 0);
  // A card that cannot be opened should not be a stop for the keyboard either.
  EXPECT_EQ(card->focusPolicy(), Qt::NoFocus);
}

TEST_F(NewsPanelTest, TheSameNewsKeepsItsCardsWhileTheMonthAndTheEconomyAreWrittenAnew) {
  publish({item("macro", "m_expansion_hiring", std::nullopt),
           item("company", "cp_record_profit", "arbor_soft")},
          true);
  auto* panel = show(new NewsPanel(context()));
  QWidget* macro = find("news:0");
  QWidget* company = find("news:1");
  ASSERT_TRUE(macro && company);
  const int builds = panel->builds();

  // The news list is left alone here; only the month and two figures of the economy change, so the
  // cards have no reason to be replaced.
  shape([](GameState& s) {
    s.month += 1;
    s.world.policyRatePct = 7.25;
    s.world.inflationPct = 3.5;
  });
  EXPECT_EQ(panel->builds(), builds);
  EXPECT_EQ(find("news:0"), macro);
  EXPECT_EQ(find("news:1"), company);
  const AppLocalizations& texts = context().texts();
  // Fetched after the edit, so the expected title is made from the new month.
  const GameState& now = *context().session().get()->state;
  EXPECT_EQ(find<QLabel>("news.month")->text().toStdString(),
            texts.monthTitle(std::to_string(now.month)));
  EXPECT_NE(find<QLabel>("news.economy")->text().indexOf(QStringLiteral("7.25%")), -1);
  EXPECT_NE(find<QLabel>("news.economy")->text().indexOf(QStringLiteral("3.5%")), -1);

  // Another month's news is written into the same cards.
  publish({item("rumor", "rp_takeover", "arbor_soft")}, true);
  EXPECT_EQ(panel->builds(), builds);
  // The card held a macro item until now. The same widget has to take on the rumour with its
  // downward mark, and with one item left nothing may answer to news:1.
  EXPECT_EQ(find("news:0"), macro);
  EXPECT_TRUE(find("news:0")->findChild<QWidget*>(QStringLiteral("trend:down")));
  EXPECT_FALSE(find("news:1"));
}

TEST_F(NewsPanelTest, AHeadlineThatGrowsIsLaidOutInFullBeforeTheNextFrame) {
  publish({item("macro", "m_expansion_hiring", std::nullopt)}, true);
  // The narrow width of 300 is what makes the longer headline wrap; on a wide page it could fit on
  // one line and the test would have nothing to show.
  show(new NewsPanel(context()), 300);
  // A longer headline in the same card, and nothing run since: what paints next sees it whole.
  publish({item("rumor", "rp_takeover", "arbor_soft")}, true);
  auto* headline = find("news:0")->findChild<QLabel*>(QStringLiteral("headline"));
  ASSERT_TRUE(headline);
  // Guards the check that follows: were one line enough, a label that had kept its old height
  // would pass too.
  ASSERT_GT(headline->heightForWidth(headline->width()), headline->fontMetrics().height())
      << "the headline wraps at this width";
  EXPECT_GE(headline->height(), headline->heightForWidth(headline->width()));
}

TEST_F(NewsPanelTest, EachMonthsNewsIsWrittenIntoTheCardsAlreadyThere) {
  publish({item("company", "cp_record_profit", "arbor_soft"),
           item("macro", "m_expansion_hiring", std::nullopt),
           item("tip", "tip_pay_yourself_first", std::nullopt)},
          true);
  auto* panel = show(new NewsPanel(context()));
  QWidget* first = find("news:0");
  QWidget* second = find("news:1");
  ASSERT_TRUE(first && second && find("tip:2"));
  first->setFocus();
  // The window is asked for its focus widget because hasFocus() also needs the window to be
  // active, which a test run cannot count on.
  ASSERT_EQ(first->window()->focusWidget(), first);
  const int builds = panel->builds();
  const auto headline = [](QWidget* card) {
    return card->findChild<QLabel*>(QStringLiteral("headline"));
  };
  // Gives the name of the mark in sight, or an empty string. Cards are reused, so a mark from an
  // earlier month may still be there but hidden, and only one visible within the card counts.
  const auto trend = [](QWidget* card) -> QString {
    for (const char* name : {"trend:up", "trend:down"})
      if (auto* mark = card->findChild<QWidget*>(QString::fromUtf8(name));
          mark && mark->isVisibleTo(card))
        return mark->objectName();
    return {};
  };

  // More items, other kinds, another tip's place: the same cards, and a third shown.
  publish({item("rumor", "rp_takeover", "arbor_soft"), item("sector", "sp_demand", "tech"),
           item("macro", "m_expansion_hiring", std::nullopt),
           item("tip", "tip_pay_yourself_first", std::nullopt)},
          true);
  // Three news items now stand against two before, and still nothing was built, so the third card
  // must have been waiting unused.
  EXPECT_EQ(panel->builds(), builds);
  EXPECT_EQ(find("news:0"), first);
  EXPECT_EQ(find("news:1"), second);
  ASSERT_TRUE(find("news:2"));
  // The card shown for the month has its place in the column at once, below the one before.
  const auto top = [panel](QWidget* card) { return card->mapTo(panel, QPoint()).y(); };
  // Positions are read without running the event loop first, so the layout has to be up to date by
  // the time the news has been written.
  EXPECT_GE(top(find("news:2")), top(second) + second->height());
  EXPECT_GT(find("news:2")->height(), 0);
  // The tip moved from index 2 to index 3 in the list, and its name has to follow; the old name
  // must be gone.
  EXPECT_TRUE(find("tip:3"));
  EXPECT_FALSE(find("tip:2"));
  EXPECT_EQ(first->window()->focusWidget(), first) << "still a company's card: it keeps the focus";
  EXPECT_TRUE(headline(first)->font().italic());
  EXPECT_EQ(trend(first), QStringLiteral("trend:down"));
  EXPECT_EQ(first->findChild<Tag*>()->fill().rgb(), QColor::fromRgba(0xFFE76F51).rgb());
  EXPECT_EQ(first->findChild<Tag*>()->text().toStdString(), context().texts().newsKindRumor());
  EXPECT_FALSE(headline(second)->font().italic());
  EXPECT_EQ(trend(second), QString()) << "the sector item has no sentiment here";
  EXPECT_EQ(headline(second)->text(), QStringLiteral("Demand for technology stocks surges"));
  // This card held a macro item and now holds a sector item, neither of which concerns a company,
  // so it takes no focus and a click opens nothing.
  EXPECT_EQ(second->focusPolicy(), Qt::NoFocus);
  QTest::mouseClick(second, Qt::LeftButton);
  EXPECT_EQ(host().depth(), 0) << "a sector leads nowhere";
  QTest::mouseClick(first, Qt::LeftButton);
  ASSERT_EQ(host().depth(), 1) << "the rumour about a company opens its sheet";
  host().top()->close();
  // Lets the closing of the sheet run its course before the next round expects a depth of 0.
  QCoreApplication::processEvents();

  // Fewer items, no tip, stocks locked: the company's card can no longer be opened or focused.
  publish({item("company", "cp_record_profit", "arbor_soft"),
           item("macro", "m_expansion_hiring", std::nullopt)},
          false);
  EXPECT_EQ(panel->builds(), builds);
  EXPECT_EQ(find("news:0"), first);
  EXPECT_FALSE(find("news:2"));
  EXPECT_FALSE(find("tip:2"));
  EXPECT_FALSE(find("tip:3"));
  EXPECT_EQ(first->focusPolicy(), Qt::NoFocus);
  // Checked apart from the policy, since in Qt setting NoFocus on a widget does not take away a
  // focus it already has.
  EXPECT_NE(first->window()->focusWidget(), first);
  EXPECT_FALSE(headline(first)->font().italic());
  // The card showed a rumour with -1 a moment ago and now company news with 2, so its mark has to
  // turn from down to up and its headline lose the italics.
  EXPECT_EQ(trend(first), QStringLiteral("trend:up"));
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(host().depth(), 0);

  // News that outgrow the cards build more.
  std::vector<NewsItem> many(6, item("macro", "m_expansion_hiring", std::nullopt));
  publish(many, true);
  // Six items are more than the cards at hand, unlike the three news items earlier, so here a
  // build is required. The last index, news:5, must then be found.
  EXPECT_GT(panel->builds(), builds);
  EXPECT_TRUE(find("news:5"));
  // and keep them for the months that bring fewer.
  const int grown = panel->builds();
  publish({item("macro", "m_expansion_hiring", std::nullopt)}, true);
  // Going from six items to one must not build again: the spare cards are kept but no longer found
  // under their names.
  EXPECT_EQ(panel->builds(), grown);
  EXPECT_TRUE(find("news:0"));
  EXPECT_FALSE(find("news:1"));
}

}  // namespace
}  // namespace morvane
