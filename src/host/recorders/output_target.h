// What an output path names, decided before anything is written: a file
// (new or existing, reached through symlinks) that is written beside and
// renamed into place, or a stream (a FIFO, a character device, a terminal)
// that is written directly. No other kind of node is ever written.
#pragma once

#include <sys/types.h>

#include <string>

namespace host {

enum class TargetKind { kNewFile, kFile, kStream };

struct OutputTarget {
  TargetKind kind = TargetKind::kNewFile;
  // Where the bytes go: a file's real place with every symlink followed (the
  // temporary goes beside it), or the path as given for a stream, so that
  // /dev/stdout reaches what it stands for.
  std::string writePath;
  // An existing file's permission bits and owner, which its new content keeps.
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  // Equal for two paths that name one file: its device and inode, or the
  // resolved path of a file yet to be made.
  std::string identity;
};

// Why path cannot take an output, or "" with target filled. A file must be
// writable for this user and have a write bit (a read-only file is left as
// it is, even for root), and its directory must take a new file; a stream
// must be writable. Directories, block devices and sockets are refused.
std::string ExamineTarget(const std::string& path, OutputTarget& target);

// The identity of the pipe or FIFO an open descriptor writes to ("" when it
// is anything else or closed).
std::string PipeIdentity(int fd);

// Whether path names a FIFO or a character device (through its symlinks).
bool NamesStream(const std::string& path);

// "dir/.name.TAG-PID" beside target (with "-N" after the first attempt).
std::string TemporaryNameBeside(const std::string& target, const std::string& tag, int attempt);
// Removes the temporaries that runs no longer alive (killed, so never able to
// clean up) left in dir, once a process for each directory, and says so on
// standard error.
void SweepStaleTemporaries(const std::string& dir);

// The directory part of a path ("." when it has none) and the name part.
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

}  // namespace host
