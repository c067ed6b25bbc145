// Screenshots: --shot N:FILE at frame N, 0:FILE when the title pause ends,
// end:FILE when the program ends, each with its copy in the look beside it
// when asked; and the window's shots under reserved tavorin-NNNN names. The
// pictures themselves are made in shot_picture.cpp.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "host/message_text.h"
#include "host/recorders/recorder_guard.h"
#include "host/recorders/recorders.h"
#include "host/recorders/safe_file.h"
#include "host/recorders/shot_picture.h"
#include "platform/machine.h"
#include "platform/vga.h"

namespace host {

namespace {

std::string ShotOption(const ShotRequest& shot) {
  switch (shot.kind) {
    case ShotKind::kTitle:
      return "--shot 0:" + Quoted(shot.path);
    case ShotKind::kEnd:
      return "--shot end:" + Quoted(shot.path);
    case ShotKind::kFrame:
      break;
  }
  return "--shot " + std::to_string(shot.frame) + ":" + Quoted(shot.path);
}

// Two captures show the same screen, whatever the VGA's frame.
bool SameScreen(const platform::TextScreen& a, platform::TextScreen b) {
  b.vgaFrame = a.vgaFrame;
  return a == b;
}

class ShotRecorder : public Recorder {
 public:
  ShotRecorder(std::vector<ShotRequest> shots, bool scaledCopy, Look look, BreakCheck breakPending)
      : shots_(std::move(shots)),
        done_(shots_.size(), false),
        scaled_(scaledCopy),
        look_(look),
        breakPending_(std::move(breakPending)) {
    wantTitle_ = std::any_of(shots_.begin(), shots_.end(),
                             [](const ShotRequest& s) { return s.kind == ShotKind::kTitle; });
  }

  void ModeChanged(uint8_t) override { EndTitlePause(); }

  void FrameFinished(const platform::Frame& frame) override {
    EndTitlePause();
    lastFrame_ = frame.number;
    for (std::size_t i = 0; i < shots_.size(); ++i) {
      if (done_[i] || shots_[i].kind != ShotKind::kFrame || shots_[i].frame != frame.number) continue;
      Take(i, {frame.pixels, frame.dac, nullptr});
    }
  }

  // The title pause is the program's first run of sleeps: the title shot is
  // the screen as it stands after the last of them, which the next mode set,
  // frame, changed screen or the end shows to have been the last.
  void Slept() override {
    if (!wantTitle_ || titleOver_) return;
    if (!title_) title_ = std::make_unique<platform::TextScreen>();
    if (!haveTitle_) {
      platform::CaptureTextScreen(*title_);
      haveTitle_ = true;
      return;
    }
    if (!next_) next_ = std::make_unique<platform::TextScreen>();
    platform::CaptureTextScreen(*next_);
    if (!SameScreen(*title_, *next_)) return EndTitlePause();
    std::swap(title_, next_);
  }

  std::string Finish(uint64_t) override {
    EndTitlePause();
    TakeEnd();
    for (std::size_t i = 0; i < shots_.size(); ++i) {
      if (done_[i]) continue;
      done_[i] = true;
      if (shots_[i].kind == ShotKind::kTitle) {
        Note(ShotOption(shots_[i]) + ": the title pause never came (the program ended before it)");
      } else {
        Note(ShotOption(shots_[i]) + ": frame " + std::to_string(shots_[i].frame) +
             " never came (the run ended after frame " + std::to_string(lastFrame_) + ")");
      }
    }
    std::string out = firstError_;
    if (failures_ > 1) out += " (and " + std::to_string(failures_ - 1) + " more shots failed)";
    firstError_.clear();
    failures_ = 0;
    return out;
  }

 private:
  // Once, after the pause has begun: the title shots.
  void EndTitlePause() {
    if (titleOver_ || !haveTitle_) return;
    titleOver_ = true;
    for (std::size_t i = 0; i < shots_.size(); ++i) {
      if (!done_[i] && shots_[i].kind == ShotKind::kTitle) Take(i, {nullptr, nullptr, title_.get()});
    }
    title_.reset();
    next_.reset();
  }

