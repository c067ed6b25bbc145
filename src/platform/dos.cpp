// DOS as far as the program meets it: the interrupt vector table, the break
// and critical-error defaults, writes to standard output that fail into
// INT 24h, and what COMMAND.COM left on the screen. Program loading and exit
// belong to the runtime and the host.
#include <array>

#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform {

namespace {

constexpr uint8_t kVideoVector = 0x10;
constexpr uint8_t kBreakVector = 0x23;
constexpr uint8_t kCriticalErrorVector = 0x24;
// The command line the program was started from, as the prompt echoed it.
constexpr std::string_view kPromptLine = "C:\\>TAVORIN\r\n";

// INT 24h, AH: bit 7 not a disk, bits 5-3 Ignore, Retry and Fail allowed, bit 0 a write.
constexpr uint8_t kDeviceWriteError = 0x80 | 0x38 | 0x01;
enum CriticalAction : uint8_t { kIgnore = 0, kRetry = 1, kBreak = 2, kFail = 3 };

std::array<InterruptHandler, 256> vectors{};
bool inCriticalError = false;  // a handler is running: its own writes must not re-enter it

void BreakDefault(Registers&) {}  // DOS's own answer to a break before a program has one
void CriticalErrorDefault(Registers& regs) { SetLo(regs.ax, kFail); }

// Lowers the flag however the handler leaves: a break ends the program by
// throwing through here.
class CriticalErrorScope {
 public:
  CriticalErrorScope() { inCriticalError = true; }
  ~CriticalErrorScope() { inCriticalError = false; }
  CriticalErrorScope(const CriticalErrorScope&) = delete;
  CriticalErrorScope& operator=(const CriticalErrorScope&) = delete;
};

uint8_t AskCriticalErrorHandler(uint8_t code) {
  Registers regs;
  regs.ax = Word(kDeviceWriteError, 0);
  regs.di = code;
  CriticalErrorScope scope;
  Interrupt(kCriticalErrorVector, regs);
  return Lo(regs.ax);
}

// The console device's screen side: each character through the video BIOS
// teletype, on the active page.
void EchoOnScreen(std::string_view bytes) {
  for (char c : bytes) {
    Registers regs;
    regs.ax = Word(0x0E, static_cast<uint8_t>(c));
    regs.bx = Word(BiosDataByte(internal::kBdaActivePage), 0);
    Interrupt(kVideoVector, regs);
  }
}

}  // namespace

namespace internal {

void ResetVectors() { vectors.fill(nullptr); }

void InstallDosDefaults() {
  vectors[kBreakVector] = BreakDefault;
  vectors[kCriticalErrorVector] = CriticalErrorDefault;
}

void ResetDos() { inCriticalError = false; }

void ShowDosPrompt() { EchoOnScreen(kPromptLine); }

}  // namespace internal

void Interrupt(uint8_t n, Registers& regs) {
  if (InterruptHandler handler = vectors[n]) handler(regs);
}

InterruptHandler GetVector(uint8_t n) { return vectors[n]; }
void SetVector(uint8_t n, InterruptHandler handler) { vectors[n] = handler; }

WriteResult DosWriteStdout(std::string_view bytes) {
  const WriteResult result = DosWriteStdoutStream(bytes);
  if (result.ok) EchoOnScreen(bytes);
  return result;
}

WriteResult DosWriteStdoutStream(std::string_view bytes) {
  for (;;) {
    TextSink* text = internal::Text();  // the handler may have changed it
    if (text == nullptr) return {};
    const WriteResult result = text->Write(bytes);
    if (result.ok) return {};
    // The handler's own text goes nowhere when the device fails again.
    if (inCriticalError) return {};
    switch (AskCriticalErrorHandler(result.criticalCode)) {
      case kIgnore:
        return {};
      case kRetry:
        continue;
      case kBreak: {
        Registers regs;
        Interrupt(kBreakVector, regs);
        return {false, result.criticalCode};
      }
      default:  // Fail, and any answer DOS does not know
        return {false, result.criticalCode};
    }
  }
}

}  // namespace platform
