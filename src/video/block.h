// Block move in four-byte units and byte fill with aligned four-byte stores:
// the bulk work under the frame buffer.
#pragma once

#include <cstdint>

void MoveDwords(const uint8_t* source, uint8_t* destination, uint16_t count);
void FillBytes(uint8_t* destination, uint16_t count, uint8_t value);
