// Every text that names a product to the player names it as the region's bank does: the
// briefing's goals and lesson, the month report's notes, the news tips, the loan against
// deposits, the plan limit and the guide's headings.

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/engine.h"
#include "panels/headline_text.h"
#include "panels/report_panel.h"
#include "state/settings.h"
#include "support/fake_clock.h"
#include "support/queued_work.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "texts/terms.h"
#include "ui/overlay_host.h"
#include "ui/router.h"

namespace morvane {
namespace {

using testing_support::TestApp;
using testing_support::waitUntil;

enum class Product { fd, rd, sip };

std::string productName(const Terms& terms, Product product) {
  switch (product) {
    case Product::fd:
      return terms.fd();
    case Product::rd:
      return terms.rd();
    case Product::sip:
      return terms.sip();
  }
  return {};
}

// A text the player reads, and the product it names.
struct WordsText {
  std::string where;
  Product product;
  QString text;
};

// The app in a window, and a window of its own with an overlay layer for the refusals.
struct WordsApp {
  explicit WordsApp(AppContext& context) : context(context), root(context), host(&refusals, clock) {
    root.resize(1000, 800);
    root.show();
    refusals.resize(800, 600);
    refusals.show();
    waitUntil([&] { return context.slots().get().status == SlotList::Status::ready; });
  }

  // The visible labels of the briefing of the level under the key, joined by new lines.
  QString briefing(const char* level, const char* key) {
    context.router().go(QStringLiteral("/level/") + QString::fromUtf8(level));
    QString joined;
    waitUntil([&] {
      joined.clear();
      const QWidget* page = context.router().currentPage();
      if (!page || !page->isVisible()) return false;
      for (const QLabel* label : page->findChildren<QLabel*>(QString::fromUtf8(key)))
        if (label->isVisible()) joined += label->text() + u'\n';
      return !joined.isEmpty();
    });
    return joined;
  }

  std::vector<WordsText> texts() {
    std::vector<WordsText> all{
        {"fixed_and_steady goals", Product::fd, briefing("fixed_and_steady", "goal.label")},
        {"fixed_and_steady lesson", Product::fd,
         briefing("fixed_and_steady", "briefing.lessonText")},
        {"first_tarnel goals", Product::rd, briefing("first_tarnel", "goal.label")},
        {"monthly_plan goals", Product::sip, briefing("monthly_plan", "goal.label")},
    };

    const GameEngine engine(testing_support::shippedCatalog());
    GameState state = engine.newGame("first_tarnel", 1);
    MonthReport report;
    report.month = 1;
    report.notes = {"fdMatured:1", "rdMatured:2", "rdMissed:3", "rdClosed:4", "sipMissed:5"};
    state.addReport(report);
    const auto model =
        reportModelOf(state, context.catalog(), context.texts(), context.terms().get());
    const Product noted[] = {Product::fd, Product::rd, Product::rd, Product::rd, Product::sip};
    for (std::size_t i = 0; model && i < model->notes.size() && i < std::size(noted); ++i)
      all.push_back({report.notes[i], noted[i], qs(model->notes[i])});
    if (!model || model->notes.size() != std::size(noted))
      all.push_back({"every note has a text", Product::fd, QString()});

    const std::pair<const char*, Product> tips[] = {{"tip_rd_habit", Product::rd},
                                                    {"tip_fd_ladder", Product::fd},
                                                    {"tip_fd_loan", Product::fd},
                                                    {"tip_sip_units", Product::sip},
                                                    {"tip_sip_keep_going", Product::sip}};
    for (const auto& [id, product] : tips) {
      NewsItem tip;
      tip.kind = "tip";
      tip.templateId = id;
      all.push_back({id, product, headlineText(context, tip)});
    }

    const LoanProductDef* secured = context.catalog().loanProducts.find("fdLoan");
    all.push_back({"loan against deposits", Product::fd,
                   secured ? qs(context.resolve(secured->description)) : QString()});

    showViolations(context, &refusals, {Violation("tooManySips")});
    all.push_back({"plan limit", Product::sip, host.message()});
    return all;
  }

