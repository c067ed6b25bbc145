// Tests of the shared walk along the curve: every step for rx = ry = 5, the
// lengths and switch steps of other radii, and the closed forms at every step.
#include "ellipse/walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using ellipse::Region;
using ellipse::WalkState;

// One recorded step of the walk: which coordinates moved to reach it, and what the step callback
// received.
struct Step {
  bool vertical, horizontal;
  WalkState state;
  uint8_t t;
  Region region;
};

// Records a whole walk through the two callbacks of WalkEllipse. The first only marks a vertical
// move, which the next step callback stores and clears; a horizontal move has no callback and is
// found by comparing i with the step before.
std::vector<Step> Walk(int16_t x, int16_t y, int16_t rx, int16_t ry, uint8_t range = 14) {
  std::vector<Step> steps;
  bool vertical = false;
  // The walk sets out from i = rx, so a first step that already moves inwards counts as
  // horizontal.
  int16_t lastI = rx;
  ellipse::WalkEllipse(
      x, y, rx, ry, range, [&](const WalkState&) { vertical = true; },
      [&](const WalkState& s, uint8_t t, Region region) {
        steps.push_back({vertical, s.i != lastI, s, t, region});
        vertical = false;
        lastI = s.i;
      });
  return steps;
}

TEST(WalkTest, FollowsTheTableForRadii5And5) {
  struct Row {
    bool vertical, horizontal;
    int16_t i, j;
    int32_t E, F, G;
    uint8_t t;
    Region region;
  };
  // Every row fits t = 14 * (F - E) / (F + G), rounded down: the first gives 14 * 175 / 300 = 8.
  // The switch comes at the first row with F below G, 150 against 200.
  const Row table[] = {
      {true, false, 5, 1, 75, 250, 50, 8, Region::kFirst},
      {true, true, 4, 2, 175, 200, 100, 1, Region::kFirst},
      {true, false, 4, 3, 25, 200, 150, 7, Region::kFirst},
      {true, true, 3, 4, -25, 150, 200, 7, Region::kSwitch},
      {false, true, 2, 4, 75, 100, 200, 1, Region::kSecond},
      {true, true, 1, 5, -125, 50, 250, 8, Region::kSecond},
      {false, true, 0, 5, -125, 0, 250, 7, Region::kSecond},
  };
  const std::vector<Step> steps = Walk(100, 50, 5, 5);
  // Must stop the test on a mismatch, because the loop indexes table by the step number.
  ASSERT_EQ(steps.size(), std::size(table));
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const Step& s = steps[k];
    const Row& r = table[k];
    SCOPED_TRACE(testing::Message() << "step " << k + 1);
    EXPECT_EQ(s.vertical, r.vertical);
    EXPECT_EQ(s.horizontal, r.horizontal);
    EXPECT_EQ(s.state.i, r.i);
    EXPECT_EQ(s.state.j, r.j);
    EXPECT_EQ(s.state.E, r.E);
    EXPECT_EQ(s.state.F, r.F);
    EXPECT_EQ(s.state.G, r.G);
    EXPECT_EQ(s.t, r.t);
    EXPECT_EQ(s.region, r.region);
    EXPECT_EQ(s.state.xL, 100 - r.i);
    EXPECT_EQ(s.state.xR, 100 + r.i);
    EXPECT_EQ(s.state.yD, 50 + r.j);
    EXPECT_EQ(s.state.yU, 50 - r.j);
  }
}

