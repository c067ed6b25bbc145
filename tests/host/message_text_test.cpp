// Echoed arguments stay one printable line; extensions are read one way.
#include "host/message_text.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Quoted, EscapesWhatATerminalWouldActOnAndKeepsPrintableText) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"out.gif", "'out.gif'"},
      {"", "''"},
      {"a\x1b[2Jb", "'a\\x1b[2Jb'"},
      {"tab\there\nline", "'tab\\x09here\\x0aline'"},
      {"del\x7f", "'del\\x7f'"},
      {"caf\xc3\xa9.png", "'caf\xc3\xa9.png'"},  // UTF-8 stays
      {"c1\xc2\x9b"
       "31m",
       "'c1\\xc2\\x9b31m'"},  // U+009B, the 8-bit CSI
      {"raw\x9b"
       "31m",
       "'raw\\x9b31m'"},                   // not UTF-8 at all
      {"cut\xe2\x82", "'cut\\xe2\\x82'"},  // a sequence cut short
      {"overlong\xc0\xaf", "'overlong\\xc0\\xaf'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Quoted(c.in), c.out) << c.in;
}

TEST(FileExtension, LowerCasedFromTheLastComponentOnly) {
  struct Case {
    std::string_view path;
    std::string_view ext;
  };
  const Case cases[] = {
      {"demo.GIF", ".gif"},
      {"dir.d/shot", ""},
      {"a/b.tar.MKV", ".mkv"},
      {".hidden", ""},
      {"dir/.wav", ""},
      {"noext", ""},
      {"x.", "."},
      {"/abs/path/f.Png", ".png"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExtension(c.path), c.ext) << c.path;
}

}  // namespace
}  // namespace host
