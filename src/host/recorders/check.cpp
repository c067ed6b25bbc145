// Refusals before the program starts: every recorder's target must be a file
// this user may write (or a FIFO or device to stream into), no file may be
// written twice, each format must be known and its tool installed. Writes
// nothing but a probe file, which it removes at once.
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "host/message_text.h"
#include "host/recorders/output_target.h"
#include "host/recorders/recorders.h"
#include "host/recorders/shot_picture.h"

namespace host {

namespace {

struct Output {
  std::string what;  // the option that asks for it, for messages
  std::string path;
};

}  // namespace

std::string CheckRecorderRequests(const Options& options) {
  std::vector<Output> outputs;
  if (!options.recordPath.empty()) {
    const std::string& path = options.recordPath;
    const std::string what = "--record " + Quoted(path);
    const std::string ext = FileExtension(path);
    if (ext != ".gif" && ext != ".mp4" && ext != ".mkv" && ext != ".webm") {
      return what + ": unknown format " + (ext.empty() ? "(no extension)" : Quoted(ext)) +
             " (use .gif, .mp4, .mkv or .webm)";
    }
    if (ext != ".gif" && !FfmpegAvailable())
      return what + ": needs the ffmpeg program, which is not installed";
    outputs.push_back({what, path});
  }
  for (const ShotRequest& shot : options.shots) {
    const std::string when = shot.kind == ShotKind::kEnd ? std::string("end") : std::to_string(shot.frame);
    const std::string what = "--shot " + when + ":" + Quoted(shot.path);
    if (shot.kind == ShotKind::kFrame && options.frames && shot.frame > *options.frames) {
      return "--shot " + std::to_string(shot.frame) + ": frame " + std::to_string(shot.frame) +
             " comes after the last frame (" + std::to_string(*options.frames) + ")";
    }
    if (NamesStream(shot.path)) {
      // A stream takes the shot; there is no name to put a copy beside.
      if (options.shotScaled) {
        return what + ": a FIFO or a device has no name for a scaled copy beside it (add --shot-scaled off)";
      }
    } else if (FileExtension(shot.path) != ".png") {
      return what + ": a shot is a PNG, so its name must end in .png";
    }
    outputs.push_back({what, shot.path});
    if (options.shotScaled && !NamesStream(shot.path))
      outputs.push_back({what, CopyName(shot.path, options.look)});
  }
  if (!options.wavPath.empty()) outputs.push_back({"--wav " + Quoted(options.wavPath), options.wavPath});

  // One file, however it is named (./x, a symlink, a linked directory), is
  // one output.
  std::map<std::string, const Output*> claimed;
  const std::string standardOutput = PipeIdentity(STDOUT_FILENO);
  for (const Output& output : outputs) {
    OutputTarget target;
    if (std::string why = ExamineTarget(output.path, target); !why.empty()) return output.what + ": " + why;
    // A pipe on standard output takes the program's text too: the two would
    // be mixed into one stream.
    if (!standardOutput.empty() && target.identity == standardOutput) {
      return output.what + ": is the pipe on standard output, which takes the program's text " +
             "(give it another descriptor, as /dev/fd/3 3>&1 >/dev/null)";
    }
    auto [it, fresh] = claimed.emplace(target.identity, &output);
    if (fresh) continue;
    if (it->second->what == output.what) {
      return output.what + ": " + Quoted(output.path) + " is written twice";
    }
    return output.what + ": " + Quoted(output.path) + " is also written by " + it->second->what;
  }
  return "";
}

}  // namespace host
