// Recorders that run out of memory stop at once, their output removed, and
// say so at Finish: no exception leaves a recorder for the program's thread,
// where it would end the process in terminate().
#pragma once

#include <memory>
#include <new>
#include <string>

#include "host/recorders/recorders.h"

namespace host {

// inner behind the guard; target names the output in the message.
std::unique_ptr<Recorder> Guarded(std::unique_ptr<Recorder> inner, const std::string& target);

// "cannot write 'TARGET': out of memory", or only "out of memory" when even
// that text cannot be had.
std::string OutOfMemory(const std::string& target) noexcept;

// make() under the same guard: an allocation failure while the recorder is
// built is an error, not an exception.
template <class Make>
std::unique_ptr<Recorder> MakeGuarded(const std::string& target, std::string& error, Make make) noexcept {
  try {
    std::unique_ptr<Recorder> recorder = make();
    if (!recorder) return nullptr;
    error.clear();
    return Guarded(std::move(recorder), target);
  } catch (const std::bad_alloc&) {
    error = OutOfMemory(target);
    return nullptr;
  }
}

}  // namespace host
