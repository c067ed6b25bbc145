// A thread that takes SIGINT, SIGTERM and SIGHUP with sigwait and turns each
// into a break, so no code runs inside a signal handler.
#include "host/signals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace host {

namespace {
// exit() may find the watcher still running (a library ending the process,
// as Xlib does when its display goes away); that must not abort the exit.
struct Watcher {
  std::thread thread;
  ~Watcher() {
    if (thread.joinable()) thread.detach();
  }
} watcher;
pthread_t watcherHandle;
constexpr int kStopSignal = SIGUSR2;

sigset_t WatchedSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, kStopSignal);
  return set;
}
}  // namespace

void StartSignalWatch(HostKeyboard& keys) {
  signal(SIGPIPE, SIG_IGN);
  // A file grown past the size limit (ulimit -f) is a failing write, EFBIG,
  // as a full disk is, not a death that leaves a recording unfinished.
  signal(SIGXFSZ, SIG_IGN);
  sigset_t set = WatchedSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  watcher.thread = std::thread([&keys, set] {
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      if (sig == kStopSignal) return;
      keys.PushEndingBreak();
    }
  });
  watcherHandle = watcher.thread.native_handle();
}

void StopSignalWatch() {
  if (!watcher.thread.joinable()) return;
  pthread_kill(watcherHandle, kStopSignal);
  watcher.thread.join();
}

}  // namespace host
