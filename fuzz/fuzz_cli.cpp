// Fuzzes the whole command line: the input is split at NUL bytes into an
// argument vector; parsing must end in options or exit code 0 or 2, the same
// way every time, and options it accepts must be ones a run can carry out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/options.h"

namespace {

// What an accepted command line promises the run.
void CheckAccepted(const host::Options& o) {
  if (o.frames && *o.frames == 0) std::abort();
  if (o.fps && (!std::isfinite(*o.fps) || *o.fps < 0)) std::abort();
  bool ends = o.frames.has_value();
  for (const host::ScriptedKey& k : o.keys) {
    if (o.frames && k.frame > *o.frames) std::abort();
    // Esc, or an extended key (character 00h or E0h) whose scan code reads as 27.
    unsigned character = k.word & 0xFFu, scan = k.word >> 8;
    ends = ends || k.isBreak || character == 27u || ((character == 0u || character == 0xE0u) && scan == 27u);
  }
  for (const host::ShotRequest& s : o.shots) {
    if (s.frame == 0 || s.path.empty()) std::abort();
  }
  if (o.frontend == host::FrontendKind::kHeadless && !ends) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"tavorin"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(current);
  if (args.size() > 64) return 0;
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  host::ParseResult r = host::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (!r.options && r.exitCode != 0 && r.exitCode != 2) std::abort();
  if (r.options && r.exitCode != 0) std::abort();
  if (r.options) CheckAccepted(*r.options);
  // The parser keeps nothing from one call to the next.
  host::ParseResult again = host::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (again.exitCode != r.exitCode || again.options.has_value() != r.options.has_value()) std::abort();
  return 0;
}
