#pragma once

#include <QFuture>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "input/pad.h"

namespace morvane {

class AppContext;
class AppLocalizations;

// One row of the controls help: what it does, its keys and its pad buttons.
struct ControlsHelpRow {
  std::string (AppLocalizations::*label)() const;
  std::vector<QString> keys;  // none: the keyboard column shows an en dash
  std::vector<PadButton> buttons;
};

// The ten rows, in order: move, select, back, end month, goals, switch building, zoom, pan,
// menu, help.
const std::vector<ControlsHelpRow>& controlsHelpRows();

// Opens the controls help over the window of `context`: a table of every control with its keys
// and the glyphs of the pad connected last (they change if another family connects while it is
// open), and a Done button that has the focus. Escape, the pad's B, Done or a click beside it
// close it. The future finishes when it closes. While it is open, asking again focuses it
// instead of stacking a second one.
QFuture<void> showControlsHelp(QWidget* context, AppContext& app, State<PadFamily>& family);

// Builds the controls help of the window `context` is in ahead, hidden, one piece a call, so that
// opening it later only shows it. Returns whether a piece was left to do.
bool prepareControlsHelp(QWidget* context, AppContext& app, State<PadFamily>& family);

// Lets the help action open the controls help from anywhere below root.
void installControlsHelpAction(QWidget* root, AppContext& app, State<PadFamily>& family);

}  // namespace morvane
