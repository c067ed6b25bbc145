// The only code that touches the VGA's colour look-up table, through its
// ports: 8-bit components in memory, 6-bit values in the DAC.
#pragma once

#include "palette/palette.h"

void DacSetEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void DacWriteAll(const PaletteTable& table);
void DacReadAll(PaletteTable& table);
