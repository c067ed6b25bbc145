// The one option table against what is made from it: the parser takes exactly
// its options, --help and the manual page list each visible one, and the
// README's table of options is the table's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/option_table.h"
#include "host/options.h"

namespace {

using host::OptionInfo;
using host::OptionTable;

// getline drops the newline and makes no extra entry for one at the very end, while blank lines in
// the middle stay: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The environment variable wins over the path compiled in, so a built test binary can be pointed
// at another source tree without a rebuild.
std::string SourceDir() {
  if (const char* dir = std::getenv("TAVORIN_SOURCE_DIR")) return dir;
  return TAVORIN_SOURCE_PATH;
}

TEST(OptionTable, ParserTakesExactlyTheTableOptions) {
  std::vector<std::string> fromTable;
  for (const OptionInfo& o : OptionTable()) {
    // A row holds its names in one comma-separated string such as "--help,-h". OptionNames splits
    // it, so a short name is compared with the parser's just like a long one.
    for (std::string_view name : host::OptionNames(o)) fromTable.emplace_back(name);
  }
  std::vector<std::string> fromParser = host::ParserOptionNames();
  // Both lists are sorted because their contents must match, not their order. The sort also brings
  // equal names together, which adjacent_find below needs in order to see a name used twice.
  std::sort(fromTable.begin(), fromTable.end());
  std::sort(fromParser.begin(), fromParser.end());
  EXPECT_EQ(fromParser, fromTable);
  EXPECT_EQ(std::adjacent_find(fromTable.begin(), fromTable.end()), fromTable.end()) << "a name twice";
}

TEST(OptionTable, EveryRowHasHelpAndEveryValueOrVisibleFlagADefault) {
  for (const OptionInfo& o : OptionTable()) {
    EXPECT_FALSE(o.help.empty()) << o.names;
    EXPECT_EQ(o.names.substr(0, 2), "--") << o.names;
    // A row with an empty group is hidden from --help, and an Information row prints something
    // instead of setting a value, so neither has to state a default.
    if (o.group != "Information" && !o.group.empty()) {
      EXPECT_FALSE(o.defaultText.empty()) << o.names;
    }
  }
}

// Sets what the formatter tests vary. The kind, repeat and choices keep the values OptionInfo
// gives them until a test changes them.
OptionInfo Row(std::string_view names, std::string_view valueName, std::string_view help,
               std::string_view defaultText) {
  OptionInfo o;
  o.group = "Recorders";
  o.names = names;
  o.valueName = valueName;
  o.help = help;
  o.defaultText = defaultText;
  return o;
}

TEST(OptionTable, UsageJoinsNamesAndValueOrChoices) {
  OptionInfo shot = Row("--shot", "N:FILE", "h", "none");
  OptionInfo help = Row("--help,-h", "", "h", "");
  OptionInfo look = Row("--look", "", "h", "sharp");
  // For a choice the value name is made from the choices joined by "|", so the empty valueName
  // passed to Row does not matter here.
  look.kind = host::ValueKind::kChoice;
  look.choices = {"sharp", "crt"};
  EXPECT_EQ(host::OptionUsage(shot), "--shot N:FILE");
  EXPECT_EQ(host::OptionUsage(help), "--help, -h");
  EXPECT_EQ(host::OptionUsage(look), "--look sharp|crt");
  EXPECT_EQ(host::OptionValueName(look), "sharp|crt");
  EXPECT_EQ(host::OptionNames(help), (std::vector<std::string_view>{"--help", "-h"}));
}

// OptionHelp joins its notes with "; ", "repeatable" before the default. When the help already
// ends in parentheses the notes go inside them, so "(Alt+B switches)" becomes "(Alt+B switches;
// default: off)". With no note to add, the help stays as it is.
TEST(OptionTable, NotesShareOnePairOfParentheses) {
  OptionInfo plain = Row("--a", "", "does a", "off");
  OptionInfo own = Row("--b", "", "does b (Alt+B switches)", "off");
  OptionInfo many = Row("--c", "X", "does c", "none");
  many.repeat = host::Repeat::kMany;
  OptionInfo none = Row("--d", "", "does d", "");
  EXPECT_EQ(host::OptionHelp(plain), "does a (default: off)");
  EXPECT_EQ(host::OptionHelp(own), "does b (Alt+B switches; default: off)");
  EXPECT_EQ(host::OptionHelp(many), "does c (repeatable; default: none)");
  // Passing false drops the default but keeps "repeatable". The README table asks for this form,
  // since it has a separate column for defaults.
  EXPECT_EQ(host::OptionHelp(many, false), "does c (repeatable)");
  EXPECT_EQ(host::OptionHelp(none), "does d");
  for (const OptionInfo& o : OptionTable()) {
    EXPECT_EQ(host::OptionHelp(o).find(") ("), std::string::npos) << o.names;
  }
}

// What a completions generator reads: each value's kind, its choices, its files.
TEST(OptionTable, EveryValueSaysWhatItTakes) {
  for (const OptionInfo& o : OptionTable()) {
    SCOPED_TRACE(o.names);
    // Comparing two bools checks both directions: a choice row must have choices, and a row of
    // another kind must have none. The checks on extensions and on value names below work the same
    // way.
    EXPECT_EQ(o.kind == host::ValueKind::kChoice, !o.choices.empty());
    const bool files = o.kind == host::ValueKind::kFile || o.kind == host::ValueKind::kShot;
    EXPECT_EQ(files, !o.extensions.empty());
    for (std::string_view e : o.extensions) EXPECT_EQ(e.substr(0, 1), ".");
    EXPECT_EQ(o.kind == host::ValueKind::kFlag, host::OptionValueName(o).empty());
    // monostate is the target of a row that was bound to nothing, so a value read for it would
    // have nowhere to go.
    EXPECT_FALSE(std::holds_alternative<std::monostate>(o.target));
    if (const auto* t = std::get_if<host::ChoiceTarget<host::FrontendKind>>(&o.target)) {
      EXPECT_EQ(t->values.size(), o.choices.size());
    }
    if (o.kind == host::ValueKind::kWhole || o.kind == host::ValueKind::kDecimal) {
      EXPECT_LT(o.least, o.most);
    }
  }
}

// The parser reads a value by its target's type and --help describes it by its
// kind: the two must agree.
TEST(OptionTable, EveryKindBindsATargetOfItsType) {
  using host::Options;
  using host::ValueKind;
  for (const OptionInfo& o : OptionTable()) {
    const host::OptionTarget& t = o.target;
    // True when the target holds one of the listed types. The types cannot be deduced from an
    // argument, which is why the calls spell out operator()<...>.
    const auto is = [&t]<class... T>() { return (std::holds_alternative<T>(t) || ...); };
    // Starts as false, so a kind that has no case in the switch fails the test instead of passing
    // unnoticed.
    bool agrees = false;
    switch (o.kind) {
      case ValueKind::kFlag:
        agrees = is.operator()<host::Information, host::ShortForFrontend, bool Options::*>();
        break;
      case ValueKind::kWhole:
        agrees = is.operator()<std::optional<uint64_t> Options::*, uint32_t Options::*, int Options::*>();
        break;
      case ValueKind::kDecimal:
        agrees = is.operator()<std::optional<double> Options::*>();
        break;
      case ValueKind::kChoice:
        // ChoiceTarget is a separate type for each enum, so a choice option over a new enum has to
        // be added to this list.
        agrees = is.operator()<host::ChoiceTarget<host::FrontendKind>, host::ChoiceTarget<host::Adapter>,
                               host::ChoiceTarget<host::TermGraphics>, host::ChoiceTarget<host::Look>,
                               host::ChoiceTarget<bool>>();
        break;
      case ValueKind::kFile:
        agrees = is.operator()<std::string Options::*>();
        break;
      case ValueKind::kShot:
        agrees = is.operator()<std::vector<host::ShotRequest> Options::*>();
        break;
      case ValueKind::kKeyList:
        agrees = is.operator()<std::vector<host::ScriptedKey> Options::*>();
        break;
    }
    EXPECT_TRUE(agrees) << o.names;
  }
}

// Splits at any run of white space, so line breaks and indentation vanish and two layouts of one
// text compare equal.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Wide enough for every row's help to stay on one line.
constexpr std::size_t kUnwrapped = 100000;

TEST(HelpText, WrapsAtSpacesToTheWidth) {
  const std::vector<std::string> words = Words(host::HelpText(kUnwrapped));
  for (std::size_t width : {40u, 80u, 120u}) {
    SCOPED_TRACE(width);
    const std::string help = host::HelpText(width);
    // The same words in the same order: none broken, none lost.
    EXPECT_EQ(Words(help), words);
    for (const std::string& line : Lines(help)) {
      if (line.size() <= width) continue;
      // Only a word longer than the room left may pass the width, alone.
      EXPECT_EQ(Words(line).size(), 1u) << line;
    }
  }
  // At 80 columns the help starts at column 34, at 40 it moves left.
  EXPECT_NE(host::HelpText(80).find("\n  --frames N" + std::string(22, ' ') + "press ESC"),
            std::string::npos);
  // The two spaces and the ten characters of "--frames N" make 12 columns. With 22 more the help
  // starts at column 34, and with 6 more at column 18.
  EXPECT_NE(host::HelpText(40).find("\n  --frames N" + std::string(6, ' ') + "press ESC"), std::string::npos);
}

TEST(HelpText, ListsEveryVisibleOptionOnOneLineUnderItsGroup) {
  std::vector<std::string> lines = Lines(host::HelpText(kUnwrapped));
  std::string group;
  std::size_t row = 0;
  for (const OptionInfo& o : OptionTable()) {
    if (o.group.empty()) continue;
    std::string usage = "  " + host::OptionUsage(o);
    // rfind with position 0 matches at the start of the line only. The match is a prefix because
    // padding and the help may follow the usage on the same line.
    auto line = std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(usage, 0) == 0; });
    ASSERT_NE(line, lines.end()) << "no line for " << o.names;
    // A usage too long for the column has its help on the next line.
    std::string text = *line;
    if (text == usage) text += std::next(line) != lines.end() ? *std::next(line) : "";
    EXPECT_NE(text.find(host::OptionHelp(o)), std::string::npos) << text;
    // The rows keep the table's order, each group under its heading.
    std::size_t at = static_cast<std::size_t>(line - lines.begin());
    EXPECT_GT(at, row) << o.names;
    row = at;
    // A reverse iterator made from line points at the element just before it, so this search walks
    // upward and stops at the nearest heading above the option.
    auto heading = std::find_if(std::make_reverse_iterator(line), lines.rend(),
                                [](const std::string& l) { return !l.empty() && l.back() == ':'; });
    ASSERT_NE(heading, lines.rend());
    EXPECT_EQ(*heading, std::string(o.group) + ":") << o.names;
  }
}

