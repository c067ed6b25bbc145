// The animation loop: move, pulse, bounce and draw every element, present,
// clear, and poll the keyboard once per frame.
#pragma once

#include <cstdint>

extern uint8_t StyleToggle;

void RunAnimation();
// Back to the load-time state: style A.
void ResetAnimation();
