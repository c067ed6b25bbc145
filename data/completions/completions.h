// Shell completion scripts for bash, zsh and fish, written from the option
// table, so that every shell offers the options, the choices and the file
// arguments the program takes, and nothing it does not.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/option_table.h"

namespace completions {

// How an option's value names a file: not at all, as the whole value
// ("FILE"), or after a frame number and a colon ("N:FILE").
enum class FileValue { kNone, kWhole, kAfterColon };

// What the table says of one option's value. The two readings of the table
// are here alone, so that the generator follows the table's form.
std::vector<std::string_view> ChoicesOf(const host::OptionInfo& option);
FileValue TakesFile(const host::OptionInfo& option);

// A name or a choice that a script could not hold as a plain word (anything
// beyond letters, digits and . _ + -) is refused rather than quoted: the
// scripts then never carry text a shell would expand.
class UnsafeName : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The scripts for the options shown in --help (rows with a group).
std::string BashScript(const std::vector<host::OptionInfo>& table);
std::string ZshScript(const std::vector<host::OptionInfo>& table);
std::string FishScript(const std::vector<host::OptionInfo>& table);

}  // namespace completions
