// Output files that appear complete or not at all: written under a temporary
// name beside the target and renamed (or linked) into place when finished.
// Not a general file class: write-only, buffered, one target per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// "dir/.name.tmp-PID" beside target (with "-N" when taken); tag goes before
// the PID so one target can have several temporaries (".name.audio-PID").
std::string TemporaryNameBeside(const std::string& target, const std::string& tag, int attempt);
// Creates an empty temporary beside target, never one that exists; its path.
bool ReserveTemporary(const std::string& target, const std::string& tag, std::string& path,
                      std::string& error);
// "cannot write TARGET: <reason of errno>".
std::string WriteError(const std::string& target, int errnoValue);
// The directory part of a path ("." when it has none) and the name part.
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile();  // an unfinished file is abandoned
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  bool Open(const std::string& target, std::string& error);
  // Buffered; once a write fails every later one fails too and Error() says why.
  bool Write(const void* data, std::size_t size);
  // Overwrites bytes already written (a header's sizes).
  bool WriteAt(uint64_t offset, const void* data, std::size_t size);
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  uint64_t Size() const { return size_; }
  const std::string& Target() const { return target_; }
  const std::string& TemporaryPath() const { return temp_; }

  // Flushes, syncs and renames over the target.
  bool Commit(std::string& error);
  // Publishes under name only if nothing is there (a hard link, so a race
  // cannot overwrite either). taken tells a name in use from a failure.
  bool CommitNew(const std::string& name, bool& taken, std::string& error);
  // Removes the temporary.
  void Abandon();

 private:
  bool Flush();
  bool CloseForCommit(std::string& error);
  void Fail(int errnoValue);

  int fd_ = -1;
  bool closed_ = false;  // data complete, temporary still on disk
  std::string target_, temp_, error_;
  std::vector<uint8_t> buffer_;
  uint64_t size_ = 0;
};

}  // namespace host
