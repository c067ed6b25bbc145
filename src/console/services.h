// The table of console operations the error layer calls, with the colour and
// cursor pass-throughs and a cursor placement that carries long columns over.
#pragma once

#include <cstdint>

#include "video/video_bios.h"

struct ConsoleServiceTable {
  void (*ClearLineEnd)();
  void (*ClearScreen)();
  void (*Delay)(uint16_t ms);
  bool (*KeyWaiting)();
  void (*SoundOff)();
  uint8_t (*GetKey)();
  void (*SoundOn)(uint16_t hz);
  void (*SelectTextFont)(FontKind kind);
};

extern ConsoleServiceTable ConsoleServices;

void InitConsoleServices();
// Back to the load-time state: every entry of the table empty.
void ResetConsoleServices();
void SetForeground(uint8_t colour);
void SetBackground(uint8_t colour);
uint8_t CursorColumn();
uint8_t CursorRow();
void PlaceCursor(uint8_t x, uint8_t y);
