// Video recordings (.mkv, .mp4, .webm) through the ffmpeg program: raw
// frames on a pipe (the exact rgb24 picture for sharp, rgb0 drawn at a 4:3
// size for crt), timed on the machine's clock, the picture alone (the
// speaker never sounds while the graphics run). No codec of our own and
// never a shell: ffmpeg gets an argument vector, and its output is a
// temporary beside the target or, for a FIFO or a device, its standard
// output opened on that stream.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/look/look.h"
#include "host/message_text.h"
#include "host/recorders/recorder_guard.h"
#include "host/recorders/recorders.h"
#include "host/recorders/reserved_name.h"
#include "host/recorders/safe_file.h"

extern char** environ;

namespace host {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kRgbBytes = platform::kScreenBytes * 3;
constexpr int kPollMs = 20;
// How long an ended ffmpeg is given to go after SIGTERM before SIGKILL.
constexpr std::chrono::milliseconds kTermGrace{2'000};

struct Format {
  const char* muxer;
  // The picture's shape: pixels 5 wide to 6 tall, so players show 4:3; a
  // look drawn at its 4:3 size has square ones.
  const char* filter;
  std::vector<std::string> video;  // encoder arguments
  // Muxer flags for a file and for a stream (which cannot seek back).
  std::vector<std::string> fileFlags, streamFlags;
};

// .mkv is the lossless archive (FFV1); .mp4 and .webm are for players, so
// they take 4:2:0, the chroma every player can show. drawn: the frames come
// drawn in a look at kCrtVideoWidth x kCrtVideoHeight.
bool FormatFor(const std::string& path, bool drawn, Format& format) {
  const std::string ext = FileExtension(path);
  const std::vector<std::string> mp4File = {"-movflags", "+faststart"};
  const std::vector<std::string> mp4Stream = {"-movflags", "frag_keyframe+empty_moov+default_base_moof"};
  if (ext == ".mkv" && drawn) {
    // FFV1 takes a drawn look at about 36 frames a second, 150 MB for each
    // second of video; H.264 in 4:4:4, which keeps the grille's colours,
    // near lossless at 100 frames a second and 10 MB.
    format = {"matroska",
              "setsar=1",
              {"-c:v", "libx264", "-preset", "superfast", "-crf", "14", "-pix_fmt", "yuv444p"},
              {},
              {}};
  } else if (ext == ".mkv") {
    // Slices let FFV1 use several cores (about 1.7 times the speed).
    format = {
        "matroska", "setsar=5/6", {"-c:v", "ffv1", "-level", "3", "-slices", "16", "-threads", "8"}, {}, {}};
  } else if (ext == ".mp4" && drawn) {
    // The look's fine lines cost bits: crf 18 keeps them at real-time speed.
    format = {
        "mp4",
        "setsar=1",
        {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-tune", "animation", "-pix_fmt", "yuv420p"},
        mp4File,
        mp4Stream};
  } else if (ext == ".mp4") {
    format = {
        "mp4",
        "setsar=5/6",
        {"-c:v", "libx264", "-preset", "veryfast", "-crf", "14", "-tune", "animation", "-pix_fmt", "yuv420p"},
        mp4File,
        mp4Stream};
  } else if (ext == ".webm") {
    // WebM states the display size in whole pixels, and 320 x 5/6 is not
    // one: rows tripled (nearest) give 320 x 600 with 5:2 pixels, shown at
    // exactly 800 x 600. A drawn look is square already.
    format = {"webm",
              drawn ? "setsar=1" : "scale=320:600:flags=neighbor,setsar=5/2",
              {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-threads",
               "8", "-crf", "20", "-b:v", "0", "-pix_fmt", "yuv420p"},
              {},
              {}};
  } else {
    return false;
  }
  return true;
}

std::string PathVariable() {
  const char* path = std::getenv("PATH");
  if (path) return path;
  std::array<char, 256> fallback{};
  std::size_t n = ::confstr(_CS_PATH, fallback.data(), fallback.size());
  return n > 0 && n <= fallback.size() ? std::string(fallback.data()) : std::string("/usr/bin:/bin");
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The last line ffmpeg printed, to say why it failed.
std::string LastLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) last = line;
  }
  if (last.size() > 200) last = last.substr(0, 200) + "...";
  return last;
}

std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// ffmpeg with its own process group (a Ctrl+C at the terminal is the
// program's break, not the encoder's end), default signals, nothing blocked.
// stdoutFd < 0: its standard output is /dev/null.
bool Spawn(const std::vector<std::string>& args, int stdinFd, int stdoutFd, int logFd, pid_t& pid,
           std::string& error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
  if (stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (logFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    error = "cannot start " + args[0] + ": " + std::strerror(rc);
    return false;
  }
  return true;
}

// The exit status of a child that has ended, or -1 when a signal ended it.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

class VideoRecorder : public Recorder {
 public:
  VideoRecorder(const std::string& path, double fps, Look look, BreakCheck breakPending)
      : path_(path), fps_(fps), look_(look), breakPending_(std::move(breakPending)) {}
  ~VideoRecorder() override { Abandon(); }

  // reserved: the name to publish into instead of path.
  bool Open(ReservedName* reserved, std::string& error) {
    const bool drawn = look_ != Look::kSharp;
    if (!FormatFor(path_, drawn, format_)) {
      error = Quoted(path_) + ": not a video format (use .mp4, .mkv or .webm)";
      return false;
    }
    bool opened = reserved ? out_.Open(std::move(*reserved), error) : out_.Open(path_, error, breakPending_);
    if (!opened) return false;
    const bool stream = out_.IsStream();
    OpenLog();

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      return Failed(error, "cannot record " + Quoted(path_) + ": " + std::strerror(errno));
    }
#ifdef F_SETPIPE_SZ
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // room for a few frames: fewer stalls
#endif
    // Our end only: a full pipe is waited on with poll(), which a break ends.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    if (drawn) {
      lookPixels_.resize(std::size_t{kCrtVideoWidth} * kCrtVideoHeight);
      lookRenderer_ = std::make_unique<look::LookRenderer>();
    }
    const std::string size =
        drawn ? std::to_string(kCrtVideoWidth) + "x" + std::to_string(kCrtVideoHeight)
              : std::to_string(platform::kScreenWidth) + "x" + std::to_string(platform::kScreenHeight);
    std::vector<std::string> args = {
        "ffmpeg",      "-hide_banner", "-nostats",    "-loglevel",     "error",
        "-y",          "-f",           "rawvideo",    "-pixel_format", drawn ? "rgb0" : "rgb24",
        "-video_size", size,           "-framerate",  Decimal(Rate()), "-i",
        "pipe:0",      "-vf",          format_.filter};
    args.insert(args.end(), format_.video.begin(), format_.video.end());
    const std::vector<std::string>& flags = stream ? format_.streamFlags : format_.fileFlags;
    args.insert(args.end(), flags.begin(), flags.end());
    // "file:" keeps a name with a colon from being read as another protocol.
    args.insert(args.end(), {"-an", "-f", format_.muxer, stream ? "pipe:1" : "file:" + out_.TemporaryPath()});
    bool spawned = Spawn(args, fds[0], stream ? out_.StreamForChild() : -1, logFd_, pid_, error);
    ::close(fds[0]);
    if (!spawned) {
      ::close(fds[1]);
      return Failed(error, "cannot record " + Quoted(path_) + ": " + error);
    }
    pipe_ = fds[1];
    return true;
  }

