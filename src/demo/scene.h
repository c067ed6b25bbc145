// The element model: 100 ellipses that drift, bounce and pulse, and the sine
// and cosine tables of their pulse.
#pragma once

#include <cstdint>

struct Element {
  int16_t x, y, rx, ry, dx, dy;
  uint16_t colour;
  uint8_t phase;
};

constexpr int kElementCapacity = 100;

struct ElementTableType {
  int16_t count;
  Element elements[kElementCapacity];  // element n is elements[n - 1]
  Element& operator[](int n) { return elements[n - 1]; }
};

extern ElementTableType ElementTable;
extern uint8_t SineTable[256];
extern uint8_t CosineTable[256];

void AddElement(int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t dx, int16_t dy, uint8_t phase,
                uint16_t colour);
void SetUpScene();
// Back to the load-time state: no elements, both tables zero.
void ResetScene();
