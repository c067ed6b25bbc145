// Tests of the animation loop: the bounce edges, the pulse, the style each
// frame is drawn in as keys arrive, and the frame in which ESC ends it.
#include "demo/animation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "demo/scene.h"
#include "demo_test_support.h"
#include "ellipse/ellipse.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "video/frame_buffer.h"

namespace {

using demo_test::kAWord;
using demo_test::kBWord;
using demo_test::kEscWord;
using demo_test::kExtendedScan27Word;
using demo_test::kPgUpWord;
using demo_test::kSpaceWord;

// Phase 61 steps to 64 in the first frame: SineTable 254 and CosineTable 127
// add 15 and 7 to the base radii.
constexpr uint8_t kPhaseBeforeWidest = 61;

class AnimationTest : public demo_test::LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    SetUpScene();  // the tables; the tests put their own elements in
    ElementTable.count = 0;
  }

  // Runs one frame: ESC is waiting before the loop starts.
  void RunOneFrame() {
    platform::TheKeyboard().Push(kEscWord);
    RunAnimation();
  }

  // What one element draws in either style, in a surface of its own.
  static std::vector<uint8_t> Picture(bool styleA, const Element& e) {
    std::vector<uint8_t> surface(kBackBufferBytes, ClearColour);
    uint8_t* const saved = DrawTarget;
    DrawTarget = surface.data();
    const auto rxE = static_cast<int16_t>(e.rx + (SineTable[e.phase] >> 4));
    const auto ryE = static_cast<int16_t>(e.ry + (CosineTable[e.phase] >> 4));
    const auto colour = static_cast<uint8_t>(e.colour & 0xFF);
    if (styleA) {
      DrawEllipseA(e.x, e.y, rxE, ryE, colour);
    } else {
      DrawEllipseB(e.x, e.y, rxE, ryE, colour);
    }
    DrawTarget = saved;
    surface.resize(kSurfaceBytes);
    return surface;
  }

  // Each presented frame of a one-element scene as 'A', 'B' or '?'.
  void RecordStyles() {
    display.onFrame = [this](const platform::Frame& frame) {
      const Element& e = ElementTable[1];
      if (std::memcmp(frame.pixels, Picture(true, e).data(), kSurfaceBytes) == 0) {
        styles += 'A';
      } else if (std::memcmp(frame.pixels, Picture(false, e).data(), kSurfaceBytes) == 0) {
        styles += 'B';
      } else {
        styles += '?';
      }
    };
  }

  std::string styles;
};

// ---- Movement and bounce ------------------------------------------------------

struct BounceCase {
  const char* what;
  int16_t x, y, dx, dy;                  // before the frame
  int16_t wantX, wantY, wantDx, wantDy;  // after it
};

TEST_F(AnimationTest, BouncesInclusivelyAcrossAndStrictlyUpAndDown) {
  // rxE = ryE = 20: across, moved x <= 23 or >= 296 bounce; up and down,
  // moved y < 23 or > 176.
  const BounceCase cases[] = {
      {"moved to x 23 bounces", 24, 100, -1, 0, 24, 100, 1, 0},
      {"moved to x 24 goes on", 25, 100, -1, 0, 24, 100, -1, 0},
      {"moved to x 296 bounces", 295, 100, 1, 0, 295, 100, -1, 0},
      {"moved to x 295 goes on", 294, 100, 1, 0, 295, 100, 1, 0},
      {"moved to y 22 bounces", 160, 23, 0, -1, 160, 23, 0, 1},
      {"moved to y 23 goes on", 160, 24, 0, -1, 160, 23, 0, -1},
      {"moved to y 177 bounces", 160, 176, 0, 1, 160, 176, 0, -1},
      {"moved to y 176 goes on", 160, 175, 0, 1, 160, 176, 0, 1},
      {"both axes in one frame", 25, 24, -2, -2, 25, 24, 2, 2},
      {"the fallback is not tested again", 20, 100, 2, 0, 20, 100, -2, 0},
  };
  for (const BounceCase& c : cases) {
    SCOPED_TRACE(c.what);
    ElementTable.count = 0;
    AddElement(c.x, c.y, 5, 13, c.dx, c.dy, kPhaseBeforeWidest, 4);
    RunOneFrame();
    const Element& e = ElementTable[1];
    EXPECT_EQ(e.phase, 64);
    EXPECT_EQ(e.x, c.wantX);
    EXPECT_EQ(e.y, c.wantY);
    EXPECT_EQ(e.dx, c.wantDx);
    EXPECT_EQ(e.dy, c.wantDy);
  }
}

TEST_F(AnimationTest, AZeroVelocityStaysZeroInsideTheBounceZone) {
  // x 10 lies in the left bounce zone in every frame.
  AddElement(10, 100, 5, 5, 0, 1, 0, 7);
  display.keysAtFrame[6] = {kEscWord};
  RunAnimation();
  const Element& e = ElementTable[1];
  EXPECT_EQ(e.dx, 0);
  EXPECT_EQ(e.x, 10);
  EXPECT_EQ(e.y, 106);
}

TEST_F(AnimationTest, PhaseWrapsAt256) {
  AddElement(160, 100, 5, 5, 0, 0, 254, 7);
  RunOneFrame();
  EXPECT_EQ(ElementTable[1].phase, 1);
}