  void FrameFinished(const platform::Frame& frame) override {
    if (!error_.empty() || finished_) return;
    if (!started_) {
      started_ = true;
      firstUs_ = frame.timeUs;
      Hold(frame, 0);
      return;
    }
    ++index_;
    int64_t slot = SlotOf(frame.timeUs, index_);
    // A frame that falls in the held one's slot replaces it: the video shows
    // what stood on the screen at each of its ticks.
    if (slot > pendingSlot_) Send(slot - pendingSlot_);
    Hold(frame, std::max(slot, pendingSlot_));
  }

  std::string Finish(uint64_t endTimeUs) override {
    if (finished_) return error_;
    finished_ = true;
    if (!started_ && error_.empty())
      error_ = "nothing recorded in " + Quoted(path_) + ": the program showed no frame";
    if (error_.empty()) Send(std::max<int64_t>(1, SlotOf(endTimeUs, index_ + 1) - pendingSlot_));
    ClosePipe();
    if (pid_ > 0 && error_.empty()) WaitForEncoder();
    if (error_.empty()) out_.Commit(error_);
    Abandon();
    return error_;
  }

 private:
  double Rate() const { return fps_ > 0 ? fps_ : kDefaultFps; }

  // The tick of the video's clock a frame starts on: machine time when
  // paced, one tick a frame when the program runs unpaced.
  int64_t SlotOf(uint64_t timeUs, uint64_t index) const {
    if (fps_ <= 0) return static_cast<int64_t>(index);
    return std::llround(static_cast<double>(SinceFirst(timeUs)) * fps_ / 1e6);
  }

