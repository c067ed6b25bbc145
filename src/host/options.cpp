// Parsing the command line with CLI11 into Options, every option registered
// from the one table. CLI11 checks and converts each value (its ranges,
// IsMember and Transformer) after our own checks of the value's form; every
// refusal, CLI11's own included, becomes one line naming the option.
#include "host/options.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <type_traits>

#include "host/message_text.h"
#include "host/option_table.h"
#include "platform/keytable.h"

namespace host {

namespace {

// The digits of a whole number without its leading zeros ("0" stays), so that
// 010 is ten and not CLI11's octal eight; nullopt when text is not digits.
std::optional<std::string> WholeDigits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const std::size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
  return std::string(text.substr(first));
}

bool ReadWhole(std::string_view text, uint64_t most, uint64_t& out) {
  std::optional<std::string> digits = WholeDigits(text);
  if (!digits) return false;
  uint64_t value = 0;
  const char* end = digits->data() + digits->size();
  auto [ptr, error] = std::from_chars(digits->data(), end, value);
  if (error != std::errc() || ptr != end || value > most) return false;
  out = value;
  return true;
}

// Digits with at most one point and at least one digit: no sign, exponent,
// hexadecimal, inf or nan, which strtod would take.
bool IsDecimal(std::string_view text) {
  bool point = false, digit = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
  }
  return digit;
}

