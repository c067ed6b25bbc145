// Tests of the half-block cells: what a model terminal shows after the bytes
// equals the sampled frame, a repeated frame costs nothing, a change costs
// only its cells, and colours are not sent again within a run.
#include "host/terminal/half_block_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/terminal/colour_match.h"
#include "platform/sinks.h"

namespace host {
namespace {

// Marks a colour not yet set or a cell not yet drawn. It cannot equal a real value, since RGB
// values fit in 24 bits and palette indices are below 256.
constexpr uint32_t kNothing = 0xFFFFFFFF;

// Just enough of a terminal without autowrap: cursor moves, SGR colours,
// clear, and the four glyphs the encoder uses. Each cell keeps the colours of
// its top and bottom halves.
class ModelTerminal {
 public:
  // In truecolor, an index of the 256 stands for its RGB value.
  ModelTerminal(int columns, int rows, CellColours colours = CellColours::kTruecolor)
      : columns_(columns),
        rows_(rows),
        truecolor_(colours == CellColours::kTruecolor),
        cells_(static_cast<std::size_t>(columns * rows), {kNothing, kNothing}) {}

  // Takes one escape sequence, one three-byte UTF-8 glyph or one space per turn; any other byte
  // fails the test. An ASSERT returns only from the function it stands in, so a failure inside Csi
  // or Put is recorded while this loop goes on.
  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        // Parameters run up to the first byte in 0x40 to 0x7E, which is the final. For
        // "\x1b[38;2;1;2;3m" Csi gets "38;2;1;2;3" and 'm'.
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        ASSERT_LT(end, bytes.size());
        Csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (bytes.compare(i, 3, "\xE2\x96\x80") == 0) {
        Put(fg_, bg_);  // ▀
        i += 3;
      } else if (bytes.compare(i, 3, "\xE2\x96\x84") == 0) {
        Put(bg_, fg_);  // ▄
        i += 3;
      } else if (bytes.compare(i, 3, "\xE2\x96\x88") == 0) {
        Put(fg_, fg_);  // █
        i += 3;
      } else {
        ASSERT_EQ(bytes[i], ' ') << "unexpected byte at " << i;
        // A space paints both halves with the background, so it needs no foreground but does need
        // a background set earlier.
        Put(bg_, bg_);
        ++i;
      }
    }
  }

  std::array<uint32_t, 2> At(int column, int row) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  int cursorMoves = 0;  // CUP
  int forwardMoves = 0;
  int colourChanges = 0;  // SGR sequences other than the reset

 private:
  // An empty parameter counts as 0: "" gives {0} and ";5" gives {0, 5}. The result therefore has
  // at least one element, which is why Csi can read p[0] without a check.
  static std::vector<int> Numbers(const std::string& params) {
    std::vector<int> out;
    int n = 0;
    bool any = false;
    for (char c : params) {
      if (c == ';') {
        out.push_back(any ? n : 0);
        n = 0;
        any = false;
      } else {
        n = n * 10 + (c - '0');
        any = true;
      }
    }
    out.push_back(any ? n : 0);
    return out;
  }

