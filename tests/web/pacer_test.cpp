// The page's frame schedule: absolute, so late wake-ups never add up; a stall
// restarts it; unpaced, every frame is due at once.
#include "host/web/pacer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace host::web {
namespace {

constexpr double kFps = 70.086;

TEST(Pacer, LateWakeUpsDoNotDriftTheSchedule) {
  Pacer pacer(kFps);
  const uint64_t startUs = 5'000'000;
  EXPECT_EQ(pacer.DueUs(1, startUs), startUs);
  uint64_t nowUs = startUs;
  for (uint64_t k = 2; k <= 70'087; ++k) {
    const uint64_t dueUs = pacer.DueUs(k, nowUs);
    EXPECT_EQ(dueUs, startUs + static_cast<uint64_t>(static_cast<double>(k - 1) * 1e6 / kFps)) << k;
    nowUs = dueUs + 1'000 + (k % 7) * 300;  // every timer fires 1 to 3 ms late
  }
  // 70,086 periods later is 1000 s later, plus only the last frame's lateness.
  EXPECT_NEAR(static_cast<double>(nowUs - startUs), 1e9, 3'000);
}

TEST(Pacer, AFarBehindScheduleStartsAfreshFromNow) {
  Pacer pacer(kFps);
  pacer.DueUs(1, 0);
  const uint64_t periodUs = static_cast<uint64_t>(1e6 / kFps);
  // Just inside the limit it catches up; past it (a hidden tab) it restarts.
  const uint64_t due10 = pacer.DueUs(10, 9 * periodUs + Pacer::kRestartUs);
  EXPECT_EQ(due10, static_cast<uint64_t>(9 * 1e6 / kFps));
  const uint64_t stallUs = 3'000'000;
  EXPECT_EQ(pacer.DueUs(11, stallUs), stallUs);
  const uint64_t due12 = pacer.DueUs(12, stallUs + 100);
  EXPECT_NEAR(static_cast<double>(due12 - stallUs), 1e6 / kFps, 1.0);
}

TEST(Pacer, UnpacedFramesAreDueAtOnce) {
  Pacer pacer(0);
  EXPECT_EQ(pacer.DueUs(1, 10), 10u);
  EXPECT_EQ(pacer.DueUs(2, 11), 11u);
  EXPECT_EQ(pacer.DueUs(500, 12), 12u);
}

}  // namespace
}  // namespace host::web
