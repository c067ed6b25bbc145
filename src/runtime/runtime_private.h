// What the runtime's own files share with each other and nobody else: the
// standard files' open state, unchecked text output and the console's reset.
// Not part of the program's interface.
#pragma once

#include <string_view>

namespace rt::detail {

// One text output to standard output: the I/O result gates it, a failure sets
// it, the screen shows what was written. The break check after it is
// left to the caller so that the break's own "^C" cannot start another one.
void OutputText(std::string_view bytes);

// Standard input and output: open from power-on, closed by the termination.
void OpenStandardFiles();
void CloseStandardFiles();

// The console back to its start-up state: the whole screen its window.
void ResetConsole();
// Tells the text device the attribute if TextAttr was changed behind its back.
void SyncAttribute();

}  // namespace rt::detail
