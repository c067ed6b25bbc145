// The page's last line: a normal end, a run-time error in the program's
// words, any other end quoting what the program wrote last (the last line of
// the text screen), and the note when mode 13h hid the report.
#include "host/web/ending.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/system.h"

namespace host::web {
namespace {

class Ending : public ::testing::Test {
 protected:
  void TearDown() override { rt::ErrorAddress = 0; }
};

TEST_F(Ending, SaysHowTheProgramEnded) {
  struct Case {
    int code;
    uint32_t errorAddress;
    const char* lastLine;
    bool inGraphics;
    const char* says;
  };
  const Case cases[] = {
      {0, 0, "  <ESC> to exit", false,
       "The program ended normally (exit code 0). Reload the page to run it again."},
      {203, 0x516B000A, "Runtime error 203 at 516B:000A.", true,
       "The program ended with run-time error 203 at 516B:000A, heap overflow (exit code 203). Its report "
       "went "
       "to the text screen, which mode 13h does not show. Reload the page to run it again."},
      {255, 0x00010002, "user break", false,
       "The program ended with exit code 255, its last line reading \"user break\". Reload the page to run "
       "it "
       "again."},
      {255, 0, "Numeric co-processor required", false,
       "The program ended with exit code 255, its last line reading \"Numeric co-processor required\". "
       "Reload "
       "the page to run it again."},
      {7, 0, "", false, "The program ended with exit code 7. Reload the page to run it again."},
  };
  for (const Case& c : cases) {
    rt::ErrorAddress = c.errorAddress;
    EXPECT_EQ(EndingLine(c.code, c.lastLine, c.inGraphics), c.says);
  }
}

TEST(LastTextLine, IsTheLowestRowWithTextInIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> rows;  // row, text from column 0
    uint8_t columns;
    const char* says;
  };
  const Case cases[] = {
      {"a blank screen", {}, 80, ""},
      {"the report under the title", {{0, "Tavorin: 6/98"}, {3, "user break  "}}, 80, "user break"},
      {"blanks in NUL and FFh",
       {{2, std::string("ab\0\xFF", 4) + "c"}, {4, std::string("\0\xFF  ", 4)}},
       80,
       "ab  c"},
      {"characters outside ASCII", {{1, "caf\x82 \x01"}}, 80, "caf? ?"},
      {"the bottom row of 40 columns", {{24, "end"}}, 40, "end"},
  };
  for (const Case& c : cases) {
    platform::TextScreen screen;
    screen.columns = c.columns;
    for (uint16_t& cell : screen.cells) cell = 0x0720;
    for (const auto& [row, text] : c.rows) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        screen.cells[row * c.columns + i] = static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(text[i]));
      }
    }
    EXPECT_EQ(LastTextLine(screen), c.says) << c.what;
  }
}

}  // namespace
}  // namespace host::web
