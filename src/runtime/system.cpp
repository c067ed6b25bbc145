// The runtime's system services: start-up, the termination sequence with the
// exit chain, run-time errors and their place, heap, random draws, floating
// point, memory helpers and interrupt vectors. Text output is text_output.cpp.
#include "runtime/system.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "runtime/console.h"
#include "runtime/runtime_private.h"

namespace rt {

uint16_t ExitCode = 0;
uint32_t ErrorAddress = 0;
ExitHandler ExitChain = nullptr;
uint32_t RandSeed = 0;
const long double Pi = 3.141592653589793238462643383279502884L;

namespace {

// Halt and RunError leave the program from wherever it stands; this is the
// runtime's non-local exit, caught only by RunProgram and the exit chain.
struct ProgramEnd {};

constexpr uint8_t kDivideVector = 0x00;
constexpr uint8_t kEquipmentInterrupt = 0x11;
constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint8_t kBreakVector = 0x23;
constexpr uint8_t kCriticalVector = 0x24;
constexpr uint8_t kSavedVectorNumbers[] = {0x00, 0x02, 0x1B, 0x21, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
                                           0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75};
constexpr std::size_t kSavedVectorCount = sizeof kSavedVectorNumbers;

constexpr uint16_t kDivisionByZero = 200;
constexpr uint16_t kHeapOverflow = 203;
constexpr uint16_t kInvalidFloatOperation = 207;
constexpr uint16_t kBreakExitCode = 255;
constexpr uint8_t kFailTheCall = 3;           // the critical-error answer "fail"
constexpr uint16_t kCoprocessorBit = 0x0002;  // of the equipment word
constexpr uint8_t kAllocateMemory = 0x48;
constexpr uint16_t kMoreThanThereIs = 0xFFFF;  // paragraphs: 1 MiB
constexpr std::size_t kParagraphBytes = 16;

InterruptHandler savedVectors[kSavedVectorCount] = {};
bool vectorsSaved = false;

// Blocks stay until ResetRuntime or the end of the process, as the program
// never gives one back.
struct Heap {
  std::vector<void*> blocks;
  std::size_t used = 0;
  std::size_t size = 0;  // what DOS had free when the runtime was loaded
  ~Heap() { Release(); }
  void Release() {
    for (void* block : blocks) ::operator delete (block, std::align_val_t{16});
    blocks.clear();
    used = 0;
  }
};
Heap heap;

void DivideHandler(Registers&) { RunErrorAt(kDivisionByZero, CodeAddress(__builtin_return_address(0))); }
void BreakHandler(Registers&) { Halt(kBreakExitCode); }
// Before the error layer takes INT 24h, a failing DOS call simply fails; the
// write then leaves 150 + the DOS code in the I/O result.
void CriticalHandler(Registers& regs) { regs.ax = kFailTheCall; }

bool CoprocessorInstalled() {
  Registers regs;
  platform::Interrupt(kEquipmentInterrupt, regs);
  return (regs.ax & kCoprocessorBit) != 0;
}

// The heap is DOS's largest free block, which DOS names when a request for
// more than there can be fails.
std::size_t DosLargestBlockBytes() {
  Registers regs;
  regs.ax = platform::Word(kAllocateMemory, 0);
  regs.bx = kMoreThanThereIs;
  platform::Interrupt(kDosInterrupt, regs);
  return std::size_t{regs.bx} * kParagraphBytes;
}

void SaveVectors() {
  for (std::size_t i = 0; i < kSavedVectorCount; ++i)
    savedVectors[i] = platform::GetVector(kSavedVectorNumbers[i]);
  vectorsSaved = true;
}

void RestoreVectors() {
  if (!vectorsSaved) return;
  for (std::size_t i = 0; i < kSavedVectorCount; ++i)
    platform::SetVector(kSavedVectorNumbers[i], savedVectors[i]);
  vectorsSaved = false;
}

void StartUp() {
  SaveVectors();
  platform::SetVector(kDivideVector, DivideHandler);
  platform::SetVector(kBreakVector, BreakHandler);
  platform::SetVector(kCriticalVector, CriticalHandler);
  if (!CoprocessorInstalled()) {
    // The console is not bound yet: straight to the DOS device.
    platform::DosWriteStdout("Numeric co-processor required\r\n");
    Halt(kBreakExitCode);
  }
}

std::string HexWordText(uint16_t w) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[w & 15u];
    w = static_cast<uint16_t>(w >> 4);
  }
  return text;
}

// "Runtime error 203 at 0001:0002." - the code in at least three digits.
void WriteRuntimeErrorLine() {
  std::string code = std::to_string(ExitCode);
  if (code.size() < 3) code.insert(0, 3 - code.size(), '0');
  const std::string line = "Runtime error " + code + " at " +
                           HexWordText(static_cast<uint16_t>(ErrorAddress >> 16)) + ":" +
                           HexWordText(static_cast<uint16_t>(ErrorAddress & 0xFFFFu)) + ".\r\n";
  platform::DosWriteStdout(line);
}

