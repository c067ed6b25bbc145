// The crt look's tables and drawing. Internal to the looks: callers use
// LookRenderer (look.h), which checks that crt fits before it draws.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/look/look.h"

namespace host::look {

class CrtLook {
 public:
  // Every pixel of target; the caller has checked CrtFits.
  void Draw(const Picture& picture, const Target& target);

  // A beam line's distance from a pixel row's centre, in 64ths of the line
  // pitch; the two lines either side of a row are kSteps apart.
  static constexpr int kSteps = 64;
  static constexpr int kNone = kSteps + 1;  // no line: beyond the picture, or too far to add light
  // A pair's runs: for each stripe and index, this many pixels from it on.
  static constexpr int kRun = 8;

 private:
  // What each output row shows: the source rows of the beam lines above and
  // below its centre, their distances, and the table for the two together.
  struct Row {
    int rowA = 0, rowB = 0;
    uint8_t stepA = 0, stepB = 0;
    uint16_t pair = 0;
  };

  void Plan(const Picture& picture, const Target& target);
  void BuildProfile(int step);
  void BuildColours(const Picture& picture, PixelFormat format);

  // The geometry the plan is for.
  int outW_ = 0, outH_ = 0, srcW_ = 0, srcH_ = 0;
  bool doubleScan_ = false;
  std::vector<Row> rows_;
  std::vector<uint16_t> column_;  // per output column: the source column shown
  std::vector<uint16_t> stripe_;  // per output column: 256 times its stripe
  std::vector<int> start_;        // per source column: its first output column
  // The runs copied: 4 or kRun pixels when no source column covers more, 0
  // otherwise; per source column, where its run starts in a pair's runs.
  int run_ = 0;
  std::vector<uint32_t> runFrom_;
  std::vector<std::array<uint8_t, 2>> pairs_;  // the steps of each pair of lines a row takes
  // Light a line of each 6-bit level puts into a pixel row at each step, in
  // linear units; depends on the output's rows per beam line, not the DAC.
  std::array<std::array<double, 64>, kSteps + 1> profile_{};
  std::array<bool, kSteps + 1> profileBuilt_{};

  // The colours the tables are for.
  std::array<uint8_t, 768> dac_{};
  PixelFormat format_{};
  bool coloursValid_ = false;
  // Per step and stripe, each index's light as three 16-bit linear
  // fields (red, green, blue from bit 0): two lines add without a carry.
  std::vector<std::array<uint64_t, 768>> light_;
  std::vector<bool> lightBuilt_;
  // Per pair of steps, both lines in the same index as finished pixels, in
  // runs of kRun from each stripe.
  std::vector<std::vector<uint32_t>> pairRuns_;
  std::vector<uint32_t> line_;    // one row in the making
  std::vector<uint16_t> differ_;  // the source columns where its two lines differ
};

}  // namespace host::look
