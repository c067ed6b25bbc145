// The page's clock and sleep, on Emscripten: a timer the page can end early
// (TavorinPage.wake), so a key or a break is taken at once however long the
// program meant to sleep.
#include "host/web/page_sleep.h"

#include <emscripten.h>

namespace host::web {

namespace {
// No arrow functions or !== in EM_JS bodies: clang-format splits them.
EM_ASYNC_JS(void, PageSleep, (double ms),
            { await new Promise(function(resolve) { TavorinPage.sleep(resolve, ms); }); });
}  // namespace

uint64_t PageNowUs() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

void YieldToPage(uint32_t ms) { PageSleep(ms); }

}  // namespace host::web
