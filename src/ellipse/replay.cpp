// The replay of recorded ellipses: per style and pair of radii, the rows of
// pixels the direct renderer leaves, drawn again with one copy per row piece.
// Clipped ellipses are replayed with the same piece clipped to the surface.
#include "ellipse/replay.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ellipse/walk.h"
#include "video/frame_buffer.h"

namespace ellipse {

bool ReplayEllipses = true;

namespace {

// Why recording once per pair of radii is enough:
// - Without clipping and without 16-bit wrap-around, every coordinate the
//   walk computes is the centre plus an offset that depends only on the radii,
//   so the pixels written, their order, and so the last write to each, are the
//   same wherever the ellipse stands.
// - Clipping drops exactly the writes off the surface, pixel by pixel (a
//   clipped span is the on-surface part of the whole span), so the pixels left
//   on the surface are those of the whole ellipse that fall on it.
// - Every shade of a non-zero colour c is 16 (c mod 16) + k, with k from 1 to
//   15 depending on the walk alone (lo + t and hi - t with range 14, mid,
//   corner, hi): the recording keeps k and the replay puts the ramp on top.
constexpr int kCentreX = 160, kCentreY = 100;  // the recording's centre
constexpr int kReach = kReplayRadii + 1;       // the farthest pixel from the centre
// Far enough from the 16-bit ends that no coordinate wraps.
constexpr int kLowestCentre = INT16_MIN + kReach + 1;
constexpr int kHighestCentre = INT16_MAX - kReach - 1;
constexpr uint8_t kShadeStepColour = 16;  // a ramp whose shades are k itself

// One row piece: consecutive pixels drawn, at an offset from the centre.
struct Piece {
  uint32_t firstShade;  // into shades
  int16_t offset;       // dy * 320 + dx: the piece's first byte from the centre's
  int8_t dy, dx;
  uint8_t length;
};

struct Recording {
  uint32_t firstPiece = 0, pieceCount = 0;
  int16_t left = 0, right = 0, top = 0, bottom = 0;  // offsets of the outermost pixels
};

std::vector<Piece> pieces;
std::vector<uint8_t> shades;  // k of every pixel of every piece, left to right
std::vector<Recording> recordings;
// Per style and pair of radii: the recording's number + 1, 0 for none yet.
std::vector<uint32_t> recordingOf;

std::size_t Slot(Style style, int16_t rx, int16_t ry) {
  return (static_cast<std::size_t>(style) * kReplayRadii + static_cast<std::size_t>(rx)) * kReplayRadii +
         static_cast<std::size_t>(ry);
}

// Draws the ellipse directly into a surface of its own and keeps what it left.
const Recording& Record(Style style, int16_t rx, int16_t ry) {
  static uint8_t scratch[kSurfaceBytes];
  for (uint8_t& pixel : scratch) pixel = 0;  // no shade is 0: a 0 is never drawn
  uint8_t* const target = DrawTarget;
  const uint8_t colour = DrawColour;
  uint64_t* const tally = PixelWriteTally;
  DrawTarget = scratch;
  PixelWriteTally = nullptr;
  if (style == Style::kA) {
    DrawDirectA(kCentreX, kCentreY, rx, ry, kShadeStepColour);
  } else {
    DrawDirectB(kCentreX, kCentreY, rx, ry, kShadeStepColour);
  }
  DrawTarget = target;
  DrawColour = colour;
  PixelWriteTally = tally;

  Recording r;
  r.firstPiece = static_cast<uint32_t>(pieces.size());
  r.left = kReach, r.right = -kReach, r.top = kReach, r.bottom = -kReach;
  for (int dy = -kReach; dy <= kReach; ++dy) {
    const uint8_t* row = scratch + (kCentreY + dy) * kSurfaceWidth + kCentreX;
    for (int dx = -kReach; dx <= kReach; ++dx) {
      if (row[dx] == 0) continue;
      Piece piece{static_cast<uint32_t>(shades.size()), static_cast<int16_t>(dy * kSurfaceWidth + dx),
                  static_cast<int8_t>(dy), static_cast<int8_t>(dx), 0};
      for (; dx <= kReach && row[dx] != 0; ++dx, ++piece.length) shades.push_back(row[dx]);
      pieces.push_back(piece);
      r.left = std::min<int16_t>(r.left, piece.dx);
      r.right = std::max<int16_t>(r.right, static_cast<int16_t>(piece.dx + piece.length - 1));
      r.top = std::min<int16_t>(r.top, static_cast<int16_t>(dy));
      r.bottom = std::max<int16_t>(r.bottom, static_cast<int16_t>(dy));
    }
  }
  r.pieceCount = static_cast<uint32_t>(pieces.size()) - r.firstPiece;
  recordings.push_back(r);
  recordingOf[Slot(style, rx, ry)] = static_cast<uint32_t>(recordings.size());
  return recordings.back();
}

template <typename Word>
void CopyWord(uint8_t* to, const uint8_t* from, Word ramps) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  word = static_cast<Word>(word | ramps);
  std::memcpy(to, &word, sizeof word);
}

// The piece's shades with the ramp on top, in a few word stores that overlap
// inside the piece (a piece of 6 is two of 4, at 0 and at 2); no byte outside
// it is read or written. Pieces are short: a ring's are 4 pixels on average.
void CopyShades(uint8_t* to, const uint8_t* from, unsigned length, uint8_t ramp) {
  const uint64_t ramps = 0x0101010101010101ull * ramp;
  if (length >= 8) {
    for (unsigned k = 0; k + 8 <= length; k += 8) CopyWord<uint64_t>(to + k, from + k, ramps);
    CopyWord<uint64_t>(to + length - 8, from + length - 8, ramps);
  } else if (length >= 4) {
    CopyWord(to, from, static_cast<uint32_t>(ramps));
    CopyWord(to + length - 4, from + length - 4, static_cast<uint32_t>(ramps));
  } else if (length >= 2) {
    CopyWord(to, from, static_cast<uint16_t>(ramps));
    CopyWord(to + length - 2, from + length - 2, static_cast<uint16_t>(ramps));
  } else if (length == 1) {
    *to = static_cast<uint8_t>(*from | ramp);
  }
}

}  // namespace

