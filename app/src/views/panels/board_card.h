#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "content/companies.h"

namespace morvane {

class AppContext;
class AppLocalizations;
struct GameState;
struct Theme;

// The names of the roles, joined by ", ", for the warnings that seats will end.
QString joinedRoleLabels(const AppLocalizations& texts, const std::vector<BoardRole>& roles);

// The board of a company: for director, advisor, chair and owner in turn, the stake it takes,
// what it pays, what the holding still lacks, and a button to join (key "join_" followed by
// the role's name, enabled only when the engine would accept it) or, for a seat held, to step
// down ("leave_" and the role's name). Key "boardCard".
QWidget* boardCard(AppContext& context, const Theme& theme, const GameState& state,
                   const std::string& companyId);
// Everything of the game that the board card shows: equal keys, equal cards.
QString boardCardKey(AppContext& context, const GameState& state, const std::string& companyId);

}  // namespace morvane
