// The VGA: video memory, the current mode, the text font and the DAC with its
// three-port protocol. The video BIOS (bios_video.cpp) is built on these ports.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class Vga {
 public:
  static constexpr uint16_t kDacReadIndex = 0x3C7;
  static constexpr uint16_t kDacWriteIndex = 0x3C8;
  static constexpr uint16_t kDacData = 0x3C9;

  void Reset();

  uint8_t* Memory() { return memory_.data(); }
  const uint8_t* Memory() const { return memory_.data(); }

  // 256 x (red, green, blue), 6 bits each.
  const uint8_t* Dac() const { return dac_.data(); }

  uint8_t PortIn(uint16_t port);
  void PortOut(uint16_t port, uint8_t value);

  uint8_t mode = 0x03;
  uint8_t fontHeight = 16;  // scan lines of the text font
  int textRows = 25;
  int textColumns = 80;

 private:
  alignas(64) std::array<uint8_t, 65536> memory_{};
  std::array<uint8_t, 768> dac_{};
  uint8_t readIndex_ = 0, readComponent_ = 0;
  uint8_t writeIndex_ = 0, writeComponent_ = 0;
  bool lastIndexWasRead_ = false;  // what 3C7h reads back
};

// The BIOS's default DAC table for mode 13h, 6-bit values.
const std::array<uint8_t, 768>& DefaultDacTable();

}  // namespace platform
