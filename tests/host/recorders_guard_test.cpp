// The guard around every recorder: an allocation failure inside one stops it
// with one line saying so, and nothing escapes to the program's thread.
#include "host/recorders/recorder_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// Throws at the frame it is told to; counts what reached it.
class Throwing : public host::Recorder {
 public:
  Throwing(uint64_t throwAt, bool& destroyed, bool badAlloc)
      : throwAt_(throwAt), destroyed_(destroyed), badAlloc_(badAlloc) {}
  ~Throwing() override { destroyed_ = true; }
  void FrameFinished(const platform::Frame& frame) override {
    if (frame.number == throwAt_) {
      if (badAlloc_) throw std::bad_alloc();
      throw std::runtime_error("no room");
    }
  }
  std::string Finish(uint64_t) override { return ""; }

 private:
  uint64_t throwAt_;
  bool& destroyed_;
  bool badAlloc_;
};

TEST(RecorderGuard, AnAllocationFailureStopsTheRecorderAndIsSaidAtTheEnd) {
  struct Case {
    bool badAlloc;
    std::string message;
  };
  for (const Case& c :
       {Case{true, "cannot write 'x.gif': out of memory"}, Case{false, "cannot write 'x.gif': no room"}}) {
    bool destroyed = false;
    auto guarded = host::Guarded(std::make_unique<Throwing>(2, destroyed, c.badAlloc), "x.gif");
    uint8_t pixels[platform::kScreenBytes] = {}, dac[768] = {};
    guarded->FrameFinished({1, 0, pixels, dac});
    EXPECT_FALSE(destroyed);
    EXPECT_NO_THROW(guarded->FrameFinished({2, 0, pixels, dac}));
    EXPECT_TRUE(destroyed) << "the recorder that failed is dropped at once, its file with it";
    EXPECT_NO_THROW(guarded->FrameFinished({3, 0, pixels, dac}));
    EXPECT_EQ(guarded->Finish(0), c.message);
  }
}

TEST(RecorderGuard, AnAllocationFailureWhileBuildingIsAnError) {
  std::string error;
  auto recorder =
      host::MakeGuarded("x.wav", error, []() -> std::unique_ptr<host::Recorder> { throw std::bad_alloc(); });
  EXPECT_FALSE(recorder);
  EXPECT_EQ(error, "cannot write 'x.wav': out of memory");
}

}  // namespace
