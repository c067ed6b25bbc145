// One run of the program on the machine: the display fan-out with pacing and
// scripted keys, the audio fan-out, the clocks, the recorders and --bench.
#include "host/session.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>

#include "demo/program.h"
#include "host/message_text.h"
#include "host/recorders/recorders.h"
#include "platform/machine.h"
#include "platform/virtual_clock.h"
#include "runtime/system.h"

namespace host {

namespace {

using SteadyClock = std::chrono::steady_clock;

uint64_t SteadyUs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch()).count());
}

// Real time since power-on; a sleep ends early when a break is pending, so a
// break during the title pause is seen at once.
class RealClock : public platform::Clock {
 public:
  explicit RealClock(HostKeyboard& keys) : keys_(keys) {}
  void Reset() { startUs_ = SteadyUs(); }
  uint64_t NowUs() override { return SteadyUs() - startUs_; }
  void SleepUs(uint64_t us) override { keys_.WaitForBreak(std::chrono::microseconds(us)); }

 private:
  HostKeyboard& keys_;
  uint64_t startUs_ = SteadyUs();
};

}  // namespace

struct Session::Impl : platform::DisplaySink, platform::AudioSink, platform::Clock {
  explicit Impl(Session& s) : session(s), realClock(s.keys_) {}

  Session& session;
  std::vector<platform::DisplaySink*> displays;
  std::vector<platform::AudioSink*> audios;
  std::vector<std::unique_ptr<Recorder>> recorders;
  std::unique_ptr<StdoutText> text;
  platform::VirtualClock virtualClock;
  RealClock realClock;
  bool real = false;
  bool presenter = true;  // a window or terminal takes the display from the mailbox

  // Pacing: frame k is held until first + (k - 1) * period.
  double fps = 0;
  uint64_t firstRealUs = 0, firstVirtualUs = 0, lastFrame = 0;
  // --bench: real time at the first frame and at the last.
  uint64_t firstFrameUs = 0, lastFrameUs = 0;
  // Scripted keys, ordered by frame.
  std::vector<ScriptedKey> script;
  std::size_t nextKey = 0;
  bool titleKeysGiven = false;
  bool framesEnded = false;  // --frames N pressed its ESC

  platform::Clock& Base() { return real ? static_cast<platform::Clock&>(realClock) : virtualClock; }

  // The clock the machine sees: the first sleep is the title pause, when the
  // keys scripted for frame 0 are pressed.
  uint64_t NowUs() override { return Base().NowUs(); }
  void SleepUs(uint64_t us) override {
    if (!titleKeysGiven) {
      titleKeysGiven = true;
      GiveKeysUpTo(0);
    }
    Base().SleepUs(us);
    for (auto& r : recorders) r->Slept();
  }

  void GiveKeysUpTo(uint64_t frame) {
    while (nextKey < script.size() && script[nextKey].frame <= frame) {
      const ScriptedKey& k = script[nextKey++];
      if (k.isBreak) {
        session.keys_.PushBreak();
      } else {
        session.keys_.PushWord(k.word);
      }
    }
  }

  // The presenter's post comes first, so it may show the change while the
  // recorders still work on it.
  void ModeChanged(uint8_t mode) override {
    if (presenter) session.mailbox_.ModeChanged(mode);
    for (auto& r : recorders) r->ModeChanged(mode);
    for (auto* d : displays) d->ModeChanged(mode);
  }

  // Only while a text mode shows; the window draws it, a recorder may keep it.
  void TextChanged(const platform::TextScreen& screen) override {
    if (presenter) session.mailbox_.TextChanged(screen);
    for (auto& r : recorders) r->TextChanged(screen);
    for (auto* d : displays) d->TextChanged(screen);
  }

  void AdvanceVirtualTo(uint64_t targetUs) {
    if (targetUs > virtualClock.NowUs()) virtualClock.Advance(targetUs - virtualClock.NowUs());
  }

