// The SDL2 window frontend: the program runs on its own thread while the main
// thread keeps SDL. One window from the start to the end of the run shows
// the machine's screen as it is, text or graphics, in the look that is on,
// and turns keys into BIOS words. After an end other than exit code 0 it
// keeps the final screen until a key or a close.
#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/exit_report.h"
#include "host/frontend.h"
#include "host/recorders/recorders.h"
#include "host/session.h"
#include "host/window/loop_waker.h"
#include "host/window/presenter.h"
#include "host/window/recording_tap.h"
#include "host/window/scaling.h"
#include "host/window/sdl_keys.h"
#include "host/window/sdl_speaker.h"
#include "host/window/text_blink.h"
#include "platform/text_screen.h"
#include "platform/vga.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEndedSignalCheck = std::chrono::milliseconds(200);

// How the program ended, for the title of the window that keeps its screen.
std::string EndedTitle(int code, bool noFpu) {
  std::string how;
  if (code == 255) {
    how = noFpu ? "no numeric coprocessor" : "user break";
  } else {
    how = ErrorMessage(static_cast<int16_t>(code)).Str();
  }
  // ASCII: in the C locale SDL sets neither of X11's two titles right from
  // other characters.
  return "Tavorin - ended: " + how + " (exit code " + std::to_string(code) +
         "); press a key or close the window";
}

// Whether anyone can see the window, and so press a key to end its final
// screen.
bool Visible() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

class WindowFrontend : public Frontend {
 public:
  ~WindowFrontend() override;
  bool Prepare(const Options& options, std::string& why);
  int Run(Session& session) override;

 private:
  void Loop();
  void Wait();
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void Dismiss(const SDL_KeyboardEvent& key);
  void Present();
  uint64_t VgaFrameNow(Clock::time_point now) const;
  std::optional<Clock::time_point> NextBlink(Clock::time_point now) const;
  int KeepFinalScreen(int code);
  int EndWithoutDisplay();
  void SaveShot();
  void ToggleRecording();
  void StopRecording();

  Session* session_ = nullptr;
  std::string refusal_;  // said by Run, before the program starts
  window::Presenter presenter_;
  window::LoopWaker waker_;
  window::RecordingTap tap_;
  std::unique_ptr<SdlSpeaker> speaker_;
  std::thread program_;
  int exitCode_ = 0;  // the program thread's, read after the join
  std::string recordingPath_;
  std::vector<std::thread> finishers_;
  std::atomic<bool> outputFailed_{false};  // a Ctrl+F5 or Ctrl+F7 output was not written
  std::atomic<bool> lost_{false};          // the display has gone: no more calls to SDL's video

  // Main thread only: what the window shows, and how.
  DisplayState display_;
  look::Look look_ = look::Look::kSharp;
  bool fallbackSaid_ = false;
  std::vector<uint8_t> textPicture_;
  uint64_t shownVgaFrame_ = 0;  // the frame the text screen on show was drawn at
  window::BlinkPhase shownPhase_;

  bool dirty_ = true;         // something the window does not show yet
  bool woken_ = false;        // the mailbox's wake came
  bool waitsInPoll_ = false;  // X11: the loop waits in poll(), woken through a pipe
  bool quitFollows_ = false;  // a close event was just turned into a break
  bool ended_ = false;        // the program has ended; its final screen stays
  bool dismissed_ = false;    // ...until this: a key or a close
  bool closed_ = false;       // the window was closed while the program ran: nothing is kept
  Uint32 endedTicks_ = 0;
  Clock::time_point nextPresent_ = Clock::now();
  Clock::duration presentInterval_{};
};

