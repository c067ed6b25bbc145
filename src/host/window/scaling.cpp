// The window's geometry: default size, the letterbox rectangle and the check
// of --scale, in whole pixels. Pure arithmetic; the frontend feeds it SDL's
// sizes (the drawable's, in pixels).
#include "host/window/scaling.h"

#include <algorithm>
#include <cstdint>

namespace host::window {

namespace {

// The smallest exact 4:3 block: 5 x 6 output pixels a frame pixel.
constexpr int kExactW = 1600;
constexpr int kExactH = 1200;

// The 4:3 width of n rows a frame row, to the nearest pixel: 800 n / 3.
int FourThirdsWidth(int n) { return static_cast<int>((1600 * int64_t{n} + 3) / 6); }

Rect Centred(int w, int h, int pw, int ph) { return {(w - pw) / 2, (h - ph) / 2, pw, ph}; }

}  // namespace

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
  if (integer && aspect) {
    // Pixels all alike where the screen has room for them; below 1200 rows
    // no exact 4:3 block fits (4 x 5 would be 4 % too narrow), so the rows
    // stay alike and the columns take the rounding.
    if (const int n = std::min(w / kExactW, h / kExactH); n >= 1)
      return Centred(w, h, kExactW * n, kExactH * n);
    int n = h / 200;
    while (n >= 1 && FourThirdsWidth(n) > w) --n;
    if (n >= 1) return Centred(w, h, FourThirdsWidth(n), 200 * n);
  } else if (integer) {
    if (const int n = std::min(w / 320, h / 200); n >= 1) return Centred(w, h, 320 * n, 200 * n);
  }
  const Size base = BaseSize(aspect);
  int pw = 0, ph = 0;
  if (static_cast<int64_t>(w) * base.h <= static_cast<int64_t>(h) * base.w) {
    // Width-bound: full width, height rounded to the nearest pixel.
    pw = w;
    ph = static_cast<int>((static_cast<int64_t>(w) * base.h * 2 + base.w) / (2 * base.w));
  } else {
    ph = h;
    pw = static_cast<int>((static_cast<int64_t>(h) * base.w * 2 + base.h) / (2 * base.h));
  }
  pw = std::clamp(pw, 1, w);
  ph = std::clamp(ph, 1, h);
  return Centred(w, h, pw, ph);
}

Size UsableDrawable(const WindowSizes& sizes) {
  Size usable = sizes.drawable.w > 0 && sizes.drawable.h > 0 ? sizes.drawable : sizes.points;
  if (sizes.server && sizes.server->w > 0 && sizes.server->h > 0) {
    usable.w = std::min(usable.w, sizes.server->w);
    usable.h = std::min(usable.h, sizes.server->h);
  }
  return {std::max(usable.w, 0), std::max(usable.h, 0)};
}

std::string ScaleRefusal(int scale, bool aspect, int screenW, int screenH) {
  if (scale <= 0 || screenW <= 0 || screenH <= 0) return {};
  const Size base = BaseSize(aspect);
  const Size window{base.w * scale, base.h * scale};
  if (window.w <= screenW && window.h <= screenH) return {};
  std::string line = "--scale " + std::to_string(scale) + " makes a " + std::to_string(window.w) + " x " +
                     std::to_string(window.h) + " window, larger than the " + std::to_string(screenW) +
                     " x " + std::to_string(screenH) + " screen";
  if (const int largest = std::min(screenW / base.w, screenH / base.h); largest >= 1) {
    line += " (" + std::to_string(largest) + " is the largest that fits)";
  }
  return line;
}

}  // namespace host::window
