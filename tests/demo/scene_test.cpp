// Tests of the scene: the fixed start layout that the unseeded generator
// gives, the pulse tables, and the field order of AddElement.
#include "demo/scene.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/system.h"

namespace {

// Pins the scene's start state to exact numbers, which works because the generator gives the same
// draws from the same seed. The fixture sets the runtime and the scene back before each test, so
// the seed and the element table one test leaves behind do not reach the next. A test then fills
// the global ElementTable, directly through AddElement or through SetUpScene, and reads it back by
// index, where the first element is 1 and not 0.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::ResetRuntime();  // the generator's seed back to 0
    ResetScene();
  }
};

void ExpectElement(const Element& e, int x, int y, int dx, int dy, int phase, int colour) {
  EXPECT_EQ(e.x, x);
  EXPECT_EQ(e.y, y);
  EXPECT_EQ(e.rx, 5);
  EXPECT_EQ(e.ry, 5);
  EXPECT_EQ(e.dx, dx);
  EXPECT_EQ(e.dy, dy);
  EXPECT_EQ(e.phase, phase);
  EXPECT_EQ(e.colour, colour);
}

TEST_F(SceneTest, AddElementFillsTheNextSlotWithPhaseAndColourSwapped) {
  AddElement(1, 2, 3, 4, -5, 6, 200, 0x1234);
  ASSERT_EQ(ElementTable.count, 1);
  const Element& e = ElementTable[1];
  EXPECT_EQ(&e, &ElementTable.elements[0]);
  EXPECT_EQ(e.x, 1);
  EXPECT_EQ(e.y, 2);
  EXPECT_EQ(e.rx, 3);
  EXPECT_EQ(e.ry, 4);
  EXPECT_EQ(e.dx, -5);
  EXPECT_EQ(e.dy, 6);
  EXPECT_EQ(e.colour, 0x1234);
  EXPECT_EQ(e.phase, 200);

  AddElement(7, 8, 9, 10, 11, 12, 13, 14);
  EXPECT_EQ(ElementTable.count, 2);
  EXPECT_EQ(ElementTable[2].x, 7);
  EXPECT_EQ(ElementTable[1].x, 1);
}

TEST_F(SceneTest, AFullTableTakesNoMoreElements) {
  for (int n = 1; n <= kElementCapacity; ++n) AddElement(static_cast<int16_t>(n), 0, 5, 5, 0, 0, 0, 1);
  AddElement(-1, -1, -1, -1, -1, -1, 255, 0xFFFF);
  EXPECT_EQ(ElementTable.count, kElementCapacity);
  // The refused element carries x = -1, so this also shows that it did not overwrite the last
  // slot.
  EXPECT_EQ(ElementTable[kElementCapacity].x, kElementCapacity);
}

TEST_F(SceneTest, SceneHoldsOneHundredElementsWithinTheirRanges) {
  SetUpScene();
  ASSERT_EQ(ElementTable.count, 100);
  for (int n = 1; n <= 100; ++n) {
    SCOPED_TRACE(n);
    const Element& e = ElementTable[n];
    EXPECT_EQ(e.rx, 5);
    EXPECT_EQ(e.ry, 5);
    EXPECT_GE(e.x, 17);
    EXPECT_LE(e.x, 301);
    EXPECT_GE(e.y, 13);
    EXPECT_LE(e.y, 185);
    EXPECT_GE(e.dx, -2);
    EXPECT_LE(e.dx, 2);
    EXPECT_GE(e.dy, -2);
    EXPECT_LE(e.dy, 2);
    EXPECT_GE(e.colour, 1);
    EXPECT_LE(e.colour, 15);
  }
}

TEST_F(SceneTest, EveryRunStartsFromTheSameLayout) {
  SetUpScene();
  ExpectElement(ElementTable[1], 25, 161, -1, -1, 171, 5);
  // The last element comes after the draws of the 99 before it, so a draw added or dropped on the
  // way shows up here.
  ExpectElement(ElementTable[100], 150, 100, 1, 2, 71, 3);
  int dxZero = 0, dyZero = 0, bothZero = 0;
  for (int n = 1; n <= 100; ++n) {
    const Element& e = ElementTable[n];
    dxZero += e.dx == 0;
    dyZero += e.dy == 0;
    bothZero += e.dx == 0 && e.dy == 0;
  }
  EXPECT_EQ(dxZero, 16);
  EXPECT_EQ(dyZero, 24);
  EXPECT_EQ(bothZero, 3);
  // Seven draws an element, the first of them unused.
  EXPECT_EQ(rt::RandSeed, [] {
    // 100 elements of 7 draws make 700 steps from seed 0; the uint32_t arithmetic wraps modulo
    // 2^32.
    uint32_t seed = 0;
    for (int i = 0; i < 700; ++i) seed = seed * 134775813u + 1u;
    return seed;
  }());
}

TEST_F(SceneTest, SettingUpAgainReplacesTheTable) {
  SetUpScene();
  SetUpScene();
  EXPECT_EQ(ElementTable.count, 100);
}

TEST_F(SceneTest, PulseTablesAreAQuarterPeriodApart) {
  SetUpScene();
  const struct {
    int i;
    int sine, cosine;
  } cases[] = {{0, 127, 254}, {64, 254, 127}, {128, 127, 0}, {192, 0, 127}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_EQ(SineTable[c.i], c.sine);
    EXPECT_EQ(CosineTable[c.i], c.cosine);
  }
  // The entries follow 127 + 127 * sin(2 * pi * i / 256), rounded: entry 1 is 127 + 3.12, so 130.
  // Entry 43 rounds 110.501 up to 111 and gives 238, where cutting off would give 237.
  EXPECT_EQ(SineTable[1], 130);
  EXPECT_EQ(SineTable[43], 238);  // 110.501...: the nearest case to a half
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(SineTable[i], 254);
    EXPECT_LE(CosineTable[i], 254);
    // The index wraps at the end of the table: cosine entry 200 is sine entry 264 % 256 = 8.
    EXPECT_EQ(CosineTable[i], SineTable[(i + 64) % 256]);
  }
}

}  // namespace