WindowFrontend::~WindowFrontend() {
  speaker_.reset();
  if (lost_) {
    // SDL's video would talk to a server that is gone, or to a window that
    // is: the process ends without it.
    presenter_.Abandon();
    return;
  }
  presenter_.Close();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

bool WindowFrontend::Prepare(const Options& options, std::string& why) {
  if (!waker_.Register()) {
    why = "SDL has no event type left to wake the window with";
    return false;
  }
  SDL_Rect screen;
  if (SDL_GetDisplayBounds(0, &screen) == 0) {
    refusal_ = window::ScaleRefusal(options.scale, !options.noAspect, screen.w, screen.h);
  }
  if (!refusal_.empty()) return true;
  // Open before the program starts, so that its first line is seen.
  window::PresenterOptions po;
  po.scale = options.scale;
  po.aspect = !options.noAspect;
  po.integer = options.integerScale;
  po.fullscreen = options.fullscreen;
  return presenter_.Open(po, why);
}

int WindowFrontend::Run(Session& session) {
  if (!refusal_.empty()) {
    std::fprintf(stderr, "tavorin: %s\n", refusal_.c_str());
    return 2;
  }
  session_ = &session;
  const Options& opts = session.Opts();
  look_ = opts.look;
  session.UseRealClock(true);
  if (!opts.noSound) {
    // No device is no error: the run is silent.
    std::string why;
    speaker_ = SdlSpeaker::Open(why);
    if (speaker_) session.AddAudioSink(speaker_.get());
  }
  session.AddDisplaySink(&tap_);
  session.AddAudioSink(&tap_);
  // Keys are read by position; SDL's text events would only repeat them.
  SDL_StopTextInput();

  // At most one present a refresh by our own clock. Where presenting waits
  // for the retrace, a little less, so that no retrace is missed.
  const double hz = std::max(presenter_.RefreshHz(), 24.0);
  const double share = presenter_.WaitsForRetrace() ? 0.75 : 1.0;
  presentInterval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(share / hz));
  if (opts.bench) std::fprintf(stderr, "tavorin: window: %s, %.0f Hz\n", presenter_.Describe().c_str(), hz);

  HostKeyboard& keys = session.Keys();
  waitsInPoll_ = presenter_.X11() != nullptr && presenter_.X11()->ConnectionFd() >= 0 && waker_.UsePipe();
  if (window::X11Window* x11 = presenter_.X11()) {
    // No key can come from a display that has gone: a program that asks for
    // one after the break is ended too.
    x11->WatchForLoss([this, &keys] {
      lost_ = true;
      keys.PushEndingBreak();
      // Met on the program's thread, it wakes the loop's wait.
      waker_.Wake();
    });
  }
  FrameMailbox& mailbox = session.Mailbox();
  mailbox.SetWaker([this] {
    if (!lost_) waker_.Wake();
  });
  program_ = std::thread([this, &session] { exitCode_ = session.RunProgram(); });

  Loop();
  if (lost_) return EndWithoutDisplay();
  program_.join();
  mailbox.SetWaker(nullptr);
  StopRecording();
  // The machine is off: nothing more to play.
  speaker_.reset();
  int code = exitCode_;
  // 74 is the session's: the program itself ended with 0. After a signal
  // nobody waits for the final screen, nor after a close, which asked for
  // the window to go, nor where nobody can see it (SDL's dummy and offscreen
  // drivers: no key could ever end the wait).
  if (code != 0 && code != kOutputFailedExitCode && !keys.Ending() && !closed_ && Visible()) {
    KeepFinalScreen(code);
    if (lost_) presenter_.Abandon();
  }
  if (!lost_) presenter_.Close();
  for (std::thread& t : finishers_) t.join();
  finishers_.clear();
  speaker_.reset();
  if (code == 0 && outputFailed_) code = kOutputFailedExitCode;
  return code;
}

