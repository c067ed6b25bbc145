// The frame schedule on the page's clock: frame k is due at
// first + (k - 1) / fps, an absolute schedule, so lateness in one frame is
// never carried into the next. Plain arithmetic; the page does the sleeping.
#pragma once

#include <cstdint>

namespace host::web {

class Pacer {
 public:
  // Further behind the schedule than this (a stall, a hidden tab), the
  // schedule starts afresh rather than rushing to catch up.
  static constexpr uint64_t kRestartUs = 250'000;

  explicit Pacer(double fps) : fps_(fps) {}

  // When frame number (from 1) is due, in microseconds of the clock that
  // nowUs reads; nowUs itself when the run is unpaced.
  uint64_t DueUs(uint64_t number, uint64_t nowUs);

 private:
  double fps_;
  bool started_ = false;
  uint64_t firstUs_ = 0;
};

}  // namespace host::web
