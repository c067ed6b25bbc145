// Which form of pictures the terminal gets: kitty images, sixel images, or
// half-block cells in truecolor, 256 or 16 colours, told from the environment
// unless --term-graphics says. Only the choice; no probing of the terminal.
#pragma once

#include <functional>

#include "host/options.h"

namespace host {

// getenv, or a stand-in for tests.
using EnvLookup = std::function<const char*(const char*)>;

// Never kAuto: an explicit request wins, otherwise the environment decides.
TermGraphics ChooseTermGraphics(TermGraphics requested, const EnvLookup& env);

const char* TermGraphicsName(TermGraphics graphics);

}  // namespace host
