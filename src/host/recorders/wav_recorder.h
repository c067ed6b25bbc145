// The WAV recorder's limit, and a factory with a lower one for tests: the
// RIFF sizes are 32 bits, so a file holds about 13.5 hours at 44,100 Hz.
#pragma once

#include <cstdint>

#include "host/recorders/recorders.h"

namespace host {

// 16-bit samples whose data and RIFF sizes both fit the header's 32 bits.
constexpr uint64_t kMaxWavSamples = (0xFFFFFFFFull - 36) / 2;

// MakeWavRecorder that stops at maxSamples (at most kMaxWavSamples).
std::unique_ptr<Recorder> MakeWavRecorder(const std::string& path, uint64_t maxSamples, std::string& error,
                                          BreakCheck breakPending = {});

}  // namespace host
