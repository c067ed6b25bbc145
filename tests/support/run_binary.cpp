// Child-process runner for the end-to-end tests.
#include "support/run_binary.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs the program under test as a child process with chosen arguments, environment, descriptors
// and working directory, and returns how it ended and what it printed. Run builds the argument and
// environment arrays, spawns the child, sends any requested signals, waits, and then reads the
// capture files back. Those captures sit in the working directory under fixed names, so runs
// sharing a directory must not overlap. The other functions find the binary and sources, make
// temporary directories and inspect the results.
extern char** environ;

namespace testing_support {

// The environment variable wins over the compiled-in path, and an empty value counts as unset. The
// last resort is a bare name, which the spawn call looks up on PATH.
std::string BinaryPath() {
  const char* p = std::getenv("TAVORIN_BINARY");
  if (p && *p) return p;
#ifdef TAVORIN_BINARY_PATH
  return TAVORIN_BINARY_PATH;
#else
  return "tavorin";
#endif
}

std::string SourceDir() {
  const char* p = std::getenv("TAVORIN_SOURCE_DIR");
  if (p && *p) return p;
#ifdef TAVORIN_SOURCE_PATH
  return TAVORIN_SOURCE_PATH;
#else
  return ".";
#endif
}

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavorin-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy. The
  // directory is left behind for the caller to remove.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return buf.data();
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

RunResult Run(const RunRequest& request) {
  std::string dir = request.workDir.empty() ? MakeTempDir() : request.workDir;
  std::string outPath = request.stdoutPath.empty() ? dir + "/.stdout" : request.stdoutPath;
  std::string errPath = dir + "/.stderr";

  // With runAs set, the wrapper command becomes argv[0] and the binary its argument, followed by
  // the request's own arguments.
  std::vector<std::string> argStore = request.runAs;
  argStore.push_back(BinaryPath());
  argStore.insert(argStore.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of argStore, which must not change from here until the
  // spawn.
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  // getenv takes the first of two equal names, so a given one replaces ours.
  // A NAME alone unsets it.
  auto given = [&request](const std::string& entry) {
    // Without an equals sign the whole entry is the name, so both A=1 and A match an inherited
    // A=0.
    std::string name = entry.substr(0, entry.find('='));
    for (const auto& e : request.env) {
      if (e.substr(0, e.find('=')) == name) return true;
    }
    return false;
  };
  for (char** e = environ; *e; ++e) {
    if (!given(*e)) envStore.emplace_back(*e);
  }
  // A bare NAME has already kept the inherited entry out and is not added here, which leaves it
  // unset.
  for (const auto& e : request.env) {
    if (e.find('=') != std::string::npos) envStore.push_back(e);
  }
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (request.closeStdin) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else {
    // Reading from /dev/null ends at once, so the child cannot wait on the test's own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (request.closeStdout) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else if (request.stdoutFd >= 0) {
    // The child gets a duplicate; the caller's descriptor stays open here and is the caller's to
    // close.
    posix_spawn_file_actions_adddup2(&actions, request.stdoutFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (request.closeStderr) {
    posix_spawn_file_actions_addclose(&actions, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // Actions run in the order added. Changing directory last lets relative capture paths resolve
  // against the test's directory, not the child's.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argStore[0]);

  // The child has not been waited for yet, so its pid cannot have been reused even if it has
  // already exited.
  if (request.signalAfterMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(request.signalAfterMs));
    kill(pid, request.signal);
    for (int sig : request.thenSignals) kill(pid, sig);
  }
  int status = 0;
  if (request.killAfterMs > 0) {
    // The limit starts after the signal delay: with 200 and 5000 ms, the kill comes about 5200 ms
    // after the start.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.killAfterMs);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait ends, and the result normally shows SIGKILL as
        // termSignal.
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  } else {
    waitpid(pid, &status, 0);
  }
  RunResult r;
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.termSignal = WTERMSIG(status);
  // Read only when this run captured to the file; otherwise a capture left by an earlier run in
  // the same directory could be returned.
  if (request.stdoutPath.empty() && !request.closeStdout && request.stdoutFd < 0) r.out = ReadFile(outPath);
  if (!request.closeStderr) r.err = ReadFile(errPath);
  return r;
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  std::error_code error;
  // With the error code argument a missing directory gives an empty range instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    std::string name = entry.path().filename().string();
    if (name != ".stdout" && name != ".stderr") names.insert(std::move(name));
  }
  return names;
}

bool OnPath(const std::string& program) {
  // The shell's own lookup decides, so a shell builtin counts as found too.
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  // If the pipe cannot be opened the result is empty. The command's exit status is dropped, so a
  // failing command shows only through its output.
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace testing_support
