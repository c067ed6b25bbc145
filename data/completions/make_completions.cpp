// tavorin-make-completions bash|zsh|fish: prints that shell's completion
// script for tavorin, made from the option table the program is built with.
// A build-time tool, not installed.
#include <cstdio>
#include <string>
#include <string_view>

#include "completions.h"

int main(int argc, char** argv) {
  const std::string_view shell = argc == 2 ? argv[1] : "";
  std::string script;
  try {
    if (shell == "bash") {
      script = completions::BashScript(host::OptionTable());
    } else if (shell == "zsh") {
      script = completions::ZshScript(host::OptionTable());
    } else if (shell == "fish") {
      script = completions::FishScript(host::OptionTable());
    } else {
      std::fprintf(stderr, "usage: tavorin-make-completions bash|zsh|fish\n");
      return 2;
    }
  } catch (const completions::UnsafeName& e) {
    std::fprintf(stderr, "tavorin-make-completions: %s\n", e.what());
    return 1;
  }
  if (std::fwrite(script.data(), 1, script.size(), stdout) != script.size() || std::fflush(stdout) != 0) {
    std::perror("tavorin-make-completions");
    return 1;
  }
  return 0;
}
