// The frontends linked into this build, and the choice among them. A build
// without a library (no SDL, no POSIX terminal) leaves that row's maker out
// by its configure switch, and only the page's build (Emscripten) has the
// web frontend; everything else is the same in every build.
#include <string>

#include "host/frontend.h"

namespace host {

namespace {

#if defined(TAVORIN_HAVE_WINDOW)
constexpr MakeFrontendFn kMakeWindow = MakeWindowFrontend;
#else
constexpr MakeFrontendFn kMakeWindow = nullptr;
#endif
#if defined(TAVORIN_HAVE_TERMINAL)
constexpr MakeFrontendFn kMakeTerminal = MakeTerminalFrontend;
#else
constexpr MakeFrontendFn kMakeTerminal = nullptr;
#endif
#if defined(TAVORIN_HAVE_WEB)
constexpr MakeFrontendFn kMakeWeb = MakeWebFrontend;
#else
constexpr MakeFrontendFn kMakeWeb = nullptr;
#endif

// Headless is never the automatic choice: nobody would see the run, and it
// would not end without --frames.
constexpr FrontendRow kFrontends[] = {
    {FrontendKind::kWindow, "window", kMakeWindow, true},
    {FrontendKind::kTerminal, "terminal", kMakeTerminal, true},
    {FrontendKind::kWeb, "web", kMakeWeb, true},
    {FrontendKind::kHeadless, "headless", MakeHeadlessFrontend, false},
};

}  // namespace

std::span<const FrontendRow> Frontends() { return kFrontends; }

std::unique_ptr<Frontend> ChooseFrontend(FrontendKind asked, Session& session, std::string& refusal) {
  std::string why;
  if (asked == FrontendKind::kAuto) {
    // Each row tried says why it cannot run here, in the table's order:
    // "no display can be opened (...), and standard output is not a terminal".
    std::string reasons;
    for (const FrontendRow& row : kFrontends) {
      if (!row.automatic || row.make == nullptr) continue;
      why.clear();
      if (std::unique_ptr<Frontend> frontend = row.make(session, why)) return frontend;
      if (why.empty()) why = std::string("the ") + row.name + " frontend cannot run here";
      reasons += (reasons.empty() ? "" : ", and ") + why;
    }
    refusal = !reasons.empty()
                  ? reasons + "; for a run without a display or a terminal, use --headless --frames N"
                  : "this build has only the headless frontend: use --headless --frames N";
    return nullptr;
  }
  for (const FrontendRow& row : kFrontends) {
    if (row.kind != asked) continue;
    const std::string option = std::string("--frontend ") + row.name + ": ";
    if (row.make == nullptr) {
      refusal = option + "this build has no " + row.name + " frontend";
      return nullptr;
    }
    std::unique_ptr<Frontend> frontend = row.make(session, why);
    if (!frontend) refusal = option + why;
    return frontend;
  }
  refusal = "--frontend: no such frontend";
  return nullptr;
}

}  // namespace host
