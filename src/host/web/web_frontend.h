// The web frontend: the page around a run of the program. It shows the newest
// frame at the display's refresh, the text screen, the keys from the page,
// the speaker through Web Audio, and the screenshots; the page's script
// (page.js) calls it through the functions exported in web_main.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/frame_mailbox.h"
#include "host/web/page_session.h"
#include "host/web/speaker_pump.h"
#include "host/web/stream_screen.h"
#include "platform/sinks.h"

namespace host::web {

class WebFrontend : platform::DisplaySink, platform::AudioSink, platform::TextSink {
 public:
  WebFrontend();

  // Runs the program to its end and tells the page how it ended.
  int Run(PageSession& session);

  // ---- Called by the page ----
  // At the display's refresh: the newest frame and the text screen, if new.
  void Present();
  // A key-down: 0 the browser keeps it, 1 the page took it, 2 the page took
  // it and the page switches fullscreen.
  int Key(std::string_view code, unsigned modifiers, bool repeat);
  // A key name of --keys; false for a name that is none.
  bool Press(std::string_view name);
  void Break();
  // The newest finished frame (number 0: none yet).
  const FrameCopy& Newest();
  // The frame on the page as an indexed PNG; empty before the first frame.
  const std::vector<uint8_t>& Screenshot();
  // Web Audio runs (after the first gesture): sampleRate and the frames its
  // clock has played.
  void SoundStarted(int sampleRate, uint64_t playedFrames);

 private:
  void ModeChanged(uint8_t mode) override;
  void FrameFinished(const platform::Frame&) override;
  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override;
  // The text goes to the screen; the page draws it at its next refresh.
  platform::WriteResult Write(std::string_view bytes) override;
  void SetAttribute(uint8_t attribute) override { screen_.SetAttribute(attribute); }
  void MoveCursor(int fromColumn, int fromRow, int toColumn, int toRow) override;
  void ClearLineEnd() override;
  void ClearScreen() override;
  void PumpSound();

  PageSession* session_ = nullptr;
  StreamScreen screen_;
  std::unique_ptr<FrameCopy> shown_ = std::make_unique<FrameCopy>();
  std::unique_ptr<FrameCopy> newest_ = std::make_unique<FrameCopy>();
  // What the presenter has taken from the mailbox: a mode change empties its
  // frame, and the page keeps showing the last one.
  std::unique_ptr<DisplayState> presented_ = std::make_unique<DisplayState>();
  std::vector<uint8_t> rgba_;
  std::vector<uint8_t> shot_;
  uint64_t shotNumber_ = 0;
  uint64_t textGeneration_ = ~uint64_t{0};
  uint8_t mode_ = 0x03;
  bool graphicsSeen_ = false;
  bool ended_ = false;
  std::unique_ptr<SpeakerPump> pump_;  // while the page's sound runs
  WakingSpeaker waking_;               // while it is asked to run
};

}  // namespace host::web
