// The window's icon as the window system holds it: under a private Xvfb the
// binary's window carries _NET_WM_ICON, and it is data/icons/tavorin-64.png
// pixel for pixel (skipped when Xvfb, xdotool or xprop is missing).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "xvfb_harness.h"

namespace {

std::string Binary() {
  const char* b = std::getenv("TAVORIN_BINARY");
  return b != nullptr ? b : "";
}

std::string SourceDir() {
  const char* dir = std::getenv("TAVORIN_SOURCE_DIR");
  return dir != nullptr ? dir : TAVORIN_SOURCE_PATH;
}

// "_NET_WM_ICON = 64, 64, 4294967295, ..." as numbers: width, height, then
// one ARGB value a pixel.
std::vector<uint32_t> IconCardinals(const std::string& xprop) {
  std::vector<uint32_t> values;
  const std::size_t equals = xprop.find('=');
  if (equals == std::string::npos) return values;
  std::istringstream in(xprop.substr(equals + 1));
  for (std::string item; std::getline(in, item, ',');)
    values.push_back(static_cast<uint32_t>(std::stoul(item)));
  return values;
}

TEST(WindowIconXvfb, TheWindowCarriesTheBuiltInIcon) {
  if (Binary().empty()) GTEST_SKIP() << "TAVORIN_BINARY is not set";
  for (const char* tool : {"Xvfb", "xdotool", "xprop"}) {
    if (!wintest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed (tools/deps.sh test)";
  }
  wintest::Xvfb xvfb;
  std::string why;
  ASSERT_TRUE(xvfb.Start(800, 600, why)) << why;
  const std::string dir = wintest::MakeTempDir();
  wintest::Child child;
  ASSERT_TRUE(child.Start({Binary(), "--frontend", "window", "--no-sound"},
                          {{"DISPLAY", xvfb.Display()}, {"SDL_VIDEODRIVER", ""}, {"WAYLAND_DISPLAY", ""}},
                          dir));
  unsigned long window = 0;
  for (int i = 0; i < 300 && child.Running() && window == 0; ++i) {
    window = wintest::FindWindow(xvfb.Display());
    if (window == 0) wintest::SleepMs(50);
  }
  ASSERT_NE(window, 0u) << wintest::ReadFile(dir + "/stderr.txt");

  const std::vector<uint32_t> icon = IconCardinals(
      wintest::Shell(xvfb.Display(), "xprop -id " + std::to_string(window) + " -notype 32c _NET_WM_ICON"));
  wintest::Image png;
  ASSERT_TRUE(wintest::ReadPngRgb(SourceDir() + "/data/icons/tavorin-64.png", png));
  ASSERT_EQ(icon.size(), 2u + 64 * 64) << "no 64 x 64 _NET_WM_ICON";
  EXPECT_EQ(icon[0], 64u);
  EXPECT_EQ(icon[1], 64u);
  int wrong = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const uint8_t* p = png.At(x, y);
      // The icon is opaque; the property holds ARGB, alpha highest.
      const uint32_t want = 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      if (icon[2 + y * 64 + x] != want) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of the icon differ from data/icons/tavorin-64.png";

  std::string closeWhy;
  EXPECT_TRUE(wintest::RequestClose(xvfb.Display(), window, closeWhy)) << closeWhy;
  EXPECT_TRUE(child.Wait(30000).has_value());
  std::filesystem::remove_all(dir);
}

}  // namespace
