// Tests of the choice of picture form from the environment and --term-graphics.
#include "host/terminal/graphics_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace host {
namespace {

using Env = std::map<std::string, std::string>;

// Replaces the process environment with a map, so a case does not depend on the terminal the tests
// run in. The pointer handed back points into the map's own string, and env outlives the call, so
// it stays valid while the choice is made.
TermGraphics Choose(const Env& env, TermGraphics requested = TermGraphics::kAuto) {
  return ChooseTermGraphics(requested, [&env](const char* name) -> const char* {
    auto it = env.find(name);
    // An absent name gives nullptr, as getenv does, which keeps an unset variable apart from one
    // set to an empty string.
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

struct EnvCase {
  // Becomes part of the gtest name, so it must be unique in the list and hold no spaces or dashes.
  const char* name;
  Env env;
  TermGraphics expected;
};

class ChoosesFromTheEnvironment : public ::testing::TestWithParam<EnvCase> {};

TEST_P(ChoosesFromTheEnvironment, TheBestFormTheTerminalHas) {
  EXPECT_EQ(Choose(GetParam().env), GetParam().expected);
}

// Several rows hold variables that pull different ways, and these fix the precedence. TERM
// xterm-256color with TERM_PROGRAM kitty gives kKitty rather than k256, but KITTY_WINDOW_ID
// alongside TMUX still gives k256.
INSTANTIATE_TEST_SUITE_P(
    Terminal, ChoosesFromTheEnvironment,
    ::testing::ValuesIn(std::vector<EnvCase>{
        {"Kitty", {{"TERM", "xterm-kitty"}, {"COLORTERM", "truecolor"}}, TermGraphics::kKitty},
        {"KittyByProgram", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "kitty"}}, TermGraphics::kKitty},
        {"WezTerm", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}}, TermGraphics::kKitty},
        {"SixelInTerm", {{"TERM", "xterm-sixel"}}, TermGraphics::kSixel},
        {"Foot", {{"TERM", "foot"}, {"COLORTERM", "truecolor"}}, TermGraphics::kSixel},
        {"Mlterm", {{"TERM", "mlterm"}}, TermGraphics::kSixel},
        {"Truecolor", {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, TermGraphics::kTruecolor},
        {"TwentyFourBit", {{"TERM", "xterm"}, {"COLORTERM", "24bit"}}, TermGraphics::kTruecolor},
        {"DirectTerm", {{"TERM", "xterm-direct"}}, TermGraphics::kTruecolor},
        {"Xterm256", {{"TERM", "xterm-256color"}}, TermGraphics::k256},
        {"PlainXterm", {{"TERM", "xterm"}}, TermGraphics::k256},
        {"LinuxConsole", {{"TERM", "linux"}}, TermGraphics::k16},
        {"Vt100", {{"TERM", "vt100"}}, TermGraphics::k16},
        {"NoTerm", {}, TermGraphics::k16},
        {"TmuxHasNoImages",
         {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/t,1,0"}, {"TERM_PROGRAM", "tmux"}},
         TermGraphics::k256},
        {"TmuxInsideKitty",
         {{"TERM", "screen-256color"}, {"TMUX", "/tmp/t,1,0"}, {"KITTY_WINDOW_ID", "1"}},
         TermGraphics::k256},
        {"TmuxTruecolorWhenSaid",
         {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/t,1,0"}, {"COLORTERM", "truecolor"}},
         TermGraphics::kTruecolor},
        {"TmuxTermWithoutTmuxVariable", {{"TERM", "tmux-256color"}}, TermGraphics::k256},
    }),
    [](const ::testing::TestParamInfo<EnvCase>& p) { return p.param.name; });

TEST(ChooseTermGraphics, TheOptionWinsOverTheEnvironment) {
  const Env kitty{{"TERM", "xterm-kitty"}};
  const Env linux{{"TERM", "linux"}};
  // kAuto is left out because it asks for the environment's choice. The two environments alone
  // would give kKitty and k16, so whichever form is requested differs from at least one of them.
  for (TermGraphics g : {TermGraphics::kKitty, TermGraphics::kSixel, TermGraphics::kTruecolor,
                         TermGraphics::k256, TermGraphics::k16}) {
    EXPECT_EQ(Choose(kitty, g), g);
    EXPECT_EQ(Choose(linux, g), g);
  }
}

}  // namespace
}  // namespace host
