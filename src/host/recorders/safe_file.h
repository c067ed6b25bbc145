// Output files that appear complete or not at all: a file is written under a
// temporary name beside it and renamed into place when finished (keeping the
// permission bits and owner of the file it replaces); a stream (a FIFO, a
// character device) is written directly, waiting for room with poll() so that
// a break or a reader that stopped reading ends the wait.
// Not a general file class: write-only, buffered, one target per file.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/recorders/output_target.h"
#include "host/recorders/recorders.h"
#include "host/recorders/reserved_name.h"

namespace host {

// How long a write to a pipe, a FIFO or a device waits for its reader to take
// anything, and how long once a break is pending.
constexpr std::chrono::milliseconds kStallLimit{10'000};
constexpr std::chrono::milliseconds kBreakGrace{2'000};

enum class WriteEnd { kWritten, kFailed, kStalled, kBroken };

// Writes size bytes to a non-blocking descriptor, waiting for room with
// poll(). Ends early when the reader has taken nothing for stallLimit, or for
// breakGrace while breakPending says a break is pending. err is the errno of
// kFailed.
WriteEnd WriteWaiting(int fd, const void* data, std::size_t size, const BreakCheck& breakPending, int& err,
                      std::chrono::milliseconds stallLimit = kStallLimit,
                      std::chrono::milliseconds breakGrace = kBreakGrace);
// The reason of a write that did not end in kWritten, after "cannot write X: ".
std::string WriteEndReason(WriteEnd end, int err);

// "cannot write 'TARGET': <reason of errno>".
std::string WriteError(const std::string& target, int errnoValue);

class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile();  // an unfinished file is abandoned
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Any target ExamineTarget accepts. A FIFO no process reads yet is waited
  // for (up to kStallLimit, or until a break).
  bool Open(const std::string& target, std::string& error, BreakCheck breakPending = {});
  // A name reserved by ReserveNumberedNames: Commit publishes into it.
  bool Open(ReservedName name, std::string& error);

  // Buffered; once a write fails every later one fails too and Error() says why.
  bool Write(const void* data, std::size_t size);
  // Overwrites bytes already written (a header's sizes); a stream cannot.
  bool WriteAt(uint64_t offset, const void* data, std::size_t size);
  bool IsStream() const { return stream_; }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  uint64_t Size() const { return size_; }
  // The path as given (for a reserved name, where it was published).
  const std::string& Target() const { return path_; }
  // Where the bytes go until Commit: the temporary, or the stream's path.
  const std::string& TemporaryPath() const { return temp_; }
  // For another process to write into instead (ffmpeg): the stream's
  // descriptor in blocking mode; -1 for a file.
  int StreamForChild();

  // Flushes, syncs and moves the file into place; closes a stream.
  bool Commit(std::string& error);
  // Removes the temporary (a stream keeps what it was given).
  void Abandon();

 private:
  bool OpenTemporary(const std::string& file, std::string& error);
  bool Flush();
  bool WriteOut(const uint8_t* data, std::size_t size);
  bool CloseForCommit(std::string& error);
  void Fail(int errnoValue);

  int fd_ = -1;
  bool stream_ = false;
  bool closed_ = false;  // data complete, temporary still on disk
  OutputTarget target_;
  ReservedName reserved_;
  BreakCheck breakPending_;
  std::string path_, temp_, error_;
  std::vector<uint8_t> buffer_;
  uint64_t size_ = 0;
};

}  // namespace host
