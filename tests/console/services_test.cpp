// Tests of the console service table: what each slot reaches once filled, the
// I/O result cleared at initialisation, and the carry of PlaceCursor.
#include "console/services.h"

#include <gtest/gtest.h>

#include <ostream>

#include "console_test_support.h"

namespace {

using console_test::ConsoleTest;
using console_test::KeyWord;

// Calls the console through the slots of the service table, then looks at the recorded text, the
// clock, the speaker, the keys or the cursor for the effect. The table is global, and the tests
// that use a slot without filling the table rely on the fixture having done so. The PlaceCursor
// cases also set the global TextColumns, which decides where a long column carries onto the next
// row.
class ServicesTest : public ConsoleTest {};

TEST_F(ServicesTest, TableIsEmptyUntilInitialised) {
  // Without this reset the null check would see whatever was filled in before the test.
  ResetConsoleServices();
  EXPECT_EQ(ConsoleServices.ClearLineEnd, nullptr);
  InitConsoleServices();
  EXPECT_NE(ConsoleServices.ClearLineEnd, nullptr);
  EXPECT_NE(ConsoleServices.ClearScreen, nullptr);
  EXPECT_NE(ConsoleServices.Delay, nullptr);
  EXPECT_NE(ConsoleServices.KeyWaiting, nullptr);
  EXPECT_NE(ConsoleServices.SoundOff, nullptr);
  EXPECT_NE(ConsoleServices.GetKey, nullptr);
  EXPECT_NE(ConsoleServices.SoundOn, nullptr);
  EXPECT_NE(ConsoleServices.SelectTextFont, nullptr);
}

TEST_F(ServicesTest, SlotsReachTheRuntimesConsole) {
  ConsoleServices.ClearLineEnd();
  ConsoleServices.ClearScreen();
  EXPECT_EQ(text.transcript, "{EOL}{CLS}");

  const uint64_t startUs = clock.NowUs();
  ConsoleServices.Delay(50);
  EXPECT_EQ(ElapsedMs(startUs), 50u);

  // The runtime's own sound, with its own clock constant.
  ConsoleServices.SoundOn(1000);
  EXPECT_TRUE(platform::TheSpeaker().State().Sounding());
  // A timer clock of about 1.193 MHz divided by 1000 Hz, with the fraction dropped.
  EXPECT_EQ(platform::TheSpeaker().State().divisor, 1193);
  ConsoleServices.SoundOff();
  EXPECT_FALSE(platform::TheSpeaker().State().Sounding());
}

TEST_F(ServicesTest, GetKeyGivesCodesAndExtendedKeysInTwoReads) {
  EXPECT_FALSE(ConsoleServices.KeyWaiting());
  // Three key words take four reads: the low byte of 0x4900 is zero, so that key gives 0 first and
  // its scan code 0x49 on the next read.
  PushKeys({KeyWord(0x1E, 'a'), 0x4900, KeyWord(0x35, static_cast<char>(0xE1))});
  EXPECT_TRUE(ConsoleServices.KeyWaiting());
  EXPECT_EQ(ConsoleServices.GetKey(), 'a');
  EXPECT_EQ(ConsoleServices.GetKey(), 0);
  EXPECT_EQ(ConsoleServices.GetKey(), 0x49);
  // A character above 127 is a code, not a negative number.
  EXPECT_EQ(ConsoleServices.GetKey(), 0xE1);
  EXPECT_FALSE(ConsoleServices.KeyWaiting());
}

TEST_F(ServicesTest, SelectTextFontLoadsTheFont) {
  ConsoleServices.SelectTextFont(1);
  EXPECT_EQ(platform::TheVga().CharHeight(), 8);
}

TEST_F(ServicesTest, InitialisationClearsAPendingIOResult) {
  // While an I/O result is pending the runtime drops writes, so "lost" must not show up in the
  // text. The second write gets through only because the initialisation cleared the result.
  rt::SetIOResult(105);
  rt::Write("lost");
  InitConsoleServices();
  rt::Write("shown");
  EXPECT_EQ(text.Text(), "shown");
  EXPECT_EQ(rt::IOResult(), 0);
}

struct PlaceCase {
  uint16_t columns;
  uint8_t x, y;
  uint8_t column, row;
};

// The int conversions matter: a uint8_t sent to a stream prints as a character.
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << "(" << int{c.x} << ", " << int{c.y} << ") of " << c.columns << " columns";
}

// ConsoleTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class PlaceCursorTest : public ConsoleTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceCursorTest, CarriesLongColumnsOntoFollowingRows) {
  const PlaceCase& c = GetParam();
  TextColumns = c.columns;
  PlaceCursor(c.x, c.y);
  EXPECT_EQ(rt::WhereX(), c.column);
  EXPECT_EQ(rt::WhereY(), c.row);
}

// Each full row of columns moves one row down: 200 of 80 leaves 200 - 160 = 40, two rows below 5,
// so row 7. An exact multiple stays at the end of its row: 160 is column 80 of row 6.
INSTANTIATE_TEST_SUITE_P(Carries, PlaceCursorTest,
                         ::testing::Values(PlaceCase{80, 1, 1, 1, 1}, PlaceCase{80, 80, 5, 80, 5},
                                           PlaceCase{80, 81, 5, 1, 6}, PlaceCase{80, 160, 5, 80, 6},
                                           PlaceCase{80, 200, 5, 40, 7}, PlaceCase{80, 255, 1, 15, 4},
                                           PlaceCase{40, 40, 1, 40, 1}, PlaceCase{40, 41, 1, 1, 2},
                                           PlaceCase{40, 121, 3, 1, 6}));

TEST_F(ServicesTest, PlaceOutsideTheWindowLeavesTheCursor) {
  // A start away from both the home position and the target, so that either a clamped move or a
  // reset would show.
  rt::GotoXY(10, 3);
  PlaceCursor(81, 25);  // row 26 of 25
  EXPECT_EQ(rt::WhereX(), 10);
  EXPECT_EQ(rt::WhereY(), 3);
}

TEST_F(ServicesTest, PlaceWithoutAColumnCountMovesWithoutCarry) {
  // A carry by zero columns could not be computed, so PlaceCursor has to pass the position on
  // unchanged.
  TextColumns = 0;
  PlaceCursor(12, 4);
  EXPECT_EQ(rt::WhereX(), 12);
  EXPECT_EQ(rt::WhereY(), 4);
}

}  // namespace
