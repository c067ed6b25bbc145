// Indexed PNGs read back with libpng: the frame's own indices and palette,
// the pHYs of the 4:3 picture, and the scaled copy's 5 x 6 blocks.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "host/recorders/recorders.h"
#include "recorders_test_support.h"

namespace {

using recorder_test::TempDir;
using recorder_test::TestFrame;

// What ReadPng found. colourType and physUnit start at -1 because 0 is a real value for both, and
// for the unit it is the very one expected.
struct Png {
  int width = 0, height = 0, colourType = -1, bitDepth = 0;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> palette;
  bool hasPhys = false;
  png_uint_32 physX = 0, physY = 0;
  int physUnit = -1;
};

// Reads exactly what the file holds: no palette expansion.
bool ReadPng(const std::string& path, Png& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to here, so this must be set before the first read. A
  // damaged file then ends in false with everything released, though out may be partly filled.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.colourType = png_get_color_type(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  png_colorp plte = nullptr;
  int count = 0;
  // Colours are appended, so out has to come in with an empty palette.
  if (png_get_PLTE(png, info, &plte, &count)) {
    for (int i = 0; i < count; ++i)
      out.palette.insert(out.palette.end(), {plte[i].red, plte[i].green, plte[i].blue});
  }
  out.hasPhys = png_get_pHYs(png, info, &out.physX, &out.physY, &out.physUnit) != 0;
  // One byte for each pixel, which is how rows of an 8-bit palette image arrive.
  out.indices.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) png_read_row(png, out.indices.data() + y * out.width, nullptr);
  // Reads on to the end of the file, so damage after the last row is noticed as well.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

// Every index and every 6-bit DAC value, so nothing is lost on the way.
TestFrame EveryValueFrame() {
  TestFrame frame;
  // 7 is odd, so 256 neighbouring pixels in a row take all 256 indices, and a row has 320. Adding
  // the row number varies the pattern from row to row.
  for (std::size_t i = 0; i < frame.pixels.size(); ++i)
    frame.pixels[i] = static_cast<uint8_t>((i * 7 + i / 320) % 256);
  // 5 is odd too, so every 64 bytes in a row run through all values from 0 to 63: 0, 5, 10 and so
  // on, with 60 followed by 1.
  for (std::size_t i = 0; i < frame.dac.size(); ++i) frame.dac[i] = static_cast<uint8_t>((i * 5) % 64);
  return frame;
}

std::vector<uint8_t> Dac8(const TestFrame& frame) {
  std::vector<uint8_t> rgb;
  for (uint8_t v : frame.dac) rgb.push_back(platform::DacTo8(v));
  return rgb;
}

TEST(IndexedPng, RoundTripsTheFramesIndicesAndPaletteWithThe4To3Aspect) {
  TempDir dir;
  TestFrame frame = EveryValueFrame();
  std::string error;
  ASSERT_TRUE(host::WriteIndexedPng(dir / "shot.png", frame.pixels.data(), frame.dac.data(), error)) << error;
  Png png;
  ASSERT_TRUE(ReadPng(dir / "shot.png", png));
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 200);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.palette, Dac8(frame));
  // Compares the indices themselves, not colours, so a writer that renumbered the palette would
  // fail even if the picture looked the same.
  EXPECT_TRUE(std::equal(png.indices.begin(), png.indices.end(), frame.pixels.begin()));
  // A pixel is 5 wide and 6 tall: 6 of them to a unit across, 5 down.
  ASSERT_TRUE(png.hasPhys);
  EXPECT_EQ(png.physX, 6u);
  EXPECT_EQ(png.physY, 5u);
  // With no unit given the two numbers state only a ratio, not a physical size.
  EXPECT_EQ(png.physUnit, PNG_RESOLUTION_UNKNOWN);
  // A successful write leaves no temporary file behind.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"shot.png"});
}

TEST(IndexedPng, ScaledCopyHasEverySourcePixelAsAFiveBySixBlock) {
  TempDir dir;
  TestFrame frame = EveryValueFrame();
  std::string error;
  ASSERT_TRUE(host::WriteScaledPng(dir / "big.png", frame.pixels.data(), frame.dac.data(), error)) << error;
  Png png;
  ASSERT_TRUE(ReadPng(dir / "big.png", png));
  ASSERT_EQ(png.width, 1600);
  ASSERT_EQ(png.height, 1200);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.palette, Dac8(frame));
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      // Dividing drops the position within the block: x 7, y 13 comes from column 1, row 2, which
      // is pixel 2 * 320 + 1 = 641.
      uint8_t want = frame.pixels[static_cast<std::size_t>((y / 6) * 320 + x / 5)];
      // Stops at the first wrong pixel; a mistake in the scaling could otherwise print up to
      // 1,920,000 failures.
      ASSERT_EQ(png.indices[static_cast<std::size_t>(y * 1600 + x)], want) << x << "," << y;
    }
  }
}

TEST(IndexedPng, AFailedWriteLeavesNeitherTargetNorTemporary) {
  TempDir dir;
  TestFrame frame = EveryValueFrame();  // does not compress to a few bytes
  std::string error;
  {
    // Held only around the write. The scaled copy of this frame needs more than 4096 bytes, so
    // writing fails partway and the clean-up can be checked.
    recorder_test::FileSizeLimit limit(4096);
    EXPECT_FALSE(host::WriteScaledPng(dir / "big.png", frame.pixels.data(), frame.dac.data(), error));
  }
  EXPECT_EQ(error, "cannot write '" + (dir / "big.png") + "': File too large");
  EXPECT_TRUE(dir.Names().empty());
}

TEST(IndexedPng, AMissingDirectoryIsAnError) {
  TempDir dir;
  // The contents do not matter, since the missing directory is what must be reported.
  TestFrame frame;
  std::string error;
  EXPECT_FALSE(host::WriteIndexedPng(dir / "no/shot.png", frame.pixels.data(), frame.dac.data(), error));
  // Looks only for the part that names both the target and the directory, and leaves the start of
  // the message open.
  EXPECT_NE(error.find("no/shot.png': directory '" + (dir / "no") + "' does not exist"), std::string::npos)
      << error;
}

}  // namespace
