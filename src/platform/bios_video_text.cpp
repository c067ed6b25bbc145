// The video BIOS's text services, INT 10h: set and get the cursor (02h, 03h),
// scroll a window up or down (06h, 07h), read and write characters with their
// attributes (08h, 09h) and the teletype (0Eh). They work on the text window
// at B800h (B000h in mode 07h), the cursor positions in the BIOS data area and
// the CRT controller's cursor location; in the graphics modes they keep the
// cursor positions and draw nothing.
//
// Pages are the data area's page size apart, from 0 to 7 as far as the text
// window holds them; a call for another page does nothing. Rows and columns
// are 0-based. A window's corners are taken as far as they lie on the screen.
#include <algorithm>
#include <cstring>

#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/vga.h"

namespace platform {

namespace {

using namespace internal;

constexpr int kPages = 8;
constexpr uint8_t kBlank = ' ';
// The teletype's bell: timer channel 2 at 1,193,182 / 1331 = 896 Hz for 31/64 s.
constexpr uint16_t kBellDivisor = 1331;
constexpr uint32_t kBellMs = 484;

struct Geometry {
  int columns, rows;
};

Geometry Screen() {
  return {std::max<int>(1, BiosDataWord(kBdaColumns)), BiosDataByte(kBdaRowsMinusOne) + 1};
}

// The page's first cell in the text window, or nullptr when the page does
// not fit in it.
uint8_t* Page(uint8_t page) {
  const Geometry g = Screen();
  const int pageBytes = BiosDataWord(kBdaPageSize);
  const int start = page * pageBytes;
  if (page >= kPages || start + g.columns * g.rows * 2 > Vga::kTextMemoryBytes) return nullptr;
  return TheVga().TextMemory() + start;
}

uint8_t* Cell(uint8_t* page, int row, int column) { return page + 2 * (row * Screen().columns + column); }

uint16_t CursorOf(uint8_t page) {
  return BiosDataWord(static_cast<uint16_t>(kBdaCursorPositions + 2 * page));
}

// The CRT controller's cursor follows the active page's position.
void PlaceCursor(uint8_t page, uint8_t row, uint8_t column) {
  SetBiosDataWord(static_cast<uint16_t>(kBdaCursorPositions + 2 * page), Word(row, column));
  if (page != BiosDataByte(kBdaActivePage) || !TextModeSet()) return;
  const uint16_t port = BiosDataWord(kBdaCrtcPort);
  const int location = BiosDataWord(kBdaPageStart) / 2 + row * Screen().columns + column;
  PortOut(port, Vga::kCursorHigh);
  PortOut(static_cast<uint16_t>(port + 1u), Hi(static_cast<uint16_t>(location)));
  PortOut(port, Vga::kCursorLow);
  PortOut(static_cast<uint16_t>(port + 1u), Lo(static_cast<uint16_t>(location)));
}

void FillRow(uint8_t* page, int row, int left, int right, uint8_t attribute) {
  for (int column = left; column <= right; ++column) {
    uint8_t* cell = Cell(page, row, column);
    cell[0] = kBlank;
    cell[1] = attribute;
  }
}

// Rows top to bottom, columns left to right, all on the screen.
void Scroll(uint8_t* page, int top, int left, int bottom, int right, int lines, bool up, uint8_t attribute) {
  const int height = bottom - top + 1;
  if (lines == 0 || lines >= height) lines = height;
  const std::size_t bytes = static_cast<std::size_t>(2 * (right - left + 1));
  for (int i = 0; i < height - lines; ++i) {
    const int to = up ? top + i : bottom - i;
    const int from = up ? to + lines : to - lines;
    std::memmove(Cell(page, to, left), Cell(page, from, left), bytes);
  }
  for (int i = 0; i < lines; ++i) FillRow(page, up ? bottom - i : top + i, left, right, attribute);
}

void Bell() {
  PortOut(0x43, 0xB6);  // channel 2, low then high byte, square wave
  PortOut(0x42, Lo(kBellDivisor));
  PortOut(0x42, Hi(kBellDivisor));
  const uint8_t gate = PortIn(0x61);
  PortOut(0x61, static_cast<uint8_t>(gate | 0x03));
  SleepMs(kBellMs);
  PortOut(0x61, gate);
}

}  // namespace

namespace internal {

// AH=02h: BH page, DH row, DL column. Not checked against the screen, as a
// BIOS does not: a cursor off the screen is a hidden one.
void SetCursorPosition(Registers& regs) {
  const uint8_t page = Hi(regs.bx);
  if (page >= kPages) return;
  PlaceCursor(page, Hi(regs.dx), Lo(regs.dx));
}

// AH=03h: BH page; DH row, DL column, CH and CL the cursor's start and end
// lines as the data area keeps them.
void GetCursorPosition(Registers& regs) {
  const uint8_t page = Hi(regs.bx);
  regs.dx = page < kPages ? CursorOf(page) : 0;
  regs.cx = BiosDataWord(kBdaCursorShape);
}

// AH=06h up, 07h down: AL lines (0: the whole window blank), BH the blank
// lines' attribute, CH/CL the top left corner, DH/DL the bottom right one; on
// the active page.
void ScrollWindow(Registers& regs, bool up) {
  if (!TextModeSet()) return;
  uint8_t* page = Page(BiosDataByte(kBdaActivePage));
  if (page == nullptr) return;
  const Geometry g = Screen();
  const int top = Hi(regs.cx), left = Lo(regs.cx);
  const int bottom = std::min<int>(Hi(regs.dx), g.rows - 1),
            right = std::min<int>(Lo(regs.dx), g.columns - 1);
  if (top > bottom || left > right) return;
  Scroll(page, top, left, bottom, right, Lo(regs.ax), up, Hi(regs.bx));
}

// AH=08h: BH page; AL the character at its cursor, AH its attribute.
void ReadCharacter(Registers& regs) {
  const uint8_t pageNumber = Hi(regs.bx);
  uint8_t* page = TextModeSet() ? Page(pageNumber) : nullptr;
  if (page == nullptr) return;
  const uint16_t cursor = CursorOf(pageNumber);
  const Geometry g = Screen();
  if (Hi(cursor) >= g.rows || Lo(cursor) >= g.columns) return;
  const uint8_t* cell = Cell(page, Hi(cursor), Lo(cursor));
  regs.ax = Word(cell[1], cell[0]);
}

// AH=09h: AL character, BL attribute, BH page, CX copies from the cursor on,
// running on into the rows below; the cursor stays. Copies past the page's
// last cell are dropped.
void WriteCharacters(Registers& regs) {
  const uint8_t pageNumber = Hi(regs.bx);
  uint8_t* page = TextModeSet() ? Page(pageNumber) : nullptr;
  if (page == nullptr) return;
  const uint16_t cursor = CursorOf(pageNumber);
  const Geometry g = Screen();
  const int first = Hi(cursor) * g.columns + Lo(cursor);
  const int last = std::min(first + regs.cx, g.rows * g.columns);
  for (int i = first; i < last; ++i) {
    page[2 * i] = Lo(regs.ax);
    page[2 * i + 1] = Lo(regs.bx);
  }
}

// AH=0Eh: AL character on page BH at its cursor, in the attribute already
// there. BEL sounds the bell, BS steps back within the row, CR goes to column
// 0, LF down a row; past the last column the text goes on at the next row, and
// past the last row the page scrolls up with blanks in the attribute under the
// cursor.
void Teletype(Registers& regs) {
  const uint8_t pageNumber = Hi(regs.bx);
  if (pageNumber >= kPages) return;
  const uint8_t character = Lo(regs.ax);
  const Geometry g = Screen();
  const uint16_t cursor = CursorOf(pageNumber);
  int row = Hi(cursor), column = Lo(cursor);
  uint8_t* page = TextModeSet() ? Page(pageNumber) : nullptr;
  bool lineFeed = false;
  switch (character) {
    case 0x07:
      Bell();
      return;
    case 0x08:
      if (column > 0) --column;
      break;
    case 0x0D:
      column = 0;
      break;
    case 0x0A:
      lineFeed = true;
      break;
    default:
      if (page != nullptr && row < g.rows && column < g.columns) Cell(page, row, column)[0] = character;
      if (++column >= g.columns) {
        column = 0;
        lineFeed = true;
      }
  }
  if (lineFeed && ++row >= g.rows) {
    row = g.rows - 1;
    if (page != nullptr) {
      const uint8_t attribute = Cell(page, row, std::min(column, g.columns - 1))[1];
      Scroll(page, 0, 0, g.rows - 1, g.columns - 1, 1, true, attribute);
    }
  }
  PlaceCursor(pageNumber, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

}  // namespace internal

}  // namespace platform
