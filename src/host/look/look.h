// The looks: the machine's picture (indices and the DAC at the mode's own
// size) turned into the pixels a person sees at an output size. One
// deterministic function for the window, the web page, the scaled shots and
// the video recordings; plain C++, no SDL, no threads. Letterboxing is the
// caller's: the picture fills the target it is given.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace host::look {

enum class Look : uint8_t {
  kSharp,  // nearest neighbour: every output pixel shows the source pixel under its centre
  kCrt,    // beam lines with dark gaps, an aperture grille, bloom, the tube's gamma
};

std::string_view LookName(Look look);  // "sharp", "crt"
std::optional<Look> LookNamed(std::string_view name);

// The picture at the mode's own size: 320 x 200 for mode 13h (double-scanned,
// each row drawn as two beam lines), 720 x 400, 640 x 350 or 640 x 200 for
// the text modes.
struct Picture {
  int width = 0;
  int height = 0;
  const uint8_t* indices = nullptr;  // width x height, row after row
  const uint8_t* dac6 = nullptr;     // 256 x (red, green, blue), 6 bits each
  bool doubleScan = false;

  // The lines the beam draws down the tube.
  int BeamLines() const { return doubleScan ? 2 * height : height; }
};

// Where the channels sit in a 32-bit pixel; alpha is opaque.
struct PixelFormat {
  uint8_t redShift = 16;
  uint8_t greenShift = 8;
  uint8_t blueShift = 0;
  uint32_t alpha = 0xFF000000u;
  bool operator==(const PixelFormat&) const = default;

  uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) const {
    return alpha | r << redShift | g << greenShift | b << blueShift;
  }
};

// 0xAARRGGBB as a uint32_t: SDL_PIXELFORMAT_ARGB8888, and most windows' own.
inline constexpr PixelFormat kArgb8888{16, 8, 0, 0xFF000000u};
// Bytes R, G, B, A in memory: a canvas's ImageData, an RGBA PNG row.
inline constexpr PixelFormat kRgbaBytes = std::endian::native == std::endian::little
                                              ? PixelFormat{0, 8, 16, 0xFF000000u}
                                              : PixelFormat{24, 16, 8, 0x000000FFu};

// Output pixels: width x height, rows pitchPixels apart. Every pixel of the
// block is written, nothing beside it.
struct Target {
  uint32_t* pixels = nullptr;
  int pitchPixels = 0;
  int width = 0;
  int height = 0;
  PixelFormat format = kArgb8888;
};

// crt needs a pixel and a half per beam line (3 times the 200 rows of mode
// 13h, 600 output lines for the 400 beam lines of every VGA mode); below that
// a gap is narrower than a pixel and the lines only beat with the rows.
bool CrtFits(const Picture& picture, int outputHeight);

class CrtLook;

// Keeps what a look needs between frames (crt's tables for the current DAC
// and size), so that a frame costs table lookups. The picture drawn never
// depends on what was drawn before. One per thread that draws.
class LookRenderer {
 public:
  LookRenderer();
  ~LookRenderer();
  LookRenderer(const LookRenderer&) = delete;
  LookRenderer& operator=(const LookRenderer&) = delete;

  // Draws picture into target in the look asked for, and returns the look
  // drawn: sharp when crt does not fit the target's height. An empty picture
  // draws black.
  Look Draw(const Picture& picture, Look look, const Target& target);

 private:
  std::unique_ptr<CrtLook> crt_;
};

// The same for a single picture (a shot): tables built for it alone.
Look DrawLook(const Picture& picture, Look look, const Target& target);

// Nearest neighbour of srcW x srcH indices through a table of 256 ready
// pixels into a w x h block: what sharp draws. Rows showing the same source
// row are converted once; whole multiples take a faster path.
void ScaleNearest(const uint8_t* indices, int srcW, int srcH, const uint32_t* colours, uint32_t* dst,
                  int pitchPixels, int w, int h);

// The 256 DAC colours as pixels of the format, each 6-bit component shown as
// 8 bits, (v << 2) | (v >> 4).
void ColoursOf(const uint8_t* dac6, PixelFormat format, uint32_t* colours);

}  // namespace host::look
