// The three completion scripts, each in its shell's own idiom: bash through
// bash-completion's helpers (with a plain fallback), zsh through _arguments,
// fish through complete. Help texts are quoted for each shell; names and
// choices are only ever plain words.
#include "completions.h"

#include <sstream>

namespace completions {

std::vector<std::string_view> ChoicesOf(const host::OptionInfo& option) {
  if (option.kind != host::ValueKind::kChoice) return {};
  return option.choices;
}

FileValue TakesFile(const host::OptionInfo& option) {
  switch (option.kind) {
    case host::ValueKind::kFile:
      return FileValue::kWhole;
    case host::ValueKind::kShot:
      return FileValue::kAfterColon;
    default:
      return FileValue::kNone;
  }
}

namespace {

// One option as the scripts need it.
struct Row {
  std::vector<std::string_view> names;
  std::vector<std::string_view> choices;
  FileValue file = FileValue::kNone;
  bool takesValue = false;
  bool repeatable = false;
  std::string valueName;
  std::string_view help;
};

bool IsPlainWord(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '+' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::vector<Row> Rows(const std::vector<host::OptionInfo>& table) {
  std::vector<Row> rows;
  for (const host::OptionInfo& option : table) {
    if (option.group.empty()) continue;  // hidden from --help, so from the shells too
    Row row{.names = host::OptionNames(option),
            .choices = ChoicesOf(option),
            .file = TakesFile(option),
            .takesValue = option.kind != host::ValueKind::kFlag,
            .repeatable = option.repeat == host::Repeat::kMany,
            .valueName = host::OptionValueName(option),
            .help = option.help};
    for (std::string_view name : row.names) {
      if (!IsPlainWord(name) || name.size() < 2 || name[0] != '-' || name == "--") {
        throw UnsafeName("option name '" + std::string(name) + "' is not a plain option word");
      }
    }
    for (std::string_view choice : row.choices) {
      if (!IsPlainWord(choice)) {
        throw UnsafeName(std::string(row.names.front()) + ": choice '" + std::string(choice) +
                         "' is not a plain word");
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string Join(const std::vector<std::string_view>& words, std::string_view separator) {
  std::string out;
  for (std::string_view w : words) {
    if (!out.empty()) out += separator;
    out += w;
  }
  return out;
}

// 'text' for sh and zsh: a quote inside closes, escapes and reopens.
std::string ShellQuoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// 'text' for fish, where a backslash and a quote are escaped inside quotes.
std::string FishQuoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// _arguments reads a backslash, brackets and colons in its specs as syntax.
std::string ZshSpecText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '[' || c == ']' || c == ':') out += '\\';
    out += c;
  }
  return out;
}

bool IsLong(std::string_view name) { return name.size() > 2 && name[1] == '-'; }

}  // namespace

std::string BashScript(const std::vector<host::OptionInfo>& table) {
  const std::vector<Row> rows = Rows(table);
  std::vector<std::string_view> all, wholeFiles, frameFiles, typed;
  std::ostringstream choiceArms;
  for (const Row& row : rows) {
    all.insert(all.end(), row.names.begin(), row.names.end());
    if (!row.takesValue) continue;
    if (!row.choices.empty()) {
      choiceArms << "        " << Join(row.names, " | ") << ")\n"
                 << "            _tavorin_words '" << Join(row.choices, " ") << "'\n"
                 << "            return\n            ;;\n";
    } else if (row.file == FileValue::kWhole) {
      wholeFiles.insert(wholeFiles.end(), row.names.begin(), row.names.end());
    } else if (row.file == FileValue::kAfterColon) {
      frameFiles.insert(frameFiles.end(), row.names.begin(), row.names.end());
    } else {
      typed.insert(typed.end(), row.names.begin(), row.names.end());
    }
  }

  std::ostringstream out;
  out << "# bash completion for tavorin                               -*- shell-script -*-\n"
         "# Made at build time from the program's option table: do not edit.\n"
         "\n"
         "# Words from a fixed list that start with what is typed.\n"
         "_tavorin_words()\n"
         "{\n"
         "    mapfile -t COMPREPLY < <(compgen -W \"$1\" -- \"$cur\")\n"
         "}\n"
         "\n"
         "_tavorin_files()\n"
         "{\n"
         "    if declare -F _filedir >/dev/null; then\n"
         "        _filedir\n"
         "    else\n"
         "        compopt -o filenames 2>/dev/null\n"
         "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
         "    fi\n"
         "}\n"
         "\n"
         "# N:FILE: the frame number as typed, then a file after the colon.\n"
         "_tavorin_files_after_colon()\n"
         "{\n"
         "    [[ $cur == *:* ]] || return 0\n"
         "    local frame=${cur%%:*}: i\n"
         "    cur=${cur#*:}\n"
         "    _tavorin_files\n"
         "    for i in \"${!COMPREPLY[@]}\"; do\n"
         "        COMPREPLY[i]=$frame${COMPREPLY[i]}\n"
         "    done\n"
         "    cur=$frame$cur\n"
         "    # Readline replaces only the text after the colon.\n"
         "    if declare -F __ltrim_colon_completions >/dev/null; then\n"
         "        __ltrim_colon_completions \"$cur\"\n"
         "    fi\n"
         "}\n"
         "\n"
         "_tavorin()\n"
         "{\n"
         "    local cur prev words cword split=false\n"
         "    if declare -F _init_completion >/dev/null; then\n"
         "        _init_completion -s -n : || return\n"
         "    else\n"
         "        # Without bash-completion: whole words only, no --opt=value or N:FILE.\n"
         "        cur=${COMP_WORDS[COMP_CWORD]}\n"
         "        prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "    fi\n"
         "\n"
         "    case $prev in\n"
      << choiceArms.str();
  if (!wholeFiles.empty()) {
    out << "        " << Join(wholeFiles, " | ")
        << ")\n            _tavorin_files\n            return\n            ;;\n";
  }
  if (!frameFiles.empty()) {
    out << "        " << Join(frameFiles, " | ")
        << ")\n            _tavorin_files_after_colon\n            return\n            ;;\n";
  }
  if (!typed.empty()) {
    out << "        " << Join(typed, " | ") << ")\n            # a value to type: nothing to offer\n"
        << "            return\n            ;;\n";
  }
  out << "    esac\n"
         "    $split && return\n"
         "\n"
         "    # The program takes no other arguments: only options are offered.\n"
         "    _tavorin_words '"
      << Join(all, " ")
      << "'\n"
         "} &&\n"
         "    complete -F _tavorin tavorin\n";
  return out.str();
}

std::string ZshScript(const std::vector<host::OptionInfo>& table) {
  const std::vector<Row> rows = Rows(table);
  std::ostringstream out;
  out << "#compdef tavorin\n"
         "# Made at build time from the program's option table: do not edit.\n"
         "\n"
         "# N:FILE: the frame number as typed, then a file after the colon.\n"
         "_tavorin_frame_file() {\n"
         "  if compset -P '*:'; then\n"
         "    _files\n"
         "  else\n"
         "    _message -e frames 'frame number, then :FILE'\n"
         "  fi\n"
         "}\n"
         "\n"
         "_arguments -S";
  for (const Row& row : rows) {
    // Another name of a row once given, neither is offered again; a
    // repeatable option stays on offer.
    std::string prefix;
    if (row.repeatable) {
      prefix = "*";
    } else if (row.names.size() > 1) {
      prefix = "(" + Join(row.names, " ") + ")";
    }
    std::string argument;
    if (row.takesValue) {
      std::string action;
      std::string message(row.valueName);
      if (!row.choices.empty()) {
        action = "(" + Join(row.choices, " ") + ")";
        message = row.names.front().substr(row.names.front().find_first_not_of('-'));
      } else if (row.file == FileValue::kWhole) {
        action = "_files";
      } else if (row.file == FileValue::kAfterColon) {
        action = "_tavorin_frame_file";
      } else {
        action = " ";  // a value to type: the message alone
      }
      argument = ":" + ZshSpecText(message) + ":" + action;
    }
    for (std::string_view name : row.names) {
      // --opt=value or --opt value; -x value or -xvalue.
      const std::string form = row.takesValue ? (IsLong(name) ? "=" : "+") : "";
      out << " \\\n  "
          << ShellQuoted(prefix + std::string(name) + form + "[" + ZshSpecText(row.help) + "]" + argument);
    }
  }
  out << "\n";
  return out.str();
}

std::string FishScript(const std::vector<host::OptionInfo>& table) {
  const std::vector<Row> rows = Rows(table);
  std::ostringstream out;
  out << "# fish completion for tavorin\n"
         "# Made at build time from the program's option table: do not edit.\n"
         "\n"
         "# N:FILE: the frame number as typed, then paths after the colon.\n"
         "function __tavorin_frame_file\n"
         "    set -l value (string replace -r -- '^--[^=]*=' '' (commandline -ct))\n"
         "    string match -q -- '*:*' $value; or return\n"
         "    set -l frame (string replace -r -- '^([^:]*:).*' '$1' $value)\n"
         "    set -l path (string replace -r -- '^[^:]*:' '' $value)\n"
         "    for p in (__fish_complete_path $path)\n"
         "        printf '%s%s\\n' $frame $p\n"
         "    end\n"
         "end\n"
         "\n"
         "# The program takes no other arguments: no files unless an option wants one.\n"
         "complete -c tavorin -f\n";
  for (const Row& row : rows) {
    out << "complete -c tavorin";
    for (std::string_view name : row.names) {
      if (IsLong(name)) {
        out << " -l " << name.substr(2);
      } else if (name.size() == 2) {
        out << " -s " << name.substr(1);
      } else {
        out << " -o " << name.substr(1);
      }
    }
    if (row.takesValue) {
      if (!row.choices.empty()) {
        out << " -x -a " << FishQuoted(Join(row.choices, " "));
      } else if (row.file == FileValue::kWhole) {
        out << " -r -F";
      } else if (row.file == FileValue::kAfterColon) {
        out << " -x -a '(__tavorin_frame_file)'";
      } else {
        out << " -x";
      }
    }
    out << " -d " << FishQuoted(row.help) << "\n";
  }
  return out.str();
}

}  // namespace completions
