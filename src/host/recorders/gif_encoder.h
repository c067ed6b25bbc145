// The GIF recorder's image encoder: each image (its control block, its
// descriptor and the LZW data of its rectangle) compressed with giflib on a
// few worker threads, handed back in order. Not a file writer.
#pragma once

#include <pthread.h>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/recorders/recorders.h"

namespace host {

struct GifImageJob {
  int x = 0, y = 0, w = 0, h = 0;
  int delayCs = 0;
  bool localMap = false;
  std::array<uint8_t, 768> colours{};  // 8-bit, used when localMap
  std::vector<uint8_t> pixels;         // w x h indices, row after row
};

// The bytes of one image as they go in the file; empty when giflib failed.
std::vector<uint8_t> EncodeGifImage(const GifImageJob& job);

// Images compressed in parallel, returned in the order they were given, so
// the file is the same whatever the number of threads (also when fewer than
// asked for could be started, or none).
class GifEncoderPool {
 public:
  explicit GifEncoderPool(int threads);
  ~GifEncoderPool();
  GifEncoderPool(const GifEncoderPool&) = delete;
  GifEncoderPool& operator=(const GifEncoderPool&) = delete;

  void Submit(GifImageJob job);
  // The next image in order when it is done (waiting for it when wait, or
  // when too many are in flight); false when there is none to take. Throws
  // std::bad_alloc when a worker ran out of memory.
  bool TakeNext(std::vector<uint8_t>& bytes, bool wait);

 private:
  void Work();
  static void* RunWorker(void* pool);

  std::mutex mutex_;
  std::condition_variable jobReady_, imageDone_;
  std::deque<std::pair<uint64_t, GifImageJob>> jobs_;
  std::map<uint64_t, std::vector<uint8_t>> done_;
  uint64_t submitted_ = 0, taken_ = 0;
  bool stopping_ = false;
  bool outOfMemory_ = false;  // a worker could not compress or keep an image
  std::size_t maxInFlight_ = 3;
  std::vector<pthread_t> workers_;
};

// MakeGifRecorder with a chosen number of compressing threads (0: all on
// the caller's thread).
std::unique_ptr<Recorder> MakeGifRecorder(const std::string& path, double fps, int threads,
                                          std::string& error, BreakCheck breakPending = {});

}  // namespace host
