// Output files that appear complete or not at all, and streams written with
// waits a break can end. POSIX only; no knowledge of formats.
#include "host/recorders/safe_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "host/message_text.h"

namespace host {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kBufferBytes = 256 * 1024;
constexpr int kMaxAttempts = 100;
constexpr int kPollMs = 20;
// errno values of our own for the waits, told apart by WriteEndReason.
constexpr int kNoReader = -1;
// Both codes are negative and a real errno is positive, so they can share the err parameter
// without being mistaken for a system error.
constexpr int kBrokenWait = -2;

bool WriteAll(int fd, const uint8_t* data, std::size_t size, int& err) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    // A zero return sets no errno, so EIO stands in; retrying instead could loop without end.
    if (n == 0) {
      err = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// An exclusive create, so a temporary is never one somebody else holds.
int CreateTemporary(const std::string& target, const std::string& tag, std::string& path, int& err) {
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    path = TemporaryNameBeside(target, tag, attempt);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    // Only a name already taken is worth another attempt; a missing directory or a refused
    // permission would fail the same way for each name.
    if (errno != EEXIST) {
      err = errno;
      return -1;
    }
  }
  err = EEXIST;
  return -1;
}

// A FIFO's open for writing fails until some process reads it; that reader
// is waited for as a reader's stall would be.
int OpenStream(const std::string& path, const BreakCheck& breakPending, int& err) {
  const auto start = SteadyClock::now();
  for (;;) {
    // There is no O_CREAT, so a stream that has vanished is reported and not replaced by a regular
    // file. O_NONBLOCK makes a FIFO without a reader fail with ENXIO at once, where a plain open
    // would hang beyond the reach of the break check.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    struct stat st {};
    // The order matters: stat can overwrite errno, so it runs only once open is known to have
    // failed with ENXIO. A device can give ENXIO too, and only a FIFO is worth waiting for.
    if (errno != ENXIO || ::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
      err = errno;
      return -1;
    }
    if (breakPending && breakPending()) {
      err = kBrokenWait;
      return -1;
    }
    if (SteadyClock::now() - start >= kStallLimit) {
      err = kNoReader;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

}  // namespace

WriteEnd WriteWaiting(int fd, const void* data, std::size_t size, const BreakCheck& breakPending, int& err,
                      std::chrono::milliseconds stallLimit, std::chrono::milliseconds breakGrace) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  auto lastTaken = SteadyClock::now();
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      // The clock restarts with each byte taken, so the limits measure silence and not the length
      // of the whole write: a reader taking a little every 9 s never reaches the 10 s default.
      lastTaken = SteadyClock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      err = errno;
      return WriteEnd::kFailed;
    }
    const auto waited = SteadyClock::now() - lastTaken;
    if (waited >= stallLimit) return WriteEnd::kStalled;
    // A reader that is merely slow keeps taking data, and the break waits
    // for it; one that took nothing for a while is given up at once.
    if (waited >= breakGrace && breakPending && breakPending()) return WriteEnd::kBroken;
    // The result of poll is ignored because the next write tells the same story. The short timeout
    // brings the loop back to the two checks above even when no room appears: with the defaults, a
    // break raised after 1 s of silence ends the write at about 2 s, one raised after 5 s within
    // about 20 ms.
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, kPollMs);
  }
  return WriteEnd::kWritten;
}

std::string WriteEndReason(WriteEnd end, int err) {
  const auto seconds = [](std::chrono::milliseconds ms) { return std::to_string(ms.count() / 1000) + " s"; };
  switch (end) {
    case WriteEnd::kStalled:
      return "its reader took nothing for " + seconds(kStallLimit);
    case WriteEnd::kBroken:
      return "its reader took nothing, and the run was broken";
    case WriteEnd::kFailed:
      // Our own codes must be caught before strerror, which knows only real errno values.
      if (err == kNoReader) return "no process opened it for reading in " + seconds(kStallLimit);
      if (err == kBrokenWait) return "the run was broken while it waited for a reader";
      return std::strerror(err);
    case WriteEnd::kWritten:
      break;
  }
  return "";
}

std::string WriteError(const std::string& target, int errnoValue) {
  return "cannot write " + Quoted(target) + ": " + WriteEndReason(WriteEnd::kFailed, errnoValue);
}

SafeFile::~SafeFile() { Abandon(); }

bool SafeFile::Open(const std::string& target, std::string& error, BreakCheck breakPending) {
  // Whatever an earlier Open left unfinished is dropped first, so one object can serve several
  // targets in turn.
  Abandon();
  path_ = target;
  error_.clear();
  size_ = 0;
  breakPending_ = std::move(breakPending);
  if (std::string why = ExamineTarget(target, target_); !why.empty()) {
    error = "cannot write " + Quoted(target) + ": " + why;
    return false;
  }
  if (target_.kind != TargetKind::kStream) return OpenTemporary(target_.writePath, error);
  int err = 0;
  fd_ = OpenStream(target_.writePath, breakPending_, err);
  if (fd_ < 0) {
    error = WriteError(target, err);
    return false;
  }
  stream_ = true;
  // For a stream temp_ is the real path and not a temporary, so code that unlinks temp_ must first
  // rule out stream_.
  temp_ = target_.writePath;
  buffer_.reserve(kBufferBytes);
  return true;
}

bool SafeFile::Open(ReservedName name, std::string& error) {
  Abandon();
  // The path is copied before the move below empties name.
  path_ = name.Path();
  error_.clear();
  size_ = 0;
  target_ = {};
  reserved_ = std::move(name);
  return OpenTemporary(path_, error);
}

