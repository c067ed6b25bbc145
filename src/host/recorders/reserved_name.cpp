// Reserved names: an empty placeholder made with O_EXCL when the name is
// chosen, traded for the finished file by a move that never replaces.
#include "host/recorders/reserved_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/message_text.h"
#include "host/recorders/output_target.h"

namespace host {

namespace {

constexpr int kMaxNumber = 999'999;
constexpr int kMaxRetries = 100;

// Joins only: ".." and symlinks stay as given, and when getcwd() fails the relative dir comes back
// unchanged.
std::string Absolute(const std::string& dir) {
  if (!dir.empty() && dir[0] == '/') return dir;
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return dir;
  std::string base = cwd;
  std::free(cwd);
  if (dir.empty() || dir == ".") return base;
  return (base == "/" ? "" : base) + "/" + dir;
}

// from -> to, failing with EEXIST rather than replacing anything at to.
int MoveNoReplace(const std::string& from, const std::string& to) {
  // The kernel checks and moves in one step, so a file that appears at to just beforehand is still
  // not overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  return errno;
}

}  // namespace

// Pads to four digits and grows beyond them: 7 gives "-0007", 12345 gives "-12345".
std::string NumberedName(const std::string& stem, int number, const std::string& suffix) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", number);
  return stem + "-" + digits + suffix;
}

ReservedName::ReservedName(ReservedName&& other) noexcept { *this = std::move(other); }

ReservedName& ReservedName::operator=(ReservedName&& other) noexcept {
  if (this != &other) {
    // Has to come before path_ is overwritten, or the placeholder held so far would stay behind on
    // disk.
    Release();
    dir_ = std::move(other.dir_);
    stem_ = std::move(other.stem_);
    suffix_ = std::move(other.suffix_);
    path_ = std::move(other.path_);
    dev_ = other.dev_;
    ino_ = other.ino_;
    held_ = other.held_;
    // One object at a time owns a placeholder; otherwise other's destructor would unlink the file
    // that now belongs here.
    other.held_ = false;
  }
  return *this;
}

ReservedName::~ReservedName() { Release(); }

// The name alone proves nothing, so device and inode must match those recorded at creation.
// lstat() keeps a symlink put there from being followed, and a file that has gained content no
// longer counts as a placeholder.
bool ReservedName::StillOurs() const {
  struct stat st {};
  return ::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev_ && st.st_ino == ino_ &&
         st.st_size == 0;
}

void ReservedName::Release() {
  if (held_ && StillOurs()) ::unlink(path_.c_str());
  held_ = false;
}

// Moves finished to path_, choosing a new number whenever another file takes the name between
// Release() and the move. After success held_ is false, so the destructor leaves the published
// file alone. On failure finished stays under its own name.
bool ReservedName::Publish(const std::string& finished, std::string& error) {
  for (int retry = 0; retry < kMaxRetries; ++retry) {
    // Only our own placeholder makes way; anything else in its place stays.
    Release();
    int err = MoveNoReplace(finished, path_);
    if (err == 0) return true;
    if (err != EEXIST) {
      error = "cannot write " + Quoted(path_) + ": " + std::strerror(err);
      return false;
    }
    // Copied because the assignment below replaces path_, and the message needs both names.
    const std::string taken = path_;
    std::vector<ReservedName> next;
    if (!ReserveNumberedNames(dir_, stem_, {suffix_}, next, error)) return false;
    *this = std::move(next[0]);
    std::fprintf(stderr, "tavorin: %s was taken by another program meanwhile; the file is %s\n",
                 Quoted(taken).c_str(), Quoted(path_).c_str());
  }
  error = "cannot write " + Quoted(path_) + ": every name tried was taken meanwhile";
  return false;
}

// Takes the lowest number whose names are free for every suffix. With ".png" and "-scaled.png", an
// existing "-0001-scaled.png" gives up the new "-0001.png" and moves on to 0002. On failure names
// is untouched.
bool ReserveNumberedNames(const std::string& dir, const std::string& stem,
                          const std::vector<std::string>& suffixes, std::vector<ReservedName>& names,
                          std::string& error) {
  const std::string base = Absolute(dir);
  SweepStaleTemporaries(base);
  for (int number = 1; number <= kMaxNumber; ++number) {
    std::vector<ReservedName> held;
    bool free = true;
    for (const std::string& suffix : suffixes) {
      ReservedName name;
      name.dir_ = base;
      name.stem_ = stem;
      name.suffix_ = suffix;
      name.path_ = (base == "/" ? "" : base) + "/" + NumberedName(stem, number, suffix);
      // Creating the file is itself the test for a free name: O_EXCL lets only one process
      // succeed, and even a dangling symlink counts as taken.
      int fd = ::open(name.path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (fd < 0) {
        if (errno != EEXIST) {
          error = "cannot write " + Quoted(name.path_) + ": " + std::strerror(errno);
          return false;
        }
        free = false;
        break;  // what is held so far is given back as `held` goes
      }
      struct stat st {};
      ::fstat(fd, &st);
      ::close(fd);
      name.dev_ = st.st_dev;
      name.ino_ = st.st_ino;
      name.held_ = true;
      // The move passes the claim on, so name's destructor at the end of this pass removes
      // nothing.
      held.push_back(std::move(name));
    }
    if (free) {
      names = std::move(held);
      return true;
    }
  }
  error = "cannot choose a name in " + Quoted(base) + ": every one up to " +
          Quoted(NumberedName(stem, kMaxNumber, suffixes.empty() ? "" : suffixes[0])) + " is taken";
  return false;
}

}  // namespace host
