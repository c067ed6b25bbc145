// Tests of the image forms: a sixel image decodes back to the frame's own
// colours at the fitted size, a kitty image is chunked within the protocol's
// limits and carries the frame, and base64 matches RFC 4648.
#include "host/terminal/image_encoders.h"

#include <gtest/gtest.h>
#include <sixel.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/sinks.h"

namespace host {
namespace {

struct TestFrame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(platform::kScreenBytes, 0);
  std::array<uint8_t, 768> dac{};
  // Red carries the low six bits of the index and green the high six, so the 256 DAC entries are
  // distinct and a wrong palette index can be told from the right one.
  TestFrame() {
    for (int i = 0; i < 256; ++i) {
      dac[3 * i] = static_cast<uint8_t>(i & 63);
      dac[3 * i + 1] = static_cast<uint8_t>((i >> 2) & 63);
      dac[3 * i + 2] = static_cast<uint8_t>((255 - i) & 63);
    }
    // Blocks of 10 x 10 pixels, 32 to a row: pixel (25, 13) gets 2 + 1 * 32 = 34. The first eight
    // rows of blocks use up the 256 indices, after which they repeat, so the encoders face a full
    // palette.
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        pixels[static_cast<std::size_t>(y * platform::kScreenWidth + x)] =
            static_cast<uint8_t>((x / 10 + y / 10 * 32) & 255);
      }
    }
  }
  std::array<uint8_t, 3> Colour(uint8_t index) const {
    return {platform::DacTo8(dac[3 * index]), platform::DacTo8(dac[3 * index + 1]),
            platform::DacTo8(dac[3 * index + 2])};
  }
};

// Skips characters outside the alphabet, padding included, and drops leftover bits short of a
// byte. "Zg==" gives 25 << 6 | 32 = 1632 in 12 bits; 1632 >> 4 is 102, 'f', and four bits remain
// unused. Old bits shift out of the top of the 32-bit value without harm.
std::vector<uint8_t> Base64Decode(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) continue;
    bits = bits << 6 | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

// The lengths cover the three remainders modulo 3, hence two, one and no padding characters. The
// last pair adds bytes above 0x7F and the '/' digit.
TEST(Base64, MatchesTheStandardVectors) {
  const std::pair<std::string, std::string> kVectors[] = {{"", ""},
                                                          {"f", "Zg=="},
                                                          {"fo", "Zm8="},
                                                          {"foo", "Zm9v"},
                                                          {"foob", "Zm9vYg=="},
                                                          {"fooba", "Zm9vYmE="},
                                                          {"foobar", "Zm9vYmFy"},
                                                          {"\xff\xfe", "//4="}};
  for (const auto& [plain, encoded] : kVectors) {
    std::string out;
    AppendBase64(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), out);
    EXPECT_EQ(out, encoded) << plain;
  }
}

// Sixel colours are percentages: 8-bit values come back within 2.
bool Near(const unsigned char* got, const std::array<uint8_t, 3>& want) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(int{got[c]} - int{want[static_cast<std::size_t>(c)]}) > 2) return false;
  }
  return true;
}