bool SafeFile::OpenTemporary(const std::string& file, std::string& error) {
  SweepStaleTemporaries(DirectoryOf(file));
  int err = 0;
  fd_ = CreateTemporary(file, "tmp", temp_, err);
  if (fd_ < 0) {
    temp_.clear();
    error = WriteError(path_, err);
    // Without a temporary nothing can be published, so a reserved number is given back at once;
    // for a plain target no name is held.
    reserved_.Release();
    return false;
  }
  buffer_.reserve(kBufferBytes);
  return true;
}

// O_NONBLOCK belongs to the open file and is shared with a child, which would otherwise meet
// EAGAIN when the pipe is full. The descriptor still has O_CLOEXEC, so as it stands it does not
// survive an exec.
int SafeFile::StreamForChild() {
  if (!stream_ || fd_ < 0) return -1;
  int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  return fd_;
}

void SafeFile::Fail(int errnoValue) {
  // The first failure is kept, since later ones are usually its consequences.
  if (error_.empty()) error_ = WriteError(path_, errnoValue);
}

bool SafeFile::WriteOut(const uint8_t* data, std::size_t size) {
  int err = 0;
  if (!stream_) {
    if (WriteAll(fd_, data, size, err)) return true;
    Fail(err);
    return false;
  }
  WriteEnd end = WriteWaiting(fd_, data, size, breakPending_, err);
  if (end == WriteEnd::kWritten) return true;
  if (error_.empty()) error_ = "cannot write " + Quoted(path_) + ": " + WriteEndReason(end, err);
  return false;
}

bool SafeFile::Flush() {
  if (Failed() || fd_ < 0) return false;
  bool ok = WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool SafeFile::Write(const void* data, std::size_t size) {
  if (Failed() || fd_ < 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_ += size;
  // Older bytes go out first, which keeps the order. With 200 KiB buffered, a 100 KiB block
  // flushes the 200 and is then buffered itself; a 300 KiB block is written directly after the
  // flush. A block that fills the buffer exactly stays in it.
  if (buffer_.size() + size > kBufferBytes) {
    if (!Flush()) return false;
    if (size >= kBufferBytes) return WriteOut(bytes, size);
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool SafeFile::WriteAt(uint64_t offset, const void* data, std::size_t size) {
  if (stream_) {
    Fail(ESPIPE);
    return false;
  }
  // The bytes to overwrite may still be in the buffer, and a later flush would put them elsewhere
  // than pwrite expects. pwrite leaves the file position alone, so the next Write still appends,
  // and size_ does not change.
  if (!Flush()) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? errno : EIO);
      return false;
    }
    bytes += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SafeFile::CloseForCommit(std::string& error) {
  if (closed_) return true;
  // Setting error_ here makes the Flush below fail, so a file never opened takes the same way out
  // as a failed write.
  if (fd_ < 0 && error_.empty()) error_ = "cannot write " + Quoted(path_) + ": the file was never opened";
  bool ok = Flush();
  if (ok && !stream_ && target_.kind == TargetKind::kFile) {
    // The new content keeps the old file's permissions and, where we may
    // give it, its owner.
    if (::fchmod(fd_, target_.mode) != 0) {
      Fail(errno);
      ok = false;
    }
    struct stat st {};
    // Ownership is best effort: a refused change, usual without privileges, falls back to the
    // group alone and does not fail the commit.
    if (ok && ::fstat(fd_, &st) == 0 && (st.st_uid != target_.uid || st.st_gid != target_.gid)) {
      if (::fchown(fd_, target_.uid, target_.gid) != 0)
        (void)::fchown(fd_, static_cast<uid_t>(-1), target_.gid);
    }
  }
  // A delayed write error (a full disk, a quota) shows here, not at write().
  if (ok && !stream_ && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    Fail(errno);
    ok = false;
  }
  // close comes before the test of ok, so the descriptor is released after an earlier failure too;
  // that earlier error is the one reported.
  if (fd_ >= 0 && ::close(fd_) != 0 && ok && errno != EINTR && !stream_) {
    Fail(errno);
    ok = false;
  }
  fd_ = -1;
  if (!ok) {
    error = error_;
    Abandon();
    return false;
  }
  closed_ = true;
  return true;
}

bool SafeFile::Commit(std::string& error) {
  if (!CloseForCommit(error)) return false;
  // From here on the temporary is either moved into place or removed, so the closed state ends
  // whatever the outcome.
  closed_ = false;
  if (stream_) {
    stream_ = false;
    temp_.clear();
    return true;
  }
  if (reserved_.Held()) {
    if (!reserved_.Publish(temp_, error)) {
      ::unlink(temp_.c_str());
      temp_.clear();
      return false;
    }
    // Publish may have moved on to another number, so the path is read again for Target().
    path_ = reserved_.Path();
    reserved_ = ReservedName();
  } else if (::rename(temp_.c_str(), target_.writePath.c_str()) != 0) {
    error = WriteError(path_, errno);
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  return true;
}

// Can be called repeatedly and after Commit, which leaves fd_ at -1 and temp_ empty, so the
// destructor does not touch a finished file. error_ is kept, so Error() still gives the reason.
void SafeFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // stream_ must still hold its old value here, or a FIFO or device would be unlinked; it is reset
  // only afterwards.
  if (!temp_.empty() && !stream_) ::unlink(temp_.c_str());
  temp_.clear();
  stream_ = false;
  closed_ = false;
  buffer_.clear();
  reserved_.Release();
}

}  // namespace host