void Terminate() {
  while (ExitChain != nullptr) {
    const ExitHandler handler = ExitChain;
    ExitChain = nullptr;
    SetIOResult(0);
    try {
      handler();
    } catch (const ProgramEnd&) {
      // A Halt or run-time error inside a handler only sets the new code;
      // the chain goes on as it stands.
    }
  }
  detail::CloseStandardFiles();
  RestoreVectors();
  if (ErrorAddress != 0) {
    try {
      WriteRuntimeErrorLine();
    } catch (const ProgramEnd&) {
      // A break answered to a failing last write: nothing is left to do.
    }
  }
}

}  // namespace

int RunProgram(void (*entry)()) {
  ResetRuntime();
  try {
    StartUp();
    InitConsole();
    entry();
    Halt(0);
  } catch (const ProgramEnd&) {
  }
  Terminate();
  return ExitCode & 0xFF;  // DOS keeps the low byte
}

void Halt(uint16_t code) {
  ExitCode = code;
  ErrorAddress = 0;
  throw ProgramEnd{};
}

void RunError(uint16_t code) { RunErrorAt(code, CodeAddress(__builtin_return_address(0))); }

void RunErrorAt(uint16_t code, uint32_t address) {
  ExitCode = code;
  ErrorAddress = address;
  throw ProgramEnd{};
}

// The failing place as a real-mode segment:offset. The distance of a return
// address from an anchor in the runtime (RunProgram) is the same in every run
// of one build, however the image is loaded, so the reported place is
// reproducible. Taken mod 2^20 it is a linear address of the 1 MB real-mode
// space, reported normalised: segment = linear div 16, offset = linear mod 16.
// 0000:0000 means nil, so linear 0 is reported as 0000:0001.
uint32_t CodeAddress(const void* returnAddress) {
  const auto anchor = reinterpret_cast<uintptr_t>(&RunProgram);
  const auto address = reinterpret_cast<uintptr_t>(returnAddress);
  uint32_t linear = static_cast<uint32_t>((address - anchor) & 0xFFFFFu);
  if (linear == 0) linear = 1;
  return ((linear >> 4) << 16) | (linear & 15u);
}

// ---- Heap -----------------------------------------------------------------

void* GetMem(std::size_t bytes) {
  const std::size_t available = MemAvail();
  // The heap is the machine's, of the size it was given: a block beyond it
  // is the program's heap overflow. Memory the host cannot give within it is
  // the host's failure, not the program's: std::bad_alloc goes to the host.
  // The place reported is the code that asked for the block.
  if (bytes > available) RunErrorAt(kHeapOverflow, CodeAddress(__builtin_return_address(0)));
  if (heap.blocks.size() == heap.blocks.capacity()) heap.blocks.reserve(2 * heap.blocks.size() + 8);
  void* block = ::operator new (bytes == 0 ? 1 : bytes, std::align_val_t{16});
  std::memset(block, 0, bytes);
  heap.blocks.push_back(block);
  heap.used += bytes;
  return block;
}

std::size_t MemAvail() { return heap.size > heap.used ? heap.size - heap.used : 0; }

// ---- Random draws and floating point -------------------------------------

uint16_t Random(uint16_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(RandSeed) * n) >> 32);
}

long double Sin(long double x) { return std::sin(x); }
long double Cos(long double x) { return std::cos(x); }

int32_t Round(long double x) {
  // Outside the 32-bit range (or NaN) the coprocessor's store is invalid.
  if (!(x > -2147483648.5L && x < 2147483647.5L)) {
    RunErrorAt(kInvalidFloatOperation, CodeAddress(__builtin_return_address(0)));
  }
  return static_cast<int32_t>(std::llround(x));
}

// ---- Memory and characters -------------------------------------------------

void Move(const void* source, void* destination, std::size_t count) {
  if (count != 0) std::memmove(destination, source, count);  // overlapping blocks move correctly
}

void FillChar(void* destination, std::size_t count, uint8_t value) {
  if (count != 0) std::memset(destination, value, count);
}

char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ---- Interrupt vectors ------------------------------------------------------

InterruptHandler GetIntVec(uint8_t n) { return platform::GetVector(n); }
void SetIntVec(uint8_t n, InterruptHandler handler) { platform::SetVector(n, handler); }

void Intr(uint8_t n, Registers& regs) {
  Registers call = regs;
  call.flags = 0;  // the flags are not loaded from the record
  platform::Interrupt(n, call);
  regs = call;
}

void ResetRuntime() {
  ExitCode = 0;
  ErrorAddress = 0;
  ExitChain = nullptr;
  RandSeed = 0;
  SetIOResult(0);
  heap.Release();
  heap.size = DosLargestBlockBytes();
  for (auto& vector : savedVectors) vector = nullptr;
  vectorsSaved = false;
  detail::OpenStandardFiles();
  detail::ResetConsole();
}

}  // namespace rt
