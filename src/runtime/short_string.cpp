// Short texts of at most 255 characters: truncating construction, bounded
// concatenation, repeated characters and the runtime's integer to text.
#include "runtime/short_string.h"

#include <algorithm>

namespace rt {

ShortString::ShortString(std::string_view text, int maxLength) {
  const std::size_t limit = static_cast<std::size_t>(std::clamp(maxLength, 0, kMaxLength));
  const std::size_t length = std::min(text.size(), limit);
  std::copy_n(text.data(), length, chars_.data());
  length_ = static_cast<uint8_t>(length);
}

ShortString ShortString::Repeat(char c, int count) {
  ShortString text;
  const int length = std::clamp(count, 0, kMaxLength);
  std::fill_n(text.chars_.data(), length, c);
  text.length_ = static_cast<uint8_t>(length);
  return text;
}

ShortString& ShortString::operator+=(const ShortString& other) {
  // Copied through a view first: other may be this very text.
  const std::string_view tail = other.View();
  const std::size_t room = static_cast<std::size_t>(kMaxLength - length_);
  const std::size_t count = std::min(tail.size(), room);
  std::copy_n(tail.data(), count, chars_.data() + length_);
  length_ = static_cast<uint8_t>(length_ + count);
  return *this;
}

ShortString& ShortString::operator+=(char c) {
  if (length_ < kMaxLength) chars_[length_++] = c;
  return *this;
}

ShortString IntToStr(int32_t value, int width) {
  const std::string digits = std::to_string(value);
  // A field wider than a text can hold keeps the digits and loses spaces.
  const int field = std::clamp(width, 0, ShortString::kMaxLength);
  ShortString text;
  if (static_cast<std::size_t>(field) > digits.size()) {
    text = ShortString::Repeat(' ', field - static_cast<int>(digits.size()));
  }
  text += ShortString(digits);
  return text;
}

}  // namespace rt