bool ReplayEllipse(Style style, int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour) {
  if (!ReplayEllipses || colour == 0 || rx < 0 || ry < 0 || rx >= kReplayRadii || ry >= kReplayRadii)
    return false;
  if (x < kLowestCentre || x > kHighestCentre || y < kLowestCentre || y > kHighestCentre) return false;

  if (recordingOf.empty()) recordingOf.assign(2u * kReplayRadii * kReplayRadii, 0);
  const uint32_t number = recordingOf[Slot(style, rx, ry)];
  const Recording& r = number != 0 ? recordings[number - 1] : Record(style, rx, ry);

  // The direct renderer leaves DrawColour at hi, or at mid after a degenerate form.
  const ShadeSet set = ShadesOf(colour);
  SetDrawColour(rx == 0 || ry == 0 ? set.mid : set.hi);

  const auto ramp = static_cast<uint8_t>((colour & 0x0Fu) << 4);
  const Piece* piece = pieces.data() + r.firstPiece;
  const Piece* const end = piece + r.pieceCount;
  const uint8_t* const shade = shades.data();
  if (x + r.left >= 0 && x + r.right < kSurfaceWidth && y + r.top >= 0 && y + r.bottom < kSurfaceHeight) {
    // Wholly on the surface: no piece needs clipping.
    uint8_t* const centre = DrawTarget + y * kSurfaceWidth + x;
    for (; piece != end; ++piece)
      CopyShades(centre + piece->offset, shade + piece->firstShade, piece->length, ramp);
    return true;
  }
  for (; piece != end; ++piece) {
    const int row = y + piece->dy;
    if (row < 0 || row >= kSurfaceHeight) continue;
    int from = x + piece->dx, to = from + piece->length;  // half-open
    int skip = 0;
    if (from < 0) skip = -from, from = 0;
    if (to > kSurfaceWidth) to = kSurfaceWidth;
    if (from >= to) continue;
    CopyShades(DrawTarget + row * kSurfaceWidth + from, shade + piece->firstShade + skip,
               static_cast<unsigned>(to - from), ramp);
  }
  return true;
}

}  // namespace ellipse
