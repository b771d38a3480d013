#pragma once

namespace morvane {

// The application module's entry: builds the QApplication, runs start-up and the event loop.
// Returns the process's exit status.
int runMorvane(int argc, char** argv);

}  // namespace morvane
