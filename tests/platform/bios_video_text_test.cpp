// Tests of the video BIOS's text services, each on its own: the cursor in the
// data area and the CRT controller, window scrolls, characters read and
// written with their attributes, and the teletype with its control
// characters, its wrap, its scroll and its bell.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/vga.h"
#include "platform/virtual_clock.h"

namespace {

using platform::BiosDataWord;
using platform::Hi;
using platform::Lo;
using platform::Word;

class BiosTextTest : public platform_test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    Video(0x0003);  // without the power-on prompt
  }

  // The CRT controller's cursor location, read through its ports.
  static int CrtcCursor() {
    platform::PortOut(0x3D4, 0x0E);
    const int high = platform::PortIn(0x3D5);
    platform::PortOut(0x3D4, 0x0F);
    return (high << 8) | platform::PortIn(0x3D5);
  }
  static void SetCursor(int row, int column, int page = 0) {
    Video(0x0200, static_cast<uint16_t>(page << 8), 0,
          Word(static_cast<uint8_t>(row), static_cast<uint8_t>(column)));
  }
  static uint16_t Cursor(int page = 0) { return Video(0x0300, static_cast<uint16_t>(page << 8)).dx; }
  // Every row r of the screen holds the letter 'a' + r in attribute r.
  static void FillRows() {
    uint8_t* text = platform::TextMemory();
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) {
        text[2 * (r * 80 + c)] = static_cast<uint8_t>('a' + r);
        text[2 * (r * 80 + c) + 1] = static_cast<uint8_t>(r);
      }
    }
  }
  static void Teletype(const std::string& text, int page = 0) {
    for (char c : text) Video(Word(0x0E, static_cast<uint8_t>(c)), static_cast<uint16_t>(page << 8));
  }
};

// ---- Cursor --------------------------------------------------------------------

TEST_F(BiosTextTest, SetCursorKeepsItPerPageAndMovesTheHardwareCursorOfTheActivePage) {
  SetCursor(10, 39);
  EXPECT_EQ(BiosDataWord(0x50), Word(10, 39));
  EXPECT_EQ(CrtcCursor(), 10 * 80 + 39);
  SetCursor(3, 4, 2);  // another page: the data area only
  EXPECT_EQ(BiosDataWord(0x54), Word(3, 4));
  EXPECT_EQ(CrtcCursor(), 10 * 80 + 39);
  SetCursor(30, 90);  // off the screen, as a BIOS allows: a hidden cursor
  EXPECT_EQ(Cursor(), Word(30, 90));
  EXPECT_EQ(CrtcCursor(), 30 * 80 + 90);
  Video(0x0200, 0x0800, 0, 0x0101);  // no page 8: nothing changes
  EXPECT_EQ(Cursor(), Word(30, 90));
  EXPECT_EQ(BiosDataWord(0x60), 0x0607);  // the slot after the 8 pages is the shape
}

TEST_F(BiosTextTest, GetCursorGivesThePositionAndTheShape) {
  SetCursor(5, 6, 1);
  const platform::Registers out = Video(0x0300, 0x0100, 0xFFFF, 0xFFFF);
  EXPECT_EQ(out.dx, Word(5, 6));
  EXPECT_EQ(out.cx, 0x0607);  // start line 6, end line 7, as the CGA counted them
  EXPECT_EQ(Video(0x0300, 0x0900).dx, 0);
}

TEST_F(BiosTextTest, AModeSetPutsEveryCursorHome) {
  SetCursor(7, 7);
  SetCursor(7, 7, 3);
  Video(0x0003);
  EXPECT_EQ(Cursor(), 0);
  EXPECT_EQ(Cursor(3), 0);
  EXPECT_EQ(CrtcCursor(), 0);
}

// ---- Scroll --------------------------------------------------------------------

struct ScrollCase {
  const char* name;
  uint16_t ax, bx, cx, dx;
  std::vector<std::string> rows;  // rows 0 to 5, columns 0 to 5 after the call
};

