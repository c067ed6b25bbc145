// Tests of the runtime's short texts: truncating construction, concatenation
// that stops at 255 characters, repeated characters and integer to text.
#include "runtime/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rt::ShortString;

// Checks that short texts are cut at 255 characters, or at a smaller given maximum, whether they
// are built, joined or repeated, and that integers become right-aligned text.
TEST(ShortStringTest, ConstructionTruncatesToTheMaximumLength) {
  const std::string long_text(300, 'x');
  EXPECT_EQ(ShortString(long_text).Length(), 255);
  EXPECT_EQ(ShortString("abcdef", 4).View(), "abcd");
  EXPECT_EQ(ShortString("abc", 10).View(), "abc");
  EXPECT_TRUE(ShortString("abc", 0).Empty());
  EXPECT_TRUE(ShortString("abc", -3).Empty());
  EXPECT_EQ(ShortString(long_text, 1000).Length(), 255);
}

TEST(ShortStringTest, ConcatenationStopsAt255) {
  ShortString text = ShortString::Repeat('a', 250);
  text += ShortString("bcdefghij");
  EXPECT_EQ(text.Length(), 255);
  // Five of the nine characters fit after the 250, so the text ends in "f". View counts from 0, so
  // 248 is the 249th character.
  EXPECT_EQ(text.View().substr(248), "aabcdef");
  text += 'z';
  EXPECT_EQ(text.Length(), 255);
  EXPECT_EQ(text.At(255), 'f');

  ShortString joined = ShortString("ab") + "cd" + ShortString("e");
  EXPECT_EQ(joined.View(), "abcde");
  joined += 'f';
  EXPECT_EQ(joined.Str(), "abcdef");
}

TEST(ShortStringTest, TextAppendedToItselfDoubles) {
  ShortString text("abc");
  text += text;
  EXPECT_EQ(text.View(), "abcabc");
  ShortString big = ShortString::Repeat('q', 200);
  // Source and target are the same object, so the length read must not grow during the copy; 400
  // characters are cut to 255.
  big += big;
  EXPECT_EQ(big, ShortString::Repeat('q', 255));
}

TEST(ShortStringTest, RepeatClampsItsCount) {
  EXPECT_TRUE(ShortString::Repeat('*', 0).Empty());
  EXPECT_TRUE(ShortString::Repeat('*', -1).Empty());
  EXPECT_EQ(ShortString::Repeat('*', 3).View(), "***");
  EXPECT_EQ(ShortString::Repeat('*', 300).Length(), 255);
}

TEST(ShortStringTest, PositionsCountFromOne) {
  ShortString text("abc");
  EXPECT_EQ(text.At(1), 'a');
  text.SetAt(3, 'Z');
  EXPECT_EQ(text.View(), "abZ");
}

TEST(ShortStringTest, IntToStrRightAlignsWithSpaces) {
  // The width is a minimum: 12345 in 3 columns stays whole. INT32_MIN has no positive counterpart
  // in 32 bits.
  const struct {
    int32_t value;
    int width;
    const char* text;
  } cases[] = {{42, 5, "   42"},
               {-42, 5, "  -42"},
               {7, 0, "7"},
               {12345, 3, "12345"},
               {0, 0, "0"},
               {5, -3, "5"},
               {INT32_MIN, 0, "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(rt::IntToStr(c.value, c.width).View(), c.text) << c.value;
}

TEST(ShortStringTest, IntToStrKeepsTheDigitsOfAnOverwideField) {
  const ShortString text = rt::IntToStr(-123, 400);
  // The field of 400 shrinks to 255, made of 251 spaces and the four characters of "-123": padding
  // is lost, not digits.
  EXPECT_EQ(text.Length(), 255);
  EXPECT_EQ(text.View().substr(251), "-123");
  EXPECT_EQ(text.At(1), ' ');
}

}  // namespace
