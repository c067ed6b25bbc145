// The crt look, as a VGA monitor draws: every source row is one beam line (two
// in the double-scanned 200-line mode) whose light falls off across the line
// as the spot does, leaving a darker gap to the next; a brighter beam draws a
// wider spot, so bright areas close the gaps and seem to glow (the bloom); the
// light passes an aperture grille of red, green and blue stripes one output
// pixel wide; and the tube's power-law gamma, darker than sRGB near black.
// All light adds in linear units and is shown through sRGB.
//
// Each output row takes light from the two beam lines either side of its
// centre; a third would add under 1 % of a white line's light (at the
// smallest scale crt is drawn at; 0.3 % at 2.4 rows a line). The tables hold,
// per distance of a line and per stripe, each index's light, and per pair of
// distances the finished pixels of both lines in the same index, so a frame
// is lookups: light is added and encoded only where a row's two lines differ.
#include "host/look/crt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "host/look/exact_math.h"
#include "host/look/row_store.h"
#include "platform/sinks.h"

namespace host::look {

namespace {

// A tube's gamma: light is the drive level to the power 2.4, with no lift
// near black (unlike sRGB's straight toe), so dark greys sink.
constexpr double kTubeGamma = 2.4;
// Spot width (standard deviation, in line pitches) of the dimmest and the
// brightest beam.
constexpr double kSigmaDim = 0.18;
constexpr double kSigmaBright = 0.26;
// The grille passes a stripe's own colour whole and this much of the others;
// the gain keeps the mean light of the three stripes.
constexpr double kMaskOther = 0.5;
constexpr double kMaskGain = 3.0 / (1.0 + 2.0 * kMaskOther);
// Pixel rows are averaged over this many points of their height.
constexpr int kSamples = 8;

// Linear light in fixed point: 1.0 is kOne. One line's light is capped at
// kCap, so that two add up to less than 2^15 and index the encoding table.
constexpr int kOne = 8192;
constexpr int kCap = 2 * kOne - 1;
constexpr int kEncodeSize = 4 * kOne;

double LinearOfLevel(int level6) {
  return exact::Pow(platform::DacTo8(static_cast<uint8_t>(level6)) / 255.0, kTubeGamma);
}

double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : exact::Pow((c + 0.055) / 1.055, 2.4); }

// Linear fixed point to the sRGB byte nearest to it.
const std::array<uint8_t, kEncodeSize>& EncodeTable() {
  static const std::array<uint8_t, kEncodeSize> table = [] {
    std::array<uint8_t, kEncodeSize> t{};
    // Where each byte starts: halfway between it and the one below.
    std::array<double, 256> start{};
    for (int e = 1; e < 256; ++e) start[e] = SrgbToLinear((e - 0.5) / 255.0) * kOne;
    int e = 0;
    for (int i = 0; i < kEncodeSize; ++i) {
      while (e < 255 && i >= start[e + 1]) ++e;
      t[i] = static_cast<uint8_t>(e);
    }
    return t;
  }();
  return table;
}

// Three channels of light in one word, red from bit 0, 16 bits each.
uint64_t Light(double r, double g, double b) {
  auto field = [](double v) {
    return static_cast<uint64_t>(std::min<double>(kCap, std::floor(v * kOne + 0.5)));
  };
  return field(r) | field(g) << 16 | field(b) << 32;
}

uint32_t Encode(uint64_t light, const std::array<uint8_t, kEncodeSize>& encode, PixelFormat format) {
  return format.Pack(encode[light & 0xFFFF], encode[(light >> 16) & 0xFFFF], encode[(light >> 32) & 0xFFFF]);
}

}  // namespace

bool CrtFits(const Picture& picture, int outputHeight) {
  return picture.height > 0 && 2 * int64_t{outputHeight} >= 3 * int64_t{picture.BeamLines()};
}

void CrtLook::BuildProfile(int step) {
  // Rows per beam line is outH_ / lines: a row is lines / outH_ pitches tall.
  const int lines = doubleScan_ ? 2 * srcH_ : srcH_;
  const double rowHeight = static_cast<double>(lines) / outH_;
  const double distance = static_cast<double>(step) / kSteps;
  constexpr double kSqrtTwoPi = 2.5066282746310002;
  for (int level = 0; level < 64; ++level) {
    const double light = LinearOfLevel(level);
    const double sigma = kSigmaDim + (kSigmaBright - kSigmaDim) * std::sqrt(light);
    double sum = 0.0;
    for (int k = 0; k < kSamples; ++k) {
      const double y = distance + (-0.5 + (k + 0.5) / kSamples) * rowHeight;
      sum += exact::Exp(-y * y / (2.0 * sigma * sigma));
    }
    profile_[step][level] = light * sum / kSamples / (sigma * kSqrtTwoPi);
  }
  profileBuilt_[step] = true;
}

