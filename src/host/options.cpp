// Parsing the command line with CLI11 into Options. Values are taken as text
// and checked here, so that every bad value gets one line naming it.
#include "host/options.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <string_view>

#include "host/option_table.h"
#include "platform/keytable.h"

namespace host {

namespace {

constexpr uint64_t kMaxFrame = 1'000'000'000'000ULL;

bool ParseWhole(const std::string& text, uint64_t maxValue, uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (maxValue - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

bool ParseDecimal(const std::string& text, double& out) {
  if (text.empty() || text.size() > 32) return false;
  bool dot = false, digit = false;
  for (char c : text) {
    if (c == '.' && !dot) {
      dot = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  out = std::strtod(text.c_str(), nullptr);
  return std::isfinite(out);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string ParseKeyList(const std::string& text, std::vector<ScriptedKey>& keys) {
  if (text.empty()) return "--keys: the list is empty";
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t colon = text.find(':', pos);
    if (colon == std::string::npos) return "--keys: '" + text.substr(pos) + "' is not FRAME:KEY";
    std::string frameText = text.substr(pos, colon - pos);
    uint64_t frame = 0;
    if (!ParseWhole(frameText, kMaxFrame, frame)) {
      return "--keys: '" + frameText + "' is not a frame number (0 to " + std::to_string(kMaxFrame) + ")";
    }
    // The key runs to the next comma; a comma right after the colon is the
    // comma key itself.
    std::size_t keyStart = colon + 1;
    std::size_t comma = text.find(',', keyStart == text.size() ? keyStart : keyStart + 1);
    std::string keyText =
        text.substr(keyStart, comma == std::string::npos ? std::string::npos : comma - keyStart);
    if (keyText.empty()) return "--keys: frame " + frameText + " has no key";
    ScriptedKey key;
    key.frame = frame;
    if (platform::IsBreakName(keyText)) {
      key.isBreak = true;
    } else if (auto word = platform::BiosWordForName(keyText)) {
      key.word = *word;
    } else {
      return "--keys: unknown key '" + keyText + "'";
    }
    keys.push_back(key);
    if (comma == std::string::npos) break;
    pos = comma + 1;
    if (pos == text.size()) return "--keys: the list ends with a comma";
  }
  return "";
}

namespace {

// What the command line gave, by each option's first name: the text of a
// value, the values of a repeatable option, whether a flag was set.
struct GivenOptions {
  std::map<std::string_view, std::string> values;
  std::map<std::string_view, std::vector<std::string>> lists;
  std::map<std::string_view, bool> flags;
  const std::string& Value(std::string_view name) const { return values.at(name); }
  const std::vector<std::string>& List(std::string_view name) const { return lists.at(name); }
  bool Flag(std::string_view name) const { return flags.at(name); }
};

// Every option comes from the one table, so --help, the manual page and the
// parser know the same options.
void RegisterOptions(CLI::App& app, GivenOptions& given) {
  app.set_help_flag("");
  app.allow_extras(false);
  app.allow_windows_style_options(false);
  for (const OptionInfo& o : OptionTable()) {
    std::string names(o.names);
    std::string_view key = OptionNames(o).front();
    CLI::Option* option = nullptr;
    if (o.valueName.empty()) {
      option = app.add_flag(names, given.flags[key]);
    } else if (o.repeat == Repeat::kMany) {
      option = app.add_option(names, given.lists[key])->take_all();
    } else {
      option = app.add_option(names, given.values[key]);
    }
    if (o.group.empty()) option->group("");
  }
}

}  // namespace

std::vector<std::string> ParserOptionNames() {
  CLI::App app{"tavorin"};
  GivenOptions given;
  RegisterOptions(app, given);
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

ParseResult ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app{"tavorin"};
  GivenOptions given;
  RegisterOptions(app, given);

  ParseResult result;
  auto fail = [&result](const std::string& line) {
    std::cerr << "tavorin: " << line << "\n";
    result.exitCode = 2;
    result.options.reset();
    return result;
  };

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    if (auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
    return fail(what + " (see --help)");
  }

  const std::string& frontend = given.Value("--frontend");
  const std::string& fps = given.Value("--fps");
  const std::string& frames = given.Value("--frames");
  const std::string& keys = given.Value("--keys");
  const std::string& shotScaled = given.Value("--shot-scaled");
  const std::string& scale = given.Value("--scale");
  const std::string& heap = given.Value("--heap");
  const std::string& adapter = given.Value("--adapter");
  const std::string& termGraphics = given.Value("--term-graphics");

  if (given.Flag("--help")) {
    std::cout << HelpText();
    return result;
  }
  if (given.Flag("--version")) {
    std::cout << "tavorin " << TAVORIN_VERSION << "\n";
    return result;
  }
  if (given.Flag("--manpage")) {
    std::cout << ManPage();
    return result;
  }

  Options o;
  if (!frontend.empty()) {
    std::string f = Lower(frontend);
    if (f == "window") {
      o.frontend = FrontendKind::kWindow;
    } else if (f == "terminal") {
      o.frontend = FrontendKind::kTerminal;
    } else if (f == "headless") {
      o.frontend = FrontendKind::kHeadless;
    } else {
      return fail("--frontend: '" + frontend + "' is not window, terminal or headless");
    }
  }
  if (given.Flag("--headless")) {
    if (o.frontend != FrontendKind::kAuto && o.frontend != FrontendKind::kHeadless) {
      return fail("--headless contradicts --frontend " + frontend);
    }
    o.frontend = FrontendKind::kHeadless;
  }
  if (!fps.empty()) {
    double value = 0;
    if (!ParseDecimal(fps, value) || value > 10000.0) {
      return fail("--fps: '" + fps + "' is not a rate from 0 to 10000 frames per second");
    }
    o.fps = value;
  }
  if (!frames.empty()) {
    uint64_t value = 0;
    if (!ParseWhole(frames, kMaxFrame, value) || value == 0) {
      return fail("--frames: '" + frames + "' is not a frame count from 1 to " + std::to_string(kMaxFrame));
    }
    o.frames = value;
  }
  if (!keys.empty()) {
    std::string error = ParseKeyList(keys, o.keys);
    if (!error.empty()) return fail(error);
  } else if (app.count("--keys") > 0) {
    return fail("--keys: the list is empty");
  }
  for (const ScriptedKey& k : o.keys) {
    if (o.frames && k.frame > *o.frames) {
      return fail("--keys: frame " + std::to_string(k.frame) + " comes after the last frame (" +
                  std::to_string(*o.frames) + ")");
    }
  }
  o.recordPath = given.Value("--record");
  o.wavPath = given.Value("--wav");
  for (const std::string& shot : given.List("--shot")) {
    std::size_t colon = shot.find(':');
    uint64_t frame = 0;
    if (colon == std::string::npos || !ParseWhole(shot.substr(0, colon), kMaxFrame, frame) || frame == 0 ||
        colon + 1 == shot.size()) {
      return fail("--shot: '" + shot + "' is not N:FILE.png with a frame N from 1");
    }
    o.shots.push_back({frame, shot.substr(colon + 1)});
  }
  if (!shotScaled.empty()) {
    std::string v = Lower(shotScaled);
    if (v == "on") {
      o.shotScaled = true;
    } else if (v == "off") {
      o.shotScaled = false;
    } else {
      return fail("--shot-scaled: '" + shotScaled + "' is not on or off");
    }
  }
  if (!scale.empty()) {
    uint64_t value = 0;
    if (!ParseWhole(scale, 16, value) || value == 0)
      return fail("--scale: '" + scale + "' is not from 1 to 16");
    o.scale = static_cast<int>(value);
  }
  o.integerScale = given.Flag("--integer-scale");
  o.noAspect = given.Flag("--no-aspect");
  o.fullscreen = given.Flag("--fullscreen");
  o.noSound = given.Flag("--no-sound");
  if (!heap.empty()) {
    uint64_t value = 0;
    if (!ParseWhole(heap, 1024 * 1024, value))
      return fail("--heap: '" + heap + "' is not a size in KiB (0 to 1048576)");
    o.heapKib = static_cast<uint32_t>(value);
  }
  if (!adapter.empty()) {
    std::string a = Lower(adapter);
    if (a != "vga" && a != "ega" && a != "mcga" && a != "none") {
      return fail("--adapter: '" + adapter + "' is not vga, ega, mcga or none");
    }
    o.adapter = a;
  }
  o.noFpu = given.Flag("--no-fpu");
  o.bench = given.Flag("--bench");
  if (!termGraphics.empty()) {
    std::string t = Lower(termGraphics);
    if (t == "kitty") {
      o.termGraphics = TermGraphics::kKitty;
    } else if (t == "sixel") {
      o.termGraphics = TermGraphics::kSixel;
    } else if (t == "truecolor") {
      o.termGraphics = TermGraphics::kTruecolor;
    } else if (t == "256") {
      o.termGraphics = TermGraphics::k256;
    } else if (t == "16") {
      o.termGraphics = TermGraphics::k16;
    } else {
      return fail("--term-graphics: '" + termGraphics + "' is not kitty, sixel, truecolor, 256 or 16");
    }
  }
  if (o.frontend == FrontendKind::kHeadless && !o.frames) {
    bool ends = false;
    for (const ScriptedKey& k : o.keys) {
      // An extended key (character 00h or E0h) reads as 0 and then its scan
      // code, so a scan code of 27 ends the run as well.
      const uint8_t character = static_cast<uint8_t>(k.word & 0xFFu),
                    scan = static_cast<uint8_t>(k.word >> 8);
      const bool extended = (character == 0x00 || character == 0xE0) && scan != 0;
      ends = ends || k.isBreak || character == 27u || (extended && scan == 27u);
    }
    if (!ends) return fail("a headless run without --frames N or an esc in --keys would never end");
  }
  result.options = o;
  return result;
}

}  // namespace host
