// The one table of command-line options: the parser registers and checks them
// from it, --help prints it, the manual page and the README's table are made
// from it, and shell completions can be, so they cannot disagree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/options.h"

namespace host {

// How often an option may be given: a flag or a value once, or a value as
// often as wanted (each one kept).
enum class Repeat { kOnce, kMany };

// What an option takes after its name.
enum class ValueKind {
  kFlag,     // nothing
  kWhole,    // a whole number from least to most (leading zeros allowed)
  kDecimal,  // digits with at most one point, from least to most, or 0 when zeroToo
  kChoice,   // one of choices, in any case
  kFile,     // a file name ending in one of extensions
  kShot,     // N:FILE (N from 1), 0:FILE or end:FILE, FILE ending in one of extensions
  kKeyList,  // FRAME:KEY,...
};

// The options the parser answers itself, printing and exiting.
enum class Information { kHelp, kVersion, kManualPage };

// A flag that is short for a --frontend value (--headless).
struct ShortForFrontend {
  FrontendKind frontend;
  bool operator==(const ShortForFrontend&) const = default;
};

// A choice stored in an Options member: choices[i] of the row gives values[i].
template <class T>
struct ChoiceTarget {
  T Options::*member;
  std::vector<T> values;
  bool operator==(const ChoiceTarget&) const = default;
};

// Where the parser puts an option: a member of Options of the value's type, so
// that a misspelt target cannot compile.
using OptionTarget = std::variant<
    std::monostate, Information, ShortForFrontend, bool Options::*, std::optional<uint64_t> Options::*,
    uint32_t Options::*, int Options::*, std::optional<double> Options::*, std::string Options::*,
    std::vector<ShotRequest> Options::*, std::vector<ScriptedKey> Options::*, ChoiceTarget<FrontendKind>,
    ChoiceTarget<Adapter>, ChoiceTarget<TermGraphics>, ChoiceTarget<Look>, ChoiceTarget<bool>>;

struct OptionInfo {
  std::string_view group;      // Program, Machine, ...; empty: hidden from --help and the manual
  std::string_view names;      // "--help" or "--help,-h": the first is the option's name in messages
  std::string_view valueName;  // "N", "FILE"; empty for a flag and a choice (its choices are listed)
  std::string_view defaultText;
  std::string_view help;
  ValueKind kind = ValueKind::kFlag;
  Repeat repeat = Repeat::kOnce;
  std::vector<std::string_view> choices;     // kChoice: every value taken, lower case
  std::vector<std::string_view> extensions;  // kFile, kShot: what can be written (".png")
  double least = 0, most = 0;                // kWhole, kDecimal
  bool zeroToo = false;                      // kDecimal: 0 is taken as well (below least)
  OptionTarget target;
};

const std::vector<OptionInfo>& OptionTable();
// The names of one row, split at the commas: {"--help", "-h"}.
std::vector<std::string_view> OptionNames(const OptionInfo& option);
// "N:FILE", "window|terminal|headless", empty for a flag.
std::string OptionValueName(const OptionInfo& option);
// "--shot N:FILE", "--help, -h": how --help, the manual and the README write a row.
std::string OptionUsage(const OptionInfo& option);
// The help with its notes in one pair of parentheses: "... (repeatable; default:
// none)"; withDefault false leaves the default out (the README has a column).
std::string OptionHelp(const OptionInfo& option, bool withDefault = true);
// What a value must be, for refusals: "a whole number from 1 to 16".
std::string OptionExpects(const OptionInfo& option);
// --help, its lines wrapped to width columns at spaces.
std::string HelpText(std::size_t width = 80);
std::string ManPage();  // roff, section 6
// --version: the build's version, the licence and the fonts' author and licence.
std::string VersionText();

}  // namespace host
