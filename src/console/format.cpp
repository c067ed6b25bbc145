// Numbers into text for the error layer: a run of one character, decimal in a
// field, hexadecimal bytes, words and far addresses. No output happens here.
#include "console/format.h"

#include <cstdlib>

const char HexDigits[17] = "0123456789ABCDEF";

namespace {
// The longest text NumberText gives; a wider field loses leading spaces.
constexpr int32_t kNumberTextMax = 80;
}  // namespace

rt::ShortString RepeatChar(char ch, uint8_t n) { return rt::ShortString::Repeat(ch, n); }

rt::ShortString NumberText(int32_t value, int16_t width) {
  const bool zeroFill = width < 0;
  // Widened first, so that -32768 has a magnitude; the cut at 80 comes from the
  // left and digits never exceed it, so the field can be narrowed up front.
  int32_t w = std::abs(static_cast<int32_t>(width));
  if (w > kNumberTextMax) w = kNumberTextMax;

  if (value == BlankValue) return RepeatChar(' ', static_cast<uint8_t>(w));

  rt::ShortString text = rt::IntToStr(value, static_cast<int>(w));
  if (zeroFill) {
    for (int i = 1; i <= text.Length(); ++i) {
      if (text.At(i) == ' ') text.SetAt(i, '0');
    }
  }
  return text;
}

rt::ShortString HexByte(uint8_t b) {
  rt::ShortString text;
  text += HexDigits[b / 16u];
  text += HexDigits[b % 16u];
  return text;
}

rt::ShortString HexWord(uint16_t w) {
  return HexByte(static_cast<uint8_t>(w / 256u)) + HexByte(static_cast<uint8_t>(w % 256u));
}

rt::ShortString HexPointer(uint32_t p) {
  return HexWord(static_cast<uint16_t>(p / 65536u)) + ":" + HexWord(static_cast<uint16_t>(p % 65536u));
}
