// The frame schedule: the first frame starts it, every later one is due a
// whole number of periods after that.
#include "host/web/pacer.h"

namespace host::web {

uint64_t Pacer::DueUs(uint64_t number, uint64_t nowUs) {
  if (fps_ <= 0) return nowUs;
  if (!started_ || number <= 1) {
    started_ = true;
    firstUs_ = nowUs;
    return nowUs;
  }
  const auto offsetUs = static_cast<uint64_t>(static_cast<double>(number - 1) * 1e6 / fps_);
  const uint64_t dueUs = firstUs_ + offsetUs;
  if (nowUs > dueUs + kRestartUs) {
    firstUs_ = nowUs - offsetUs;
    return nowUs;
  }
  return dueUs;
}

}  // namespace host::web
