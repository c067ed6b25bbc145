// Tests of the speaker tones: the divisor each frequency programs, the port 61h
// bits, and the beep's pitch and length on the machine's virtual clock.
#include "console/tone.h"

#include <gtest/gtest.h>

#include "console_test_support.h"

namespace {

using console_test::ConsoleTest;

// Drives ToneOn, ToneOff and Beep and checks the divisor, the sounding state and port 61h they
// leave behind. Where order or duration matters, the tests read the recorded audio events instead
// of the final state.
class ToneTest : public ConsoleTest {
 protected:
  static const platform::Speaker& Speaker() { return platform::TheSpeaker(); }
};

TEST_F(ToneTest, ProgramsTheDivisorWithA19HzFloor) {
  struct Case {
    uint16_t hz;
    uint16_t divisor;
  };
  // The divisor is the clock over the frequency, rounded down. The 20 Hz case needs a clock of at
  // least 1193180 and the 19 Hz case one below 1193181, so together they pin the constant.
  for (const Case& c : {Case{0, 62798}, Case{18, 62798}, Case{19, 62798}, Case{20, 59659}, Case{880, 1355},
                        Case{65535, 18}}) {
    ToneOn(c.hz);
    EXPECT_EQ(Speaker().State().divisor, c.divisor) << c.hz << " Hz";
    EXPECT_TRUE(Speaker().State().Sounding()) << c.hz << " Hz";
    ToneOff();
  }
}

TEST_F(ToneTest, SwitchesTheSpeakerOnBeforeLoadingTheDivisor) {
  ToneOn(880);
  ASSERT_FALSE(audio.events.empty());
  EXPECT_TRUE(audio.events.front().state.Sounding());
  // With the two steps swapped, the first sounding event would already carry 1355.
  EXPECT_NE(audio.events.front().state.divisor, 1355);
  EXPECT_EQ(audio.events.back().state.divisor, 1355);
}

TEST_F(ToneTest, TouchesOnlyBitsZeroAndOneOfPort61) {
  // Bits 2 and 3 are set beforehand and must survive: 0x0C becomes 0x0F and then 0x0C again.
  platform::PortOut(0x61, 0x0C);
  ToneOn(440);
  EXPECT_EQ(Speaker().Port61(), 0x0F);
  ToneOff();
  EXPECT_EQ(Speaker().Port61(), 0x0C);
  EXPECT_FALSE(Speaker().State().Sounding());
}

TEST_F(ToneTest, OffWhenAlreadySilentLeavesPort61AsItWas) {
  platform::PortOut(0x61, 0xA4);
  ToneOff();
  EXPECT_EQ(Speaker().Port61(), 0xA4);
}

TEST_F(ToneTest, BeepSounds880HzFor100MsThenStops) {
  const uint64_t startUs = clock.NowUs();
  Beep();
  EXPECT_EQ(audio.tonesStarted, 1);
  EXPECT_EQ(ElapsedMs(startUs), 100u);
  ASSERT_FALSE(audio.events.empty());
  const auto& last = audio.events.back();
  EXPECT_FALSE(last.state.Sounding());
  EXPECT_EQ(last.timeUs - startUs, 100000u);
  // Stopping clears the port bits but leaves the divisor loaded.
  EXPECT_EQ(last.state.divisor, 1355);
  EXPECT_EQ(Speaker().Port61() & 0x03, 0);
}

}  // namespace
