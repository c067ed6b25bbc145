// The language runtime's system services: start-up and termination with the
// exit chain, run-time errors, heap, random draws, floating point, text
// output with the I/O result, short texts, interrupt vectors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/registers.h"
#include "runtime/short_string.h"

namespace rt {

using platform::InterruptHandler;
using platform::Registers;

// ---- Termination ----------------------------------------------------------

using ExitHandler = void (*)();

extern uint16_t ExitCode;
extern uint32_t ErrorAddress;  // segment in the high word, offset in the low; 0 = nil
extern ExitHandler ExitChain;

// Runs the program: start-up (vectors saved, handlers installed, coprocessor
// check, console bound), then entry, then the termination sequence. Returns
// the exit code for the operating system (its low byte, as DOS keeps it).
int RunProgram(void (*entry)());

// End the program with code n (ErrorAddress nil). Does not return.
[[noreturn]] void Halt(uint16_t code);
// Run-time error n: ErrorAddress is the failing place, the caller's code
// address. Does not return.
[[noreturn, gnu::noinline]] void RunError(uint16_t code);
[[noreturn]] void RunErrorAt(uint16_t code, uint32_t address);
// The segment:offset of a code address of this build (see system.cpp).
uint32_t CodeAddress(const void* returnAddress);

// ---- Heap -----------------------------------------------------------------

// A block of n bytes, aligned to 16, or run-time error 203 when the heap
// cannot supply it. Blocks are never given back.
[[gnu::noinline]] void* GetMem(std::size_t bytes);
std::size_t MemAvail();

// ---- Random draws and floating point -------------------------------------

extern uint32_t RandSeed;
// draw(n): seed := seed * 134775813 + 1 (mod 2^32); (seed * n) div 2^32.
uint16_t Random(uint16_t n);
long double Sin(long double x);
long double Cos(long double x);
// To the nearest, halves away from zero; outside 32 bits run-time error 207.
[[gnu::noinline]] int32_t Round(long double x);
extern const long double Pi;

// ---- Memory and characters -------------------------------------------------

void Move(const void* source, void* destination, std::size_t count);
void FillChar(void* destination, std::size_t count, uint8_t value);
char UpCase(char c);

// ---- Text output ------------------------------------------------------------

// Each call is one write statement: one DOS write, flushed at once. While the
// I/O result is non-zero it does nothing; a failure sets it (150 + the
// critical-error code).
void Write(std::string_view text);
void Write(const ShortString& text);
void Write(const char* text);  // a literal, without the ambiguity of the two above
void Write(char c);
void WriteInt(int32_t value, int width);  // right-aligned in width, 0 = none
void WriteLn();                           // carriage return, line feed
// Read and clear.
uint16_t IOResult();
// For the runtime's own start-up and for tests.
void SetIOResult(uint16_t value);

// ---- Interrupt vectors ------------------------------------------------------

InterruptHandler GetIntVec(uint8_t n);
void SetIntVec(uint8_t n, InterruptHandler handler);
// All fields but the flags loaded before the call, all ten stored back after.
void Intr(uint8_t n, Registers& regs);

// Puts the runtime back to its load-time state (ExitCode, chain, heap - its
// blocks are freed, its size asked of DOS -, seed, I/O result, saved vectors,
// standard files, console for the BIOS's text size) without running anything.
// RunProgram starts with it; tests too.
void ResetRuntime();

}  // namespace rt
