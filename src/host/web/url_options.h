// The page's URL parameters as the command line: ?frames=100&no-fpu becomes
// --frames=100 --no-fpu and goes through the binary's own parser, so a bad
// value gets the same one-line message.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"

namespace host::web {

// The parameters the page takes: the program's and the machine's options that
// mean something in a browser.
const std::vector<std::string_view>& PageParameters();

// A query ("?a=1&b", the leading ? optional) as arguments after argv[0]:
// name=value as --name=value, a bare name (or an empty value) as --name. Values are decoded as
// forms are (+ is a space, %HH a byte). Sets error for a name the page does
// not take.
std::vector<std::string> ArgumentsFromQuery(std::string_view query, std::string& error);

struct PageOptions {
  std::optional<Options> options;  // set when the program should run
  std::string error;               // one line, naming the problem
};
PageOptions OptionsFromQuery(std::string_view query);

}  // namespace host::web
