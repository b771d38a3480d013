/*
 * Takes over SDL's entry-point duty and sets its signal hint, starting no subsystem.
 */
#include "platform/sdl_setup.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace morvane {

void prepareSdl() {
  SDL_SetMainReady();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

}  // namespace morvane
