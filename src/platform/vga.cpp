// The VGA as one device: its memory, power-on state and port map, the
// sequencer, the miscellaneous output register and input status 1. The DAC,
// the CRT controller and the attribute controller have files of their own.
//
// Sequencer: 3C4h index (3 bits), 3C5h data.
//   01h clocking mode: bit 0 8-dot cells (clear: 9 dots), bit 3 the dot clock
//       halved (40-column modes: every dot shown twice), bit 5 the screen off.
//   03h character map select: map A (bits 5, 3-2) for attribute bit 3 set,
//       map B (bits 4, 1-0) for it clear.
// Miscellaneous output: written at 3C2h, read at 3CCh; bit 0 puts the CRT
//   controller and input status 1 at 3Dxh (set) or 3Bxh (clear).
// Input status 1 (3DAh or 3BAh, read): bit 3 the vertical retrace, bit 0 the
//   display blanked; reading it also sets the attribute controller's
//   flip-flop back to the index.
#include "platform/vga.h"

namespace platform {

namespace {

// Where the beam is in a 449-line frame of the 400-line modes.
constexpr uint64_t kLinesPerFrame = 449;
constexpr uint64_t kFirstBlankLine = 400;
constexpr uint64_t kRetraceStart = 412;
constexpr uint64_t kRetraceEnd = 414;

}  // namespace

void Vga::Reset() {
  memory_.fill(0);
  text_.fill(0);
  font_.fill(0);
  ++fontGeneration_;
  dac_.fill(0);
  readIndex_ = readComponent_ = 0;
  writeIndex_ = writeComponent_ = 0;
  lastIndexWasRead_ = false;
  crtc_.fill(0);
  crtcIndex_ = 0;
  attribute_.fill(0);
  attributeIndex_ = 0;
  attributeData_ = false;
  sequencer_.fill(0);
  sequencerIndex_ = 0;
  miscOutput_ = 0;
  mode = 0x03;
}

bool Vga::HandlesPort(uint16_t port) {
  switch (port) {
    case kCrtcIndexMono:
    case kCrtcDataMono:
    case kStatusMono:
    case kCrtcIndexColour:
    case kCrtcDataColour:
    case kStatusColour:
      return true;
    default:
      return port >= kAttributeIndex && port <= kMiscOutputRead;
  }
}

uint8_t Vga::PortIn(uint16_t port, uint64_t nowUs) {
  // The CRT controller's other address answers nothing, like an open bus.
  const bool crtcHere = Mono() ? (port & 0xFFF0) == 0x3B0 : (port & 0xFFF0) == 0x3D0;
  switch (port) {
    case kAttributeIndex:
      return attributeIndex_;
    case kAttributeRead:
      return AttributeRegister(attributeIndex_ & 0x1F);
    case kSequencerIndex:
      return sequencerIndex_;
    case kSequencerData:
      return SequencerRegister(sequencerIndex_);
    case kDacReadIndex:
    case kDacWriteIndex:
    case kDacData:
      return DacIn(port);
    case kMiscOutputRead:
      return miscOutput_;
    case kCrtcIndexMono:
    case kCrtcIndexColour:
    case kCrtcDataMono:
    case kCrtcDataColour:
      return crtcHere ? CrtcIn(port) : 0xFF;
    case kStatusMono:
    case kStatusColour:
      return crtcHere ? StatusIn(nowUs) : 0xFF;
    default:
      return 0xFF;
  }
}

void Vga::PortOut(uint16_t port, uint8_t value) {
  const bool crtcHere = Mono() ? (port & 0xFFF0) == 0x3B0 : (port & 0xFFF0) == 0x3D0;
  switch (port) {
    case kAttributeIndex:
      AttributeOut(value);
      break;
    case kMiscOutputWrite:
      miscOutput_ = value;
      break;
    case kSequencerIndex:
      sequencerIndex_ = static_cast<uint8_t>(value & 0x07);
      break;
    case kSequencerData:
      if (sequencerIndex_ < kSequencerRegisters) sequencer_[sequencerIndex_] = value;
      break;
    case kDacReadIndex:
    case kDacWriteIndex:
    case kDacData:
      DacOut(port, value);
      break;
    case kCrtcIndexMono:
    case kCrtcIndexColour:
    case kCrtcDataMono:
    case kCrtcDataColour:
      if (crtcHere) CrtcOut(port, value);
      break;
    default:
      break;
  }
}

uint8_t Vga::StatusIn(uint64_t nowUs) {
  attributeData_ = false;
  const uint64_t frame = VgaFrameAt(nowUs);
  // The dot within the frame, from the same arithmetic as the frame count.
  const uint64_t seconds = nowUs / 1000000, restUs = nowUs % 1000000;
  const uint64_t dots = seconds * kVgaDotClockHz + restUs * kVgaDotClockHz / 1000000;
  const uint64_t line = (dots - frame * kVgaDotsPerFrame) * kLinesPerFrame / kVgaDotsPerFrame;
  uint8_t status = 0;
  if (line >= kFirstBlankLine) status |= 0x01;
  if (line >= kRetraceStart && line < kRetraceEnd) status |= 0x08;
  return status;
}

}  // namespace platform
