// Fuzzes the whole command line: the input is split at NUL bytes into an
// argument vector; parsing must end in options or exit code 0 or 2.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"tavorin"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(current);
  if (args.size() > 64) return 0;
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  host::ParseResult r = host::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (!r.options && r.exitCode != 0 && r.exitCode != 2) std::abort();
  if (r.options && r.exitCode != 0) std::abort();
  return 0;
}
