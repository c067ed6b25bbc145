// The text stream on the page's 80 x 25 screen: the title as a console shows
// it, the runtime's wrap and scroll, the attributes, the clears, and the last
// line that the ending quotes.
#include "host/web/stream_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace host::web {
namespace {

std::string Row(const StreamScreen& s, int row) {
  std::string text;
  for (int c = 0; c < StreamScreen::kColumns; ++c) text += static_cast<char>(s.Cell(c, row) & 0xFF);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

uint8_t AttributeAt(const StreamScreen& s, int column, int row) {
  return static_cast<uint8_t>(s.Cell(column, row) >> 8);
}

TEST(StreamScreen, TheTitleLaysOutAsAConsoleShowsIt) {
  StreamScreen s;
  // The program's own bytes: its lines end twice in places.
  s.Write("Tavorin: 6/98  Tavorin\r\n");
  s.Write("\r\n");
  s.Write("   100 elements animated\r\n\r\n");
  s.Write("\a <blanc>\b\b change\r\n");
  EXPECT_EQ(Row(s, 0), "Tavorin: 6/98  Tavorin");
  EXPECT_EQ(Row(s, 1), "");
  EXPECT_EQ(Row(s, 2), "   100 elements animated");
  EXPECT_EQ(Row(s, 4), " <blan change");  // BEL leaves no mark, BS only moves back
  EXPECT_EQ(s.CursorColumn(), 0);
  EXPECT_EQ(s.CursorRow(), 5);
}

TEST(StreamScreen, WrapsRightAfterTheLastColumnAndScrollsAtTheBottom) {
  StreamScreen s;
  s.Write(std::string(80, 'a'));
  // As the runtime's model counts: the 80th character takes the cursor to the next line.
  EXPECT_EQ(s.CursorColumn(), 0);
  EXPECT_EQ(s.CursorRow(), 1);
  s.Write("b");
  EXPECT_EQ(Row(s, 1), "b");
  for (int i = 0; i < 24; ++i) s.Write("\r\nline " + std::to_string(i));
  // 26 lines written: the first has scrolled off, the cursor stays on the last row.
  EXPECT_EQ(Row(s, 0), "b");
  EXPECT_EQ(Row(s, 24), "line 23");
  EXPECT_EQ(s.CursorRow(), 24);
  s.Write("\b\b\b\b\b\b\b\b\b\bX");
  EXPECT_EQ(Row(s, 24), "Xine 23");  // BS stops at the left edge
}

TEST(StreamScreen, AttributesGoWithTheTextAndTheClears) {
  StreamScreen s;
  s.Write("plain");
  s.SetAttribute(0x4F);
  s.Write("red");
  EXPECT_EQ(AttributeAt(s, 4, 0), 0x07);
  EXPECT_EQ(AttributeAt(s, 5, 0), 0x4F);
  s.MoveCursor(9, 1, 3, 1);  // 1-based, to the third column
  s.SetAttribute(0x1E);
  s.ClearLineEnd();
  EXPECT_EQ(Row(s, 0), "pl");
  EXPECT_EQ(AttributeAt(s, 1, 0), 0x07);
  EXPECT_EQ(AttributeAt(s, 2, 0), 0x1E);
  EXPECT_EQ(AttributeAt(s, 79, 0), 0x1E);
  s.MoveCursor(3, 1, 200, 99);  // off the screen: the nearest cell
  EXPECT_EQ(s.CursorColumn(), 79);
  EXPECT_EQ(s.CursorRow(), 24);
  s.SetAttribute(0x20);
  s.ClearScreen();
  EXPECT_EQ(Row(s, 0), "");
  EXPECT_EQ(AttributeAt(s, 40, 12), 0x20);
  EXPECT_EQ(s.CursorColumn(), 0);
  EXPECT_EQ(s.CursorRow(), 0);
}

TEST(StreamScreen, EveryChangeCountsAndTheLastLineIsTheLastWithText) {
  StreamScreen s;
  EXPECT_EQ(s.LastLine(), "");
  const uint64_t before = s.Generation();
  s.Write("Runtime error 203 at 0001:0002, heap overflow \r\n");
  s.Write("\x01 caf\x82\r\n\r\n");
  EXPECT_GT(s.Generation(), before);
  EXPECT_EQ(s.LastLine(), "? caf?");
  s.Write("   ");
  EXPECT_EQ(s.LastLine(), "? caf?");  // blanks are no text
}

}  // namespace
}  // namespace host::web
