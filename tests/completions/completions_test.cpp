// The completion generator: how it reads the option table, what it refuses,
// and help texts full of shell syntax that each shell must take as text (the
// real table's scripts are checked in the shells by tools/check-completions.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "completions.h"

namespace {

using completions::FileValue;
using host::OptionInfo;

// Both functions are given the same option, so for each kind the table pins down the words offered
// and whether a file name is taken.
TEST(CompletionTable, ChoicesAndFilesAreReadFromTheKind) {
  using host::ValueKind;
  struct Case {
    ValueKind kind;
    std::vector<std::string_view> choices;
    std::vector<std::string_view> offered;
    FileValue file;
  };
  // kFile takes the whole word as a file name, while kShot takes only the part after the colon, as
  // in 5:FILE. The last row gives choices to a kWhole option and expects none back, so the kind
  // decides and not the list.
  const Case cases[] = {
      {ValueKind::kChoice,
       {"window", "terminal", "headless"},
       {"window", "terminal", "headless"},
       FileValue::kNone},
      {ValueKind::kChoice, {"on", "off"}, {"on", "off"}, FileValue::kNone},
      {ValueKind::kWhole, {}, {}, FileValue::kNone},
      {ValueKind::kFlag, {}, {}, FileValue::kNone},
      {ValueKind::kFile, {}, {}, FileValue::kWhole},
      {ValueKind::kShot, {}, {}, FileValue::kAfterColon},
      {ValueKind::kKeyList, {}, {}, FileValue::kNone},
      // Choices belong to a choice only.
      {ValueKind::kWhole, {"1", "2"}, {}, FileValue::kNone},
  };
  for (const Case& c : cases) {
    const OptionInfo option{
        .group = "Group", .names = "--option", .help = "help", .kind = c.kind, .choices = c.choices};
    EXPECT_EQ(completions::ChoicesOf(option), c.offered) << static_cast<int>(c.kind);
    EXPECT_EQ(completions::TakesFile(option), c.file) << static_cast<int>(c.kind);
  }
}

// kind and choices keep the defaults of OptionInfo. An empty group makes the row a hidden one,
// which HiddenRowsAreLeftOut relies on.
OptionInfo Flag(std::string_view group, std::string_view names) {
  return {.group = group, .names = names, .help = "help"};
}

OptionInfo Choice(std::string_view names, std::vector<std::string_view> choices) {
  return {.group = "Group",
          .names = names,
          .help = "help",
          .kind = host::ValueKind::kChoice,
          .choices = std::move(choices)};
}

TEST(CompletionTable, ANameOrChoiceAShellWouldReadIsRefused) {
  // Each table has one row with one fault: a substitution, a space or an empty word among the
  // choices, then a semicolon in the name, a name without dashes, and dashes without a name. Since
  // nothing else is wrong with the row, the exception can only come from that fault.
  const std::vector<OptionInfo> tables[] = {
      {Choice("--mode", {"a", "$(touch x)"})},
      {Choice("--mode", {"a", "b c"})},
      {Choice("--mode", {"a", "", "b"})},
      {Flag("Group", "--mo;de")},
      {Flag("Group", "mode")},
      {Flag("Group", "--")},
  };
  // All three generators have to refuse the table, so the check can't be left to one shell's
  // script.
  for (const auto& table : tables) {
    EXPECT_THROW(completions::BashScript(table), completions::UnsafeName) << table[0].names;
    EXPECT_THROW(completions::ZshScript(table), completions::UnsafeName) << table[0].names;
    EXPECT_THROW(completions::FishScript(table), completions::UnsafeName) << table[0].names;
  }
}

TEST(CompletionTable, HiddenRowsAreLeftOut) {
  const std::vector<OptionInfo> table = {Flag("Group", "--shown"), Flag("", "--hidden")};
  for (const std::string& script :
       {completions::BashScript(table), completions::ZshScript(table), completions::FishScript(table)}) {
    // The visible option has to be found as well, otherwise an empty script would pass the check
    // for the hidden one.
    EXPECT_NE(script.find("shown"), std::string::npos);
    EXPECT_EQ(script.find("hidden"), std::string::npos);
  }
}

// The answer is the exit status of command -v, with its output thrown away. The name goes into the
// command line as it is, so it must be a plain word.
bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command in dir; its standard output, and its status in *status.
std::string RunIn(const std::string& dir, const std::string& command, int* status) {
  // When popen fails, *status is left as it was. Callers therefore start it at -1, so that their
  // check for 0 fails. A failed cd also gives a non-zero status, because && then skips the
  // command.
  std::string out;
  FILE* pipe = popen(("cd '" + dir + "' && " + command).c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  // fread returns 0 at the end of the output. The count is passed to append because the buffer has
  // no terminating null.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  *status = pclose(pipe);
  return out;
}

// Help texts with quotes, brackets, colons, a backslash and substitutions.
const std::string kTrickyHelp =
    "it's [the] \"odd\" one: 4:3, a\\b, c:\\\\, $(touch pwned) `touch pwned` $HOME";

// Each test gets its own directory, and RunIn makes it the working directory of the shell. A shell
// that runs one of the touch commands in the texts therefore leaves the file pwned there, which is
// what Ran looks for.
class CompletionShells : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the name has to be a writable array.
    char name[] = "/tmp/tavorin-completions-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the text is on file before a
    // shell opens the path.
    std::ofstream(path) << text;
    return path;
  }
  bool Ran() const { return std::filesystem::exists(dir_ + "/pwned"); }

