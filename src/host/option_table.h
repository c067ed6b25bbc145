// The one table of command-line options: CLI11 registers from it, --help
// prints it and the manual page is generated from it, so they cannot disagree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

struct OptionInfo {
  std::string_view group;      // Program, Machine, Window, Terminal, Recorders
  std::string_view names;      // "--fps" or "--frontend,--headless"
  std::string_view valueName;  // empty for a flag
  std::string_view defaultText;
  std::string_view help;
};

const std::vector<OptionInfo>& OptionTable();
std::string HelpText();
std::string ManPage();  // roff, section 6

}  // namespace host
