// The runtime's text console: window and cursor (1-based), text attribute,
// clears, keyboard with the pending extended key, break check, delay, sound.
// It writes to the machine's text screen and tells its text stream the same.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

// Background in bits 4 to 6, foreground in bits 0 to 3, blink in bit 7.
extern uint8_t TextAttr;
// Ctrl-Break ends the program at the next break check while this is true.
extern bool CheckBreak;

// Binds standard input and output to the console (runtime start-up).
void InitConsole();

void TextColor(uint8_t colour);       // above 15: (c and 15) or 128
void TextBackground(uint8_t colour);  // (c and 7) into bits 4 to 6
void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void GotoXY(uint8_t x, uint8_t y);  // ignored outside the window
uint8_t WhereX();
uint8_t WhereY();
void ClrScr();
void ClrEol();

bool KeyPressed();
// An extended key reads as 0 and then its scan code; the word 0000h reads as 3.
char ReadKey();

// Called after each text output and each key read.
void BreakCheck();

void Delay(uint16_t ms);
void Sound(uint16_t hz);  // ignored for hz <= 18; divisor 1193181 div hz
void NoSound();

// Written text onto the screen at the cursor (used by the text output).
void ConsoleTextWritten(const char* text, std::size_t length);

}  // namespace rt
