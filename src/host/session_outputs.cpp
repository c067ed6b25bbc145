// The binary's outputs of a run: standard output as the text device, the
// recorders the options ask for and the --bench line with the peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/message_text.h"
#include "host/recorders/recorders.h"
#include "host/session.h"
#include "host/stdout_text.h"

namespace host {

namespace {

class ProcessOutputs : public SessionOutputs {
 public:
  ProcessOutputs() : text_(STDOUT_FILENO, StdoutWantsAnsi(STDOUT_FILENO)) {}

  StdoutText& Text() override { return text_; }

  void MakeRecorders(const Options& options, double fps, const std::function<bool()>& breakPending,
                     std::vector<std::unique_ptr<Recorder>>& recorders, bool& failed) override {
    std::string error;
    auto add = [&](std::unique_ptr<Recorder> r) {
      if (r) {
        recorders.push_back(std::move(r));
      } else if (!error.empty()) {
        std::fprintf(stderr, "tavorin: %s\n", error.c_str());
        error.clear();
        failed = true;
      }
    };
    if (!options.recordPath.empty()) {
      if (FileExtension(options.recordPath) == ".gif") {
        add(MakeGifRecorder(options.recordPath, fps, error, breakPending));
      } else {
        add(MakeVideoRecorder(options.recordPath, fps, options.look, error, breakPending));
      }
    }
    if (!options.shots.empty()) {
      add(MakeShotRecorder(options.shots, options.shotScaled, options.look, error, breakPending));
    }
    if (!options.wavPath.empty()) add(MakeWavRecorder(options.wavPath, error, breakPending));
  }

  void RunEnded() override { text_.ResetColours(); }

  // "tavorin: bench: ..." for the animation alone: from the first frame to
  // the last, so the title pause and the start-up are not counted.
  void PrintBench(uint64_t frames, uint64_t firstUs, uint64_t lastUs, double fps) override {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char rate[96] = "";
    if (frames >= 2 && lastUs > firstUs) {
      const double seconds = static_cast<double>(lastUs - firstUs) / 1e6;
      std::snprintf(rate, sizeof rate, " in %.3f s from the first to the last, %.1f frames/s", seconds,
                    static_cast<double>(frames - 1) / seconds);
    }
    char paced[48] = "";
    if (fps > 0) std::snprintf(paced, sizeof paced, " (paced at %g)", fps);
    std::fprintf(stderr,
                 "tavorin: bench: the animation: %llu %s%s%s, peak resident memory %.1f MB (%ld kB)\n",
                 static_cast<unsigned long long>(frames), frames == 1 ? "frame" : "frames", rate, paced,
                 static_cast<double>(usage.ru_maxrss) / 1024.0, usage.ru_maxrss);
  }

 private:
  StdoutText text_;
};

}  // namespace

std::unique_ptr<SessionOutputs> MakeProcessOutputs() { return std::make_unique<ProcessOutputs>(); }

Session::Session(const Options& options) : Session(options, MakeProcessOutputs()) {}

}  // namespace host
