// What the program and the tavorin-frontends module agree on: the module's
// file name and its two entry points. Not a plug-in interface for others.
#pragma once

#include <string>

#include "host/frontend.h"

#define TAVORIN_FRONTENDS_MODULE "tavorin-frontends.so"

extern "C" {
// As MakeWindowFrontend and MakeTerminalFrontend; the caller owns the result.
host::Frontend* TavorinMakeWindowFrontend(host::Session& session, std::string& why);
host::Frontend* TavorinMakeTerminalFrontend(host::Session& session, std::string& why);
}
