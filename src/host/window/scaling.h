// The window's geometry as plain arithmetic: the default window size, the
// letterboxed rectangle the 320 x 200 picture is drawn into, and whether a
// --scale fits the screen. No SDL here, so every case can be checked without
// a display.
#pragma once

#include <optional>
#include <string>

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

// Where the picture goes in a drawable of w x h pixels: centred, as large as
// fits, black bars elsewhere. integer, with the 4:3 shape: each frame pixel
// an exact 5 x 6 block (1600 x 1200, or a whole multiple) where that fits;
// otherwise every frame row the same whole number of rows, as many as fit,
// and the width 4:3 of the height to the nearest pixel. integer with square
// pixels: whole multiples of 320 x 200. When not even one frame row a row
// fits, the plain fit rather than a cropped picture.
Rect PictureRect(int w, int h, bool aspect, bool integer);

// What SDL and the display server say of a window's size.
struct WindowSizes {
  Size points;                 // SDL_GetWindowSize: the window in the desktop's units
  Size drawable;               // the renderer's output or the window surface, in pixels
  std::optional<Size> server;  // the window as the display server has it, where it can say (X11)
};

// The pixels the picture is laid out in: the drawable, in pixels, never the
// window's points (a high-DPI screen has more of them), cut to the window the
// server really has: without a window manager a fullscreen request changes
// only SDL's idea of the size. The points only when no drawable is known.
Size UsableDrawable(const WindowSizes& sizes);

// The one line that refuses --scale N when its window would be larger than a
// screen of screenW x screenH, naming the largest that fits; empty when it
// fits or the screen's size is not known (0).
std::string ScaleRefusal(int scale, bool aspect, int screenW, int screenH);

}  // namespace host::window
