// Fuzzes the terminal's input decoder: bytes fed in arbitrary slices must
// decode without a crash to the same keys as fed whole, never to the zero
// word (the BIOS's Ctrl-Break), and a timeout always empties what is pending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/terminal/input_decoder.h"

namespace {

std::vector<host::DecodedKey> Decode(const uint8_t* data, size_t size, size_t slice) {
  host::TerminalInputDecoder decoder;
  std::vector<host::DecodedKey> out;
  for (size_t i = 0; i < size; i += slice) {
    size_t n = size - i < slice ? size - i : slice;
    decoder.Feed(data + i, n, out);
  }
  decoder.Timeout(out);
  if (decoder.Pending()) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the slice length, so splits are explored too.
  size_t slice = (data[0] % 7) + 1;
  std::vector<host::DecodedKey> sliced = Decode(data + 1, size - 1, slice);
  std::vector<host::DecodedKey> whole = Decode(data + 1, size - 1, size);
  // The decoder keeps no clock: where a read ends must not change the keys.
  if (sliced != whole) std::abort();
  for (const host::DecodedKey& k : whole) {
    if (k.kind == host::DecodedKey::Kind::kWord && k.word == 0) std::abort();
  }
  return 0;
}
