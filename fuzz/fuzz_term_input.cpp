// Fuzzes the terminal's input decoder: bytes fed in arbitrary slices must
// decode without a crash, and a timeout always empties what is pending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/terminal/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  host::TerminalInputDecoder decoder;
  std::vector<host::DecodedKey> out;
  // The first byte chooses the slice length, so splits are explored too.
  size_t slice = (data[0] % 7) + 1;
  for (size_t i = 1; i < size; i += slice) {
    size_t n = size - i < slice ? size - i : slice;
    decoder.Feed(data + i, n, out);
  }
  decoder.Timeout(out);
  if (decoder.Pending()) std::abort();
  return 0;
}
