/*
 * Chooses the sounds and pulses for one accepted step by comparing the status before and after it,
 * then by the command's kind, and leaves playing the returned cues to the caller.
 */
#include "audio/step_sounds.h"

#include <algorithm>

namespace morvane {

namespace {

// Month plays at 0 ms, so a month that brings both salary and debt is heard as month, payday at
// 250, warning at 700.
constexpr int kPaydayDelayMs = 250;
constexpr int kWarningDelayMs = 700;

// False when there is no report yet, as lastReport may give null.
bool hasSalaryLine(const GameState& state) {
  const MonthReport* report = state.lastReport();
  return report && std::any_of(report->lines.begin(), report->lines.end(),
                               [](const ReportLine& line) { return line.category == "salary"; });
}

}  // namespace

std::vector<SoundCue> stepSounds(const GameState& before, const GameState& after,
                                 const Command& command) {
  // Comes first so that a month which ends the level gives no month, payday or warning cue. Any
  // ending other than won sounds as a loss.
  if (before.status == GameStatus::playing && after.status != GameStatus::playing)
    return {{after.status == GameStatus::won ? Sfx::win : Sfx::lose, 0, Haptic::medium}};
  switch (command.kind()) {
    case CommandKind::buyStock:
    case CommandKind::buyFund:
    case CommandKind::startSip:
    case CommandKind::openFd:
    case CommandKind::openRd:
    case CommandKind::enrollCourse:
    case CommandKind::buyInsurance:
    case CommandKind::buyProperty:
    case CommandKind::placeBid:
    case CommandKind::buyBusiness:
    case CommandKind::buyBond:
    case CommandKind::placeOrder:
      return {{Sfx::purchase, 0, Haptic::light}};
    case CommandKind::sellStock:
    case CommandKind::redeemFund:
    case CommandKind::breakFd:
    case CommandKind::closeRd:
    case CommandKind::takeLoan:
    case CommandKind::prepayLoan:
    case CommandKind::payOverdue:
    case CommandKind::payCard:
    case CommandKind::cashAdvance:
    case CommandKind::sellProperty:
    case CommandKind::sellBusiness:
    case CommandKind::sellBond:
      return {{Sfx::coin, 0, Haptic::light}};
    case CommandKind::resolveDecision:
      return {{Sfx::tap, 0, std::nullopt}};
    case CommandKind::endTurn: {
      std::vector<SoundCue> cues{{Sfx::month, 0, std::nullopt}};
      if (hasSalaryLine(after)) cues.push_back({Sfx::payday, kPaydayDelayMs, Haptic::light});
      if (after.player().cash.isNegative())
        cues.push_back({Sfx::warning, kWarningDelayMs, std::nullopt});
      return cues;
    }
    // Kinds not named above are silent; a new kind needs a case to be heard.
    default:
      return {};
  }
}

}  // namespace morvane
