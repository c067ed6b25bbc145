// The window's colour table and its nearest-neighbour scaler: the sharp
// look's, for a mode 13h frame, so that the window and every other picture of
// the frame are drawn by the same code.
#include "host/window/picture.h"

#include "host/frame_convert.h"
#include "host/look/look.h"
#include "platform/sinks.h"

namespace host::window {

ColourTable ArgbTable(const uint8_t* dac6) { return ArgbColoursOf(dac6); }

void ScaleNearest(const uint8_t* indices, const ColourTable& colours, uint32_t* dst, int pitchPixels, int w,
                  int h) {
  look::ScaleNearest(indices, platform::kScreenWidth, platform::kScreenHeight, colours.data(), dst,
                     pitchPixels, w, h);
}

}  // namespace host::window