TEST_F(BiosTextTest, ScrollMovesTheWindowsRowsAndBlanksTheRestInTheAttribute) {
  // A window of rows 1-4, columns 1-3; the blank attribute is 1Eh.
  const ScrollCase cases[] = {
      {"up one",
       0x0601,
       0x1E00,
       0x0101,
       0x0403,
       {"aaaaaa", "bcccbb", "cdddcc", "deeedd", "e   ee", "ffffff"}},
      {"up three",
       0x0603,
       0x1E00,
       0x0101,
       0x0403,
       {"aaaaaa", "beeebb", "c   cc", "d   dd", "e   ee", "ffffff"}},
      {"0 clears",
       0x0600,
       0x1E00,
       0x0101,
       0x0403,
       {"aaaaaa", "b   bb", "c   cc", "d   dd", "e   ee", "ffffff"}},
      {"more than its height",
       0x0609,
       0x1E00,
       0x0101,
       0x0403,
       {"aaaaaa", "b   bb", "c   cc", "d   dd", "e   ee", "ffffff"}},
      {"down two",
       0x0702,
       0x1E00,
       0x0101,
       0x0403,
       {"aaaaaa", "b   bb", "c   cc", "dbbbdd", "ecccee", "ffffff"}},
      {"corners upside down",
       0x0601,
       0x1E00,
       0x0401,
       0x0103,
       {"aaaaaa", "bbbbbb", "cccccc", "dddddd", "eeeeee", "ffffff"}},
  };
  for (const ScrollCase& c : cases) {
    FillRows();
    Video(c.ax, c.bx, c.cx, c.dx);
    for (int r = 0; r < 6; ++r) {
      EXPECT_EQ(RowText(r).substr(0, 6), c.rows[static_cast<std::size_t>(r)]) << c.name << ", row " << r;
    }
    for (int r = 0; r < 6; ++r) {
      for (int col = 0; col < 6; ++col) {
        if (CharAt(r, col) == ' ') {
          EXPECT_EQ(AttributeAt(r, col), 0x1E) << c.name;
        }
      }
    }
  }
}

TEST_F(BiosTextTest, AWindowPastTheScreenStopsAtItsEdges) {
  FillRows();
  Video(0x0601, 0x7000, Word(23, 78), 0xFFFF);
  EXPECT_EQ(RowText(23).substr(76), "xxyy");
  EXPECT_EQ(std::string(1, static_cast<char>(CharAt(24, 78))) + static_cast<char>(CharAt(24, 79)), "  ");
  EXPECT_EQ(AttributeAt(24, 79), 0x70);
  EXPECT_EQ(CharAt(24, 77), 'y');
  // Nothing beyond the first page was touched.
  EXPECT_EQ(platform::TextMemory()[4000], ' ');
  EXPECT_EQ(platform::TextMemory()[4001], 0x07);
}

// ---- Characters ------------------------------------------------------------------

TEST_F(BiosTextTest, WriteCharactersRepeatsAtTheCursorIntoTheNextRowAndLeavesTheCursor) {
  SetCursor(2, 78);
  Video(0x0941, 0x001F, 5, 0);  // 'A' in white on blue, 5 times
  EXPECT_EQ(RowText(2), std::string(78, ' ') + "AA");
  EXPECT_EQ(RowText(3), "AAA");
  EXPECT_EQ(AttributeAt(3, 2), 0x1F);
  EXPECT_EQ(AttributeAt(3, 3), 0x07);
  EXPECT_EQ(Cursor(), Word(2, 78));
  const platform::Registers read = Video(0x0800);
  EXPECT_EQ(read.ax, 0x1F41);
}

TEST_F(BiosTextTest, WriteCharactersStopsAtThePagesEnd) {
  SetCursor(24, 79);
  Video(0x0942, 0x0070, 300, 0);
  EXPECT_EQ(CharAt(24, 79), 'B');
  EXPECT_EQ(platform::TextMemory()[4000], ' ');  // page 1 untouched
  EXPECT_EQ(CharAt(0, 0), ' ');
}

TEST_F(BiosTextTest, ReadCharacterReadsThePagesOwnCursor) {
  platform::TextMemory()[0x1000 + 2 * 81] = 'q';
  platform::TextMemory()[0x1000 + 2 * 81 + 1] = 0x4E;
  SetCursor(1, 1, 1);
  EXPECT_EQ(Video(0x0800, 0x0100).ax, 0x4E71);
}

