#pragma once

#include <string>

#include "persistence/file_system.h"

namespace morvane {

class AppLocalizations;

// That the game could not be saved, and why, in one sentence.
std::string saveFailureText(const AppLocalizations& l10n, DiskProblem problem);

}  // namespace morvane