// Until the program has ended (or, with its final screen kept, until a key
// or a close), or the display has gone. The display is taken at the present
// slot, or at once when the mailbox woke the loop (a mode change, the end):
// frames that come between two slots are never copied.
void WindowFrontend::Loop() {
  FrameMailbox& mailbox = session_->Mailbox();
  while (!lost_ && !(ended_ ? dismissed_ : display_.ended)) {
    Wait();
    if (lost_) return;
    const auto now = Clock::now();
    if (!ended_ && (now >= nextPresent_ || std::exchange(woken_, false))) {
      const unsigned changes = mailbox.TakeNewer(display_);
      if ((changes & (kModeChanged | kFrameChanged | kTextChanged)) != 0) dirty_ = true;
    }
    if (display_.ended && !ended_) return;
    if (ended_ && session_->Keys().Ending()) dismissed_ = true;
    if (display_.text.valid && window::PhaseAt(display_.text.screen, VgaFrameNow(now)) != shownPhase_) {
      dirty_ = true;
    }
    if (dirty_ && now >= nextPresent_) Present();
  }
}

// Sleeps in SDL until the next thing to do: the present slot when something
// waits to be shown, the next blink of the text screen, a post of the
// program (asked for with Arm), a key or a window event.
void WindowFrontend::Wait() {
  const auto now = Clock::now();
  std::optional<Clock::time_point> until;
  if (dirty_) {
    until = std::max(now, nextPresent_);
  } else if (!ended_) {
    if (now < nextPresent_) {
      until = nextPresent_;
    } else if (!session_->Mailbox().Arm(display_.sequence)) {
      until = now;
    }
  }
  if (const auto blink = NextBlink(now)) until = until ? std::min(*until, *blink) : *blink;
  // A signal while the final screen is kept comes as a break into a queue
  // nobody reads any more: it is looked for a few times a second.
  if (ended_) until = std::min(until.value_or(Clock::time_point::max()), now + kEndedSignalCheck);
  int timeoutMs = -1;
  if (until) {
    timeoutMs = static_cast<int>(
        std::clamp<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(*until - now).count(), 0, 1000000));
  }
  SDL_Event event;
  if (waitsInPoll_) {
    // As SDL's own wait on X11 does, with the waker's pipe beside the
    // connection: events read already are handled first.
    window::X11Window& x11 = *presenter_.X11();
    SDL_PumpEvents();
    const bool ready =
        SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 || x11.EventsQueued();
    if (!ready && !lost_) {
      pollfd fds[2] = {{x11.ConnectionFd(), POLLIN, 0}, {waker_.Fd(), POLLIN, 0}};
      ::poll(fds, 2, timeoutMs);
      if ((fds[1].revents & POLLIN) != 0) {
        waker_.Taken();
        woken_ = true;
      }
      if (!lost_) SDL_PumpEvents();
    }
  } else {
    if (SDL_WaitEventTimeout(&event, timeoutMs) == 0) return;
    Handle(event);
  }
  // What is queued already; SDL_PollEvent would ask the X server again for
  // each one.
  while (!lost_ && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Handle(event);
}

// The machine's clock runs on in real time, after the program's end too, so
// the VGA's frame now follows from the moment the text screen was taken.
uint64_t WindowFrontend::VgaFrameNow(Clock::time_point now) const {
  const auto since = std::chrono::duration_cast<std::chrono::microseconds>(now - display_.text.at).count();
  return platform::VgaFrameAt(display_.text.timeUs + static_cast<uint64_t>(std::max<int64_t>(since, 0)));
}

std::optional<Clock::time_point> WindowFrontend::NextBlink(Clock::time_point now) const {
  if (!display_.text.valid) return std::nullopt;
  const auto frame = window::NextBlinkChange(display_.text.screen, VgaFrameNow(now));
  if (!frame) return std::nullopt;
  const uint64_t startUs = window::VgaFrameStartUs(*frame);
  const uint64_t afterUs = startUs > display_.text.timeUs ? startUs - display_.text.timeUs : 0;
  return display_.text.at + std::chrono::microseconds(afterUs);
}

