// The picture as terminal cells of our own: "▀" with the top pixel as the
// foreground and the bottom pixel as the background, in truecolor or the
// nearest of the 256 or 16 colours. Only changed cells are sent. No I/O here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/picture_layout.h"

namespace host {

enum class CellColours : uint8_t { kTruecolor, k256, k16 };

class HalfBlockEncoder {
 public:
  explicit HalfBlockEncoder(CellColours colours) : colours_(colours) {}

  // Where the picture goes; the next Encode clears the screen and draws all.
  void Layout(const CellRect& picture, int terminalColumns);
  // The screen's contents are unknown: clear and draw all next time.
  void Reset();
  // Appends the bytes that bring the screen from the last frame to this one:
  // pixels are 320 x 200 palette indices, dac 256 x 3 six-bit values.
  void Encode(const uint8_t* pixels, const uint8_t* dac, std::string& out);

 private:
  // A cell to send: its screen place and its colours as canonical palette indices.
  struct Changed {
    int column, row;
    uint8_t top, bottom;
  };
  // What the terminal's pen holds after a cell, and how it got there.
  struct PenState {
    uint16_t fg, bg;  // canonical palette index, or kNoColour
    uint32_t cost;    // bytes of colours and glyphs up to here
    int32_t from;     // the state of the cell before
    uint8_t glyph;
  };

  void UpdateColours(const uint8_t* dac);
  void ChooseGlyphs();
  void AppendColour(bool foreground, uint32_t colour, std::string& out) const;

  CellColours colours_;
  CellRect picture_;
  int terminalColumns_ = 0;
  bool clear_ = true;
  std::vector<int> sourceColumn_;  // picture column -> frame column
  std::vector<int> sourceRow_;     // picture pixel row (two per cell) -> frame row
  std::vector<uint64_t> shown_;    // (top << 32 | bottom) colour of every cell on screen
  std::array<uint8_t, 768> dac_{};
  bool dacKnown_ = false;
  std::array<uint32_t, 256> colourOf_{};          // palette index -> RGB or terminal index
  std::array<uint8_t, 256> canonical_{};          // palette index -> the first index of the same colour
  std::array<std::string, 256> fgCode_, bgCode_;  // SGR parameters of each canonical index

  std::vector<Changed> changed_;
  std::vector<PenState> states_;  // kBeam per changed cell
  std::vector<uint8_t> stateCount_;
  std::vector<const PenState*> chosen_;
};

}  // namespace host
