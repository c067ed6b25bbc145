// The page's program: its URL parameters as the command line, then one run of
// the demonstration in the web frontend, and the functions page.js calls.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/web/page_session.h"
#include "host/web/url_options.h"
#include "host/web/web_frontend.h"

namespace {

// Made once and kept after the program ends: the page still reads the last
// frame and takes screenshots then.
host::web::WebFrontend* frontend = nullptr;

EM_JS(char*, PageQuery, (), { return allocateUTF8(location.search); });
EM_JS(void, PageRefused, (const char* line), { TavorinPage.refused(UTF8ToString(line)); });

}  // namespace

int main() {
  char* query = PageQuery();
  const host::web::PageOptions parsed = host::web::OptionsFromQuery(query != nullptr ? query : "");
  std::free(query);
  if (!parsed.options) {
    PageRefused(parsed.error.c_str());
    return 2;  // as the binary exits on a bad option
  }
  auto* session = new host::web::PageSession(*parsed.options);
  frontend = new host::web::WebFrontend;
  return frontend->Run(*session);
}

extern "C" {

EMSCRIPTEN_KEEPALIVE int tavorin_key(const char* code, int modifiers, int repeat) {
  return frontend != nullptr ? frontend->Key(code, static_cast<unsigned>(modifiers), repeat != 0) : 0;
}

EMSCRIPTEN_KEEPALIVE int tavorin_press(const char* name) {
  return frontend != nullptr && frontend->Press(name) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tavorin_break() {
  if (frontend != nullptr) frontend->Break();
}

EMSCRIPTEN_KEEPALIVE void tavorin_present() {
  if (frontend != nullptr) frontend->Present();
}

// The newest frame: its number (0: none yet; a double, as JavaScript has it),
// then its indices and DAC.
EMSCRIPTEN_KEEPALIVE double tavorin_frame_number() {
  return frontend != nullptr ? static_cast<double>(frontend->Newest().number) : 0.0;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* tavorin_frame_pixels() {
  return frontend != nullptr ? frontend->Newest().pixels.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* tavorin_frame_dac() {
  return frontend != nullptr ? frontend->Newest().dac.data() : nullptr;
}

// The PNG of the frame on the page: its bytes, then its size (0: no frame yet).
EMSCRIPTEN_KEEPALIVE const uint8_t* tavorin_screenshot() {
  return frontend != nullptr ? frontend->Screenshot().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int tavorin_screenshot_size() {
  return frontend != nullptr ? static_cast<int>(frontend->Screenshot().size()) : 0;
}

EMSCRIPTEN_KEEPALIVE void tavorin_sound_started(int sampleRate, double playedFrames) {
  if (frontend != nullptr) frontend->SoundStarted(sampleRate, static_cast<uint64_t>(playedFrames));
}

}  // extern "C"
