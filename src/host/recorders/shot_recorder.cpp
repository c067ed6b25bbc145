// Screenshots: --shot N:FILE at frame N (with FILE's stem + "-scaled.png"
// beside it when asked), and the next free tavorin-NNNN.png on request.
// The PNG encoding itself lives in png_writer.cpp.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/recorders/png_writer.h"
#include "host/recorders/recorders.h"
#include "host/recorders/safe_file.h"

namespace host {

namespace {

constexpr int kMaxNumber = 999'999;

std::string Numbered(const std::string& stem, int number, const std::string& suffix) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", number);
  return stem + "-" + digits + suffix;
}

std::string DottedExtension(const std::string& extension) {
  return extension.empty() || extension[0] == '.' ? extension : "." + extension;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

class ShotRecorder : public Recorder {
 public:
  ShotRecorder(std::vector<ShotRequest> shots, bool scaledCopy)
      : shots_(std::move(shots)), done_(shots_.size(), false), scaled_(scaledCopy) {}

  void FrameFinished(const platform::Frame& frame) override {
    lastFrame_ = frame.number;
    for (std::size_t i = 0; i < shots_.size(); ++i) {
      if (done_[i] || shots_[i].frame != frame.number) continue;
      done_[i] = true;
      std::string error;
      if (!WriteIndexedPng(shots_[i].path, frame.pixels, frame.dac, error) ||
          (scaled_ && !WriteScaledPng(ScaledName(shots_[i].path), frame.pixels, frame.dac, error))) {
        Note(error);
      }
    }
  }

  std::string Finish(uint64_t) override {
    for (std::size_t i = 0; i < shots_.size(); ++i) {
      if (done_[i]) continue;
      done_[i] = true;
      Note("--shot " + std::to_string(shots_[i].frame) + ":" + shots_[i].path + ": frame " +
           std::to_string(shots_[i].frame) + " never came (the run ended after frame " +
           std::to_string(lastFrame_) + ")");
    }
    std::string out = firstError_;
    if (failures_ > 1) out += " (and " + std::to_string(failures_ - 1) + " more shots failed)";
    firstError_.clear();
    failures_ = 0;
    return out;
  }

 private:
  // One line for the whole run: the first failure and how many followed.
  void Note(const std::string& error) {
    if (failures_++ == 0) firstError_ = error;
  }

  std::vector<ShotRequest> shots_;
  std::vector<bool> done_;
  bool scaled_;
  uint64_t lastFrame_ = 0;
  std::string firstError_;
  int failures_ = 0;
};

}  // namespace

std::string ScaledName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string stem = dot == std::string::npos || dot <= nameStart ? path : path.substr(0, dot);
  return stem + "-scaled.png";
}

std::unique_ptr<Recorder> MakeShotRecorder(const std::vector<ShotRequest>& shots, bool scaledCopy,
                                           std::string& error) {
  error.clear();
  return std::make_unique<ShotRecorder>(shots, scaledCopy);
}

std::string NextFreeName(const std::string& stem, const std::string& extension) {
  std::string ext = DottedExtension(extension);
  for (int n = 1; n <= kMaxNumber; ++n) {
    std::string name = Numbered(stem, n, ext);
    if (!Exists(name)) return name;
  }
  return "";
}

std::string SaveScreenshot(const FrameCopy& frame, bool scaledCopy, std::string& error) {
  const std::string stem = "tavorin";
  SafeFile shot, scaled;
  // The temporaries are named after the first candidate; linking publishes
  // them under whichever number is free when we get there.
  std::string first = NextFreeName(stem, ".png");
  if (first.empty()) {
    error = "cannot save a screenshot: every name up to " + Numbered(stem, kMaxNumber, ".png") + " is taken";
    return "";
  }
  if (!shot.Open(first, error) ||
      !EncodeIndexedPng(shot, frame.pixels.data(), frame.dac.data(), false, error))
    return "";
  if (scaledCopy && (!scaled.Open(ScaledName(first), error) ||
                     !EncodeIndexedPng(scaled, frame.pixels.data(), frame.dac.data(), true, error)))
    return "";
  for (int n = 1; n <= kMaxNumber; ++n) {
    std::string name = Numbered(stem, n, ".png");
    // A number is free only when both names are: a lone copy keeps its pair.
    if (Exists(name) || Exists(ScaledName(name))) continue;
    bool taken = false;
    if (!shot.CommitNew(name, taken, error)) {
      if (taken) continue;
      return "";
    }
    if (scaledCopy && !scaled.CommitNew(ScaledName(name), taken, error)) {
      // Someone took the scaled name meanwhile: give the number back.
      ::unlink(name.c_str());
      if (taken) {
        if (!shot.Open(first, error) ||
            !EncodeIndexedPng(shot, frame.pixels.data(), frame.dac.data(), false, error))
          return "";
        continue;
      }
      return "";
    }
    return name;
  }
  error = "cannot save a screenshot: every name up to " + Numbered(stem, kMaxNumber, ".png") + " is taken";
  return "";
}

}  // namespace host
