// Output targets: what a path names, followed through its symlinks, and the
// temporaries written beside files. POSIX only; nothing here writes a target.
#include "host/recorders/output_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "host/message_text.h"

namespace host {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path walk
constexpr int kMaxAttempts = 100;
// The tags of the temporaries recorders leave while they work.
constexpr const char* kTemporaryTags[] = {"tmp", "probe", "video", "audio"};

std::string IdentityOf(const struct stat& st) {
  return "inode:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The node path finally names after its symlinks (which need not exist).
// Followed by hand rather than by realpath() so that a dangling link leads
// to the file it promises.
std::string FollowLinks(const std::string& path, std::string& followed) {
  std::string at = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return std::strerror(errno);
      followed = at;
      return "";
    }
    if (!S_ISLNK(st.st_mode)) {
      followed = at;
      return "";
    }
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t n = ::readlink(at.c_str(), buffer.data(), buffer.size() - 1);
    if (n < 0) return std::strerror(errno);
    std::string link(buffer.data(), static_cast<std::size_t>(n));
    at = link[0] == '/' ? link : DirectoryOf(at) + "/" + link;
  }
  return std::strerror(ELOOP);
}

// Why no new file can be made in dir ("" when one can). Probed by making
// one, which also holds for root and for read-only mounts.
std::string NoNewFileIn(const std::string& file) {
  const std::string dir = DirectoryOf(file);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    return errno == ENOENT ? "directory " + Quoted(dir) + " does not exist"
                           : Quoted(dir) + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return Quoted(dir) + " is not a directory";
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string probe = TemporaryNameBeside(file, "probe", attempt);
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      return "";
    }
    if (errno != EEXIST) return "cannot write in " + Quoted(dir) + ": " + std::strerror(errno);
  }
  return "cannot write in " + Quoted(dir) + ": " + std::strerror(EEXIST);
}

std::string KindRefusal(mode_t mode) {
  const char* what = S_ISDIR(mode)    ? "is a directory"
                     : S_ISBLK(mode)  ? "is a block device"
                     : S_ISSOCK(mode) ? "is a socket"
                                      : "is not a file";
  if (S_ISDIR(mode)) return what;
  return std::string(what) + "; an output goes to a file, a FIFO or a character device";
}

// The PID in a temporary's name ".NAME.TAG-PID" or ".NAME.TAG-PID-N"; 0 when
// the name is not one of ours.
long TemporaryPid(const std::string& name) {
  if (name.size() < 4 || name[0] != '.') return 0;
  for (const char* tag : kTemporaryTags) {
    const std::string marker = std::string(".") + tag + "-";
    std::size_t at = name.rfind(marker);
    if (at == std::string::npos || at == 0) continue;
    std::size_t digits = at + marker.size();
    std::size_t end = digits;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    if (end == digits || end - digits > 9) continue;
    if (end != name.size()) {
      // An attempt number after the PID, nothing else.
      if (name[end] != '-' || end + 1 == name.size()) continue;
      bool number = true;
      for (std::size_t i = end + 1; i < name.size(); ++i) number = number && name[i] >= '0' && name[i] <= '9';
      if (!number) continue;
    }
    return std::strtol(name.c_str() + digits, nullptr, 10);
  }
  return 0;
}

// A killed process whose parent has not reaped it yet still has its PID,
// but it writes nothing any more.
bool Zombie(long pid) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (stat == nullptr) return false;
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  // "PID (COMMAND) STATE ...": the command may hold anything, the state
  // follows its last parenthesis.
  const char* close = read ? std::strrchr(line, ')') : nullptr;
  return close != nullptr && close[1] == ' ' && close[2] == 'Z';
}

bool Alive(long pid) {
  if (pid == ::getpid()) return true;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  return !Zombie(pid);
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

std::string PipeIdentity(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) ? IdentityOf(st) : "";
}

bool NamesStream(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

std::string ExamineTarget(const std::string& path, OutputTarget& target) {
  if (path.empty()) return "names no file";
  if (BaseNameOf(path).empty()) return "names a directory, not a file";
  target = {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
      if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return std::string("is not writable: ") + std::strerror(errno);
      }
      target.kind = TargetKind::kStream;
      target.writePath = path;
      target.identity = IdentityOf(st);
      return "";
    }
    if (!S_ISREG(st.st_mode)) return KindRefusal(st.st_mode);
    std::string file;
    if (std::string why = FollowLinks(path, file); !why.empty()) return why;
    struct stat node {};
    // A name the kernel resolves another way (a deleted file behind
    // /proc/self/fd) is not replaced on a guess.
    if (::lstat(file.c_str(), &node) != 0 || node.st_dev != st.st_dev || node.st_ino != st.st_ino) {
      return "cannot tell which file it names";
    }
    if ((st.st_mode & 0222) == 0) return "is read-only";
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
      return std::string("is not writable: ") + std::strerror(errno);
    }
    if (std::string why = NoNewFileIn(file); !why.empty()) return why;
    target.kind = TargetKind::kFile;
    target.writePath = file;
    target.mode = st.st_mode & 0777;
    target.uid = st.st_uid;
    target.gid = st.st_gid;
    target.identity = IdentityOf(st);
    return "";
  }
  if (errno != ENOENT && errno != ENOTDIR) return std::strerror(errno);
  std::string file;
  if (std::string why = FollowLinks(path, file); !why.empty()) return why;
  if (std::string why = NoNewFileIn(file); !why.empty()) return why;
  target.kind = TargetKind::kNewFile;
  target.writePath = file;
  std::string dir = DirectoryOf(file);
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    dir = real;
    std::free(real);
  }
  target.identity = "path:" + dir + "/" + BaseNameOf(file);
  return "";
}

void SweepStaleTemporaries(const std::string& dir) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  std::string key = dir;
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    key = real;
    std::free(real);
  }
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(key).second) return;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> removed;
  while (dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    const long pid = TemporaryPid(name);
    if (pid <= 0 || Alive(pid)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(::dirfd(d), name.c_str(), 0) == 0) removed.push_back(name);
  }
  ::closedir(d);
  if (removed.empty()) return;
  std::string names;
  for (const std::string& name : removed) names += (names.empty() ? "" : ", ") + Quoted(name);
  std::fprintf(stderr, "tavorin: removed %zu temporary file%s left in %s by a run that was killed: %s\n",
               removed.size(), removed.size() == 1 ? "" : "s", Quoted(dir).c_str(), names.c_str());
}

}  // namespace host