  AppContext& context;
  MorvaneApp root;
  FakeClock clock;
  QWidget refusals;
  OverlayHost host;
};

TEST(RegionWords, EveryTextNamingAProductUsesTheRegionsName) {
  const struct {
    const char* region;
    const char* language;
  } looks[] = {{"generic", "en"}, {"europe", "en"}, {"uk", "en"},    {"india", "en"},
               {"europe", "ru"},  {"uk", "de"},     {"india", "hi"}, {"europe", "hi"},
               {"usa", "ar"},     {"japan", "ja"}};
  TestApp app;
  AppContext& context = app.context();
  WordsApp shown(context);
  for (const auto& look : looks) {
    context.settings().setLanguage(look.language);
    context.settings().setRegion(look.region);
    const Terms& terms = context.terms().get();
    // What the interface calls each product where the region has no word of its own.
    const Terms base = testing_support::shippedTerms("generic", look.language);
    for (const WordsText& t : shown.texts()) {
      SCOPED_TRACE(std::string(look.region) + " " + look.language + " " + t.where + ": " +
                   t.text.toStdString());
      const QString name = qs(productName(terms, t.product));
      EXPECT_TRUE(t.text.contains(name, Qt::CaseInsensitive)) << name.toStdString();
      EXPECT_FALSE(t.text.contains(u'{'));
      const QString baseName = qs(productName(base, t.product));
      if (!name.contains(baseName, Qt::CaseInsensitive)) {
        EXPECT_FALSE(t.text.contains(baseName, Qt::CaseInsensitive)) << baseName.toStdString();
      }
    }
  }
}

// The guide heads a product with the region's name; where the region calls it what the
// interface does, with the glossary's own term, which spells the abbreviation out.
TEST(RegionWords, TheGuideHeadsEachProductWithItsFullName) {
  const struct {
    const char* region;
    const char* language;
    const char* entry;
    const char* heading;
  } cases[] = {
      {"generic", "en", "emi", "EMI (equated monthly installment)"},
      {"generic", "en", "sip", "Systematic investment plan (SIP)"},
      {"generic", "en", "fd", "Fixed deposit (FD)"},
      {"india", "en", "emi", "EMI"},
      {"india", "en", "sip", "Systematic investment plan (SIP)"},
      {"generic", "hi", "sip", "सिस्टमैटिक इन्वेस्टमेंट प्लान (SIP)"},
      {"generic", "hi", "emi", "EMI (समान मासिक किस्त)"},
      {"europe", "en", "emi", "Monthly installment"},
      {"europe", "en", "sip", "Fund savings plan"},
      {"uk", "en", "fd", "Fixed-term savings"},
      {"usa", "en", "fd", "Certificate of deposit (CD)"},
  };
  TestApp app;
  AppContext& context = app.context();
  WordsApp shown(context);
  context.router().go(QStringLiteral("/guide"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " " + c.language + " " + c.entry);
    context.settings().setLanguage(c.language);
    context.settings().setRegion(c.region);
    // A fresh progress leaves the products locked: the locked row shows the same heading.
    const QString key = QStringLiteral("guideLocked:") + QString::fromUtf8(c.entry);
    QString heading;
    EXPECT_TRUE(waitUntil([&] {
      const QWidget* page = context.router().currentPage();
      if (!page) return false;
      for (const QWidget* row : page->findChildren<QWidget*>(key)) {
        const auto* term = row->findChild<QLabel*>(QStringLiteral("guide.term"));
        if (row->isVisible() && term) heading = term->text();
      }
      return heading == QString::fromUtf8(c.heading);
    })) << heading.toStdString();
  }
}

}  // namespace
}  // namespace morvane
