// The replay of recorded ellipses: per style and pair of radii, the pixels the
// direct renderer leaves, kept as row pieces and as word stores cut from them.
// Ellipses wholly on the surface replay the stores; others, clipped pieces.
#include "ellipse/replay.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "ellipse/ellipse.h"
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
  int8_t dy, dx;
  uint8_t length;
};

// Stores of one width, each of its k shades to an offset from the centre.
// The pixels of a recording are distinct, so its stores may come in any
// order; a piece is cut into stores that overlap only inside it (a piece of
// 6 is two stores of 4, at 0 and at 2).
template <typename Word>
struct Stores {
  std::vector<int16_t> offsets;
  std::vector<Word> shades;

  void Add(int offset, const uint8_t* from) {
    Word word;
    std::memcpy(&word, from, sizeof word);
    offsets.push_back(static_cast<int16_t>(offset));
    shades.push_back(word);
  }
  uint32_t Size() const { return static_cast<uint32_t>(offsets.size()); }
  // ramps: the ramp in every byte.
  void Replay(uint8_t* centre, uint32_t first, uint32_t end, uint64_t ramps) const {
    const int16_t* offset = offsets.data();
    const Word* shade = shades.data();
    for (uint32_t k = first; k < end; ++k) {
      const auto word = static_cast<Word>(shade[k] | ramps);
      std::memcpy(centre + offset[k], &word, sizeof word);
    }
  }
};

struct Recording {
  uint32_t firstPiece = 0, pieceCount = 0;
  // Where its stores of 8, 4, 2 and 1 bytes begin and end.
  uint32_t first[4] = {}, end[4] = {};
  int16_t left = 0, right = 0, top = 0, bottom = 0;  // offsets of the outermost pixels
};

std::vector<Piece> pieces;
std::vector<uint8_t> shades;  // k of every pixel of every piece, left to right
Stores<uint64_t> stores8;
Stores<uint32_t> stores4;
Stores<uint16_t> stores2;
Stores<uint8_t> stores1;
std::vector<Recording> recordings;
// Per style and pair of radii: the recording's number + 1, 0 for none yet.
std::vector<uint32_t> recordingOf;

std::size_t Slot(Style style, int16_t rx, int16_t ry) {
  return (static_cast<std::size_t>(style) * kReplayRadii + static_cast<std::size_t>(rx)) * kReplayRadii +
         static_cast<std::size_t>(ry);
}

// The stores of one piece: the widest that fit, the last one ending at its end.
void CutIntoStores(int offset, const uint8_t* from, int length) {
  if (length >= 8) {
    for (int k = 0; k + 8 <= length; k += 8) stores8.Add(offset + k, from + k);
    if (length % 8 != 0) stores8.Add(offset + length - 8, from + length - 8);
  } else if (length >= 4) {
    stores4.Add(offset, from);
    if (length > 4) stores4.Add(offset + length - 4, from + length - 4);
  } else if (length >= 2) {
    stores2.Add(offset, from);
    if (length > 2) stores2.Add(offset + length - 2, from + length - 2);
  } else {
    stores1.Add(offset, from);
  }
}

// Draws the ellipse directly into a surface of its own and keeps what it left.
// Throws std::bad_alloc with the tables as they were before (see TryRecord).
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
  r.first[0] = stores8.Size(), r.first[1] = stores4.Size(), r.first[2] = stores2.Size(),
  r.first[3] = stores1.Size();
  r.left = kReach, r.right = -kReach, r.top = kReach, r.bottom = -kReach;
  for (int dy = -kReach; dy <= kReach; ++dy) {
    const uint8_t* row = scratch + (kCentreY + dy) * kSurfaceWidth + kCentreX;
    for (int dx = -kReach; dx <= kReach; ++dx) {
      if (row[dx] == 0) continue;
      Piece piece{static_cast<uint32_t>(shades.size()), static_cast<int8_t>(dy), static_cast<int8_t>(dx), 0};
      for (; dx <= kReach && row[dx] != 0; ++dx, ++piece.length) shades.push_back(row[dx]);
      pieces.push_back(piece);
      CutIntoStores(dy * kSurfaceWidth + piece.dx, row + piece.dx, piece.length);
      r.left = std::min<int16_t>(r.left, piece.dx);
      r.right = std::max<int16_t>(r.right, static_cast<int16_t>(piece.dx + piece.length - 1));
      r.top = std::min<int16_t>(r.top, static_cast<int16_t>(dy));
      r.bottom = std::max<int16_t>(r.bottom, static_cast<int16_t>(dy));
    }
  }
  r.pieceCount = static_cast<uint32_t>(pieces.size()) - r.firstPiece;
  r.end[0] = stores8.Size(), r.end[1] = stores4.Size(), r.end[2] = stores2.Size(), r.end[3] = stores1.Size();
  recordings.push_back(r);
  recordingOf[Slot(style, rx, ry)] = static_cast<uint32_t>(recordings.size());
  return recordings.back();
}

