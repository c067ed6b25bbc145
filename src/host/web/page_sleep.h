// Sleeping on the page's one thread: the program's call stack is set aside
// (ASYNCIFY) and the page runs its events, frames and sound until the time
// has come, or until the page wakes it (a key, a break). The page's clock is
// performance.now().
#pragma once

#include <cstdint>

namespace host::web {

// Microseconds on the page's clock.
uint64_t PageNowUs();
// Gives the page the thread for up to ms milliseconds (0: only what is
// waiting). Browsers wait at least 4 ms once timers nest.
void YieldToPage(uint32_t ms);

}  // namespace host::web
