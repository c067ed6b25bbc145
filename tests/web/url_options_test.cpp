// URL parameters through the binary's parser: what each turns into, how
// they are decoded, and the one line a bad one gets.
#include "host/web/url_options.h"

#include <gtest/gtest.h>

namespace host::web {
namespace {

TEST(UrlOptions, ParametersBecomeTheCommandLine) {
  std::string error;
  // One query covers the decoding rules: the leading ? goes, the empty piece between && is
  // skipped, and a flag with an empty value (no-sound=) loses its equals sign. %3A becomes a colon
  // and + a space, so 10:a+b ends as 10:a b. Order and letter case stay as given.
  EXPECT_EQ(
      ArgumentsFromQuery("?frames=100&fps=0&no-fpu&no-sound=&keys=0%3Aspace,10:a+b&&adapter=EGA", error),
      (std::vector<std::string>{"--frames=100", "--fps=0", "--no-fpu", "--no-sound", "--keys=0:space,10:a b",
                                "--adapter=EGA"}));
  EXPECT_EQ(error, "");
  EXPECT_TRUE(ArgumentsFromQuery("", error).empty());
  EXPECT_TRUE(ArgumentsFromQuery("?", error).empty());
  // A % without two hex digits stays itself.
  EXPECT_EQ(ArgumentsFromQuery("keys=0:%,1:%4", error), (std::vector<std::string>{"--keys=0:%,1:%4"}));
}

TEST(UrlOptions, TheOptionsAreTheParsers) {
  const PageOptions none = OptionsFromQuery("");
  ASSERT_TRUE(none.options);
  // Unset is distinct from 0: the query below gives fps=0 and expects a value of 0.0.
  EXPECT_FALSE(none.options->fps);
  EXPECT_EQ(none.options->heapKib, 512u);

  const PageOptions some =
      OptionsFromQuery("?frames=100&fps=0&heap=32&adapter=MCGA&no-fpu&keys=0:space,5:ctrl-break&look=crt");
  // The options are dereferenced next, so a failed parse has to end the test here, with its
  // message.
  ASSERT_TRUE(some.options) << some.error;
  const Options& o = *some.options;
  EXPECT_EQ(o.frames, std::optional<uint64_t>(100));
  EXPECT_EQ(o.fps, std::optional<double>(0.0));
  EXPECT_EQ(o.heapKib, 32u);
  EXPECT_EQ(o.adapter, host::Adapter::kMcga);
  EXPECT_TRUE(o.noFpu);
  ASSERT_EQ(o.keys.size(), 2u);
  // The scan code 0x39 is in the high byte and the character 0x20, a space, in the low one. The
  // ctrl-break item is told apart by its flag instead.
  EXPECT_EQ(o.keys[0].word, 0x3920);
  EXPECT_TRUE(o.keys[1].isBreak);
  EXPECT_EQ(o.look, Look::kCrt);
  EXPECT_EQ(none.options->look, Look::kSharp);
}

TEST(UrlOptions, ABadParameterGetsOneLineAndNoOptions) {
  struct Case {
    const char* query;
    const char* line;  // empty: any one line naming the parameter
    const char* names;
  };
  // Where the line is given, it must match to the letter, so a change of a range or of the
  // parameter list in a message has to be made here too. The case of keys=5:esc with frames=3
  // shows that options are also checked against each other, even when the limit comes later in the
  // query.
  const Case cases[] = {
      {"?heap=abc", "--heap: 'abc' is not a whole number from 0 to 576", "--heap"},
      {"?frames=0", "--frames: '0' is not a whole number from 1 to 1000000000000", "--frames"},
      {"?fps=fast", "--fps: 'fast' is not 0 or a decimal from 0.01 to 10000", "--fps"},
      {"?adapter=cga", "--adapter: 'cga' is not vga, ega, mcga or none", "--adapter"},
      {"?keys=5:esc&frames=3", "--keys: frame 5 comes after the last frame (3)", "--keys"},
      {"?keys=1:nokey", "--keys: item 1: unknown key 'nokey'", "--keys"},
      {"?frames", "", "--frames"},
      {"?frames=1&frames=2", "", "--frames"},
      {"?record=x.gif",
       "'record' is not a parameter of the page (frames, keys, fps, heap, adapter, no-fpu, no-sound, look)",
       "record"},
      {"?help", "", "help"},
      {"?look=tv", "--look: 'tv' is not sharp or crt", "--look"},
  };
  for (const Case& c : cases) {
    const PageOptions parsed = OptionsFromQuery(c.query);
    EXPECT_FALSE(parsed.options) << c.query;
    if (c.line[0] != '\0') {
      EXPECT_EQ(parsed.error, c.line) << c.query;
    }
    // These checks run for every case, including those with an exact line. The message must be a
    // single line without the program's name in front or a pointer to --help, which belong to a
    // terminal. So for ?help the text has to contain help but not --help.
    EXPECT_NE(parsed.error.find(c.names), std::string::npos) << c.query << ": " << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << c.query;
    EXPECT_EQ(parsed.error.find("tavorin:"), std::string::npos) << c.query;
    EXPECT_EQ(parsed.error.find("--help"), std::string::npos) << c.query;
  }
}

}  // namespace
}  // namespace host::web