void CrtLook::Plan(const Picture& picture, const Target& target) {
  if (target.width == outW_ && target.height == outH_ && picture.width == srcW_ && picture.height == srcH_ &&
      picture.doubleScan == doubleScan_) {
    return;
  }
  outW_ = target.width;
  outH_ = target.height;
  srcW_ = picture.width;
  srcH_ = picture.height;
  doubleScan_ = picture.doubleScan;
  profileBuilt_.fill(false);
  coloursValid_ = false;

  // A line too far to light any row by a unit is left out: a row lit by one
  // line costs one lookup a pixel.
  auto lit = [this](int step) {
    if (!profileBuilt_[step]) BuildProfile(step);
    const auto& profile = profile_[step];
    return std::floor(*std::max_element(profile.begin(), profile.end()) * kMaskGain * kOne + 0.5) > 0.0;
  };
  const int64_t lines = picture.BeamLines();
  std::array<int16_t, (kNone + 1) * (kNone + 1)> pairOf;
  pairOf.fill(-1);
  pairs_.clear();
  rows_.assign(static_cast<std::size_t>(outH_), Row{});
  for (int y = 0; y < outH_; ++y) {
    // The row's centre in line units, line j's centre at j: exactly
    // num / den, with den = 2 outH.
    const int64_t num = (2 * int64_t{y} + 1) * lines - outH_;
    const int64_t den = 2 * int64_t{outH_};
    int64_t above = num >= 0 ? num / den : -((-num + den - 1) / den);
    const int64_t rest = num - above * den;
    int stepA = static_cast<int>((rest * 2 * kSteps + den) / (2 * den));
    if (stepA == kSteps) {
      ++above;
      stepA = 0;
    }
    int stepB = kSteps - stepA;
    const int64_t below = above + 1;
    if (above < 0 || above >= lines || !lit(stepA)) stepA = kNone;
    if (below >= lines || !lit(stepB)) stepB = kNone;
    auto sourceRow = [&](int64_t line) {
      return static_cast<int>(std::clamp<int64_t>(doubleScan_ ? line / 2 : line, 0, srcH_ - 1));
    };
    Row& row = rows_[y];
    row.rowA = stepA != kNone ? sourceRow(above) : sourceRow(below);
    row.rowB = stepB != kNone ? sourceRow(below) : row.rowA;
    row.stepA = static_cast<uint8_t>(stepA);
    row.stepB = static_cast<uint8_t>(stepB);
    int16_t& pair = pairOf[stepA * (kNone + 1) + stepB];
    if (pair < 0) {
      pair = static_cast<int16_t>(pairs_.size());
      pairs_.push_back({row.stepA, row.stepB});
    }
    row.pair = static_cast<uint16_t>(pair);
  }
  // Each output column shows the source column under its centre, through
  // the stripe it is; each source column covers a run of output columns.
  column_.resize(static_cast<std::size_t>(outW_));
  stripe_.resize(static_cast<std::size_t>(outW_));
  start_.assign(static_cast<std::size_t>(srcW_) + 1, outW_);
  for (int x = outW_ - 1; x >= 0; --x) {
    const auto column = static_cast<uint16_t>((2 * int64_t{x} + 1) * srcW_ / (2 * int64_t{outW_}));
    column_[x] = column;
    stripe_[x] = static_cast<uint16_t>(x % 3 * 256);
    start_[column] = x;
  }
  int longest = 0;
  for (int c = srcW_ - 1; c >= 0; --c) {
    start_[c] = std::min(start_[c], start_[c + 1]);
    longest = std::max(longest, start_[c + 1] - start_[c]);
  }
  run_ = longest <= 4 ? 4 : longest <= kRun ? kRun : 0;
  runFrom_.resize(static_cast<std::size_t>(srcW_));
  for (int c = 0; c < srcW_; ++c) runFrom_[c] = static_cast<uint32_t>(start_[c] % 3 * 256 * kRun);
  line_.resize(static_cast<std::size_t>(outW_) + kRun);
  differ_.resize(static_cast<std::size_t>(srcW_));
}

void CrtLook::BuildColours(const Picture& picture, PixelFormat format) {
  if (coloursValid_ && format == format_ && std::memcmp(dac_.data(), picture.dac6, dac_.size()) == 0) return;
  std::memcpy(dac_.data(), picture.dac6, dac_.size());
  format_ = format;
  if (light_.empty()) light_.resize(kNone + 1);
  lightBuilt_.assign(kNone + 1, false);
  light_[kNone].fill(0);
  lightBuilt_[kNone] = true;
  auto buildLight = [this](int step) {
    if (lightBuilt_[step]) return;
    const auto& profile = profile_[step];
    for (int mask = 0; mask < 3; ++mask) {
      // Stripe 0 is red, 1 green, 2 blue.
      const double r = mask == 0 ? kMaskGain : kMaskGain * kMaskOther;
      const double g = mask == 1 ? kMaskGain : kMaskGain * kMaskOther;
      const double b = mask == 2 ? kMaskGain : kMaskGain * kMaskOther;
      for (int i = 0; i < 256; ++i) {
        light_[step][mask * 256 + i] =
            Light(profile[dac_[3 * i] & 0x3F] * r, profile[dac_[3 * i + 1] & 0x3F] * g,
                  profile[dac_[3 * i + 2] & 0x3F] * b);
      }
    }
    lightBuilt_[step] = true;
  };
  const auto& encode = EncodeTable();
  pairRuns_.resize(pairs_.size());
  for (std::size_t p = 0; p < pairs_.size(); ++p) {
    const int a = pairs_[p][0], b = pairs_[p][1];
    buildLight(a);
    buildLight(b);
    std::array<uint32_t, 768> pixels;
    for (int k = 0; k < 768; ++k) pixels[k] = Encode(light_[a][k] + light_[b][k], encode, format);
    // A run of kRun pixels from each stripe: index i's run from stripe s is
    // at (256 s + i) kRun.
    pairRuns_[p].resize(3 * 256 * kRun);
    for (int from = 0; from < 3; ++from) {
      for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < kRun; ++k)
          pairRuns_[p][(from * 256 + i) * kRun + k] = pixels[(from + k) % 3 * 256 + i];
      }
    }
  }
  coloursValid_ = true;
}