  void Csi(const std::string& params, char final) {
    std::vector<int> p = Numbers(params);
    switch (final) {
      case 'H':
        ++cursorMoves;
        // The sequence counts from 1 and the model from 0, with a missing or zero parameter
        // meaning 1. "1;9H" goes to row 0, column 8, and a bare "H" to the top left.
        row_ = (p.size() > 0 && p[0] > 0 ? p[0] : 1) - 1;
        column_ = (p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1;
        break;
      case 'C':
        ++forwardMoves;
        column_ = std::min(columns_ - 1, column_ + (p[0] > 0 ? p[0] : 1));
        break;
      case 'J':
        ASSERT_EQ(p[0], 2);
        for (auto& c : cells_) c = {kNothing, kNothing};
        break;
      case 'm':
        // After a reset neither colour is known, so a glyph that follows without a new colour
        // fails in Put. The early break keeps resets out of colourChanges.
        if (p == std::vector<int>{0}) {
          fg_ = bg_ = kNothing;
          break;
        }
        // Counts sequences, not colours: one SGR that sets both foreground and background adds 1.
        ++colourChanges;
        for (std::size_t k = 0; k < p.size(); ++k) {
          int v = p[k];
          if (v == 38 || v == 48) {
            uint32_t& target = v == 38 ? fg_ : bg_;
            ASSERT_LT(k + 1, p.size());
            if (p[k + 1] == 2) {
              ASSERT_LT(k + 4, p.size());
              // The three components are packed as 0xRRGGBB, the same layout as TestFrame::RgbOf.
              // Moving k past them keeps a component such as 38 from being read as another SGR
              // code.
              target = static_cast<uint32_t>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
              k += 4;
            } else {
              ASSERT_EQ(p[k + 1], 5);
              target = static_cast<uint32_t>(p[k + 2]);
              // A truecolor encoder may send a colour either as RGB or as a palette index.
              // Converting the index here lets both forms compare equal to the RGB value from
              // Expected.
              if (truecolor_) {
                Rgb c = Xterm256Colour(p[k + 2]);
                target = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
              }
              k += 2;
            }
          } else if (v >= 30 && v <= 37) {
            fg_ = static_cast<uint32_t>(v - 30);
          } else if (v >= 90 && v <= 97) {
            // The bright codes follow the eight normal colours, so 91 is stored as index 9, the
            // numbering that Nearest16 returns.
            fg_ = static_cast<uint32_t>(v - 90 + 8);
          } else if (v >= 40 && v <= 47) {
            bg_ = static_cast<uint32_t>(v - 40);
          } else if (v >= 100 && v <= 107) {
            bg_ = static_cast<uint32_t>(v - 100 + 8);
          } else {
            FAIL() << "unexpected SGR " << v;
          }
        }
        break;
      default:
        FAIL() << "unexpected CSI final " << final;
    }
  }

  void Put(uint32_t top, uint32_t bottom) {
    ASSERT_NE(top, kNothing) << "a glyph before its colour";
    ASSERT_NE(bottom, kNothing) << "a glyph before its colour";
    ASSERT_GE(row_, 0);
    ASSERT_LT(row_, rows_);
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = {top, bottom};
    if (column_ < columns_ - 1) ++column_;  // no autowrap: the last column is overwritten
  }

  int columns_, rows_;
  bool truecolor_;
  std::vector<std::array<uint32_t, 2>> cells_;
  int row_ = 0, column_ = 0;
  uint32_t fg_ = kNothing, bg_ = kNothing;
};

// DAC components are 6-bit, hence the masks. Red holds the low six bits of the index and blue the
// high six, so no two indices share a DAC entry and a mixed-up index changes the truecolor result.
struct TestFrame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(platform::kScreenBytes, 0);
  std::array<uint8_t, 768> dac{};
  TestFrame() {
    for (int i = 0; i < 256; ++i) {
      dac[3 * i] = static_cast<uint8_t>(i & 63);
      dac[3 * i + 1] = static_cast<uint8_t>((i * 7) & 63);
      dac[3 * i + 2] = static_cast<uint8_t>((i >> 2) & 63);
    }
  }
  void Fill(uint8_t index) { std::fill(pixels.begin(), pixels.end(), index); }
  uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y * platform::kScreenWidth + x)]; }
  uint32_t RgbOf(uint8_t index) const {
    return uint32_t{platform::DacTo8(dac[3 * index])} << 16 |
           uint32_t{platform::DacTo8(dac[3 * index + 1])} << 8 | platform::DacTo8(dac[3 * index + 2]);
  }
  // Stripes and blocks, so neighbouring cells and halves differ.
  void Pattern() {
    // Pixel (14, 6) gets 14 / 7 + 6 / 3 * 5 = 12. With 24 text rows, successive half-cell samples
    // lie at least four pixel rows apart, more than a stripe's three, so the two halves of a cell
    // get different indices.
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x)
        At(x, y) = static_cast<uint8_t>((x / 7 + y / 3 * 5) & 255);
    }
  }
};

