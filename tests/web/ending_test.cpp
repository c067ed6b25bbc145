// The page's last line: a normal end, a run-time error in the program's
// words, any other end quoting what the program wrote last (the last line of
// the text screen), and the note when mode 13h hid the report.
#include "host/web/ending.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

TEST(LastLine, IsTheLastLineOfTheStreamWithTextInIt) {
  using namespace std::literals;
  // Each case: what the program wrote, one Write or cursor step at a time.
  struct Step {
    std::string_view bytes;  // empty: a step of the cursor to toColumn, toRow instead
    int toColumn = 0, toRow = 0;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* says;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"the report after the title",
       {{"Tavorin: 6/98  Tavorin\r\n\r\n"}, {"^C"}, {"\r\n"}, {"user break"}, {"\r\n"}},
       "user break"},
      {"blank lines and trailing blanks",
       {{"Numeric co-processor required  \r\n"}, {"\r\n   \r\n"}},
       "Numeric co-processor required"},
      {"a line being written", {{"done\r\n"}, {"Runtime error 203"}}, "Runtime error 203"},
      {"carriage return, backspace and bell", {{"abcdef\rXY\b\bz\a"}}, "zYcdef"},
      {"characters outside ASCII", {{"caf\x82 \x01\xFF\x00."sv}}, "caf? ?  ."},
      {"a cursor step to another row ends the line", {{"first"}, {{}, 1, 5}, {"   "}}, "first"},
      {"a step along the row overwrites", {{"abcdef"}, {{}, 3, 1}, {"X"}}, "abXdef"},
  };
  for (const Case& c : cases) {
    LastLine last;
    int row = 1;
    for (const Step& step : c.steps) {
      if (!step.bytes.empty()) {
        last.Write(step.bytes);
      } else {
        last.MoveCursor(1, row, step.toColumn, step.toRow);
        row = step.toRow;
      }
    }
    EXPECT_EQ(last.Text(), c.says) << c.what;
  }

  // Clearing the line's end or the screen takes the text with it.
  LastLine last;
  last.Write("report\r\nabcdef");
  last.MoveCursor(7, 2, 4, 2);
  last.ClearLineEnd();
  EXPECT_EQ(last.Text(), "abc");
  last.ClearScreen();
  EXPECT_EQ(last.Text(), "");
}

}  // namespace
}  // namespace host::web
