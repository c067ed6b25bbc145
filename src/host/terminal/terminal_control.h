// The terminal's modes and screens, and giving them back on every way out:
// raw input, the alternate screen for graphics, the signal handlers that
// restore them after a crash. Knows nothing of frames or keys.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace host {

// Writes all of bytes: retries after EINTR and short writes, waits while the
// descriptor is non-blocking and full. False on an error.
bool WriteAll(int fd, std::string_view bytes);

// What the terminal needs for graphics and what gives it back.
inline constexpr std::string_view kEnterGraphics = "\x1b[?1049h\x1b[?25l\x1b[?7l";
inline constexpr std::string_view kLeaveGraphics = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// The kitty terminal keeps images apart from the text: they are deleted too.
inline constexpr std::string_view kKittyDeleteImages = "\x1b_Ga=d,d=A,q=2\x1b\\";

// Signals the frontend acts on at its next turn; each sets a flag and wakes
// the loop through wakeFd.
struct TerminalSignals {
  std::atomic<bool> resized{false};
  std::atomic<bool> suspend{false};    // SIGTSTP from outside
  std::atomic<bool> continued{false};  // SIGCONT
};

// One terminal at a time: the signal handlers reach it through file state.
class TerminalControl {
 public:
  // Saves the settings of inFd (a terminal) for the way back.
  bool Open(int inFd, int outFd, std::string& why);
  // Restores everything and removes the handlers.
  void Close();

  // Raw keys: no echo, no line editing, no signals from keys, no flow
  // control; output processing stays on so the program's "\n" starts a line.
  bool SetRaw();
  void SetCooked();
  bool Raw() const;

  // The caller holds the output lock.
  void EnterGraphics(bool kitty);
  void LeaveGraphics();
  bool InGraphics() const;

  // Crash handlers (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), std::terminate,
  // atexit; SIGTSTP, SIGCONT and SIGWINCH set flags and write to wakeFd.
  // lineStart tells whether the text written so far ended with a line end.
  void InstallHandlers(int wakeFd, TerminalSignals* signals, bool (*lineStart)());
  void RemoveHandlers();

  // Everything back as it was: graphics screen left, cooked mode, a fresh
  // line. Idempotent; uses only write and tcsetattr, so a signal handler may call it.
  static void RestoreNow();

  // Stops the process the way Ctrl+Z does and returns once it is continued;
  // the caller gives the terminal back first and takes it again after.
  void SuspendSelf();
  // Whether this process group owns the terminal (not after `bg`).
  bool Foreground() const;
};

}  // namespace host
