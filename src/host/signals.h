// SIGINT, SIGTERM and SIGHUP are a break for the program; SIGPIPE and SIGXFSZ
// are ignored so that a reader that has gone or a file size limit is a
// failing write, not a death.
#pragma once

#include "host/host_keyboard.h"

namespace host {

// Blocks the signals in every thread started later and watches them on a
// thread of its own. Call before starting any thread.
void StartSignalWatch(HostKeyboard& keys);
void StopSignalWatch();

}  // namespace host