TEST(HelpText, GroupsComeInTheirOrder) {
  std::vector<std::string> headings;
  for (const std::string& l : Lines(host::HelpText())) {
    // A heading is not indented and ends in a colon. The opening "Usage: tavorin [options]" line
    // is not indented either, but it ends in "]" and is left out.
    if (!l.empty() && l[0] != ' ' && l.back() == ':') headings.push_back(l);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{
                          "Program:", "Machine:", "Window:", "Terminal:", "Recorders:", "Information:"}));
}

TEST(HelpText, HidesTheManualPageOption) {
  EXPECT_EQ(host::HelpText().find("--manpage"), std::string::npos);
  // Searched without the dashes, because the page writes each one as "\-" and a search for
  // "--manpage" could not match there.
  EXPECT_EQ(host::ManPage().find("manpage"), std::string::npos);
}

TEST(ManPage, HasATitleAndEveryVisibleOption) {
  std::string page = host::ManPage();
  EXPECT_EQ(page.rfind(".TH TAVORIN 6 ", 0), 0u);
  for (const OptionInfo& o : OptionTable()) {
    if (o.group.empty()) continue;
    std::string usage;
    // Writes the usage as the page does, with a backslash before each dash: "--frames N" is looked
    // for as "\-\-frames N".
    for (char c : host::OptionUsage(o)) {
      if (c == '-') usage += '\\';
      usage += c;
    }
    EXPECT_NE(page.find(".B " + usage + "\n"), std::string::npos) << o.names;
  }
}

