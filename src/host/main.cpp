// tavorin: parses the command line, chooses a frontend and runs the program;
// the process exits with the program's exit code.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "host/frontend.h"
#include "host/options.h"
#include "host/recorders/recorders.h"
#include "host/session.h"
#include "host/signals.h"

namespace host {
#ifndef TAVORIN_HAVE_WINDOW
std::unique_ptr<Frontend> MakeWindowFrontend(Session&, std::string& why) {
  why = "this build has no window";
  return nullptr;
}
#endif
#ifndef TAVORIN_HAVE_TERMINAL
std::unique_ptr<Frontend> MakeTerminalFrontend(Session&, std::string& why) {
  why = "this build has no terminal frontend";
  return nullptr;
}
#endif
}  // namespace host

int main(int argc, char** argv) {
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
  StartSignalWatch(session.Keys());

  std::string why;
  std::unique_ptr<Frontend> frontend;
  FrontendKind kind = options.frontend;
  switch (kind) {
    case FrontendKind::kHeadless:
      frontend = MakeHeadlessFrontend(why);
      break;
    case FrontendKind::kWindow:
      frontend = MakeWindowFrontend(session, why);
      if (!frontend) {
        std::fprintf(stderr, "tavorin: --frontend window: %s\n", why.c_str());
        StopSignalWatch();
        return 2;
      }
      break;
    case FrontendKind::kTerminal:
      frontend = MakeTerminalFrontend(session, why);
      if (!frontend) {
        std::fprintf(stderr, "tavorin: --frontend terminal: %s\n", why.c_str());
        StopSignalWatch();
        return 2;
      }
      break;
    case FrontendKind::kAuto:
      frontend = MakeWindowFrontend(session, why);
      if (!frontend && isatty(STDOUT_FILENO)) frontend = MakeTerminalFrontend(session, why);
      if (!frontend) {
        std::fprintf(stderr,
                     "tavorin: no display can be opened and standard output is not a terminal; "
                     "for a run without either, use --headless --frames N\n");
        StopSignalWatch();
        return 2;
      }
      break;
  }
  session.UseRealClock(kind != FrontendKind::kHeadless);
  int code = frontend->Run(session);
  StopSignalWatch();
  return code;
}
