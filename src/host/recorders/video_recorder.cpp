// Video recordings (.mkv, .mp4, .webm) through the ffmpeg program: raw rgb24
// frames on a pipe, timed on the machine's clock, the speaker muxed in by a
// second pass. No codec of our own and never a shell.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/recorders/recorders.h"
#include "host/recorders/safe_file.h"

extern char** environ;

namespace host {

namespace {

constexpr std::size_t kRgbBytes = platform::kScreenBytes * 3;

struct Format {
  const char* muxer;
  std::vector<std::string> video;  // encoder arguments
  std::vector<std::string> audio;
};

// .mkv is the lossless archive (FFV1, FLAC); .mp4 and .webm are for players,
// so they take 4:2:0, the chroma every player can show.
bool FormatFor(const std::string& path, Format& format) {
  std::size_t dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".mkv") {
    // Slices let FFV1 use several cores (about 1.7 times the speed).
    format = {
        "matroska", {"-c:v", "ffv1", "-level", "3", "-slices", "16", "-threads", "8"}, {"-c:a", "flac"}};
  } else if (ext == ".mp4") {
    format = {
        "mp4",
        {"-c:v", "libx264", "-preset", "veryfast", "-crf", "14", "-tune", "animation", "-pix_fmt", "yuv420p"},
        {"-c:a", "aac", "-b:a", "128k"}};
  } else if (ext == ".webm") {
    format = {"webm",
              {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-threads",
               "8", "-crf", "20", "-b:v", "0", "-pix_fmt", "yuv420p"},
              {"-c:a", "libopus", "-b:a", "96k"}};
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
bool Spawn(const std::vector<std::string>& args, int stdinFd, int logFd, pid_t& pid, std::string& error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (stdinFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (logFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, s);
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

// The exit status of pid, or -1 when it died of a signal.
int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class VideoRecorder : public Recorder {
 public:
  VideoRecorder(const std::string& path, double fps, bool withSound)
      : path_(path), fps_(fps), withSound_(withSound) {}
  ~VideoRecorder() override { Abandon(); }

  bool Open(std::string& error) {
    if (!FormatFor(path_, format_)) {
      error = path_ + ": not a video format (use .mp4, .mkv or .webm)";
      return false;
    }
    if (!ReserveTemporary(path_, "tmp", outputTemp_, error)) return Failed(error);
    if (withSound_) {
      if (!ReserveTemporary(path_, "video", videoTemp_, error)) return Failed(error);
      if (!ReserveTemporary(path_, "audio", audioPath_, error)) return Failed(error);
      audio_ = MakeWavRecorder(audioPath_, error);
      if (!audio_) return Failed(error);
    }
    OpenLog();

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Failed("cannot record " + path_ + ": " + std::strerror(errno));
#ifdef F_SETPIPE_SZ
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // room for a few frames: fewer stalls
#endif
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y", "-f",
                                     "rawvideo", "-pixel_format", "rgb24", "-video_size", "320x200",
                                     "-framerate", Decimal(Rate()), "-i", "pipe:0",
                                     // Pixels 5 wide to 6 tall: players show the 4:3 picture.
                                     "-vf", "setsar=5/6"};
    args.insert(args.end(), format_.video.begin(), format_.video.end());
    if (!withSound_ && std::string(format_.muxer) == "mp4")
      args.insert(args.end(), {"-movflags", "+faststart"});
    args.insert(args.end(), {"-an", "-f", format_.muxer, withSound_ ? videoTemp_ : outputTemp_});
    bool spawned = Spawn(args, fds[0], logFd_, pid_, error);
    ::close(fds[0]);
    if (!spawned) {
      ::close(fds[1]);
      return Failed(error);
    }
    pipe_ = fds[1];
    return true;
  }

  void FrameFinished(const platform::Frame& frame) override {
    if (!error_.empty() || finished_) return;
    if (!started_) {
      started_ = true;
      firstUs_ = frame.timeUs;
      // The sound track starts with the picture, in the state the speaker had.
      if (audio_) audio_->SpeakerChanged(0, speaker_);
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

  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override {
    if (!started_) {
      speaker_ = state;
    } else if (audio_) {
      audio_->SpeakerChanged(SinceFirst(timeUs), state);
    }
  }

  std::string Finish(uint64_t endTimeUs) override {
    if (finished_) return error_;
    finished_ = true;
    if (!started_ && error_.empty())
      error_ = "nothing recorded in " + path_ + ": the program showed no frame";
    if (error_.empty()) Send(std::max<int64_t>(1, SlotOf(endTimeUs, index_ + 1) - pendingSlot_));
    ClosePipe();
    if (pid_ > 0) {
      int code = Wait(pid_);
      pid_ = -1;
      if (code != 0 && error_.empty()) error_ = EncoderError(code);
    }
    if (audio_) {
      std::string why = audio_->Finish(SinceFirst(endTimeUs));
      audio_.reset();
      if (!why.empty() && error_.empty()) error_ = why;
    }
    if (error_.empty() && withSound_) Mux();
    if (error_.empty() && ::rename(outputTemp_.c_str(), path_.c_str()) != 0)
      error_ = WriteError(path_, errno);
    if (error_.empty()) outputTemp_.clear();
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

  // The held frame as rgb24, count times.
  void Send(int64_t count) {
    if (!error_.empty() || pipe_ < 0) return;
    std::array<uint8_t, 768> rgb8;
    for (std::size_t i = 0; i < rgb8.size(); ++i) rgb8[i] = platform::DacTo8(dac_[i]);
    for (std::size_t i = 0; i < pixels_.size(); ++i) std::memcpy(&rgb_[i * 3], &rgb8[pixels_[i] * 3u], 3);
    for (int64_t n = 0; n < count && error_.empty(); ++n) WriteFrame();
  }

  void WriteFrame() {
    const uint8_t* data = rgb_.data();
    std::size_t left = rgb_.size();
    while (left > 0) {
      ssize_t n = ::write(pipe_, data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // EPIPE: ffmpeg has gone; its log says why.
        int err = n < 0 ? errno : EIO;
        ClosePipe();
        int code = pid_ > 0 ? Wait(pid_) : -1;
        pid_ = -1;
        error_ = code != 0 ? EncoderError(code) : WriteError(path_, err);
        return;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }

  // Second pass: the encoded video as it is, the speaker encoded for the
  // container, both from the first frame on.
  void Mux() {
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y",
                                     "-i",     videoTemp_,     "-i",       audioPath_,  "-map",  "0:v:0",
                                     "-map",   "1:a:0",        "-c:v",     "copy"};
    args.insert(args.end(), format_.audio.begin(), format_.audio.end());
    if (std::string(format_.muxer) == "mp4") args.insert(args.end(), {"-movflags", "+faststart"});
    args.insert(args.end(), {"-f", format_.muxer, outputTemp_});
    pid_t pid = -1;
    std::string error;
    if (!Spawn(args, -1, logFd_, pid, error)) {
      error_ = "cannot record " + path_ + ": " + error;
      return;
    }
    int code = Wait(pid);
    if (code != 0) error_ = EncoderError(code);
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
    return "cannot record " + path_ + ": ffmpeg: " + why;
  }

  bool Failed(const std::string& error) {
    error_ = error;
    Abandon();
    return false;
  }

  void ClosePipe() {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
  }

  // Stops an unfinished encoder and removes every temporary.
  void Abandon() {
    bool stop = pipe_ >= 0 && !finished_;
    ClosePipe();
    if (pid_ > 0) {
      if (stop) ::kill(pid_, SIGTERM);
      Wait(pid_);
      pid_ = -1;
    }
    audio_.reset();
    for (std::string* path : {&outputTemp_, &videoTemp_, &audioPath_, &logPath_}) {
      if (!path->empty()) ::unlink(path->c_str());
      path->clear();
    }
    if (logFd_ >= 0) ::close(logFd_);
    logFd_ = -1;
  }

  std::string path_;
  double fps_;
  bool withSound_;
  Format format_;
  std::string outputTemp_, videoTemp_, audioPath_, logPath_, error_;
  std::unique_ptr<Recorder> audio_;
  int pipe_ = -1, logFd_ = -1;
  pid_t pid_ = -1;
  bool started_ = false, finished_ = false;
  uint64_t firstUs_ = 0, index_ = 0;
  int64_t pendingSlot_ = 0;
  platform::SpeakerState speaker_;  // before the first frame
  std::array<uint8_t, platform::kScreenBytes> pixels_{};
  std::array<uint8_t, 768> dac_{};
  std::array<uint8_t, kRgbBytes> rgb_{};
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

std::unique_ptr<Recorder> MakeVideoRecorder(const std::string& path, double fps, bool withSound,
                                            std::string& error) {
  auto recorder = std::make_unique<VideoRecorder>(path, fps, withSound);
  if (!recorder->Open(error)) return nullptr;
  error.clear();
  return recorder;
}

}  // namespace host
