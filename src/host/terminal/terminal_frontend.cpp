// The terminal frontend: text on the terminal's normal screen, mode 13h on its
// alternate screen as half-block cells, sixel or kitty images, keys read raw
// and decoded to BIOS words. The program runs on a thread of its own.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "host/frontend.h"
#include "host/recorders/recorders.h"
#include "host/session.h"
#include "host/terminal/graphics_choice.h"
#include "host/terminal/half_block_encoder.h"
#include "host/terminal/image_encoders.h"
#include "host/terminal/input_decoder.h"
#include "host/terminal/picture_layout.h"
#include "host/terminal/terminal_control.h"

#if defined(TAVORIN_HAVE_WINDOW)
#include "host/window/sdl_speaker.h"
#endif

namespace host {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kPresentPeriod = std::chrono::microseconds(1'000'000 / 30);  // at most 30 pictures a second
constexpr auto kEscTimeout = milliseconds(50);  // a lone Esc, not the start of a sequence
constexpr int kIdlePollMs = 33;
constexpr uint8_t kGraphicsMode = 0x13;

struct TerminalSize {
  int columns = 80;
  int rows = 24;
  int cellWidth = 0;  // pixels; 0 when the terminal does not say
  int cellHeight = 0;
};

TerminalSize QuerySize(int fd) {
  TerminalSize size;
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
      size.cellWidth = ws.ws_xpixel / ws.ws_col;
      size.cellHeight = ws.ws_ypixel / ws.ws_row;
    }
  }
  return size;
}

// The picture in the form the terminal takes.
class Painter {
 public:
  virtual ~Painter() = default;
  virtual void Layout(const TerminalSize& size) = 0;
  // The screen's contents are unknown: clear and draw all next time.
  virtual void Reset() = 0;
  virtual void Paint(const FrameCopy& frame, std::string& out) = 0;
};

class CellPainter : public Painter {
 public:
  explicit CellPainter(CellColours colours) : encoder_(colours) {}
  void Layout(const TerminalSize& size) override {
    encoder_.Layout(FitPicture(size.columns, size.rows), size.columns);
  }
  void Reset() override { encoder_.Reset(); }
  void Paint(const FrameCopy& frame, std::string& out) override {
    encoder_.Encode(frame.pixels.data(), frame.dac.data(), out);
  }

 private:
  HalfBlockEncoder encoder_;
};

class SixelPainter : public Painter {
 public:
  void Layout(const TerminalSize& size) override {
    // The last row is left free: an image touching it would scroll the screen.
    encoder_.Layout(FitImage(size.columns, std::max(1, size.rows - 1),
                             size.cellWidth > 0 ? size.cellWidth : 8,
                             size.cellHeight > 0 ? size.cellHeight : 16));
  }
  void Reset() override { encoder_.Reset(); }
  void Paint(const FrameCopy& frame, std::string& out) override {
    encoder_.Encode(frame.pixels.data(), frame.dac.data(), out);
  }

 private:
  SixelEncoder encoder_;
};

class KittyPainter : public Painter {
 public:
  void Layout(const TerminalSize& size) override {
    bool known = size.cellWidth > 0 && size.cellHeight > 0;
    encoder_.Layout(
        FitPicture(size.columns, size.rows, known ? size.cellWidth : 1, known ? size.cellHeight : 2));
  }
  void Reset() override { encoder_.Reset(); }
  void Paint(const FrameCopy& frame, std::string& out) override {
    encoder_.Encode(frame.pixels.data(), frame.dac.data(), out);
  }

 private:
  KittyEncoder encoder_;
};

std::unique_ptr<Painter> MakePainter(TermGraphics graphics) {
  switch (graphics) {
    case TermGraphics::kKitty:
      return std::make_unique<KittyPainter>();
    case TermGraphics::kSixel:
      return std::make_unique<SixelPainter>();
    case TermGraphics::kTruecolor:
      return std::make_unique<CellPainter>(CellColours::kTruecolor);
    case TermGraphics::k256:
      return std::make_unique<CellPainter>(CellColours::k256);
    case TermGraphics::kAuto:
    case TermGraphics::k16:
      break;
  }
  return std::make_unique<CellPainter>(CellColours::k16);
}

