// The page's program: its URL parameters as the command line, then one run of
// the demonstration in the frontend the table gives the page (the web one),
// and the functions page.js calls.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/frontend.h"
#include "host/session.h"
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
  host::Options options = *parsed.options;
  options.frontend = host::FrontendKind::kWeb;
  // No outputs: the text goes to the page, and nothing is recorded.
  auto* session = new host::Session(options, nullptr);
  std::string refusal;
  std::unique_ptr<host::Frontend> chosen = host::ChooseFrontend(options.frontend, *session, refusal);
  // The web row makes a WebFrontend or nothing.
  frontend = static_cast<host::web::WebFrontend*>(chosen.get());
  if (frontend == nullptr) {
    PageRefused(refusal.empty() ? "the web frontend is not in this build" : refusal.c_str());
    return 2;
  }
  chosen.release();
  session->UseRealClock(true);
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

EMSCRIPTEN_KEEPALIVE void tavorin_resize(int width, int height) {
  if (frontend != nullptr) frontend->Resize(width, height);
}

// The machine's text screen as it is now: six words (columns, rows, the
// cursor's column and row or -1 without one, 1 when it shows, the address of
// its cells: character | attribute << 8, row after row); null before the run.
EMSCRIPTEN_KEEPALIVE const int32_t* tavorin_text_screen() {
  static int32_t words[6];
  const platform::TextScreen* screen = frontend != nullptr ? frontend->CaptureText() : nullptr;
  if (screen == nullptr) return nullptr;
  words[0] = screen->columns;
  words[1] = screen->rows;
  words[2] = screen->cursorOn ? screen->cursorColumn : -1;
  words[3] = screen->cursorOn ? screen->cursorRow : -1;
  words[4] = !screen->graphics && screen->shown ? 1 : 0;
  words[5] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(screen->cells.data()));
  return words;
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
