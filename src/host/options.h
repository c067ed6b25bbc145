// The command line: every option belongs to the machine or the host; the
// program itself takes none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class FrontendKind { kAuto, kWindow, kTerminal, kHeadless };
enum class TermGraphics { kAuto, kKitty, kSixel, kTruecolor, k256, k16 };

struct ScriptedKey {
  uint64_t frame = 0;  // 0: pressed during the title pause
  bool isBreak = false;
  uint16_t word = 0;  // BIOS (scan code << 8 | character)
};

struct ShotRequest {
  uint64_t frame = 0;
  std::string path;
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
  bool noSound = false;
  uint32_t heapKib = 512;
  std::string adapter = "vga";
  bool noFpu = false;
  bool bench = false;
  TermGraphics termGraphics = TermGraphics::kAuto;
};

constexpr double kDefaultFps = 70.086;  // 25.175 MHz / (800 x 449)

// Parses argv. On --help/--version prints to stdout and returns exitCode 0;
// on a bad option prints one line to stderr and returns exitCode 2.
struct ParseResult {
  std::optional<Options> options;  // set when the program should run
  int exitCode = 0;
};
ParseResult ParseCommandLine(int argc, const char* const* argv);
// Every name the parser takes ("--fps", "-h", ...), hidden ones too.
std::vector<std::string> ParserOptionNames();

// FRAME:KEY,... Returns an error text, empty when fine.
std::string ParseKeyList(const std::string& text, std::vector<ScriptedKey>& keys);

}  // namespace host
