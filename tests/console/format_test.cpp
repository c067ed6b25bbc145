// Tests of the text formatting helpers: decimal fields with zero fill and the
// blank sentinel, repeated characters, hexadecimal. Pure functions, no machine.
#include "console/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// Feeds tables of value, width and expected text to the decimal formatter, and checks the
// repeated-character and hexadecimal helpers with direct calls. Each NumberCase passes through one
// parameterised body, so a new case is just another row. The sign of the width picks the fill,
// spaces for positive and zeros for negative, while its size is the least length of the field. The
// tests share no state and can run in any order.
struct NumberCase {
  int32_t value;
  int16_t width;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of NumberCase.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.value << " in " << c.width; }

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, GivesTheField) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(NumberText(c.value, c.width).Str(), c.expected);
}

// The width is a minimum and does not shorten a number: 12345 in 3 keeps its five digits.
// INT32_MAX has ten digits, so width -12 puts two zeros before them.
INSTANTIATE_TEST_SUITE_P(Fields, NumberTextTest,
                         ::testing::Values(NumberCase{42, 5, "   42"}, NumberCase{42, -5, "00042"},
                                           // Zero fill replaces spaces, so the zeros stand before the sign.
                                           NumberCase{-42, -5, "00-42"}, NumberCase{-42, 5, "  -42"},
                                           NumberCase{7, 0, "7"}, NumberCase{0, 0, "0"},
                                           NumberCase{12345, 3, "12345"}, NumberCase{12345, -3, "12345"},
                                           NumberCase{-32768, 0, "-32768"}, NumberCase{-32766, 0, "-32766"},
                                           NumberCase{INT32_MIN, 0, "-2147483648"},
                                           NumberCase{INT32_MAX, -12, "002147483647"},
                                           // The field is cut to 80 from the left: the digits stay whole.
                                           NumberCase{5, 100, std::string(79, ' ') + "5"},
                                           NumberCase{5, -100, std::string(79, '0') + "5"},
                                           NumberCase{-5, 255, std::string(78, ' ') + "-5"},
                                           NumberCase{1, 80, std::string(79, ' ') + "1"},
                                           NumberCase{1, -32768, std::string(79, '0') + "1"}));

// The sentinel gives fill without digits, so width 0 leaves an empty string. The limit of 80 holds
// here too, for widths of either sign.
INSTANTIATE_TEST_SUITE_P(BlankValue, NumberTextTest,
                         ::testing::Values(NumberCase{BlankValue, 4, "    "},
                                           // No zero fill for the blank field.
                                           NumberCase{BlankValue, -4, "    "}, NumberCase{BlankValue, 0, ""},
                                           NumberCase{BlankValue, 255, std::string(80, ' ')},
                                           NumberCase{BlankValue, -32768, std::string(80, ' ')}));

TEST(RepeatCharTest, GivesNCopies) {
  EXPECT_EQ(RepeatChar('*', 0).Str(), "");
  EXPECT_EQ(RepeatChar('*', 3).Str(), "***");
  // Longer than the 80 characters at which number fields stop, so that limit must not reach this
  // helper.
  EXPECT_EQ(RepeatChar('-', 255).Str(), std::string(255, '-'));
}

TEST(HexTest, WritesUpperCaseDigitsHighFirst) {
  EXPECT_EQ(HexByte(0).Str(), "00");
  EXPECT_EQ(HexByte(10).Str(), "0A");
  EXPECT_EQ(HexByte(0x5F).Str(), "5F");
  EXPECT_EQ(HexByte(255).Str(), "FF");
  EXPECT_EQ(HexWord(4096).Str(), "1000");
  EXPECT_EQ(HexWord(0xBEEF).Str(), "BEEF");
  // Leading zeros are kept: a word has four digits whatever its value.
  EXPECT_EQ(HexWord(0x00C3).Str(), "00C3");
}

TEST(HexTest, PointerIsSegmentColonOffset) {
  EXPECT_EQ(HexPointer(0).Str(), "0000:0000");
  // The high 16 bits go before the colon and the low 16 after it.
  EXPECT_EQ(HexPointer(0x1234ABCDu).Str(), "1234:ABCD");
  EXPECT_EQ(HexPointer(0x0000FFFFu).Str(), "0000:FFFF");
  EXPECT_EQ(HexPointer(0xFFFF0000u).Str(), "FFFF:0000");
}

}  // namespace
