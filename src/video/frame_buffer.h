// The 320 x 200 byte-per-pixel drawing target (the screen or an off-screen
// back buffer) with clipped pixel and span primitives, clear and present.
#pragma once

#include <cstdint>

constexpr int kSurfaceWidth = 320;
constexpr int kSurfaceHeight = 200;
constexpr uint16_t kSurfaceBytes = 64000;
constexpr uint16_t kBackBufferBytes = 0xFF00;  // 65,280: the heap block asked for

extern uint8_t* ScreenSurface;
extern uint8_t* BackBuffer;
extern uint8_t* DrawTarget;
extern uint8_t DrawColour;
extern uint8_t ClearColour;
// For measurements: while it points somewhere, PutPixel, HLine and VLine add
// the bytes they store to it. Nothing is counted in a normal run.
extern uint64_t* PixelWriteTally;

void InitFrameBuffer();
// Back to the load-time state: no surface, no back buffer, colours 15 and 0,
// nothing counted.
void ResetFrameBuffer();
void SelectBackBuffer(bool on);
void Flip();
void ClearTarget();
void SetDrawColour(uint8_t colour);
void PutPixel(int16_t x, int16_t y, uint8_t colour);
void HLine(int16_t x1, int16_t x2, int16_t y);
void VLine(int16_t x, int16_t y1, int16_t y2);