bool Lowered(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

std::string_view NameOf(const OptionInfo& row) { return OptionNames(row).front(); }

std::string NotA(const OptionInfo& row, const std::string& value) {
  return Quoted(value) + " is not " + OptionExpects(row);
}

std::string DoesNotEndIn(const OptionInfo& row, const std::string& value) {
  std::string out = Quoted(value) + " does not end in ";
  for (std::size_t i = 0; i < row.extensions.size(); ++i) {
    if (i > 0) out += i + 1 == row.extensions.size() ? " or " : ", ";
    out += row.extensions[i];
  }
  return out;
}

// A pipe or a device (/dev/stdout, /dev/fd/3) is written as a stream whatever
// its name, where the option has only one format to write.
bool NamesStream(std::string_view path) {
  struct stat st {};
  return stat(std::string(path).c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

bool WritableExtension(const OptionInfo& row, std::string_view path) {
  const std::string extension = FileExtension(path);
  for (std::string_view e : row.extensions) {
    if (e == extension) return true;
  }
  return row.extensions.size() == 1 && NamesStream(path);
}

// N:FILE, 0:FILE or end:FILE. Returns what is wrong, empty when fine.
std::string ParseShot(const OptionInfo& row, const std::string& text, ShotRequest& shot) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return NotA(row, text);
  const std::string head = text.substr(0, colon);
  shot.path = text.substr(colon + 1);
  shot.frame = 0;
  if (Lowered(head, "end")) {
    shot.kind = ShotKind::kEnd;
  } else if (uint64_t frame = 0; ReadWhole(head, static_cast<uint64_t>(row.most), frame)) {
    shot.kind = frame == 0 ? ShotKind::kTitle : ShotKind::kFrame;
    shot.frame = frame;
  } else {
    return NotA(row, text);
  }
  if (shot.path.empty()) return Quoted(text) + " has no file name";
  if (!WritableExtension(row, shot.path)) return DoesNotEndIn(row, text);
  return "";
}

}  // namespace

std::string ParseKeyList(const std::string& text, std::vector<ScriptedKey>& keys) {
  if (text.empty()) return "the list is empty";
  std::vector<ScriptedKey> parsed;
  std::size_t pos = 0;
  for (int item = 1;; ++item) {
    const std::string where = "item " + std::to_string(item);
    const std::size_t colon = text.find(':', pos), comma = text.find(',', pos);
    if (colon == std::string::npos || comma < colon) {
      const std::string got = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
      if (got.empty()) {
        return where + " is empty (" + Quoted("") +
               (pos == text.size() ? " at the end)" : " at character " + std::to_string(pos + 1) + ")");
      }
      return where + " " + Quoted(got) + " is not FRAME:KEY";
    }
    const std::string frameText = text.substr(pos, colon - pos);
    // The key runs to the next comma; a comma right after the colon is the
    // comma key itself.
    const std::size_t keyStart = colon + 1;
    const std::size_t keyEnd = text.find(',', keyStart == text.size() ? keyStart : keyStart + 1);
    const std::string keyText =
        text.substr(keyStart, keyEnd == std::string::npos ? std::string::npos : keyEnd - keyStart);
    ScriptedKey key;
    if (!ReadWhole(frameText, kMaxFrame, key.frame)) {
      return where + ": " + Quoted(frameText) + " is not a frame number from 0 to " +
             std::to_string(kMaxFrame);
    }
    if (keyText.empty()) return where + " " + Quoted(text.substr(pos, keyStart - pos)) + " has no key";
    if (platform::IsBreakName(keyText)) {
      key.isBreak = true;
    } else if (auto word = platform::BiosWordForName(keyText)) {
      key.word = *word;
    } else {
      return where + ": unknown key " + Quoted(keyText);
    }
    parsed.push_back(key);
    if (keyEnd == std::string::npos) break;
    pos = keyEnd + 1;
  }
  keys.insert(keys.end(), parsed.begin(), parsed.end());
  return "";
}

std::size_t HelpWidth() {
  winsize size{};
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return 80;
}

namespace {

// One step of a value's check: what is wrong with it ("" when fine), told with
// the value as given; it may rewrite value for the next step and for CLI11's
// conversion.
using Step = std::function<std::string(std::string& value, const std::string& given)>;

// A CLI11 validator as a step, its refusal worded as ours.
Step Cli(CLI::Validator validator, const OptionInfo& row) {
  return
      [validator = std::move(validator), &row](std::string& value, const std::string& given) -> std::string {
        std::string why;
        try {
          why = validator(value);
        } catch (const CLI::ValidationError& e) {
          why = e.what();
        }
        return why.empty() ? "" : NotA(row, given);
      };
}

// CLI11's parse into Options, with the state its callbacks fill.
class Parser {
 public:
  Parser() {
    app_.set_help_flag("");
    app_.allow_extras(false);
    app_.allow_windows_style_options(false);
    for (const OptionInfo& row : OptionTable()) Bind(row);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  ParseResult Parse(int argc, const char* const* argv);
  const CLI::App& App() const { return app_; }

 private:
  void Bind(const OptionInfo& row);
  CLI::Option* Add(const OptionInfo& row, CLI::Option* option, std::vector<Step> steps);
  std::string Translate(const CLI::ParseError& error) const;
  std::string CrossCheck() const;

  CLI::App app_{"tavorin"};
  Options options_;
  std::array<bool, 3> information_{};  // by Information
  std::optional<FrontendKind> shortFor_;
  std::string refusal_;  // the first refusal of our steps, with the option's name
};

// Every value's steps begin with the same refusal of an empty one.
CLI::Option* Parser::Add(const OptionInfo& row, CLI::Option* option, std::vector<Step> steps) {
  steps.insert(steps.begin(), [&row](std::string& value, const std::string&) -> std::string {
    return value.empty() ? "the value is empty; it takes " + OptionExpects(row) : "";
  });
  option->transform(CLI::Validator(
      [this, &row, steps = std::move(steps)](std::string& value) -> std::string {
        const std::string given = value;
        for (const Step& step : steps) {
          if (std::string why = step(value, given); !why.empty()) {
            if (refusal_.empty()) refusal_ = std::string(NameOf(row)) + ": " + why;
            return why;
          }
        }
        return "";
      },
      OptionExpects(row)));
  // One value per --shot: "--shot 1:a.png b" leaves b an extra argument.
  option->allow_extra_args(false);
  if (row.repeat == Repeat::kMany) option->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  return option;
}

void Parser::Bind(const OptionInfo& row) {
  const std::string names(row.names);
  std::visit(
      [&](const auto& target) {
        using T = std::decay_t<decltype(target)>;
        CLI::Option* option = nullptr;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return;  // a row that binds nothing
        } else if constexpr (std::is_same_v<T, Information>) {
          option = app_.add_flag_callback(names,
                                          [this, target] { information_[static_cast<int>(target)] = true; });
        } else if constexpr (std::is_same_v<T, ShortForFrontend>) {
          option = app_.add_flag_callback(names, [this, target] { shortFor_ = target.frontend; });
        } else if constexpr (std::is_same_v<T, bool Options::*>) {
          option = app_.add_flag(names, options_.*target);
        } else if constexpr (std::is_same_v<T, std::optional<uint64_t> Options::*> ||
                             std::is_same_v<T, uint32_t Options::*> || std::is_same_v<T, int Options::*>) {
          option =
              Add(row, app_.add_option(names, options_.*target),
                  {[&row](std::string& value, const std::string& given) -> std::string {
                     std::optional<std::string> digits = WholeDigits(value);
                     if (!digits) return NotA(row, given);
                     value = *digits;
                     return "";
                   },
                   Cli(CLI::Range(static_cast<uint64_t>(row.least), static_cast<uint64_t>(row.most)), row)});
        } else if constexpr (std::is_same_v<T, std::optional<double> Options::*>) {
          option = Add(row, app_.add_option(names, options_.*target),
                       {[&row](std::string& value, const std::string& given) {
                          return IsDecimal(value) ? "" : NotA(row, given);
                        },
                        Cli(CLI::Range(0.0, row.most), row),
                        [&row](std::string& value, const std::string& given) -> std::string {
                          // Below the least, only 0 itself is taken: a value too
                          // small for a double reads as 0 and is not.
                          const bool zero = value.find_first_of("123456789") == std::string::npos;
                          const double rate = std::strtod(value.c_str(), nullptr);
                          return rate < row.least && !(row.zeroToo && zero) ? NotA(row, given) : "";
                        }});
        } else if constexpr (std::is_same_v<T, std::string Options::*>) {
          option = Add(row, app_.add_option(names, options_.*target),
                       {[&row](std::string& value, const std::string&) {
                         return WritableExtension(row, value) ? "" : DoesNotEndIn(row, value);
                       }});
        } else if constexpr (std::is_same_v<T, std::vector<ShotRequest> Options::*>) {
          option = Add(row,
                       app_.add_option_function<std::vector<std::string>>(
                           names,
                           [this, &row, target](const std::vector<std::string>& values) {
                             for (const std::string& value : values) {
                               ShotRequest shot;
                               ParseShot(row, value, shot);
                               (options_.*target).push_back(std::move(shot));
                             }
                           }),
                       {[&row](std::string& value, const std::string&) {
                         ShotRequest shot;
                         return ParseShot(row, value, shot);
                       }});
        } else if constexpr (std::is_same_v<T, std::vector<ScriptedKey> Options::*>) {
          option = Add(
              row,
              app_.add_option_function<std::string>(
                  names, [this, target](const std::string& value) { ParseKeyList(value, options_.*target); }),
              {[](std::string& value, const std::string&) {
                std::vector<ScriptedKey> keys;
                return ParseKeyList(value, keys);
              }});
        } else {
          // ChoiceTarget<E>: IsMember takes the names in any case, Transformer
          // gives CLI11 the value to convert.
          std::vector<std::string> choices(row.choices.begin(), row.choices.end());
          std::vector<std::pair<std::string, typename decltype(target.values)::value_type>> mapping;
          for (std::size_t i = 0; i < choices.size(); ++i) mapping.emplace_back(choices[i], target.values[i]);
          option = Add(row, app_.add_option(names, options_.*(target.member)),
                       {Cli(CLI::IsMember(choices, CLI::ignore_case), row),
                        Cli(CLI::Transformer(mapping, CLI::ignore_case), row)});
        }
        // A flag takes no value: --fullscreen=no is refused, not read.
        if (row.kind == ValueKind::kFlag) option->disable_flag_override();
        if (row.group.empty()) option->group("");
      },
      row.target);
}

// The row CLI11 names at the start of its message ("--fps: 1 required ...",
// "fullscreen was given a disallowed flag override"), which it writes so for
// every count of values it finds wrong in one option.
const OptionInfo* RowNamedIn(std::string_view message) {
  for (const OptionInfo& row : OptionTable()) {
    for (std::string_view name : {NameOf(row), NameOf(row).substr(2)}) {
      if (message.starts_with(name) && message.size() > name.size() &&
          (message[name.size()] == ':' || message[name.size()] == ' ')) {
        return &row;
      }
    }
  }
  return nullptr;
}

std::string Parser::Translate(const CLI::ParseError& error) const {
  // Our steps worded the value's refusal; CLI11 only passed it on.
  if (!refusal_.empty()) return refusal_;
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::ExtrasError)) {
    bool afterMark = false;
    for (const std::string& extra : app_.remaining()) {
      if (extra == "--" && !afterMark) {
        afterMark = true;
        continue;
      }
      if (!afterMark && extra.size() > 1 && extra[0] == '-') {
        const std::size_t equals = extra.rfind("--", 0) == 0 ? extra.find('=') : std::string::npos;
        return "unknown option " + Quoted(extra.substr(0, equals)) + " (see --help)";
      }
      return Quoted(extra) + " is not an option; the program takes no arguments (see --help)";
    }
  }
  const OptionInfo* row = RowNamedIn(error.what());
  if (row != nullptr && error.get_exit_code() == static_cast<int>(CLI::ExitCodes::ArgumentMismatch)) {
    const std::string name(NameOf(*row));
    const CLI::Option* option = app_.get_option_no_throw(name);
    if (option != nullptr && option->count() > 1) {
      return name + ": given " + std::to_string(option->count()) + " times; it takes one value";
    }
    if (row->kind == ValueKind::kFlag) return name + ": takes no value";
    return name + ": no value given; it takes " + OptionExpects(*row);
  }
  // Not met with the options of the table; CLI11's text, made safe to print.
  return "cannot read the command line: " + Quoted(error.what());
}