TEST(WalkTest, LengthAndSwitchStepFollowTheRadii) {
  struct Case {
    int16_t rx, ry;
    // switchStep counts from 1, hence the k + 1 in the comparisons and the - 1 when the step is
    // fetched.
    std::size_t steps, switchStep;
    int16_t i, j;  // at the switch
  };
  for (const Case& c : {Case{12, 7, 13, 4, 9, 4}, Case{7, 12, 13, 10, 3, 10}, Case{20, 20, 28, 15, 13, 15},
                        Case{1, 1, 1, 1, 0, 1}, Case{5, 5, 7, 4, 3, 4}}) {
    SCOPED_TRACE(testing::Message() << "rx " << c.rx << " ry " << c.ry);
    const std::vector<Step> steps = Walk(0, 0, c.rx, c.ry);
    ASSERT_EQ(steps.size(), c.steps);
    std::size_t switches = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const Region expected = k + 1 < c.switchStep    ? Region::kFirst
                              : k + 1 == c.switchStep ? Region::kSwitch
                                                      : Region::kSecond;
      EXPECT_EQ(steps[k].region, expected) << "step " << k + 1;
      if (steps[k].region == Region::kSwitch) ++switches;
    }
    EXPECT_EQ(switches, 1u);
    const Step& at = steps[c.switchStep - 1];
    EXPECT_EQ(at.state.i, c.i);
    EXPECT_EQ(at.state.j, c.j);
  }
}

TEST(WalkTest, Radii12And7SwitchWhenFFallsBelowG) {
  // Index 3 is the fourth step, with i = 9 and j = 4: F = 2 * 49 * 9 = 882 and G = 2 * 144 * 4 =
  // 1152. The step is copied out because the vector is gone after this line.
  const Step at = Walk(0, 0, 12, 7)[3];
  EXPECT_EQ(at.state.F, 882);
  EXPECT_EQ(at.state.G, 1152);
}

TEST(WalkTest, Radii1And1MakeOneDiagonalStep) {
  const std::vector<Step> steps = Walk(0, 0, 1, 1);
  // Moving both ways at once takes i from 1 to 0, which ends the walk, so the only step is also
  // the switch.
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_TRUE(steps[0].vertical);
  EXPECT_TRUE(steps[0].horizontal);
  EXPECT_EQ(steps[0].state.i, 0);
  EXPECT_EQ(steps[0].state.j, 1);
  EXPECT_EQ(steps[0].t, 7);
  EXPECT_EQ(steps[0].region, Region::kSwitch);
}

// The increments keep the closed forms, the terms stay within -G <= E <= F,
// the curve points are 8-connected, and t lies between 0 and range.
TEST(WalkTest, KeepsTheClosedFormsAndBoundsForAllSmallRadii) {
  for (int16_t rx = 1; rx <= 40; ++rx)
    for (int16_t ry = 1; ry <= 40; ++ry) {
      SCOPED_TRACE(testing::Message() << "rx " << rx << " ry " << ry);
      const std::vector<Step> steps = Walk(0, 0, rx, ry);
      // Holds as each step moves at least one way, with rx moves inwards and at most ry outwards;
      // diagonal steps make the walk shorter.
      ASSERT_LE(steps.size(), static_cast<std::size_t>(rx + ry));
      ASSERT_EQ(steps.back().state.i, 0);
      EXPECT_TRUE(steps.front().vertical);
      const int32_t a2 = rx * rx, b2 = ry * ry;
      for (const Step& s : steps) {
        const int32_t i = s.state.i, j = s.state.j;
        ASSERT_EQ(s.state.F, 2 * b2 * i);
        ASSERT_EQ(s.state.G, 2 * a2 * j);
        // For radii 5/5 at i = 4, j = 2 this is 625 - 25 * 12 - 25 * 6 = 175, the second row of
        // the table above.
        ASSERT_EQ(s.state.E, a2 * b2 - b2 * i * (i - 1) - a2 * j * (j + 1));
        ASSERT_LE(-s.state.G, s.state.E);
        ASSERT_LE(s.state.E, s.state.F);
        ASSERT_TRUE(s.vertical || s.horizontal);
        ASSERT_LE(s.t, 14);
      }
    }
}

TEST(WalkTest, ARangeOfZeroGivesOffsetZero) {
  // Colour 0 has a shade set with range 0, so its offset must stay 0 along the whole curve.
  for (const Step& s : Walk(0, 0, 9, 4, 0)) EXPECT_EQ(s.t, 0);
}

}  // namespace
