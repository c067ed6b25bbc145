// The parser's limits: every option once with the value it gives, and every
// way a value or a command line is refused, as the one line it prints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/message_text.h"
#include "host/option_table.h"
#include "host/options.h"

namespace {

using host::OptionInfo;
using host::Options;
using host::OptionTable;
using host::ValueKind;

// Runs the parser on the arguments after the program name. As the tests here parse through this
// helper, each of them also checks standard error: one line when there is a refusal, and nothing
// when there is none.
host::ParseResult Parse(std::vector<std::string> args) {
  // The name goes in before the pointers are taken. They point into the strings of args, so args
  // must not change until the parser has returned.
  args.insert(args.begin(), "tavorin");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  ::testing::internal::CaptureStderr();
  host::ParseResult r = host::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  const std::string err = ::testing::internal::GetCapturedStderr();
  // What the parser says is what it prints, as one line.
  EXPECT_EQ(err, r.refusal.empty() ? "" : "tavorin: " + r.refusal + "\n");
  return r;
}

// Used for trace messages. The arguments are not quoted, so an empty one shows as nothing more
// than a trailing space.
std::string Joined(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += (out.empty() ? "" : " ") + a;
  return out;
}

// ---- Accepted: each option once, with the value it gives ---------------------

struct Accepted {
  std::vector<std::string> args;
  // Returns whether the options hold what args asked for. It is called after the test has made
  // sure that there are options to look at.
  std::function<bool(const Options&)> gives;
};

const std::vector<Accepted>& AcceptedCases() {
  using host::FrontendKind;
  using host::ShotKind;
  using host::TermGraphics;
  // Static, so that each call returns the same vector. The coverage test below takes begin() and
  // end() from separate calls, which is valid for that reason alone. A new visible option needs an
  // entry here or that test fails.
  static const std::vector<Accepted> cases = {
      // Leading zeros are decimal, not octal, and do not count against the length.
      {{"--frames", "00000000000000000000005"}, [](const Options& o) { return o.frames == 5u; }},
      {{"--frames", "010"}, [](const Options& o) { return o.frames == 10u; }},
      {{"--frames", "1000000000000"}, [](const Options& o) { return o.frames == host::kMaxFrame; }},
      {{"--keys", "0:space,0005:esc,7:,,9:0x011B,2:ctrl-break"},
       [](const Options& o) {
         // The list has five items: in "7:,," the first comma is the key and the second one
         // separates. The items keep the order they were given in, so the break for frame 2 stays
         // last, after frame 9. A name and a hex word can give the same key, as "esc" and "0x011B"
         // do.
         return o.keys.size() == 5 && o.keys[0].frame == 0 && o.keys[0].word == 0x3920 &&
                o.keys[1].frame == 5 && o.keys[1].word == 0x011B && o.keys[2].word == 0x332C &&
                o.keys[3].word == 0x011B && o.keys[4].isBreak;
       }},
      {{"--frontend", "Terminal"}, [](const Options& o) { return o.frontend == FrontendKind::kTerminal; }},
      {{"--frontend", "window"}, [](const Options& o) { return o.frontend == FrontendKind::kWindow; }},
      {{"--headless", "--frames", "1"},
       [](const Options& o) { return o.frontend == FrontendKind::kHeadless; }},
      {{"--headless", "--frontend", "headless", "--keys", "3:esc"},
       [](const Options& o) { return o.frontend == FrontendKind::kHeadless && !o.frames; }},
      {{"--fps", "0"}, [](const Options& o) { return o.fps == 0.0; }},
      {{"--fps", "000.000"}, [](const Options& o) { return o.fps == 0.0; }},
      {{"--fps", "0.01"}, [](const Options& o) { return o.fps == 0.01; }},
      {{"--fps", "070.5"}, [](const Options& o) { return o.fps == 70.5; }},
      {{"--fps=10000"}, [](const Options& o) { return o.fps == 10000.0; }},
      {{"--heap", "0"}, [](const Options& o) { return o.heapKib == 0u; }},
      {{"--heap", "576"}, [](const Options& o) { return o.heapKib == 576u; }},
      {{"--adapter", "MCGA"}, [](const Options& o) { return o.adapter == host::Adapter::kMcga; }},
      {{"--adapter", "none"}, [](const Options& o) { return o.adapter == host::Adapter::kNone; }},
      {{"--no-fpu"}, [](const Options& o) { return o.noFpu; }},
      {{"--no-sound"}, [](const Options& o) { return o.noSound; }},
      {{"--bench", "--bench"}, [](const Options& o) { return o.bench; }},
      {{"--scale", "016"}, [](const Options& o) { return o.scale == 16; }},
      {{"--integer-scale"}, [](const Options& o) { return o.integerScale; }},
      {{"--no-aspect"}, [](const Options& o) { return o.noAspect; }},
      {{"--fullscreen"}, [](const Options& o) { return o.fullscreen; }},
      {{"--look", "crt"}, [](const Options& o) { return o.look == host::Look::kCrt; }},
      {{"--look", "SHARP"}, [](const Options& o) { return o.look == host::Look::kSharp; }},
      {{"--term-graphics", "256"}, [](const Options& o) { return o.termGraphics == TermGraphics::k256; }},
      {{"--term-graphics", "kitty"}, [](const Options& o) { return o.termGraphics == TermGraphics::kKitty; }},
      {{"--record", "out/Demo.MKV"}, [](const Options& o) { return o.recordPath == "out/Demo.MKV"; }},
      {{"--shot", "5:a.png", "--shot", "00:t.PNG", "--shot", "END:e.png", "--shot", "7:x:y.png"},
       [](const Options& o) {
         // A frame number of zero, however many digits it has, means the title, and "END" is
         // matched in any letter case. The split is at the first colon, so "7:x:y.png" names the
         // file "x:y.png". Paths keep their letter case.
         return o.shots.size() == 4 && o.shots[0].kind == ShotKind::kFrame && o.shots[0].frame == 5 &&
                o.shots[0].path == "a.png" && o.shots[1].kind == ShotKind::kTitle &&
                o.shots[1].path == "t.PNG" && o.shots[2].kind == ShotKind::kEnd &&
                o.shots[2].path == "e.png" && o.shots[3].path == "x:y.png";
       }},
      {{"--shot-scaled", "off"}, [](const Options& o) { return !o.shotScaled; }},
      {{"--shot-scaled", "ON"}, [](const Options& o) { return o.shotScaled; }},
      {{"--wav", "speaker.wav"}, [](const Options& o) { return o.wavPath == "speaker.wav"; }},
      // The session ends such a run after frame 2; the keys left are its to report.
      {{"--frames", "2", "--keys", "1:a,1:b,1:c,2:d"}, [](const Options& o) { return o.keys.size() == 4; }},
  };
  return cases;
}

TEST(ParseAccepts, EachOptionWithTheValueItGives) {
  for (const Accepted& c : AcceptedCases()) {
    SCOPED_TRACE(Joined(c.args));
    host::ParseResult r = Parse(c.args);
    EXPECT_EQ(r.exitCode, 0);
    // Stops the test on a refusal, because the next line dereferences the options.
    ASSERT_TRUE(r.options.has_value()) << r.refusal;
    EXPECT_TRUE(c.gives(*r.options));
  }
}

// A pipe or a device is a stream whatever its name, where one format is all
// the option writes; --record's format comes from the name, so it keeps it.
TEST(ParseAccepts, APipeOfAnyNameForTheOneFormatOptions) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char dir[] = "/tmp/tavorin-options-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string fifo = std::string(dir) + "/sound";
  // The name has no extension on purpose: --wav and --shot can accept it only because they see
  // that it is a FIFO.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(Parse({"--headless", "--frames", "1", "--wav", fifo}).options.has_value());
  EXPECT_TRUE(Parse({"--headless", "--frames", "1", "--shot", "1:" + fifo}).options.has_value());
  EXPECT_EQ(Parse({"--headless", "--frames", "1", "--record", fifo}).refusal,
            "--record: " + host::Quoted(fifo) + " does not end in .gif, .mp4, .mkv or .webm");
  // A regular file still needs its extension.
  const std::string file = std::string(dir) + "/plain";
  // Creates an empty regular file. Without it the path would not exist, and the case would not
  // show that an existing plain file is treated differently from a FIFO.
  std::fclose(std::fopen(file.c_str(), "w"));
  EXPECT_FALSE(Parse({"--headless", "--frames", "1", "--wav", file}).options.has_value());
  // rmdir removes only an empty directory, so both entries have to go first.
  std::remove(fifo.c_str());
  std::remove(file.c_str());
  rmdir(dir);
}

