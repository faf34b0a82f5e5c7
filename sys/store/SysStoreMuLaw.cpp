#include "sys/store/SysStoreMuLaw.h"

namespace sys {

namespace {
constexpr int32_t kMuLawBias = 0x84;
constexpr int32_t kMuLawClip = 32635;

// The 256 decoded values, made once.
struct MuLawTable {
  int16_t aValues[256];
  MuLawTable() {
    for (int32_t i = 0; i < 256; ++i) {
      const int32_t uByte = ~i & 0xFF;
      const int32_t iExponent = (uByte >> 4) & 0x07;
      const int32_t iMantissa = uByte & 0x0F;
      const int32_t iMagnitude = (((iMantissa << 3) + kMuLawBias) << iExponent) - kMuLawBias;
      aValues[i] = static_cast<int16_t>((uByte & 0x80) != 0 ? -iMagnitude : iMagnitude);
    }
  }
};
const MuLawTable g_MuLawTable;
}  // namespace

uint8_t EncodeMuLaw(int16_t iSample) {
  int32_t iValue = iSample;
  const int32_t iSign = iValue < 0 ? 0x80 : 0;
  if (iValue < 0) iValue = -iValue;
  if (iValue > kMuLawClip) iValue = kMuLawClip;
  iValue += kMuLawBias;
  int32_t iExponent = 7;
  for (int32_t iMask = 0x4000; (iValue & iMask) == 0 && iExponent > 0; iMask >>= 1) --iExponent;
  const int32_t iMantissa = (iValue >> (iExponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(iSign | (iExponent << 4) | iMantissa));
}

int16_t DecodeMuLaw(uint8_t uByte) { return g_MuLawTable.aValues[uByte]; }

void EncodeMuLaw(const int16_t* pSamples, size_t uCount, uint8_t* pOut) {
  for (size_t i = 0; i < uCount; ++i) pOut[i] = EncodeMuLaw(pSamples[i]);
}

void DecodeMuLaw(const uint8_t* pBytes, size_t uCount, int16_t* pOut) {
  for (size_t i = 0; i < uCount; ++i) pOut[i] = g_MuLawTable.aValues[pBytes[i]];
}

}  // namespace sys
