// The text screen taken from the VGA's registers and memory, handed to the
// display when it changes, and its picture drawn as the VGA draws it.
#include "platform/text_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform {

namespace {

// Turns the VGA's registers, text memory and font plane into a TextScreen snapshot, and turns such
// a snapshot into DAC indices. Publishing captures the cheap part first, compares it with the last
// snapshot handed out, and copies glyphs only after the font generation moves. The renderer reads
// nothing but its arguments, while publishing shares the static snapshot, its font generation and
// two flags, so it relies on calls not overlapping. Capturing on request takes everything anew and
// leaves that published state alone.
constexpr int kPictureWidth = 720;  // the text modes' dots a line
constexpr int kCellsInTextMemory = Vga::kTextMemoryBytes / 2;

TextScreen published;
uint32_t publishedFontGeneration = 0;
bool havePublished = false;
bool held = false;

// Everything but the glyphs, which follow the font plane's generation.
void CaptureWithoutGlyphs(const Vga& vga, TextScreen& s) {
  s.mode = vga.mode;
  s.graphics = vga.GraphicsShown();
  const uint8_t clocking = vga.SequencerRegister(Vga::kClockingMode);
  // Two separate switches can blank the screen: the palette address source and sequencer bit 5.
  // The rest is still captured, but the renderer then draws overscan alone.
  s.shown = vga.ScreenShown() && (clocking & 0x20) == 0;
  s.cellWidth = (clocking & 0x01) != 0 ? 8 : 9;
  s.dotWidth = (clocking & 0x08) != 0 ? 2 : 1;
  const int cellPixels = s.cellWidth * s.dotWidth;
  // The last limit keeps a row within 720 pixels: doubled 9-dot cells take 18 pixels, so at most
  // 40 columns fit.
  const int columns = std::min({vga.Columns(), TextScreen::kMaxColumns, kPictureWidth / cellPixels});
  s.columns = static_cast<uint8_t>(columns);
  s.width = static_cast<uint16_t>(columns * cellPixels);
  s.height = 400;
  s.charHeight = static_cast<uint8_t>(vga.CharHeight());
  // CharHeight is at least 1, so the division is sound. A partial last row is dropped: 400 lines
  // of 16 give 25 rows, of 14 give 28.
  const int rows = std::min(vga.ScanLines(), int{s.height}) / s.charHeight;
  s.rows = static_cast<uint8_t>(std::min(rows, TextScreen::kMaxRows));

  const int stride = vga.RowStride();
  const int start = vga.StartAddress();
  const uint8_t* memory = vga.TextMemory();
  // Cells beyond the current grid must be zero, or leftovers from a larger grid would make equal
  // screens compare as different.
  s.cells.fill(0);
  for (int row = 0; row < s.rows; ++row) {
    for (int column = 0; column < s.columns; ++column) {
      // Addresses wrap around the text window, as the plane's counter does.
      const int cell = (start + row * stride + column) % kCellsInTextMemory;
      s.cells[static_cast<std::size_t>(row * s.columns + column)] =
          static_cast<uint16_t>(memory[2 * cell] | (memory[2 * cell + 1] << 8));
    }
  }

  const uint8_t cursorStart = vga.CrtcRegister(Vga::kCursorStart);
  // Relative to the first character shown, so a cursor before the start address is negative and
  // stays off.
  const int cursor = vga.CursorAddress() - start;
  s.cursorStart = static_cast<uint8_t>(cursorStart & 0x1F);
  s.cursorEnd = static_cast<uint8_t>(vga.CrtcRegister(Vga::kCursorEnd) & 0x1F);
  s.cursorOn = false;
  s.cursorColumn = s.cursorRow = 0;
  // A zero stride, as after reset, would divide by zero below. With stride 80, an offset of 165
  // gives row 2, column 5.
  if ((cursorStart & 0x20) == 0 && cursor >= 0 && stride > 0) {
    const int row = cursor / stride, column = cursor % stride;
    if (row < s.rows && column < s.columns) {
      s.cursorOn = true;
      s.cursorColumn = static_cast<uint8_t>(column);
      s.cursorRow = static_cast<uint8_t>(row);
    }
  }
  s.underlineLine = static_cast<uint8_t>(vga.CrtcRegister(Vga::kUnderline) & 0x1F);

  const uint8_t attributeMode = vga.AttributeRegister(Vga::kAttributeMode);
  s.blink = (attributeMode & 0x08) != 0;
  s.lineGraphics = (attributeMode & 0x04) != 0;
  s.paletteBits45 = (attributeMode & 0x80) != 0;
  s.colourPlanes = static_cast<uint8_t>(vga.AttributeRegister(Vga::kColourPlaneEnable) & 0x0F);
  s.colourSelect = static_cast<uint8_t>(vga.AttributeRegister(Vga::kColourSelect) & 0x0F);
  s.overscan = vga.AttributeRegister(Vga::kOverscan);
  for (uint8_t i = 0; i < 16; ++i) s.palette[i] = vga.AttributeRegister(i);
  std::memcpy(s.dac.data(), vga.Dac(), s.dac.size());
}

void CaptureGlyphs(const Vga& vga, TextScreen& s) {
  const uint8_t select = vga.SequencerRegister(Vga::kCharacterMapSelect);
  // The third bit of each map number lies apart from the lower two: a select value of 24h gives
  // map A 5 and map B 0.
  const int mapA = ((select >> 2) & 0x03) | ((select >> 3) & 0x04);
  const int mapB = (select & 0x03) | ((select >> 2) & 0x04);
  const uint8_t* font = vga.FontMemory();
  // Map B goes first because the renderer adds kFontBytes only when attribute bit 3 is set.
  std::memcpy(s.glyphs.data(), font + mapB * Vga::kFontMapBytes, TextScreen::kFontBytes);
  std::memcpy(s.glyphs.data() + TextScreen::kFontBytes, font + mapA * Vga::kFontMapBytes,
              TextScreen::kFontBytes);
}

// The DAC index of an attribute colour, through the colour planes, the
// palette and the colour select register.
uint8_t DacIndex(const TextScreen& s, int colour) {
  const uint8_t palette = s.palette[static_cast<std::size_t>(colour & s.colourPlanes)];
  uint8_t index = static_cast<uint8_t>(palette & 0x3F);
  // With palette value 14h and colour select 05h, bits 4-5 are replaced to give 14h, and the
  // return adds 40h, making 54h.
  if (s.paletteBits45) index = static_cast<uint8_t>((index & 0x0F) | ((s.colourSelect & 0x03) << 4));
  return static_cast<uint8_t>(index | ((s.colourSelect & 0x0C) << 4));
}

}  // namespace

