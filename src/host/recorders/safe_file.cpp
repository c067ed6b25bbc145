// Output files that appear complete or not at all: a temporary beside the
// target, renamed or linked into place. POSIX only; no knowledge of formats.
#include "host/recorders/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;
constexpr int kMaxAttempts = 100;

bool WriteAll(int fd, const uint8_t* data, std::size_t size, int& err) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) {
      err = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TemporaryNameBeside(const std::string& target, const std::string& tag, int attempt) {
  std::size_t slash = target.find_last_of('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = "." + BaseNameOf(target) + "." + tag + "-" + std::to_string(::getpid());
  if (attempt > 0) name += "-" + std::to_string(attempt);
  return dir + name;
}

std::string WriteError(const std::string& target, int errnoValue) {
  return "cannot write " + target + ": " + std::strerror(errnoValue);
}

namespace {

// An exclusive create, so a temporary is never one somebody else holds.
int CreateTemporary(const std::string& target, const std::string& tag, std::string& path, int& err) {
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    path = TemporaryNameBeside(target, tag, attempt);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      err = errno;
      return -1;
    }
  }
  err = EEXIST;
  return -1;
}

}  // namespace

bool ReserveTemporary(const std::string& target, const std::string& tag, std::string& path,
                      std::string& error) {
  int err = 0;
  int fd = CreateTemporary(target, tag, path, err);
  if (fd < 0) {
    error = WriteError(target, err);
    return false;
  }
  ::close(fd);
  return true;
}

SafeFile::~SafeFile() { Abandon(); }

bool SafeFile::Open(const std::string& target, std::string& error) {
  Abandon();
  target_ = target;
  error_.clear();
  size_ = 0;
  closed_ = false;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = WriteError(target, EISDIR);
    return false;
  }
  int err = 0;
  fd_ = CreateTemporary(target, "tmp", temp_, err);
  if (fd_ < 0) {
    temp_.clear();
    error = WriteError(target, err);
    return false;
  }
  buffer_.reserve(kBufferBytes);
  return true;
}

void SafeFile::Fail(int errnoValue) {
  if (error_.empty()) error_ = WriteError(target_, errnoValue);
}

bool SafeFile::Flush() {
  if (Failed() || fd_ < 0) return false;
  int err = 0;
  bool ok = WriteAll(fd_, buffer_.data(), buffer_.size(), err);
  buffer_.clear();
  if (!ok) Fail(err);
  return ok;
}

bool SafeFile::Write(const void* data, std::size_t size) {
  if (Failed() || fd_ < 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_ += size;
  if (buffer_.size() + size > kBufferBytes) {
    if (!Flush()) return false;
    if (size >= kBufferBytes) {
      int err = 0;
      if (!WriteAll(fd_, bytes, size, err)) {
        Fail(err);
        return false;
      }
      return true;
    }
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool SafeFile::WriteAt(uint64_t offset, const void* data, std::size_t size) {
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
  if (fd_ < 0 && error_.empty()) error_ = "cannot write " + target_ + ": the file was never opened";
  bool ok = Flush();
  // A delayed write error (a full disk, a quota) shows here, not at write().
  if (ok && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    Fail(errno);
    ok = false;
  }
  if (fd_ >= 0 && ::close(fd_) != 0 && ok && errno != EINTR) {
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
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    error = WriteError(target_, errno);
    Abandon();
    return false;
  }
  temp_.clear();
  closed_ = false;
  return true;
}

bool SafeFile::CommitNew(const std::string& name, bool& taken, std::string& error) {
  taken = false;
  if (!CloseForCommit(error)) return false;
  if (::link(temp_.c_str(), name.c_str()) != 0) {
    int err = errno;
    if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS) {
      // No hard links here (FAT, some network mounts): claim the name with
      // an exclusive create, then rename over our own claim.
      int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      err = fd < 0 ? errno : 0;
      if (fd >= 0) {
        ::close(fd);
        if (::rename(temp_.c_str(), name.c_str()) == 0) {
          temp_.clear();
          closed_ = false;
          return true;
        }
        err = errno;
        ::unlink(name.c_str());
      }
    }
    if (err == EEXIST) {
      taken = true;
    } else {
      error = WriteError(name, err);
      Abandon();
    }
    return false;
  }
  ::unlink(temp_.c_str());
  temp_.clear();
  closed_ = false;
  return true;
}

void SafeFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  closed_ = false;
  buffer_.clear();
}

}  // namespace host
