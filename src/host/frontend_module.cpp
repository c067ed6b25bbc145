// The entry points of the tavorin-frontends module: the window and terminal
// frontends for the program's loader (frontend_loader.cpp). Not in the program.
#include <memory>
#include <string>

#include "host/frontend.h"
#include "host/frontend_module.h"

extern "C" {

host::Frontend* TavorinMakeWindowFrontend(host::Session& session, std::string& why) {
#if defined(TAVORIN_HAVE_WINDOW)
  return host::MakeWindowFrontend(session, why).release();
#else
  (void)session;
  why = "this build has no window";
  return nullptr;
#endif
}

host::Frontend* TavorinMakeTerminalFrontend(host::Session& session, std::string& why) {
#if defined(TAVORIN_HAVE_TERMINAL)
  return host::MakeTerminalFrontend(session, why).release();
#else
  (void)session;
  why = "this build has no terminal frontend";
  return nullptr;
#endif
}
}
