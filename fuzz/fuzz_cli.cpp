// Fuzzes the whole command line: the input is split at NUL bytes into an
// argument vector; parsing must end in options or exit code 0, 2 or 74, the
// same way every time, a refusal must be one printable line of our own, and
// options it accepts must be ones a run can carry out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/message_text.h"
#include "host/options.h"

namespace {

// What an accepted command line promises the run.
void CheckAccepted(const host::Options& o) {
  if (o.frames && (*o.frames == 0 || *o.frames > host::kMaxFrame)) std::abort();
  if (o.fps && (!std::isfinite(*o.fps) || *o.fps > 10000 || (*o.fps != 0 && *o.fps < 0.01))) std::abort();
  if (o.scale < 0 || o.scale > 16 || o.heapKib > 1024u * 1024u) std::abort();
  if (!o.recordPath.empty()) {
    const std::string e = host::FileExtension(o.recordPath);
    if (e != ".gif" && e != ".mp4" && e != ".mkv" && e != ".webm") std::abort();
  }
  if (!o.wavPath.empty() && host::FileExtension(o.wavPath) != ".wav") std::abort();
  bool ends = o.frames.has_value();
  for (const host::ScriptedKey& k : o.keys) {
    if (o.frames && k.frame > *o.frames) std::abort();
    // Esc, or an extended key (character 00h or E0h) whose scan code reads as 27.
    unsigned character = k.word & 0xFFu, scan = k.word >> 8;
    ends = ends || k.isBreak || character == 27u || ((character == 0u || character == 0xE0u) && scan == 27u);
  }
  for (const host::ShotRequest& s : o.shots) {
    if ((s.kind == host::ShotKind::kFrame) != (s.frame != 0) || host::FileExtension(s.path) != ".png")
      std::abort();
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
  if (!r.options && r.exitCode != 0 && r.exitCode != 2 && r.exitCode != 74) std::abort();
  if (r.options && r.exitCode != 0) std::abort();
  if (r.options) CheckAccepted(*r.options);
  if ((r.exitCode == 2) != !r.refusal.empty()) std::abort();
  for (char c : r.refusal) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  }
  // CLI11's own text would mean an error the parser does not word.
  if (r.refusal.rfind("cannot read the command line", 0) == 0) std::abort();
  // The parser keeps nothing from one call to the next.
  host::ParseResult again = host::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (again.exitCode != r.exitCode || again.options.has_value() != r.options.has_value() ||
      again.refusal != r.refusal) {
    std::abort();
  }
  return 0;
}