namespace {

// Each source pixel's run of n pixels copied from its stripe on; runs at
// most n long, so the next one overwrites what is beyond this one's end.
template <int n>
void CopyRuns(uint32_t* line, const uint32_t* runs, const uint8_t* indices, const int* start,
              const uint32_t* runFrom, int count) {
  for (int c = 0; c < count; ++c) {
    std::memcpy(line + start[c], runs + runFrom[c] + indices[c] * CrtLook::kRun, n * sizeof(uint32_t));
  }
}

// The columns where two rows of indices differ, into differ; returns their
// count. Eight columns are compared at once, and in eight that differ the
// list is made without a branch: one a column would be mispredicted at every
// edge.
int Differences(const uint8_t* a, const uint8_t* b, int count, uint16_t* differ) {
  int n = 0, c = 0;
  for (; c + 8 <= count; c += 8) {
    uint64_t eightA, eightB;
    std::memcpy(&eightA, a + c, 8);
    std::memcpy(&eightB, b + c, 8);
    if (eightA == eightB) continue;
    for (int k = c; k < c + 8; ++k) {
      differ[n] = static_cast<uint16_t>(k);
      n += a[k] != b[k] ? 1 : 0;
    }
  }
  for (; c < count; ++c) {
    differ[n] = static_cast<uint16_t>(c);
    n += a[c] != b[c] ? 1 : 0;
  }
  return n;
}

}  // namespace

void CrtLook::Draw(const Picture& picture, const Target& target) {
  Plan(picture, target);
  BuildColours(picture, target.format);
  const auto& encode = EncodeTable();
  const PixelFormat format = target.format;
  uint32_t* line = line_.data();
  uint16_t* differ = differ_.data();
  const uint16_t* column = column_.data();
  const uint16_t* stripe = stripe_.data();
  const int* start = start_.data();
  const uint32_t* runFrom = runFrom_.data();
  // Locals: the rows' stores could otherwise alias the members.
  const int w = outW_, h = outH_, srcW = srcW_;
  const int run = run_;
  for (int y = 0; y < h; ++y) {
    const Row& row = rows_[y];
    const uint8_t* a = picture.indices + static_cast<std::ptrdiff_t>(row.rowA) * srcW;
    const uint8_t* b = picture.indices + static_cast<std::ptrdiff_t>(row.rowB) * srcW;
    // First as if both lines showed the upper one's indices: one lookup a
    // pixel. A source pixel's run is copied whole, longer than it is, and the
    // next one's overwrites the rest.
    const uint32_t* pairRuns = pairRuns_[row.pair].data();
    if (run == 4) {
      CopyRuns<4>(line, pairRuns, a, start, runFrom, srcW);
    } else if (run == kRun) {
      CopyRuns<kRun>(line, pairRuns, a, start, runFrom, srcW);
    } else {
      for (int x = 0; x < w; ++x) line[x] = pairRuns[(stripe[x] + a[column[x]]) * kRun];
    }
    // Then, where the two lines differ, their light added and encoded.
    if (a != b) {
      const int n = Differences(a, b, srcW, differ);
      const uint64_t* lightA = light_[row.stepA].data();
      const uint64_t* lightB = light_[row.stepB].data();
      for (int k = 0; k < n; ++k) {
        const int c = differ[k];
        const uint8_t i = a[c], j = b[c];
        const int from = start[c], to = start[c + 1];
        if (to - from <= 3) {
          for (int o = from; o < to; ++o)
            line[o] = Encode(lightA[stripe[o] + i] + lightB[stripe[o] + j], encode, format);
        } else {
          // Wider than a triad: each stripe's pixel once.
          uint32_t triad[3];
          for (int s = 0; s < 3; ++s)
            triad[s] = Encode(lightA[256 * s + i] + lightB[256 * s + j], encode, format);
          for (int o = from; o < to; ++o) line[o] = triad[stripe[o] >> 8];
        }
      }
    }
    StoreRow(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitchPixels, line, w);
  }
  StoresDone();
}

}  // namespace host::look
