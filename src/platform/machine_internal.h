// What the machine's devices share among themselves: the attached sinks, the
// BIOS data area and the installers run at power-on. Not for the program or the host.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace platform::internal {

// BIOS data area offsets (segment 0040h) the BIOS keeps up to date.
constexpr uint16_t kBdaVideoMode = 0x0049;
constexpr uint16_t kBdaColumns = 0x004A;          // word
constexpr uint16_t kBdaPageSize = 0x004C;         // word, bytes
constexpr uint16_t kBdaPageStart = 0x004E;        // word, the active page's offset in bytes
constexpr uint16_t kBdaCursorPositions = 0x0050;  // 8 words, one a page: column low, row high
constexpr uint16_t kBdaCursorShape = 0x0060;      // word: end line low, start line high
constexpr uint16_t kBdaActivePage = 0x0062;
constexpr uint16_t kBdaCrtcPort = 0x0063;  // word: 3D4h or 3B4h
constexpr uint16_t kBdaRowsMinusOne = 0x0084;
constexpr uint16_t kBdaCharHeight = 0x0085;    // word
constexpr uint16_t kBdaVideoControl = 0x0087;  // bit 7: the last mode set kept memory
constexpr uint16_t kBdaBreakFlag = 0x0071;     // bit 7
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
void ShowDosPrompt();  // the command line that started the program, through the teletype

// The video BIOS's text services (bios_video_text.cpp), INT 10h AH=02h, 03h,
// 06h/07h, 08h, 09h, 0Eh; and whether the BIOS's mode is a text mode.
void SetCursorPosition(Registers& regs);
void GetCursorPosition(Registers& regs);
void ScrollWindow(Registers& regs, bool up);
void ReadCharacter(Registers& regs);
void WriteCharacters(Registers& regs);
void Teletype(Registers& regs);
bool TextModeSet();

// The text screen to the display when it differs from the last one it got
// (text_screen.cpp); nothing while a graphics mode shows or while held.
void PublishTextScreen(bool force = false);
void HoldTextScreen(bool hold);
void ForgetPublishedTextScreen();

// INT 11h and 12h with the words they report.
void InstallEquipmentBios();
// INT 21h: DOS memory, as much as the configured heap.
void InstallDosServices();

}  // namespace platform::internal
