// Standard output as the machine's text device: ANSI colours and cursor moves
// when it is a terminal (unless NO_COLOR or TERM=dumb), plain text otherwise.
// Host write errors become DOS critical-error codes through one table.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/sinks.h"

namespace host {

// errno of a failed write to the critical-error code the program is told:
// EROFS, EACCES, EPERM -> 0 "disk write protected"; ENOSPC, EDQUOT, EFBIG,
// EPIPE -> 10 "write fault"; EBADF, ENXIO, ENODEV -> 2 "drive not ready";
// anything else (EIO ...) -> 12 "general failure".
uint8_t CriticalCodeForErrno(int error);

class StdoutText : public platform::TextSink {
 public:
  // ansi: colours and cursor moves are written as escape sequences.
  StdoutText(int fd, bool ansi);

  platform::WriteResult Write(std::string_view bytes) override;
  void SetAttribute(uint8_t attribute) override;
  void MoveCursor(int fromColumn, int fromRow, int toColumn, int toRow) override;
  void ClearLineEnd() override;
  void ClearScreen() override;

  // While held (the terminal shows graphics on its alternate screen), text is
  // kept and written at Release, so it lands on the normal screen.
  void Hold();
  void Release();
  // Everything that writes to this fd (the terminal's frames) takes this lock.
  std::mutex& OutputMutex() { return mutex_; }
  // Colours back to the terminal's own (at exit).
  void ResetColours();
  bool Ansi() const { return ansi_; }
  // Whether the last line written ended with a line end (for a clean prompt).
  bool AtLineStart() const { return atLineStart_; }

 private:
  platform::WriteResult WriteRaw(std::string_view bytes);
  int fd_;
  bool ansi_;
  bool held_ = false;
  bool atLineStart_ = true;
  bool coloured_ = false;
  std::string heldText_;
  std::mutex mutex_;
};

// Whether stdout should get ANSI sequences: a terminal, NO_COLOR unset,
// TERM not dumb.
bool StdoutWantsAnsi(int fd);

}  // namespace host