  // The screen the program left: text, or in a graphics mode video memory
  // as the 320 x 200 picture of mode 13h with the DAC as it stands.
  void TakeEnd() {
    bool any = false;
    for (std::size_t i = 0; i < shots_.size(); ++i) any |= !done_[i] && shots_[i].kind == ShotKind::kEnd;
    if (!any) return;
    auto screen = std::make_unique<platform::TextScreen>();
    platform::CaptureTextScreen(*screen);
    ShotScreen shown{platform::VideoMemory(), platform::TheVga().Dac(), nullptr};
    if (!screen->graphics) shown = {nullptr, nullptr, screen.get()};
    for (std::size_t i = 0; i < shots_.size(); ++i) {
      if (!done_[i] && shots_[i].kind == ShotKind::kEnd) Take(i, shown);
    }
  }

  void Take(std::size_t i, const ShotScreen& screen) {
    done_[i] = true;
    const std::string& path = shots_[i].path;
    // A stream has no name to put a copy beside; a file's name says PNG.
    const bool stream = NamesStream(path);
    std::string error;
    if (!stream && FileExtension(path) != ".png") {
      Note("cannot write " + Quoted(path) + ": a shot is a PNG, and the name does not end in .png");
    } else if (!Write(path, screen, false, error) ||
               (scaled_ && !stream && !Write(CopyName(path, look_), screen, true, error))) {
      Note(error);
    }
  }

  bool Write(const std::string& path, const ShotScreen& screen, bool copy, std::string& error) {
    SafeFile file;
    if (!file.Open(path, error, breakPending_)) return false;
    const bool encoded = copy ? EncodeShotCopy(file, screen, look_, error) : EncodeShot(file, screen, error);
    return encoded && file.Commit(error);
  }

  // One line for the whole run: the first failure and how many followed.
  void Note(const std::string& error) {
    if (failures_++ == 0) firstError_ = error;
  }

  std::vector<ShotRequest> shots_;
  std::vector<bool> done_;
  bool scaled_;
  Look look_;
  BreakCheck breakPending_;
  uint64_t lastFrame_ = 0;
  // The title pause: the screen after its last sleep so far, and the next.
  bool wantTitle_ = false, titleOver_ = false, haveTitle_ = false;
  std::unique_ptr<platform::TextScreen> title_, next_;
  std::string firstError_;
  int failures_ = 0;
};

}  // namespace

std::unique_ptr<Recorder> MakeShotRecorder(const std::vector<ShotRequest>& shots, bool scaledCopy, Look look,
                                           std::string& error, BreakCheck breakPending) {
  return MakeGuarded(shots.empty() ? std::string("shots") : shots.front().path, error, [&] {
    return std::make_unique<ShotRecorder>(shots, scaledCopy, look, std::move(breakPending));
  });
}

namespace {

std::string SaveScreenshotPair(const ShotScreen& screen, bool scaledCopy, Look look, std::string& error) {
  // All three names are reserved together, even for a shot alone, so that
  // names stay in sets: a lone copy left over from an earlier shot still
  // holds its number, in either look.
  const Look other = look == Look::kCrt ? Look::kSharp : Look::kCrt;
  std::vector<ReservedName> names;
  if (!ReserveNumberedNames(
          ".", "tavorin", {".png", std::string(CopyTag(look)) + ".png", std::string(CopyTag(other)) + ".png"},
          names, error))
    return "";
  names[2].Release();
  if (!scaledCopy) names[1].Release();
  SafeFile shot, copy;
  if (!shot.Open(std::move(names[0]), error) || !EncodeShot(shot, screen, error)) return "";
  if (scaledCopy && (!copy.Open(std::move(names[1]), error) || !EncodeShotCopy(copy, screen, look, error)))
    return "";
  if (!shot.Commit(error)) return "";
  if (scaledCopy && !copy.Commit(error)) return "";
  return shot.Target();
}

}  // namespace

std::string SaveScreenshot(const ShownScreen& screen, bool scaledCopy, Look look, std::string& error) {
  ShotScreen shown;
  if (screen.text != nullptr && !screen.text->graphics) {
    shown.text = screen.text;
  } else if (screen.frame != nullptr) {
    shown = {screen.frame->pixels.data(), screen.frame->dac.data(), nullptr};
  } else {
    error = "no screen to save yet";
    return "";
  }
  try {
    return SaveScreenshotPair(shown, scaledCopy, look, error);
  } catch (const std::bad_alloc&) {
    error = OutOfMemory("tavorin-NNNN.png");
    return "";
  }
}

std::string SaveScreenshot(const FrameCopy& frame, bool scaledCopy, std::string& error) {
  return SaveScreenshot(ShownScreen{&frame, nullptr}, scaledCopy, Look::kSharp, error);
}

}  // namespace host
