// Helpers for the window's end-to-end tests: a private Xvfb server, the
// binary run as a child process, window captures and PNG frames as RGB
// images, and the close request a window manager would send.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wintest {

struct Image {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> rgb;  // w * h * 3
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
  bool AllBlack() const;
};

bool OnPath(const std::string& program);

// An Xvfb of its own on a display number the server picks (-displayfd), so
// tests can run side by side.
class Xvfb {
 public:
  ~Xvfb();
  bool Start(int width, int height, std::string& why);
  const std::string& Display() const { return display_; }
  // Ends the server under its clients, as a crash would.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Where a child runs and writes, when not in dir: its working directory
// (created by the caller) and its standard output (/dev/full, say).
struct ChildPlaces {
  std::string cwd;
  std::string stdoutPath;
};

// A child process: argv[0] is run with env changes (an empty value unsets)
// in dir, its output in dir/stdout.txt and dir/stderr.txt.
class Child {
 public:
  ~Child();
  bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::string& dir, const ChildPlaces& places = {});
  // The exit code (128 + signal when killed), or nothing while it runs.
  std::optional<int> Poll();
  // Waits up to timeoutMs; kills the child if it has not ended by then.
  std::optional<int> Wait(int timeoutMs);
  bool Running() { return !Poll().has_value(); }
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  std::optional<int> code_;
};

// Runs a command (a program and its arguments, shell syntax) with DISPLAY
// set and at most 15 s to run; returns its standard output.
std::string Shell(const std::string& display, const std::string& command, int* status = nullptr);
// The id of the window whose title matches (exactly "Tavorin" unless told),
// 0 when there is none.
unsigned long FindWindow(const std::string& display, const std::string& title = "^Tavorin$");
// The window's title, "" when it has none or is gone.
std::string WindowName(const std::string& display, unsigned long window);
bool CaptureWindow(const std::string& display, unsigned long window, Image& out);
bool ReadPngRgb(const std::string& path, Image& out);
// WM_DELETE_WINDOW, as a window manager sends it when the user closes a
// window.
bool RequestClose(const std::string& display, unsigned long window, std::string& why);

// How much of a window capture shows frame (320 x 200) drawn into rect with
// nearest-neighbour scaling and black elsewhere: each pixel inside must have
// the colour of one of the frame pixels under it. 1.0 is a perfect match.
struct Placement {
  int x, y, w, h;
};
double MatchFraction(const Image& window, const Image& frame, const Placement& rect);

// Whether every pixel is one of the text modes' 16 colours, as the BIOS loads
// them into the DAC: what a text screen shows and no frame of the animation.
bool OnlyTextColours(const Image& image);

std::string ReadFile(const std::string& path);
std::string MakeTempDir();
void SleepMs(int ms);

}  // namespace wintest
