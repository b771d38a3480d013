/*
 * Builds the card on which the player joins or leaves a company's board, and a text key summing up
 * the game figures that card is drawn from. The card is a snapshot: its labels and buttons are
 * filled once from the state passed in and do not update themselves. The key walks the same roles
 * in the same order, with the same figures and engine verdicts, so comparing two keys tells
 * whether the card has to be built again. A click changes nothing directly; it sends a command
 * through runCommand.
 */
#include "panels/board_card.h"

#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "finance/valuation.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/info_button.h"
#include "widgets/layouts.h"
#include "widgets/shapes.h"

namespace morvane {

namespace {

// A value outside the four cases gives an empty label. A new role needs its own case here, or its
// join button would have no text.
std::string joinLabel(const AppLocalizations& texts, BoardRole role) {
  switch (role) {
    case BoardRole::director:
      return texts.becomeDirector();
    case BoardRole::advisor:
      return texts.becomeAdvisor();
    case BoardRole::chair:
      return texts.becomeChair();
    case BoardRole::owner:
      return texts.becomeOwner();
  }
  return {};
}

}  // namespace

// The names keep the order of the list, a role listed twice is named twice, and an empty list
// gives an empty string.
QString joinedRoleLabels(const AppLocalizations& texts, const std::vector<BoardRole>& roles) {
  QStringList names;
  for (const BoardRole role : roles)
    names << qs(boardRoleLabel(texts, role));
  return names.join(QStringLiteral(", "));
}

// The click handlers hold the context by reference, so it must outlive the card, while the company
// id and role are copied into them.
QWidget* boardCard(AppContext& context, const Theme& theme, const GameState& state,
                   const std::string& companyId) {
  const AppLocalizations& texts = context.texts();
  const Catalog& catalog = context.catalog();
  const MoneyFormat& money = context.moneyFormat().get();
  const PlayerState& player = state.player();
  const std::string& language = context.language().get();
  const std::int64_t held = Valuation::sharesOf(player, companyId);
  // Counted by role alone, whatever the company, so the line for directors shows the player's
  // total against the economy's maximum.
  const auto directorships =
      std::count_if(player.boardSeats.begin(), player.boardSeats.end(),
                    [](const BoardSeat& seat) { return seat.role == BoardRole::director; });

  auto* body = new QWidget;
  auto* column = columnOf(body, theme);
  for (const BoardRole role : kBoardRoles) {
    const std::int64_t pct = Valuation::stakePct(catalog, role);
    // Unlike the label, this name is made without the texts, so the object names built from it do
    // not change with the language.
    const QString name = qs(std::string(nameOf(role)));
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("board:") + name);
    auto* lines = columnOf(block, theme);
    lines->setContentsMargins(0, theme.px(6), 0, theme.px(6));
    lines->addWidget(tintedLabel(
        theme,
        qs(boardRoleLabel(texts, role) + " · " + ltrRun(std::to_string(pct) + "%", language)),
        TextStyle::bodyLarge, 700));
    std::string perk;
    // An owner is shown a profit and the other roles a fee; the chair's fee has a sentence of its
    // own.
    if (role == BoardRole::owner) {
      perk = texts.roleOwnerPerk(
          money.format(Valuation::ownerProfit(catalog, state, companyId), false));
    } else {
      const std::string fee =
          money.format(Valuation::boardFee(catalog, state, companyId, role), false);
      perk = role == BoardRole::chair ? texts.roleChairPerk(fee) : texts.roleFee(fee);
    }
    lines->addWidget(tintedLabel(theme, qs(perk), TextStyle::bodySmall));
    // The test takes the number of shares held, not a percentage, so the rounding of a displayed
    // figure cannot sway it.
    if (!Valuation::stakeFor(catalog, companyId, held, role)) {
      auto* stake =
          tintedLabel(theme, qs(texts.roleNeedsStake(ltrRun(std::to_string(pct) + "%", language))),
                      TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant);
      stake->setObjectName(QStringLiteral("needsStake"));
      lines->addWidget(stake);
    }
    if (role == BoardRole::director)
      lines->addWidget(tintedLabel(
          theme,
          qs(texts.directorshipsUsed(std::to_string(directorships),
                                     std::to_string(catalog.economy.board.maxDirectorships))),
          TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));
    lines->addSpacing(theme.px(8));

    QPushButton* button = nullptr;
    if (player.holdsSeat(companyId, role)) {
      button =
          wrapButton(qs(texts.stepDown()), ButtonLook::outlined, QStringLiteral("leave_") + name);
      // The button is also the connection's context object, so the handler, which uses the button,
      // cannot run after it is destroyed.
      QObject::connect(button, &QPushButton::clicked, button, [&context, button, companyId, role] {
        runCommand(context, button, Command(kPlayerId, LeaveBoard{companyId, role}));
      });
    } else {
      button =
          wrapButton(qs(joinLabel(texts, role)), ButtonLook::tonal, QStringLiteral("join_") + name);
      // An empty list of violations means the engine would accept the command. The verdict is that
      // of the state the card was built from, which is why boardCardKey records it as well.
      button->setEnabled(
          context.engine().validate(state, Command(kPlayerId, JoinBoard{companyId, role})).empty());
      QObject::connect(button, &QPushButton::clicked, button, [&context, button, companyId, role] {
        runCommand(context, button, Command(kPlayerId, JoinBoard{companyId, role}));
      });
    }
    lines->addWidget(button);
    column->addWidget(block);
  }
  auto* card =
      new SectionCard(theme, qs(texts.boardTitle()), new InfoButton(context, "board_roles"), body);
  card->setObjectName(QStringLiteral("boardCard"));
  return card;
}

// The parts are the shares held, the directorships, then pay, seat held and joining allowed for
// each role. With 40 shares, one directorship and a first role that pays 500, is held and cannot
// be joined, the key starts "40|1|500:1:0". Language, theme and money format are not in it, so a
// change of those leaves the key as it was.
QString boardCardKey(AppContext& context, const GameState& state, const std::string& companyId) {
  const Catalog& catalog = context.catalog();
  const PlayerState& player = state.player();
  QString key = QString::number(Valuation::sharesOf(player, companyId));
  key += u'|' + QString::number(std::count_if(
                    player.boardSeats.begin(), player.boardSeats.end(),
                    [](const BoardSeat& seat) { return seat.role == BoardRole::director; }));
  for (const BoardRole role : kBoardRoles) {
    // This choice between profit and fee mirrors the one in boardCard; the two must change
    // together, or the key would miss a change in what the card shows.
    const Money pay = role == BoardRole::owner
                          ? Valuation::ownerProfit(catalog, state, companyId)
                          : Valuation::boardFee(catalog, state, companyId, role);
    key += u'|' + QString::number(pay.value()) + u':' +
           QString::number(player.holdsSeat(companyId, role)) + u':' +
           QString::number(context.engine()
                               .validate(state, Command(kPlayerId, JoinBoard{companyId, role}))
                               .empty());
  }
  return key;
}

}  // namespace morvane