  const std::vector<OptionInfo> table_ = {
      {.group = "Group", .names = "--odd", .help = kTrickyHelp},
      {.group = "Group",
       .names = "--mode",
       .help = kTrickyHelp,
       .kind = host::ValueKind::kChoice,
       .choices = {"one", "two"}},
      {.group = "Group",
       .names = "--out",
       .valueName = "N:FILE",
       .help = kTrickyHelp,
       .kind = host::ValueKind::kShot,
       .repeat = host::Repeat::kMany},
  };
  std::string dir_;
};

TEST_F(CompletionShells, FishShowsEachHelpTextAsWritten) {
  if (!OnPath("fish")) GTEST_SKIP() << "fish is not installed";
  const std::string script = Write("tavorin.fish", completions::FishScript(table_));
  int status = -1;
  // --no-config keeps the user's own settings out. complete -C prints the candidates for the given
  // command line, one a line with a tab before the description; --o matches --odd and --out but
  // not --mode.
  const std::string out =
      RunIn(dir_, "fish --no-config -c \"source '" + script + "'; complete -C 'tavorin --o'\"", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "--odd\t" + kTrickyHelp + "\n--out\t" + kTrickyHelp + "\n");
  EXPECT_FALSE(Ran());
}

// _arguments takes a backslash as an escape inside an explanation.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

TEST_F(CompletionShells, ZshHandsEachHelpTextToArgumentsIntact) {
  if (!OnPath("zsh")) GTEST_SKIP() << "zsh is not installed";
  const std::string script = Write("_tavorin", completions::ZshScript(table_));
  // A stand-in _arguments writes the arguments the shell hands it, one a line.
  int status = -1;
  RunIn(dir_, "zsh -f -c '_arguments() { print -rl -- \"$@\" >args.txt }; source " + script + "'", &status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(Ran());
  std::ifstream handed(dir_ + "/args.txt");
  std::vector<std::string> explanations;
  for (std::string arg; std::getline(handed, arg);) {
    // -S is an option to _arguments itself and carries no explanation.
    if (arg == "-S") continue;
    // The explanation runs from the first [ to the last unescaped ].
    const std::size_t open = arg.find('[');
    // Starting close at open makes one check cover both failures: with no [ or no closing ], the
    // two stay equal and ASSERT_GT stops the test.
    std::size_t close = open;
    // A backslash makes the scan jump over the next character, so it ends at the first bare ]. For
    // [a\]b] open is 0 and close is 5; the part between is a\]b, which Unescaped turns into a]b.
    for (std::size_t i = open + 1; open != std::string::npos && i < arg.size(); ++i) {
      if (arg[i] == '\\') {
        ++i;
      } else if (arg[i] == ']') {
        close = i;
        break;
      }
    }
    ASSERT_GT(close, open) << arg;
    explanations.push_back(Unescaped(std::string_view(arg).substr(open + 1, close - open - 1)));
  }
  EXPECT_EQ(explanations, std::vector<std::string>(3, kTrickyHelp));
}

TEST_F(CompletionShells, BashOffersChoicesWithoutRunningTypedText) {
  const std::string script = Write("tavorin", completions::BashScript(table_));
  // The driver sets the variables bash would set for a completion, with the last word as the
  // current one: for "tavorin --mode t" COMP_CWORD is 2. Single quotes keep the substitutions as
  // typed text, so only the completion function itself could run them. Each call prints the number
  // of replies and then the replies.
  const std::string driver = Write("driver.sh", "source '" + script + R"('
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tavorin
  echo "${#COMPREPLY[@]} ${COMPREPLY[*]}"
}
offered tavorin --mode t
offered tavorin --mode '$(touch pwned)'
offered tavorin --mode '`touch pwned`'
offered tavorin --out '5:$(touch pwned)'
offered tavorin '$(touch pwned)'
)");
  int status = -1;
  const std::string out = RunIn(dir_, "bash --norc " + driver, &status);
  EXPECT_EQ(status, 0);
  // Of one and two, only two begins with t. The other four words match nothing, which leaves a 0
  // and the space before the empty list.
  EXPECT_EQ(out, "1 two\n0 \n0 \n0 \n0 \n");
  EXPECT_FALSE(Ran());
}

}  // namespace