  uint64_t SinceFirst(uint64_t timeUs) const { return timeUs > firstUs_ ? timeUs - firstUs_ : 0; }

  void Hold(const platform::Frame& frame, int64_t slot) {
    pendingSlot_ = slot;
    std::memcpy(pixels_.data(), frame.pixels, pixels_.size());
    std::memcpy(dac_.data(), frame.dac, dac_.size());
  }

  // The held frame, count times: as rgb24, or drawn in the look as rgba.
  void Send(int64_t count) {
    if (!error_.empty() || pipe_ < 0) return;
    const void* data = rgb_.data();
    std::size_t size = rgb_.size();
    if (lookRenderer_) {
      const look::Picture picture{platform::kScreenWidth, platform::kScreenHeight, pixels_.data(),
                                  dac_.data(), true};
      lookRenderer_->Draw(
          picture, look_,
          {lookPixels_.data(), kCrtVideoWidth, kCrtVideoWidth, kCrtVideoHeight, look::kRgbaBytes});
      data = lookPixels_.data();
      size = lookPixels_.size() * sizeof(uint32_t);
    } else {
      std::array<uint8_t, 768> rgb8;
      for (std::size_t i = 0; i < rgb8.size(); ++i) rgb8[i] = platform::DacTo8(dac_[i]);
      for (std::size_t i = 0; i < pixels_.size(); ++i) std::memcpy(&rgb_[i * 3], &rgb8[pixels_[i] * 3u], 3);
    }
    for (int64_t n = 0; n < count && error_.empty(); ++n) WriteFrame(data, size);
  }

  void WriteFrame(const void* data, std::size_t size) {
    int err = 0;
    switch (WriteWaiting(pipe_, data, size, breakPending_, err)) {
      case WriteEnd::kWritten:
        return;
      case WriteEnd::kStalled:
        return Stop("ffmpeg took nothing for " + std::to_string(kStallLimit.count() / 1000) + " s");
      case WriteEnd::kBroken:
        return Stop("the run was broken while ffmpeg took nothing");
      case WriteEnd::kFailed:
        // EPIPE: ffmpeg has gone; its exit code and log say why.
        ClosePipe();
        if (pid_ > 0) WaitForEncoder();
        if (error_.empty()) error_ = "cannot record " + Quoted(path_) + ": " + std::strerror(err);
        return;
    }
  }

