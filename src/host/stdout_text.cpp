// Standard output as the text device. On a terminal the console's colours and
// cursor moves become ANSI sequences; elsewhere only the text is written.
#include "host/stdout_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

uint8_t CriticalCodeForErrno(int error) {
  switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
      return 0;  // "disk write protected"
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EPIPE:
      return 10;  // "write fault"
    case EBADF:
    case ENXIO:
    case ENODEV:
      return 2;  // "drive not ready"
    default:
      return 12;  // "general failure"
  }
}

bool StdoutWantsAnsi(int fd) {
  if (!isatty(fd)) return false;
  const char* noColor = std::getenv("NO_COLOR");
  if (noColor != nullptr && noColor[0] != '\0') return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0' || std::strcmp(term, "dumb") == 0) return false;
  return true;
}

StdoutText::StdoutText(int fd, bool ansi) : fd_(fd), ansi_(ansi) {}

platform::WriteResult StdoutText::WriteRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return {false, CriticalCodeForErrno(errno)};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

platform::WriteResult StdoutText::Write(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (!bytes.empty()) atLineStart_ = bytes.back() == '\n';
  if (held_) {
    heldText_.append(bytes);
    return {};
  }
  return WriteRaw(bytes);
}

void StdoutText::SetAttribute(uint8_t attribute) {
  if (!ansi_) return;
  std::string sgr;
  if (attribute == 0x07) {
    sgr = "\x1b[0m";  // the console's default: the terminal's own colours
  } else {
    // The console numbers colours blue-green-red; ANSI red-green-blue.
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int fg = attribute & 15;
    int bg = (attribute >> 4) & 7;
    sgr = "\x1b[0;" + std::to_string((fg >= 8 ? 90 : 30) + kAnsi[fg & 7]) + ";" +
          std::to_string(40 + kAnsi[bg]);
    if (attribute & 0x80) sgr += ";5";
    sgr += "m";
  }
  std::lock_guard lock(mutex_);
  coloured_ = attribute != 0x07;
  if (held_) {
    heldText_ += sgr;
  } else {
    WriteRaw(sgr);
  }
}

void StdoutText::MoveCursor(int fromColumn, int fromRow, int toColumn, int toRow) {
  if (!ansi_) return;
  std::string seq;
  if (toRow < fromRow) seq += "\x1b[" + std::to_string(fromRow - toRow) + "A";
  if (toRow > fromRow) seq += "\x1b[" + std::to_string(toRow - fromRow) + "B";
  if (toColumn != fromColumn || seq.empty()) seq += "\x1b[" + std::to_string(toColumn) + "G";
  std::lock_guard lock(mutex_);
  if (held_) {
    heldText_ += seq;
  } else {
    WriteRaw(seq);
  }
}

void StdoutText::ClearLineEnd() {
  if (!ansi_) return;
  std::lock_guard lock(mutex_);
  if (held_) {
    heldText_ += "\x1b[K";
  } else {
    WriteRaw("\x1b[K");
  }
}

void StdoutText::ClearScreen() {
  if (!ansi_) return;
  std::lock_guard lock(mutex_);
  if (held_) {
    heldText_ += "\x1b[2J\x1b[H";
  } else {
    WriteRaw("\x1b[2J\x1b[H");
  }
}

void StdoutText::Hold() { held_ = true; }

void StdoutText::Release() {
  held_ = false;
  if (!heldText_.empty()) {
    WriteRaw(heldText_);
    heldText_.clear();
  }
}

void StdoutText::ResetColours() {
  std::lock_guard lock(mutex_);
  if (!ansi_ || !coloured_) return;
  coloured_ = false;
  // While held, the reset follows the held text, which may set colours of
  // its own; written now it would land on the graphics screen before them.
  if (held_) {
    heldText_ += "\x1b[0m";
  } else {
    WriteRaw("\x1b[0m");
  }
}

}  // namespace host
