// The newest display state, handed from the program's thread to a presenter
// on another: the mode, the newest frame since it was set and the newest
// text screen while a text mode shows. Every post
// replaces what it changes and is one step of one sequence; a presenter takes
// what is newer than what it has. Nothing queues, so nothing tears and a slow
// presenter skips frames. Headless runs post nothing.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/sinks.h"

namespace host {

struct FrameCopy {
  uint64_t number = 0;
  uint64_t timeUs = 0;
  std::array<uint8_t, platform::kScreenBytes> pixels{};
  std::array<uint8_t, 768> dac{};  // 6-bit
};

// The text screen as a presenter keeps it, with the moment it was taken on
// both clocks, so that blink and cursor can be drawn at any later moment.
struct TextCopy {
  bool valid = false;  // false: no text screen since the mode was set
  platform::TextScreen screen;
  uint64_t timeUs = 0;                         // machine clock when it was posted
  std::chrono::steady_clock::time_point at{};  // host clock at the same moment
};

// A presenter's copy of the display. Each part keeps the sequence number of
// the post that set it, so that taking copies only the parts that changed.
struct DisplayState {
  uint64_t sequence = 0;  // the newest post this copy reflects
  uint8_t mode = 0x03;
  uint64_t modeSequence = 0;
  FrameCopy frame;  // number 0: no frame since the mode was set
  uint64_t frameSequence = 0;
  TextCopy text;
  uint64_t textSequence = 0;
  bool ended = false;  // the program has ended: nothing follows
};

// What TakeNewer brought, as bits.
enum DisplayChange : unsigned {
  kModeChanged = 1u << 0,
  kFrameChanged = 1u << 1,
  kEnded = 1u << 2,
  kTextChanged = 1u << 3,
};

class FrameMailbox : public platform::DisplaySink {
 public:
  // Program's thread, each one post. Setting a mode empties the frame and
  // the text screen: what was drawn in the mode before is not shown in this
  // one. A text screen wakes a presenter only when asked, as a frame does.
  void ModeChanged(uint8_t mode) override;
  void FrameFinished(const platform::Frame& frame) override;
  void TextChanged(const platform::TextScreen& screen) override;
  void End();

  // The one way a post wakes a presenter that waits on something of its own
  // (SDL's event queue, poll): called on the posting thread, outside the
  // lock, for the first frame after an Arm and for every mode change and the
  // end, which a presenter acts on at once. Set it before the program starts,
  // clear it after.
  void SetWaker(std::function<void()> wake);
  // Asks for a call of the waker at the next post. False when a post newer
  // than seen is there already: take it rather than wait.
  bool Arm(uint64_t seen);
  // For a presenter with nothing else to wait on: blocks until a post newer
  // than seen.
  void WaitNewer(uint64_t seen);
  // Brings have up to date; returns the DisplayChange bits of what changed.
  unsigned TakeNewer(DisplayState& have);

 private:
  void Posted(std::unique_lock<std::mutex>& lock, bool wakeAnyway);

  std::mutex mutex_;
  std::condition_variable posted_;
  DisplayState newest_;
  bool armed_ = false;
  std::function<void()> waker_;
};

}  // namespace host
