// The keyboard BIOS, INT 16h: read a key, test for a key, shift flags and
// store a key, on the ring of keyboard.cpp. The host's keys come in through
// the attached KeyboardSource at each call.
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform {

namespace {

using namespace internal;

constexpr uint16_t kZeroFlag = 0x0040;
constexpr uint8_t kLastOldScanCode = 0x84;  // Ctrl-PgUp, the last key of the 83/84-key set

// The old services (AH=00h, 01h) speak only for the 84-key keyboard: the grey
// keys of the enhanced one lose their E0h marks, its new keys (F11, F12,
// Ctrl-Up, ...) do not exist for them. Returns false for a key to drop.
bool ToOldKeyboard(uint16_t& word) {
  uint8_t scan = Hi(word);
  uint8_t character = Lo(word);
  if (scan == 0xE0) {  // keypad Enter and keypad /
    scan = character == 0x2F ? 0x35 : 0x1C;
  } else if (character == 0xE0 && scan != 0) {
    character = 0x00;
  }
  if (scan > kLastOldScanCode) return false;
  word = Word(scan, character);
  return true;
}

void PollSource() {
  if (KeyboardSource* source = KeyboardInput()) source->Poll(TheKeyboard());
}

// The old services skip over the new keys, as if they had not been typed.
void DropNewKeys(bool old) {
  Keyboard& keyboard = TheKeyboard();
  while (old && !keyboard.Empty()) {
    uint16_t word = keyboard.Peek();
    if (ToOldKeyboard(word)) break;
    keyboard.Pop();
  }
}

void ReadKey(Registers& regs, bool old) {
  Keyboard& keyboard = TheKeyboard();
  PollSource();
  DropNewKeys(old);
  while (keyboard.Empty()) {
    KeyboardSource* source = KeyboardInput();
    // No key can ever come: the program ends through its own break path.
    if (source == nullptr || !source->Wait(keyboard)) keyboard.PressBreak();
    DropNewKeys(old);
  }
  uint16_t word = keyboard.Pop();
  if (old) ToOldKeyboard(word);
  regs.ax = word;
}

void KeyStatus(Registers& regs, bool old) {
  Keyboard& keyboard = TheKeyboard();
  PollSource();
  DropNewKeys(old);
  if (keyboard.Empty()) {
    regs.flags = static_cast<uint16_t>(regs.flags | kZeroFlag);
    return;
  }
  uint16_t word = keyboard.Peek();
  if (old) ToOldKeyboard(word);
  regs.ax = word;
  regs.flags = static_cast<uint16_t>(regs.flags & ~kZeroFlag);
}

void KeyboardBios(Registers& regs) {
  // A program that looks for a key (and may wait for one) shows its screen.
  PublishTextScreen();
  switch (Hi(regs.ax)) {
    case 0x00:
      ReadKey(regs, true);
      break;
    case 0x10:
      ReadKey(regs, false);
      break;
    case 0x01:
      KeyStatus(regs, true);
      break;
    case 0x11:
      KeyStatus(regs, false);
      break;
    case 0x02:
    case 0x12:
      SetLo(regs.ax, BiosDataByte(kBdaShiftFlags));
      break;
    case 0x05:  // store a key: AL 0 stored, 1 the ring was full
      SetLo(regs.ax, TheKeyboard().Push(regs.cx) ? 0 : 1);
      break;
    default:
      break;
  }
}

}  // namespace

namespace internal {

void InstallKeyboardBios() { SetVector(0x16, KeyboardBios); }

}  // namespace internal

}  // namespace platform
