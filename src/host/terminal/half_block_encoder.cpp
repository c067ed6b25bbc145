// Half-block cells: nearest-neighbour sampling of the frame onto two pixels
// per cell, a grid of what the screen shows, and escape sequences for the
// cells that differ. A cell is drawn as " ", "▀" or "▄"; a short search
// picks, cell by cell, the way that sends the fewest colour bytes.
#include "host/terminal/half_block_encoder.h"

#include <algorithm>
#include <cstring>

#include "host/terminal/colour_match.h"
#include "platform/sinks.h"

namespace host {

namespace {

// Turns a frame of palette indices and its DAC into the bytes that take the terminal from what it
// shows to that frame. Layout sets the sampling tables, and until it has run with a non-empty
// rectangle Encode writes nothing. Encode refreshes the palette tables, lists the cells that
// differ from shown_ in changed_, lets ChooseGlyphs pick a pen and glyph for each, and writes them
// in that order. shown_ is updated while listing, before any byte reaches the terminal, so if
// output is lost Reset must be called to draw everything again.
constexpr uint64_t kUnknownCell = ~uint64_t{0};
constexpr uint16_t kNoColour = 256;  // the pen's colour is not known
constexpr int kBeam = 8;             // pen states kept per cell; more gains nothing measurable

// No "█": many fonts draw block glyphs a pixel short of the cell, and a
// one-colour cell as a space is exact everywhere for 2% more bytes.
enum Glyph : uint8_t { kSpace, kUpper, kLower };
constexpr const char* kGlyphText[] = {" ", "\xE2\x96\x80", "\xE2\x96\x84"};  // " ▀▄"
// UTF-8 lengths of the glyphs above, in the order of Glyph; the search counts them as cost, so the
// tables must change together.
constexpr uint32_t kGlyphBytes[] = {1, 3, 3};

// Digits come out lowest first and are copied backwards. The do loop makes 0 write "0", and ten
// digits hold the largest 32-bit value.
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
    // With a picture half as wide as the screen, column x reads source column 2x. For zero columns
    // the loop does not run, so nothing divides by zero.
    sourceColumn_[static_cast<std::size_t>(x)] = x * platform::kScreenWidth / picture.columns;
  }
  const int pixelRows = 2 * picture.rows;
  sourceRow_.resize(static_cast<std::size_t>(pixelRows));
  for (int y = 0; y < pixelRows; ++y) {
    sourceRow_[static_cast<std::size_t>(y)] = y * platform::kScreenHeight / pixelRows;
  }
  // Half of a cell holds a colour of at most 24 bits, so no real cell equals kUnknownCell and the
  // next Encode sends them all.
  shown_.assign(static_cast<std::size_t>(picture.columns) * static_cast<std::size_t>(picture.rows),
                kUnknownCell);
  clear_ = true;
}

void HalfBlockEncoder::Reset() {
  std::fill(shown_.begin(), shown_.end(), kUnknownCell);
  clear_ = true;
}

void HalfBlockEncoder::UpdateColours(const uint8_t* dac) {
  // An unchanged palette skips the whole rebuild; dacKnown_ forces it the first time, when dac_
  // holds no palette yet.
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
    const auto index = static_cast<std::size_t>(i);
    colourOf_[index] = value;
    // The lowest entry with the same terminal colour stands for all of them: if 2 and 7 come out
    // alike, both become 2. Comparing indices is then comparing colours, and no change of pen is
    // sent between equals.
    canonical_[index] = static_cast<uint8_t>(i);
    for (int j = 0; j < i; ++j) {
      if (colourOf_[static_cast<std::size_t>(j)] == value) {
        canonical_[index] = static_cast<uint8_t>(j);
        break;
      }
    }
    fgCode_[index].clear();
    bgCode_[index].clear();
    AppendColour(true, value, fgCode_[index]);
    AppendColour(false, value, bgCode_[index]);
  }
}

