// Tests of the block move and fill: which bytes each alignment case writes,
// empty blocks, and that nothing outside the block is touched.
#include "video/block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr std::size_t kSlack = 64;  // guard bytes on either side of any block

// A guard-filled buffer whose base is four-byte aligned, so an offset is its address mod 4.
struct GuardedBytes {
  explicit GuardedBytes(std::size_t size) : bytes(size + 2 * kSlack + 16, kGuard) {}
  uint8_t* At(std::size_t offset) {
    auto base = reinterpret_cast<uintptr_t>(bytes.data()) + kSlack;
    base = (base + 15u) & ~uintptr_t{15};
    return reinterpret_cast<uint8_t*>(base) + offset;
  }
  // Every byte of the buffer is value inside [from, from + count) and the guard outside.
  void ExpectOnly(const uint8_t* from, std::size_t count, uint8_t value) const {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      const uint8_t* p = bytes.data() + k;
      const bool inside = p >= from && p < from + count;
      ASSERT_EQ(bytes[k], inside ? value : kGuard) << "byte " << (p - from) << " from the block start";
    }
  }
  std::vector<uint8_t> bytes;
};

TEST(FillBytesTest, FillsExactlyTheBlockAtEveryAlignment) {
  struct Case {
    std::size_t offset;
    uint16_t count;
  };
  // 4n+1 count 5: three bytes to align, two left; 4n+3 count 7: one, a word, two;
  // 4n+2 count 6: two, then a word; short fills at unaligned places skip the aligning.
  for (const Case& c : {Case{5, 5}, Case{7, 7}, Case{6, 6}, Case{8, 1}, Case{9, 4}, Case{10, 3}, Case{11, 2},
                        Case{13, 9}, Case{15, 320}, Case{16, 4}, Case{17, 319}}) {
    GuardedBytes buffer(512);
    uint8_t* destination = buffer.At(c.offset);
    FillBytes(destination, c.count, 0x3C);
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " count " << c.count);
    buffer.ExpectOnly(destination, c.count, 0x3C);
  }
}

TEST(FillBytesTest, FillsAWholeAlignedSurface) {
  GuardedBytes buffer(64000);
  FillBytes(buffer.At(0), 64000, 0x00);
  buffer.ExpectOnly(buffer.At(0), 64000, 0x00);
}

TEST(FillBytesTest, CountZeroWritesNothing) {
  GuardedBytes buffer(16);
  for (std::size_t offset = 0; offset < 4; ++offset) FillBytes(buffer.At(offset), 0, 0x11);
  buffer.ExpectOnly(buffer.At(0), 0, 0x11);
}

TEST(MoveDwordsTest, CopiesCountTimesFourBytesAndNothingMore) {
  std::array<uint8_t, 64> source{};
  for (std::size_t k = 0; k < source.size(); ++k) source[k] = static_cast<uint8_t>(k + 1);
  GuardedBytes buffer(64);
  uint8_t* destination = buffer.At(0);
  MoveDwords(source.data(), destination, 5);
  for (std::size_t k = 0; k < buffer.bytes.size(); ++k) {
    const std::ptrdiff_t at = buffer.bytes.data() + k - destination;
    const bool inside = at >= 0 && at < 20;
    ASSERT_EQ(buffer.bytes[k], inside ? source[static_cast<std::size_t>(at)] : kGuard) << at;
  }
}

TEST(MoveDwordsTest, CountZeroWritesNothing) {
  std::array<uint8_t, 16> source{};
  GuardedBytes buffer(16);
  MoveDwords(source.data(), buffer.At(0), 0);
  buffer.ExpectOnly(buffer.At(0), 0, 0);
}

TEST(MoveDwordsTest, CopyingABlockOntoItselfChangesNothing) {
  std::array<uint8_t, 16> block{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const auto before = block;
  MoveDwords(block.data(), block.data(), 4);
  EXPECT_EQ(block, before);
}

}  // namespace

TEST(MoveDwordsTest, AnOverlapAheadOfTheSourceRepeatsWhatTheForwardPassHasCopied) {
  GuardedBytes buffer(64);
  uint8_t* block = buffer.At(0);
  for (uint8_t k = 0; k < 8; ++k) block[k] = static_cast<uint8_t>(k + 1);
  MoveDwords(block, block + 4, 3);  // words 1..3 take word 0, then what came into 1, 2
  const std::vector<uint8_t> expected = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  EXPECT_EQ(std::vector<uint8_t>(block, block + 16), expected);
}
