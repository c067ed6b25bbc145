// One shaded ellipse of a colour ramp into the current drawing target: a ring
// (style A) or a filled ellipse with a shaded fringe (style B).
#pragma once

#include <cstdint>

constexpr int16_t ShadeCount = 15;

void Plot4(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void DrawEllipseA(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour);
void DrawEllipseB(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour);
// Back to the load-time state: ellipses replayed where they can be. The
// recordings stay; they only ever give the pixels the direct renderer does.
void ResetEllipseRenderer();