// Appends only the parameters, without ESC [ or the final m, so that Encode can join both colours
// in one sequence.
void HalfBlockEncoder::AppendColour(bool foreground, uint32_t colour, std::string& out) const {
  switch (colours_) {
    case CellColours::kTruecolor: {
      // A colour the 256 have exactly (white, black, some greys) is shorter as an index.
      Rgb c{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
            static_cast<uint8_t>(colour)};
      // White is entry 231 exactly: "38;5;231" takes 8 bytes where "38;2;255;255;255" takes 16.
      int index = Nearest256(c);
      if (Xterm256Colour(index) == c) {
        out += foreground ? "38;5;" : "48;5;";
        AppendNumber(static_cast<unsigned>(index), out);
        break;
      }
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(c.r, out);
      out.push_back(';');
      AppendNumber(c.g, out);
      out.push_back(';');
      AppendNumber(c.b, out);
      break;
    }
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

// Leaves in chosen_ one state for each entry of changed_, at the same index. The pointers lead
// into states_, so they are good only until the next call.
void HalfBlockEncoder::ChooseGlyphs() {
  // A beam search over the pen's (foreground, background) from cell to cell:
  // the pen carries over cursor moves, so the whole frame is one sequence.
  const std::size_t n = changed_.size();
  states_.resize(n * kBeam);
  stateCount_.assign(n, 0);
  chosen_.assign(n, nullptr);
  // Must count what Encode writes for the same change: two codes of 8 bytes cost 3 + 8 + 8 + 1 =
  // 20. Cursor moves are left out, being the same for every choice.
  auto sgrBytes = [this](const PenState& from, uint16_t fg, uint16_t bg) -> uint32_t {
    const bool changeFg = fg != from.fg, changeBg = bg != from.bg;
    if (!changeFg && !changeBg) return 0;
    uint32_t bytes = 3;  // ESC [ ... m
    if (changeFg) bytes += static_cast<uint32_t>(fgCode_[fg].size());
    if (changeBg) bytes += static_cast<uint32_t>(bgCode_[bg].size());
    if (changeFg && changeBg) ++bytes;
    return bytes;
  };
  const PenState start{kNoColour, kNoColour, 0, -1, kSpace};
  for (std::size_t i = 0; i < n; ++i) {
    const Changed& c = changed_[i];
    PenState* next = &states_[i * kBeam];
    int count = 0;
    auto offer = [&](const PenState& from, int32_t fromIndex, uint16_t fg, uint16_t bg, uint8_t glyph) {
      uint32_t cost = from.cost + sgrBytes(from, fg, bg) + kGlyphBytes[glyph];
      // Later costs depend only on the pen's colours, not on how it got them, so of two ways to
      // one pair the dearer can be dropped without loss.
      for (int k = 0; k < count; ++k) {
        if (next[k].fg == fg && next[k].bg == bg) {
          if (cost < next[k].cost) next[k] = {fg, bg, cost, fromIndex, glyph};
          return;
        }
      }
      if (count < kBeam) {
        next[count++] = {fg, bg, cost, fromIndex, glyph};
        return;
      }
      // With all kBeam places taken the dearest gives way; only here can the search lose the best
      // path.
      auto worst = std::max_element(next, next + count,
                                    [](const PenState& a, const PenState& b) { return a.cost < b.cost; });
      if (cost < worst->cost) *worst = {fg, bg, cost, fromIndex, glyph};
    };
    const int previousCount = i == 0 ? 1 : stateCount_[i - 1];
    for (int k = 0; k < previousCount; ++k) {
      const PenState& from = i == 0 ? start : states_[(i - 1) * kBeam + static_cast<std::size_t>(k)];
      const auto fromIndex = static_cast<int32_t>(k);
      if (c.top == c.bottom) {
        // Keeps the foreground as it is. At the start that is kNoColour, which has no entry in
        // fgCode_; being unchanged, it is never looked up.
        offer(from, fromIndex, from.fg, c.top, kSpace);  // the background alone
      } else {
        // Both ways look the same. With pen (4, 1), a cell of 1 over 4 needs two colour changes as
        // an upper half but none as a lower half, just the 3 bytes of the glyph.
        offer(from, fromIndex, c.top, c.bottom, kUpper);
        offer(from, fromIndex, c.bottom, c.top, kLower);
      }
    }
    stateCount_[i] = static_cast<uint8_t>(count);
  }
  // Comes before n - 1, which would wrap round for an unsigned zero.
  if (n == 0) return;
  const PenState* best = &states_[(n - 1) * kBeam];
  for (int k = 1; k < stateCount_[n - 1]; ++k) {
    const PenState* s = &states_[(n - 1) * kBeam + static_cast<std::size_t>(k)];
    if (s->cost < best->cost) best = s;
  }
  // Walks back from the cheapest last state; from is a place among the previous cell's states, not
  // an index into states_.
  for (std::size_t i = n; i-- > 0;) {
    chosen_[i] = best;
    if (i > 0) best = &states_[(i - 1) * kBeam + static_cast<std::size_t>(best->from)];
  }
}

void HalfBlockEncoder::Encode(const uint8_t* pixels, const uint8_t* dac, std::string& out) {
  if (picture_.columns <= 0 || picture_.rows <= 0) return;
  UpdateColours(dac);
  if (clear_) {
    // Attributes are reset first, since many terminals erase with the current background colour.
    out += "\x1b[0m\x1b[2J";
    clear_ = false;
  }

  changed_.clear();
  for (int y = 0; y < picture_.rows; ++y) {
    const uint8_t* top = pixels + sourceRow_[static_cast<std::size_t>(2 * y)] * platform::kScreenWidth;
    const uint8_t* bottom = pixels + sourceRow_[static_cast<std::size_t>(2 * y + 1)] * platform::kScreenWidth;
    uint64_t* shownRow =
        shown_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.columns);
    for (int x = 0; x < picture_.columns; ++x) {
      const int sx = sourceColumn_[static_cast<std::size_t>(x)];
      const uint8_t t = canonical_[top[sx]], b = canonical_[bottom[sx]];
      // Colours are compared, not palette indices: a palette change redraws a cell whose pixels
      // stayed the same, and a new index of the same colour sends nothing.
      const uint64_t cell = uint64_t{colourOf_[t]} << 32 | colourOf_[b];
      if (shownRow[x] == cell) continue;
      shownRow[x] = cell;
      changed_.push_back({picture_.column + x, picture_.row + y, t, b});
    }
  }
  ChooseGlyphs();

  // Unknown at the start of each call, as in the search's start state, so colours set by other
  // output in between do no harm.
  uint16_t fg = kNoColour, bg = kNoColour;
  int cursorRow = -1, cursorColumn = -1;  // unknown until the first move
  for (std::size_t i = 0; i < changed_.size(); ++i) {
    const Changed& c = changed_[i];
    // A new row takes an absolute move, in which terminals count from 1.
    if (cursorRow != c.row || cursorColumn > c.column) {
      out += "\x1b[";
      AppendNumber(static_cast<unsigned>(c.row + 1), out);
      out.push_back(';');
      AppendNumber(static_cast<unsigned>(c.column + 1), out);
      out.push_back('H');
    } else if (cursorColumn < c.column) {
      out += "\x1b[";
      // After drawing column 10 the cursor is at 11, so a next cell at 14 sends ESC [ 3 C. A gap
      // of one leaves the number out, as 1 is the default.
      if (c.column - cursorColumn > 1) AppendNumber(static_cast<unsigned>(c.column - cursorColumn), out);
      out.push_back('C');
    }
    const PenState& pen = *chosen_[i];
    const bool changeFg = pen.fg != fg, changeBg = pen.bg != bg;
    if (changeFg || changeBg) {
      out += "\x1b[";
      if (changeFg) out += fgCode_[pen.fg];
      if (changeFg && changeBg) out.push_back(';');
      if (changeBg) out += bgCode_[pen.bg];
      out.push_back('m');
      fg = pen.fg;
      bg = pen.bg;
    }
    out += kGlyphText[pen.glyph];
    cursorRow = c.row;
    // The glyph itself moves the cursor one to the right, so a changed neighbour needs no move.
    cursorColumn = c.column + 1;
    // Without autowrap the cursor stays on the last column: its place is unsure.
    if (cursorColumn >= terminalColumns_) cursorRow = -1;
  }
}

}  // namespace host
