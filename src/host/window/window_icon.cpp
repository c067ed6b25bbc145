// The icon's pixels and their hand-over to SDL, which turns them into the
// window system's icon property (_NET_WM_ICON on X11).
#include "host/window/window_icon.h"

namespace host::window {

namespace {

constexpr int kIconSize = 64;

const unsigned char kIconRgba[] = {
#include "host/window/window_icon_rgba.inc"
};
static_assert(sizeof kIconRgba == kIconSize * kIconSize * 4, "the icon is 64 x 64 RGBA");

}  // namespace

void SetWindowIcon(SDL_Window* window) {
  // SDL copies the pixels when it sets the icon, so the surface may borrow
  // the constant table: nothing writes through it.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned char*>(kIconRgba), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace host::window
