// The window's geometry as plain arithmetic: the default window size and the
// letterboxed rectangle the 320 x 200 picture is drawn into. No SDL here, so
// every case can be checked without a display.
#pragma once

namespace host::window {

struct Size {
  int w = 0;
  int h = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

// The picture at scale 1: 320 x 240 with the 4:3 correction (each of the 200
// rows 1.2 times as tall as a pixel is wide), 320 x 200 with square pixels.
Size BaseSize(bool aspect);

// The window asked for: scale > 0 takes that multiple of the base size;
// otherwise the largest whole multiple that fits in 90% of the usable desktop,
// at least 1.
Size DefaultWindowSize(int usableW, int usableH, int scale, bool aspect);

// Where the picture goes in a drawable of w x h: centred, as large as fits,
// black bars elsewhere. integer: only whole multiples of the base size (when
// not even 1 fits, the plain fit is used rather than cropping).
Rect PictureRect(int w, int h, bool aspect, bool integer);

}  // namespace host::window
