// tavorin: parses the command line, chooses a frontend and runs the program;
// the process exits with the program's exit code.
#include <cstdio>
#include <memory>
#include <string>

#include "host/frontend.h"
#include "host/options.h"
#include "host/recorders/recorders.h"
#include "host/session.h"
#include "host/signals.h"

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

  std::string refusal;
  std::unique_ptr<Frontend> frontend = ChooseFrontend(options.frontend, session, refusal);
  if (!frontend) {
    std::fprintf(stderr, "tavorin: %s\n", refusal.c_str());
    StopSignalWatch();
    return 2;
  }
  session.UseRealClock(options.frontend != FrontendKind::kHeadless);
  int code = frontend->Run(session);
  StopSignalWatch();
  return code;
}
