// The animated GIF recorder (giflib): one frame held back until its delay is
// known, only the changed rectangle written, a full frame with its own colour
// map after a DAC change. Not a general GIF writer: 320 x 200, 256 colours.
// The compression itself runs on gif_encoder's threads.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <thread>

#include "host/message_text.h"
#include "host/recorders/gif_encoder.h"
#include "host/recorders/recorder_guard.h"
#include "host/recorders/recorders.h"
#include "host/recorders/safe_file.h"

namespace host {

namespace {

constexpr int kWidth = platform::kScreenWidth;
constexpr int kHeight = platform::kScreenHeight;
constexpr int kMinDelayCs = 2;            // players stretch shorter delays
constexpr int kMaxDelayCs = 65535;        // the field is 16 bits
constexpr int kLongDelayChunkCs = 60000;  // a remainder stays well above the minimum
// The screen's pixel aspect field: (N + 15) / 64 = 53 / 64, the nearest to the
// 5:6 (0.833) of a pixel in the 4:3 picture.
constexpr GifByteType kPixelAspect5By6 = 38;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The bounding box of the indices that differ; w == 0 when none do.
Rect ChangedRect(const uint8_t* a, const uint8_t* b) {
  int top = 0;
  while (top < kHeight && std::memcmp(a + top * kWidth, b + top * kWidth, kWidth) == 0) ++top;
  if (top == kHeight) return {};
  int bottom = kHeight - 1;
  while (std::memcmp(a + bottom * kWidth, b + bottom * kWidth, kWidth) == 0) --bottom;
  int left = kWidth, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* ra = a + y * kWidth;
    const uint8_t* rb = b + y * kWidth;
    int x = 0;
    while (x < left && ra[x] == rb[x]) ++x;
    left = std::min(left, x);
    int r = kWidth - 1;
    while (r > right && ra[r] == rb[r]) --r;
    right = std::max(right, r);
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

int OutputToFile(GifFileType* gif, const GifByteType* data, int size) {
  auto* file = static_cast<SafeFile*>(gif->UserData);
  return file->Write(data, static_cast<std::size_t>(size)) ? size : 0;
}

class GifRecorder : public Recorder {
 public:
  GifRecorder(const std::string& path, double fps, int threads) : path_(path), fps_(fps), threads_(threads) {}
  ~GifRecorder() override { Close(); }

  bool Open(const BreakCheck& breakPending, std::string& error) {
    if (!file_.Open(path_, error, breakPending)) return false;
    int err = 0;
    gif_ = EGifOpen(&file_, OutputToFile, &err);
    if (!gif_) {
      error = "cannot write " + Quoted(path_) + ": " + Reason(err);
      file_.Abandon();
      return false;
    }
    return true;
  }

  void FrameFinished(const platform::Frame& frame) override {
    if (!error_.empty() || finished_) return;
    if (!started_) {
      Start(frame);
      return;
    }
    ++index_;
    int64_t cs = CentisecondsOf(frame.timeUs, index_);
    if (std::memcmp(frame.pixels, pending_.data(), pending_.size()) == 0 &&
        std::memcmp(frame.dac, pendingDac_.data(), pendingDac_.size()) == 0) {
      return;  // the held frame simply shows longer
    }
    if (cs - pendingCs_ >= kMinDelayCs) {
      Emit(static_cast<int64_t>(cs - pendingCs_));
      pendingCs_ = cs;
    }
    // Otherwise the held frame would be too short to show: this one replaces
    // it and inherits its start, so the timeline does not drift.
    std::memcpy(pending_.data(), frame.pixels, pending_.size());
    std::memcpy(pendingDac_.data(), frame.dac, pendingDac_.size());
  }

  std::string Finish(uint64_t endTimeUs) override {
    if (finished_) return error_;
    finished_ = true;
    if (!started_ && error_.empty()) {
      Close();
      error_ = "nothing recorded in " + Quoted(path_) + ": the program showed no frame";
      return error_;
    }
    if (error_.empty()) {
      int64_t endCs = CentisecondsOf(endTimeUs, index_ + 1);
      Emit(std::max<int64_t>(kMinDelayCs, endCs - pendingCs_));
    }
    WriteImages(true);
    if (error_.empty()) {
      int err = 0;
      GifFileType* gif = gif_;
      gif_ = nullptr;
      if (EGifCloseFile(gif, &err) != GIF_OK) Fail(err);
    }
    if (error_.empty()) {
      std::string error;
      if (!file_.Commit(error)) error_ = error;
    }
    Close();
    return error_;
  }

 private:
  // Display times in hundredths from the first frame: the machine's clock
  // when paced, the mode's refresh rate when the program runs unpaced.
  int64_t CentisecondsOf(uint64_t timeUs, uint64_t index) const {
    if (fps_ <= 0) return std::llround(static_cast<double>(index) * 100.0 / kDefaultFps);
    uint64_t since = timeUs > firstUs_ ? timeUs - firstUs_ : 0;
    return static_cast<int64_t>((since + 5000) / 10000);
  }

  void Start(const platform::Frame& frame) {
    started_ = true;
    firstUs_ = frame.timeUs;
    std::memcpy(pending_.data(), frame.pixels, pending_.size());
    std::memcpy(pendingDac_.data(), frame.dac, pendingDac_.size());
    globalDac_ = pendingDac_;
    ColorMapObject* map = MakeMap(globalDac_);
    // GIF89a for the delays and the loop; the version must be set first.
    EGifSetGifVersion(gif_, true);
    gif_->AspectByte = kPixelAspect5By6;
    bool ok = map && EGifPutScreenDesc(gif_, kWidth, kHeight, 8, 0, map) == GIF_OK;
    if (map) GifFreeMapObject(map);
    if (!ok) return Fail(gif_->Error);
    static const uint8_t kLoopForever[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif_, 3, kLoopForever) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK) {
      Fail(gif_->Error);
    }
  }

  static ColorMapObject* MakeMap(const std::array<uint8_t, 768>& dac) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i].Red = platform::DacTo8(dac[static_cast<std::size_t>(i * 3)]);
      colours[i].Green = platform::DacTo8(dac[static_cast<std::size_t>(i * 3 + 1)]);
      colours[i].Blue = platform::DacTo8(dac[static_cast<std::size_t>(i * 3 + 2)]);
    }
    return GifMakeMapObject(256, colours);
  }

  // Hands the held frame, shown for delayCs hundredths, to the encoder.
  void Emit(int64_t delayCs) {
    if (!error_.empty()) return;
    Rect rect;
    bool fullFrame = !anyWritten_ || pendingDac_ != canvasDac_;
    if (fullFrame) {
      // A DAC change does not recolour what a GIF has shown: redraw it all.
      rect = {0, 0, kWidth, kHeight};
    } else {
      rect = ChangedRect(pending_.data(), canvas_.data());
      if (rect.w == 0) rect = {0, 0, 1, 1};  // nothing changed; the delay still counts
    }
    int first = static_cast<int>(delayCs > kMaxDelayCs ? kLongDelayChunkCs : delayCs);
    int64_t rest = delayCs - first;
    Submit(rect, first);
    std::memcpy(canvas_.data(), pending_.data(), canvas_.size());
    canvasDac_ = pendingDac_;
    anyWritten_ = true;
    // Delays beyond the field's range continue in unchanged one-pixel images.
    while (rest > 0) {
      int chunk = static_cast<int>(rest > kMaxDelayCs ? kLongDelayChunkCs : rest);
      Submit({0, 0, 1, 1}, chunk);
      rest -= chunk;
    }
    WriteImages(false);
  }

  void Submit(const Rect& rect, int delayCs) {
    if (!pool_) pool_ = std::make_unique<GifEncoderPool>(threads_);
    GifImageJob job;
    job.x = rect.x, job.y = rect.y, job.w = rect.w, job.h = rect.h;
    job.delayCs = delayCs;
    // Colours other than the first frame's travel with the image.
    job.localMap = pendingDac_ != globalDac_;
    if (job.localMap) {
      for (std::size_t i = 0; i < job.colours.size(); ++i) job.colours[i] = platform::DacTo8(pendingDac_[i]);
    }
    job.pixels.resize(static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h));
    for (int y = 0; y < rect.h; ++y) {
      std::memcpy(job.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.w),
                  pending_.data() + (rect.y + y) * kWidth + rect.x, static_cast<std::size_t>(rect.w));
    }
    pool_->Submit(std::move(job));
  }

  // Appends the images that are done, in order (all of them when wait).
  void WriteImages(bool wait) {
    if (!pool_) return;
    std::vector<uint8_t> bytes;
    while (pool_->TakeNext(bytes, wait)) {
      if (!error_.empty()) continue;
      if (bytes.empty()) {
        Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
      } else if (!file_.Write(bytes.data(), bytes.size())) {
        Fail(E_GIF_ERR_WRITE_FAILED);
      }
    }
  }

  static std::string Reason(int gifError) {
    return gifError == E_GIF_ERR_NOT_ENOUGH_MEM ? "out of memory" : GifErrorString(gifError);
  }

  void Fail(int gifError) {
    if (!error_.empty()) return;
    error_ = file_.Failed() ? file_.Error() : "cannot write " + Quoted(path_) + ": " + Reason(gifError);
  }

  void Close() {
    pool_.reset();
    if (gif_) {
      int err = 0;
      EGifCloseFile(gif_, &err);
      gif_ = nullptr;
    }
    file_.Abandon();
  }

  std::string path_;
  double fps_;
  int threads_;
  SafeFile file_;
  std::unique_ptr<GifEncoderPool> pool_;
  GifFileType* gif_ = nullptr;
  std::string error_;
  bool started_ = false, finished_ = false, anyWritten_ = false;
  uint64_t firstUs_ = 0, index_ = 0;
  int64_t pendingCs_ = 0;
  std::array<uint8_t, platform::kScreenBytes> pending_{}, canvas_{};
  std::array<uint8_t, 768> pendingDac_{}, canvasDac_{}, globalDac_{};
};

}  // namespace

std::unique_ptr<Recorder> MakeGifRecorder(const std::string& path, double fps, int threads,
                                          std::string& error, BreakCheck breakPending) {
  return MakeGuarded(path, error, [&]() -> std::unique_ptr<Recorder> {
    auto recorder = std::make_unique<GifRecorder>(path, fps, threads);
    if (!recorder->Open(breakPending, error)) return nullptr;
    return recorder;
  });
}

// The program's thread draws; a few others compress.
std::unique_ptr<Recorder> MakeGifRecorder(const std::string& path, double fps, std::string& error,
                                          BreakCheck breakPending) {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  return MakeGifRecorder(path, fps, std::clamp(cores - 1, 0, 4), error, std::move(breakPending));
}

}  // namespace host
