// The window's icon, the 64 x 64 picture of data/icons built into the binary,
// so that the window carries it however and wherever the program is installed.
#pragma once

#include <SDL.h>

namespace host::window {

// Gives the window its icon; where the window system refuses, the window
// stays without one.
void SetWindowIcon(SDL_Window* window);

}  // namespace host::window