const OptionInfo* RowOf(const OptionTarget& target) {
  for (const OptionInfo& row : OptionTable()) {
    if (row.target == target) return &row;
  }
  return nullptr;
}

// "--frontend window": how the user would have written a frontend.
std::string FrontendWritten(FrontendKind kind) {
  for (const OptionInfo& row : OptionTable()) {
    if (const auto* target = std::get_if<ChoiceTarget<FrontendKind>>(&row.target)) {
      for (std::size_t i = 0; i < target->values.size(); ++i) {
        if (target->values[i] == kind) return std::string(NameOf(row)) + " " + std::string(row.choices[i]);
      }
    }
  }
  return "";
}

// What no single option can tell: how they go together.
std::string Parser::CrossCheck() const {
  const Options& o = options_;
  if (shortFor_ && o.frontend != FrontendKind::kAuto && o.frontend != *shortFor_) {
    return std::string(NameOf(*RowOf(ShortForFrontend{*shortFor_}))) + " contradicts " +
           FrontendWritten(o.frontend);
  }
  for (const ScriptedKey& k : o.keys) {
    if (o.frames && k.frame > *o.frames) {
      return std::string(NameOf(*RowOf(&Options::keys))) + ": frame " + std::to_string(k.frame) +
             " comes after the last frame (" + std::to_string(*o.frames) + ")";
    }
  }
  const FrontendKind frontend = shortFor_ ? *shortFor_ : o.frontend;
  if (frontend == FrontendKind::kHeadless && !o.frames) {
    bool ends = false;
    for (const ScriptedKey& k : o.keys) {
      // An extended key (character 00h or E0h) reads as 0 and then its scan
      // code, so a scan code of 27 ends the run as well.
      const uint8_t character = static_cast<uint8_t>(k.word & 0xFFu),
                    scan = static_cast<uint8_t>(k.word >> 8);
      const bool extended = (character == 0x00 || character == 0xE0) && scan != 0;
      ends = ends || k.isBreak || character == 27u || (extended && scan == 27u);
    }
    if (!ends) return "a headless run without --frames N or an esc in --keys would never end";
  }
  return "";
}

