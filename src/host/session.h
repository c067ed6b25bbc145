// One run of the program on the machine: the options, the keyboard queue, the
// display fan-out (pacing, a presenter's mailbox, recorders, scripted keys),
// the audio fan-out and the text device. Frontends use it to run the program.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/frame_mailbox.h"
#include "host/host_keyboard.h"
#include "host/options.h"
#include "host/stdout_text.h"
#include "platform/sinks.h"

namespace host {

class Session {
 public:
  explicit Session(const Options& options);
  ~Session();

  const Options& Opts() const { return options_; }
  HostKeyboard& Keys() { return keys_; }
  // The display for a window or terminal on another thread: every mode
  // change, frame and text screen is posted there before the recorders see
  // it, and the end of the program last. Headless runs post nothing.
  FrameMailbox& Mailbox() { return mailbox_; }
  StdoutText& Text();

  // Extra listeners on the program's thread (the window's speaker and its
  // recording tap). Add before RunProgram.
  void AddAudioSink(platform::AudioSink* sink);
  void AddDisplaySink(platform::DisplaySink* sink);
  // The machine clock: real time unless headless.
  void UseRealClock(bool real);
  // Frames per second the display holds to; 0 = unpaced.
  double Fps() const;

  // Powers the machine on and runs the program to its end on this thread.
  // Recorders are finished before it returns. Throws nothing: a host that
  // runs out of memory ends the run with kOutputFailedExitCode and a line.
  int RunProgram() noexcept;

 private:
  Options options_;
  HostKeyboard keys_;
  FrameMailbox mailbox_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