void WindowFrontend::Present() {
  look::Picture picture;
  if (display_.text.valid) {
    const platform::TextScreen& s = display_.text.screen;
    shownVgaFrame_ = VgaFrameNow(Clock::now());
    textPicture_.resize(static_cast<std::size_t>(s.width) * s.height);
    platform::RenderTextScreen(s, shownVgaFrame_, textPicture_.data());
    shownPhase_ = window::PhaseAt(s, shownVgaFrame_);
    picture = {s.width, s.height, textPicture_.data(), s.dac.data(), false};
  } else if (display_.frame.number != 0) {
    picture = {platform::kScreenWidth, platform::kScreenHeight, display_.frame.pixels.data(),
               display_.frame.dac.data(), true};
  }
  // Otherwise black: a mode set and nothing shown in it yet.
  const look::Look drawn = presenter_.Present(picture, look_);
  // Black is no picture: nothing to say about how it is drawn.
  if (look_ == look::Look::kCrt && picture.indices != nullptr && drawn != look::Look::kCrt &&
      !fallbackSaid_) {
    fallbackSaid_ = true;
    std::fprintf(stderr,
                 "tavorin: the crt look needs a picture of 600 rows or more (3 times 200); "
                 "this one has %d, so it is drawn sharp\n",
                 presenter_.PictureArea().h);
  }
  dirty_ = false;
  nextPresent_ = Clock::now() + presentInterval_;
}

void WindowFrontend::Handle(const SDL_Event& event) {
  if (waker_.IsWake(event)) {
    waker_.Taken();
    woken_ = true;
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != presenter_.WindowId()) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          if (ended_) {
            dismissed_ = true;
            break;
          }
          // Each close is a break (a program busy elsewhere may need a
          // second); the SDL_QUIT that SDL sends after it is the same one.
          session_->Keys().PushBreak();
          quitFollows_ = true;
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          presenter_.SizeChanged();
          dirty_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          presenter_.Exposed();
          dirty_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_QUIT:
      // Alone (no close event before it) it is a break too.
      if (ended_) {
        dismissed_ = true;
      } else if (!quitFollows_) {
        session_->Keys().PushBreak();
        closed_ = true;
      }
      quitFollows_ = false;
      break;
    default:
      break;
  }
}

void WindowFrontend::HandleKey(const SDL_KeyboardEvent& key) {
  const window::KeyMeaning meaning =
      window::MeaningOfKey(key.keysym.scancode, key.keysym.mod, key.repeat != 0);
  switch (meaning.action) {
    case window::KeyAction::kWord:
      if (ended_) {
        Dismiss(key);
      } else {
        session_->Keys().PushWord(meaning.word);
      }
      break;
    case window::KeyAction::kBreak:
      if (ended_) {
        Dismiss(key);
      } else {
        session_->Keys().PushBreak();
      }
      break;
    case window::KeyAction::kToggleFullscreen:
      presenter_.ToggleFullscreen();
      dirty_ = true;
      break;
    case window::KeyAction::kScreenshot:
      SaveShot();
      break;
    case window::KeyAction::kToggleRecording:
      if (ended_) {
        std::fputs("tavorin: the program has ended: there is nothing left to record\n", stderr);
      } else {
        ToggleRecording();
      }
      break;
    case window::KeyAction::kToggleLook:
      look_ = look_ == look::Look::kCrt ? look::Look::kSharp : look::Look::kCrt;
      std::fprintf(stderr, "tavorin: look %s\n", std::string(look::LookName(look_)).c_str());
      dirty_ = true;
      break;
    case window::KeyAction::kNone:
      break;
  }
}

// A key pressed for the program before it ended (or held since) does not
// take its final screen away: only a new press.
void WindowFrontend::Dismiss(const SDL_KeyboardEvent& key) {
  if (key.repeat == 0 && key.timestamp >= endedTicks_) dismissed_ = true;
}

int WindowFrontend::KeepFinalScreen(int code) {
  ended_ = true;
  dismissed_ = false;
  endedTicks_ = SDL_GetTicks();
  dirty_ = true;
  presenter_.SetTitle(EndedTitle(code, session_->Opts().noFpu));
  Loop();
  return code;
}

