// Storing finished rows into the output. The output is often a window's
// memory that the X server reads after every frame: ordinary stores would
// first fetch each line back from it, streaming stores do not, which halves
// the cost of a frame. Internal to the looks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host::look {

inline void StoreRow(uint32_t* out, const uint32_t* row, int w) {
#if defined(__SSE2__)
  int x = 0;
  while (x < w && (reinterpret_cast<std::uintptr_t>(out + x) & 15) != 0) {
    out[x] = row[x];
    ++x;
  }
  for (; x + 8 <= w; x += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4));
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), v);
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + 4), u);
  }
  for (; x + 4 <= w; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), v);
  }
  for (; x < w; ++x) out[x] = row[x];
#else
  std::memcpy(out, row, static_cast<std::size_t>(w) * sizeof(uint32_t));
#endif
}

// Asks for the pages of a row that will be stored soon. A window's memory
// is in small pages that the translation buffer has lost by the next frame;
// a streaming store into such a page waits for the page walk, one page after
// the other, while walks asked for ahead overlap. Nothing is read or written.
inline void PrefetchRow(const uint32_t* out, int w) {
  if (w <= 0) return;
  const char* p = reinterpret_cast<const char*>(out);
  const char* last = p + static_cast<std::size_t>(w) * sizeof(uint32_t) - 1;
  for (; p < last; p += 4096) __builtin_prefetch(p, 1, 0);
  __builtin_prefetch(last, 1, 0);
}

// The streamed rows are in memory before anyone is told of them.
inline void StoresDone() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace host::look
