// One run of the program on the machine: the display fan-out with pacing and
// scripted keys, the audio fan-out and the clocks. Plain C++: what needs POSIX
// or threads comes in through SessionOutputs and the Waiter.
#include "host/session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>

#include "demo/program.h"
#include "host/recorders/recorders.h"  // kOutputFailedExitCode
#include "platform/keyboard.h"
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

}  // namespace

struct Session::Impl : platform::DisplaySink, platform::AudioSink, platform::Clock, platform::KeyboardSource {
  // Real time since power-on; a sleep ends early when a break is pending, so a
  // break during the title pause is seen at once.
  class RealClock : public platform::Clock {
   public:
    explicit RealClock(Impl& impl) : impl_(impl) {}
    void Reset() { startUs_ = SteadyUs(); }
    uint64_t NowUs() override { return SteadyUs() - startUs_; }
    void SleepUs(uint64_t us) override { impl_.Sleep(us); }

   private:
    Impl& impl_;
    uint64_t startUs_ = SteadyUs();
  };

  explicit Impl(Session& s) : session(s), realClock(*this) {}

  Session& session;
  Waiter* waiter = nullptr;
  std::vector<platform::DisplaySink*> displays;
  std::vector<platform::AudioSink*> audios;
  SessionOutputs* outputs = nullptr;
  platform::TextSink* text = nullptr;
  platform::VirtualClock virtualClock;
  RealClock realClock;
  bool real = false;
  bool presenter = true;  // a window, terminal or page takes the display from the mailbox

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

  bool Sleep(uint64_t us) { return waiter != nullptr ? waiter->Sleep(us) : session.keys_.BreakPending(); }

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
    if (outputs) outputs->Slept();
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
    if (outputs) outputs->ModeChanged(mode);
    for (auto* d : displays) d->ModeChanged(mode);
  }

  // Only while a text mode shows; the window draws it, a recorder may keep it.
  void TextChanged(const platform::TextScreen& screen) override {
    if (presenter) session.mailbox_.TextChanged(screen);
    if (outputs) outputs->TextChanged(screen);
    for (auto* d : displays) d->TextChanged(screen);
  }

  void AdvanceVirtualTo(uint64_t targetUs) {
    if (targetUs > virtualClock.NowUs()) virtualClock.Advance(targetUs - virtualClock.NowUs());
  }

  void Pace(uint64_t number) {
    if (fps <= 0) {
      if (waiter != nullptr) waiter->Unpaced();
      return;
    }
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
    if (tick > nowReal) broken = Sleep(tick - nowReal);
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
    Post(frame);
  }

  // The frame to the presenter, the recorders and the sinks, then the keys
  // due after it. Never waits.
  void Post(const platform::Frame& frame) {
    platform::Frame held = frame;
    held.timeUs = NowUs();
    lastFrame = frame.number;
    lastFrameUs = SteadyUs();
    if (frame.number <= 1) firstFrameUs = lastFrameUs;
    if (presenter) session.mailbox_.FrameFinished(held);
    if (outputs) outputs->FrameFinished(held);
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
    if (outputs) outputs->SpeakerChanged(timeUs, state);
    for (auto* a : audios) a->SpeakerChanged(timeUs, state);
  }

  void Start(bool& outputFailed);
  int Finish(int code, bool outputFailed, bool attached);

  // The keyboard BIOS's source: the key queue, with the wait as the run has it.
  void Poll(platform::Keyboard& keyboard) override { session.keys_.Poll(keyboard); }
  bool Wait(platform::Keyboard& keyboard) override {
    if (waiter != nullptr) return waiter->WaitForKey(keyboard);
    Poll(keyboard);
    return !keyboard.Empty() || keyboard.BreakFlag();
  }
};

Session::Session(const Options& options, std::unique_ptr<SessionOutputs> outputs)
    : options_(options), outputs_(std::move(outputs)), impl_(std::make_unique<Impl>(*this)) {
  impl_->outputs = outputs_.get();
  if (outputs_) impl_->text = &outputs_->Text();
  impl_->script = options.keys;
  std::stable_sort(impl_->script.begin(), impl_->script.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
}

Session::~Session() = default;

StdoutText& Session::Text() { return outputs_->Text(); }

void Session::AddAudioSink(platform::AudioSink* sink) { impl_->audios.push_back(sink); }
void Session::AddDisplaySink(platform::DisplaySink* sink) { impl_->displays.push_back(sink); }
void Session::SetText(platform::TextSink* text) { impl_->text = text; }
void Session::UseRealClock(bool real) { impl_->real = real; }
void Session::SetWaiter(Waiter* waiter) { impl_->waiter = waiter; }
uint64_t Session::MachineUs() { return impl_->Base().NowUs(); }

double Session::Fps() const {
  if (options_.fps) return *options_.fps;
  return options_.frontend == FrontendKind::kHeadless ? 0.0 : kDefaultFps;
}

// Before the program: the recorders, the clocks and the machine's sinks.
void Session::Impl::Start(bool& outputFailed) {
  const Options& options = session.options_;
  // Headless: no key can come but the scripted ones.
  session.keys_.SetExhausted(options.frontend == FrontendKind::kHeadless);
  // A recorder waiting on a pipe or a stream gives up when a break comes.
  if (outputs && !outputs->StartRecorders(options, fps, [this] { return session.keys_.BreakPending(); })) {
    outputFailed = true;
  }
  realClock.Reset();
  virtualClock.Reset();
  platform::AttachText(text);
  platform::AttachKeyboard(this);
  platform::AttachDisplay(this);
  platform::AttachAudio(this);
  platform::AttachClock(this);
}

// After it, however it ended: the recorders finished, the sinks detached, the
// lines about the run; returns the run's exit code.
int Session::Impl::Finish(int code, bool outputFailed, bool attached) {
  const Options& options = session.options_;
  const uint64_t machineEndUs = attached ? platform::NowUs() : 0;

  if (outputs && !outputs->Finish(machineEndUs)) outputFailed = true;

  platform::AttachDisplay(nullptr);
  platform::AttachAudio(nullptr);
  platform::AttachKeyboard(nullptr);
  platform::AttachClock(nullptr);
  platform::AttachText(nullptr);

  if (framesEnded) {
    const std::size_t left = session.keys_.DroppedKeys();
    if (left > 0) {
      std::fprintf(stderr, "tavorin: --frames %llu: the run ended with %zu %s not yet read\n",
                   static_cast<unsigned long long>(*options.frames), left, left == 1 ? "key" : "keys");
    }
  }
  if (options.bench && outputs) outputs->PrintBench(lastFrame, firstFrameUs, lastFrameUs, fps);
  // Last: a presenter that sees the end may stop at once.
  if (presenter) session.mailbox_.End();
  // The program's own failure stays; a lost output fails a run that went well.
  if (outputFailed && code == 0) code = kOutputFailedExitCode;
  return code;
}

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
    platform::MachineConfig config;
    config.heapBytes = options_.heapKib * 1024u;
    config.hasFpu = !options_.noFpu;
    config.adapter = options_.adapter;

    im.Start(outputFailed);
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
  return im.Finish(code, outputFailed, attached);
}

}  // namespace host
