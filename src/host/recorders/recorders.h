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
  // A sleep of the program has ended; the first ones are the title pause.
  // On the program's thread, with the machine as the program left it.
  virtual void Slept() {}
  // The program has ended (any way) at endTimeUs on the machine clock; the
  // machine still stands as it left it, its screen too. Completes the output
  // and returns "" when it is whole; otherwise one line saying what is
  // missing and why (the file is removed, or kept valid where the message
  // says so), which makes the run's exit code 74.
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
// Shots of frames, of the title screen (when the first pause ends) and of the
// screen the program ends on, each with its 4:3 copy in the look when
// scaledCopy.
std::unique_ptr<Recorder> MakeShotRecorder(const std::vector<ShotRequest>& shots, bool scaledCopy, Look look,
                                           std::string& error, BreakCheck breakPending = {});
std::unique_ptr<Recorder> MakeWavRecorder(const std::string& path, std::string& error,
                                          BreakCheck breakPending = {});
// .mp4, .mkv, .webm through the ffmpeg program; the picture alone. Sharp is
// the exact 320 x 200 with its 5:6 pixels; crt is drawn at kCrtVideoWidth x
// kCrtVideoHeight square pixels.
constexpr int kCrtVideoWidth = 1280;
constexpr int kCrtVideoHeight = 960;
std::unique_ptr<Recorder> MakeVideoRecorder(const std::string& path, double fps, Look look,
                                            std::string& error, BreakCheck breakPending = {});
// The same into the next free "tavorin-NNNN.mkv" of the current directory,
// reserved now; path is its full name.
std::unique_ptr<Recorder> MakeNumberedVideoRecorder(double fps, Look look, std::string& path,
                                                    std::string& error, BreakCheck breakPending = {});
bool FfmpegAvailable();

// An indexed 8-bit PNG of the frame's own indices and palette (6-bit DAC shown
// as 8-bit), with the pHYs chunk of the 4:3 picture.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac6, std::string& error);
// The same picture scaled 5 x 6 to 1,600 x 1,200, nearest neighbour.
bool WriteScaledPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac6, std::string& error);
// A screenshot pair of the frame under the next free "tavorin-NNNN.png" of
// the current directory (and "tavorin-NNNN-scaled.png"): the screen below
// with the sharp look; returns its full path, or "" with error set.
std::string SaveScreenshot(const FrameCopy& frame, bool scaledCopy, std::string& error);

// The screen as the window shows it: the graphics frame, or the text screen
// when text is set.
struct ShownScreen {
  const FrameCopy* frame = nullptr;
  const platform::TextScreen* text = nullptr;
};
// A screenshot of it under the next free "tavorin-NNNN.png": the exact
// picture (an indexed PNG of a frame; an RGB PNG of the text screen at its own
// size, blink and cursor as at its vgaFrame) and, with scaledCopy, its
// 1600 x 1200 copy drawn in the look ("tavorin-NNNN-scaled.png" for sharp,
// "tavorin-NNNN-crt.png" for crt). A number is taken only when all three
// names are free, so a copy never sits beside another shot's picture.
// Returns the full path of the exact picture, or "" with error set.
std::string SaveScreenshot(const ShownScreen& screen, bool scaledCopy, Look look, std::string& error);

}  // namespace host
