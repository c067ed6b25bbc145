// The program's window and terminal frontends, loaded from the
// tavorin-frontends module beside the program (or where it is installed) on
// first use, so that a headless run never loads SDL2 or libsixel.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "host/frontend.h"
#include "host/frontend_module.h"

#if defined(TAVORIN_HAVE_WINDOW) || defined(TAVORIN_HAVE_TERMINAL)
namespace host {

namespace {

std::string ProgramDir() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string self(path, static_cast<std::size_t>(n));
  const std::size_t slash = self.find_last_of('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

void* Module(std::string& why) {
  static void* handle = nullptr;
  static std::string error;
  if (handle != nullptr || !error.empty()) {
    why = error;
    return handle;
  }
  // Beside the program in the build tree; where it was installed otherwise.
  for (const std::string& dir : {ProgramDir(), std::string(TAVORIN_MODULE_DIR)}) {
    const std::string path = dir + "/" TAVORIN_FRONTENDS_MODULE;
    if (access(path.c_str(), F_OK) != 0) continue;
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) return handle;
    const char* text = dlerror();
    error = "cannot load " + path + ": " + (text != nullptr ? text : "unknown error");
    why = error;
    return nullptr;
  }
  error = "the frontends module " TAVORIN_FRONTENDS_MODULE " is not installed";
  why = error;
  return nullptr;
}

using MakeFunction = Frontend* (*)(Session&, std::string&);

std::unique_ptr<Frontend> MakeFromModule(const char* entry, Session& session, std::string& why) {
  void* handle = Module(why);
  if (handle == nullptr) return nullptr;
  auto make = reinterpret_cast<MakeFunction>(dlsym(handle, entry));
  if (make == nullptr) {
    why = std::string("the frontends module has no ") + entry;
    return nullptr;
  }
  return std::unique_ptr<Frontend>(make(session, why));
}

}  // namespace

#if defined(TAVORIN_HAVE_WINDOW)
std::unique_ptr<Frontend> MakeWindowFrontend(Session& session, std::string& why) {
  return MakeFromModule("TavorinMakeWindowFrontend", session, why);
}
#endif

#if defined(TAVORIN_HAVE_TERMINAL)
std::unique_ptr<Frontend> MakeTerminalFrontend(Session& session, std::string& why) {
  return MakeFromModule("TavorinMakeTerminalFrontend", session, why);
}
#endif

}  // namespace host
#endif