// The text device the crash handlers ask whether a line end is owed.
std::atomic<StdoutText*> textForRestore{nullptr};
bool TextAtLineStart() {
  StdoutText* text = textForRestore.load();
  return text == nullptr || text->AtLineStart();
}

class TerminalFrontend : public Frontend {
 public:
  explicit TerminalFrontend(TermGraphics graphics) : graphics_(graphics), painter_(MakePainter(graphics)) {}
  ~TerminalFrontend() override {
    if (wake_[0] >= 0) ::close(wake_[0]);
    if (wake_[1] >= 0) ::close(wake_[1]);
  }

  int Run(Session& session) override;

 private:
  // Any thread, and the signal handlers: one byte on the wake pipe.
  void Wake() {
    char byte = 1;
    ssize_t ignored = ::write(wake_[1], &byte, 1);
    (void)ignored;
  }
  void Loop();
  void Take(SteadyClock::time_point now, bool woken);
  void FollowMode();
  void HandleSignals();
  void ReadKeys(SteadyClock::time_point now);
  void Deliver();
  void Present(SteadyClock::time_point now);
  void Attach();
  void Detach();
  void Suspend();
  void Finish();

  Session* session_ = nullptr;
  TermGraphics graphics_;
  std::unique_ptr<Painter> painter_;
  TerminalControl control_;
  TerminalSignals signals_;
  TerminalInputDecoder decoder_;
  std::vector<DecodedKey> keys_;
  int wake_[2] = {-1, -1};
  TerminalSize size_;

  // Main thread only. The screens are switched under the output lock, which
  // the program's text takes too.
  DisplayState display_;
  bool graphics13h_ = false;  // the terminal follows mode 13h: the text is held
  bool attached_ = false;     // the terminal is ours: raw, and the alternate screen in 13h
  bool screenReset_ = false;  // the alternate screen was entered afresh
  bool fresh_ = false;        // display_'s frame is not painted yet
  bool repaint_ = false;      // draw the picture again at once (resize, resume)
  bool stdinOpen_ = true;
  SteadyClock::time_point lastByte_{};
  SteadyClock::time_point nextPresent_{};
  uint64_t presented_ = 0;
  uint64_t presentedBytes_ = 0;
#if defined(TAVORIN_HAVE_WINDOW)
  std::unique_ptr<SdlSpeaker> speaker_;
#endif
};

int TerminalFrontend::Run(Session& session) {
  session_ = &session;
#if defined(TAVORIN_HAVE_WINDOW)
  // Before the terminal changes: the sound libraries may print when there is no device.
  if (!session.Opts().noSound) {
    std::string why;
    speaker_ = SdlSpeaker::Open(why);
    if (speaker_) session.AddAudioSink(speaker_.get());
  }
#endif
  size_ = QuerySize(STDOUT_FILENO);
  painter_->Layout(size_);

  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("tavorin: pipe");
    return 1;
  }
  std::string why;
  if (!control_.Open(STDIN_FILENO, STDOUT_FILENO, why)) {
    std::fprintf(stderr, "tavorin: %s\n", why.c_str());
    return 1;
  }
  textForRestore = &session.Text();
  control_.InstallHandlers(wake_[1], &signals_, &TextAtLineStart);
  Attach();

  FrameMailbox& mailbox = session.Mailbox();
  mailbox.SetWaker([this] { Wake(); });
  int code = 0;
  std::thread program;
  try {
    program = std::thread([&] { code = session.RunProgram(); });
  } catch (const std::system_error&) {
    // Nothing has run: the terminal is given back as it was.
    mailbox.SetWaker(nullptr);
    Finish();
    std::fputs("tavorin: cannot start the program's thread: out of memory or of threads\n", stderr);
    return kOutputFailedExitCode;
  }
  bool outOfMemory = false;
  try {
    Loop();
  } catch (const std::bad_alloc&) {
    // The program is ended as by a signal, and the terminal given back.
    outOfMemory = true;
    session.Keys().PushEndingBreak();
  }
  program.join();
  mailbox.SetWaker(nullptr);
  Finish();
  if (outOfMemory) {
    std::fputs("tavorin: out of memory\n", stderr);
    code = kOutputFailedExitCode;
  }
  return code;
}

