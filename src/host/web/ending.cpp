// How the program ended: a run-time error from the runtime's exit code and
// error address, with the program's own text for it; any other end in the
// words of the last line it wrote ("user break", a machine it cannot use).
#include "host/web/ending.h"

#include "console/exit_report.h"
#include "console/format.h"
#include "runtime/system.h"

namespace host::web {

namespace {
constexpr int kUserBreak = 255;  // a break reports itself, whatever address is left
}

std::string LastTextLine(const platform::TextScreen& screen) {
  for (int row = screen.rows - 1; row >= 0; --row) {
    std::string line;
    for (int column = 0; column < screen.columns; ++column) {
      const auto c =
          static_cast<uint8_t>(screen.cells[static_cast<std::size_t>(row * screen.columns + column)]);
      // NUL and FFh show as blanks, as a space does.
      line += c == 0 || c == 0xFF ? ' ' : (c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) return line;
  }
  return {};
}

std::string EndingLine(int exitCode, std::string_view lastLine, bool inGraphics) {
  constexpr std::string_view kAgain = " Reload the page to run it again.";
  const std::string code = std::to_string(exitCode);
  if (exitCode == 0) return "The program ended normally (exit code 0)." + std::string(kAgain);

  std::string line;
  if (rt::ErrorAddress != 0 && exitCode != kUserBreak) {
    const rt::ShortString message = ErrorMessage(static_cast<int16_t>(exitCode));
    line = "The program ended with run-time error " + code + " at " + HexPointer(rt::ErrorAddress).Str() +
           ", " + message.Str() + " (exit code " + code + ").";
  } else if (!lastLine.empty()) {
    line = "The program ended with exit code " + code + ", its last line reading \"" + std::string(lastLine) +
           "\".";
  } else {
    line = "The program ended with exit code " + code + ".";
  }
  // As on the PC: text is written to text memory, which mode 13h does not show.
  if (inGraphics) line += " Its report went to the text screen, which mode 13h does not show.";
  return line + std::string(kAgain);
}

}  // namespace host::web