// The colours a cell must show: nearest-neighbour sampling onto two pixels per cell.
std::array<uint32_t, 2> Expected(const TestFrame& f, const CellRect& r, int x, int y, CellColours colours) {
  // The divisions round down. For a picture of 64 x 24 cells, the last cell (63, 23) samples
  // column 63 * 320 / 64 = 315 and rows 46 * 200 / 48 = 191 and 47 * 200 / 48 = 195.
  int sx = x * platform::kScreenWidth / r.columns;
  int top = (2 * y) * platform::kScreenHeight / (2 * r.rows);
  int bottom = (2 * y + 1) * platform::kScreenHeight / (2 * r.rows);
  // Returns a value in the form ModelTerminal stores for the same mode: packed RGB for truecolor,
  // a palette index for the other two. The terminal and this function must therefore be given the
  // same CellColours.
  auto map = [&](uint8_t index) -> uint32_t {
    uint32_t rgb = f.RgbOf(index);
    Rgb c{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
    switch (colours) {
      case CellColours::kTruecolor:
        return rgb;
      case CellColours::k256:
        return static_cast<uint32_t>(Nearest256(c));
      case CellColours::k16:
        return static_cast<uint32_t>(Nearest16(c));
    }
    return 0;
  };
  return {map(f.pixels[static_cast<std::size_t>(top * platform::kScreenWidth + sx)]),
          map(f.pixels[static_cast<std::size_t>(bottom * platform::kScreenWidth + sx)])};
}

// Term is read at the picture's offset within the terminal, while Expected counts cells from the
// picture's own corner. The ASSERT stops at the first wrong cell instead of reporting thousands.
void ExpectScreenShows(const ModelTerminal& term, const TestFrame& f, const CellRect& r,
                       CellColours colours) {
  for (int y = 0; y < r.rows; ++y) {
    for (int x = 0; x < r.columns; ++x) {
      ASSERT_EQ(term.At(r.column + x, r.row + y), Expected(f, r, x, y, colours)) << "cell " << x << "," << y;
    }
  }
}

// The encoder remembers what it last sent, so the result depends on earlier calls with the same
// encoder: a full picture first, then only differences until Layout or Reset.
std::string Encode(HalfBlockEncoder& encoder, const TestFrame& f) {
  std::string out;
  encoder.Encode(f.pixels.data(), f.dac.data(), out);
  return out;
}

class HalfBlocks : public ::testing::TestWithParam<CellColours> {};

TEST_P(HalfBlocks, ShowTheSampledFrameExactly) {
  const CellColours colours = GetParam();
  for (auto [columns, rows] : {std::pair{80, 24}, std::pair{200, 60}, std::pair{100, 40}, std::pair{7, 3}}) {
    CellRect rect = FitPicture(columns, rows);
    HalfBlockEncoder encoder(colours);
    encoder.Layout(rect, columns);
    TestFrame f;
    f.Pattern();
    ModelTerminal term(columns, rows, colours);
    term.Feed(Encode(encoder, f));
    ExpectScreenShows(term, f, rect, colours);
    // The margins stay clear.
    if (rect.column > 0) {
      // Catches a picture drawn too far to the left; the cell beside its top left corner must
      // still be as the clear left it.
      EXPECT_EQ(term.At(rect.column - 1, rect.row)[0], kNothing);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminal, HalfBlocks,
                         ::testing::Values(CellColours::kTruecolor, CellColours::k256, CellColours::k16));

TEST(HalfBlockEncoder, SendsNothingForAnIdenticalFrame) {
  HalfBlockEncoder encoder(CellColours::kTruecolor);
  encoder.Layout(FitPicture(80, 24), 80);
  TestFrame f;
  f.Pattern();
  // Without this check, an encoder that sends nothing at all would pass the next line.
  EXPECT_FALSE(Encode(encoder, f).empty());
  EXPECT_EQ(Encode(encoder, f), "");
}

TEST(HalfBlockEncoder, SendsOnlyTheChangedCells) {
  const CellRect rect = FitPicture(80, 24);  // 64 x 24 at column 8
  HalfBlockEncoder encoder(CellColours::kTruecolor);
  encoder.Layout(rect, 80);
  TestFrame f;
  f.Pattern();
  ModelTerminal term(80, 24);
  term.Feed(Encode(encoder, f));

  // Two cells of one row, apart, and one of another row.
  f.At(0, 0) = 200;      // cell 0,0
  // Only sampled pixels count: cell 20 reads column 20 * 320 / 64 = 100. A change at column 101
  // would leave the cell's colours as they were.
  f.At(100, 0) = 201;    // cell 20,0
  f.At(315, 195) = 202;  // the sample of the last cell
  // A blank terminal receives just the update, so cells it does not touch stay kNothing and can be
  // counted below. The update must also set its own colours, or Put fails.
  ModelTerminal delta(80, 24);
  std::string out = Encode(encoder, f);
  delta.Feed(out);
  EXPECT_EQ(delta.cursorMoves, 2) << "one move per row with changes";
  EXPECT_EQ(delta.forwardMoves, 1) << "the gap within the row is skipped";
  term.Feed(out);
  ExpectScreenShows(term, f, rect, CellColours::kTruecolor);
  // Only those three cells were written.
  int written = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 80; ++x) written += delta.At(x, y)[0] != kNothing;
  }
  EXPECT_EQ(written, 3);
}

TEST(HalfBlockEncoder, SendsEachColourOnceForARun) {
  HalfBlockEncoder encoder(CellColours::kTruecolor);
  encoder.Layout(FitPicture(80, 24), 80);
  TestFrame f;
  f.Fill(15);  // one colour: a background and spaces
  ModelTerminal term(80, 24);
  term.Feed(Encode(encoder, f));
  EXPECT_EQ(term.colourChanges, 1);

  // Top and bottom differ in every cell, and swap from one row to the next.
  for (int k = 0; k < 48; ++k) {
    // k counts half rows: its low bit picks the half and k / 2 the text row. Row 0 (k = 0, 1) gets
    // 15 over 9, and row 1 (k = 2, 3) gets 9 over 15.
    uint8_t colour = ((k % 2) ^ ((k / 2) % 2)) != 0 ? 9 : 15;
    // Fills just the one pixel row that half row k samples, by the same formula as Expected. One
    // half of each cell turns from 15 to 9, so the next frame has to rewrite the whole picture.
    std::fill_n(&f.At(0, k * platform::kScreenHeight / 48), platform::kScreenWidth, colour);
  }
  ModelTerminal again(80, 24);
  again.Feed(Encode(encoder, f));
  // The first cell sets both colours; then "▀" and "▄" take turns instead of the colours.
  EXPECT_EQ(again.colourChanges, 1);
  ModelTerminal check(80, 24);
  // The frame has not changed since the last call, so without the reset the next output would be
  // empty and the new terminal would stay blank.
  encoder.Reset();
  check.Feed(Encode(encoder, f));
  ExpectScreenShows(check, f, FitPicture(80, 24), CellColours::kTruecolor);
}

TEST(HalfBlockEncoder, RedrawsEveryCellWhenOnlyThePaletteChanges) {
  const CellRect rect = FitPicture(80, 24);
  HalfBlockEncoder encoder(CellColours::kTruecolor);
  encoder.Layout(rect, 80);
  TestFrame f;
  f.Pattern();
  ModelTerminal term(80, 24);
  term.Feed(Encode(encoder, f));
  // The pixel indices stay the same, so an encoder that compared indices would send nothing. 63 -
  // v stays within six bits and never equals v, as 63 is odd, so each DAC component really
  // changes.
  for (int i = 0; i < 768; ++i)
    f.dac[static_cast<std::size_t>(i)] = static_cast<uint8_t>(63 - f.dac[static_cast<std::size_t>(i)]);
  term.Feed(Encode(encoder, f));
  ExpectScreenShows(term, f, rect, CellColours::kTruecolor);
}

TEST(HalfBlockEncoder, ClearsAndRedrawsAfterALayoutOrReset) {
  TestFrame f;
  f.Pattern();
  HalfBlockEncoder encoder(CellColours::k256);
  encoder.Layout(FitPicture(80, 24), 80);
  // The output is dropped on purpose: this uses up the first-frame clear, so the clear checked
  // below can come only from the new layout.
  Encode(encoder, f);
  encoder.Layout(FitPicture(120, 30), 120);  // resized
  ModelTerminal term(120, 30, CellColours::k256);
  std::string out = Encode(encoder, f);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // reset goes before the clear because many terminals fill cleared cells with the current
  // background.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  term.Feed(out);
  ExpectScreenShows(term, f, FitPicture(120, 30), CellColours::k256);

  encoder.Reset();
  ModelTerminal fresh(120, 30, CellColours::k256);
  fresh.Feed(Encode(encoder, f));
  ExpectScreenShows(fresh, f, FitPicture(120, 30), CellColours::k256);
}

// The smallest terminal exercises the scaling at its limit and a cursor that cannot advance after
// a glyph. The second frame checks that differences are still tracked there.
TEST(HalfBlockEncoder, DrawsOnAOneCellTerminal) {
  HalfBlockEncoder encoder(CellColours::k16);
  encoder.Layout(FitPicture(1, 1), 1);
  TestFrame f;
  f.Pattern();
  ModelTerminal term(1, 1, CellColours::k16);
  term.Feed(Encode(encoder, f));
  ExpectScreenShows(term, f, FitPicture(1, 1), CellColours::k16);
  EXPECT_EQ(Encode(encoder, f), "");
}

}  // namespace
}  // namespace host