// ---- Teletype --------------------------------------------------------------------

TEST_F(BiosTextTest, TeletypeWritesInTheCellsAttributeAndFollowsControlCharacters) {
  platform::TextMemory()[1] = 0x4F;  // row 0, column 0: white on red
  Teletype("ab\bc\rX\n");
  EXPECT_EQ(RowText(0), "Xc");
  EXPECT_EQ(AttributeAt(0, 0), 0x4F);
  EXPECT_EQ(AttributeAt(0, 1), 0x07);
  EXPECT_EQ(Cursor(), Word(1, 1));  // a line feed keeps the column
  Teletype("\r\b");                 // no step back past the row's start
  EXPECT_EQ(Cursor(), Word(1, 0));
}

TEST_F(BiosTextTest, TeletypeWrapsAtTheRowsEnd) {
  SetCursor(4, 79);
  Teletype("yz");
  EXPECT_EQ(CharAt(4, 79), 'y');
  EXPECT_EQ(CharAt(5, 0), 'z');
  EXPECT_EQ(Cursor(), Word(5, 1));
}

TEST_F(BiosTextTest, TeletypeScrollsAtTheBottomWithTheAttributeUnderTheCursor) {
  FillRows();
  SetCursor(24, 5);
  Teletype("\n");
  EXPECT_EQ(RowText(0).substr(0, 3), "bbb");
  EXPECT_EQ(RowText(23).substr(0, 3), "yyy");
  EXPECT_EQ(RowText(24), "");
  EXPECT_EQ(AttributeAt(24, 0), 24);  // what the bottom row's cell under the cursor had
  EXPECT_EQ(Cursor(), Word(24, 5));
  SetCursor(24, 79);
  Teletype("!");  // the last cell: the wrap scrolls too
  EXPECT_EQ(CharAt(23, 79), '!');
  EXPECT_EQ(Cursor(), Word(24, 0));
}

TEST_F(BiosTextTest, TeletypeBellSoundsTheSpeakerAndMovesNothing) {
  platform::VirtualClock clock;
  platform::AttachClock(&clock);
  struct Recorder : platform::AudioSink {
    void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override {
      changes.push_back({timeUs, state});
    }
    std::vector<std::pair<uint64_t, platform::SpeakerState>> changes;
  } audio;
  platform::AttachAudio(&audio);
  SetCursor(3, 3);
  Teletype("\a");
  EXPECT_EQ(Cursor(), Word(3, 3));
  EXPECT_EQ(RowText(3), "");
  ASSERT_FALSE(audio.changes.empty());
  uint64_t onUs = 0, offUs = 0;
  for (const auto& [timeUs, state] : audio.changes) {
    if (state.Sounding() && onUs == 0) onUs = timeUs + 1;
    if (!state.Sounding() && onUs != 0) offUs = timeUs + 1;
  }
  EXPECT_EQ(offUs - onUs, 484000u);
  EXPECT_EQ(platform::TheSpeaker().State().divisor, 1331);  // 896 Hz
  EXPECT_FALSE(platform::TheSpeaker().State().Sounding());
}

TEST_F(BiosTextTest, TeletypeOnAnotherPageScrollsThatPage) {
  SetCursor(24, 0, 1);
  Teletype("p\n", 1);
  EXPECT_EQ(platform::TextMemory()[0x1000 + 2 * (23 * 80)], 'p');
  EXPECT_EQ(CharAt(23, 0), ' ');  // page 0 as it was
  EXPECT_EQ(Cursor(1), Word(24, 1));
}

// ---- Graphics modes ------------------------------------------------------------

TEST_F(BiosTextTest, InAGraphicsModeTheServicesKeepTheCursorAndDrawNothing) {
  Video(0x0013);
  platform::TextMemory()[0] = 'k';
  SetCursor(1, 2);
  Teletype("hello");
  Video(0x0941, 0x000F, 10, 0);
  Video(0x0600, 0x7000, 0, 0x184F);
  EXPECT_EQ(Cursor(), Word(1, 7));
  EXPECT_EQ(platform::TextMemory()[0], 'k');
  EXPECT_EQ(RowText(1), "");
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(platform::VideoMemory()[i], 0) << i;
}

}  // namespace
