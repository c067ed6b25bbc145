// The loop's waker: a byte in a pipe of its own, or an SDL user event of a
// type of its own.
#include "host/window/loop_waker.h"

#include <fcntl.h>
#include <unistd.h>

namespace host::window {

LoopWaker::~LoopWaker() {
  for (int& fd : pipe_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

bool LoopWaker::Register() {
  type_ = SDL_RegisterEvents(1);
  return type_ != static_cast<Uint32>(-1);
}

bool LoopWaker::UsePipe() {
  if (pipe_[0] >= 0) return true;
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return false;
  }
  return true;
}

void LoopWaker::Wake() {
  if (pending_.exchange(true)) return;
  if (pipe_[1] >= 0) {
    const char byte = 1;
    // A full pipe is a wake already.
    if (write(pipe_[1], &byte, 1) < 0) {
    }
    return;
  }
  SDL_Event event;
  SDL_zero(event);
  event.type = type_;
  if (SDL_PushEvent(&event) != 1) pending_.store(false);
}

void LoopWaker::Taken() {
  pending_.store(false);
  if (pipe_[0] < 0) return;
  char bytes[64];
  while (read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace host::window
