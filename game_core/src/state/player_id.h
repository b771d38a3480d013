#pragma once

namespace morvane {

// The id of the game's one player: every state the game makes holds it, and every command the
// app sends carries it. A character array so that it converts to std::string and
// std::string_view alike.
inline constexpr char kPlayerId[] = "p1";

}  // namespace morvane