TEST(SixelEncoder, DecodesBackToTheFramesColoursAtTheFittedSize) {
  SixelEncoder encoder;
  ASSERT_TRUE(encoder.Ready());
  // 23 rows of 16 pixels give the height 368, and 368 * 4 / 3 rounds down to 490, so the picture
  // is shown at 4:3 rather than 320:200. It covers 62 columns of 8 pixels; centred in 80 that
  // leaves 9 before it, hence column 10 in the cursor move below.
  PixelFit fit = FitImage(80, 23, 8, 16);  // 490 x 368
  encoder.Layout(fit);
  TestFrame f;
  std::string out;
  ASSERT_TRUE(encoder.Encode(f.pixels.data(), f.dac.data(), out));
  // A clear, the cursor to the picture's first cell, then the image.
  const std::string start = "\x1b[0m\x1b[2J\x1b[1;10H";
  ASSERT_EQ(out.rfind(start, 0), 0u);
  std::string image = out.substr(start.size());
  ASSERT_EQ(image.rfind("\x1bP", 0), 0u);

  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0, height = 0, colours = 0;
  // The decoder returns one palette index per pixel and a palette of RGB triples. With no
  // allocator passed, libsixel uses malloc for both buffers, and the test has to free them.
  ASSERT_FALSE(SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(image.data()),
                                             static_cast<int>(image.size()), &pixels, &width, &height,
                                             &palette, &colours, nullptr)));
  EXPECT_EQ(width, fit.width);
  EXPECT_EQ(height, fit.height);
  // Every pixel has the colour of its nearest-neighbour source, not a dithered one.
  int wrong = 0;
  // The size checks above do not stop the test, so the loops are bounded by both sizes to stay
  // inside the decoded buffer.
  for (int y = 0; y < height && y < fit.height; ++y) {
    for (int x = 0; x < width && x < fit.width; ++x) {
      uint8_t source = f.pixels[static_cast<std::size_t>((y * platform::kScreenHeight / fit.height) *
                                                             platform::kScreenWidth +
                                                         x * platform::kScreenWidth / fit.width)];
      const unsigned char* got = palette + 3 * pixels[y * width + x];
      // Counted rather than reported one by one, since the image has 490 * 368 = 180,320 pixels.
      if (!Near(got, f.Colour(source))) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  std::free(pixels);
  std::free(palette);

  // The next frame is drawn over the old one without a clear.
  out.clear();
  // The frame is the same as before, yet a whole image is expected again: this encoder is not held
  // to the half blocks' rule of sending nothing for a repeated frame.
  ASSERT_TRUE(encoder.Encode(f.pixels.data(), f.dac.data(), out));
  EXPECT_EQ(out.rfind("\x1b[1;10H\x1bP", 0), 0u);
}

// The kitty commands of the output: each one's keys and payload.
struct KittyCommand {
  std::map<std::string, std::string> keys;
  std::string payload;
};

// Splits each command between "\x1b_G" and the terminator "\x1b\\" at its first semicolon.
// "a=T,f=24;AAAA" gives the keys a and f and the payload "AAAA"; a command without a semicolon has
// keys and an empty payload. Other bytes, such as cursor moves, are passed over.
std::vector<KittyCommand> KittyCommands(const std::string& out) {
  std::vector<KittyCommand> commands;
  std::size_t at = 0;
  while ((at = out.find("\x1b_G", at)) != std::string::npos) {
    std::size_t end = out.find("\x1b\\", at);
    std::string body = out.substr(at + 3, end - at - 3);
    KittyCommand c;
    std::size_t semicolon = body.find(';');
    std::string keys = body.substr(0, semicolon);
    if (semicolon != std::string::npos) c.payload = body.substr(semicolon + 1);
    std::size_t k = 0;
    while (k < keys.size()) {
      std::size_t comma = keys.find(',', k);
      std::string pair = keys.substr(k, comma == std::string::npos ? std::string::npos : comma - k);
      std::size_t eq = pair.find('=');
      c.keys[pair.substr(0, eq)] = pair.substr(eq + 1);
      if (comma == std::string::npos) break;
      k = comma + 1;
    }
    commands.push_back(c);
    at = end + 2;
  }
  return commands;
}

TEST(KittyEncoder, SendsTheFrameInChunksScaledToTheCells) {
  KittyEncoder encoder;
  encoder.Layout(CellRect{8, 0, 64, 24});
  TestFrame f;
  std::string out;
  encoder.Encode(f.pixels.data(), f.dac.data(), out);

  std::vector<KittyCommand> commands = KittyCommands(out);
  ASSERT_GE(commands.size(), 2u);
  // The first deletes what an earlier run left; the next starts the image.
  EXPECT_EQ(commands[0].keys["a"], "d");
  const KittyCommand& first = commands[1];
  EXPECT_EQ(first.keys.at("a"), "T");
  EXPECT_EQ(first.keys.at("f"), "24");
  EXPECT_EQ(first.keys.at("s"), "320");
  EXPECT_EQ(first.keys.at("v"), "200");
  EXPECT_EQ(first.keys.at("c"), "64");
  EXPECT_EQ(first.keys.at("r"), "24");
  EXPECT_EQ(first.keys.at("o"), "z");
  // The cursor move is six bytes long, so this holds only if it stands directly before the image
  // command. If neither string were found, the two sides would still differ and the check would
  // fail.
  EXPECT_EQ(out.find("\x1b[1;9H\x1b_G"), out.find("\x1b_Ga=T") - 6);

  std::string payload;
  for (std::size_t i = 1; i < commands.size(); ++i) {
    EXPECT_LE(commands[i].payload.size(), 4096u);
    // m=1 announces another chunk and m=0 ends the image. The last command must therefore be the
    // last chunk, with no delete after it in the first frame.
    EXPECT_EQ(commands[i].keys.at("m"), i + 1 == commands.size() ? "0" : "1");
    payload += commands[i].payload;
  }
  // The chunks are pieces of one base64 text, so they are joined before decoding, and the result
  // is a single zlib stream.
  std::vector<uint8_t> packed = Base64Decode(payload);
  std::vector<uint8_t> rgb(platform::kScreenBytes * 3);
  // Goes in as the buffer's capacity and comes back as the unpacked length, which must be exactly
  // 320 * 200 * 3 = 192,000 bytes.
  uLongf size = static_cast<uLongf>(rgb.size());
  ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
  ASSERT_EQ(size, rgb.size());
  // A step of 997 checks 65 pixels; as it is not a multiple of 320, the samples move across the
  // columns instead of staying in one.
  for (std::size_t i = 0; i < static_cast<std::size_t>(platform::kScreenBytes); i += 997) {
    auto want = f.Colour(f.pixels[i]);
    EXPECT_EQ(rgb[3 * i], want[0]);
    EXPECT_EQ(rgb[3 * i + 1], want[1]);
    EXPECT_EQ(rgb[3 * i + 2], want[2]);
  }
}

// The new image has id 2 and the delete names id 1. In this order the old picture stays up until
// the new one covers it, so the screen does not flash empty between frames.
TEST(KittyEncoder, PlacesEachNewImageBeforeDeletingTheOldOne) {
  KittyEncoder encoder;
  encoder.Layout(CellRect{0, 0, 40, 15});
  TestFrame f;
  std::string out;
  encoder.Encode(f.pixels.data(), f.dac.data(), out);
  out.clear();
  encoder.Encode(f.pixels.data(), f.dac.data(), out);
  std::vector<KittyCommand> commands = KittyCommands(out);
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands.front().keys["a"], "T");
  EXPECT_EQ(commands.front().keys["i"], "2");
  EXPECT_EQ(commands.back().keys["a"], "d");
  EXPECT_EQ(commands.back().keys["i"], "1");
}

}  // namespace
}  // namespace host
