// The end-to-end harness: processes, Xvfb, window captures through xwd,
// PNG reading through libpng, and a close request through libX11
// (loaded at run time, so the test binary needs no X library to link).
#include "xvfb_harness.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace wintest {

// An image with no pixels counts as all black, so ShowsGraphics rejects an Image that was never
// filled.
bool Image::AllBlack() const {
  for (uint8_t v : rgb) {
    if (v != 0) return false;
  }
  return true;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry is skipped, although a shell would read it as the current directory.
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string MakeTempDir() {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal. Failure yields "", which SetUp asserts against.
  char name[] = "/tmp/tavorin-window-XXXXXX";
  const char* made = mkdtemp(name);
  return made != nullptr ? made : "";
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// SIGTERM rather than SIGKILL lets the server remove its lock file and socket, and the wait leaves
// no zombie behind.
Xvfb::~Xvfb() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool Xvfb::Start(int width, int height, std::string& why) {
  int fds[2];
  if (pipe(fds) != 0) {
    why = "pipe failed";
    return false;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The write end has no close-on-exec flag, so it survives execlp under the same number, which is
  // what -displayfd is given.
  const std::string fd = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its copy of the write end: if Xvfb exits early or cannot be run, read
  // then sees end of file at once instead of waiting out the poll.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    why = "fork failed";
    return false;
  }
  // The server writes its display number once it is ready for clients.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 15 s limit applies to each byte, not to the whole start. A newline, end of file or a
  // timeout ends the loop.
  while (poll(&p, 1, 15000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  // pid_ stays set here, so the destructor still ends and reaps a server that never reported a
  // number.
  if (number.empty()) {
    why = "Xvfb did not start";
    return false;
  }
  display_ = ":" + number;
  return true;
}

// display_ keeps its value, so Display() goes on naming the dead server and the fixture does not
// start another. Resetting pid_ stops the destructor from signalling a process already reaped.
void Xvfb::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

Child::~Child() {
  // Once code_ is set the child has been reaped and its pid may belong to another process, so it
  // must not be signalled.
  if (pid_ > 0 && !code_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool Child::Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                  const std::string& dir, const ChildPlaces& places) {
  // True means only that the fork worked. Later failures show up as exit codes from Poll: 126 when
  // the working directory cannot be entered, 127 when the program cannot be run.
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    const std::string outPath = places.stdoutPath.empty() ? dir + "/stdout.txt" : places.stdoutPath;
    // Both output files are opened before chdir, so a relative dir is resolved against the
    // parent's working directory.
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir((places.cwd.empty() ? dir : places.cwd).c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    dup2(in, STDIN_FILENO);
    for (const auto& [name, value] : env) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    // execvp needs a null-terminated array of pointers. They point into argv's strings, which live
    // on in the forked copy until the exec.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return true;
}

std::optional<int> Child::Poll() {
  // A child can be reaped only once, so its result is kept and returned by later calls.
  if (code_ || pid_ <= 0) return code_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // An exit with 3 gives 3; a death by SIGKILL (9) gives 128 + 9 = 137.
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return code_;
}

void Child::Signal(int signal) {
  // Polling first reaps a child that has just ended, so the signal cannot reach a reused pid.
  if (pid_ > 0 && !Poll()) kill(pid_, signal);
}

std::optional<int> Child::Wait(int timeoutMs) {
  // Only the sleeps are counted, so the real wait can run a little longer than timeoutMs. The poll
  // after the loop catches an exit during the last sleep.
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (Poll()) return code_;
    SleepMs(20);
  }
  if (Poll()) return code_;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return std::nullopt;
}

std::string Shell(const std::string& display, const std::string& command, int* status) {
  // A tool that hangs (ImageMagick's import did, with several servers at
  // once) must not block a test for ever.
  const std::string full = "DISPLAY='" + display + "' timeout -s KILL 15 " + command;
  FILE* p = popen(full.c_str(), "r");
  if (p == nullptr) return "";
  std::string out;
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int s = pclose(p);
  // This is the raw wait status from pclose, not an exit code: an exit with 1 arrives as 256.
  if (status != nullptr) *status = s;
  return out;
}

unsigned long FindWindow(const std::string& display, const std::string& title) {
  // xdotool treats the title as a regular expression, and the single quotes around it mean it must
  // not contain one itself.
  const std::string out = Shell(display, "xdotool search --name '" + title + "' 2>/dev/null");
  // xdotool prints one decimal id a line. strtoul stops at the first newline, so the first match
  // wins, and empty output gives 0.
  return std::strtoul(out.c_str(), nullptr, 10);
}

std::string WindowName(const std::string& display, unsigned long window) {
  std::string name = Shell(display, "xdotool getwindowname " + std::to_string(window) + " 2>/dev/null");
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

namespace {

uint32_t Big32(const std::string& d, std::size_t at) {
  // Each char passes through uint8_t first; where char is signed, 0x80 would otherwise widen to
  // 0xFFFFFF80 and spoil the higher bytes.
  return static_cast<uint32_t>(static_cast<uint8_t>(d[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 8 | static_cast<uint8_t>(d[at + 3]);
}

int Shift(uint32_t mask) {
  int shift = 0;
  // A mask of 0x00FF0000 gives 16. The test for zero keeps an empty mask from looping for ever.
  while (mask != 0 && (mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

// xwd writes the window as an XWD file: a header of big-endian 32-bit fields,
// the colour map, then the pixels as the server keeps them (32 bits a pixel
// on a 24-bit screen). ImageMagick's import hung now and then when several
// servers ran at once; xwd is plain Xlib.
bool CaptureWindow(const std::string& display, unsigned long window, Image& out) {
  const std::string d = Shell(display, "xwd -silent -id " + std::to_string(window) + " 2>/dev/null");
  // The fields read below end at byte 79, so this check covers every Big32 call.
  if (d.size() < 100) return false;
  const uint32_t headerSize = Big32(d, 0);
  const uint32_t version = Big32(d, 4);
  const uint32_t format = Big32(d, 8);  // 2: ZPixmap
  const uint32_t width = Big32(d, 16), height = Big32(d, 20);
  const uint32_t byteOrder = Big32(d, 28);  // 0: least significant byte first
  const uint32_t bitsPerPixel = Big32(d, 44), bytesPerLine = Big32(d, 48);
  const uint32_t redMask = Big32(d, 56), greenMask = Big32(d, 60), blueMask = Big32(d, 64);
  const uint32_t colours = Big32(d, 76);
  if (version != 7 || format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 10000 ||
      height > 10000) {
    return false;
  }
  // A colour map entry takes 12 bytes: a 107-byte header with 256 entries puts the first pixel at
  // 107 + 3072 = 3179.
  const std::size_t data = static_cast<std::size_t>(headerSize) + static_cast<std::size_t>(colours) * 12;
  if (d.size() < data + static_cast<std::size_t>(bytesPerLine) * height) return false;
  // out is touched only after all checks pass, so a failed capture leaves the earlier image
  // intact.
  out.w = static_cast<int>(width);
  out.h = static_cast<int>(height);
  out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are stepped by bytesPerLine, not width * 4, since a row may be padded.
      const std::size_t at = data + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
      const auto* b = reinterpret_cast<const uint8_t*>(d.data() + at);
      // With byteOrder 0 the bytes 33 22 11 00 become 0x00112233, and a red mask of 0xFF0000 then
      // yields 0x11.
      const uint32_t v = byteOrder == 0 ? (b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24)
                                        : (static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
      uint8_t* o = &out.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      o[0] = static_cast<uint8_t>((v & redMask) >> Shift(redMask));
      o[1] = static_cast<uint8_t>((v & greenMask) >> Shift(greenMask));
      o[2] = static_cast<uint8_t>((v & blueMask) >> Shift(blueMask));
    }
  }
  return true;
}

bool ReadPngRgb(const std::string& path, Image& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  out.w = static_cast<int>(image.width);
  out.h = static_cast<int>(image.height);
  out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 means tightly packed rows, as Image::At expects. If decoding fails, out has
  // already been resized, so its content counts only when the result is true.
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  return true;
}

bool RequestClose(const std::string& display, unsigned long window, std::string& why) {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) {
    why = "libX11 cannot be loaded";
    return false;
  }
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto intern = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
  auto send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
  auto closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
  bool ok = false;
  if (open && intern && send && flush && closeDisplay) {
    if (Display* d = open(display.c_str())) {
      XEvent event;
      std::memset(&event, 0, sizeof event);
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      // False makes the server create the atom if it does not exist yet, rather than return None.
      event.xclient.message_type = intern(d, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(intern(d, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      // With an empty event mask the event goes to the client that created the window, so no
      // window manager has to run. Success does not mean that the program has acted on it.
      ok = send(d, window, False, NoEventMask, &event) != 0;
      // XSendEvent only queues the request; the flush pushes it to the server.
      flush(d);
      closeDisplay(d);
    } else {
      why = "cannot open display " + display;
    }
  } else {
    why = "libX11 lacks a function";
  }
  // The function pointers die with the library, so the display must be closed before this.
  dlclose(x11);
  return ok;
}

double MatchFraction(const Image& window, const Image& frame, const Placement& r) {
  if (frame.w != 320 || frame.h != 200 || window.w <= 0 || window.h <= 0 || r.w <= 0 || r.h <= 0) return 0.0;
  std::size_t good = 0;
  // The bars count too: with a 640 x 400 placement in a 640 x 480 window, black bars alone score
  // 51200 / 307200, about 0.17.
  const std::size_t total = static_cast<std::size_t>(window.w) * window.h;
  for (int y = 0; y < window.h; ++y) {
    for (int x = 0; x < window.w; ++x) {
      const uint8_t* p = window.At(x, y);
      const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      if (!inside) {
        good += (p[0] | p[1] | p[2]) == 0 ? 1 : 0;
        continue;
      }
      // The frame pixels this window pixel covers: one or two a side.
      const int sx0 = (x - r.x) * 320 / r.w;
      // At r.w = 800, offset 2 gives 640 / 800 = 0 and 959 / 800 = 1, so either column may match.
      // The - 1 keeps an exact edge out: at 640, offset 1 gives 639 / 640 = 0.
      const int sx1 = std::min(319, ((x - r.x + 1) * 320 - 1) / r.w);
      const int sy0 = (y - r.y) * 200 / r.h;
      const int sy1 = std::min(199, ((y - r.y + 1) * 200 - 1) / r.h);
      bool match = false;
      for (int sy = sy0; sy <= sy1 && !match; ++sy) {
        for (int sx = sx0; sx <= sx1 && !match; ++sx) match = std::memcmp(p, frame.At(sx, sy), 3) == 0;
      }
      good += match ? 1 : 0;
    }
  }
  return static_cast<double>(good) / static_cast<double>(total);
}

bool OnlyTextColours(const Image& image) {
  // 0, 2Ah, 15h, 3Fh of the DAC shown as 8 bits.
  auto level = [](uint8_t v) { return v == 0x00 || v == 0xAA || v == 0x55 || v == 0xFF; };
  for (std::size_t i = 0; i < image.rgb.size(); ++i) {
    if (!level(image.rgb[i])) return false;
  }
  // A black image passes this test as well, which is why ShowsGraphics also asks AllBlack; an
  // empty one does not.
  return !image.rgb.empty();
}

}  // namespace wintest
