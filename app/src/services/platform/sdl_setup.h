#pragma once

namespace morvane {

// What SDL must know before any part of it starts, in one place: every user of SDL calls this
// before it initialises its subsystem. SDL leaves the process's signals alone, so that
// SIGTERM, SIGINT and SIGHUP reach the game and end it with the game saved.
void prepareSdl();

}  // namespace morvane
