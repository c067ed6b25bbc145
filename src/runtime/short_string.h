// Short texts: a length byte and up to 255 characters. Assignment with a
// maximum length truncates; concatenation stops at 255.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class ShortString {
 public:
  static constexpr int kMaxLength = 255;

  ShortString() = default;
  ShortString(const char* text) : ShortString(std::string_view(text)) {}  // NOLINT: texts convert
  ShortString(std::string_view text, int maxLength = kMaxLength);         // NOLINT
  static ShortString Repeat(char c, int count);

  uint8_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  std::string_view View() const { return {chars_.data(), length_}; }
  std::string Str() const { return std::string(View()); }
  // 1-based, as the program's texts count.
  char At(int position) const { return chars_[static_cast<std::size_t>(position - 1)]; }
  void SetAt(int position, char c) { chars_[static_cast<std::size_t>(position - 1)] = c; }

  ShortString& operator+=(const ShortString& other);
  ShortString& operator+=(char c);
  friend ShortString operator+(ShortString a, const ShortString& b) { return a += b; }
  friend bool operator==(const ShortString& a, const ShortString& b) { return a.View() == b.View(); }

 private:
  uint8_t length_ = 0;
  std::array<char, kMaxLength> chars_{};
};

// Integer to text, right-aligned in a width with spaces (the runtime's Str).
ShortString IntToStr(int32_t value, int width = 0);

}  // namespace rt
