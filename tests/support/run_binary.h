// Runs the tavorin binary as a child process for end-to-end tests: standard
// output and error to files (or a given path such as /dev/full), exit status
// back, optionally a signal sent after a delay.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

// Under AddressSanitizer or ThreadSanitizer, which reserve address space of
// their own and slow threads down.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct RunResult {
  int exitCode = -1;  // -1 when killed by a signal
  int termSignal = 0;
  std::string out;  // standard output (empty when redirected elsewhere)
  std::string err;
};

// What one run of the binary asks for: its arguments and how it is run.
struct RunRequest {
  std::vector<std::string> args;
  std::string stdoutPath;    // empty: captured
  bool closeStdin = false;   // start with standard input closed
  bool closeStdout = false;  // start with standard output closed
  bool closeStderr = false;  // start with standard error closed (err stays empty)
  int stdoutFd = -1;         // >= 0: standard output is this descriptor (a pipe)
  int signalAfterMs = 0;     // > 0: send `signal` after that long
  int signal = 0;
  std::vector<int> thenSignals;    // sent one after another right after `signal`
  int killAfterMs = 0;             // > 0: SIGKILL if still running then, so a hang fails the test
  std::string workDir;             // empty: a fresh temporary directory
  std::vector<std::string> runAs;  // a command that runs the binary (setpriv ...)
  std::vector<std::string> env;    // NAME=VALUE replaces the test's own NAME; NAME unsets it
};

std::string BinaryPath();
std::string SourceDir();
// A fresh empty directory under the test temp dir.
std::string MakeTempDir();
RunResult Run(const RunRequest& request);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names in dir but the runner's own captures; none when dir is missing.
std::set<std::string> Names(const std::string& dir);
bool OnPath(const std::string& program);
// Standard output of a command line made of our own paths.
std::string CommandOutput(const std::string& command);

}  // namespace testing_support
