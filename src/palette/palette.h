// The working palette, its 15 colour ramps from white, and the hooks to the
// colour registers, bound only when a VGA is present.
#pragma once

#include <cstdint>

struct RgbColour {
  uint8_t red, green, blue;
};
using PaletteTable = RgbColour[256];
static_assert(sizeof(RgbColour) == 3);

using SetEntryRoutine = void (*)(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
using WriteAllRoutine = void (*)(const PaletteTable& table);
using ReadAllRoutine = void (*)(PaletteTable& table);

extern PaletteTable WorkPalette;
extern SetEntryRoutine SetEntryHook;
extern WriteAllRoutine WriteAllHook;
extern ReadAllRoutine ReadAllHook;
extern const PaletteTable DefaultPalette;
extern const RgbColour BaseColours[16];

void InitPalette();
// Back to the load-time state: the working palette all black, no hooks bound.
void ResetPalette();
void SetPalette(const PaletteTable& table);
void InterpolateEntries(PaletteTable& table, uint8_t first, uint8_t last);
void BuildRamp(uint8_t a, uint8_t b);
void LoadRampColours(const RgbColour colours[16]);
void ApplyRampPalette();