// The display has gone: the break is in the queue already, and the program
// ends as after Ctrl+Break, its recorders complete. Nothing more is asked of
// SDL's video; the mailbox's condition is the wait.
int WindowFrontend::EndWithoutDisplay() {
  std::fputs("tavorin: the display has gone; the run ends as after a break\n", stderr);
  FrameMailbox& mailbox = session_->Mailbox();
  while (!display_.ended) {
    mailbox.WaitNewer(display_.sequence);
    mailbox.TakeNewer(display_);
  }
  program_.join();
  mailbox.SetWaker(nullptr);
  StopRecording();
  for (std::thread& t : finishers_) t.join();
  finishers_.clear();
  presenter_.Abandon();
  speaker_.reset();
  int code = exitCode_;
  if (code == 0 && outputFailed_) code = kOutputFailedExitCode;
  return code;
}

void WindowFrontend::SaveShot() {
  // What the window shows, not what arrived since.
  ShownScreen screen;
  platform::TextScreen text;
  if (display_.text.valid) {
    text = display_.text.screen;
    text.vgaFrame = shownVgaFrame_;
    screen.text = &text;
  } else if (display_.frame.number != 0) {
    screen.frame = &display_.frame;
  } else {
    std::fputs("tavorin: nothing on the screen to take a screenshot of yet\n", stderr);
    return;
  }
  std::string error;
  const std::string path = SaveScreenshot(screen, session_->Opts().shotScaled, look_, error);
  if (path.empty() || !error.empty()) {
    std::fprintf(stderr, "tavorin: screenshot failed: %s\n", error.c_str());
    outputFailed_ = true;
  } else {
    std::fprintf(stderr, "tavorin: screenshot %s\n", path.c_str());
  }
}

void WindowFrontend::ToggleRecording() {
  if (tap_.Active()) {
    StopRecording();
    return;
  }
  if (!FfmpegAvailable()) {
    std::fputs("tavorin: recording needs the ffmpeg program\n", stderr);
    outputFailed_ = true;
    return;
  }
  std::string path, error;
  HostKeyboard& keys = session_->Keys();
  auto recorder =
      MakeNumberedVideoRecorder(session_->Fps(), look_, path, error, [&keys] { return keys.BreakPending(); });
  if (!recorder) {
    std::fprintf(stderr, "tavorin: %s\n", error.c_str());
    outputFailed_ = true;
    return;
  }
  recordingPath_ = path;
  tap_.Start(std::move(recorder));
  std::fprintf(stderr, "tavorin: recording %s (Ctrl+F7 stops)\n", path.c_str());
}

void WindowFrontend::StopRecording() {
  uint64_t endTimeUs = 0;
  std::unique_ptr<Recorder> recorder = tap_.Stop(endTimeUs);
  if (!recorder) return;
  // Completing the file may take ffmpeg a while; the window goes on meanwhile.
  finishers_.emplace_back([this, recorder = std::move(recorder), endTimeUs, path = recordingPath_]() mutable {
    const std::string error = recorder->Finish(endTimeUs);
    if (error.empty()) {
      std::fprintf(stderr, "tavorin: recorded %s\n", path.c_str());
    } else {
      std::fprintf(stderr, "tavorin: recording %s failed: %s\n", path.c_str(), error.c_str());
      outputFailed_ = true;
    }
  });
}

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<Frontend> MakeWindowFrontend(Session& session, std::string& why) {
  // With no display SDL would quietly pick an invisible driver; only a real
  // one will do, unless the environment names one (the tests do). A driver
  // whose display is not named is not tried: libwayland would complain on
  // standard error.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    std::string drivers;
    if (Named("DISPLAY")) drivers = "x11";
    if (Named("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) {
      why = "no display can be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // The host handles SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("no display can be opened (") + SDL_GetError() + ")";
    return nullptr;
  }
  if (SDL_GetNumVideoDisplays() < 1) {
    why = "no display can be opened (no screen)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  auto frontend = std::make_unique<WindowFrontend>();
  if (!frontend->Prepare(session.Opts(), why)) return nullptr;
  return frontend;
}

}  // namespace host
