// The page's run of the program. Pacing is Session's absolute schedule on the
// page's clock; every wait goes back to the page, since nothing else can run
// on its one thread meanwhile, and the page wakes it early for keys.
#include "host/web/page_session.h"

#include <algorithm>
#include <cstring>

#include "demo/program.h"
#include "host/web/page_sleep.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "runtime/system.h"

namespace host::web {

namespace {

// Unpaced, the program still lets the page draw and take keys this often.
constexpr uint64_t kUnpacedYieldUs = 16'000;
constexpr uint16_t kEscWord = 0x011B;

}  // namespace

PageSession::PageSession(const Options& options)
    : options_(options), pacer_(options.fps.value_or(kDefaultFps)), script_(options.keys) {
  std::stable_sort(script_.begin(), script_.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
}

bool PageSession::TakeNewerText(TextCopy& have) const {
  if (have.sequence == screen_->sequence) return false;
  have = *screen_;
  return true;
}

uint64_t PageSession::MachineUs() const { return PageNowUs() - startUs_; }

double PageSession::Fps() const { return options_.fps.value_or(kDefaultFps); }

int PageSession::RunProgram() {
  platform::MachineConfig config;
  config.heapBytes = options_.heapKib * 1024u;
  config.hasFpu = !options_.noFpu;
  config.adapter = options_.adapter;

  startUs_ = lastYieldUs_ = PageNowUs();
  platform::AttachText(text_);
  platform::AttachKeyboard(this);
  platform::AttachDisplay(this);
  platform::AttachAudio(this);
  platform::AttachClock(this);
  platform::PowerOn(config);

  running_ = true;
  const int code = rt::RunProgram(ProgramMain);
  running_ = false;

  platform::AttachDisplay(nullptr);
  platform::AttachAudio(nullptr);
  platform::AttachKeyboard(nullptr);
  platform::AttachClock(nullptr);
  platform::AttachText(nullptr);
  return code;
}

void PageSession::GiveKeysUpTo(uint64_t frame) {
  while (nextKey_ < script_.size() && script_[nextKey_].frame <= frame) {
    const ScriptedKey& k = script_[nextKey_++];
    if (k.isBreak) {
      keys_.PushBreak();
    } else {
      keys_.PushWord(k.word);
    }
  }
}

void PageSession::ModeChanged(uint8_t mode) {
  mailbox_.ModeChanged(mode);
  for (auto* d : displays_) d->ModeChanged(mode);
}

void PageSession::FrameFinished(const platform::Frame& frame) {
  const uint64_t nowUs = PageNowUs();
  if (Fps() > 0) {
    SleepUntil(pacer_.DueUs(frame.number, nowUs));
  } else if (nowUs - lastYieldUs_ >= kUnpacedYieldUs) {
    Waiting(0);
    YieldToPage(0);
    lastYieldUs_ = PageNowUs();
  }
  platform::Frame held = frame;
  held.timeUs = NowUs();
  for (auto* d : displays_) d->FrameFinished(held);
  mailbox_.FrameFinished(held);
  lastFrame_.number = held.number;
  lastFrame_.timeUs = held.timeUs;
  std::memcpy(lastFrame_.pixels.data(), held.pixels, lastFrame_.pixels.size());
  std::memcpy(lastFrame_.dac.data(), held.dac, lastFrame_.dac.size());
  GiveKeysUpTo(frame.number);
  if (options_.frames && frame.number == *options_.frames) keys_.PushWord(kEscWord);
}

void PageSession::TextChanged(const platform::TextScreen& screen) {
  screen_->screen = screen;
  ++screen_->sequence;
  for (auto* d : displays_) d->TextChanged(screen);
}

void PageSession::SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) {
  for (auto* a : audios_) a->SpeakerChanged(timeUs, state);
}

uint64_t PageSession::NowUs() { return MachineUs(); }

void PageSession::SleepUs(uint64_t us) {
  // The first sleep is the title pause, when the keys for frame 0 are typed.
  if (!titleKeysGiven_) {
    titleKeysGiven_ = true;
    GiveKeysUpTo(0);
  }
  SleepUntil(PageNowUs() + us);
}

uint32_t PageSession::Waiting(uint32_t ms) { return whileWaiting_ ? std::min(ms, whileWaiting_()) : ms; }

void PageSession::SleepUntil(uint64_t dueUs) {
  for (;;) {
    const uint64_t nowUs = PageNowUs();
    if (nowUs >= dueUs || keys_.BreakPending()) break;
    // Whole milliseconds, rounded up: a timer never fires early.
    const uint64_t leftMs = std::min<uint64_t>((dueUs - nowUs + 999) / 1000, kNoLimitMs - 1);
    YieldToPage(Waiting(static_cast<uint32_t>(leftMs)));
  }
  lastYieldUs_ = PageNowUs();
}

void PageSession::Poll(platform::Keyboard& keyboard) { keys_.Poll(keyboard); }

bool PageSession::Wait(platform::Keyboard& keyboard) {
  // A person can always type one more key: wait for it, however long.
  for (;;) {
    keys_.Poll(keyboard);
    if (!keyboard.Empty() || keyboard.BreakFlag()) return true;
    YieldToPage(Waiting(kKeyWaitMs));
  }
}

}  // namespace host::web
