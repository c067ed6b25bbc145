// The environment's word on the terminal: TERM, TERM_PROGRAM, COLORTERM and
// TMUX. Inside tmux no images pass, and 24-bit colour only when COLORTERM says.
#include "host/terminal/graphics_choice.h"

#include <string_view>

namespace host {

namespace {

// Settles the form of pictures by tests run from a stated wish down to the smallest colour set,
// where the first match wins, so their order is part of the rule. An unset variable reads as an
// empty string, which lets the tests compare without checking for null. Nothing is kept between
// calls.
std::string_view Get(const EnvLookup& env, const char* name) {
  const char* value = env(name);
  return value == nullptr ? std::string_view{} : std::string_view{value};
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

TermGraphics ChooseTermGraphics(TermGraphics requested, const EnvLookup& env) {
  if (requested != TermGraphics::kAuto) return requested;
  const std::string_view term = Get(env, "TERM");
  const std::string_view program = Get(env, "TERM_PROGRAM");
  const std::string_view colorTerm = Get(env, "COLORTERM");
  const bool truecolor = colorTerm == "truecolor" || colorTerm == "24bit";
  // Tested before the image terminals because variables of the outer terminal, such as
  // KITTY_WINDOW_ID, can still be set inside tmux.
  const bool inTmux = !Get(env, "TMUX").empty() || term.starts_with("tmux");
  if (inTmux) return truecolor ? TermGraphics::kTruecolor : TermGraphics::k256;

  // Must precede the colour tests: TERM=xterm-256color with TERM_PROGRAM=WezTerm is to give kitty
  // images, not 256 colours.
  if (term == "xterm-kitty" || program == "kitty" || program == "WezTerm" ||
      !Get(env, "KITTY_WINDOW_ID").empty()) {
    return TermGraphics::kKitty;
  }
  if (Contains(term, "sixel") || term.starts_with("foot") || term.starts_with("mlterm") ||
      program == "mlterm") {
    return TermGraphics::kSixel;
  }
  // COLORTERM outranks the name in TERM, so xterm-256color with COLORTERM=truecolor gets 24-bit
  // colour.
  if (truecolor || Contains(term, "direct")) return TermGraphics::kTruecolor;
  if (Contains(term, "256color")) return TermGraphics::k256;
  if (term == "linux" || term.starts_with("vt") || term.starts_with("ansi") || term.starts_with("cons")) {
    return TermGraphics::k16;
  }
  // Plain "xterm", "screen", "rxvt": every emulator still in use has the 256.
  if (term.starts_with("xterm") || term.starts_with("screen") || term.starts_with("rxvt") ||
      term.starts_with("alacritty") || term.starts_with("st")) {
    return TermGraphics::k256;
  }
  // An empty or unfamiliar TERM that no other variable has settled gets the smallest set.
  return TermGraphics::k16;
}

const char* TermGraphicsName(TermGraphics graphics) {
  switch (graphics) {
    case TermGraphics::kAuto:
      return "auto";
    case TermGraphics::kKitty:
      return "kitty";
    case TermGraphics::kSixel:
      return "sixel";
    case TermGraphics::kTruecolor:
      return "truecolor";
    case TermGraphics::k256:
      return "256";
    case TermGraphics::k16:
      return "16";
  }
  return "?";
}

}  // namespace host
