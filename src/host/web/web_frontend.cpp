// The web frontend's C++ half. What it asks of the page goes through the few
// EM_JS functions below into page.js (TavorinPage); everything else is plain.
#include "host/web/web_frontend.h"

#include <emscripten.h>

#include "host/frame_convert.h"
#include "host/web/ending.h"
#include "host/web/stored_png.h"
#include "host/web/web_keys.h"
#include "platform/keytable.h"
#include "platform/machine.h"

namespace host::web {

namespace {

constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint32_t kSoundSliceMs = 20;
// What window.tavorin.state reads, by number.
enum class PageState : int { kTitle = 0, kGraphics = 1, kText = 2, kEnded = 3 };

EM_JS(void, PageStart, (int withSound), { TavorinPage.start(withSound); });
EM_JS(void, PageSetState, (int state), { TavorinPage.setState(state); });
EM_JS(void, PageShowPicture, (const uint8_t* rgba, int width, int height),
      { TavorinPage.showPicture(rgba, width, height); });
EM_JS(void, PageShowText, (const uint16_t* cells, int columns, int rows, int cursorColumn, int cursorRow),
      { TavorinPage.showText(cells, columns, rows, cursorColumn, cursorRow); });
EM_JS(void, PageEnded, (int exitCode, const char* line),
      { TavorinPage.ended(exitCode, UTF8ToString(line)); });
EM_JS(void, PageRequestPresent, (), { TavorinPage.requestPresent(); });
EM_JS(void, PageWakeSound, (), { TavorinPage.wakeSound(); });
EM_JS(void, PageWakeProgram, (), { TavorinPage.wake(); });
EM_JS(void, PageSleepSound, (), { TavorinPage.sleepSound(); });
EM_JS(double, PageSoundPlayed, (), { return TavorinPage.soundPlayed(); });
EM_JS(void, PageQueueSound, (const int16_t* samples, int count), { TavorinPage.queueSound(samples, count); });

}  // namespace

WebFrontend::WebFrontend() : rgba_(static_cast<std::size_t>(platform::kScreenBytes) * 4) {}

int WebFrontend::Run(PageSession& session) {
  session_ = &session;
  session.SetText(this);
  session.AddDisplaySink(this);
  session.AddAudioSink(this);
  // While sound runs the pump needs the thread well within its lead.
  session.SetWhileWaiting([this] {
    PumpSound();
    return pump_ ? kSoundSliceMs : PageSession::kNoLimitMs;
  });
  PageStart(session.Opts().noSound ? 0 : 1);
  PageSetState(static_cast<int>(PageState::kTitle));

  const int code = session.RunProgram();

  ended_ = true;
  pump_.reset();
  Present();  // the last frame and text, whether or not the page draws again
  PageSetState(static_cast<int>(PageState::kEnded));
  PageEnded(code, EndingLine(code, screen_.LastLine(), mode_ == kGraphicsMode).c_str());
  return code;
}

void WebFrontend::ModeChanged(uint8_t mode) {
  mode_ = mode;
  graphicsSeen_ = graphicsSeen_ || mode == kGraphicsMode;
  const PageState state =
      mode == kGraphicsMode ? PageState::kGraphics : (graphicsSeen_ ? PageState::kText : PageState::kTitle);
  // The page shows what the mode shows from the next refresh on; the text
  // written meanwhile is there already.
  Present();
  PageSetState(static_cast<int>(state));
}

void WebFrontend::FrameFinished(const platform::Frame&) { PageRequestPresent(); }

platform::WriteResult WebFrontend::Write(std::string_view bytes) {
  PageRequestPresent();
  return screen_.Write(bytes);
}

void WebFrontend::MoveCursor(int fromColumn, int fromRow, int toColumn, int toRow) {
  screen_.MoveCursor(fromColumn, fromRow, toColumn, toRow);
  PageRequestPresent();
}

void WebFrontend::ClearLineEnd() {
  screen_.ClearLineEnd();
  PageRequestPresent();
}

void WebFrontend::ClearScreen() {
  screen_.ClearScreen();
  PageRequestPresent();
}

void WebFrontend::Present() {
  if (session_ == nullptr) return;
  if ((session_->Mailbox().TakeNewer(*presented_) & kFrameChanged) != 0 && presented_->frame.number != 0) {
    *shown_ = presented_->frame;
    // Canvas pixels are bytes R, G, B, A: the ARGB table with red and blue
    // swapped, read as little-endian words.
    ArgbColours colours = ArgbColoursOf(shown_->dac.data());
    for (uint32_t& c : colours) c = (c & 0xFF00FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
    IndicesToArgb(shown_->pixels.data(), colours, rgba_.data(), platform::kScreenWidth * 4);
    PageShowPicture(rgba_.data(), platform::kScreenWidth, platform::kScreenHeight);
  }
  if (screen_.Generation() != textGeneration_) {
    textGeneration_ = screen_.Generation();
    PageShowText(screen_.Cells().data(), StreamScreen::kColumns, StreamScreen::kRows, screen_.CursorColumn(),
                 screen_.CursorRow());
  }
}

int WebFrontend::Key(std::string_view code, unsigned modifiers, bool repeat) {
  const WebKeyMeaning meaning = MeaningOfWebKey(code, modifiers, repeat);
  if (meaning.action == WebKeyAction::kToggleFullscreen) return 2;
  if (meaning.action == WebKeyAction::kBrowser || ended_ || session_ == nullptr) return 0;
  if (meaning.action == WebKeyAction::kWord) session_->Keys().PushWord(meaning.word);
  if (meaning.action == WebKeyAction::kBreak) session_->Keys().PushBreak();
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

const FrameCopy& WebFrontend::Newest() {
  if (session_ != nullptr && session_->LastFrame().number != newest_->number)
    *newest_ = session_->LastFrame();
  return *newest_;
}

const std::vector<uint8_t>& WebFrontend::Screenshot() {
  const FrameCopy& frame = Newest();
  if (frame.number == 0) {
    shot_.clear();
  } else if (frame.number != shotNumber_ || shot_.empty()) {
    shot_ = EncodeIndexedPng(frame.pixels.data(), platform::kScreenWidth, platform::kScreenHeight,
                             frame.dac.data());
    shotNumber_ = frame.number;
  }
  return shot_;
}

void WebFrontend::SoundStarted(int sampleRate, uint64_t playedFrames) {
  if (ended_ || session_ == nullptr || !session_->ProgramRunning()) return;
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
  waking_.Change(timeUs, state);
}

void WebFrontend::PumpSound() {
  if (!pump_) return;
  const double played = PageSoundPlayed();
  if (played < 0) return;
  const std::vector<int16_t>& chunk = pump_->Pump(static_cast<uint64_t>(played));
  if (!chunk.empty()) PageQueueSound(chunk.data(), static_cast<int>(chunk.size()));
  if (pump_->Idle()) {
    pump_.reset();
    PageSleepSound();
  }
}

}  // namespace host::web
