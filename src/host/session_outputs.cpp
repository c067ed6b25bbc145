// The binary's side of a run: standard output as the text device, the
// recorders the options ask for, the --bench line with the peak memory, and
// waits that block the program's thread on the key queue.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/message_text.h"
#include "host/recorders/recorders.h"
#include "host/session.h"
#include "host/stdout_text.h"

namespace host {

namespace {

// Passes each display, sound and sleep event of a run on to the recorders, in the order
// StartRecorders added them, and owns the text device on standard output. Before StartRecorders
// and after Finish the list is empty, so events then go nowhere. The waiter below is the other
// half of the process's side: it turns sleeps and key waits into blocking calls on the session's
// key queue. The Session constructor at the end joins the two, outputs first and then the waiter.
class ProcessOutputs : public SessionOutputs {
 public:
  ProcessOutputs() : text_(STDOUT_FILENO, StdoutWantsAnsi(STDOUT_FILENO)) {}

  StdoutText& Text() override { return text_; }

  bool StartRecorders(const Options& options, double fps, std::function<bool()> breakPending) override {
    std::string error;
    bool made = true;
    // A maker answers in one of three ways: a recorder, null with a message, or null with an empty
    // message, which is passed over without a line. A failure does not stop the later makers, so
    // one run can report several.
    auto add = [&](std::unique_ptr<Recorder> r) {
      if (r) {
        recorders_.push_back(std::move(r));
      } else if (!error.empty()) {
        std::fprintf(stderr, "tavorin: %s\n", error.c_str());
        // The string is shared by all the makers; left filled, it would be printed again for a
        // later null that has no message of its own.
        error.clear();
        made = false;
      }
    };
    if (!options.recordPath.empty()) {
      if (FileExtension(options.recordPath) == ".gif") {
        add(MakeGifRecorder(options.recordPath, fps, error, breakPending));
      } else {
        add(MakeVideoRecorder(options.recordPath, fps, options.look, error, breakPending));
      }
    }
    if (!options.shots.empty()) {
      add(MakeShotRecorder(options.shots, options.shotScaled, options.look, error, breakPending));
    }
    if (!options.wavPath.empty()) add(MakeWavRecorder(options.wavPath, error, breakPending));
    return made;
  }

  void ModeChanged(uint8_t mode) override {
    for (auto& r : recorders_) r->ModeChanged(mode);
  }
  void TextChanged(const platform::TextScreen& screen) override {
    for (auto& r : recorders_) r->TextChanged(screen);
  }
  void FrameFinished(const platform::Frame& frame) override {
    for (auto& r : recorders_) r->FrameFinished(frame);
  }
  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override {
    for (auto& r : recorders_) r->SpeakerChanged(timeUs, state);
  }
  void Slept() override {
    for (auto& r : recorders_) r->Slept();
  }

  bool Finish(uint64_t endUs) override {
    bool whole = true;
    // One failure does not end the loop: with three recorders and the second failing, the third is
    // still finished and the result is false.
    for (auto& r : recorders_) {
      std::string why = r->Finish(endUs);
      if (!why.empty()) {
        std::fprintf(stderr, "tavorin: %s\n", why.c_str());
        whole = false;
      }
    }
    // Destroys the recorders now, not with the session; a second Finish would find none and return
    // true.
    recorders_.clear();
    text_.ResetColours();
    return whole;
  }

  // "tavorin: bench: ..." for the animation alone: from the first frame to
  // the last, so the title pause and the start-up are not counted.
  void PrintBench(uint64_t frames, uint64_t firstUs, uint64_t lastUs, double fps) override {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char rate[96] = "";
    // N frames span N - 1 intervals: 61 frames with 2 s between first and last give 60 / 2 = 30.0
    // frames/s. With one frame, or no time between them, the rate text stays empty and nothing is
    // divided by zero.
    if (frames >= 2 && lastUs > firstUs) {
      const double seconds = static_cast<double>(lastUs - firstUs) / 1e6;
      std::snprintf(rate, sizeof rate, " in %.3f s from the first to the last, %.1f frames/s", seconds,
                    static_cast<double>(frames - 1) / seconds);
    }
    char paced[48] = "";
    if (fps > 0) std::snprintf(paced, sizeof paced, " (paced at %g)", fps);
    // Linux gives ru_maxrss in kB, so 20480 prints as 20.0 MB.
    std::fprintf(stderr,
                 "tavorin: bench: the animation: %llu %s%s%s, peak resident memory %.1f MB (%ld kB)\n",
                 static_cast<unsigned long long>(frames), frames == 1 ? "frame" : "frames", rate, paced,
                 static_cast<double>(usage.ru_maxrss) / 1024.0, usage.ru_maxrss);
  }

 private:
  StdoutText text_;
  std::vector<std::unique_ptr<Recorder>> recorders_;
};

// On the key queue's condition, which a key, a break or a signal ends.
class KeyQueueWaiter : public Session::Waiter {
 public:
  explicit KeyQueueWaiter(HostKeyboard& keys) : keys_(keys) {}
  bool Sleep(uint64_t us) override { return keys_.WaitForBreak(std::chrono::microseconds(us)); }
  bool WaitForKey(platform::Keyboard& keyboard) override { return keys_.Wait(keyboard); }
  // The program has a thread to itself here, so an unpaced frame has nobody to give way to.
  void Unpaced() override {}

 private:
  HostKeyboard& keys_;
};

}  // namespace

std::unique_ptr<SessionOutputs> MakeProcessOutputs() { return std::make_unique<ProcessOutputs>(); }

Session::Session(const Options& options) : Session(options, MakeProcessOutputs()) {
  // The delegated constructor has already built keys_. It is declared before ownWaiter_, so the
  // waiter is destroyed before the queue it refers to.
  ownWaiter_ = std::make_unique<KeyQueueWaiter>(keys_);
  SetWaiter(ownWaiter_.get());
}

}  // namespace host
