// The text stream on a screen of cells, moving the cursor as the runtime's
// console model does (CR, LF, BS; BEL makes no mark; anything else is a
// glyph), so its cursor moves land where it expects: a wrap right after the
// last column, a scroll at the bottom.
#include "host/web/stream_screen.h"

#include <algorithm>

namespace host::web {

namespace {
constexpr uint16_t CellOf(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(character | attribute << 8);
}
constexpr std::size_t kCellCount = static_cast<std::size_t>(StreamScreen::kColumns * StreamScreen::kRows);
}  // namespace

StreamScreen::StreamScreen() : cells_(kCellCount, CellOf(' ', kDefaultAttribute)) {}

void StreamScreen::Fill(std::size_t from, std::size_t to, uint8_t attribute) {
  std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(from),
            cells_.begin() + static_cast<std::ptrdiff_t>(to), CellOf(' ', attribute));
}

void StreamScreen::LineFeed() {
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  Fill(kCellCount - kColumns, kCellCount, kDefaultAttribute);
}

void StreamScreen::Put(uint8_t character) {
  switch (character) {
    case '\r':
      column_ = 0;
      return;
    case '\n':
      LineFeed();
      return;
    case '\b':
      if (column_ > 0) --column_;
      return;
    case '\a':
      return;
    default:
      break;
  }
  cells_[static_cast<std::size_t>(row_ * kColumns + column_)] = CellOf(character, attribute_);
  if (++column_ == kColumns) {
    column_ = 0;
    LineFeed();
  }
}

platform::WriteResult StreamScreen::Write(std::string_view bytes) {
  for (char c : bytes) Put(static_cast<uint8_t>(c));
  if (!bytes.empty()) ++generation_;
  return {};
}

void StreamScreen::SetAttribute(uint8_t attribute) { attribute_ = attribute; }

void StreamScreen::MoveCursor(int, int, int toColumn, int toRow) {
  column_ = std::clamp(toColumn - 1, 0, kColumns - 1);
  row_ = std::clamp(toRow - 1, 0, kRows - 1);
  ++generation_;
}

void StreamScreen::ClearLineEnd() {
  Fill(static_cast<std::size_t>(row_ * kColumns + column_), static_cast<std::size_t>((row_ + 1) * kColumns),
       attribute_);
  ++generation_;
}

void StreamScreen::ClearScreen() {
  Fill(0, kCellCount, attribute_);
  column_ = row_ = 0;
  ++generation_;
}

std::string StreamScreen::LastLine() const {
  for (int row = kRows - 1; row >= 0; --row) {
    std::string text;
    for (int column = 0; column < kColumns; ++column) {
      const auto c = static_cast<uint8_t>(Cell(column, row) & 0xFF);
      text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : (c == 0 ? ' ' : '?');
    }
    const std::size_t end = text.find_last_not_of(' ');
    if (end != std::string::npos) return text.substr(0, end + 1);
  }
  return "";
}

}  // namespace host::web
