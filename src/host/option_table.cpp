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
       "scripted keys FRAME:KEY,...; KEY a character, space, esc, enter, tab, backspace, f1..f12, up, "
       "down, left, right, home, end, pgup, pgdn, ins, del, ctrl-break or 0xHHHH; frame 0 is the title "
       "pause"},
      {"Machine", "--frontend", "window|terminal|headless", "window, else terminal",
       "how the machine is shown"},
      {"Machine", "--headless", "", "off", "short for --frontend headless"},
      {"Machine", "--fps", "N", "70.086 (headless: 0)", "frames per second, a decimal; 0 runs unpaced"},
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
      {"Recorders", "--shot", "N:FILE", "none", "save frame N as an indexed PNG (repeatable)"},
      {"Recorders", "--shot-scaled", "on|off", "on",
       "also save a 1600 x 1200 aspect-correct copy of each shot"},
      {"Recorders", "--wav", "FILE", "none", "record the speaker as a 16-bit mono WAV"},
      {"Information", "--help", "", "", "print this help and exit"},
      {"Information", "--version", "", "", "print the version and exit"},
  };
  return table;
}

namespace {

std::string Usage(const OptionInfo& o) {
  std::string names(o.names);
  for (std::size_t p = names.find(','); p != std::string::npos; p = names.find(','))
    names.replace(p, 1, ", ");
  if (!o.valueName.empty()) names += " " + std::string(o.valueName);
  return names;
}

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
    if (o.group != group) {
      group = o.group;
      out << "\n" << group << ":\n";
    }
    std::string usage = Usage(o);
    out << "  " << usage;
    out << std::string(usage.size() < 34 ? 34 - usage.size() : 1, ' ') << o.help;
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
         "Tavorin prints a title, waits three seconds, switches to the 320 x 200, 256-colour mode and "
         "animates 100 shaded ellipses that drift, bounce and pulse, on a PC rebuilt in software. "
         "It shows in a window, in a terminal, or headless for recording.\n"
      << ".SH KEYS\n.TP\nany key\nswitches between the two drawing styles\n.TP\nESC\nends the demonstration\n"
         ".TP\nAlt+Enter\nfullscreen on and off (window)\n.TP\nCtrl+F5\nscreenshot tavorin-NNNN.png "
         "(window)\n"
         ".TP\nCtrl+F7\nstart or stop a recording tavorin-NNNN.mkv (window)\n";
  std::string_view group;
  for (const OptionInfo& o : OptionTable()) {
    if (o.group != group) {
      group = o.group;
      std::string title = group == "Information" ? std::string("other") : std::string(group);
      for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out << ".SH " << title << " OPTIONS\n";
    }
    out << ".TP\n.B " << Escape(Usage(o)) << "\n" << Escape(o.help);
    if (!o.defaultText.empty()) out << " (default: " << Escape(o.defaultText) << ")";
    out << ".\n";
  }
  out << ".SH EXIT STATUS\n0 after ESC; 255 after a break (Ctrl+C, Ctrl+Break, a closed window, SIGINT, "
         "SIGTERM, "
         "SIGHUP) or without a coprocessor; a run-time error's number after a run-time error (203: heap "
         "overflow); 2 for a bad option.\n"
      << ".SH ENVIRONMENT\n.TP\nNO_COLOR\nplain text without colours\n.TP\nTERM, COLORTERM, TERM_PROGRAM\n"
         "what the terminal can show\n";
  return out.str();
}

}  // namespace host
