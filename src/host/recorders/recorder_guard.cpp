// The guard around every recorder: calls pass through until one throws, then
// the recorder is dropped (its destructor removes what it wrote) and only the
// message is left. The message is made beforehand, so that saying it needs no
// memory.
#include "host/recorders/recorder_guard.h"

#include <exception>

#include "host/message_text.h"

namespace host {

namespace {

class GuardedRecorder : public Recorder {
 public:
  GuardedRecorder(std::unique_ptr<Recorder> inner, const std::string& target)
      : inner_(std::move(inner)),
        prefix_("cannot write " + Quoted(target)),
        outOfMemory_(prefix_ + ": out of memory") {}

  void ModeChanged(uint8_t mode) override {
    Guard([&] { inner_->ModeChanged(mode); });
  }
  void FrameFinished(const platform::Frame& frame) override {
    Guard([&] { inner_->FrameFinished(frame); });
  }
  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override {
    Guard([&] { inner_->SpeakerChanged(timeUs, state); });
  }
  void Slept() override {
    Guard([&] { inner_->Slept(); });
  }
  std::string Finish(uint64_t endTimeUs) override {
    std::string result;
    Guard([&] { result = inner_->Finish(endTimeUs); });
    if (!inner_) return std::move(failure_);
    inner_.reset();
    return result;
  }

 private:
  template <class Call>
  void Guard(Call call) {
    if (!inner_) return;
    try {
      call();
    } catch (const std::bad_alloc&) {
      Drop(std::move(outOfMemory_));
    } catch (const std::exception& e) {
      std::string why;
      try {
        why = prefix_ + ": " + e.what();
      } catch (const std::bad_alloc&) {
        why = std::move(outOfMemory_);
      }
      Drop(std::move(why));
    }
  }

  void Drop(std::string failure) {
    inner_.reset();
    failure_ = std::move(failure);
  }

  std::unique_ptr<Recorder> inner_;
  std::string prefix_, outOfMemory_, failure_;
};

}  // namespace

std::unique_ptr<Recorder> Guarded(std::unique_ptr<Recorder> inner, const std::string& target) {
  return std::make_unique<GuardedRecorder>(std::move(inner), target);
}

std::string OutOfMemory(const std::string& target) noexcept {
  try {
    return "cannot write " + Quoted(target) + ": out of memory";
  } catch (const std::bad_alloc&) {
    return "out of memory";  // short enough to need no allocation
  }
}

}  // namespace host
