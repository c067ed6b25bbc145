// The video BIOS services for modes and text fonts, and the text state saved
// before graphics and restored after.
#pragma once

#include <cstdint>

using FontKind = uint8_t;  // 0 none named, 1 8x8, 2 8x14, 3 8x16; above 3 reads as 0

extern const uint8_t FontLoadCodes[4];
extern uint16_t TextColumns;
extern uint8_t SavedVideoMode;
extern FontKind SavedFontKind;

void InitVideoBios();  // SaveTextState
// Back to the load-time state: 80 columns, mode 3 and no font saved, the
// register record all zero.
void ResetVideoBios();
void VideoCall(uint16_t ax);
void VideoCallBx(uint16_t ax, uint16_t bx);
void SetVideoMode(uint8_t mode);
uint8_t GetVideoMode();
FontKind DetectTextFontKind();
void SetTextFont(FontKind kind);
void SaveTextState();
void RestoreTextState();
void EnterGraphics();
void LeaveGraphics();