// One poll for everything: keys, signals and the mailbox's posts all come as
// readable descriptors. A frame wakes the loop only when it asks for one (in
// text, or once the present slot has come and nothing newer waits); a mode
// change and the end always do.
void TerminalFrontend::Loop() {
  std::vector<uint8_t> drain(64);
  FrameMailbox& mailbox = session_->Mailbox();
  while (!display_.ended) {
    auto now = SteadyClock::now();
    auto timeout = milliseconds(kIdlePollMs);
    if (decoder_.Pending()) {
      timeout = std::min(timeout, std::chrono::ceil<milliseconds>(lastByte_ + kEscTimeout - now));
    }
    const bool showing = graphics13h_ && attached_;
    if (showing && (repaint_ || screenReset_)) {
      timeout = milliseconds(0);
    } else if (showing && now < nextPresent_) {
      timeout = std::min(timeout, std::chrono::ceil<milliseconds>(nextPresent_ - now));
    } else if (showing || !graphics13h_) {
      // In 13h but not ours (after `bg`), frames would wake it for nothing.
      if (!mailbox.Arm(display_.sequence)) timeout = milliseconds(0);
    }
    // A hung-up terminal reports POLLHUP whatever is asked: leave it out.
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {stdinOpen_ ? STDIN_FILENO : -1, 0, 0}};
    if (attached_ && stdinOpen_) fds[1].events = POLLIN;
    ::poll(fds, 2, static_cast<int>(std::max<int64_t>(0, timeout.count())));
    const bool woken = (fds[0].revents & POLLIN) != 0;
    if (woken) {
      while (::read(wake_[0], drain.data(), drain.size()) > 0) {
      }
    }
    now = SteadyClock::now();
    HandleSignals();
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) ReadKeys(now);
    if (decoder_.Pending() && now - lastByte_ >= kEscTimeout) {
      decoder_.Timeout(keys_);
      Deliver();
    }
    Take(now, woken);
    if (graphics13h_ && attached_) Present(now);
  }
}

// While the picture shows, the display is taken at the present slot, or at
// once after a wake (a mode change, the end); in text as it comes.
void TerminalFrontend::Take(SteadyClock::time_point now, bool woken) {
  if (graphics13h_ && attached_ && now < nextPresent_ && !woken) return;
  const unsigned changes = session_->Mailbox().TakeNewer(display_);
  if (changes & kModeChanged) FollowMode();
  if (changes & kFrameChanged) fresh_ = true;
}

void TerminalFrontend::FollowMode() {
  StdoutText& text = session_->Text();
  std::lock_guard lock(text.OutputMutex());
  if (display_.mode == kGraphicsMode) {
    fresh_ = false;
    screenReset_ = true;  // what an earlier 13h drew is gone
    if (graphics13h_) return;
    graphics13h_ = true;
    text.Hold();  // text written meanwhile lands on the normal screen later
    if (attached_) control_.EnterGraphics(graphics_ == TermGraphics::kKitty);
  } else {
    if (!graphics13h_) return;
    graphics13h_ = false;
    if (attached_) control_.LeaveGraphics();
    text.Release();
  }
}

void TerminalFrontend::HandleSignals() {
  if (signals_.resized.exchange(false)) {
    size_ = QuerySize(STDOUT_FILENO);
    painter_->Layout(size_);
    repaint_ = true;
  }
  if (signals_.suspend.exchange(false)) Suspend();
  if (signals_.continued.exchange(false)) {
    if (attached_) {
      // Stopped from outside (SIGSTOP): the shell may have set its own modes
      // and drawn over the screen meanwhile.
      std::lock_guard lock(session_->Text().OutputMutex());
      control_.SetRaw();
      painter_->Reset();
      repaint_ = true;
    } else {
      Attach();
    }
  }
  if (!attached_ && control_.Foreground()) Attach();
}

void TerminalFrontend::ReadKeys(SteadyClock::time_point now) {
  uint8_t bytes[512];
  ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (n > 0) {
    lastByte_ = now;
    decoder_.Feed(bytes, static_cast<std::size_t>(n), keys_);
    Deliver();
  } else if (stdinOpen_ && (n == 0 || (errno != EINTR && errno != EAGAIN))) {
    // The terminal hung up: no key can come, and the picture has nowhere to
    // go. The hangup signal is a break too, unless it is ignored (nohup).
    stdinOpen_ = false;
    session_->Keys().PushEndingBreak();
  }
}

