// The console service table and the direct colour and cursor operations of the
// error layer. The console itself (model, output) belongs to the runtime.
#include "console/services.h"

#include "runtime/console.h"
#include "runtime/system.h"

ConsoleServiceTable ConsoleServices{};

namespace {
// The runtime reads a key as a character; the table hands out its code.
uint8_t ReadKeyCode() { return static_cast<uint8_t>(rt::ReadKey()); }
}  // namespace

void InitConsoleServices() {
  ConsoleServices.ClearLineEnd = rt::ClrEol;
  ConsoleServices.ClearScreen = rt::ClrScr;
  ConsoleServices.Delay = rt::Delay;
  ConsoleServices.KeyWaiting = rt::KeyPressed;
  ConsoleServices.SoundOff = rt::NoSound;
  ConsoleServices.GetKey = ReadKeyCode;
  ConsoleServices.SoundOn = rt::Sound;
  ConsoleServices.SelectTextFont = SetTextFont;
  // A result left over from start-up would silence every later write.
  static_cast<void>(rt::IOResult());
}

void ResetConsoleServices() { ConsoleServices = {}; }

void SetForeground(uint8_t colour) { rt::TextColor(colour); }
void SetBackground(uint8_t colour) { rt::TextBackground(colour); }
uint8_t CursorColumn() { return rt::WhereX(); }
uint8_t CursorRow() { return rt::WhereY(); }

void PlaceCursor(uint8_t x, uint8_t y) {
  const uint16_t columns = TextColumns;
  // No width known yet: nothing to carry over, and no division by zero.
  if (columns == 0) {
    rt::GotoXY(x, y);
    return;
  }
  const auto offset = static_cast<uint16_t>(x - 1u);
  const auto row = static_cast<uint16_t>(y + offset / columns);
  const auto column = static_cast<uint16_t>(offset % columns + 1u);
  // The runtime ignores a place outside its window, a row past the last among them.
  rt::GotoXY(static_cast<uint8_t>(column & 0xFFu), static_cast<uint8_t>(row & 0xFFu));
}
