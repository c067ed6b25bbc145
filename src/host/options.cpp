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

ParseResult ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app{"tavorin"};
  app.set_help_flag("");
  app.allow_extras(false);
  app.allow_windows_style_options(false);

  std::string frontend, fps, frames, keys, record, wav, scale, heap, adapter, termGraphics, shotScaled;
  std::vector<std::string> shots;
  bool headless = false, integerScale = false, noAspect = false, fullscreen = false, noSound = false;
  bool noFpu = false, bench = false, help = false, version = false, manpage = false;

  app.add_option("--frontend", frontend);
  app.add_flag("--headless", headless);
  app.add_option("--fps", fps);
  app.add_option("--frames", frames);
  app.add_option("--keys", keys);
  app.add_option("--record", record);
  app.add_option("--shot", shots)->take_all();
  app.add_option("--shot-scaled", shotScaled);
  app.add_option("--wav", wav);
  app.add_option("--scale", scale);
  app.add_flag("--integer-scale", integerScale);
  app.add_flag("--no-aspect", noAspect);
  app.add_flag("--fullscreen", fullscreen);
  app.add_flag("--no-sound", noSound);
  app.add_option("--heap", heap);
  app.add_option("--adapter", adapter);
  app.add_flag("--no-fpu", noFpu);
  app.add_flag("--bench", bench);
  app.add_option("--term-graphics", termGraphics);
  app.add_flag("--help,-h", help);
  app.add_flag("--version", version);
  app.add_flag("--manpage", manpage)->group("");  // used by the build to make tavorin.6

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

  if (help) {
    std::cout << HelpText();
    return result;
  }
  if (version) {
    std::cout << "tavorin " << TAVORIN_VERSION << "\n";
    return result;
  }
  if (manpage) {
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
  if (headless) {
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
  o.recordPath = record;
  o.wavPath = wav;
  for (const std::string& shot : shots) {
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
  o.integerScale = integerScale;
  o.noAspect = noAspect;
  o.fullscreen = fullscreen;
  o.noSound = noSound;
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
  o.noFpu = noFpu;
  o.bench = bench;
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
    for (const ScriptedKey& k : o.keys) ends = ends || k.isBreak || (k.word & 0xFFu) == 27u;
    if (!ends) return fail("a headless run without --frames N or an esc in --keys would never end");
  }
  result.options = o;
  return result;
}

}  // namespace host
