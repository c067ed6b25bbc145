// The option table and what is printed from it: the grouped --help and the
// roff manual page.
#include "host/option_table.h"

#include <cctype>
#include <sstream>

namespace host {

const std::vector<OptionInfo>& OptionTable() {
  static const std::vector<OptionInfo> table = {
      {"Program", "--frames", "N", "none", "press ESC after frame N"},
      {"Program", "--keys", "LIST", "none",
       "scripted keys FRAME:KEY,...; KEY a character, a key name (space, esc, f1, up, ctrl-break, ...) "
       "or 0xHHHH; frame 0 is the title pause"},
      {"Machine", "--frontend", "window|terminal|headless", "window, else terminal",
       "how the machine is shown"},
      {"Machine", "--headless", "", "off", "short for --frontend headless"},
      {"Machine", "--fps", "N", "70.086, headless 0", "frames per second, a decimal; 0 runs unpaced"},
      {"Machine", "--heap", "KIB", "512",
       "heap free for the program; below 64 it cannot have its back buffer"},
      {"Machine", "--adapter", "vga|ega|mcga|none", "vga", "the display combination the BIOS reports"},
      {"Machine", "--no-fpu", "", "off", "a machine without a numeric coprocessor"},
      {"Machine", "--no-sound", "", "off", "no audio"},
      {"Machine", "--bench", "", "off",
       "after the run, print frames, seconds, frames per second and peak memory"},
      {"Window", "--scale", "N", "largest that fits", "window size as a multiple of 320 x 240"},
      {"Window", "--integer-scale", "", "off", "whole multiples only"},
      {"Window", "--no-aspect", "", "off", "square pixels instead of the 4:3 picture"},
      {"Window", "--fullscreen", "", "off", "start in fullscreen (Alt+Enter switches)"},
      {"Terminal", "--term-graphics", "kitty|sixel|truecolor|256|16", "detected",
       "the picture form in a terminal"},
      {"Recorders", "--record", "FILE", "none", "record a video: .gif, or .mp4, .mkv, .webm through ffmpeg"},
      {"Recorders", "--shot", "N:FILE", "none", "save frame N as an indexed PNG (repeatable)", Repeat::kMany},
      {"Recorders", "--shot-scaled", "on|off", "on",
       "also save a 1600 x 1200 aspect-correct copy of each shot"},
      {"Recorders", "--wav", "FILE", "none", "record the speaker as a 16-bit mono WAV"},
      {"Information", "--help,-h", "", "", "print this help and exit"},
      {"Information", "--version", "", "", "print the version and exit"},
      // The build makes the manual page with it.
      {"", "--manpage", "", "", "print the manual page (roff) and exit"},
  };
  return table;
}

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

std::string OptionUsage(const OptionInfo& option) {
  std::string usage;
  for (std::string_view name : OptionNames(option)) {
    if (!usage.empty()) usage += ", ";
    usage += name;
  }
  if (!option.valueName.empty()) usage += " " + std::string(option.valueName);
  return usage;
}

namespace {

std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '-' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string HelpText() {
  std::ostringstream out;
  out << "Usage: tavorin [options]\n"
         "A faithful port of a 1990s PC graphics demonstration. The demonstration takes no\n"
         "arguments: every option belongs to the machine or the host.\n"
         "Keys: any key switches the drawing style, ESC ends; Alt+Enter fullscreen,\n"
         "Ctrl+F5 screenshot, Ctrl+F7 start/stop a video recording (window).\n";
  std::string_view group;
  for (const OptionInfo& o : OptionTable()) {
    if (o.group.empty()) continue;
    if (o.group != group) {
      group = o.group;
      out << "\n" << group << ":\n";
    }
    std::string usage = OptionUsage(o);
    out << "  " << usage;
    out << std::string(usage.size() < 32 ? 34 - usage.size() : 2, ' ') << o.help;
    if (!o.defaultText.empty()) out << " (default: " << o.defaultText << ")";
    out << "\n";
  }
  return out.str();
}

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
         ".TP\nCtrl+C, Ctrl+Break\na break: the program ends with exit status 255 and its "
         "\"user break\" report; so does closing the window\n"
         ".TP\nAlt+Enter\nfullscreen on and off (window)\n.TP\nCtrl+F5\nscreenshot tavorin\\-NNNN.png and "
         "its scaled copy (window)\n"
         ".TP\nCtrl+F7\nstart or stop a recording tavorin\\-NNNN.mkv (window)\n"
      << ".SH FRONTENDS\n"
         "Without \\fB\\-\\-frontend\\fR, Tavorin opens a window when a display can be opened, else draws in "
         "the terminal when standard output is one, else ends with an error that suggests "
         "\\fB\\-\\-headless \\-\\-frames\\fR \\fIN\\fR. In a terminal the picture is drawn as kitty or "
         "sixel "
         "images or as half\\-block cells in truecolor, 256 or 16 colours, as the environment tells; "
         "\\fB\\-\\-term\\-graphics\\fR chooses. A headless run uses a virtual clock and is the same every "
         "time.\n";
  std::string_view group;
  for (const OptionInfo& o : OptionTable()) {
    if (o.group.empty()) continue;
    if (o.group != group) {
      group = o.group;
      std::string title = group == "Information" ? std::string("other")
                          : group == "Recorders" ? std::string("recorder")
                                                 : std::string(group);
      for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out << ".SH " << title << " OPTIONS\n";
    }
    out << ".TP\n.B " << Escape(OptionUsage(o)) << "\n" << Escape(o.help);
    if (!o.defaultText.empty()) out << " (default: " << Escape(o.defaultText) << ")";
    out << ".\n";
  }
  out << ".SH SCRIPTED KEYS\n"
         "\\fB\\-\\-keys\\fR takes a list FRAME:KEY,... A key given for frame \\fIk\\fR is waiting when "
         "frame \\fIk\\fR's key test runs, so it switches the style from frame \\fIk\\fR+1 on; frame 0 is "
         "the title pause. KEY is one character (a comma too), one of space, esc, enter, tab, backspace, "
         "f1 to f12, up, down, left, right, home, end, pgup, pgdn, ins, del, ctrl\\-break, or 0xHHHH, a "
         "raw BIOS keyboard word (scan code and character).\n"
      << ".SH EXIT STATUS\n0 after ESC; 255 after a break (Ctrl+C, Ctrl+Break, a closed window, SIGINT, "
         "SIGTERM, SIGHUP) or without a coprocessor; a run\\-time error's number after a run\\-time error "
         "(203: heap overflow); 2 for a bad option.\n"
      << ".SH ENVIRONMENT\n.TP\nNO_COLOR\nplain text without colours\n.TP\nTERM, COLORTERM, TERM_PROGRAM\n"
         "what the terminal can show\n"
      << ".SH EXAMPLES\n.TP\ntavorin \\-\\-headless \\-\\-frames 150 \\-\\-record demo.gif\n"
         "a GIF of the first 150 frames, made at once\n"
         ".TP\ntavorin \\-\\-frontend terminal \\-\\-term\\-graphics 256\n"
         "the demonstration in a terminal of 256 colours\n";
  return out.str();
}

}  // namespace host
