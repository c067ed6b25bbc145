// The option table and what is printed from it: the grouped, wrapped --help
// and the roff manual page. The parser (options.cpp) registers from it.
#include "host/option_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <utility>

namespace host {

namespace {

// Builders of rows, one per kind, so that each row says only what it has.
OptionInfo Row(std::string_view group, std::string_view names, std::string_view valueName,
               std::string_view defaultText, std::string_view help, ValueKind kind, OptionTarget target) {
  // Sets just the fields that all kinds share. Range, zeroToo, repeat, choices and extensions keep
  // OptionInfo's own defaults until the calling builder or table entry fills them in.
  OptionInfo o;
  o.group = group;
  o.names = names;
  o.valueName = valueName;
  o.defaultText = defaultText;
  o.help = help;
  o.kind = kind;
  o.target = std::move(target);
  return o;
}

// The empty value name is what makes OptionUsage print the bare names, with nothing after them.
OptionInfo Flag(std::string_view group, std::string_view names, std::string_view defaultText,
                std::string_view help, OptionTarget target) {
  return Row(group, names, "", defaultText, help, ValueKind::kFlag, std::move(target));
}

// least and most are both inclusive, and OptionExpects prints them as they stand. They are doubles
// because decimal options share the fields; a double holds whole numbers exactly up to 2^53.
OptionInfo Whole(std::string_view group, std::string_view names, std::string_view valueName,
                 std::string_view defaultText, std::string_view help, OptionTarget target, double least,
                 double most) {
  OptionInfo o = Row(group, names, valueName, defaultText, help, ValueKind::kWhole, std::move(target));
  o.least = least;
  o.most = most;
  return o;
}

// The names go into the row's choices and the values into the target, in the same order, so index
// i in one belongs to index i in the other. Keep the two in step. The names are stored as views,
// so they must be string literals or text that lives as long as the table.
template <class T>
OptionInfo Choice(std::string_view group, std::string_view names, std::string_view defaultText,
                  std::string_view help, T Options::*member,
                  std::initializer_list<std::pair<std::string_view, T>> named) {
  ChoiceTarget<T> target{member, {}};
  std::vector<std::string_view> choices;
  for (const auto& [name, value] : named) {
    choices.push_back(name);
    target.values.push_back(value);
  }
  // valueName stays empty here because OptionValueName builds it from the choices, so the usage
  // text cannot drift from the accepted names.
  OptionInfo o = Row(group, names, "", defaultText, help, ValueKind::kChoice, std::move(target));
  o.choices = std::move(choices);
  return o;
}

// The extensions are written in lower case with their dot, and OptionExpects lists them in the
// order given here.
OptionInfo File(std::string_view group, std::string_view names, std::string_view defaultText,
                std::string_view help, std::string Options::*member,
                std::initializer_list<std::string_view> extensions) {
  OptionInfo o = Row(group, names, "FILE", defaultText, help, ValueKind::kFile, member);
  o.extensions = extensions;
  return o;
}

}  // namespace

// Built on the first call and shared from then on; the language makes that first call safe across
// threads. Row order is print order. Rows of one group must stay next to each other, because
// HelpText and ManPage start a new heading whenever the group changes, so a stray row would print
// its group's heading twice.
const std::vector<OptionInfo>& OptionTable() {
  static const std::vector<OptionInfo> table = [] {
    std::vector<OptionInfo> t;
    t.push_back(Whole("Program", "--frames", "N", "none", "press ESC after frame N", &Options::frames, 1,
                      static_cast<double>(kMaxFrame)));
    t.push_back(Row("Program", "--keys", "LIST", "none",
                    "scripted keys FRAME:KEY,...; KEY a character, a key name (space, esc, f1, up, "
                    "ctrl-break, ...) or 0xHHHH; frame 0 is the title pause",
                    ValueKind::kKeyList, &Options::keys));
    // The default is text for the reader, not a value: "window, else terminal" describes a rule
    // and names no single choice. Changing what an option defaults to therefore means changing
    // this text as well.
    t.push_back(Choice("Machine", "--frontend", "window, else terminal", "how the machine is shown",
                       &Options::frontend,
                       {{"window", FrontendKind::kWindow},
                        {"terminal", FrontendKind::kTerminal},
                        {"web", FrontendKind::kWeb},
                        {"headless", FrontendKind::kHeadless}}));
    // The target carries the frontend kind itself instead of a pointer to an Options member,
    // unlike the ordinary flags below.
    t.push_back(Flag("Machine", "--headless", "off", "short for --frontend headless",
                     ShortForFrontend{FrontendKind::kHeadless}));
    {
      OptionInfo fps = Row("Machine", "--fps", "N", "70.086, headless 0",
                           "frames per second, a decimal from 0.01 to 10000; 0 runs unpaced",
                           ValueKind::kDecimal, &Options::fps);
      // 0 lies outside the range of 0.01 to 10000, so zeroToo admits it separately; OptionExpects
      // then says "0 or a decimal from 0.01 to 10000".
      fps.least = 0.01;
      fps.most = 10000;
      fps.zeroToo = true;
      t.push_back(std::move(fps));
    }
    t.push_back(Whole("Machine", "--heap", "KIB", "512",
                      "heap free for the program, up to the 576 KiB below video memory; below 64 it cannot "
                      "have its back buffer",
                      &Options::heapKib, 0, 576));
    t.push_back(Choice("Machine", "--adapter", "vga", "the display combination the BIOS reports",
                       &Options::adapter,
                       {{"vga", Adapter::kVga},
                        {"ega", Adapter::kEga},
                        {"mcga", Adapter::kMcga},
                        {"none", Adapter::kNone}}));
    t.push_back(
        Flag("Machine", "--no-fpu", "off", "a machine without a numeric coprocessor", &Options::noFpu));
    t.push_back(Flag("Machine", "--no-sound", "off", "no audio", &Options::noSound));
    t.push_back(Flag("Machine", "--bench", "off",
                     "after the run, print frames, seconds, frames per second and peak memory",
                     &Options::bench));
    t.push_back(Whole("Window", "--scale", "N", "largest that fits", "window size as a multiple of 320 x 240",
                      &Options::scale, 1, 16));
    t.push_back(Flag("Window", "--integer-scale", "off",
                     "whole multiples only: 4:3 with the exact 5 x 6 block per pixel (1600 x 1200) where it "
                     "fits, else the largest whole vertical factor with the width within 1 % of 4:3",
                     &Options::integerScale));
    t.push_back(
        Flag("Window", "--no-aspect", "off", "square pixels instead of the 4:3 picture", &Options::noAspect));
    t.push_back(Flag("Window", "--fullscreen", "off", "start in fullscreen; Alt+Enter switches",
                     &Options::fullscreen));
    t.push_back(Choice("Window", "--look", "sharp",
                       "how the picture is drawn in the window, the scaled shots and the videos: sharp, the "
                       "pixels as they are; crt, scanlines, a phosphor mask and a little bloom from 3x "
                       "vertical scale on, sharp below",
                       &Options::look, {{"sharp", Look::kSharp}, {"crt", Look::kCrt}}));
    t.push_back(Choice("Terminal", "--term-graphics", "detected", "the picture form in a terminal",
                       &Options::termGraphics,
                       {{"kitty", TermGraphics::kKitty},
                        {"sixel", TermGraphics::kSixel},
                        {"truecolor", TermGraphics::kTruecolor},
                        {"256", TermGraphics::k256},
                        {"16", TermGraphics::k16}}));
    t.push_back(File("Recorders", "--record", "none",
                     "record a video: .gif, always the exact picture; or .mp4, .mkv, .webm through ffmpeg, "
                     "the exact 320 x 200 or, with --look crt, drawn at 1280 x 960",
                     &Options::recordPath, {".gif", ".mp4", ".mkv", ".webm"}));
    {
      // The range below is for the N of a numbered frame. It starts at 1, while 0 and end are
      // forms of their own that OptionExpects names beside it.
      OptionInfo shot = Row("Recorders", "--shot", "N:FILE", "none",
                            "save frame N (from 1) as an indexed PNG; 0:FILE saves the text screen when the "
                            "title pause ends, end:FILE the screen when the program ends; a text screen is a "
                            "720 x 400 RGB PNG",
                            ValueKind::kShot, &Options::shots);
      shot.repeat = Repeat::kMany;
      shot.extensions = {".png"};
      shot.least = 1;
      shot.most = static_cast<double>(kMaxFrame);
      t.push_back(std::move(shot));
    }
    // The choice type is bool here, so the option takes a value and its usage reads "--shot-scaled
    // on|off".
    t.push_back(Choice("Recorders", "--shot-scaled", "on",
                       "also save a 1600 x 1200 copy of each shot, 4:3 and drawn in the look: "
                       "FILE-scaled.png, or FILE-crt.png with --look crt",
                       &Options::shotScaled, {{"on", true}, {"off", false}}));
    t.push_back(File("Recorders", "--wav", "none", "record the speaker as a 16-bit mono .wav file",
                     &Options::wavPath, {".wav"}));
    // Several names share one string, parted by a comma without a space, since OptionNames does
    // not trim. The empty default keeps OptionHelp from adding a default note.
    t.push_back(Flag("Information", "--help,-h", "", "print this help and exit", Information::kHelp));
    t.push_back(Flag("Information", "--version", "", "print the version and exit", Information::kVersion));
    // The build makes the manual page with it.
    t.push_back(Flag("", "--manpage", "", "print the manual page (roff) and exit", Information::kManualPage));
    return t;
  }();
  return table;
}

// Splits at each comma: "--help,-h" gives "--help" and "-h", and a single name gives itself. The
// results are views into the row's own text and allocate no strings.
std::vector<std::string_view> OptionNames(const OptionInfo& option) {
  std::vector<std::string_view> names;
  std::string_view rest = option.names;
  for (std::size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
    names.push_back(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
  }
  names.push_back(rest);
  return names;
}

// For a choice the row's valueName is ignored and the choices are joined, as in "sharp|crt". A
// flag gives an empty string, which OptionUsage takes to mean no value.
std::string OptionValueName(const OptionInfo& option) {
  if (option.kind != ValueKind::kChoice) return std::string(option.valueName);
  std::string name;
  for (std::string_view choice : option.choices) {
    if (!name.empty()) name += '|';
    name += choice;
  }
  return name;
}

// Gives "--help, -h", "--frames N" or "--look sharp|crt". The spaces are the places where HelpText
// may break a long usage.
std::string OptionUsage(const OptionInfo& option) {
  std::string usage;
  for (std::string_view name : OptionNames(option)) {
    if (!usage.empty()) usage += ", ";
    usage += name;
  }
  if (std::string value = OptionValueName(option); !value.empty()) usage += " " + value;
  return usage;
}

// Notes follow the help in one pair of parentheses: --heap ends in "(default: 512)" and --shot in
// "(repeatable; default: none)". With neither note the help comes back unchanged.
std::string OptionHelp(const OptionInfo& option, bool withDefault) {
  std::vector<std::string> notes;
  if (option.repeat == Repeat::kMany) notes.emplace_back("repeatable");
  if (withDefault && !option.defaultText.empty())
    notes.push_back("default: " + std::string(option.defaultText));
  std::string help(option.help);
  if (notes.empty()) return help;
  std::string joined;
  for (const std::string& note : notes) joined += (joined.empty() ? "" : "; ") + note;
  // A help that ends in its own parentheses takes the notes inside them.
  if (help.ends_with(')')) {
    // Inserting before the last character keeps the closing parenthesis at the end: "text (aside)"
    // becomes "text (aside; default: off)".
    help.insert(help.size() - 1, "; " + joined);
    return help;
  }
  return help + " (" + joined + ")";
}

namespace {

// "a, b or c".
std::string JoinOr(const std::vector<std::string_view>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The last item gets " or " and the earlier ones a comma: ".gif, .mp4, .mkv or .webm". A
    // single item gets no separator, as with ".png".
    if (i > 0) out += i + 1 == items.size() ? " or " : ", ";
    out += items[i];
  }
  return out;
}

// 0.01, 10000, 1000000000000: never an exponent.
std::string Number(double value) {
  // printf rather than to_chars: the page's C++ library has no floating-point to_chars.
  char text[64];
  // Six decimals are kept, so a limit finer than a millionth would be rounded.
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string out(text);
  // The text has a decimal point, so stripping zeros stops there at the latest and leaves the
  // whole part alone: "0.010000" becomes "0.01", and "10000.000000" becomes "10000." with its
  // point removed next.
  out.erase(out.find_last_not_of('0') + 1);
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

}  // namespace

// Completes a sentence about what the option takes, for example "a whole number from 1 to 16" for
// --scale. It reads the limits and lists from the row, so changing a row changes this text too. A
// new ValueKind needs a case here, or it falls through to the empty string.
std::string OptionExpects(const OptionInfo& option) {
  switch (option.kind) {
    case ValueKind::kFlag:
      return "no value";
    case ValueKind::kWhole:
      return "a whole number from " + Number(option.least) + " to " + Number(option.most);
    case ValueKind::kDecimal:
      return (option.zeroToo ? "0 or a decimal from " : "a decimal from ") + Number(option.least) + " to " +
             Number(option.most);
    case ValueKind::kChoice:
      return JoinOr(option.choices);
    case ValueKind::kFile:
      return "a file name ending in " + JoinOr(option.extensions);
    case ValueKind::kShot:
      return "N:FILE, 0:FILE or end:FILE, with a frame N from " + Number(option.least) +
             " and a FILE ending in " + JoinOr(option.extensions);
    case ValueKind::kKeyList:
      return "a list FRAME:KEY,...";
  }
  return "";
}

namespace {

// A plain hyphen in roff may be typeset as a typographic hyphen; \- gives the minus sign that
// option names need. Other characters pass unchanged, so a help text must not begin with a dot:
// ManPage puts it at the start of a line, where roff would read a request.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '-' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Appends text's words to out, whose last line is `column` long, starting new
// lines indented by `indent` so that no line passes width; a word longer than a
// line stands alone on one. "5 x 6" and "1 %" are not parted. Returns the
// column where the last line ends.
std::size_t AppendWords(std::string& out, std::size_t column, std::string_view text, std::size_t width,
                        std::size_t indent) {
  std::vector<std::string_view> words;
  for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
       at = text.find_first_not_of(' ', at)) {
    // find gives npos for the last word, and min turns that into the end of the text. The next
    // search then starts at the end, finds nothing and ends the loop. Runs of spaces count as one
    // break.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  // False even when column is not 0: the caller has already written the indentation, so the first
  // word follows it directly, with no space and no line break before it.
  bool lineHasWord = false;
  for (std::size_t i = 0; i < words.size();) {
    std::string unit(words[i++]);
    // Joins a following "x" or "%" to the unit, and also the word after an "x". "320 x 240"
    // becomes one unit in two steps, while "1 % of" stops after "1 %". words[i - 1] is in range
    // because i has already moved past the unit's first word.
    while (i < words.size() && (words[i] == "x" || words[i] == "%" || words[i - 1] == "x")) {
      unit += " ";
      unit += words[i++];
    }
    // The 1 is the space before the unit. With width 80 and column 75, a four-letter word ends at
    // 80 and stays, while a five-letter one would reach 81 and moves down. Without the lineHasWord
    // test, a unit longer than the line would leave an empty line before it.
    if (lineHasWord && column + 1 + unit.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineHasWord = false;
    }
    if (lineHasWord) {
      out += ' ';
      ++column;
    }
    out += unit;
    column += unit.size();
    lineHasWord = true;
  }
  return column;
}

}  // namespace

std::string HelpText(std::size_t width) {
  std::string out;
  // AppendWords leaves its last line open, so the newline is added here. Columns are counted in
  // bytes, which matches what is seen as long as the texts are ASCII.
  const auto paragraph = [&](std::string_view text) {
    AppendWords(out, 0, text, width, 0);
    out += '\n';
  };
  paragraph("Usage: tavorin [options]");
  paragraph(
      "A faithful port of a 1990s PC graphics demonstration. The demonstration takes no arguments: every "
      "option belongs to the machine or the host.");
  paragraph(
      "Keys: any key switches the drawing style, ESC ends. A break (exit code 255): in the window Ctrl+Pause "
      "or closing it (Ctrl+C there is the PC's key 03h and switches the style); in a terminal Ctrl+C; "
      "anywhere SIGINT, SIGTERM, SIGHUP.");
  paragraph(
      "Window: Alt+Enter fullscreen, Alt+L sharp or crt, Ctrl+F5 screenshot, Ctrl+F7 start/stop a video "
      "recording.");
  // The help starts at one column for all rows; a narrow terminal moves it left.
  const std::size_t helpColumn = std::clamp<std::size_t>(width * 2 / 5 + 2, 8, 34);
  std::string_view group;
  for (const OptionInfo& o : OptionTable()) {
    // Rows without a group, such as --manpage, stay out of the help; ManPage skips them in the
    // same way. It also means the empty starting value of group differs from the first row
    // printed, so that row gets its heading.
    if (o.group.empty()) continue;
    if (o.group != group) {
      group = o.group;
      out += "\n" + std::string(group) + ":\n";
    }
    out += "  ";
    // The 2 stands for the two spaces just written. A usage too long for the line continues at
    // column 6, deeper than the option names, so it does not look like another option.
    std::size_t column = AppendWords(out, 2, OptionUsage(o), width, 6);
    // Leaves at least two spaces between usage and help. At width 80 the help column is 80 * 2 / 5
    // + 2 = 34: "--frames N" ends at column 12 and gets 22 spaces, while the --frontend usage ends
    // at 41 and its help starts on the next line.
    if (column + 2 <= helpColumn) {
      out.append(helpColumn - column, ' ');
    } else {
      out += '\n';
      out.append(helpColumn, ' ');
    }
    AppendWords(out, helpColumn, OptionHelp(o), width, helpColumn);
    out += '\n';
  }
  return out;
}

// The fixed prose carries its own roff escapes, and the table's texts go through Escape. The prose
// must not go through it as well, since the backslashes of its font changes would be escaped too.
std::string ManPage() {
  std::ostringstream out;
  out << ".TH TAVORIN 6 \"" << TAVORIN_VERSION << "\" \"Tavorin " << TAVORIN_VERSION
      << "\" \"Games Manual\"\n"
      << ".SH NAME\ntavorin \\- a faithful port of a 1990s PC graphics demonstration\n"
      << ".SH SYNOPSIS\n.B tavorin\n[\\fIoptions\\fR]\n"
      << ".SH DESCRIPTION\n"
         "Tavorin prints a title, waits three seconds, switches to the 320 x 200, 256\\-colour mode and "
         "animates 100 shaded ellipses that drift, bounce and pulse, on a PC rebuilt in software. "
         "It shows in a window, in a terminal, or headless for recording.\n"
      << ".SH KEYS\n.TP\nany key\nswitches between the two drawing styles\n.TP\nESC\nends the demonstration\n"
         ".TP\nCtrl+Pause (Ctrl+Break), closing the window\n"
         "in the window, a break: the program ends with exit status 255 and its \"user break\" report. "
         "Ctrl+C is no break there: it is the PC's key 03h and switches the style like any other key\n"
         ".TP\nCtrl+C\nin a terminal, a break\n"
         ".TP\nSIGINT, SIGTERM, SIGHUP\na break in every frontend, headless too (where a scripted "
         "\\fBctrl\\-break\\fR key is one as well)\n"
         ".TP\nAlt+Enter\nfullscreen on and off (window)\n.TP\nCtrl+F5\nscreenshot tavorin\\-NNNN.png and "
         "its copy in the look, tavorin\\-NNNN\\-scaled.png or tavorin\\-NNNN\\-crt.png (window)\n"
         ".TP\nCtrl+F7\nstart or stop a recording tavorin\\-NNNN.mkv (window)\n"
         ".TP\nAlt+L\nswitch the look between sharp and crt (window)\n"
      << ".SH FRONTENDS\n"
         "Without \\fB\\-\\-frontend\\fR, Tavorin opens a window when a display can be opened, else draws in "
         "the terminal when standard output is one, else ends with an error that suggests "
         "\\fB\\-\\-headless \\-\\-frames\\fR \\fIN\\fR. In a terminal the picture is drawn as kitty or "
         "sixel "
         "images or as half\\-block cells in truecolor, 256 or 16 colours, as the environment tells; "
         "\\fB\\-\\-term\\-graphics\\fR chooses. A headless run uses a virtual clock and is the same every "
         "time. \\fBweb\\fR is the browser page's frontend, which this program refuses.\n";
  std::string_view group;
  for (const OptionInfo& o : OptionTable()) {
    if (o.group.empty()) continue;
    if (o.group != group) {
      group = o.group;
      // Two groups get another title than in the help: Information becomes "OTHER OPTIONS" and
      // Recorders "RECORDER OPTIONS". The comparison is with the exact group text, so renaming a
      // group in the table means changing it here.
      std::string title = group == "Information" ? std::string("other")
                          : group == "Recorders" ? std::string("recorder")
                                                 : std::string(group);
      // The cast matters because toupper is undefined for negative values other than EOF, which a
      // plain char may hold.
      for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out << ".SH " << title << " OPTIONS\n";
    }
    // .TP takes the next line as the tag and what follows as its indented text. The full stop is
    // added here, so the help texts in the table end without one.
    out << ".TP\n.B " << Escape(OptionUsage(o)) << "\n" << Escape(OptionHelp(o)) << ".\n";
  }
  // The sections from here on are written by hand and not drawn from the table. The key names also
  // appear in the help of --keys, so a change to them has to be made in both places.
  out << ".SH SCRIPTED KEYS\n"
         "\\fB\\-\\-keys\\fR takes a list FRAME:KEY,... A key given for frame \\fIk\\fR is waiting when "
         "frame \\fIk\\fR's key test runs, so it switches the style from frame \\fIk\\fR+1 on; frame 0 is "
         "the title pause. KEY is one character (a comma too), one of space, esc, enter, tab, backspace, "
         "f1 to f12, up, down, left, right, home, end, pgup, pgdn, ins, del, ctrl\\-break, or 0xHHHH, a "
         "raw BIOS keyboard word (scan code and character).\n"
      << ".SH EXIT STATUS\n0 after ESC; 255 after a break (Ctrl+Pause or a closed window in the window, "
         "Ctrl+C in a terminal, SIGINT, SIGTERM or SIGHUP anywhere) or without a coprocessor; a run\\-time "
         "error's number after a run\\-time error "
         "(203: heap overflow); 2 for a bad option.\n"
      << ".SH ENVIRONMENT\n.TP\nNO_COLOR\nplain text without colours\n.TP\nTERM, COLORTERM, TERM_PROGRAM\n"
         "what the terminal can show\n"
      << ".SH EXAMPLES\n.TP\ntavorin \\-\\-headless \\-\\-frames 150 \\-\\-record demo.gif\n"
         "a GIF of the first 150 frames, made at once\n"
         ".TP\ntavorin \\-\\-frontend terminal \\-\\-term\\-graphics 256\n"
         "the demonstration in a terminal of 256 colours\n"
      << ".SH COPYRIGHT\n"
         "Tavorin is free software under the GNU General Public License, version 3 or later.\n"
         "The text screen's ROM fonts are made from The Ultimate Oldschool PC Font Pack by VileR "
         "(https://int10h.org/oldschool\\-pc\\-fonts/), \\(co 2015\\(en2016 VileR, licensed under the "
         "Creative Commons Attribution\\-ShareAlike 4.0 International licence "
         "(https://creativecommons.org/licenses/by\\-sa/4.0/).\n";
  return out.str();
}

std::string VersionText() {
  // TAVORIN_VERSION must be a macro that expands to a string literal, because it is joined to its
  // neighbours at compile time. The text ends with its own newline.
  return "tavorin " TAVORIN_VERSION
         "\n"
         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
         "The text screen's fonts are made from The Ultimate Oldschool PC Font Pack by VileR\n"
         "(https://int10h.org/oldschool-pc-fonts/), (c) 2015-2016 VileR, licensed under\n"
         "CC BY-SA 4.0 (https://creativecommons.org/licenses/by-sa/4.0/).\n";
}

}  // namespace host
