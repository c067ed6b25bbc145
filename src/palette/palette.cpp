// The palette store: the program's own copy of the 256 colour registers, the
// ramp layout the renderer draws with, and the hooks that reach the DAC.
// The DAC's ports themselves are dac.cpp's business.
#include "palette/palette.h"

#include "palette/adapter.h"
#include "palette/dac.h"
#include "runtime/system.h"

// Keeps a 256-entry palette in memory and passes it to the colour registers through function
// pointers that stay null until InitPalette binds them. Colours are first composed in WorkPalette,
// where LoadRampColours places sixteen base colours and BuildRamp spreads fifteen of them into
// shades. Only SetPalette sends a table on to the hardware, so changes made by the other routines
// stay in memory until it runs. Adapter detection has to come before InitPalette, which reads
// VgaPresent once to choose the bindings.
PaletteTable WorkPalette;
// Null is a normal state for all three hooks, so a caller has to test the pointer first, as
// SetPalette does.
SetEntryRoutine SetEntryHook = nullptr;
WriteAllRoutine WriteAllHook = nullptr;
ReadAllRoutine ReadAllHook = nullptr;

// The BIOS's mode 13h colours in 8-bit scale, floor(v * 255 / 63) of each
// 6-bit value, and eight colours of our own where the BIOS leaves black.
// clang-format off
const PaletteTable DefaultPalette = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   {170, 0, 0},     {170, 0, 170},  // 0
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},  // 6
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}, {0, 0, 0},       {20, 20, 20},  // 12
    {32, 32, 32},    {44, 44, 44},    {56, 56, 56},    {68, 68, 68},    {80, 80, 80},    {97, 97, 97},  // 18
    {113, 113, 113}, {129, 129, 129}, {145, 145, 145}, {161, 161, 161}, {182, 182, 182}, {202, 202, 202},  // 24
    {226, 226, 226}, {255, 255, 255}, {0, 0, 255},     {64, 0, 255},    {125, 0, 255},   {190, 0, 255},  // 30
    {255, 0, 255},   {255, 0, 190},   {255, 0, 125},   {255, 0, 64},    {255, 0, 0},     {255, 64, 0},  // 36
    {255, 125, 0},   {255, 190, 0},   {255, 255, 0},   {190, 255, 0},   {125, 255, 0},   {64, 255, 0},  // 42
    {0, 255, 0},     {0, 255, 64},    {0, 255, 125},   {0, 255, 190},   {0, 255, 255},   {0, 190, 255},  // 48
    {0, 125, 255},   {0, 64, 255},    {125, 125, 255}, {157, 125, 255}, {190, 125, 255}, {222, 125, 255},  // 54
    {255, 125, 255}, {255, 125, 222}, {255, 125, 190}, {255, 125, 157}, {255, 125, 125}, {255, 157, 125},  // 60
    {255, 190, 125}, {255, 222, 125}, {255, 255, 125}, {222, 255, 125}, {190, 255, 125}, {157, 255, 125},  // 66
    {125, 255, 125}, {125, 255, 157}, {125, 255, 190}, {125, 255, 222}, {125, 255, 255}, {125, 222, 255},  // 72
    {125, 190, 255}, {125, 157, 255}, {182, 182, 255}, {198, 182, 255}, {218, 182, 255}, {234, 182, 255},  // 78
    {255, 182, 255}, {255, 182, 234}, {255, 182, 218}, {255, 182, 198}, {255, 182, 182}, {255, 198, 182},  // 84
    {255, 218, 182}, {255, 234, 182}, {255, 255, 182}, {234, 255, 182}, {218, 255, 182}, {198, 255, 182},  // 90
    {182, 255, 182}, {182, 255, 198}, {182, 255, 218}, {182, 255, 234}, {182, 255, 255}, {182, 234, 255},  // 96
    {182, 218, 255}, {182, 198, 255}, {0, 0, 113},     {28, 0, 113},    {56, 0, 113},    {85, 0, 113},  // 102
    {113, 0, 113},   {113, 0, 85},    {113, 0, 56},    {113, 0, 28},    {113, 0, 0},     {113, 28, 0},  // 108
    {113, 56, 0},    {113, 85, 0},    {113, 113, 0},   {85, 113, 0},    {56, 113, 0},    {28, 113, 0},  // 114
    {0, 113, 0},     {0, 113, 28},    {0, 113, 56},    {0, 113, 85},    {0, 113, 113},   {0, 85, 113},  // 120
    {0, 56, 113},    {0, 28, 113},    {56, 56, 113},   {68, 56, 113},   {85, 56, 113},   {97, 56, 113},  // 126
    {113, 56, 113},  {113, 56, 97},   {113, 56, 85},   {113, 56, 68},   {113, 56, 56},   {113, 68, 56},  // 132
    {113, 85, 56},   {113, 97, 56},   {113, 113, 56},  {97, 113, 56},   {85, 113, 56},   {68, 113, 56},  // 138
    {56, 113, 56},   {56, 113, 68},   {56, 113, 85},   {56, 113, 97},   {56, 113, 113},  {56, 97, 113},  // 144
    {56, 85, 113},   {56, 68, 113},   {80, 80, 113},   {89, 80, 113},   {97, 80, 113},   {105, 80, 113},  // 150
    {113, 80, 113},  {113, 80, 105},  {113, 80, 97},   {113, 80, 89},   {113, 80, 80},   {113, 89, 80},  // 156
    {113, 97, 80},   {113, 105, 80},  {113, 113, 80},  {105, 113, 80},  {97, 113, 80},   {89, 113, 80},  // 162
    {80, 113, 80},   {80, 113, 89},   {80, 113, 97},   {80, 113, 105},  {80, 113, 113},  {80, 105, 113},  // 168
    {80, 97, 113},   {80, 89, 113},   {0, 0, 64},      {16, 0, 64},     {32, 0, 64},     {48, 0, 64},  // 174
    {64, 0, 64},     {64, 0, 48},     {64, 0, 32},     {64, 0, 16},     {64, 0, 0},      {64, 16, 0},  // 180
    {64, 32, 0},     {64, 48, 0},     {64, 64, 0},     {48, 64, 0},     {32, 64, 0},     {16, 64, 0},  // 186
    {0, 64, 0},      {0, 64, 16},     {0, 64, 32},     {0, 64, 48},     {0, 64, 64},     {0, 48, 64},  // 192
    {0, 32, 64},     {0, 16, 64},     {32, 32, 64},    {40, 32, 64},    {48, 32, 64},    {56, 32, 64},  // 198
    {64, 32, 64},    {64, 32, 56},    {64, 32, 48},    {64, 32, 40},    {64, 32, 32},    {64, 40, 32},  // 204
    {64, 48, 32},    {64, 56, 32},    {64, 64, 32},    {56, 64, 32},    {48, 64, 32},    {40, 64, 32},  // 210
    {32, 64, 32},    {32, 64, 40},    {32, 64, 48},    {32, 64, 56},    {32, 64, 64},    {32, 56, 64},  // 216
    {32, 48, 64},    {32, 40, 64},    {44, 44, 64},    {48, 44, 64},    {52, 44, 64},    {60, 44, 64},  // 222
    {64, 44, 64},    {64, 44, 60},    {64, 44, 52},    {64, 44, 48},    {64, 44, 44},    {64, 48, 44},  // 228
    {64, 52, 44},    {64, 60, 44},    {64, 64, 44},    {60, 64, 44},    {52, 64, 44},    {48, 64, 44},  // 234
    {44, 64, 44},    {44, 64, 48},    {44, 64, 52},    {44, 64, 60},    {44, 64, 64},    {44, 60, 64},  // 240
    {44, 52, 64},    {44, 48, 64},    {255, 164, 164}, {255, 200, 87},  {82, 164, 0},    {82, 255, 164},  // 246
    {255, 82, 0},    {164, 0, 255},   {255, 255, 0},   {255, 255, 255},                                // 252
};
// clang-format on

