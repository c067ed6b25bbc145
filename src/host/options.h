// The command line: every option belongs to the machine or the host; the
// program itself takes none. What each option takes is in the option table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/look/look.h"
#include "platform/machine.h"

namespace host {

enum class FrontendKind { kAuto, kWindow, kTerminal, kWeb, kHeadless };
enum class TermGraphics { kAuto, kKitty, kSixel, kTruecolor, k256, k16 };
// The display combination the video BIOS reports: the machine's own enum.
using Adapter = platform::Adapter;
// How the picture is drawn at the output size: the looks' own enum.
using Look = look::Look;

struct ScriptedKey {
  uint64_t frame = 0;  // 0: pressed during the title pause
  bool isBreak = false;
  uint16_t word = 0;  // BIOS (scan code << 8 | character)
};

enum class ShotKind {
  kFrame,  // the frame numbered `frame`, from 1
  kTitle,  // 0:FILE, the text screen as it stands when the title pause ends
  kEnd,    // end:FILE, the screen as it stands when the program ends
};

struct ShotRequest {
  uint64_t frame = 0;  // kFrame only; 0 for the others
  std::string path;
  ShotKind kind = ShotKind::kFrame;
};

struct Options {
  FrontendKind frontend = FrontendKind::kAuto;
  std::optional<double> fps;  // unset: 70.086 (headless: 0)
  std::optional<uint64_t> frames;
  std::vector<ScriptedKey> keys;
  std::string recordPath;
  std::vector<ShotRequest> shots;
  bool shotScaled = true;
  std::string wavPath;
  int scale = 0;  // 0: the largest that fits
  bool integerScale = false;
  bool noAspect = false;
  bool fullscreen = false;
  Look look = Look::kSharp;
  bool noSound = false;
  uint32_t heapKib = 512;
  Adapter adapter = Adapter::kVga;
  bool noFpu = false;
  bool bench = false;
  TermGraphics termGraphics = TermGraphics::kAuto;
};

constexpr double kDefaultFps = 70.086;  // 25.175 MHz / (800 x 449)
constexpr uint64_t kMaxFrame = 1'000'000'000'000ULL;

// Parses argv. On --help, --version and --manpage prints to stdout and returns
// exitCode 0 (74 when that text could not be written in full); on a bad option
// prints one line to stderr and returns exitCode 2. Nothing else is printed.
struct ParseResult {
  std::optional<Options> options;  // set when the program should run
  int exitCode = 0;
  std::string refusal;  // the line printed for exit code 2, without "tavorin: "
};
ParseResult ParseCommandLine(int argc, const char* const* argv);
// Every name the parser takes ("--fps", "-h", ...), hidden ones too.
std::vector<std::string> ParserOptionNames();

// FRAME:KEY,... appended to keys. Returns what is wrong (without the option's
// name: "item 2 is empty ..."), empty when the whole list is fine.
std::string ParseKeyList(const std::string& text, std::vector<ScriptedKey>& keys);

// The columns --help wraps to: the terminal's width when standard output is
// one, else 80.
std::size_t HelpWidth();

}  // namespace host
