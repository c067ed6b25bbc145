// Fuzzes the --keys parser: any text must give keys or an error text, never
// a crash, and every key it accepts must name a frame in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<host::ScriptedKey> keys;
  std::string error = host::ParseKeyList(text, keys);
  if (error.empty()) {
    if (keys.empty()) std::abort();  // an accepted list has keys
    for (const auto& k : keys) {
      if (k.frame > 1'000'000'000'000ULL) std::abort();
    }
  }
  return 0;
}