  void Pace(uint64_t number) {
    if (fps <= 0) return;
    const double periodUs = 1e6 / fps;
    uint64_t nowReal = SteadyUs();
    if (firstRealUs == 0 || number <= 1) {
      firstRealUs = nowReal;
      firstVirtualUs = virtualClock.NowUs();
      return;
    }
    uint64_t offset = static_cast<uint64_t>(static_cast<double>(number - 1) * periodUs);
    uint64_t tick = firstRealUs + offset;
    if (nowReal > tick + 250'000) {
      // Far behind the schedule (a stall, a stopped process): start it afresh
      // rather than rushing to catch up. Early is no fault: below 4 fps every
      // frame is more than 250 ms early.
      firstRealUs = nowReal - offset;
      tick = nowReal;
    }
    bool broken = false;
    if (tick > nowReal) broken = session.keys_.WaitForBreak(std::chrono::microseconds(tick - nowReal));
    if (real) return;
    const uint64_t target = firstVirtualUs + offset;
    if (broken) {
      // The frame shows when the break came, not at its tick: the run ends
      // now on this clock too.
      AdvanceVirtualTo(std::min(target, virtualClock.NowUs() + (SteadyUs() - nowReal)));
    } else {
      AdvanceVirtualTo(target);
    }
  }

  // Unpaced and headless, each frame takes one period of the default rate on
  // the virtual clock, so the speaker's record and the recordings share a
  // timeline: frame k shows from first + (k - 1) periods to first + k.
  void StepUnpaced(uint64_t number) {
    if (real || fps > 0) return;
    if (number <= 1) firstVirtualUs = virtualClock.NowUs();
    const double sinceFirstUs = static_cast<double>(number) * 1e6 / kDefaultFps;
    AdvanceVirtualTo(firstVirtualUs + static_cast<uint64_t>(std::llround(sinceFirstUs)));
  }

  void FrameFinished(const platform::Frame& frame) override {
    Pace(frame.number);
    platform::Frame held = frame;
    held.timeUs = NowUs();
    lastFrame = frame.number;
    lastFrameUs = SteadyUs();
    if (frame.number <= 1) firstFrameUs = lastFrameUs;
    if (presenter) session.mailbox_.FrameFinished(held);
    for (auto& r : recorders) r->FrameFinished(held);
    for (auto* d : displays) d->FrameFinished(held);
    GiveKeysUpTo(frame.number);
    if (session.options_.frames && frame.number == *session.options_.frames) {
      // ESC comes next, whatever was typed or scripted before it.
      session.keys_.PushWordNext(0x011B);
      framesEnded = true;
    }
    StepUnpaced(frame.number);
  }

  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override {
    for (auto& r : recorders) r->SpeakerChanged(timeUs, state);
    for (auto* a : audios) a->SpeakerChanged(timeUs, state);
  }
};

Session::Session(const Options& options) : options_(options), impl_(std::make_unique<Impl>(*this)) {
  impl_->text = std::make_unique<StdoutText>(STDOUT_FILENO, StdoutWantsAnsi(STDOUT_FILENO));
  impl_->script = options.keys;
  std::stable_sort(impl_->script.begin(), impl_->script.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
}

Session::~Session() = default;

StdoutText& Session::Text() { return *impl_->text; }

void Session::AddAudioSink(platform::AudioSink* sink) { impl_->audios.push_back(sink); }
void Session::AddDisplaySink(platform::DisplaySink* sink) { impl_->displays.push_back(sink); }
void Session::UseRealClock(bool real) { impl_->real = real; }

double Session::Fps() const {
  if (options_.fps) return *options_.fps;
  return options_.frontend == FrontendKind::kHeadless ? 0.0 : kDefaultFps;
}

namespace {

// "tavorin: bench: ..." for the animation alone: from the first frame to the
// last, so the title pause and the start-up are not counted.
void PrintBench(uint64_t frames, uint64_t firstUs, uint64_t lastUs, double fps) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  char rate[96] = "";
  if (frames >= 2 && lastUs > firstUs) {
    const double seconds = static_cast<double>(lastUs - firstUs) / 1e6;
    std::snprintf(rate, sizeof rate, " in %.3f s from the first to the last, %.1f frames/s", seconds,
                  static_cast<double>(frames - 1) / seconds);
  }
  char paced[48] = "";
  if (fps > 0) std::snprintf(paced, sizeof paced, " (paced at %g)", fps);
  std::fprintf(stderr, "tavorin: bench: the animation: %llu %s%s%s, peak resident memory %.1f MB (%ld kB)\n",
               static_cast<unsigned long long>(frames), frames == 1 ? "frame" : "frames", rate, paced,
               static_cast<double>(usage.ru_maxrss) / 1024.0, usage.ru_maxrss);
}

}  // namespace

