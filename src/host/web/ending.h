// The sentence the page shows when the program has ended: how it ended, in
// the runtime's terms or the program's own last line, and where that went.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sinks.h"

namespace host::web {

// The last line the program wrote to its text stream: the words of its
// report. The stream tells them in order; the screen cannot once mode 13h's
// 40 columns have laid them out in text memory.
class LastLine : public platform::TextSink {
 public:
  platform::WriteResult Write(std::string_view bytes) override;
  void SetAttribute(uint8_t) override {}
  void MoveCursor(int fromColumn, int fromRow, int toColumn, int toRow) override;
  void ClearLineEnd() override;
  void ClearScreen() override;

  // The line being written if it holds anything but blanks, else the last
  // one finished that did; without trailing blanks, characters outside ASCII
  // as '?'; empty when there is none.
  std::string Text() const;

 private:
  void EndLine();

  std::string line_, last_;
  std::size_t column_ = 0;
};

// exitCode as RunProgram returned it; the runtime's error address says
// whether it was a run-time error. lastLine: the last line the program wrote
// (its report, when it made one). inGraphics: mode 13h was still set, so the
// report went to a text screen nobody sees.
std::string EndingLine(int exitCode, std::string_view lastLine, bool inGraphics);

}  // namespace host::web