TEST(ParseAccepts, NothingGivenLeavesTheDefaults) {
  host::ParseResult r = Parse({});
  ASSERT_TRUE(r.options.has_value());
  const Options& o = *r.options;
  EXPECT_EQ(o.frontend, host::FrontendKind::kAuto);
  // An unset optional means that the option was not given. For the rate this differs from "--fps
  // 0", which stores 0.0.
  EXPECT_FALSE(o.fps.has_value());
  EXPECT_FALSE(o.frames.has_value());
  EXPECT_EQ(o.heapKib, 512u);
  EXPECT_EQ(o.adapter, host::Adapter::kVga);
  EXPECT_EQ(o.look, host::Look::kSharp);
  EXPECT_EQ(o.termGraphics, host::TermGraphics::kAuto);
  EXPECT_TRUE(o.shotScaled);
  // 0 lies outside the 1 to 16 that --scale accepts, so it can stand for "not given".
  EXPECT_EQ(o.scale, 0);
}

TEST(ParseAccepts, EveryVisibleRowHasACase) {
  for (const OptionInfo& o : OptionTable()) {
    // Hidden and Information rows give no options to inspect. The test of --help, --version and
    // --manpage at the end covers them through their output.
    if (o.group.empty() || o.group == "Information") continue;
    const std::string name(host::OptionNames(o).front());
    const bool covered = std::any_of(AcceptedCases().begin(), AcceptedCases().end(), [&](const Accepted& c) {
      // Accepts the name alone or the name followed by "=", as in "--fps=10000". A plain prefix
      // match would let "--shot-scaled" count as a case for "--shot".
      return std::any_of(c.args.begin(), c.args.end(),
                         [&](const std::string& a) { return a == name || a.rfind(name + "=", 0) == 0; });
    });
    EXPECT_TRUE(covered) << name << " has no accepted case";
  }
}