  // After the last frame: ffmpeg completes the file and exits. It is ended
  // when it does nothing for the stall limit (its output a FIFO nobody
  // reads, a stopped process), or for the grace once a break is pending;
  // while it computes, reads or writes (mp4's moving of its index), it
  // works.
  void WaitForEncoder() {
    auto lastChange = SteadyClock::now();
    uint64_t lastActivity = 0;
    for (;;) {
      int status = 0;
      pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        if (ExitCode(status) != 0) error_ = EncoderError(ExitCode(status));
        return;
      }
      if (done < 0 && errno != EINTR) {
        pid_ = -1;
        error_ = "cannot record " + Quoted(path_) + ": " + std::strerror(errno);
        return;
      }
      if (uint64_t activity = Activity(pid_); activity != lastActivity) {
        lastActivity = activity;
        lastChange = SteadyClock::now();
      }
      const auto idle = SteadyClock::now() - lastChange;
      if (idle >= kStallLimit) {
        return Stop("ffmpeg did nothing for " + std::to_string(kStallLimit.count() / 1000) +
                    " s while it finished the file");
      }
      if (idle >= kBreakGrace && breakPending_ && breakPending_()) {
        return Stop("the run was broken while ffmpeg, doing nothing, finished the file");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
  }

  // A figure that changes while a process works: its CPU time (all its
  // threads) and the bytes it has read and written.
  static uint64_t Activity(pid_t pid) {
    uint64_t total = 0;
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream stat(dir + "/stat");
    std::string line;
    if (std::getline(stat, line)) {
      // utime and stime, fields 14 and 15, after the command's parenthesis.
      std::istringstream fields(line.substr(line.rfind(')') + 2));
      std::string field;
      for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n >= 14) total += std::strtoull(field.c_str(), nullptr, 10);
      }
    }
    std::ifstream io(dir + "/io");
    while (std::getline(io, line)) {
      if (line.rfind("rchar:", 0) == 0 || line.rfind("wchar:", 0) == 0) {
        total += std::strtoull(line.c_str() + 6, nullptr, 10);
      }
    }
    return total;
  }

  // Ends ffmpeg and everything it started, removes the partial file.
  void Stop(const std::string& why) {
    ClosePipe();
    EndEncoder();
    out_.Abandon();
    error_ = "cannot record " + Quoted(path_) + ": " + why + "; it was ended and the partial file removed";
  }

  void EndEncoder() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    const auto deadline = SteadyClock::now() + kTermGrace;
    int status = 0;
    for (;;) {
      pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_ || (done < 0 && errno != EINTR)) break;
      if (SteadyClock::now() >= deadline) {
        ::kill(-pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    pid_ = -1;
  }

  // ffmpeg's messages go to a file of their own, read only to say why it
  // failed; without one the recording still works, the reasons are lost.
  void OpenLog() {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/tavorin-ffmpeg-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    logFd_ = ::mkostemp(buffer.data(), O_CLOEXEC | O_APPEND);
    if (logFd_ >= 0) logPath_ = buffer.data();
  }

  std::string EncoderError(int code) const {
    std::string why = logPath_.empty() ? "" : LastLine(logPath_);
    if (why.empty()) why = code < 0 ? "ffmpeg was killed" : "ffmpeg exited with code " + std::to_string(code);
    return "cannot record " + Quoted(path_) + ": ffmpeg: " + Quoted(why);
  }

  bool Failed(std::string& error, const std::string& why) {
    error = why;
    Abandon();
    return false;
  }

  void ClosePipe() {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
  }

  // Stops an unfinished encoder and removes every temporary.
  void Abandon() {
    ClosePipe();
    EndEncoder();
    out_.Abandon();
    if (!logPath_.empty()) ::unlink(logPath_.c_str());
    logPath_.clear();
    if (logFd_ >= 0) ::close(logFd_);
    logFd_ = -1;
  }

  std::string path_;
  double fps_;
  Look look_;
  BreakCheck breakPending_;
  Format format_;
  SafeFile out_;
  std::string logPath_, error_;
  int pipe_ = -1, logFd_ = -1;
  pid_t pid_ = -1;
  bool started_ = false, finished_ = false;
  uint64_t firstUs_ = 0, index_ = 0;
  int64_t pendingSlot_ = 0;
  std::array<uint8_t, platform::kScreenBytes> pixels_{};
  std::array<uint8_t, 768> dac_{};
  std::array<uint8_t, kRgbBytes> rgb_{};
  // A look other than sharp: its renderer and one frame drawn.
  std::unique_ptr<look::LookRenderer> lookRenderer_;
  std::vector<uint32_t> lookPixels_;
};

}  // namespace

bool FfmpegAvailable() {
  std::stringstream dirs(PathVariable());
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (IsExecutableFile((dir.empty() ? "." : dir) + "/ffmpeg")) return true;
  }
  return false;
}

std::unique_ptr<Recorder> MakeVideoRecorder(const std::string& path, double fps, Look look,
                                            std::string& error, BreakCheck breakPending) {
  return MakeGuarded(path, error, [&]() -> std::unique_ptr<Recorder> {
    auto recorder = std::make_unique<VideoRecorder>(path, fps, look, std::move(breakPending));
    if (!recorder->Open(nullptr, error)) return nullptr;
    return recorder;
  });
}

std::unique_ptr<Recorder> MakeNumberedVideoRecorder(double fps, Look look, std::string& path,
                                                    std::string& error, BreakCheck breakPending) {
  return MakeGuarded("tavorin-NNNN.mkv", error, [&]() -> std::unique_ptr<Recorder> {
    std::vector<ReservedName> names;
    if (!ReserveNumberedNames(".", "tavorin", {".mkv"}, names, error)) return nullptr;
    path = names[0].Path();
    auto recorder = std::make_unique<VideoRecorder>(path, fps, look, std::move(breakPending));
    if (!recorder->Open(&names[0], error)) return nullptr;
    return recorder;
  });
}

}  // namespace host
