// The terminal's colour sets: the xterm 256 (6 x 6 x 6 cube and 24 greys) and
// the 16 ANSI colours, and the nearest of each to an exact RGB colour. Only
// the matching; the escape sequences are the cell encoder's.
#pragma once

#include <cstdint>

namespace host {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The colour xterm shows for index 16..255 of the 256 (0..15 are the 16).
Rgb Xterm256Colour(int index);
// The 16 ANSI colours as the VGA text mode shows them (0 black, 1 red ...,
// 8..15 bright), the values the Linux console uses.
Rgb Ansi16Colour(int index);

// The nearest index 16..255: the 16 system colours are left out, since
// every terminal theme sets them differently.
int Nearest256(Rgb colour);
// The nearest index 0..15.
int Nearest16(Rgb colour);

}  // namespace host
