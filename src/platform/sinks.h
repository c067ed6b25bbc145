// The machine's narrow interfaces to the host: a display sink, a keyboard
// source, a clock, an audio sink and a text device. The host implements them;
// the machine ships only a virtual clock and a null everything.
#pragma once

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

class DisplaySink {
 public:
  virtual ~DisplaySink() = default;
  // A mode set through INT 10h AH=00h; 13h is the 256-colour graphics mode.
  virtual void ModeChanged(uint8_t mode) = 0;
  // Called on the program's thread after every Flip; may block for pacing.
  virtual void FrameFinished(const Frame& frame) = 0;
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