// Standard output in full, or exit code 74 with the reason.
int Print(const std::string& text, const char* what) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written && !std::ferror(stdout)) return 0;
  const int error = errno;
  std::fprintf(stderr, "tavorin: cannot write the %s to standard output: %s\n", what,
               error != 0 ? std::strerror(error) : "write failed");
  return 74;
}

ParseResult Parser::Parse(int argc, const char* const* argv) {
  ParseResult result;
  const auto refuse = [&result](std::string why) {
    std::fprintf(stderr, "tavorin: %s\n", why.c_str());
    result.refusal = std::move(why);
    result.exitCode = 2;
    return result;
  };
  try {
    app_.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return refuse(Translate(error));
  }
  if (information_[static_cast<int>(Information::kHelp)]) {
    result.exitCode = Print(HelpText(HelpWidth()), "help");
    return result;
  }
  if (information_[static_cast<int>(Information::kVersion)]) {
    result.exitCode = Print(VersionText(), "version");
    return result;
  }
  if (information_[static_cast<int>(Information::kManualPage)]) {
    result.exitCode = Print(ManPage(), "manual page");
    return result;
  }
  if (std::string why = CrossCheck(); !why.empty()) return refuse(std::move(why));
  result.options = options_;
  if (shortFor_) result.options->frontend = *shortFor_;
  return result;
}

}  // namespace

std::vector<std::string> ParserOptionNames() {
  Parser parser;
  std::vector<std::string> names;
  for (const CLI::Option* option : parser.App().get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

ParseResult ParseCommandLine(int argc, const char* const* argv) { return Parser().Parse(argc, argv); }

}  // namespace host