// ---- Refused: one line naming the option and what is wrong -------------------

struct Refused {
  std::vector<std::string> args;
  std::string line;  // without "tavorin: "
};

class ParseRefuses : public ::testing::TestWithParam<Refused> {};

// The expected line leaves out the "tavorin: " prefix and the newline, since Parse has already
// compared the printed text with the refusal.
TEST_P(ParseRefuses, WithOneLineAndExitCodeTwo) {
  host::ParseResult r = Parse(GetParam().args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_FALSE(r.options.has_value());
  EXPECT_EQ(r.refusal, GetParam().line);
}

// The upper limit is written out here, while the accepted case compares with host::kMaxFrame. If
// that constant changes, this text and the cases around the limit must change too.
const std::string kFramesAre = "is not a whole number from 1 to 1000000000000";
const std::string kFpsIs = "is not 0 or a decimal from 0.01 to 10000";

// The values sit just past a limit or use a spelling that common number readers would let through:
// a sign, a leading space, hex, an exponent, "nan" or "inf". "017" is 17 and too large for
// --scale; read as octal it would be 15 and pass. The 23 nines do not fit in 64 bits and must be
// refused, not wrapped. A 1 with 400 zeros is beyond the largest double.
INSTANTIATE_TEST_SUITE_P(
    OutOfRangeAndMalformedNumbers, ParseRefuses,
    ::testing::Values(
        Refused{{"--frames", "0"}, "--frames: '0' " + kFramesAre},
        Refused{{"--frames", "1000000000001"}, "--frames: '1000000000001' " + kFramesAre},
        Refused{{"--frames", "99999999999999999999999"}, "--frames: '99999999999999999999999' " + kFramesAre},
        Refused{{"--frames", "-5"}, "--frames: '-5' " + kFramesAre},
        Refused{{"--frames", "+5"}, "--frames: '+5' " + kFramesAre},
        Refused{{"--frames", "0x10"}, "--frames: '0x10' " + kFramesAre},
        Refused{{"--frames", " 5"}, "--frames: ' 5' " + kFramesAre},
        Refused{{"--scale", "017"}, "--scale: '017' is not a whole number from 1 to 16"},
        Refused{{"--heap", "577"}, "--heap: '577' is not a whole number from 0 to 576"},
        Refused{{"--heap", "lots"}, "--heap: 'lots' is not a whole number from 0 to 576"},
        Refused{{"--fps", "0.001"}, "--fps: '0.001' " + kFpsIs},
        Refused{{"--fps", "0.00999"}, "--fps: '0.00999' " + kFpsIs},
        // Too small for a double: it reads as 0, which it is not.
        Refused{{"--fps", "0." + std::string(400, '0') + "1"},
                "--fps: '0." + std::string(400, '0') + "1' " + kFpsIs},
        Refused{{"--fps", "1" + std::string(400, '0')}, "--fps: '1" + std::string(400, '0') + "' " + kFpsIs},
        Refused{{"--fps", "10000.01"}, "--fps: '10000.01' " + kFpsIs},
        Refused{{"--fps", "1e3"}, "--fps: '1e3' " + kFpsIs},
        Refused{{"--fps", "nan"}, "--fps: 'nan' " + kFpsIs},
        Refused{{"--fps", "inf"}, "--fps: 'inf' " + kFpsIs},
        Refused{{"--fps", "-1"}, "--fps: '-1' " + kFpsIs}, Refused{{"--fps", "."}, "--fps: '.' " + kFpsIs},
        Refused{{"--fps", "1.2.3"}, "--fps: '1.2.3' " + kFpsIs},
        Refused{{"--fps", "0x1p3"}, "--fps: '0x1p3' " + kFpsIs}));

// The refusal quotes the value as typed, and for --shot that includes the frame part. Which
// message appears depends on how far the value can be read: "x.png" has no frame part, "5:" has a
// frame but no file, and "5:x.jpg" has both but the wrong ending. "out.gif/" fails because the
// text must end in the extension itself.
INSTANTIATE_TEST_SUITE_P(
    BadChoicesAndFiles, ParseRefuses,
    ::testing::Values(
        Refused{{"--frontend", "paper"}, "--frontend: 'paper' is not window, terminal, web or headless"},
        // The enum's number is no name of it.
        Refused{{"--frontend", "2"}, "--frontend: '2' is not window, terminal, web or headless"},
        Refused{{"--adapter", "cga"}, "--adapter: 'cga' is not vga, ega, mcga or none"},
        Refused{{"--look", "soft"}, "--look: 'soft' is not sharp or crt"},
        Refused{{"--term-graphics", "8"}, "--term-graphics: '8' is not kitty, sixel, truecolor, 256 or 16"},
        Refused{{"--shot-scaled", "yes"}, "--shot-scaled: 'yes' is not on or off"},
        Refused{{"--record", "x.avi"}, "--record: 'x.avi' does not end in .gif, .mp4, .mkv or .webm"},
        Refused{{"--record", "movie"}, "--record: 'movie' does not end in .gif, .mp4, .mkv or .webm"},
        Refused{{"--record", "out.gif/"}, "--record: 'out.gif/' does not end in .gif, .mp4, .mkv or .webm"},
        Refused{{"--wav", "x.mp3"}, "--wav: 'x.mp3' does not end in .wav"},
        Refused{{"--shot", "5:x.jpg"}, "--shot: '5:x.jpg' does not end in .png"},
        Refused{{"--shot", "end:x"}, "--shot: 'end:x' does not end in .png"},
        Refused{{"--shot", "5:"}, "--shot: '5:' has no file name"},
        Refused{{"--shot", "x.png"},
                "--shot: 'x.png' is not N:FILE, 0:FILE or end:FILE, with a frame N from 1 and a FILE "
                "ending in .png"},
        Refused{{"--shot", "-1:x.png"},
                "--shot: '-1:x.png' is not N:FILE, 0:FILE or end:FILE, with a frame N from 1 and a "
                "FILE ending in .png"},
        Refused{{"--shot", "1000000000001:x.png"},
                "--shot: '1000000000001:x.png' is not N:FILE, 0:FILE or end:FILE, with a frame N from "
                "1 and a FILE ending in .png"}));

// Items and characters are counted from 1. In "1:a,,2:b" the first item takes characters 1 to 3
// and its comma the fourth, so the empty second item is at character 5. A key may be at frame 0,
// although --frames starts at 1. The last case needs both options: frame 9 is past the end at 3,
// whereas a key on the last frame itself is accepted.
INSTANTIATE_TEST_SUITE_P(
    KeyLists, ParseRefuses,
    ::testing::Values(
        Refused{{"--keys", "1:a,,2:b"}, "--keys: item 2 is empty ('' at character 5)"},
        Refused{{"--keys", ",1:a"}, "--keys: item 1 is empty ('' at character 1)"},
        Refused{{"--keys", "1:a,"}, "--keys: item 2 is empty ('' at the end)"},
        Refused{{"--keys", "1:a,2"}, "--keys: item 2 '2' is not FRAME:KEY"},
        Refused{{"--keys", "x:a"}, "--keys: item 1: 'x' is not a frame number from 0 to 1000000000000"},
        Refused{{"--keys", "5:"}, "--keys: item 1 '5:' has no key"},
        Refused{{"--keys", "1:a,2:nokey"}, "--keys: item 2: unknown key 'nokey'"},
        Refused{{"--frames", "3", "--keys", "9:a"}, "--keys: frame 9 comes after the last frame (3)"}));

// Echoed arguments never carry a control character to the terminal.
INSTANTIATE_TEST_SUITE_P(
    ControlCharactersEscaped, ParseRefuses,
    ::testing::Values(
        Refused{{"--frontend", "\x1b[2J"}, "--frontend: '\\x1b[2J' is not window, terminal, web or headless"},
        Refused{{"--keys", "1:\x9b"}, "--keys: item 1: unknown key '\\x9b'"},
        Refused{{"--record", "a\nb.avi"},
                "--record: 'a\\x0ab.avi' does not end in .gif, .mp4, .mkv or .webm"},
        Refused{{"--bogus\x07"}, "unknown option '--bogus\\x07' (see --help)"},
        Refused{{"\r"}, "'\\x0d' is not an option; the program takes no arguments (see --help)"}));

// Option names are matched by letter case, unlike the choice values, so "--Frames" is unknown. For
// "--bogus=1" the message names the option without its value. After "--" everything counts as an
// argument, even "--frames". Each --shot takes one value, so a second file after it is a stray
// argument. A headless run needs a frame count or an esc key to end, and the "a" key in "5:a" is
// not enough.
INSTANTIATE_TEST_SUITE_P(
    UnknownExtraAndContradictory, ParseRefuses,
    ::testing::Values(
        Refused{{"--bogus"}, "unknown option '--bogus' (see --help)"},
        Refused{{"--bogus=1", "2"}, "unknown option '--bogus' (see --help)"},
        Refused{{"-x"}, "unknown option '-x' (see --help)"},
        Refused{{"--Frames", "5"}, "unknown option '--Frames' (see --help)"},
        Refused{{"stray"}, "'stray' is not an option; the program takes no arguments (see --help)"},
        Refused{{"--frames", "3", "stray"},
                "'stray' is not an option; the program takes no arguments (see --help)"},
        Refused{{"--", "--frames"},
                "'--frames' is not an option; the program takes no arguments (see --help)"},
        Refused{{"--shot", "1:a.png", "2:b.png"},
                "'2:b.png' is not an option; the program takes no arguments (see --help)"},
        Refused{{"--fullscreen=no"}, "--fullscreen: takes no value"},
        Refused{{"--help=1"}, "--help: takes no value"},
        Refused{{"--headless", "--frontend", "window"}, "--headless contradicts --frontend window"},
        Refused{{"--headless"}, "a headless run without --frames N or an esc in --keys would never end"},
        Refused{{"--headless", "--keys", "5:a"},
                "a headless run without --frames N or an esc in --keys would never end"},
        // A bad value wins over --help: nothing is printed but the refusal.
        Refused{{"--help", "--fps", "x"}, "--fps: 'x' " + kFpsIs}));

// A value that would do for each option that takes one.
std::string GoodValue(const OptionInfo& o) {
  switch (o.kind) {
    case ValueKind::kWhole:
      // One above the lower limit is still in range, as the table's own test requires least to be
      // below most: a range from 1 to 16 gives "2". The cast makes to_string write digits without
      // a fraction.
      return std::to_string(static_cast<uint64_t>(o.least) + 1);
    case ValueKind::kDecimal:
      return "1";
    case ValueKind::kChoice:
      // Each choice would do here, since a row of this kind has at least one; the table's own test
      // checks that.
      return std::string(o.choices.back());
    case ValueKind::kFile:
      // The extensions include their dot, so ".wav" gives "x.wav".
      return "x" + std::string(o.extensions.front());
    case ValueKind::kShot:
      return "1:x" + std::string(o.extensions.front());
    case ValueKind::kKeyList:
      return "1:a";
    case ValueKind::kFlag:
      // A flag takes no value. The callers skip flags, so the empty string below is not passed to
      // the parser.
      break;
  }
  return "";
}

// Empty, missing and repeated values, for every row of the table.
TEST(ParseRefusesEveryOption, AnEmptyValue) {
  for (const OptionInfo& o : OptionTable()) {
    if (o.kind == ValueKind::kFlag) continue;
    const std::string name(host::OptionNames(o).front());
    // The two ways to write an empty value: as a separate empty argument, and as nothing after the
    // equals sign.
    for (const std::vector<std::string>& args : {std::vector<std::string>{name, ""}, {name + "="}}) {
      SCOPED_TRACE(Joined(args));
      host::ParseResult r = Parse(args);
      EXPECT_EQ(r.exitCode, 2);
      // "--x=" is CLI11's missing value, "--x ''" an empty one: both are refused.
      const std::string expects = host::OptionExpects(o);
      // Either wording passes for either form, but both must name the option and say what it
      // takes.
      EXPECT_TRUE(r.refusal == name + ": the value is empty; it takes " + expects ||
                  r.refusal == name + ": no value given; it takes " + expects)
          << r.refusal;
    }
  }
}

TEST(ParseRefusesEveryOption, AMissingValueAtTheEnd) {
  for (const OptionInfo& o : OptionTable()) {
    if (o.kind == ValueKind::kFlag) continue;
    const std::string name(host::OptionNames(o).front());
    // With the name as the last argument there is nothing left to read as its value. This holds
    // for repeatable options too.
    host::ParseResult r = Parse({name});
    EXPECT_EQ(r.exitCode, 2) << name;
    EXPECT_EQ(r.refusal, name + ": no value given; it takes " + host::OptionExpects(o));
  }
}

TEST(ParseRefusesEveryOption, ARepeatedValueUnlessRepeatable) {
  for (const OptionInfo& o : OptionTable()) {
    if (o.kind == ValueKind::kFlag) continue;
    const std::string name(host::OptionNames(o).front()), value = GoodValue(o);
    // Both values are good and equal, so the repetition is the one thing left to refuse.
    host::ParseResult r = Parse({name, value, name, value});
    if (o.repeat == host::Repeat::kMany) {
      // A repeatable option accepts even the same value twice. Two shots into one file pass here
      // and are refused later by CheckRecorderRequests.
      EXPECT_EQ(r.exitCode, 0) << name << " " << r.refusal;
    } else {
      EXPECT_EQ(r.refusal, name + ": given 2 times; it takes one value");
    }
  }
}

// ---- Information: printed in full, exit code 0 --------------------------------

TEST(ParseInformation, HelpVersionAndManualPageGoToStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    // Only the beginning of the output is compared, as the help and the manual page are long.
    // Where the text ends in a newline, the whole first line has to match.
    std::string starts;
  };
  for (const Case& c :
       {Case{{"--help"}, "Usage: tavorin [options]\n"}, Case{{"-h", "--frames", "3"}, "Usage:"},
        Case{{"--version"}, "tavorin " TAVORIN_VERSION "\n"}, Case{{"--manpage"}, ".TH TAVORIN 6 "},
        Case{{"--help", "--version"}, "Usage:"}}) {
    SCOPED_TRACE(Joined(c.args));
    ::testing::internal::CaptureStdout();
    // Parse captures standard error inside this capture of standard output. The two streams are
    // separate, so the outer capture still gets the printed text.
    host::ParseResult r = Parse(c.args);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.exitCode, 0);
    // Exit code 0 does not by itself mean that there is something to run. After an information
    // option there are no options, even when valid ones such as "--frames 3" stand beside it, so a
    // caller has to test for both.
    EXPECT_FALSE(r.options.has_value());
    EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out.substr(0, 80);
  }
}

}  // namespace
