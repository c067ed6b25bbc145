// Tests of timer channel 2 and port 61h: the divisor as the two bytes load
// it, the gate and data bits, and what the audio sink is told and when.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine_fixture.h"
#include "platform/machine.h"
#include "platform/sinks.h"
#include "platform/speaker.h"
#include "platform/virtual_clock.h"

namespace {

using platform::PortIn;
using platform::PortOut;

class RecordingAudio : public platform::AudioSink {
 public:
  struct Event {
    uint64_t timeUs;
    uint16_t divisor;
    bool gate, data;
  };
  // Copies the state's fields, since the reference leads to a state that may change after the
  // call.
  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override {
    events.push_back({timeUs, state.divisor, state.gate, state.data});
  }
  std::vector<Event> events;
};

// Comparing vectors of events needs this operator, which is found through the namespace of Event.
// PrintTo lets a failed comparison show the fields instead of raw bytes.
bool operator==(const RecordingAudio::Event& a, const RecordingAudio::Event& b) {
  return a.timeUs == b.timeUs && a.divisor == b.divisor && a.gate == b.gate && a.data == b.data;
}
void PrintTo(const RecordingAudio::Event& e, std::ostream* os) {
  *os << "{" << e.timeUs << " us, " << e.divisor << ", gate " << e.gate << ", data " << e.data << "}";
}

class SpeakerTest : public platform_test::MachineTest {
 protected:
  // The base SetUp powers on with nothing attached, so the event list starts empty and the clock
  // at 0.
  void SetUp() override {
    MachineTest::SetUp();
    platform::AttachClock(&clock);
    platform::AttachAudio(&audio);
  }
  static const platform::SpeakerState& State() { return platform::TheSpeaker().State(); }
  // B6h selects channel 2 with low byte then high byte, and the two writes must follow in that
  // order. For 1355, which is 054Bh, they are 4Bh and 05h.
  static void LoadDivisor(uint16_t divisor) {
    PortOut(0x43, 0xB6);
    PortOut(0x42, platform::Lo(divisor));
    PortOut(0x42, platform::Hi(divisor));
  }

