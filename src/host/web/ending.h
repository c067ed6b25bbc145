// The sentence the page shows when the program has ended: how it ended, in
// the runtime's terms or the program's own last line, and where that went.
#pragma once

#include <string>
#include <string_view>

#include "platform/sinks.h"

namespace host::web {

// The last row of the text screen that holds anything but blanks, without
// its trailing blanks (characters outside ASCII as '?'); empty when none.
// Text memory holds it whether or not a text mode shows.
std::string LastTextLine(const platform::TextScreen& screen);

// exitCode as RunProgram returned it; the runtime's error address says
// whether it was a run-time error. lastLine: the last line the program wrote
// (its report, when it made one). inGraphics: mode 13h was still set, so the
// report went to a text screen nobody sees.
std::string EndingLine(int exitCode, std::string_view lastLine, bool inGraphics);

}  // namespace host::web
