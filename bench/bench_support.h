// Shared by the benchmarks: aligned stand-alone surfaces, the machine set up
// for drawing as the main sequence leaves it, one animation frame, and the
// renderer's pixel writes per frame counted on the direct renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// 64,000 bytes on a 64-byte boundary, with room to spare on both sides.
class Surface {
 public:
  explicit Surface(uint8_t fill = 0);
  uint8_t* Pixels() { return pixels_; }

 private:
  std::vector<uint8_t> storage_;
  uint8_t* pixels_;
};

// The machine on, the runtime fresh, drawing into a cleared back buffer, the
// scene just set up; styleA chooses the style of the frames that follow.
void StartScene(bool styleA);

// One pass of the animation loop: every element moved and drawn, Flip,
// ClearTarget, the key test (an ESC given beforehand ends the loop there).
void AnimateOneFrame(bool styleA);

// The frames the renderer's writes are averaged over: ten turns of the pulse.
constexpr int kCountedFrames = 2560;

// The bytes PutPixel, HLine and VLine store in a frame of the style, averaged
// over the first kCountedFrames frames of the scene, drawn directly.
uint64_t PixelWritesPerFrame(bool styleA);

}  // namespace bench
