// The window's geometry: default size and the letterbox rectangle, in whole
// pixels. Pure arithmetic; the frontend feeds it SDL's sizes.
#include "host/window/scaling.h"

#include <algorithm>
#include <cstdint>

namespace host::window {

Size BaseSize(bool aspect) { return {320, aspect ? 240 : 200}; }

Size DefaultWindowSize(int usableW, int usableH, int scale, bool aspect) {
  const Size base = BaseSize(aspect);
  int n = scale;
  if (n <= 0) {
    // 90% of the desktop, in integers: no floating-point rounding decides
    // whether a multiple fits.
    const int64_t fitW = static_cast<int64_t>(std::max(usableW, 0)) * 9 / (10 * base.w);
    const int64_t fitH = static_cast<int64_t>(std::max(usableH, 0)) * 9 / (10 * base.h);
    n = static_cast<int>(std::max<int64_t>(1, std::min(fitW, fitH)));
  }
  return {base.w * n, base.h * n};
}

Rect PictureRect(int w, int h, bool aspect, bool integer) {
  if (w <= 0 || h <= 0) return {};
  const Size base = BaseSize(aspect);
  int pw = 0, ph = 0;
  const int n = std::min(w / base.w, h / base.h);
  if (integer && n >= 1) {
    pw = base.w * n;
    ph = base.h * n;
  } else if (static_cast<int64_t>(w) * base.h <= static_cast<int64_t>(h) * base.w) {
    // Width-bound: full width, height rounded to the nearest pixel.
    pw = w;
    ph = static_cast<int>((static_cast<int64_t>(w) * base.h * 2 + base.w) / (2 * base.w));
  } else {
    ph = h;
    pw = static_cast<int>((static_cast<int64_t>(h) * base.w * 2 + base.h) / (2 * base.h));
  }
  pw = std::clamp(pw, 1, w);
  ph = std::clamp(ph, 1, h);
  return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

}  // namespace host::window
