/*
 * Picks the localised sentence for a failed save; anything but a full disk or a missing permission
 * gets the general one.
 */
#include "texts/save_texts.h"

#include "app_localizations.h"

namespace morvane {

std::string saveFailureText(const AppLocalizations& l10n, DiskProblem problem) {
  switch (problem) {
    case DiskProblem::full:
      return l10n.saveFailedDiskFull();
    case DiskProblem::noPermission:
      return l10n.saveFailedNoPermission();
    case DiskProblem::other:
      break;
  }
  return l10n.saveFailedOther();
}

}  // namespace morvane
