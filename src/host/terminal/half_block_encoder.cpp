// Half-block cells: nearest-neighbour sampling of the frame onto two pixels
// per cell, a grid of what the screen shows, and escape sequences for the
// cells that differ, with colours sent only where they change.
#include "host/terminal/half_block_encoder.h"

#include <algorithm>
#include <cstring>

#include "host/terminal/colour_match.h"
#include "platform/sinks.h"

namespace host {

namespace {

constexpr uint64_t kUnknownCell = ~uint64_t{0};
constexpr uint32_t kUnknownColour = ~uint32_t{0};
constexpr char kUpperHalf[] = "\xE2\x96\x80";  // ▀
constexpr char kLowerHalf[] = "\xE2\x96\x84";  // ▄
constexpr char kFullBlock[] = "\xE2\x96\x88";  // █

void AppendNumber(unsigned value, std::string& out) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

void HalfBlockEncoder::Layout(const CellRect& picture, int terminalColumns) {
  picture_ = picture;
  terminalColumns_ = terminalColumns;
  sourceColumn_.resize(static_cast<std::size_t>(picture.columns));
  for (int x = 0; x < picture.columns; ++x) {
    sourceColumn_[static_cast<std::size_t>(x)] = x * platform::kScreenWidth / picture.columns;
  }
  const int pixelRows = 2 * picture.rows;
  sourceRow_.resize(static_cast<std::size_t>(pixelRows));
  for (int y = 0; y < pixelRows; ++y) {
    sourceRow_[static_cast<std::size_t>(y)] = y * platform::kScreenHeight / pixelRows;
  }
  shown_.assign(static_cast<std::size_t>(picture.columns) * static_cast<std::size_t>(picture.rows),
                kUnknownCell);
  clear_ = true;
}

void HalfBlockEncoder::Reset() {
  std::fill(shown_.begin(), shown_.end(), kUnknownCell);
  clear_ = true;
}

void HalfBlockEncoder::UpdateColours(const uint8_t* dac) {
  if (dacKnown_ && std::memcmp(dac_.data(), dac, dac_.size()) == 0) return;
  std::memcpy(dac_.data(), dac, dac_.size());
  dacKnown_ = true;
  for (int i = 0; i < 256; ++i) {
    Rgb c{platform::DacTo8(dac[3 * i]), platform::DacTo8(dac[3 * i + 1]), platform::DacTo8(dac[3 * i + 2])};
    uint32_t value = 0;
    switch (colours_) {
      case CellColours::kTruecolor:
        value = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
        break;
      case CellColours::k256:
        value = static_cast<uint32_t>(Nearest256(c));
        break;
      case CellColours::k16:
        value = static_cast<uint32_t>(Nearest16(c));
        break;
    }
    colourOf_[static_cast<std::size_t>(i)] = value;
  }
}

void HalfBlockEncoder::AppendColour(bool foreground, uint32_t colour, std::string& out) const {
  switch (colours_) {
    case CellColours::kTruecolor:
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(colour >> 16, out);
      out.push_back(';');
      AppendNumber((colour >> 8) & 0xFF, out);
      out.push_back(';');
      AppendNumber(colour & 0xFF, out);
      break;
    case CellColours::k256:
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(colour, out);
      break;
    case CellColours::k16:
      // 30-37 / 40-47, and 90-97 / 100-107 for the bright eight.
      AppendNumber((foreground ? 30u : 40u) + (colour >= 8 ? 60u + colour - 8 : colour), out);
      break;
  }
}

void HalfBlockEncoder::Encode(const uint8_t* pixels, const uint8_t* dac, std::string& out) {
  if (picture_.columns <= 0 || picture_.rows <= 0) return;
  UpdateColours(dac);
  uint32_t fg = kUnknownColour, bg = kUnknownColour;
  if (clear_) {
    out += "\x1b[0m\x1b[2J";
    clear_ = false;
  }
  int cursorRow = -1, cursorColumn = -1;  // unknown until the first move
  auto setColours = [&](uint32_t wantFg, uint32_t wantBg) {
    bool changeFg = wantFg != fg, changeBg = wantBg != bg;
    if (!changeFg && !changeBg) return;
    out += "\x1b[";
    if (changeFg) AppendColour(true, wantFg, out);
    if (changeFg && changeBg) out.push_back(';');
    if (changeBg) AppendColour(false, wantBg, out);
    out.push_back('m');
    fg = wantFg;
    bg = wantBg;
  };

  for (int y = 0; y < picture_.rows; ++y) {
    const uint8_t* top = pixels + sourceRow_[static_cast<std::size_t>(2 * y)] * platform::kScreenWidth;
    const uint8_t* bottom = pixels + sourceRow_[static_cast<std::size_t>(2 * y + 1)] * platform::kScreenWidth;
    uint64_t* shownRow =
        shown_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.columns);
    const int screenRow = picture_.row + y;
    for (int x = 0; x < picture_.columns; ++x) {
      const int sx = sourceColumn_[static_cast<std::size_t>(x)];
      const uint32_t t = colourOf_[top[sx]], b = colourOf_[bottom[sx]];
      const uint64_t cell = uint64_t{t} << 32 | b;
      if (shownRow[x] == cell) continue;
      shownRow[x] = cell;

      const int screenColumn = picture_.column + x;
      if (cursorRow != screenRow || cursorColumn > screenColumn) {
        out += "\x1b[";
        AppendNumber(static_cast<unsigned>(screenRow + 1), out);
        out.push_back(';');
        AppendNumber(static_cast<unsigned>(screenColumn + 1), out);
        out.push_back('H');
      } else if (cursorColumn < screenColumn) {
        out += "\x1b[";
        if (screenColumn - cursorColumn > 1)
          AppendNumber(static_cast<unsigned>(screenColumn - cursorColumn), out);
        out.push_back('C');
      }

      if (t == b) {
        // One colour: a space needs only the background, a full block only
        // the foreground; take whichever is already set.
        if (bg == t) {
          out.push_back(' ');
        } else if (fg == t) {
          out += kFullBlock;
        } else {
          setColours(fg, t);
          out.push_back(' ');
        }
      } else {
        // "▀" and "▄" show the same cell with the colours swapped; take the
        // one that needs fewer colour changes.
        int upperCost = (fg != t) + (bg != b);
        int lowerCost = (fg != b) + (bg != t);
        if (lowerCost < upperCost) {
          setColours(b, t);
          out += kLowerHalf;
        } else {
          setColours(t, b);
          out += kUpperHalf;
        }
      }
      cursorRow = screenRow;
      cursorColumn = screenColumn + 1;
      // Without autowrap the cursor stays on the last column: its place is unsure.
      if (cursorColumn >= terminalColumns_) cursorRow = -1;
    }
  }
}

}  // namespace host
