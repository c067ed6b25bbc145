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

std::string Trimmed(const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1); }

}  // namespace

platform::WriteResult LastLine::Write(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\r') {
      column_ = 0;
    } else if (c == '\n') {
      EndLine();
    } else if (c == '\b') {
      column_ -= column_ > 0 ? 1 : 0;
    } else if (c != '\a') {  // the bell only sounds
      if (line_.size() <= column_) line_.resize(column_ + 1, ' ');
      const bool blank = c == 0 || c == '\t' || c == 0xFF;
      line_[column_++] = c >= 0x20 && c < 0x7F ? ch : (blank ? ' ' : '?');
    }
  }
  return {};
}

void LastLine::MoveCursor(int, int fromRow, int toColumn, int toRow) {
  if (toRow != fromRow) EndLine();
  column_ = toColumn > 0 ? static_cast<std::size_t>(toColumn - 1) : 0;
}

void LastLine::ClearLineEnd() {
  if (line_.size() > column_) line_.resize(column_);
}

void LastLine::ClearScreen() {
  line_.clear();
  last_.clear();
  column_ = 0;
}

void LastLine::EndLine() {
  if (!Trimmed(line_).empty()) last_ = Trimmed(line_);
  line_.clear();
  column_ = 0;
}

std::string LastLine::Text() const {
  const std::string current = Trimmed(line_);
  return current.empty() ? last_ : current;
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
