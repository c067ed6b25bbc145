// Numbers into text for the error layer: repeated characters, decimal in a
// field with zero fill and a blank sentinel, upper-case hexadecimal.
#pragma once

#include <cstdint>

#include "runtime/short_string.h"

constexpr int32_t BlankValue = -32767;
extern const char HexDigits[17];

rt::ShortString RepeatChar(char ch, uint8_t n);
rt::ShortString NumberText(int32_t value, int16_t width);
rt::ShortString HexByte(uint8_t b);
rt::ShortString HexWord(uint16_t w);
rt::ShortString HexPointer(uint32_t p);
