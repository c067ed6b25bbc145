// The program's text stream laid out on an 80 x 25 screen of cells
// (character, attribute), as a DOS console would show it: what the page shows
// until the machine has a text mode of its own. Plain C++; the page draws it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sinks.h"

namespace host::web {

class StreamScreen : public platform::TextSink {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr uint8_t kDefaultAttribute = 0x07;

  StreamScreen();

  platform::WriteResult Write(std::string_view bytes) override;
  void SetAttribute(uint8_t attribute) override;
  void MoveCursor(int fromColumn, int fromRow, int toColumn, int toRow) override;
  void ClearLineEnd() override;
  void ClearScreen() override;

  // Row-major cells, each character | attribute << 8.
  const std::vector<uint16_t>& Cells() const { return cells_; }
  uint16_t Cell(int column, int row) const {
    return cells_[static_cast<std::size_t>(row * kColumns + column)];
  }
  // 0-based.
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  // The last row that holds anything but blanks, as text without its
  // trailing blanks (characters outside ASCII as '?'); empty when none.
  std::string LastLine() const;
  // Counts changes, so a painter knows when to draw again.
  uint64_t Generation() const { return generation_; }

 private:
  void Put(uint8_t character);
  void LineFeed();
  void Fill(std::size_t from, std::size_t to, uint8_t attribute);

  std::vector<uint16_t> cells_;
  int column_ = 0, row_ = 0;
  uint8_t attribute_ = kDefaultAttribute;
  uint64_t generation_ = 0;
};

}  // namespace host::web
