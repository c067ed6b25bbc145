// The PC stand-in: what the program may touch (ports, software interrupts,
// vectors, video memory, the BIOS data area, DOS services) and what the host
// plugs in. One machine per process, reset by PowerOn.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/registers.h"
#include "platform/sinks.h"

namespace platform {

// The display combination the video BIOS reports (INT 10h AX=1A00h).
enum class Adapter : uint8_t { kVga, kEga, kMcga, kNone };

struct MachineConfig {
  uint32_t heapBytes = 512u * 1024u;  // heap free for the program
  bool hasFpu = true;
  Adapter adapter = Adapter::kVga;
};

// ---- What the program uses ----------------------------------------------

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

// Software interrupt n through the vector table.
void Interrupt(uint8_t n, Registers& regs);
InterruptHandler GetVector(uint8_t n);
void SetVector(uint8_t n, InterruptHandler handler);

// Video memory at A000h:0000h, 65,536 bytes, aligned to 16.
uint8_t* VideoMemory();
// Text video memory at B800h:0000h (B000h:0000h in mode 07h), 32,768 bytes:
// character and attribute pairs, rows of 004Ah cells, pages 004Ch bytes apart.
uint8_t* TextMemory();
// The BIOS data area at 0040h:offset (words little-endian). 0049h mode,
// 004Ah columns, 004Ch page size, 004Eh the active page's offset, 0050h the
// cursor of each of 8 pages (column, row), 0060h the cursor's end and start
// lines, 0062h the active page, 0063h the CRT controller's port, 0084h rows
// - 1, 0085h character height, 0071h bit 7 the Ctrl-Break flag.
uint16_t BiosDataWord(uint16_t offset);
uint8_t BiosDataByte(uint16_t offset);
void SetBiosDataByte(uint16_t offset, uint8_t value);

// DOS write to standard output (handle 1), the console device: the bytes go
// to the text device and, once written, onto the screen through the video
// BIOS teletype, as DOS's console driver puts them. A failing device write
// enters the INT 24h vector and acts on its answer; the result says whether
// the write failed in the end, with the critical-error code.
WriteResult DosWriteStdout(std::string_view bytes);
// The same device write without the screen: for the runtime's console, which
// puts its text on the screen itself.
WriteResult DosWriteStdoutStream(std::string_view bytes);

// The display reads video memory as a finished frame (the program's Flip).
void PresentFrame();

// Milliseconds and microseconds since power-on; sleeping on the host's clock.
uint64_t NowUs();
uint32_t NowMs();
void SleepMs(uint32_t ms);

// The text device's stream: the console's colours, cursor moves and clears.
void TextSetAttribute(uint8_t attribute);
void TextMoveCursor(int fromColumn, int fromRow, int toColumn, int toRow);
void TextClearLineEnd();
void TextClearScreen();

const MachineConfig& Config();

// ---- What the host uses -------------------------------------------------

// Resets every device to power-on state and installs the BIOS handlers.
// Sinks stay attached; pass nullptr to detach.
void PowerOn(const MachineConfig& config);
void AttachDisplay(DisplaySink* sink);
void AttachKeyboard(KeyboardSource* source);
void AttachClock(Clock* clock);  // nullptr: the machine's virtual clock
void AttachAudio(AudioSink* sink);
void AttachText(TextSink* sink);  // nullptr: text is dropped

// The text screen as the VGA shows it now (screen.graphics when a graphics
// mode shows instead); on the program's thread. The display sink is also
// handed it whenever it changes in a text mode (DisplaySink::TextChanged).
void CaptureTextScreen(TextScreen& screen);

class Keyboard& TheKeyboard();
class Vga& TheVga();
class Speaker& TheSpeaker();

}  // namespace platform
