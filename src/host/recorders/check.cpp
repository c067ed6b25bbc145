// Refusals before the program starts: every recorder's target must be
// writable, its format known and its tool installed. Writes nothing but a
// probe file, which it removes at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "host/recorders/png_writer.h"
#include "host/recorders/recorders.h"
#include "host/recorders/safe_file.h"

namespace host {

namespace {

std::string LowerExtension(const std::string& path) {
  std::string name = BaseNameOf(path);
  std::size_t dot = name.find_last_of('.');
  std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Why path cannot be written, empty when it can. The directory is probed by
// creating a file in it, which also holds for root and read-only mounts.
std::string Unwritable(const std::string& path) {
  if (BaseNameOf(path).empty()) return "names a directory, not a file";
  std::string dir = DirectoryOf(path);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    return errno == ENOENT ? "directory " + dir + " does not exist" : dir + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return dir + " is not a directory";
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "is a directory";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string probe = TemporaryNameBeside(path, "probe", attempt);
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      return "";
    }
    if (errno != EEXIST) return "cannot write in " + dir + ": " + std::strerror(errno);
  }
  return "cannot write in " + dir + ": " + std::strerror(EEXIST);
}

}  // namespace

std::string CheckRecorderRequests(const Options& options) {
  // Every file the run will write, with the option that asks for it.
  std::vector<std::pair<std::string, std::string>> targets;
  if (!options.recordPath.empty()) {
    const std::string& path = options.recordPath;
    std::string ext = LowerExtension(path);
    if (ext != ".gif" && ext != ".mp4" && ext != ".mkv" && ext != ".webm") {
      return "--record " + path + ": unknown format " + (ext.empty() ? "(no extension)" : ext) +
             " (use .gif, .mp4, .mkv or .webm)";
    }
    if (ext != ".gif" && !FfmpegAvailable()) {
      return "--record " + path + ": needs the ffmpeg program, which is not installed";
    }
    targets.emplace_back("--record " + path, path);
  }
  for (const ShotRequest& shot : options.shots) {
    std::string what = "--shot " + std::to_string(shot.frame) + ":" + shot.path;
    if (options.frames && shot.frame > *options.frames) {
      return "--shot " + std::to_string(shot.frame) + ": frame " + std::to_string(shot.frame) +
             " comes after the last frame (" + std::to_string(*options.frames) + ")";
    }
    targets.emplace_back(what, shot.path);
    if (options.shotScaled) targets.emplace_back(what, ScaledName(shot.path));
  }
  if (!options.wavPath.empty()) targets.emplace_back("--wav " + options.wavPath, options.wavPath);

  std::map<std::string, std::string> claimed;
  for (const auto& [what, path] : targets) {
    auto [it, fresh] = claimed.emplace(path, what);
    if (!fresh && it->second != what) return what + ": " + path + " is also written by " + it->second;
    if (!fresh) return what + ": " + path + " is written twice";
    if (std::string why = Unwritable(path); !why.empty()) return what + ": " + why;
  }
  return "";
}

}  // namespace host
