// The SDL2 window frontend: the program runs on its own thread while the main
// thread keeps SDL: it opens the window while mode 13h is set, shows the
// newest frame at the display's refresh and turns keys into BIOS words. Text
// is not its: that stays in the terminal.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/frontend.h"
#include "host/recorders/recorders.h"
#include "host/session.h"
#include "host/window/loop_waker.h"
#include "host/window/presenter.h"
#include "host/window/recording_tap.h"
#include "host/window/sdl_keys.h"
#include "host/window/sdl_speaker.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint8_t kGraphicsMode = 0x13;

class WindowFrontend : public Frontend {
 public:
  ~WindowFrontend() override;
  bool Prepare(std::string& why);
  int Run(Session& session) override;

 private:
  void WaitWithWindow(FrameMailbox& mailbox, Session& session);
  void WaitWithoutWindow(FrameMailbox& mailbox, Session& session);
  void Handle(const SDL_Event& event, Session& session);
  void HandleKey(const SDL_KeyboardEvent& key, Session& session);
  void FollowMode(Session& session);
  void Present();
  void SaveShot(const Session& session);
  void ToggleRecording(Session& session);
  void StopRecording();

  window::Presenter presenter_;
  window::LoopWaker waker_;
  window::RecordingTap tap_;
  std::unique_ptr<SdlSpeaker> speaker_;
  // Main thread only; while the window is open its frame is the one shown.
  DisplayState display_;
  std::string recordingPath_;
  std::vector<std::thread> finishers_;

  bool fullscreen_ = false;
  bool quitFollows_ = false;  // a close event was just turned into a break
  bool fresh_ = false;        // display_'s frame is newer than what the window shows
  bool needDraw_ = false;     // the window must be drawn again
  bool woken_ = false;        // the mailbox's wake event came
  Clock::time_point nextPresent_ = Clock::now();
  Clock::duration presentInterval_{};
};

WindowFrontend::~WindowFrontend() {
  presenter_.Close();
  speaker_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

bool WindowFrontend::Prepare(std::string& why) {
  if (!waker_.Register()) {
    why = "SDL has no event type left to wake the window with";
    return false;
  }
  return true;
}

int WindowFrontend::Run(Session& session) {
  const Options& opts = session.Opts();
  fullscreen_ = opts.fullscreen;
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

  FrameMailbox& mailbox = session.Mailbox();
  mailbox.SetWaker([this] { waker_.Wake(); });
  int exitCode = 0;
  std::thread program([&] { exitCode = session.RunProgram(); });

  while (!display_.ended) {
    if (presenter_.IsOpen()) {
      WaitWithWindow(mailbox, session);
    } else {
      WaitWithoutWindow(mailbox, session);
    }
    // With a window, the display is taken at the present slot, or at once
    // when the mailbox woke the loop (a mode change, the end): frames that
    // come between two slots are never copied.
    const bool slot = Clock::now() >= nextPresent_;
    if (presenter_.IsOpen() && !slot && !std::exchange(woken_, false)) continue;
    const unsigned changes = mailbox.TakeNewer(display_);
    if (changes & kEnded) break;
    if (changes & kModeChanged) FollowMode(session);
    if (changes & kFrameChanged) fresh_ = true;
    if (presenter_.IsOpen() && Clock::now() >= nextPresent_ && (fresh_ || needDraw_)) Present();
  }

  program.join();
  mailbox.SetWaker(nullptr);
  presenter_.Close();
  StopRecording();
  for (std::thread& t : finishers_) t.join();
  finishers_.clear();
  speaker_.reset();
  return exitCode;
}

// Sleeps in SDL to the next present slot; once it has come, presents what
// waits, or asks the mailbox for a wake and sleeps until the program posts.
// While frames come faster than the display's refresh, that is one wake a
// refresh.
void WindowFrontend::WaitWithWindow(FrameMailbox& mailbox, Session& session) {
  int timeoutMs = -1;
  const auto now = Clock::now();
  if (now < nextPresent_) {
    timeoutMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(nextPresent_ - now).count());
  } else if (fresh_ || needDraw_ || !mailbox.Arm(display_.sequence)) {
    timeoutMs = 0;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMs) == 0) return;
  Handle(event, session);
  // What is queued already; SDL_PollEvent would ask the X server again for
  // each one.
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Handle(event, session);
}

// Without a window SDL cannot wait without looking every millisecond, and
// there is nothing for it to say: the mailbox's condition is the wait.
void WindowFrontend::WaitWithoutWindow(FrameMailbox& mailbox, Session& session) {
  mailbox.WaitNewer(display_.sequence);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(event, session);
}

