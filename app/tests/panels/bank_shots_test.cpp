/*
 * Plays a short game through commands, then draws that state in each mix of look, brightness and
 * width. One local helper grabs a page alone; the other grabs the whole window with a form open
 * over it, then cancels the form so that nothing is sent. With 11 pictures a round and 3 x 2 x 2
 * rounds, a full run writes 132 files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>

#include "panels/bank_deposits.h"
#include "panels/bank_loans.h"
#include "panels/bank_panel.h"
#include "panels/bank_panel_fixture.h"
#include "panels/bonds_tab.h"
#include "panels/card_tab.h"
#include "panels/news_panel.h"
#include "state/settings.h"
#include "ui/theme.h"
#include "widgets/shapes.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;

// Not a check: renders the bank's tabs, the bonds tab and the news to PNGs for a person to
// look at. Run with --gtest_also_run_disabled_tests; MORVANE_SHOTS names the folder.
TEST_F(BankPanelTest, DISABLED_RendersEachPageToPictures) {
  // mkpath also makes missing parent folders and succeeds when the folder is already there, so a
  // new run writes over pictures of the same name.
  const QString folder = qEnvironmentVariable("MORVANE_SHOTS", QStringLiteral("/tmp/bank_shots"));
  ASSERT_TRUE(QDir().mkpath(folder));
  SessionNotifier& session = context().session();
  for (const char* feature : {"bank.fd", "bank.rd", "loans", "card", "bonds"})
    context().progress().markLessonSeen(feature);
  // A refused command is reported but does not stop the run; the remaining pages are still drawn.
  const auto send = [&](const Command& command) {
    const auto violations = session.dispatch(command);
    EXPECT_TRUE(violations.empty()) << command.toString();
  };
  // The order matters: the card must be opened before its autopay can be set or cash drawn on it,
  // and the loan taken here is the one the prepay form looks up below.
  send(Command("p1", OpenFd{Money(500000), 12}));
  send(Command("p1", OpenRd{Money(20000), 24}));
  send(Command("p1", EndTurn{}));
  send(Command("p1", TakeLoan{"personal", Money(800000), 24}));
  send(Command("p1", OpenCard{}));
  send(Command("p1", SetCardAutopay{CardAutopayMode::minimum}));
  send(Command("p1", CashAdvance{Money(25000)}));
  send(Command("p1", BuyBond{"gov_5y", Money(300000)}));
  send(Command("p1", EndTurn{}));
  // Drawn after the last turn has ended, so the card has a balance in the pictures; without one
  // the card tab has no pay button for its form to open from.
  send(Command("p1", CashAdvance{Money(40000)}));
  // Bills are set by hand, not by a command, to bring up the savings tab's overdue card.
  shape([](GameState& s) { s.player().overdue = Money(12050); });

  struct Look {
    const char* language;
    const char* region;
    Qt::LayoutDirection direction;
  };
  const Look looks[] = {{"en", "generic", Qt::LeftToRight},
                        {"ar", "generic", Qt::RightToLeft},
                        {"hi", "india", Qt::LeftToRight}};
  for (const Look& look : looks) {
    context().settings().setLanguage(look.language);
    context().settings().setRegion(look.region);
    root_.setLayoutDirection(look.direction);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
      const auto theme = std::make_shared<const Theme>(buildTheme(brightness, false));
      // The theme goes to two places: applyTheme changes the application's look, while the
      // context's theme is where widgets read single colours from.
      applyTheme(*theme);
      context().theme().set(theme);
      root_.setProperty("role", "screen");
      root_.setAutoFillBackground(true);
      for (const int width : {400, 560}) {
        const auto shoot = [&](QWidget* page, const QString& name) {
          // show() makes the page 900 high; the resize gives the picture 1100, and the events let
          // the layout settle before the grab.
          show(page, width);
          page->resize(width, 1100);
          QCoreApplication::processEvents();
          // The strings fill %1 to %4 and the width %5, as in bank0_en_light_400.png.
          const QString file = QStringLiteral("%1/%2_%3_%4_%5.png")
                                   .arg(folder, name, QString::fromLatin1(look.language),
                                        brightness == Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark"))
                                   .arg(width);
          EXPECT_TRUE(page->grab().save(file)) << file.toStdString();
          delete page;
          page_ = nullptr;
        };
        for (int tab = 0; tab < 4; ++tab) {
          auto* panel = new BankPanel(context());
          panel->setCurrentTab(tab);
          shoot(panel, QStringLiteral("bank%1").arg(tab));
        }
        shoot(new BondsTab(context()), QStringLiteral("bonds"));
        shoot(new NewsPanel(context()), QStringLiteral("news"));

        // The forms, over the window.
        const auto form = [&](QWidget* page, const char* opener, const QString& name) {
          show(page, width);
          // The window is narrowed to the page's width because the grab below takes the window,
          // form included, and not just the page.
          root_.resize(width, 900);
          click(opener);
          typeAmount(QStringLiteral("3000"));
          const QString file = QStringLiteral("%1/%2_%3_%4_%5.png")
                                   .arg(folder, name, QString::fromLatin1(look.language),
                                        brightness == Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark"))
                                   .arg(width);
          EXPECT_TRUE(root_.grab().save(file)) << file.toStdString();
          click("cancel");
          delete page;
          page_ = nullptr;
        };
        form(new LoansTab(context()), "borrow", QStringLiteral("form_borrow"));
        // The key is built from the loan's id. The temporary string behind qPrintable lives until
        // the whole call ends, so the pointer stays valid inside form.
        form(new LoansTab(context()),
             qPrintable(QStringLiteral("prepay:%1").arg(player().loans.front().id)),
             QStringLiteral("form_prepay"));
        form(new DepositsTab(context()), "openFd", QStringLiteral("form_fd"));
        form(new CardTab(context()), "payCard", QStringLiteral("form_card"));
        form(new BondsTab(context()), "buyBond:corp_kestrel_5y", QStringLiteral("form_bond"));
      }
    }
  }
}

}  // namespace
}  // namespace morvane
