// Screenshots: --shot N:FILE at frame N (with FILE's stem + "-scaled" beside
// it when asked), and the window's shots under reserved tavorin-NNNN names.
// The PNG encoding itself lives in png_writer.cpp.
#include <algorithm>
#include <cstdio>
#include <new>

#include "host/message_text.h"
#include "host/recorders/png_writer.h"
#include "host/recorders/recorder_guard.h"
#include "host/recorders/recorders.h"
#include "host/recorders/safe_file.h"

namespace host {

namespace {

constexpr const char* kScaledTag = "-scaled";

class ShotRecorder : public Recorder {
 public:
  ShotRecorder(std::vector<ShotRequest> shots, bool scaledCopy, BreakCheck breakPending)
      : shots_(std::move(shots)),
        done_(shots_.size(), false),
        scaled_(scaledCopy),
        breakPending_(std::move(breakPending)) {}

  void FrameFinished(const platform::Frame& frame) override {
    lastFrame_ = frame.number;
    for (std::size_t i = 0; i < shots_.size(); ++i) {
      if (done_[i] || shots_[i].frame != frame.number) continue;
      done_[i] = true;
      const std::string& path = shots_[i].path;
      // A stream has no name to put a copy beside; a file's name says PNG.
      const bool stream = NamesStream(path);
      std::string error;
      if (!stream && FileExtension(path) != ".png") {
        Note("cannot write " + Quoted(path) + ": a shot is a PNG, and the name does not end in .png");
      } else if (!Write(path, frame, false, error) ||
                 (scaled_ && !stream && !Write(ScaledName(path), frame, true, error))) {
        Note(error);
      }
    }
  }

  std::string Finish(uint64_t) override {
    for (std::size_t i = 0; i < shots_.size(); ++i) {
      if (done_[i]) continue;
      done_[i] = true;
      Note("--shot " + std::to_string(shots_[i].frame) + ":" + Quoted(shots_[i].path) + ": frame " +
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
  bool Write(const std::string& path, const platform::Frame& frame, bool scaled, std::string& error) {
    SafeFile file;
    return file.Open(path, error, breakPending_) &&
           EncodeIndexedPng(file, frame.pixels, frame.dac, scaled, error) && file.Commit(error);
  }

  // One line for the whole run: the first failure and how many followed.
  void Note(const std::string& error) {
    if (failures_++ == 0) firstError_ = error;
  }

  std::vector<ShotRequest> shots_;
  std::vector<bool> done_;
  bool scaled_;
  BreakCheck breakPending_;
  uint64_t lastFrame_ = 0;
  std::string firstError_;
  int failures_ = 0;
};

}  // namespace

std::string ScaledName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // No extension (a dot in a directory, a leading dot): the tag goes last.
  if (dot == std::string::npos || dot <= nameStart) return path + kScaledTag;
  return path.substr(0, dot) + kScaledTag + path.substr(dot);
}

std::unique_ptr<Recorder> MakeShotRecorder(const std::vector<ShotRequest>& shots, bool scaledCopy,
                                           std::string& error, BreakCheck breakPending) {
  return MakeGuarded(shots.empty() ? std::string("shots") : shots.front().path, error, [&] {
    return std::make_unique<ShotRecorder>(shots, scaledCopy, std::move(breakPending));
  });
}

namespace {

std::string SaveScreenshotPair(const FrameCopy& frame, bool scaledCopy, std::string& error) {
  // The pair is reserved together, even for a shot alone, so names stay in
  // pairs: a lone copy left over from an earlier shot still holds its number.
  std::vector<ReservedName> names;
  if (!ReserveNumberedNames(".", "tavorin", {".png", std::string(kScaledTag) + ".png"}, names, error))
    return "";
  if (!scaledCopy) names[1].Release();
  SafeFile shot, scaled;
  if (!shot.Open(std::move(names[0]), error) ||
      !EncodeIndexedPng(shot, frame.pixels.data(), frame.dac.data(), false, error))
    return "";
  if (scaledCopy && (!scaled.Open(std::move(names[1]), error) ||
                     !EncodeIndexedPng(scaled, frame.pixels.data(), frame.dac.data(), true, error)))
    return "";
  if (!shot.Commit(error)) return "";
  if (scaledCopy && !scaled.Commit(error)) return "";
  return shot.Target();
}

}  // namespace

std::string SaveScreenshot(const FrameCopy& frame, bool scaledCopy, std::string& error) {
  try {
    return SaveScreenshotPair(frame, scaledCopy, error);
  } catch (const std::bad_alloc&) {
    error = OutOfMemory("tavorin-NNNN.png");
    return "";
  }
}

std::string SaveScreenshot(const ShownScreen& screen, bool scaledCopy, Look look, std::string& error) {
  (void)look;  // the scaled copy is drawn sharp for now
  if (screen.text != nullptr || screen.frame == nullptr) {
    error = "a screenshot of the text screen cannot be written yet";
    return "";
  }
  return SaveScreenshot(*screen.frame, scaledCopy, error);
}

}  // namespace host