// The replay is a cache of the direct renderer's pixels: without the memory
// for one more recording, that ellipse (and every later one not yet
// recorded) is drawn directly, with the same pixels. The program's own heap
// is another matter: it is the runtime's, and a block it cannot have is
// run-time error 203.
bool recordingFailed = false;

const Recording* TryRecord(Style style, int16_t rx, int16_t ry) {
  if (recordingFailed) return nullptr;
  const std::size_t marks[] = {pieces.size(),          shades.size(),          stores8.offsets.size(),
                               stores4.offsets.size(), stores2.offsets.size(), stores1.offsets.size(),
                               stores8.shades.size(),  stores4.shades.size(),  stores2.shades.size(),
                               stores1.shades.size(),  recordings.size()};
  try {
    return &Record(style, rx, ry);
  } catch (const std::bad_alloc&) {
    // Shrinking needs no memory; what was recorded before stays.
    pieces.resize(marks[0]);
    shades.resize(marks[1]);
    stores8.offsets.resize(marks[2]), stores4.offsets.resize(marks[3]);
    stores2.offsets.resize(marks[4]), stores1.offsets.resize(marks[5]);
    stores8.shades.resize(marks[6]), stores4.shades.resize(marks[7]);
    stores2.shades.resize(marks[8]), stores1.shades.resize(marks[9]);
    recordings.resize(marks[10]);
    recordingFailed = true;
    return nullptr;
  }
}

// The pixels of a piece, or of its part on the surface, one by one.
void CopyShades(uint8_t* to, const uint8_t* from, int length, uint8_t ramp) {
  for (int k = 0; k < length; ++k) to[k] = static_cast<uint8_t>(from[k] | ramp);
}

}  // namespace

bool ReplayEllipse(Style style, int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t colour) {
  if (!ReplayEllipses || colour == 0 || rx < 0 || ry < 0 || rx >= kReplayRadii || ry >= kReplayRadii)
    return false;
  if (x < kLowestCentre || x > kHighestCentre || y < kLowestCentre || y > kHighestCentre) return false;

  if (recordingOf.empty()) {
    try {
      recordingOf.assign(2u * kReplayRadii * kReplayRadii, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  const uint32_t number = recordingOf[Slot(style, rx, ry)];
  const Recording* recorded = number != 0 ? &recordings[number - 1] : TryRecord(style, rx, ry);
  if (recorded == nullptr) return false;
  const Recording& r = *recorded;

  // The direct renderer leaves DrawColour at hi, or at mid after a degenerate form.
  const ShadeSet set = ShadesOf(colour);
  SetDrawColour(rx == 0 || ry == 0 ? set.mid : set.hi);

  const auto ramp = static_cast<uint8_t>((colour & 0x0Fu) << 4);
  if (x + r.left >= 0 && x + r.right < kSurfaceWidth && y + r.top >= 0 && y + r.bottom < kSurfaceHeight) {
    // Wholly on the surface: nothing to clip.
    uint8_t* const centre = DrawTarget + y * kSurfaceWidth + x;
    const uint64_t ramps = 0x0101010101010101ull * ramp;
    stores8.Replay(centre, r.first[0], r.end[0], ramps);
    stores4.Replay(centre, r.first[1], r.end[1], ramps);
    stores2.Replay(centre, r.first[2], r.end[2], ramps);
    stores1.Replay(centre, r.first[3], r.end[3], ramps);
    return true;
  }
  for (uint32_t n = r.firstPiece; n < r.firstPiece + r.pieceCount; ++n) {
    const Piece& piece = pieces[n];
    const int row = y + piece.dy;
    if (row < 0 || row >= kSurfaceHeight) continue;
    int from = x + piece.dx, to = from + piece.length;  // half-open
    int skip = 0;
    if (from < 0) skip = -from, from = 0;
    if (to > kSurfaceWidth) to = kSurfaceWidth;
    if (from >= to) continue;
    CopyShades(DrawTarget + row * kSurfaceWidth + from, shades.data() + piece.firstShade + skip, to - from,
               ramp);
  }
  return true;
}

}  // namespace ellipse

void ResetEllipseRenderer() { ellipse::ReplayEllipses = true; }
