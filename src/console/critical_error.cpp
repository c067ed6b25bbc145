// The INT 24h handler: describes the failure over the cursor's row, beeps until
// I, R, B or F is typed and returns that action to DOS. It calls no DOS service.
#include "console/critical_error.h"

#include "console/format.h"
#include "console/services.h"
#include "console/tone.h"
#include "runtime/system.h"

namespace {
constexpr uint8_t kDeviceErrorBit = 0x80;  // AH: not a disk, or a bad FAT image
constexpr uint8_t kWriteBit = 0x01;        // AH: the failed operation wrote

constexpr uint8_t kIgnore = 0;
constexpr uint8_t kRetry = 1;
constexpr uint8_t kBreak = 2;
constexpr uint8_t kFail = 3;
constexpr uint8_t kRejected = 0xFF;

constexpr uint16_t kDeviceWriteFault = 160;
constexpr uint16_t kDeviceReadFault = 161;

constexpr char kBackspace = 8;

uint8_t ActionFor(char answer) {
  switch (answer) {
    case 'I':
      return kIgnore;
    case 'R':
      return kRetry;
    case 'B':
      return kBreak;
    case 'F':
      return kFail;
    default:
      return kRejected;
  }
}
}  // namespace

rt::ShortString CriticalErrorText(uint8_t code) {
  switch (code) {
    case 0:
      return "disk write protected";
    case 1:
      return "unknown unit";
    case 2:
      return "drive not ready";
    case 3:
      return "unknown command";
    case 4:
      return "data error";
    case 5:
      return "bad request structure";
    case 6:
      return "seek error";
    case 7:
      return "unknown media type";
    case 8:
      return "sector not found";
    case 9:
      return "printer out of paper";
    case 10:
      return "write fault";
    case 11:
      return "read fault";
    case 12:
      return "general failure";
    case 15:
      return "invalid disk change";
    default:
      return rt::ShortString("unknown error ") + NumberText(code, 0);
  }
}

// DOS's registers are the caller's own here: only AX, the answer, changes.
void CriticalErrorHandler(platform::Registers& regs) {
  const uint8_t ah = platform::Hi(regs.ax);
  const bool deviceError = (ah & kDeviceErrorBit) != 0;
  const bool writeFailed = (ah & kWriteBit) != 0;
  const uint8_t drive = platform::Lo(regs.ax);
  const uint8_t code = platform::Lo(regs.di);

  const uint8_t column = CursorColumn();
  const uint8_t row = CursorRow();

  // The carriage return puts the dialogue over the cursor's row from its start.
  if (deviceError) {
    rt::Write("\rdevice error :");
  } else {
    rt::ShortString header("\rdisk error at drive ");
    header += static_cast<char>('A' + drive);
    header += ": ";
    rt::Write(header);
  }
  rt::Write(CriticalErrorText(code));
  rt::Write(" !   I)gnore R)etry B)reak ?  ");
  ConsoleServices.ClearLineEnd();
  // Only a display: the cursor stands on it, Enter does not choose it.
  rt::ShortString shown("R");
  shown += kBackspace;
  rt::Write(shown);

  char answer = 0;
  uint8_t action = kRejected;
  while (action == kRejected) {
    Beep();
    answer = rt::UpCase(static_cast<char>(ConsoleServices.GetKey()));
    action = ActionFor(answer);
  }
  rt::Write(answer);

  PlaceCursor(column, row);
  if (action != kRetry) rt::ExitCode = writeFailed ? kDeviceWriteFault : kDeviceReadFault;
  regs.ax = platform::Word(0, action);
}
