// The one table of command-line options: CLI11 registers from it, --help
// prints it and the manual page is generated from it, so they cannot disagree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// How often an option may be given: a flag or a value once, or a value as
// often as wanted (each one kept).
enum class Repeat { kOnce, kMany };

struct OptionInfo {
  std::string_view group;      // Program, Machine, ...; empty: hidden from --help and the manual
  std::string_view names;      // "--help" or "--help,-h": the first is the option's key
  std::string_view valueName;  // empty for a flag
  std::string_view defaultText;
  std::string_view help;
  Repeat repeat = Repeat::kOnce;
};

const std::vector<OptionInfo>& OptionTable();
// The names of one row, split at the commas: {"--help", "-h"}.
std::vector<std::string_view> OptionNames(const OptionInfo& option);
// "--shot N:FILE", "--help, -h": how --help, the manual and the README write a row.
std::string OptionUsage(const OptionInfo& option);
std::string HelpText();
std::string ManPage();  // roff, section 6

}  // namespace host
