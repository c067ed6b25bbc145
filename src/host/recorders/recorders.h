// Recorders take every finished frame and every speaker change on the
// program's thread and leave a complete file however the program ends. Files
// are written beside the target under a temporary name and renamed into
// place; FIFOs and character devices are written directly as streams.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/frame_mailbox.h"
#include "host/options.h"
#include "platform/sinks.h"

namespace host {

// The run's exit code when the program ended with 0 but an output could not
// be written in full (EX_IOERR).
constexpr int kOutputFailedExitCode = 74;

// Asked while a recorder waits for a pipe, a FIFO or a device to take its
// data: true when a break is pending, so the wait can end. May be empty.
using BreakCheck = std::function<bool()>;

class Recorder : public platform::DisplaySink, public platform::AudioSink {
 public:
  void ModeChanged(uint8_t) override {}
  void FrameFinished(const platform::Frame&) override {}
  void SpeakerChanged(uint64_t, const platform::SpeakerState&) override {}
  // The program has ended (any way) at endTimeUs on the machine clock.
  // Completes the output and returns "" when it is whole; otherwise one line
  // saying what is missing and why (the file is removed, or kept valid where
  // the message says so), which makes the run's exit code 74.
  virtual std::string Finish(uint64_t endTimeUs) = 0;
};

// Refusals before the program starts (targets that cannot be written or are
// one file twice, a format without its tool, a shot after the last frame):
// one line of text, empty when fine.
std::string CheckRecorderRequests(const Options& options);

// A null recorder comes with error set (that output failed). fps: the
// display's rate; 0 (unpaced) is timed as the default 70.086.
std::unique_ptr<Recorder> MakeGifRecorder(const std::string& path, double fps, std::string& error,
                                          BreakCheck breakPending = {});
std::unique_ptr<Recorder> MakeShotRecorder(const std::vector<ShotRequest>& shots, bool scaledCopy,
                                           std::string& error, BreakCheck breakPending = {});
std::unique_ptr<Recorder> MakeWavRecorder(const std::string& path, std::string& error,
                                          BreakCheck breakPending = {});
// .mp4, .mkv, .webm through the ffmpeg program; the picture alone.
std::unique_ptr<Recorder> MakeVideoRecorder(const std::string& path, double fps, std::string& error,
                                            BreakCheck breakPending = {});
// The same into the next free "tavorin-NNNN.mkv" of the current directory,
// reserved now; path is its full name.
std::unique_ptr<Recorder> MakeNumberedVideoRecorder(double fps, std::string& path, std::string& error,
                                                    BreakCheck breakPending = {});
bool FfmpegAvailable();

// An indexed 8-bit PNG of the frame's own indices and palette (6-bit DAC shown
// as 8-bit), with the pHYs chunk of the 4:3 picture.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac6, std::string& error);
// The same picture scaled 5 x 6 to 1,600 x 1,200, nearest neighbour.
bool WriteScaledPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac6, std::string& error);
// A screenshot pair of the frame under the next free "tavorin-NNNN.png" of
// the current directory (and "tavorin-NNNN-scaled.png"); returns its full
// path, or "" with error set.
std::string SaveScreenshot(const FrameCopy& frame, bool scaledCopy, std::string& error);

// The screen as the window shows it: the graphics frame, or the text screen
// when text is set.
struct ShownScreen {
  const FrameCopy* frame = nullptr;
  const platform::TextScreen* text = nullptr;
};
// A screenshot of it under the next free "tavorin-NNNN.png": the exact
// picture (an indexed PNG of a frame; an RGB PNG of the text screen at its own
// size) and, with scaledCopy, its 4:3 copy drawn in the look
// ("tavorin-NNNN-scaled.png" for sharp, "tavorin-NNNN-crt.png" for crt).
// Returns the full path of the exact picture, or "" with error set.
std::string SaveScreenshot(const ShownScreen& screen, bool scaledCopy, Look look, std::string& error);

}  // namespace host
