// One run of the program on the machine: the options, the keyboard queue, the
// display fan-out (pacing, a presenter's mailbox, recorders, scripted keys),
// the audio fan-out and the text device. Frontends use it to run the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/frame_mailbox.h"
#include "host/host_keyboard.h"
#include "host/options.h"
#include "host/stdout_text.h"
#include "platform/sinks.h"

namespace host {

class Recorder;

// What a run of the binary writes besides the display, all of it through
// POSIX: the text device on standard output, the recorders the options ask
// for and the --bench line (session_outputs.cpp). A page has none of them.
class SessionOutputs {
 public:
  virtual ~SessionOutputs() = default;
  virtual StdoutText& Text() = 0;
  // The recorders the options ask for, into recorders; a failed one has said
  // its line, and sets failed.
  virtual void MakeRecorders(const Options& options, double fps, const std::function<bool()>& breakPending,
                             std::vector<std::unique_ptr<Recorder>>& recorders, bool& failed) = 0;
  // After the recorders: the text device's colours back as they were.
  virtual void RunEnded() = 0;
  // "tavorin: bench: ..." from the real times of the first and last frames.
  virtual void PrintBench(uint64_t frames, uint64_t firstUs, uint64_t lastUs, double fps) = 0;
};

// The binary's: standard output, files, pipes and getrusage.
std::unique_ptr<SessionOutputs> MakeProcessOutputs();

class Session {
 public:
  // With the process's outputs (MakeProcessOutputs).
  explicit Session(const Options& options);
  // outputs may be null: no text device unless one is set, no recorders,
  // no --bench line.
  Session(const Options& options, std::unique_ptr<SessionOutputs> outputs);
  ~Session();

  const Options& Opts() const { return options_; }
  HostKeyboard& Keys() { return keys_; }
  // The display for a presenter: every mode change, frame and text screen is
  // posted there before the recorders see it, and the end of the program
  // last. Headless runs post nothing.
  FrameMailbox& Mailbox() { return mailbox_; }
  // Standard output's text device; only with the process's outputs.
  StdoutText& Text();

  // Extra listeners on the program's thread (the window's speaker and its
  // recording tap). Add before RunProgram.
  void AddAudioSink(platform::AudioSink* sink);
  void AddDisplaySink(platform::DisplaySink* sink);
  // The machine's text device instead of the outputs' one. Before RunProgram.
  void SetText(platform::TextSink* text);
  // The machine clock: real time unless headless.
  void UseRealClock(bool real);
  // Frames per second the display holds to; 0 = unpaced.
  double Fps() const;
  // The machine clock from power-on; it keeps running after the end (the
  // VGA's frame count, and the blink with it, follow it).
  uint64_t MachineUs();

  // Where the program's thread is a page's only thread: each wait (the
  // pacing, the title pause, a key) gives the thread back through Yield(ms)
  // for at most ms milliseconds at a time (0: only what is waiting) until
  // its time comes or a break is pending, and an unpaced run yields between
  // frames. Without it, waits block on the key queue. Before RunProgram.
  class Yielder {
   public:
    virtual ~Yielder() = default;
    virtual void Yield(uint32_t ms) = 0;
  };
  void SetYield(Yielder* yield);

  // Powers the machine on and runs the program to its end on this thread.
  // Recorders are finished before it returns. Throws nothing: a host that
  // runs out of memory ends the run with kOutputFailedExitCode and a line.
  int RunProgram() noexcept;

 private:
  Options options_;
  HostKeyboard keys_;
  FrameMailbox mailbox_;
  std::unique_ptr<SessionOutputs> outputs_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