const RgbColour BaseColours[16] = {
    {255, 255, 255}, {0, 0, 127},  {41, 127, 0},  {0, 127, 127},  {127, 0, 0}, {127, 0, 255},
    {82, 41, 0},     {82, 82, 82}, {127, 82, 82}, {127, 100, 41}, {82, 82, 0}, {82, 127, 82},
    {127, 82, 0},    {82, 0, 127}, {127, 127, 0}, {0, 0, 0},
};

// Loads the default colours into memory only; no hook is called here, so the registers keep what
// they hold. With VgaPresent false the hooks are left as they were rather than cleared, which is
// ResetPalette's part.
void InitPalette() {
  if (VgaPresent) {
    SetEntryHook = DacSetEntry;
    WriteAllHook = DacWriteAll;
    ReadAllHook = DacReadAll;
  }
  // A plain byte copy of 768 bytes covers the table because RgbColour is asserted to be exactly 3
  // bytes, without padding.
  rt::Move(DefaultPalette, WorkPalette, sizeof(PaletteTable));
}

void ResetPalette() {
  rt::FillChar(WorkPalette, sizeof(PaletteTable), 0);
  SetEntryHook = nullptr;
  WriteAllHook = nullptr;
  ReadAllHook = nullptr;
}

// The memory copy is updated whether or not a hook is bound, so WorkPalette follows the last table
// set even without a VGA. The table may be WorkPalette itself, as ApplyRampPalette passes it.
void SetPalette(const PaletteTable& table) {
  rt::Move(table, WorkPalette, sizeof(PaletteTable));
  // Without a VGA nothing is bound: the screen keeps the BIOS's colours.
  if (WriteAllHook != nullptr) WriteAllHook(table);
}