void RenderTextScreen(const TextScreen& s, uint64_t vgaFrame, uint8_t* out) {
  const int width = s.width, height = s.height;
  // Filling everything first lets a blanked screen return early and leaves the border colour
  // wherever no cell is drawn.
  std::memset(out, s.overscan, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // A screen made by hand is held to what the picture and the cells hold.
  const int charHeight = std::min<int>(s.charHeight, TextScreen::kGlyphBytes);
  const int cellWidth = std::clamp<int>(s.cellWidth, 1, 9);
  const int dotWidth = std::clamp<int>(s.dotWidth, 1, 2);
  const int cellPixels = cellWidth * dotWidth;
  if (!s.shown || charHeight == 0) return;
  // Rows are spaced by the stored column count, as in the capture, even if fewer columns are
  // drawn; the minimum of 1 protects the division below.
  const int stride = std::max<int>(s.columns, 1);  // of the cells
  const int rows =
      std::min({int{s.rows}, height / charHeight, TextScreen::kMaxColumns * TextScreen::kMaxRows / stride});
  const int columns = std::min(int{s.columns}, width / cellPixels);
  const bool charactersOn = CharactersBlinkOn(vgaFrame);
  // A cursor whose start line is past its end line is not drawn at all.
  const bool cursorOn =
      s.cursorOn && CursorBlinkOn(vgaFrame) && s.cursorStart <= s.cursorEnd && s.cursorStart < charHeight;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const uint16_t cell = s.cells[static_cast<std::size_t>(row * stride + column)];
      const uint8_t character = static_cast<uint8_t>(cell & 0xFF);
      const uint8_t attribute = static_cast<uint8_t>(cell >> 8);
      int background = (attribute >> 4) & 0x0F;
      bool hidden = false;
      if (s.blink) {
        // Bit 7 now means blinking, leaving eight backgrounds: attribute 9Fh has background 1 and
        // blinks, where without blink it has background 9.
        background &= 0x07;
        hidden = (attribute & 0x80) != 0 && !charactersOn;
      }
      const uint8_t fg = DacIndex(s, attribute & 0x0F);
      const uint8_t bg = DacIndex(s, background);
      // The mask ignores intensity and blink, so 01h, 09h, 81h and 89h are all underlined.
      const bool underlined = (attribute & 0x77) == 0x01;
      const bool ninthRepeats = s.lineGraphics && character >= 0xC0 && character <= 0xDF;
      const bool hasCursor = cursorOn && row == s.cursorRow && column == s.cursorColumn;
      const uint8_t* glyph = s.glyphs.data() + ((attribute & 0x08) != 0 ? TextScreen::kFontBytes : 0) +
                             character * TextScreen::kGlyphBytes;
      for (int line = 0; line < charHeight; ++line) {
        uint16_t dots = static_cast<uint16_t>(glyph[line] << 1);  // bits 8-1, the ninth dot in bit 0
        if (ninthRepeats && (dots & 0x02) != 0) dots |= 1;
        if (underlined && line == s.underlineLine) dots = 0x1FF;
        // The order matters: a blinked-off character loses its underline too, yet the cursor,
        // applied after this, still shows over it.
        if (hidden) dots = 0;
        if (hasCursor && line >= s.cursorStart && line <= s.cursorEnd) dots = 0x1FF;
        uint8_t* pixel = out +
                         static_cast<std::size_t>(row * charHeight + line) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(column * cellPixels);
        if (dotWidth == 1) {
          // Bit 8 is the leftmost dot; an 8-dot cell stops at bit 1 and never shows the ninth.
          for (int dot = 0; dot < cellWidth; ++dot) pixel[dot] = ((dots >> (8 - dot)) & 1) != 0 ? fg : bg;
        } else {
          for (int dot = 0; dot < cellWidth; ++dot) {
            pixel[2 * dot] = pixel[2 * dot + 1] = ((dots >> (8 - dot)) & 1) != 0 ? fg : bg;
          }
        }
      }
    }
  }
}

