#pragma once

#include <functional>

class QWidget;

namespace morvane {

// The application module's entry: builds the QApplication, runs start-up and the event loop.
// Returns the process's exit status. `place`, when given, is the host's say on where the
// main window goes and how large it is, just before it first shows.
int runMorvane(int argc, char** argv, const std::function<void(QWidget& window)>& place = {});

}  // namespace morvane
