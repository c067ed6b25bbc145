// Every signal that would end the process and can be caught is a break for
// the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR), so a run ends through its exit chain
// with its recordings whole and the terminal given back; SIGPIPE and SIGXFSZ
// are ignored so that a reader that has gone or a file size limit is a
// failing write, not a death.
#pragma once

#include <signal.h>

#include <string>

#include "host/host_keyboard.h"

namespace host {

// The signals taken as a break.
sigset_t BreakSignals();

// Blocks the break signals in this thread and every thread started later and
// watches them on a thread of its own. Call before starting any thread.
// False with why when the watch cannot be set up (no descriptor, no thread).
bool StartSignalWatch(HostKeyboard& keys, std::string& why);
// Ends the watch; no signal can do that. Signals that come later stay
// blocked and pending, and die with the process.
void StopSignalWatch();

}  // namespace host
