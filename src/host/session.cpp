// One run of the program on the machine: the display fan-out with pacing and
// scripted keys, the audio fan-out, the clocks, the recorders and --bench.
#include "host/session.h"

#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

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
  int textColumns = 80, textRows = 25;

  // Pacing: frame k is held until first + (k - 1) * period.
  double fps = 0;
  uint64_t firstRealUs = 0, firstVirtualUs = 0, lastFrame = 0;
  // Scripted keys, ordered by frame.
  std::vector<ScriptedKey> script;
  std::size_t nextKey = 0;
  bool titleKeysGiven = false;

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
    if (tick > nowReal) session.keys_.WaitForBreak(std::chrono::microseconds(tick - nowReal));
    if (!real) {
      uint64_t target = firstVirtualUs + offset;
      if (target > virtualClock.NowUs()) virtualClock.Advance(target - virtualClock.NowUs());
    }
  }

  void FrameFinished(const platform::Frame& frame) override {
    Pace(frame.number);
    platform::Frame held = frame;
    held.timeUs = NowUs();
    lastFrame = frame.number;
    if (presenter) session.mailbox_.FrameFinished(held);
    for (auto& r : recorders) r->FrameFinished(held);
    for (auto* d : displays) d->FrameFinished(held);
    GiveKeysUpTo(frame.number);
    if (session.options_.frames && frame.number == *session.options_.frames) {
      session.keys_.PushWord(0x011B);  // ESC
    }
  }

  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override {
    for (auto& r : recorders) r->SpeakerChanged(timeUs, state);
    for (auto* a : audios) a->SpeakerChanged(timeUs, state);
  }
};

Session::Session(const Options& options) : options_(options), impl_(std::make_unique<Impl>(*this)) {
  impl_->text = std::make_unique<StdoutText>(STDOUT_FILENO, StdoutWantsAnsi(STDOUT_FILENO));
  winsize ws{};
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    SetTextSize(ws.ws_col, ws.ws_row);
  }
  impl_->script = options.keys;
  std::stable_sort(impl_->script.begin(), impl_->script.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
}

Session::~Session() = default;

StdoutText& Session::Text() { return *impl_->text; }

void Session::SetTextSize(int columns, int rows) {
  impl_->textColumns = std::clamp(columns, 1, 255);
  impl_->textRows = std::clamp(rows, 1, 255);
}

void Session::AddAudioSink(platform::AudioSink* sink) { impl_->audios.push_back(sink); }
void Session::AddDisplaySink(platform::DisplaySink* sink) { impl_->displays.push_back(sink); }
void Session::UseRealClock(bool real) { impl_->real = real; }

double Session::Fps() const {
  if (options_.fps) return *options_.fps;
  return options_.frontend == FrontendKind::kHeadless ? 0.0 : kDefaultFps;
}

int Session::RunProgram() {
  Impl& im = *impl_;
  im.fps = Fps();
  im.presenter = options_.frontend != FrontendKind::kHeadless;
  // Headless: no key can come but the scripted ones.
  keys_.SetExhausted(options_.frontend == FrontendKind::kHeadless);

  std::string error;
  bool outputFailed = false;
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
      add(MakeVideoRecorder(options_.recordPath, im.fps, error, breakPending));
    }
  }
  if (!options_.shots.empty()) {
    add(MakeShotRecorder(options_.shots, options_.shotScaled, error, breakPending));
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
  platform::PowerOn(config);

  uint64_t startUs = SteadyUs();
  int code = rt::RunProgram(ProgramMain);
  uint64_t endUs = SteadyUs();
  uint64_t machineEndUs = platform::NowUs();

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

  if (options_.bench) {
    double seconds = static_cast<double>(endUs - startUs) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(
        stderr,
        "tavorin: bench: %llu frames in %.3f s, %.1f frames/s, peak resident memory %.1f MB (%ld kB)\n",
        static_cast<unsigned long long>(im.lastFrame), seconds,
        seconds > 0 ? static_cast<double>(im.lastFrame) / seconds : 0.0,
        static_cast<double>(usage.ru_maxrss) / 1024.0, usage.ru_maxrss);
  }
  // Last: a presenter that sees the end may stop at once.
  if (im.presenter) mailbox_.End();
  // The program's own failure stays; a lost output fails a run that went well.
  if (outputFailed && code == 0) code = kOutputFailedExitCode;
  return code;
}

}  // namespace host
