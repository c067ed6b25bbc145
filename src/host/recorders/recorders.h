// Recorders take every finished frame and every speaker change on the
// program's thread and leave a complete file however the program ends. Files
// are written beside the target under a temporary name and renamed into place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/frame_mailbox.h"
#include "host/options.h"
#include "platform/sinks.h"

namespace host {

class Recorder : public platform::DisplaySink, public platform::AudioSink {
 public:
  void ModeChanged(uint8_t) override {}
  void FrameFinished(const platform::Frame&) override {}
  void SpeakerChanged(uint64_t, const platform::SpeakerState&) override {}
  // The program has ended (any way) at endTimeUs on the machine clock.
  // Completes the file; returns an error text, empty when fine.
  virtual std::string Finish(uint64_t endTimeUs) = 0;
};

// Refusals before the program starts (unwritable paths, a format without its
// tool, a shot after the last frame): one line of text, empty when fine.
std::string CheckRecorderRequests(const Options& options);

// fps: the display's rate; 0 (unpaced) is timed as the default 70.086.
std::unique_ptr<Recorder> MakeGifRecorder(const std::string& path, double fps, std::string& error);
std::unique_ptr<Recorder> MakeShotRecorder(const std::vector<ShotRequest>& shots, bool scaledCopy,
                                           std::string& error);
std::unique_ptr<Recorder> MakeWavRecorder(const std::string& path, std::string& error);
// .mp4, .mkv, .webm through the ffmpeg program.
std::unique_ptr<Recorder> MakeVideoRecorder(const std::string& path, double fps, bool withSound,
                                            std::string& error);
bool FfmpegAvailable();

// An indexed 8-bit PNG of the frame's own indices and palette (6-bit DAC shown
// as 8-bit), with the pHYs chunk of the 4:3 picture.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac6, std::string& error);
// The same picture scaled 5 x 6 to 1,600 x 1,200, nearest neighbour.
bool WriteScaledPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac6, std::string& error);
// "tavorin-NNNN.ext" in the current directory, the first that does not exist.
std::string NextFreeName(const std::string& stem, const std::string& extension);
// A screenshot pair of the frame under the next free name; returns its path.
std::string SaveScreenshot(const FrameCopy& frame, bool scaledCopy, std::string& error);

}  // namespace host