  platform::VirtualClock clock;
  RecordingAudio audio;
};

TEST_F(SpeakerTest, ToneIsToldWithTheTimeOfEachChange) {
  clock.Advance(1000);
  // Bit 0 is the gate and bit 1 the data. Reading first and changing just these two leaves the
  // other bits of the port as they were.
  PortOut(0x61, static_cast<uint8_t>(PortIn(0x61) | 3));
  clock.Advance(500);
  LoadDivisor(1355);
  clock.Advance(100000);
  PortOut(0x61, static_cast<uint8_t>(PortIn(0x61) & ~3));
  using Event = RecordingAudio::Event;
  // Three events, because the two byte writes of the divisor count as one change. With the PC
  // timer's 1193182 Hz input, 1355 gives a tone of about 880 Hz.
  EXPECT_EQ(
      audio.events,
      (std::vector<Event>{{1000, 0, true, true}, {1500, 1355, true, true}, {101500, 1355, false, false}}));
}

TEST_F(SpeakerTest, DivisorCountsOnlyWhenItsHighByteArrives) {
  PortOut(0x43, 0xB6);
  PortOut(0x42, 0x4B);
  // The low byte is held back. Telling it at once would sound a wrong pitch between the two
  // writes.
  EXPECT_EQ(State().divisor, 0);
  EXPECT_TRUE(audio.events.empty());
  PortOut(0x42, 0x05);
  EXPECT_EQ(State().divisor, 0x054B);
  ASSERT_EQ(audio.events.size(), 1u);
  // A new control word starts again with the low byte.
  PortOut(0x43, 0xB6);
  // This 12h is forgotten when the control word comes again. Without that restart 34h would be
  // taken as the high byte and the divisor would become 3412h.
  PortOut(0x42, 0x12);
  PortOut(0x43, 0xB6);
  PortOut(0x42, 0x34);
  PortOut(0x42, 0x00);
  EXPECT_EQ(State().divisor, 0x0034);
}

TEST_F(SpeakerTest, SingleByteAccessModesLoadOneHalf) {
  PortOut(0x43, 0x96);  // channel 2, low byte only
  PortOut(0x42, 0x20);
  EXPECT_EQ(State().divisor, 0x0020);
  PortOut(0x43, 0xA6);  // high byte only
  PortOut(0x42, 0x30);
  // The half that is not written becomes 0 rather than keeping its old value, so the earlier 20h
  // is gone.
  EXPECT_EQ(State().divisor, 0x3000);
  EXPECT_EQ(audio.events.size(), 2u);
}

TEST_F(SpeakerTest, OtherCountersAndLatchCommandsLeaveChannel2Alone) {
  PortOut(0x43, 0x36);  // channel 0
  PortOut(0x43, 0x80);  // latch channel 2
  LoadDivisor(0x1234);
  // A control word for another channel must not disturb channel 2, which stays in low-then-high
  // access. The next two bytes therefore load 5678h without a new control word.
  PortOut(0x43, 0x76);  // channel 1, between two loads
  PortOut(0x42, 0x78);
  PortOut(0x42, 0x56);
  EXPECT_EQ(State().divisor, 0x5678);
}

TEST_F(SpeakerTest, CountReadsBackLowThenHigh) {
  LoadDivisor(0xABCD);
  // Successive reads alternate between the halves, low byte first, as the writes do.
  EXPECT_EQ(PortIn(0x42), 0xCD);
  EXPECT_EQ(PortIn(0x42), 0xAB);
}

TEST_F(SpeakerTest, Port61KeepsAllBitsAndOnlyGateAndDataAreTold) {
  PortOut(0x61, 0xFC);
  EXPECT_EQ(PortIn(0x61), 0xFC);
  // The stored value changed, but bits 0 and 1 are still clear, so there is nothing to tell.
  EXPECT_TRUE(audio.events.empty());
  struct Case {
    uint8_t value;
    bool gate, data;
  };
  // Each value differs from the one before in gate, data or both. The step from FDh to FEh changes
  // both and still makes a single event, hence three in all.
  for (const Case& c : {Case{0xFD, true, false}, Case{0xFE, false, true}, Case{0xFF, true, true}}) {
    PortOut(0x61, c.value);
    EXPECT_EQ(PortIn(0x61), c.value);
    EXPECT_EQ(State().gate, c.gate);
    EXPECT_EQ(State().data, c.data);
    ASSERT_FALSE(audio.events.empty());
    EXPECT_EQ(audio.events.back().gate, c.gate);
    EXPECT_EQ(audio.events.back().data, c.data);
  }
  // No divisor was loaded in this test, so Sounding is true with gate and data set even while the
  // divisor is 0.
  EXPECT_TRUE(State().Sounding());
  EXPECT_EQ(audio.events.size(), 3u);
}

TEST_F(SpeakerTest, WritesThatChangeNothingAreNotTold) {
  PortOut(0x61, 0x03);
  LoadDivisor(1355);
  // Forgets the events of the setup, so that only the repeated writes are judged.
  audio.events.clear();
  PortOut(0x61, 0x03);
  // 43h differs from 03h in bit 6, which is stored but is no part of what the sink hears.
  PortOut(0x61, 0x43);  // bit 6 only
  LoadDivisor(1355);
  EXPECT_TRUE(audio.events.empty());
}

TEST_F(SpeakerTest, PowerOnSilencesTheSpeaker) {
  PortOut(0x61, 0x03);
  LoadDivisor(1355);
  // All three parts of the state are cleared: both port bits and the divisor. The sinks stay
  // attached.
  platform::PowerOn(platform::MachineConfig{});
  EXPECT_FALSE(State().Sounding());
  EXPECT_EQ(State().divisor, 0);
  EXPECT_EQ(PortIn(0x61), 0);
}

TEST_F(SpeakerTest, WorksWithoutAnAudioSink) {
  // Detaches the sink that SetUp attached; the state must still follow the ports with nobody to
  // tell.
  platform::AttachAudio(nullptr);
  PortOut(0x61, 0x03);
  LoadDivisor(100);
  EXPECT_TRUE(State().Sounding());
  EXPECT_EQ(State().divisor, 100);
}

}  // namespace