void WindowFrontend::FollowMode(Session& session) {
  const bool graphics = display_.mode == kGraphicsMode;
  if (graphics && !presenter_.IsOpen()) {
    window::PresenterOptions po;
    po.scale = session.Opts().scale;
    po.aspect = !session.Opts().noAspect;
    po.integer = session.Opts().integerScale;
    po.fullscreen = fullscreen_;
    std::string error;
    if (!presenter_.Open(po, error)) {
      // A program nobody can see or stop would run forever.
      std::fprintf(stderr, "tavorin: %s; ending the program\n", error.c_str());
      session.Keys().PushBreak();
      return;
    }
    SDL_StopTextInput();
    quitFollows_ = false;
    needDraw_ = true;
    fresh_ = false;  // black until a frame is taken
    // At most one present a refresh by our own clock. Where presenting waits
    // for the retrace, a little less, so that no retrace is missed.
    const double hz = std::max(presenter_.RefreshHz(), 24.0);
    const double share = presenter_.WaitsForRetrace() ? 0.75 : 1.0;
    presentInterval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(share / hz));
    nextPresent_ = Clock::now();
    if (session.Opts().bench) {
      std::fprintf(stderr, "tavorin: window: %s, %.0f Hz\n", presenter_.Describe().c_str(), hz);
    }
  } else if (!graphics && presenter_.IsOpen()) {
    fullscreen_ = presenter_.Fullscreen();
    presenter_.Close();
    fresh_ = false;
    needDraw_ = false;
  }
}

void WindowFrontend::Present() {
  if (fresh_) presenter_.Upload(display_.frame);
  presenter_.Draw();
  fresh_ = false;
  needDraw_ = false;
  nextPresent_ = Clock::now() + presentInterval_;
}

void WindowFrontend::Handle(const SDL_Event& event, Session& session) {
  if (waker_.IsWake(event)) {
    waker_.Taken();
    woken_ = true;
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      if (presenter_.IsOpen()) HandleKey(event.key, session);
      break;
    case SDL_WINDOWEVENT:
      if (!presenter_.IsOpen() || event.window.windowID != presenter_.WindowId()) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // Each close is a break (a program busy elsewhere may need a
          // second); the SDL_QUIT that SDL sends after it is the same one.
          session.Keys().PushBreak();
          quitFollows_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          needDraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_QUIT:
      // Alone (no close event before it) it is a break too.
      if (presenter_.IsOpen() && !quitFollows_) session.Keys().PushBreak();
      quitFollows_ = false;
      break;
    default:
      break;
  }
}

void WindowFrontend::HandleKey(const SDL_KeyboardEvent& key, Session& session) {
  const window::KeyMeaning meaning =
      window::MeaningOfKey(key.keysym.scancode, key.keysym.mod, key.repeat != 0);
  switch (meaning.action) {
    case window::KeyAction::kWord:
      session.Keys().PushWord(meaning.word);
      break;
    case window::KeyAction::kBreak:
      session.Keys().PushBreak();
      break;
    case window::KeyAction::kToggleFullscreen:
      presenter_.ToggleFullscreen();
      needDraw_ = true;
      break;
    case window::KeyAction::kScreenshot:
      SaveShot(session);
      break;
    case window::KeyAction::kToggleRecording:
      ToggleRecording(session);
      break;
    case window::KeyAction::kNone:
      break;
  }
}

void WindowFrontend::SaveShot(const Session& session) {
  // The frame on the screen, not one that arrived since.
  if (display_.frame.number == 0) {
    std::fputs("tavorin: no frame to take a screenshot of yet\n", stderr);
    return;
  }
  std::string error;
  const std::string path = SaveScreenshot(display_.frame, session.Opts().shotScaled, error);
  if (path.empty() || !error.empty()) {
    std::fprintf(stderr, "tavorin: screenshot failed: %s\n", error.c_str());
  } else {
    std::fprintf(stderr, "tavorin: screenshot %s\n", path.c_str());
  }
}

void WindowFrontend::ToggleRecording(Session& session) {
  if (tap_.Active()) {
    StopRecording();
    return;
  }
  if (!FfmpegAvailable()) {
    std::fputs("tavorin: recording needs the ffmpeg program\n", stderr);
    return;
  }
  std::string path, error;
  HostKeyboard& keys = session.Keys();
  auto recorder =
      MakeNumberedVideoRecorder(session.Fps(), path, error, [&keys] { return keys.BreakPending(); });
  if (!recorder) {
    std::fprintf(stderr, "tavorin: %s\n", error.c_str());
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
  finishers_.emplace_back([recorder = std::move(recorder), endTimeUs, path = recordingPath_]() mutable {
    const std::string error = recorder->Finish(endTimeUs);
    if (error.empty()) {
      std::fprintf(stderr, "tavorin: recorded %s\n", path.c_str());
    } else {
      std::fprintf(stderr, "tavorin: recording %s failed: %s\n", path.c_str(), error.c_str());
    }
  });
}

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<Frontend> MakeWindowFrontend(Session& session, std::string& why) {
  (void)session;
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
  if (!frontend->Prepare(why)) return nullptr;
  return frontend;
}

}  // namespace host
