// What the machine's devices share among themselves: the attached sinks, the
// BIOS data area and the installers run at power-on. Not for the program or the host.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace platform::internal {

// BIOS data area offsets (segment 0040h) the BIOS keeps up to date.
constexpr uint16_t kBdaVideoMode = 0x0049;
constexpr uint16_t kBdaColumns = 0x004A;  // word
constexpr uint16_t kBdaRowsMinusOne = 0x0084;
constexpr uint16_t kBdaCharHeight = 0x0085;  // word
constexpr uint16_t kBdaBreakFlag = 0x0071;   // bit 7
constexpr uint16_t kBdaShiftFlags = 0x0017;
constexpr uint16_t kBdaEquipment = 0x0010;  // word, INT 11h
constexpr uint16_t kBdaMemoryKib = 0x0013;  // word, INT 12h
constexpr uint16_t kConventionalKib = 640;
constexpr uint16_t kBdaSize = 256;

uint8_t* BiosData();
void SetBiosDataWord(uint16_t offset, uint16_t value);

DisplaySink* Display();
KeyboardSource* KeyboardInput();
TextSink* Text();

// Power-on steps of the devices, in machine.cpp's order.
void ResetVectors();
void InstallDosDefaults();
void InstallVideoBios();     // INT 10h, and the text mode the machine starts in
void InstallKeyboardBios();  // INT 16h
void ResetDos();
// INT 11h and 12h with the words they report, and the text size the host gives.
void InstallEquipmentBios();
// INT 21h: DOS memory, as much as the configured heap.
void InstallDosServices();

}  // namespace platform::internal
