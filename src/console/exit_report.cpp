// The error module: its link of the exit chain, the coloured report of an
// abnormal end and the message table. The runtime writes its own line after it.
#include "console/exit_report.h"

#include "console/critical_error.h"
#include "console/format.h"
#include "console/services.h"
#include "console/tone.h"

// Puts this module's exit handler and the INT 24h handler in place at start-up, keeping what stood
// there before in two globals, and undoes both when the program ends. At exit the chain is
// relinked first, then a non-zero exit code is reported and followed by a short pause, and the
// interrupt vector goes back last. The report's wording depends on the exit code and on whether an
// error address was left. The INT 24h handler feeds this path too, since any answer but retry sets
// the exit code to 160 or 161.
rt::ExitHandler SavedExitHandler = nullptr;
platform::InterruptHandler SavedCriticalVector = nullptr;

namespace {
constexpr uint8_t kCriticalErrorVector = 0x24;

constexpr uint16_t kStackOverflow = 202;
constexpr uint16_t kUserBreak = 255;

constexpr uint8_t kReportBackground = 0;  // black
constexpr uint8_t kReportText = 12;       // light red
constexpr uint8_t kReportEnd = 14;        // yellow

constexpr uint16_t kReportPauseMs = 50;
}  // namespace

// Call once per run: a second call would save this module's own two handlers as the earlier ones,
// and the real ones would be lost.
void InitErrorHandling() {
  SavedExitHandler = rt::ExitChain;
  rt::ExitChain = ErrorExitHandler;
  SavedCriticalVector = rt::GetIntVec(kCriticalErrorVector);
  rt::SetIntVec(kCriticalErrorVector, CriticalErrorHandler);
}

// Forgets the saved handlers without touching the exit chain or the vector; ErrorExitHandler then
// leaves both as it finds them.
void ResetErrorHandling() {
  SavedExitHandler = nullptr;
  SavedCriticalVector = nullptr;
}

void ErrorExitHandler() {
  ToneOff();
  if (SavedExitHandler != nullptr) {
    // Relinked before anything is written, so an error during the report finds the earlier handler
    // in the chain, not this one again.
    rt::ExitChain = SavedExitHandler;
    SavedExitHandler = nullptr;
  }
  if (rt::ExitCode != 0) {
    WriteExitReport();
    // Even when the report was skipped (stack overflow).
    ConsoleServices.Delay(kReportPauseMs);
  }
  if (SavedCriticalVector != nullptr) rt::SetIntVec(kCriticalErrorVector, SavedCriticalVector);
}

void WriteExitReport() {
  // Ahead of the early return, so a tone stops even when nothing is printed.
  ToneOff();
  // After a stack overflow there is no room to write anything.
  if (rt::ExitCode == 0 || rt::ExitCode == kStackOverflow) return;
  SetBackground(kReportBackground);
  SetForeground(kReportText);
  WriteReportText();
  // The foreground stays yellow after the return, for whatever is written next.
  SetForeground(kReportEnd);
  rt::Write(' ');
  rt::WriteLn();
}

// Code 200 with an address gives "Runtime error 200 at", the address and "division by zero"; with
// address 0 it gives "program end with errorlevel 200".
void WriteReportText() {
  if (rt::ExitCode == 0) return;
  // A break is a break whatever address is left behind.
  if (rt::ExitCode == kUserBreak) {
    rt::Write("user break");
  } else if (rt::ErrorAddress == 0) {
    rt::Write(rt::ShortString("program end with errorlevel ") + NumberText(rt::ExitCode, 0));
  } else {
    rt::Write(rt::ShortString("Runtime error ") + NumberText(rt::ExitCode, 3) + " at " +
              HexPointer(rt::ErrorAddress) + ", " + ErrorMessage(static_cast<int16_t>(rt::ExitCode)));
  }
}

// Only the table speaks: unlisted codes, negative ones too, are "unknown error".
rt::ShortString ErrorMessage(int16_t code) {
  switch (code) {
    case 0:
      return "";
    case 1:
      return "wrong dos call";
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many files open";
    case 5:
      return "file access denied";
    case 6:
      return "invalid file handle";
    case 12:
      return "invalid file access mode";
    case 15:
      return "wrong drive";
    case 100:
      return "disk read error";
    case 101:
      return "disk write error";
    case 102:
      return "file not assigned";
    case 103:
    case 104:
    case 105:
      return "file not open";
    case 106:
      return "invalid numeric format";
    case 150:
      return "disk is write protected";
    case 151:
      return "drive unknown";
    case 152:
      return "drive not ready";
    case 160:
      return "device write fault";
    case 161:
      return "device read fault";
    case 162:
      return "hardware failure";
    case 200:
      return "division by zero";
    case 201:
      return "out of range";
    case 202:
      return "stack overflow";
    case 203:
      return "heap overflow";
    case 204:
      return "inv. pointer operation";
    case 205:
      return "float overflow";
    case 206:
      return "float underflow";
    case 207:
      return "inv. float operation";
    case 210:
      return "object not initialized";
    case 211:
      return "call to abstract method";
    case 215:
      return "arithmetic overflow";
    case 216:
      return "general protection fault";
    case 217:
      return "out of memory";
    case 220:
      return "program end";
    case 221:
      return "pointer = nil";
    case 222:
      return "object pointer = nil";
    case 223:
      return "wrong object type";
    case 224:
      return "no type defined";
    case 225:
      return "fatal error";
    case 230:
      return "no graphic active";
    case 231:
      return "fatal graphic error";
    case 255:
      return "user break";
    default:
      return "unknown error";
  }
}