TEST_F(AnimationTest, ElementsAreDrawnInTableOrderWithTheLowByteOfTheirColour) {
  AddElement(150, 100, 5, 5, 0, 0, 0, 0x0102);
  AddElement(160, 100, 5, 5, 0, 0, 0, 0x0A0E);
  std::vector<uint8_t> shown;
  display.onFrame = [&shown](const platform::Frame& frame) {
    shown.assign(frame.pixels, frame.pixels + kSurfaceBytes);
  };
  RunOneFrame();
  // The same two draws by hand, into a surface of our own.
  std::vector<uint8_t> want(kBackBufferBytes, ClearColour);
  uint8_t* const saved = DrawTarget;
  DrawTarget = want.data();
  for (int n = 1; n <= 2; ++n) {
    const Element& e = ElementTable[n];
    DrawEllipseA(e.x, e.y, static_cast<int16_t>(e.rx + (SineTable[e.phase] >> 4)),
                 static_cast<int16_t>(e.ry + (CosineTable[e.phase] >> 4)), static_cast<uint8_t>(e.colour));
  }
  DrawTarget = saved;
  want.resize(kSurfaceBytes);
  EXPECT_EQ(shown, want);
  // The back buffer is cleared for the next frame.
  for (uint16_t i = 0; i < kSurfaceBytes; ++i) ASSERT_EQ(BackBuffer[i], ClearColour) << i;
}

TEST_F(AnimationTest, CountIsReadAfreshInEveryFrame) {
  AddElement(100, 100, 5, 5, 1, 0, 0, 3);
  AddElement(200, 100, 5, 5, 1, 0, 0, 3);
  ElementTable.count = 1;
  display.keysAtFrame[3] = {kEscWord};
  display.onFrame = [this](const platform::Frame&) {
    if (display.frames == 1) ElementTable.count = 2;
  };
  RunAnimation();
  EXPECT_EQ(ElementTable[1].x, 103);
  EXPECT_EQ(ElementTable[2].x, 202);
}

// ---- Keys and styles -------------------------------------------------------------

struct KeyCase {
  const char* what;
  uint8_t styleToggle;  // before the loop
  std::vector<uint16_t> keysBeforeLoop;
  std::map<int, std::vector<uint16_t>> keysAtFrame;
  std::string wantStyles;  // one letter a presented frame
  uint8_t wantToggleAfter;
};

TEST_F(AnimationTest, EachKeyReadFlipsTheStyleFromTheNextFrameAndEscEndsAfterItsFrame) {
  const KeyCase cases[] = {
      {"no key: style A until ESC", 1, {}, {{5, {kEscWord}}}, "AAAAA", 0},
      {"one key flips from the next frame on", 1, {}, {{2, {kSpaceWord}}, {5, {kEscWord}}}, "AABBB", 1},
      {"a second key flips back", 1, {}, {{1, {kAWord}}, {3, {kBWord}}, {5, {kEscWord}}}, "ABBAA", 0},
      {"ESC at once: one frame", 1, {kEscWord}, {}, "A", 0},
      {"ESC in style B", 0, {}, {{2, {kEscWord}}}, "BB", 1},
      {"a key waiting before the loop", 1, {kSpaceWord}, {{3, {kEscWord}}}, "ABB", 1},
      {"an extended key shows one frame in the other style",
       1,
       {},
       {{2, {kPgUpWord}}, {6, {kEscWord}}},
       "AABAAA",
       0},
      {"two queued keys are read in two frames",
       1,
       {},
       {{2, {kAWord, kBWord}}, {6, {kEscWord}}},
       "AABAAA",
       0},
      {"ESC behind another key ends one frame later", 1, {}, {{2, {kAWord, kEscWord}}}, "AAB", 1},
      {"an extended key whose scan code is 27 ends the loop", 1, {}, {{2, {kExtendedScan27Word}}}, "AAB", 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ElementTable.count = 0;
    AddElement(160, 100, 5, 5, 0, 0, 0, 0x0305);
    StyleToggle = c.styleToggle;
    platform::TheKeyboard().Flush();
    for (uint16_t word : c.keysBeforeLoop) platform::TheKeyboard().Push(word);
    display.keysAtFrame = c.keysAtFrame;
    display.frames = 0;
    styles.clear();
    RecordStyles();
    RunAnimation();
    EXPECT_EQ(styles, c.wantStyles);
    EXPECT_EQ(StyleToggle, c.wantToggleAfter);
    EXPECT_TRUE(platform::TheKeyboard().Empty());
  }
}

TEST_F(AnimationTest, OnlyOneKeyIsTakenFromTheRingPerFrame) {
  AddElement(160, 100, 5, 5, 0, 0, 0, 5);
  std::vector<std::size_t> waiting;
  display.keysAtFrame[1] = {kAWord, kBWord, kSpaceWord};
  display.keysAtFrame[4] = {kEscWord};
  display.onFrame = [&waiting](const platform::Frame&) {
    waiting.push_back(platform::TheKeyboard().Count());
  };
  RunAnimation();
  // Counted as each frame is presented, before its key test.
  EXPECT_EQ(waiting, (std::vector<std::size_t>{0, 2, 1, 0}));
}

}  // namespace