void CaptureTextScreen(TextScreen& screen) {
  const Vga& vga = TheVga();
  CaptureWithoutGlyphs(vga, screen);
  CaptureGlyphs(vga, screen);
  screen.vgaFrame = VgaFrameAt(NowUs());
}

namespace internal {

void PublishTextScreen(bool force) {
  DisplaySink* display = Display();
  const Vga& vga = TheVga();
  // These conditions win even over force, and nothing is remembered for later.
  if (held || display == nullptr || vga.GraphicsShown()) return;
  // Taken without the glyphs, which only a font load changes; `next` keeps
  // the glyphs and the frame of the last one published, so that it compares
  // equal unless the screen changed.
  static TextScreen next;
  CaptureWithoutGlyphs(vga, next);
  const bool fontChanged = !havePublished || publishedFontGeneration != vga.FontGeneration();
  if (!force && !fontChanged && next == published) return;
  if (fontChanged) CaptureGlyphs(vga, next);
  // Stamped only after the comparison, so that passing time alone does not count as a change.
  next.vgaFrame = VgaFrameAt(NowUs());
  published = next;
  publishedFontGeneration = vga.FontGeneration();
  havePublished = true;
  // The sink gets a reference to the static snapshot, which the next publication overwrites.
  display->TextChanged(published);
}

// Releasing the hold publishes nothing itself; the next PublishTextScreen call picks up whatever
// changed meanwhile.
void HoldTextScreen(bool hold) { held = hold; }
// Makes the next unheld text-mode publication copy the glyphs again and reach the display even if
// nothing changed.
void ForgetPublishedTextScreen() { havePublished = false; }

}  // namespace internal

}  // namespace platform
