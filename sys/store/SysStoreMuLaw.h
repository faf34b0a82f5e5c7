// G.711 mu-law: a 16-bit linear sample in one byte (14 bits of range,
// logarithmic steps), as the store's voice data carries it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sys {

uint8_t EncodeMuLaw(int16_t iSample);
int16_t DecodeMuLaw(uint8_t uByte);
// Whole buffers: uCount samples to uCount bytes, and back.
void EncodeMuLaw(const int16_t* pSamples, size_t uCount, uint8_t* pOut);
void DecodeMuLaw(const uint8_t* pBytes, size_t uCount, int16_t* pOut);

}  // namespace sys