void TerminalFrontend::Deliver() {
  // Suspend may come in the middle; the keys after it wait until the return.
  std::vector<DecodedKey> keys;
  keys.swap(keys_);
  for (const DecodedKey& key : keys) {
    switch (key.kind) {
      case DecodedKey::Kind::kWord:
        session_->Keys().PushWord(key.word);
        break;
      case DecodedKey::Kind::kBreak:
        session_->Keys().PushBreak();
        break;
      case DecodedKey::Kind::kSuspend:
        Suspend();
        break;
    }
  }
}

void TerminalFrontend::Present(SteadyClock::time_point now) {
  if (std::exchange(screenReset_, false)) {
    painter_->Reset();
    repaint_ = true;
  }
  if (!repaint_ && !(fresh_ && now >= nextPresent_)) return;
  std::string out;
  const auto paintStart = SteadyClock::now();
  if (display_.frame.number != 0) {
    painter_->Paint(display_.frame, out);
  } else {
    out = "\x1b[0m\x1b[2J";  // nothing drawn yet in this 13h
  }
  const bool fresh = std::exchange(fresh_, false);
  repaint_ = false;
  {
    std::lock_guard lock(session_->Text().OutputMutex());
    if (!WriteAll(STDOUT_FILENO, out)) {
      painter_->Reset();
      return;
    }
  }
  if (fresh) {
    ++presented_;
    presentedBytes_ += out.size();
    // A slow form (sixel on a large screen) takes at most a quarter of a core.
    const auto paintTime = SteadyClock::now() - paintStart;
    nextPresent_ = now + std::max<SteadyClock::duration>(kPresentPeriod, 4 * paintTime);
  }
}

void TerminalFrontend::Attach() {
  if (attached_ || !control_.Foreground()) return;
  std::lock_guard lock(session_->Text().OutputMutex());
  if (!control_.SetRaw()) return;
  attached_ = true;
  if (graphics13h_) {
    control_.EnterGraphics(graphics_ == TermGraphics::kKitty);
    painter_->Reset();
    repaint_ = true;
  }
}

void TerminalFrontend::Detach() {
  std::lock_guard lock(session_->Text().OutputMutex());
  if (!attached_) return;
  attached_ = false;
  control_.LeaveGraphics();
  control_.SetCooked();
}

void TerminalFrontend::Suspend() {
  Detach();
  control_.SuspendSelf();
  signals_.continued = false;  // this very return
  signals_.suspend = false;
  Attach();
}

void TerminalFrontend::Finish() {
  {
    StdoutText& text = session_->Text();
    std::lock_guard lock(text.OutputMutex());
    if (graphics13h_) {
      graphics13h_ = false;
      control_.LeaveGraphics();
      text.Release();
    }
    attached_ = false;
  }
  session_->Text().ResetColours();
  control_.Close();  // cooked mode and the prompt on a fresh line
  textForRestore = nullptr;
  if (session_->Opts().bench && presented_ > 0) {
    std::fprintf(stderr, "tavorin: terminal: %llu pictures (%s), %.1f KB per picture\n",
                 static_cast<unsigned long long>(presented_), TermGraphicsName(graphics_),
                 static_cast<double>(presentedBytes_) / static_cast<double>(presented_) / 1024.0);
  }
}

}  // namespace

std::unique_ptr<Frontend> MakeTerminalFrontend(Session& session, std::string& why) {
  if (!::isatty(STDOUT_FILENO)) {
    why = "standard output is not a terminal";
    return nullptr;
  }
  if (!::isatty(STDIN_FILENO)) {
    why = "standard input is not a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) {
    why = "the terminal (TERM=dumb) cannot place the cursor or show colours";
    return nullptr;
  }
  termios settings{};
  if (::tcgetattr(STDIN_FILENO, &settings) != 0) {
    why = "standard input's terminal settings cannot be read";
    return nullptr;
  }
  TermGraphics graphics =
      ChooseTermGraphics(session.Opts().termGraphics, [](const char* name) { return std::getenv(name); });
  return std::make_unique<TerminalFrontend>(graphics);
}

}  // namespace host
