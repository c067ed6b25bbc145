// URL parameters through the command-line parser. The parser writes its one
// line to standard error; here it is caught and kept for the page.
#include "host/web/url_options.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace host::web {

namespace {

// Turns a query string into arguments, feeds them to the command-line parser and hands back either
// options or one line of error. OptionsFromQuery drives it: ArgumentsFromQuery splits the query,
// decodes the pieces and checks names against PageParameters, and a refusal there ends the work
// before the parser runs. A refusal from the parser itself goes through PageLine first. HexDigit
// serves Decoded, with -1 for a character that is no hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// As URLSearchParams decodes: a % without two hex digits stays as it is.
std::string Decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      // %41 gives 4 * 16 + 1 = 65, the letter A; a % with fewer than two characters after it fails
      // the length test and is copied.
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// The parser's line without what suits a terminal only.
std::string PageLine(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (auto nl = line.find('\n'); nl != std::string::npos) line.resize(nl);
  constexpr std::string_view kPrefix = "tavorin: ", kHelp = " (see --help)";
  if (line.compare(0, kPrefix.size(), kPrefix) == 0) line.erase(0, kPrefix.size());
  if (line.size() >= kHelp.size() && line.compare(line.size() - kHelp.size(), kHelp.size(), kHelp) == 0) {
    line.resize(line.size() - kHelp.size());
  }
  return line;
}

}  // namespace

const std::vector<std::string_view>& PageParameters() {
  static const std::vector<std::string_view> names = {"frames",  "keys",   "fps",      "heap",
                                                      "adapter", "no-fpu", "no-sound", "look"};
  return names;
}

// An empty list alone does not mean refusal, since an empty query gives one too: callers test
// error, which is not cleared here.
std::vector<std::string> ArgumentsFromQuery(std::string_view query, std::string& error) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::vector<std::string> args;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    // Decoding comes after the split, so an encoded & (%26) or = (%3D) stays part of its name or
    // value.
    const std::string name = Decoded(pair.substr(0, eq));
    const auto& known = PageParameters();
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      std::string list;
      for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
      error = "'" + name + "' is not a parameter of the page (" + list + ")";
      return {};
    }
    // As for URLSearchParams, "name=" is "name": a flag, or a value missing.
    const std::string value = eq == std::string_view::npos ? "" : Decoded(pair.substr(eq + 1));
    args.push_back("--" + name + (value.empty() ? "" : "=" + value));
  }
  return args;
}

PageOptions OptionsFromQuery(std::string_view query) {
  PageOptions result;
  std::vector<std::string> args = ArgumentsFromQuery(query, result.error);
  if (!result.error.empty()) return result;
  std::vector<const char*> argv = {"tavorin"};
  // argv points into the strings of args, so args must stay unchanged until the parser has
  // returned.
  for (const std::string& a : args) argv.push_back(a.c_str());

  ParseResult parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (parsed.options) {
    result.options = std::move(parsed.options);
  } else {
    result.error = PageLine(parsed.refusal);
    // Keeps error non-empty whenever options is unset, even if trimming left nothing.
    if (result.error.empty()) result.error = "the parameters were not taken";
  }
  return result;
}

}  // namespace host::web
