// A thread that takes the break signals through a signalfd and turns each
// into a break, so no code runs inside a signal handler. It is stopped
// through an eventfd of its own: a stop that no signal from outside can fake.
#include "host/signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

constexpr int kBreakSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR};
// A poll loop needs little; the default (the stack limit, often 8 MB) would be
// address space a tight limit (ulimit -v) cannot spare.
constexpr std::size_t kWatcherStackBytes = 256 * 1024;

struct Watch {
  HostKeyboard* keys = nullptr;
  int signalFd = -1;
  int stopFd = -1;
  pthread_t thread{};
  bool running = false;
} watch;

void CloseDescriptors() {
  if (watch.signalFd >= 0) ::close(watch.signalFd);
  if (watch.stopFd >= 0) ::close(watch.stopFd);
  watch.signalFd = watch.stopFd = -1;
}

void* WatchLoop(void*) {
  for (;;) {
    pollfd fds[2] = {{watch.signalFd, POLLIN, 0}, {watch.stopFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return nullptr;
    }
    if (fds[1].revents != 0) return nullptr;
    if ((fds[0].revents & POLLIN) == 0) continue;
    signalfd_siginfo taken[8];
    // A storm of signals is one break; the queue is emptied each turn.
    if (::read(watch.signalFd, taken, sizeof taken) > 0) watch.keys->PushEndingBreak();
  }
}

}  // namespace

sigset_t BreakSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kBreakSignals) sigaddset(&set, sig);
  return set;
}

bool StartSignalWatch(HostKeyboard& keys, std::string& why) {
  if (watch.running) return true;
  ::signal(SIGPIPE, SIG_IGN);
  // A file grown past the size limit (ulimit -f) is a failing write, EFBIG,
  // as a full disk is, not a death that leaves a recording unfinished.
  ::signal(SIGXFSZ, SIG_IGN);
  const sigset_t set = BreakSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  watch.keys = &keys;
  watch.signalFd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  watch.stopFd = ::eventfd(0, EFD_CLOEXEC);
  if (watch.signalFd < 0 || watch.stopFd < 0) {
    why = std::string("cannot watch for signals: ") + std::strerror(errno);
    CloseDescriptors();
    return false;
  }
  pthread_attr_t attr;
  int rc = ::pthread_attr_init(&attr);
  if (rc == 0) {
    ::pthread_attr_setstacksize(&attr, kWatcherStackBytes);
    rc = ::pthread_create(&watch.thread, &attr, WatchLoop, nullptr);
    ::pthread_attr_destroy(&attr);
  }
  if (rc != 0) {
    why = std::string("cannot start the signal watcher's thread: ") +
          (rc == EAGAIN || rc == ENOMEM ? "out of memory or of threads" : std::strerror(rc));
    CloseDescriptors();
    return false;
  }
  watch.running = true;
  return true;
}

void StopSignalWatch() {
  if (!watch.running) return;
  const uint64_t one = 1;
  ssize_t ignored = ::write(watch.stopFd, &one, sizeof one);
  (void)ignored;
  ::pthread_join(watch.thread, nullptr);
  watch.running = false;
  CloseDescriptors();
}

}  // namespace host
