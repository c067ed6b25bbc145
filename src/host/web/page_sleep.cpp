// The page's clock and sleep, on Emscripten.
#include "host/web/page_sleep.h"

#include <emscripten.h>

namespace host::web {

uint64_t PageNowUs() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

void YieldToPage(uint32_t ms) { emscripten_sleep(ms); }

}  // namespace host::web
