// The PC speaker through timer channel 2 and port 61h.
#pragma once

#include <cstdint>

constexpr uint32_t PitInputClock = 1193180;

void ToneOn(uint16_t frequency);
void ToneOff();
void Beep();
