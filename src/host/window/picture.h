// The window's picture from one present to the next: what was last drawn
// into the window's pixels, so that the sharp look draws again only the
// output pixels whose source pixels changed (about a third of a frame of the
// animation, a cursor cell of a blinking text screen). Anything else (a new
// DAC, size, look or target, the crt look, whose light spreads) is drawn
// whole through the look. Either way the pixels are the look's own.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/look/look.h"
#include "host/window/scaling.h"

namespace host::window {

struct DrawResult {
  look::Look drawn = look::Look::kSharp;  // sharp where crt does not fit
  Rect changed;                           // in the target; w == 0: nothing was written
};

class PictureUpdater {
 public:
  // Draws picture into target in look. The target must still hold what the
  // last Draw left there, unless Forget was called since.
  DrawResult Draw(const look::Picture& picture, look::Look look, const look::Target& target);
  // The target's pixels are no longer what was drawn (a new surface, a
  // resize): the next Draw draws everything.
  void Forget() { valid_ = false; }

 private:
  void Remember(const look::Picture& picture, const look::Target& target);
  bool FewChanges(const look::Picture& picture) const;
  Rect DrawChanges(const look::Picture& picture, const look::Target& target);

  look::LookRenderer renderer_;
  bool valid_ = false;
  // What the target shows: the picture's indices and DAC in the sharp look.
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> indices_;
  std::array<uint8_t, 768> dac_{};
  look::Target target_;
  std::array<uint32_t, 256> colours_{};
  std::vector<uint16_t> column_;  // source column under each output column
  std::vector<int> firstColumn_;  // first output column of each source column, and the width
  std::vector<int> firstRow_;     // first output row of each source row, and the height
  std::vector<uint32_t> row_;     // the output row being converted
};

}  // namespace host::window
