// The page's zlib-free PNG writer: its checksums against known answers and a
// plain sum, and its files read back by libpng (which checks both) as the
// same indices, palette and pixel shape the native shots carry.
#include "host/web/stored_png.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/recorders/recorders.h"
#include "platform/sinks.h"
#include "support/images.h"

namespace host::web {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The index is x * 7 + y * 13 cut to eight bits, so at (40, 0) 280 wraps to 24. A step right adds
// 7 and a step down adds 13, which makes a shifted row or swapped axes show up as different
// indices. At 1 x 1 the only pixel is 0.
std::vector<uint8_t> Pattern(int width, int height) {
  std::vector<uint8_t> p(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p[static_cast<std::size_t>(y * width + x)] = static_cast<uint8_t>(x * 7 + y * 13);
  return p;
}

// 256 entries of three 6-bit values; the mask keeps each within 0 to 63, so byte 13 is 65 & 63 =
// 1. The sequence repeats every 192 bytes, that is every 64 entries.
std::vector<uint8_t> Dac() {
  std::vector<uint8_t> dac(768);
  for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>((i * 5) & 63);
  // Without this the first byte would be 0 and entry 0 would equal entry 64.
  dac[0] = 63;
  return dac;
}

// The process id keeps test processes that run at once out of each other's files. Within one
// process the same name gives the same path, so a file has to be finished with before its name is
// used again.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("tavorin-web-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

testing_support::IndexedImage ReadBack(const std::vector<uint8_t>& png) {
  const std::string path = TempPath("read.png");
  // The stream is a temporary, destroyed at the end of this statement; that flushes and closes the
  // file before the reader opens it. Binary mode keeps newline bytes in the data as they are.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  testing_support::IndexedImage image;
  std::string error;
  // An ASSERT can't be used in a function that returns a value, so after a failed read the file is
  // still removed and the caller goes on to compare whatever the image holds.
  EXPECT_TRUE(testing_support::ReadIndexedPng(path, image, error)) << error;
  std::filesystem::remove(path);
  return image;
}

TEST(StoredPng, ChecksumsGiveTheKnownAnswers) {
  const auto check = Bytes("123456789");
  EXPECT_EQ(Crc32(check.data(), check.size()), 0xCBF43926u);
  const auto wiki = Bytes("Wikipedia");
  // The low half is 1 plus the sum of the nine bytes: 1 + 919 = 920 = 0x398.
  EXPECT_EQ(Adler32(wiki.data(), wiki.size()), 0x11E60398u);
  // Continued in two parts, the same as in one.
  EXPECT_EQ(Crc32(check.data() + 4, 5, Crc32(check.data(), 4)), 0xCBF43926u);
  // The third argument is the checksum of the bytes before, as returned, with no conversion by the
  // caller.
  EXPECT_EQ(Adler32(wiki.data() + 3, 6, Adler32(wiki.data(), 3)), 0x11E60398u);
}

TEST(StoredPng, Adler32HoldsOverLongRunsOfHighBytes) {
  // Sums of 0xFF bytes are where a deferred modulo overflows first.
  const std::vector<uint8_t> data(300'000, 0xFF);
  // The reference sum reduces after every byte, so neither value passes 131,040. Left unreduced, b
  // would reach about 1.1e13 here, far beyond 32 bits.
  uint32_t a = 1, b = 0;
  for (uint8_t v : data) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(Adler32(data.data(), data.size()), b << 16 | a);
}

// A stored deflate block holds at most 65,535 bytes. With one filter byte per row, 320 x 200 is
// 64,200 bytes and fits in one block, while 720 x 400 is 288,400 and needs at least five.
TEST(StoredPng, LibpngReadsBackTheIndicesPaletteAndPixelShape) {
  // A frame; a text screen's size, which needs several stored blocks; one pixel.
  const std::pair<int, int> sizes[] = {{320, 200}, {720, 400}, {1, 1}};
  const std::vector<uint8_t> dac = Dac();
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const std::vector<uint8_t> pixels = Pattern(width, height);
    const testing_support::IndexedImage image =
        ReadBack(EncodeIndexedPng(pixels.data(), width, height, dac.data()));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.indices, pixels);
    // Stops the test on a wrong size, as the loop below indexes all 768 bytes.
    ASSERT_EQ(image.palette.size(), 768u);
    for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(image.palette[i], platform::DacTo8(dac[i])) << i;
    EXPECT_TRUE(image.hasPhys);
    // 6 pixels across span the length of 5 down, which gives 320 x 200 the shape 320/6 : 200/5 =
    // 4:3. The same ratio is expected at every size.
    EXPECT_EQ(image.physX, 6u);
    EXPECT_EQ(image.physY, 5u);
  }
}

// Compares the decoded images, not the file bytes, as two valid PNG files of one picture may pack
// their data differently.
TEST(StoredPng, AFrameReadsBackAsTheNativeShotOfIt) {
  const std::vector<uint8_t> pixels = Pattern(platform::kScreenWidth, platform::kScreenHeight);
  const std::vector<uint8_t> dac = Dac();
  const std::string nativePath = TempPath("native.png");
  std::string error;
  ASSERT_TRUE(WriteIndexedPng(nativePath, pixels.data(), dac.data(), error)) << error;
  testing_support::IndexedImage native;
  ASSERT_TRUE(testing_support::ReadIndexedPng(nativePath, native, error)) << error;
  std::filesystem::remove(nativePath);

  const testing_support::IndexedImage page =
      ReadBack(EncodeIndexedPng(pixels.data(), platform::kScreenWidth, platform::kScreenHeight, dac.data()));
  EXPECT_EQ(page.indices, native.indices);
  EXPECT_EQ(page.palette, native.palette);
  EXPECT_EQ(page.hasPhys, native.hasPhys);
  EXPECT_EQ(page.physX, native.physX);
  EXPECT_EQ(page.physY, native.physY);
}

}  // namespace
}  // namespace host::web
