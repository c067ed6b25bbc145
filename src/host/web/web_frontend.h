// The web frontend, the frontend table's "web" row: the page around a run of
// the program on the page's one thread. It shows the machine's screen on the
// canvas through the look (the newest frame at the display's refresh, the
// text screen with its blink and cursor), takes the keys from the page,
// plays the speaker through Web Audio and makes the screenshots; the page's
// script (page.js) calls it through the functions exported in web_main.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/frame_mailbox.h"
#include "host/frontend.h"
#include "host/look/look.h"
#include "host/session.h"
#include "host/web/canvas_painter.h"
#include "host/web/ending.h"
#include "host/web/speaker_pump.h"
#include "platform/sinks.h"

namespace host::web {

class WebFrontend : public Frontend, platform::DisplaySink, platform::AudioSink, Session::Waiter {
 public:
  explicit WebFrontend(look::Look look);

  // Runs the program to its end and tells the page how it ended.
  int Run(Session& session) override;

  // ---- Called by the page ----
  // At the display's refresh: draws the screen if it changed, and asks the
  // page back for when the blink changes it.
  void Present();
  // The canvas's size in device pixels.
  void Resize(int width, int height);
  // A key-down: 0 the browser keeps it, 1 the page took it, 2 the page took
  // it and the page switches fullscreen.
  int Key(std::string_view code, unsigned modifiers, bool repeat);
  // A key name of --keys; false for a name that is none.
  bool Press(std::string_view name);
  void Break();
  // The newest finished frame (number 0: none yet).
  const FrameCopy& Newest() const { return *newest_; }
  // The frame on the page as an indexed PNG; empty before the first frame.
  const std::vector<uint8_t>& Screenshot();
  // The machine's text screen as it is now, whether or not it shows (text
  // memory keeps it under mode 13h too); nullptr before the program runs.
  const platform::TextScreen* CaptureText();
  // Web Audio runs (after the first gesture): sampleRate and the frames its
  // clock has played.
  void SoundStarted(int sampleRate, uint64_t playedFrames);

 private:
  // Each asks the page for a refresh, at which Present takes what changed;
  // the newest frame is kept here too, for after a mode change and the end.
  void ModeChanged(uint8_t mode) override;
  void FrameFinished(const platform::Frame& frame) override;
  void TextChanged(const platform::TextScreen&) override;
  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override;
  // The program's waits: each gives the page its one thread until the time
  // has come (the pacing, the title pause) or a key is there, in slices the
  // page ends early for a key or a break.
  bool Sleep(uint64_t us) override;
  bool WaitForKey(platform::Keyboard& keyboard) override;
  void Unpaced() override;
  // The page has the thread for up to ms (0: what is waiting), less while
  // sound runs, since the pump needs it well within its lead.
  void Yield(uint32_t ms);
  void PumpSound();

  Session* session_ = nullptr;
  CanvasPainter painter_;
  std::unique_ptr<FrameCopy> newest_ = std::make_unique<FrameCopy>();
  // What the presenter has taken from the mailbox: a mode change empties the
  // frame and the text screen until the new mode shows one.
  std::unique_ptr<DisplayState> presented_ = std::make_unique<DisplayState>();
  std::unique_ptr<platform::TextScreen> captured_ = std::make_unique<platform::TextScreen>();
  LastLine lastLine_;  // the text stream's, for the line that says how the program ended
  bool fallbackSaid_ = false;
  std::vector<uint8_t> shot_;
  uint64_t shotNumber_ = 0;
  uint8_t mode_ = 0x03;
  bool graphicsSeen_ = false;
  uint64_t lastYieldUs_ = 0;  // on the page's clock
  bool started_ = false;
  bool running_ = false;
  bool ended_ = false;
  std::unique_ptr<SpeakerPump> pump_;  // while the page's sound runs
  WakingSpeaker waking_;               // while it is asked to run
};

}  // namespace host::web
