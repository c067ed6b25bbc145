// The VGA's DAC, the 256-entry colour table, reached through three ports.
//
// DAC ports:
//   3C7h write: read index; the next read of 3C9h starts with its red.
//        read:  the DAC state, 03h after a read index was set, 00h after a write index.
//   3C8h write: write index; the next write of 3C9h goes to its red.
//        read:  the write index.
//   3C9h data: red, green, blue of the current entry in turn; after blue the
//        index moves on to the next entry by itself, 255 wrapping to 0.
// The DAC keeps only 6 bits per component: the top two bits of a write are lost.
#include <cstddef>

#include "platform/vga.h"

namespace platform {

namespace {

constexpr uint8_t kDacBits = 0x3F;

const std::array<uint8_t, 768> kDefaultDacTable = {
#include "vga_default_palette.inc"
};

}  // namespace

const std::array<uint8_t, 768>& DefaultDacTable() { return kDefaultDacTable; }

uint8_t Vga::DacIn(uint16_t port) {
  switch (port) {
    case kDacReadIndex:
      return lastIndexWasRead_ ? 0x03 : 0x00;
    case kDacWriteIndex:
      return writeIndex_;
    case kDacData: {
      const uint8_t value = dac_[std::size_t{readIndex_} * 3u + readComponent_];
      if (++readComponent_ == 3) {
        readComponent_ = 0;
        readIndex_ = static_cast<uint8_t>(readIndex_ + 1u);  // 255 wraps to 0
      }
      return value;
    }
    default:
      return 0xFF;
  }
}

void Vga::DacOut(uint16_t port, uint8_t value) {
  switch (port) {
    case kDacReadIndex:
      readIndex_ = value;
      readComponent_ = 0;
      lastIndexWasRead_ = true;
      break;
    case kDacWriteIndex:
      writeIndex_ = value;
      writeComponent_ = 0;
      lastIndexWasRead_ = false;
      break;
    case kDacData:
      dac_[std::size_t{writeIndex_} * 3u + writeComponent_] = static_cast<uint8_t>(value & kDacBits);
      if (++writeComponent_ == 3) {
        writeComponent_ = 0;
        writeIndex_ = static_cast<uint8_t>(writeIndex_ + 1u);
      }
      break;
    default:
      break;
  }
}

}  // namespace platform
