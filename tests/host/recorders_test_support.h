// Shared by the recorder tests: a scratch directory, file reads, a file size
// limit that makes writes fail, and frames that look like the demo's.
// Header-only test helpers, not a reader of any recorder's format.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/sinks.h"

namespace recorder_test {

// The names in a directory, sorted.
inline std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// A fresh directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tavorin-rec-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the directory, sorted.
  std::set<std::string> Names() const { return NamesIn(path_); }

 private:
  std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// While alive, no file of this process may grow beyond limitBytes: writes
// past it fail with EFBIG, the way a full disk fails them.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limitBytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = limitBytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

// PATH set for the scope of a test, then restored.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    const char* old = getenv("PATH");
    had_ = old != nullptr;
    if (old) saved_ = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    if (had_) {
      setenv("PATH", saved_.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }

 private:
  bool had_ = false;
  std::string saved_;
};

// Runs inside dir, back to where it was at the end.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// A frame the recorders can be fed, with its own storage.
struct TestFrame {
  std::array<uint8_t, platform::kScreenBytes> pixels{};
  std::array<uint8_t, 768> dac{};
  platform::Frame View(uint64_t number, uint64_t timeUs) const {
    return {number, timeUs, pixels.data(), dac.data()};
  }
};

// A 6-bit palette: entry 0 white, then ramps, as the demo's looks.
inline std::array<uint8_t, 768> RampDac() {
  std::array<uint8_t, 768> dac{};
  for (int i = 0; i < 256; ++i) {
    int level = 63 - (i % 16) * 4;
    dac[static_cast<std::size_t>(i * 3)] = static_cast<uint8_t>(i == 0 ? 63 : (i / 16) * 4 % 64);
    dac[static_cast<std::size_t>(i * 3 + 1)] = static_cast<uint8_t>(i == 0 ? 63 : std::max(level, 0));
    dac[static_cast<std::size_t>(i * 3 + 2)] = static_cast<uint8_t>(i == 0 ? 63 : (i * 7) % 64);
  }
  return dac;
}

// Frames like the demo's: 100 shaded ellipses (radii 5 to 20) drifting and
// bouncing over a white screen, all redrawn every frame.
class DemoLikeFrames {
 public:
  DemoLikeFrames() {
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    for (Blob& b : blobs_) {
      b = {next(320), next(200), 5 + next(16), 5 + next(16), next(7) - 3, next(7) - 3, 1 + next(15)};
    }
    frame_.dac = RampDac();
  }

  // The next frame (advances the ellipses first).
  const TestFrame& Next() {
    frame_.pixels.fill(0);
    for (Blob& b : blobs_) {
      b.x += b.dx;
      b.y += b.dy;
      if (b.x < 0 || b.x >= 320) b.dx = -b.dx;
      if (b.y < 0 || b.y >= 200) b.dy = -b.dy;
      Draw(b);
    }
    return frame_;
  }

 private:
  struct Blob {
    int x, y, rx, ry, dx, dy, ramp;
  };
  void Draw(const Blob& b) {
    for (int y = -b.ry; y <= b.ry; ++y) {
      for (int x = -b.rx; x <= b.rx; ++x) {
        int px = b.x + x, py = b.y + y;
        if (px < 0 || px >= 320 || py < 0 || py >= 200) continue;
        int d = (x * x * 256) / (b.rx * b.rx) + (y * y * 256) / (b.ry * b.ry);
        if (d > 256) continue;
        frame_.pixels[static_cast<std::size_t>(py * 320 + px)] = static_cast<uint8_t>(b.ramp * 16 + d / 17);
      }
    }
  }
  std::array<Blob, 100> blobs_{};
  TestFrame frame_;
};

}  // namespace recorder_test