// Fills only the entries strictly between first and last; the two ends must already hold their
// colours and are not changed.
void InterpolateEntries(PaletteTable& table, uint8_t first, uint8_t last) {
  // The sum is computed as int, so first = 255 gives 256 and does not wrap. Adjacent, equal or
  // reversed ends leave here, which also keeps n at 2 or more for the division below.
  if (last <= first + 1) return;
  const RgbColour a = table[first];
  const RgbColour b = table[last];
  const int32_t n = last - first;
  // Products reach 255 * 254, beyond 16 bits; C++ division truncates toward
  // zero, so every shade leans toward the start colour.
  auto step = [n](uint8_t from, uint8_t to, int32_t i) {
    // Multiplying before dividing matters: i / n alone would be 0 for each i below n. From 255 to
    // 127 over n = 15, step 1 gives -128 / 15 = -8 and so 247, and step 14 gives -1792 / 15 = -119
    // and so 136. The result lies between the two ends, so it fits the byte.
    return static_cast<uint8_t>(from + (static_cast<int32_t>(to) - from) * i / n);
  };
  for (int32_t i = 1; i < n; ++i) {
    RgbColour& entry = table[first + i];
    entry.red = step(a.red, b.red, i);
    entry.green = step(a.green, b.green, i);
    entry.blue = step(a.blue, b.blue, i);
  }
}

// Ramp b occupies entries 16 * b to 16 * b + 15, running from the colour in entry a to the one in
// entry b. For b = 3 that is 48 to 63. Keep b within 1 to 15: 0 would write over the base colours,
// and 16 wraps round to entry 0.
void BuildRamp(uint8_t a, uint8_t b) {
  // Both in 8 bits: ramp 15 ends at entry 255.
  const auto lo = static_cast<uint8_t>(16u * b);
  const auto hi = static_cast<uint8_t>(lo + 15u);
  // Entry b is read after this write, which is harmless for b from 1 to 15 because lo is then at
  // least 16, above the base colours.
  WorkPalette[lo] = WorkPalette[a];
  WorkPalette[hi] = WorkPalette[b];
  InterpolateEntries(WorkPalette, lo, hi);
}

// The array bound in the parameter is not enforced by the compiler, so the caller must supply 16
// colours.
void LoadRampColours(const RgbColour colours[16]) {
  // All base colours go in before the first ramp, since BuildRamp takes both its ends from entries
  // 0 to 15.
  for (int i = 0; i < 16; ++i) WorkPalette[i] = colours[i];
  // Ramp 0 is left out because its place holds the base colours themselves; ramps 1 to 15 fill
  // entries 16 to 255 exactly.
  for (uint8_t b = 1; b <= 15; ++b) BuildRamp(0, b);
}

void ApplyRampPalette() {
  LoadRampColours(BaseColours);
  // Building the ramps touched memory only; this call is what carries them to the registers when a
  // hook is bound.
  SetPalette(WorkPalette);
}
