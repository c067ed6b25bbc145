// The least a window of the picture's size can cost: a bare SDL program that
// presents its window surface at a fixed rate, drawing all of it, part of it
// or nothing between presents, with SDL's audio open or not. Measured as the
// window is (tools/window-cpu.sh ... --floor), it says what of the window's
// figure is the display path's own and not the program's.
//   window_floor [--size WxH] [--rate HZ] [--draw none|whole|SHARE] [--audio]
// SHARE, a number from 0 to 1, draws that share of each row's 64-byte lines,
// spread along the row, as a picture updated in parts does.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct Settings {
  int w = 1280, h = 960;
  double rate = 60.0;
  double share = 1.0;  // of the surface drawn before each present
  bool audio = false;
};

bool Parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--audio") {
      s.audio = true;
    } else if (arg == "--size" && value != nullptr && std::sscanf(value, "%dx%d", &s.w, &s.h) == 2) {
      ++i;
    } else if (arg == "--rate" && value != nullptr) {
      s.rate = std::atof(value);
      ++i;
    } else if (arg == "--draw" && value != nullptr) {
      const std::string draw = value;
      s.share = draw == "none" ? 0.0 : draw == "whole" ? 1.0 : std::atof(value);
      ++i;
    } else if (arg == "--frontend" && value != nullptr) {
      ++i;  // as tavorin is started by tools/window-cpu.sh
    } else {
      std::fprintf(stderr, "window_floor: unknown argument %s\n", arg.c_str());
      return false;
    }
  }
  return s.w > 0 && s.h > 0 && s.rate > 0.0 && s.share >= 0.0 && s.share <= 1.0;
}

// Lines of 16 pixels, streamed, as the looks store theirs.
void DrawLine(uint32_t* out, uint32_t value) {
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  for (int k = 0; k < 16; k += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(out + k), v);
#else
  for (int k = 0; k < 16; ++k) out[k] = value;
#endif
}

void Draw(SDL_Surface* surface, double share, uint32_t value) {
  const int lines = surface->w / 16;
  const int drawn = static_cast<int>(lines * share + 0.5);
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
    // Spread evenly: line k is drawn when the share's count steps at it.
    for (int k = 0; k < lines; ++k) {
      if ((k + 1) * drawn / lines != k * drawn / lines) DrawLine(row + 16 * k, value);
    }
  }
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

void Silence(void*, Uint8* stream, int bytes) { std::memset(stream, 0, static_cast<std::size_t>(bytes)); }

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!Parse(argc, argv, s)) return 2;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.w, s.h, 0);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr || surface->format->BytesPerPixel != 4) {
    std::fprintf(stderr, "window_floor: no 32-bit window surface: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioDeviceID device = 0;
  if (s.audio && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Silence;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);
  }
  using Clock = std::chrono::steady_clock;
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / s.rate));
  auto next = Clock::now();
  const SDL_Rect all{0, 0, surface->w, surface->h};
  // What the drawing and the present took, on the way out.
  Clock::duration drawing{}, presenting{};
  for (uint32_t n = 0;; ++n) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) {
        if (device != 0) SDL_CloseAudioDevice(device);
        SDL_Quit();
        const auto us = [n](Clock::duration d) {
          return std::chrono::duration<double, std::micro>(d).count() / (n > 0 ? n : 1);
        };
        std::fprintf(stderr, "window_floor: %u presents, %.0f us drawing and %.0f us presenting each\n", n,
                     us(drawing), us(presenting));
        return 0;
      }
    }
    const auto t0 = Clock::now();
    if (s.share > 0.0) Draw(surface, s.share, 0xFF000000u | (n * 0x010203u));
    const auto t1 = Clock::now();
    SDL_UpdateWindowSurfaceRects(window, &all, 1);
    const auto t2 = Clock::now();
    drawing += t1 - t0;
    presenting += t2 - t1;
    next += period;
    const auto now = Clock::now();
    if (next < now) next = now;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
    std::this_thread::sleep_until(next);
  }
}