int Session::RunProgram() noexcept {
  Impl& im = *impl_;
  int code = 0;
  bool outputFailed = false;
  // A failure of the host itself (memory, a thread) while the program runs
  // unwinds the program and ends the run here; its line comes first.
  auto hostFailed = [&](const char* what) {
    std::fputs("tavorin: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    code = kOutputFailedExitCode;
  };
  bool attached = false;
  im.fps = Fps();
  im.presenter = options_.frontend != FrontendKind::kHeadless;
  try {
    // Headless: no key can come but the scripted ones.
    keys_.SetExhausted(options_.frontend == FrontendKind::kHeadless);

    std::string error;
    // A recorder waiting on a pipe or a stream gives up when a break comes.
    const BreakCheck breakPending = [this] { return keys_.BreakPending(); };
    auto add = [&](std::unique_ptr<Recorder> r) {
      if (r) {
        im.recorders.push_back(std::move(r));
      } else if (!error.empty()) {
        std::fprintf(stderr, "tavorin: %s\n", error.c_str());
        error.clear();
        outputFailed = true;
      }
    };
    if (!options_.recordPath.empty()) {
      if (FileExtension(options_.recordPath) == ".gif") {
        add(MakeGifRecorder(options_.recordPath, im.fps, error, breakPending));
      } else {
        add(MakeVideoRecorder(options_.recordPath, im.fps, options_.look, error, breakPending));
      }
    }
    if (!options_.shots.empty()) {
      add(MakeShotRecorder(options_.shots, options_.shotScaled, options_.look, error, breakPending));
    }
    if (!options_.wavPath.empty()) add(MakeWavRecorder(options_.wavPath, error, breakPending));

    platform::MachineConfig config;
    config.heapBytes = options_.heapKib * 1024u;
    config.hasFpu = !options_.noFpu;
    config.adapter = options_.adapter;

    im.realClock.Reset();
    im.virtualClock.Reset();
    platform::AttachText(im.text.get());
    platform::AttachKeyboard(&keys_);
    platform::AttachDisplay(&im);
    platform::AttachAudio(&im);
    platform::AttachClock(&im);
    attached = true;
    platform::PowerOn(config);

    code = rt::RunProgram(ProgramMain);
  } catch (const std::bad_alloc&) {
    hostFailed("out of memory");
  } catch (const std::exception& e) {
    hostFailed(e.what());
  } catch (...) {
    hostFailed("the host failed");
  }
  const uint64_t machineEndUs = attached ? platform::NowUs() : 0;

  // Each recorder completes its output or removes it, and says which.
  for (auto& r : im.recorders) {
    std::string why = r->Finish(machineEndUs);
    if (!why.empty()) {
      std::fprintf(stderr, "tavorin: %s\n", why.c_str());
      outputFailed = true;
    }
  }
  im.recorders.clear();
  im.text->ResetColours();

  platform::AttachDisplay(nullptr);
  platform::AttachAudio(nullptr);
  platform::AttachKeyboard(nullptr);
  platform::AttachClock(nullptr);
  platform::AttachText(nullptr);

  if (im.framesEnded) {
    const std::size_t left = keys_.DroppedKeys();
    if (left > 0) {
      std::fprintf(stderr, "tavorin: --frames %llu: the run ended with %zu %s not yet read\n",
                   static_cast<unsigned long long>(*options_.frames), left, left == 1 ? "key" : "keys");
    }
  }
  if (options_.bench) PrintBench(im.lastFrame, im.firstFrameUs, im.lastFrameUs, im.fps);
  // Last: a presenter that sees the end may stop at once.
  if (im.presenter) mailbox_.End();
  // The program's own failure stays; a lost output fails a run that went well.
  if (outputFailed && code == 0) code = kOutputFailedExitCode;
  return code;
}

}  // namespace host
