// Terminal modes and their restoration. The state lives at file scope, in
// atomics, because the crash handlers must reach it without locks; every
// path back to the shell goes through RestoreNow, which does its work once.
#include "host/terminal/terminal_control.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

namespace host {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kCrashCount = static_cast<int>(sizeof kCrashSignals / sizeof kCrashSignals[0]);

struct State {
  int inFd = -1;
  int outFd = -1;
  termios saved{};
  std::atomic<bool> open{false};
  std::atomic<bool> raw{false};
  std::atomic<bool> graphics{false};
  std::atomic<bool> kitty{false};
  std::atomic<bool> dirty{false};  // something to give back since the last restore
  std::atomic<int> wakeFd{-1};
  std::atomic<TerminalSignals*> signals{nullptr};
  std::atomic<bool (*)()> lineStart{nullptr};
  bool installed = false;
  struct sigaction oldCrash[kCrashCount] = {};
  struct sigaction oldTstp = {}, oldCont = {}, oldWinch = {};
  std::terminate_handler oldTerminate = nullptr;
};
State g;

// Only write(2): usable in a signal handler.
void RawWrite(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  int stalls = 0;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++stalls < 200) {
      pollfd pfd{fd, POLLOUT, 0};
      ::poll(&pfd, 1, 10);
    } else {
      return;
    }
  }
}

void Wake() {
  int fd = g.wakeFd.load();
  if (fd >= 0) {
    char byte = 1;
    ssize_t ignored = ::write(fd, &byte, 1);
    (void)ignored;
  }
}

void OnCrash(int sig) {
  TerminalControl::RestoreNow();
  // Hand the signal on to whoever had it before (a sanitizer, the default).
  for (int i = 0; i < kCrashCount; ++i) {
    if (kCrashSignals[i] != sig) continue;
    struct sigaction previous = g.oldCrash[i];
    if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    ::sigaction(sig, &previous, nullptr);
  }
  ::raise(sig);  // delivered when this handler returns
}

void OnTerminate() {
  TerminalControl::RestoreNow();
  if (g.oldTerminate != nullptr) g.oldTerminate();
  std::abort();
}

void AtExit() { TerminalControl::RestoreNow(); }

void OnFlagSignal(int sig) {
  int savedErrno = errno;
  if (TerminalSignals* s = g.signals.load()) {
    if (sig == SIGWINCH) s->resized.store(true);
    if (sig == SIGTSTP) s->suspend.store(true);
    if (sig == SIGCONT) s->continued.store(true);
  }
  Wake();
  errno = savedErrno;
}

void Install(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(sig, &sa, old);
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone made the terminal non-blocking; wait until it takes more.
      pollfd pfd{fd, POLLOUT, 0};
      if (::poll(&pfd, 1, 1000) == 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool TerminalControl::Open(int inFd, int outFd, std::string& why) {
  if (g.open.load()) {
    why = "the terminal is in use already";
    return false;
  }
  if (::tcgetattr(inFd, &g.saved) != 0) {
    why = "standard input's terminal settings cannot be read";
    return false;
  }
  g.inFd = inFd;
  g.outFd = outFd;
  g.raw = false;
  g.graphics = false;
  g.dirty = false;
  g.open = true;
  return true;
}

void TerminalControl::Close() {
  RestoreNow();
  RemoveHandlers();
  g.open = false;
}

bool TerminalControl::SetRaw() {
  if (!g.open.load()) return false;
  termios t = g.saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | PARMRK);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(g.inFd, TCSANOW, &t) != 0) return false;
  g.raw = true;
  g.dirty = true;
  return true;
}

void TerminalControl::SetCooked() {
  if (g.raw.exchange(false)) ::tcsetattr(g.inFd, TCSANOW, &g.saved);
}

bool TerminalControl::Raw() const { return g.raw.load(); }

void TerminalControl::EnterGraphics(bool kitty) {
  if (g.graphics.load()) return;
  g.kitty = kitty;
  g.graphics = true;
  g.dirty = true;
  RawWrite(g.outFd, kEnterGraphics);
}

void TerminalControl::LeaveGraphics() {
  if (!g.graphics.exchange(false)) return;
  if (g.kitty.load()) RawWrite(g.outFd, kKittyDeleteImages);
  RawWrite(g.outFd, kLeaveGraphics);
}

bool TerminalControl::InGraphics() const { return g.graphics.load(); }

void TerminalControl::InstallHandlers(int wakeFd, TerminalSignals* signals, bool (*lineStart)()) {
  g.wakeFd = wakeFd;
  g.signals = signals;
  g.lineStart = lineStart;
  if (g.installed) return;
  g.installed = true;
  for (int i = 0; i < kCrashCount; ++i) {
    struct sigaction sa = {};
    sa.sa_handler = OnCrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    ::sigaction(kCrashSignals[i], &sa, &g.oldCrash[i]);
  }
  Install(SIGTSTP, OnFlagSignal, &g.oldTstp);
  Install(SIGCONT, OnFlagSignal, &g.oldCont);
  Install(SIGWINCH, OnFlagSignal, &g.oldWinch);
  g.oldTerminate = std::set_terminate(OnTerminate);
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    atExitRegistered = true;
    std::atexit(AtExit);
  }
}

void TerminalControl::RemoveHandlers() {
  g.wakeFd = -1;
  g.signals = nullptr;
  if (!g.installed) return;
  g.installed = false;
  for (int i = 0; i < kCrashCount; ++i) ::sigaction(kCrashSignals[i], &g.oldCrash[i], nullptr);
  ::sigaction(SIGTSTP, &g.oldTstp, nullptr);
  ::sigaction(SIGCONT, &g.oldCont, nullptr);
  ::sigaction(SIGWINCH, &g.oldWinch, nullptr);
  std::set_terminate(g.oldTerminate);
}

void TerminalControl::RestoreNow() {
  if (!g.open.load() || !g.dirty.exchange(false)) return;
  if (g.graphics.exchange(false)) {
    if (g.kitty.load()) RawWrite(g.outFd, kKittyDeleteImages);
    RawWrite(g.outFd, kLeaveGraphics);
  }
  if (g.raw.exchange(false)) ::tcsetattr(g.inFd, TCSANOW, &g.saved);
  // Leaving the alternate screen brings back the colours the text had then;
  // the shell gets its own.
  RawWrite(g.outFd, "\x1b[0m");
  // The shell's prompt goes on a line of its own.
  bool (*lineStart)() = g.lineStart.load();
  if (lineStart != nullptr && !lineStart()) RawWrite(g.outFd, "\r\n");
}

void TerminalControl::SuspendSelf() {
  struct sigaction ours = {};
  ::sigaction(SIGTSTP, nullptr, &ours);
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigset_t before;
  ::pthread_sigmask(SIG_UNBLOCK, &set, &before);
  ::raise(SIGTSTP);  // the whole process stops here until SIGCONT
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
}

bool TerminalControl::Foreground() const { return ::tcgetpgrp(g.outFd) == ::getpgrp(); }

}  // namespace host
