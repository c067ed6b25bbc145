// The web frontend's C++ half. What it asks of the page goes through the few
// EM_JS functions below into page.js (TavorinPage); everything else is plain.
#include "host/web/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/web/ending.h"
#include "host/web/page_sleep.h"
#include "host/web/stored_png.h"
#include "host/web/web_keys.h"
#include "platform/keyboard.h"
#include "platform/keytable.h"
#include "platform/machine.h"
#include "platform/vga.h"

namespace host::web {

namespace {

// Runs the program on the page's one thread and carries its screen, keys and speaker to and from
// the page. Run registers this object as display sink, audio sink and waiter, then stays in
// RunProgram; the page's calls, such as Key, Present and SoundStarted, come in while Sleep,
// WaitForKey or Unpaced yields. Display callbacks ask for a refresh, and Present takes the changes
// from the session's mailbox and paints them. Keys go into the session's queue and wake the
// program. Speaker changes go to waking_ until SoundStarted makes the pump, which Yield then
// feeds.
constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint32_t kSoundSliceMs = 20;
// The longest the program gives the page the thread unasked; the page wakes
// it early for a key or a break.
constexpr uint32_t kLongestYieldMs = 1000;
// Unpaced, the program still lets the page draw and take keys this often.
constexpr uint64_t kUnpacedYieldUs = 16'000;
// What window.tavorin.state reads, by number.
enum class PageState : int { kTitle = 0, kGraphics = 1, kText = 2, kEnded = 3 };

EM_JS(void, PageStart, (int withSound), { TavorinPage.start(withSound); });
EM_JS(void, PageSetState, (int state), { TavorinPage.setState(state); });
EM_JS(void, PagePut, (const uint32_t* rgba, int width, int height),
      { TavorinPage.put(rgba, width, height); });
EM_JS(void, PagePresentIn, (double ms), { TavorinPage.presentIn(ms); });
EM_JS(void, PageSay, (const char* line), { TavorinPage.say(UTF8ToString(line)); });
EM_JS(void, PageEnded, (int exitCode, const char* line),
      { TavorinPage.ended(exitCode, UTF8ToString(line)); });
EM_JS(void, PageRequestPresent, (), { TavorinPage.requestPresent(); });
EM_JS(void, PageWakeSound, (), { TavorinPage.wakeSound(); });
EM_JS(void, PageWakeProgram, (), { TavorinPage.wake(); });
EM_JS(void, PageSleepSound, (), { TavorinPage.sleepSound(); });
EM_JS(double, PageSoundPlayed, (), { return TavorinPage.soundPlayed(); });
EM_JS(void, PageQueueSound, (const int16_t* samples, int count), { TavorinPage.queueSound(samples, count); });

}  // namespace

WebFrontend::WebFrontend(look::Look look) : painter_(look) {}

int WebFrontend::Run(Session& session) {
  session_ = &session;
  session.SetText(&lastLine_);
  session.AddDisplaySink(this);
  session.AddAudioSink(this);
  session.SetWaiter(this);
  PageStart(session.Opts().noSound ? 0 : 1);
  PageSetState(static_cast<int>(PageState::kTitle));

  lastYieldUs_ = PageNowUs();
  started_ = running_ = true;
  const int code = session.RunProgram();
  running_ = false;

  // Key, Press and Break queue nothing from here on.
  ended_ = true;
  pump_.reset();
  Present();  // the last screen, whether or not the page draws again
  PageSetState(static_cast<int>(PageState::kEnded));
  PageEnded(code, EndingLine(code, lastLine_.Text(), mode_ == kGraphicsMode).c_str());
  return code;
}

void WebFrontend::ModeChanged(uint8_t mode) {
  mode_ = mode;
  graphicsSeen_ = graphicsSeen_ || mode == kGraphicsMode;
  // Text mode counts as the title until graphics has been seen: modes 03h, 13h, 03h give kTitle,
  // kGraphics, kText.
  const PageState state =
      mode == kGraphicsMode ? PageState::kGraphics : (graphicsSeen_ ? PageState::kText : PageState::kTitle);
  PageSetState(static_cast<int>(state));
  PageRequestPresent();
}

void WebFrontend::FrameFinished(const platform::Frame& frame) {
  newest_->number = frame.number;
  newest_->timeUs = frame.timeUs;
  std::memcpy(newest_->pixels.data(), frame.pixels, newest_->pixels.size());
  std::memcpy(newest_->dac.data(), frame.dac, newest_->dac.size());
  PageRequestPresent();
}

bool WebFrontend::Sleep(uint64_t us) {
  // The due time is fixed once, so a slice that ends late or early does not shift the end of the
  // wait.
  const uint64_t dueUs = PageNowUs() + us;
  for (;;) {
    const uint64_t nowUs = PageNowUs();
    // Tested before the first yield, so a zero wait or a pending break returns at once. With 2500
    // us left the slice below is (2500 + 999) / 1000 = 3 ms.
    if (nowUs >= dueUs || session_->Keys().BreakPending()) break;
    // Whole milliseconds, rounded up: a timer never fires early.
    Yield(static_cast<uint32_t>(std::min<uint64_t>((dueUs - nowUs + 999) / 1000, kLongestYieldMs)));
  }
  lastYieldUs_ = PageNowUs();
  return session_->Keys().BreakPending();
}

bool WebFrontend::WaitForKey(platform::Keyboard& keyboard) {
  // A person can always type one more key: wait for it, however long.
  for (;;) {
    // Keys pushed by the page during a yield reach the keyboard through Poll, so it comes before
    // the test.
    session_->Keys().Poll(keyboard);
    if (!keyboard.Empty() || keyboard.BreakFlag()) return true;
    Yield(kLongestYieldMs);
  }
}

void WebFrontend::Unpaced() {
  if (PageNowUs() - lastYieldUs_ < kUnpacedYieldUs) return;
  Yield(0);
  lastYieldUs_ = PageNowUs();
}

void WebFrontend::Yield(uint32_t ms) {
  // Pumping comes first because the pump gets no turn during the yield, and because it may drop an
  // idle pump_, after which the full ms applies. With a pump, 1000 ms becomes 20.
  PumpSound();
  YieldToPage(pump_ ? std::min(ms, kSoundSliceMs) : ms);
}

void WebFrontend::TextChanged(const platform::TextScreen&) { PageRequestPresent(); }

void WebFrontend::Present() {
  if (session_ == nullptr) return;
  // TakeNewer updates presented_ and returns bits for what changed; a change of mode redraws
  // graphics even without a new frame.
  const unsigned changed = session_->Mailbox().TakeNewer(*presented_);
  if (presented_->mode == kGraphicsMode) {
    if ((changed & (kModeChanged | kFrameChanged)) != 0) painter_.ShowGraphics(presented_->frame);
  } else if ((changed & kTextChanged) != 0) {
    painter_.ShowText(presented_->text.screen);
  }
  const uint64_t nowUs = session_->MachineUs();
  const uint64_t vgaFrame = platform::VgaFrameAt(nowUs);
  if (painter_.Paint(vgaFrame)) {
    PagePut(painter_.Pixels(), painter_.Width(), painter_.Height());
    if (painter_.Asked() == look::Look::kCrt && painter_.Drawn() != look::Look::kCrt && !fallbackSaid_) {
      fallbackSaid_ = true;
      PageSay(("tavorin: the canvas is " + std::to_string(painter_.Height()) +
               " device pixels high, and crt needs 600 for its lines (3 to a row of mode 13h): the page "
               "draws sharp until it is larger")
                  .c_str());
    }
  }
  // The blink changes the picture by itself: come back for it.
  const std::optional<uint64_t> next = painter_.NextChange(vgaFrame);
  // Both times are microseconds on the machine's clock: a change 12500 us ahead asks for 12.5 ms,
  // and -1 says that none is coming. The difference is unsigned, so next must start after nowUs.
  PagePresentIn(next ? static_cast<double>(VgaFrameStartUs(*next) - nowUs) / 1000.0 : -1.0);
}

void WebFrontend::Resize(int width, int height) {
  painter_.Resize(width, height);
  PageRequestPresent();
}

const platform::TextScreen* WebFrontend::CaptureText() {
  if (!started_) return nullptr;
  // The one buffer is refilled on each call, so a pointer from an earlier call shows the new
  // contents.
  platform::CaptureTextScreen(*captured_);
  return captured_.get();
}

int WebFrontend::Key(std::string_view code, unsigned modifiers, bool repeat) {
  const WebKeyMeaning meaning = MeaningOfWebKey(code, modifiers, repeat);
  // Tested before ended_, so fullscreen still works after the program has ended.
  if (meaning.action == WebKeyAction::kToggleFullscreen) return 2;
  if (meaning.action == WebKeyAction::kBrowser || ended_ || session_ == nullptr) return 0;
  if (meaning.action == WebKeyAction::kWord) session_->Keys().PushWord(meaning.word);
  if (meaning.action == WebKeyAction::kBreak) session_->Keys().PushBreak();
  // kSwallow also gets here: nothing is queued, yet the 1 keeps the key from the browser.
  PageWakeProgram();
  return 1;
}

bool WebFrontend::Press(std::string_view name) {
  if (platform::IsBreakName(name)) {
    Break();
    return true;
  }
  const auto word = platform::BiosWordForName(name);
  if (!word) return false;
  if (!ended_ && session_ != nullptr) {
    session_->Keys().PushWord(*word);
    PageWakeProgram();
  }
  return true;
}

void WebFrontend::Break() {
  if (ended_ || session_ == nullptr) return;
  session_->Keys().PushBreak();
  PageWakeProgram();
}

const std::vector<uint8_t>& WebFrontend::Screenshot() {
  const FrameCopy& frame = Newest();
  if (frame.number == 0) {
    shot_.clear();
  } else if (frame.number != shotNumber_ || shot_.empty()) {
    // Encoded once per frame number: the page asks for the bytes and the size in separate calls,
    // and both are served from the same shot_.
    shot_ = EncodeIndexedPng(frame.pixels.data(), platform::kScreenWidth, platform::kScreenHeight,
                             frame.dac.data());
    shotNumber_ = frame.number;
  }
  return shot_;
}

void WebFrontend::SoundStarted(int sampleRate, uint64_t playedFrames) {
  // Past the end of the run nothing would feed a pump, so none is made.
  if (!running_) return;
  pump_ = std::make_unique<SpeakerPump>(sampleRate, playedFrames);
  PumpSound();
  waking_.Replay(*pump_, platform::NowUs());
  PumpSound();
  PageWakeProgram();  // to sleep again in short slices while the pump runs
}

void WebFrontend::SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) {
  if (pump_) {
    pump_->Change(timeUs, state);
    return;
  }
  // The page's sound sleeps while the speaker is silent; a tone wakes it.
  if (waking_.Empty() && !state.Sounding()) return;
  if (waking_.Empty()) PageWakeSound();
  // Kept with its time until SoundStarted replays it into the new pump.
  waking_.Change(timeUs, state);
}

void WebFrontend::PumpSound() {
  if (!pump_) return;
  const double played = PageSoundPlayed();
  if (played < 0) return;
  const std::vector<int16_t>& chunk = pump_->Pump(static_cast<uint64_t>(played));
  if (!chunk.empty()) PageQueueSound(chunk.data(), static_cast<int>(chunk.size()));
  // Checked after queueing, since chunk may refer to the pump's own storage. Once pump_ is gone,
  // SpeakerChanged goes back to waking_, and the next tone wakes the sound again.
  if (pump_->Idle()) {
    pump_.reset();
    PageSleepSound();
  }
}

}  // namespace host::web

namespace host {

std::unique_ptr<Frontend> MakeWebFrontend(Session& session, std::string&) {
  return std::make_unique<web::WebFrontend>(session.Opts().look);
}

}  // namespace host
