// The speaker driven directly: timer channel 2 (ports 42h, 43h) for the pitch,
// port 61h for the gate. Not the runtime's Sound, whose clock constant differs.
#include "console/tone.h"

#include "platform/machine.h"
#include "runtime/console.h"

namespace {
constexpr uint16_t kTimerChannel2 = 0x42;
constexpr uint16_t kTimerControl = 0x43;
constexpr uint16_t kSpeakerPort = 0x61;
// Bit 0 gates channel 2, bit 1 passes its output to the speaker.
constexpr uint8_t kSpeakerBits = 0x03;
// Channel 2, low byte then high byte, mode 3 (square wave), binary.
constexpr uint8_t kChannel2SquareWave = 0xB6;
// Below 19 Hz the divisor no longer fits the 16-bit counter.
constexpr uint16_t kLowestFrequency = 19;
constexpr uint16_t kBeepHz = 880;
constexpr uint16_t kBeepMs = 100;

void SpeakerGateOn() {
  platform::PortOut(kSpeakerPort, static_cast<uint8_t>(platform::PortIn(kSpeakerPort) | kSpeakerBits));
}
}  // namespace

void ToneOn(uint16_t frequency) {
  if (frequency < kLowestFrequency) frequency = kLowestFrequency;
  const uint32_t divisor = PitInputClock / static_cast<uint32_t>(frequency);
  // Twice, as the program always did; the speaker is on before the new count.
  SpeakerGateOn();
  SpeakerGateOn();
  platform::PortOut(kTimerControl, kChannel2SquareWave);
  platform::PortOut(kTimerChannel2, static_cast<uint8_t>(divisor & 0xFFu));
  platform::PortOut(kTimerChannel2, static_cast<uint8_t>((divisor >> 8) & 0xFFu));
}

void ToneOff() {
  platform::PortOut(kSpeakerPort, static_cast<uint8_t>(platform::PortIn(kSpeakerPort) &
                                                       static_cast<uint8_t>(~kSpeakerBits)));
}

void Beep() {
  ToneOn(kBeepHz);
  // The runtime's delay itself, not the service table's slot.
  rt::Delay(kBeepMs);
  ToneOff();
}