TEST(ManPage, NoTextLineStartsWithARequestCharacter) {
  // A help text beginning with "." or "'" would be read as a roff request.
  for (const std::string& l : Lines(host::ManPage())) {
    if (l.empty() || (l[0] != '.' && l[0] != '\'')) continue;
    // Takes the word between the control character and the first space: ".TH TAVORIN" has its
    // space at 3, so two characters give "TH". A line without a space, such as ".TP", is taken to
    // its end.
    std::string request = l.substr(1, l.find(' ') == std::string::npos ? std::string::npos : l.find(' ') - 1);
    static const std::vector<std::string> kKnown = {"TH", "SH", "TP", "B"};
    EXPECT_NE(std::find(kKnown.begin(), kKnown.end(), request), kKnown.end()) << l;
  }
}

// The README's table, as the table itself would write it.
std::string MarkdownTable() {
  std::string out = "| group | option | default | meaning |\n| --- | --- | --- | --- |\n";
  // The group of the last row written. Its name is shown when it changes and the cell stays blank
  // otherwise; hidden rows are skipped before they can change it.
  std::string_view group;
  // A bare "|" would end the table cell, so "sharp|crt" is written as "sharp\|crt".
  auto cell = [](std::string_view text) {
    std::string c;
    for (char ch : text) {
      if (ch == '|') c += '\\';
      c += ch;
    }
    return c;
  };
  for (const OptionInfo& o : OptionTable()) {
    if (o.group.empty()) continue;
    out += "| " + (o.group != group ? std::string(o.group) : std::string()) + " | `" +
           cell(host::OptionUsage(o)) + "` | " + cell(o.defaultText) + " | " +
           cell(host::OptionHelp(o, false)) + " |\n";
    group = o.group;
  }
  return out;
}

TEST(Readme, OptionTableIsTheOptionTable) {
  std::ifstream in(SourceDir() + "/README.md");
  ASSERT_TRUE(in) << "README.md not found under " << SourceDir();
  std::stringstream all;
  all << in.rdbuf();
  std::string readme = all.str();
  // The begin marker includes its newline, so the block cut out below starts with the first
  // character of the table.
  const std::string begin = "<!-- options: begin -->\n", end = "<!-- options: end -->";
  std::size_t from = readme.find(begin), to = readme.find(end);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  from += begin.size();
  // This has to stop the test: with the markers in the wrong order, to - from would wrap round to
  // a huge unsigned length.
  ASSERT_LE(from, to);
  // A blank line may end the table before the closing marker.
  std::string block = readme.substr(from, to - from);
  while (block.ends_with("\n\n")) block.pop_back();
  EXPECT_EQ(block, MarkdownTable()) << "put this between the markers in README.md:\n" << MarkdownTable();
}

}  // namespace
