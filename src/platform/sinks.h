// The machine's narrow interfaces to the host: a display sink, a keyboard
// source, a clock, an audio sink and a text device. The host implements them;
// the machine ships only a virtual clock and a null everything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

class Keyboard;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenBytes = kScreenWidth * kScreenHeight;

// One finished frame: the first 64,000 bytes of video memory and the DAC as the
// program left them at Flip. Valid only during the call that receives it.
struct Frame {
  uint64_t number = 0;              // frames are numbered from 1
  uint64_t timeUs = 0;              // machine clock at the Flip
  const uint8_t* pixels = nullptr;  // kScreenBytes palette indices
  const uint8_t* dac = nullptr;     // 256 x (red, green, blue), 6-bit values
};

// 6-bit DAC value to 8 bits, the way the picture is shown.
constexpr uint8_t DacTo8(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// The text screen as the VGA shows it, everything copied: a value the host
// may keep and draw on any thread (RenderTextScreen in platform/text_screen.h
// turns it into DAC indices for a frame count).
struct TextScreen {
  static constexpr int kMaxColumns = 80;
  static constexpr int kMaxRows = 50;
  static constexpr int kGlyphBytes = 32;  // a glyph's rows, as the font plane keeps them
  static constexpr int kFontBytes = 256 * kGlyphBytes;

  uint8_t mode = 0x03;    // the BIOS mode number
  bool graphics = false;  // a graphics mode shows: the rest tells what text memory holds
  bool shown = true;      // false: the screen is blanked (overscan everywhere)
  uint8_t columns = 80, rows = 25;
  uint8_t charHeight = 16;             // scan lines of a character row
  uint8_t cellWidth = 9;               // dots of a character cell, 8 or 9
  uint8_t dotWidth = 1;                // pixels a dot: 2 in the 40-column modes
  uint16_t width = 720, height = 400;  // the picture, in pixels

  bool cursorOn = true;                      // enabled and on the screen
  uint8_t cursorColumn = 0, cursorRow = 0;   // 0-based
  uint8_t cursorStart = 13, cursorEnd = 14;  // scan lines, inclusive
  uint8_t underlineLine = 31;                // attributes with colours 1 on 0 are underlined here

  bool blink = true;                  // attribute bit 7 blinks (else: bright background)
  bool lineGraphics = true;           // the ninth dot of C0h-DFh repeats the eighth
  uint8_t colourPlanes = 0x0F;        // the colour bits that reach the palette
  uint8_t colourSelect = 0;           // DAC index bits 6-7 (and 4-5, see paletteBits45)
  bool paletteBits45 = false;         // colour select bits 0-1 stand for palette bits 4-5
  uint8_t overscan = 0;               // the border's DAC index
  std::array<uint8_t, 16> palette{};  // attribute colour to DAC index

  // Character in the low byte, attribute in the high one; rows of `columns`
  // cells from the first; cells past rows x columns are 0.
  std::array<uint16_t, kMaxColumns * kMaxRows> cells{};
  // The glyphs for attribute bit 3 clear (map B), then for it set (map A):
  // kGlyphBytes a glyph, its first charHeight rows used, bit 7 the left dot.
  std::array<uint8_t, 2 * kFontBytes> glyphs{};
  std::array<uint8_t, 768> dac{};  // 6-bit red, green, blue

  uint64_t vgaFrame = 0;  // the VGA's frame when this was taken (70.086 a second)

  bool operator==(const TextScreen&) const = default;
};

class DisplaySink {
 public:
  virtual ~DisplaySink() = default;
  // A mode set through INT 10h AH=00h; 13h is the 256-colour graphics mode.
  virtual void ModeChanged(uint8_t mode) = 0;
  // Called on the program's thread after every Flip; may block for pacing.
  virtual void FrameFinished(const Frame& frame) = 0;
  // The text screen changed (text, cursor, colours, font or geometry) while a
  // text mode shows; on the program's thread. Valid only during the call.
  virtual void TextChanged(const TextScreen&) {}
};

class KeyboardSource {
 public:
  virtual ~KeyboardSource() = default;
  // The BIOS looks at its ring: move whatever keys the host has into it
  // (Keyboard::Push, Keyboard::PressBreak). Called on the program's thread.
  virtual void Poll(Keyboard& keyboard) = 0;
  // The ring is empty and the program waits for a key: block until the host
  // has one and push it. Returns false when no key can ever come.
  virtual bool Wait(Keyboard& keyboard) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowUs() = 0;
  // Sleeps (never spins); may return early when the host has a break for the
  // program, which then finds it at its next break check.
  virtual void SleepUs(uint64_t us) = 0;
};

// The speaker's state after a change of port 61h or of timer channel 2.
struct SpeakerState {
  uint16_t divisor = 0;  // timer channel 2 count; 0 counts as 65,536
  bool gate = false;     // port 61h bit 0
  bool data = false;     // port 61h bit 1
  bool Sounding() const { return gate && data; }
};
constexpr double kPitClockHz = 1193182.0;

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void SpeakerChanged(uint64_t timeUs, const SpeakerState& state) = 0;
};

// Result of a device write: the DOS critical-error code on failure.
struct WriteResult {
  bool ok = true;
  uint8_t criticalCode = 0;
};

// Standard output as a stream. Colours and cursor moves are hints the host may
// render (ANSI on a terminal) or drop (plain text).
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual WriteResult Write(std::string_view bytes) = 0;
  virtual void SetAttribute(uint8_t attribute) = 0;
  // 1-based screen coordinates, from where the console's cursor stood to
  // where it goes, so the host can move relative to the real cursor.
  virtual void MoveCursor(int fromColumn, int fromRow, int toColumn, int toRow) = 0;
  virtual void ClearLineEnd() = 0;
  virtual void ClearScreen() = 0;
};

}  // namespace platform
