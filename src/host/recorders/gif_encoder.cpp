// GIF images compressed with giflib off the program's thread, several at a
// time (each has its own giflib handle), and handed back in order. The file's
// header, loop and trailer are the recorder's.
#include "host/recorders/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>

namespace host {

namespace {

constexpr std::size_t kWorkerStackBytes = 512 * 1024;

int AppendToBuffer(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

ColorMapObject* MapOf(const std::array<uint8_t, 768>& colours) {
  GifColorType entries[256];
  for (std::size_t i = 0; i < 256; ++i) {
    entries[i] = {colours[i * 3], colours[i * 3 + 1], colours[i * 3 + 2]};
  }
  return GifMakeMapObject(256, entries);
}

}  // namespace

std::vector<uint8_t> EncodeGifImage(const GifImageJob& job) {
  std::vector<uint8_t> out;
  out.reserve(job.pixels.size() / 2 + 1024);
  int err = 0;
  GifFileType* gif = EGifOpen(&out, AppendToBuffer, &err);
  if (!gif) return {};
  // A handle of its own writes a header and screen first; only what follows
  // them belongs to this image. The screen's map sets the code size only.
  static const std::array<uint8_t, 768> kNoColours{};
  ColorMapObject* screenMap = MapOf(kNoColours);
  ColorMapObject* localMap = job.localMap ? MapOf(job.colours) : nullptr;
  bool ok = screenMap && (!job.localMap || localMap);
  EGifSetGifVersion(gif, true);
  ok = ok && EGifPutScreenDesc(gif, 320, 200, 8, 0, screenMap) == GIF_OK;
  std::size_t start = out.size();
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  gcb.DelayTime = job.delayCs;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&gcb, extension);
  ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
  ok = ok && EGifPutImageDesc(gif, job.x, job.y, job.w, job.h, false, localMap) == GIF_OK;
  // giflib masks the line it is given; with 256 colours that changes nothing,
  // but the job's pixels are const, so each row goes through a copy.
  std::vector<GifPixelType> row(static_cast<std::size_t>(job.w));
  for (int y = 0; ok && y < job.h; ++y) {
    const uint8_t* source = job.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(job.w);
    std::copy(source, source + job.w, row.begin());
    ok = EGifPutLine(gif, row.data(), job.w) == GIF_OK;
  }
  std::size_t end = out.size();
  EGifCloseFile(gif, &err);  // its trailer is not ours
  if (screenMap) GifFreeMapObject(screenMap);
  if (localMap) GifFreeMapObject(localMap);
  if (!ok) return {};
  return std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(start),
                              out.begin() + static_cast<std::ptrdiff_t>(end));
}

GifEncoderPool::GifEncoderPool(int threads) {
  // Threads that cannot be had (a process or memory limit) leave the work to
  // those that could, or to the caller's thread when there is none. A
  // compression needs little stack: a small one keeps a run within a tight
  // address-space limit (the default is 8 MiB a thread).
  try {
    workers_.reserve(static_cast<std::size_t>(std::max(threads, 0)));
  } catch (const std::bad_alloc&) {
    threads = 0;
  }
  pthread_attr_t attr;
  const bool sized =
      pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, kWorkerStackBytes) == 0;
  for (int i = 0; i < threads; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, sized ? &attr : nullptr, &GifEncoderPool::RunWorker, this) != 0) break;
    workers_.push_back(thread);
  }
  pthread_attr_destroy(&attr);
  maxInFlight_ = std::max<std::size_t>(workers_.size(), 1) * 3;
}

void* GifEncoderPool::RunWorker(void* pool) {
  static_cast<GifEncoderPool*>(pool)->Work();
  return nullptr;
}

GifEncoderPool::~GifEncoderPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  jobReady_.notify_all();
  for (pthread_t thread : workers_) pthread_join(thread, nullptr);
}

void GifEncoderPool::Submit(GifImageJob job) {
  if (workers_.empty()) {
    // No threads to spare: compress at once.
    done_[submitted_] = EncodeGifImage(job);
    ++submitted_;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.emplace_back(submitted_++, std::move(job));
  }
  jobReady_.notify_one();
}

bool GifEncoderPool::TakeNext(std::vector<uint8_t>& bytes, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (taken_ == submitted_) return false;
  if (wait || submitted_ - taken_ > maxInFlight_) {
    imageDone_.wait(lock, [this] { return outOfMemory_ || done_.count(taken_) != 0; });
  }
  // A worker's failure is the caller's: its thread cannot carry it.
  if (outOfMemory_) throw std::bad_alloc();
  auto it = done_.find(taken_);
  if (it == done_.end()) return false;
  bytes = std::move(it->second);
  done_.erase(it);
  ++taken_;
  return true;
}

void GifEncoderPool::Work() {
  for (;;) {
    std::pair<uint64_t, GifImageJob> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    bool failed = false;
    std::vector<uint8_t> bytes;
    try {
      bytes = EncodeGifImage(job.second);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      try {
        if (!failed) done_[job.first] = std::move(bytes);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      outOfMemory_ = outOfMemory_ || failed;
    }
    imageDone_.notify_all();
  }
}

}  // namespace host
