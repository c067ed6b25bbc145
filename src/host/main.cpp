// tavorin: parses the command line, chooses a frontend and runs the program;
// the process exits with the program's exit code.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "host/frontend.h"
#include "host/options.h"
#include "host/recorders/recorders.h"
#include "host/session.h"
#include "host/signals.h"

namespace {

// A closed standard descriptor would be the next file or socket opened (a
// recording, the X connection) and take the text meant for it: each is
// opened on /dev/null first. Run before the static initialisers of this
// program (none opens a descriptor that stays; the libraries' own only map
// themselves) so that nothing can come before it.
__attribute__((constructor(101))) void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, since the lower ones are open.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened == fd) continue;
    if (opened >= 0) ::close(opened);
    // Without /dev/null (a bare chroot) no run can be safe; say so where
    // the message can go.
    static constexpr char kMessage[] =
        "tavorin: a standard descriptor is closed and /dev/null cannot be opened\n";
    ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)ignored;
    ::_exit(2);
  }
}

void Say(const char* what) {
  std::fputs("tavorin: ", stderr);
  std::fputs(what, stderr);
  std::fputs("\n", stderr);
}

// Ends the watch on every way out of Run, a thrown one too.
struct SignalWatch {
  ~SignalWatch() { host::StopSignalWatch(); }
};

int Run(int argc, char** argv) {
  using namespace host;
  ParseResult parsed = ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const Options& options = *parsed.options;

  if (std::string refusal = CheckRecorderRequests(options); !refusal.empty()) {
    std::fprintf(stderr, "tavorin: %s\n", refusal.c_str());
    return 2;
  }

  // Signals are blocked before any thread starts, so only the watcher takes them.
  Session session(options);
  std::string why;
  if (!StartSignalWatch(session.Keys(), why)) {
    Say(why.c_str());
    return kOutputFailedExitCode;
  }
  const SignalWatch watch;

  std::string refusal;
  std::unique_ptr<Frontend> frontend = ChooseFrontend(options.frontend, session, refusal);
  if (!frontend) {
    std::fprintf(stderr, "tavorin: %s\n", refusal.c_str());
    return 2;
  }
  session.UseRealClock(options.frontend != FrontendKind::kHeadless);
  return frontend->Run(session);
}

}  // namespace

// A host that cannot have memory or a thread ends the run with one line and
// the exit code of an output that failed; the recorders have completed or
// removed their files on the way (Session::RunProgram).
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    Say("out of memory");
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::resource_unavailable_try_again) {
      Say("cannot start a thread: out of memory or of threads");
    } else {
      Say(e.what());
    }
  } catch (const std::exception& e) {
    Say(e.what());
  }
  return host::kOutputFailedExitCode;
}
