// Text output to standard output and the I/O result: each write statement is
// one DOS write to the text stream and the same text on the screen, gated by
// the I/O result and followed by the break check. The screen side, the
// cursor and the keys live in console.cpp.
#include <algorithm>
#include <string>

#include "platform/machine.h"
#include "runtime/console.h"
#include "runtime/runtime_private.h"
#include "runtime/system.h"

namespace rt {

namespace {

uint16_t ioResult = 0;
bool standardOutputOpen = true;

constexpr uint16_t kCriticalErrorBase = 150;
constexpr int kMaxFieldWidth = 32767;

void WriteStatement(std::string_view bytes) {
  if (!standardOutputOpen || ioResult != 0) return;
  detail::OutputText(bytes);
  BreakCheck();
}

}  // namespace

namespace detail {

void OutputText(std::string_view bytes) {
  if (!standardOutputOpen || ioResult != 0 || bytes.empty()) return;
  SyncAttribute();
  // The stream first: a failing write that the user answers (the dialogue
  // over the cursor's row) decides whether the text reaches the screen.
  const platform::WriteResult result = platform::DosWriteStdoutStream(bytes);
  if (!result.ok) {
    ioResult = static_cast<uint16_t>(kCriticalErrorBase + result.criticalCode);
    return;  // nothing reached the screen
  }
  ConsoleTextWritten(bytes.data(), bytes.size());
}

void OpenStandardFiles() { standardOutputOpen = true; }
void CloseStandardFiles() { standardOutputOpen = false; }

}  // namespace detail

void Write(std::string_view text) { WriteStatement(text); }
void Write(const ShortString& text) { WriteStatement(text.View()); }
void Write(const char* text) { WriteStatement(text); }
void Write(char c) { WriteStatement(std::string_view(&c, 1)); }

void WriteInt(int32_t value, int width) {
  std::string text = std::to_string(value);
  // A field width is a 16-bit integer; a larger one is held there.
  const std::size_t field = static_cast<std::size_t>(std::clamp(width, 0, kMaxFieldWidth));
  if (field > text.size()) text.insert(0, field - text.size(), ' ');
  WriteStatement(text);
}

void WriteLn() { WriteStatement("\r\n"); }

uint16_t IOResult() {
  const uint16_t value = ioResult;
  ioResult = 0;
  return value;
}

void SetIOResult(uint16_t value) { ioResult = value; }

}  // namespace rt
