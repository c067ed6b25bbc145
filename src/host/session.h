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

// What a run of the binary writes besides the display, all of it through
// POSIX: the text device on standard output, the recorders the options ask
// for and the --bench line (session_outputs.cpp). A page has none of them.
// As a sink it hears each change after the presenter's mailbox and before
// the frontend's own sinks.
class SessionOutputs : public platform::DisplaySink, public platform::AudioSink {
 public:
  virtual StdoutText& Text() = 0;
  // Before power-on: the recorders the options ask for. False when one could
  // not be made; it has said its line.
  virtual bool StartRecorders(const Options& options, double fps, std::function<bool()> breakPending) = 0;
  // A sleep of the program has ended; the first ones are the title pause.
  virtual void Slept() = 0;
  // The program has ended (any way) at endUs on the machine clock: each
  // recorder completes its output or removes it (a line for each that
  // failed), and the text device's colours are put back. False when an
  // output failed.
  virtual bool Finish(uint64_t endUs) = 0;
  // "tavorin: bench: ..." from the real times of the first and last frames.
  virtual void PrintBench(uint64_t frames, uint64_t firstUs, uint64_t lastUs, double fps) = 0;
};

// The binary's: standard output, files, pipes and getrusage.
std::unique_ptr<SessionOutputs> MakeProcessOutputs();

class Session {
 public:
  // With the process's outputs and its waiter, which blocks on the key queue
  // (session_outputs.cpp).
  explicit Session(const Options& options);
  // outputs may be null: no text device unless one is set, no recorders,
  // no --bench line. No waiter until one is set.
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

  // How the program's thread waits: the binary blocks it on the key queue
  // (the process's waiter, session_outputs.cpp); a page, whose only thread
  // it is, gives the thread back to the page meanwhile (the web frontend).
  class Waiter {
   public:
    virtual ~Waiter() = default;
    // Up to us microseconds; ends early, returning true, when a break is
    // pending.
    virtual bool Sleep(uint64_t us) = 0;
    // The keyboard BIOS waits for a key: as platform::KeyboardSource::Wait.
    virtual bool WaitForKey(platform::Keyboard& keyboard) = 0;
    // A frame of an unpaced run went by, with no sleep before it.
    virtual void Unpaced() = 0;
  };
  // Before RunProgram. Without a waiter (a session made without outputs and
  // given none) nothing waits: sleeps end at once, and a key wait finds none.
  void SetWaiter(Waiter* waiter);

  // Powers the machine on and runs the program to its end on this thread.
  // Recorders are finished before it returns. Throws nothing: a host that
  // runs out of memory ends the run with kOutputFailedExitCode and a line.
  int RunProgram() noexcept;

 private:
  Options options_;
  HostKeyboard keys_;
  FrameMailbox mailbox_;
  std::unique_ptr<SessionOutputs> outputs_;
  std::unique_ptr<Waiter> ownWaiter_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
