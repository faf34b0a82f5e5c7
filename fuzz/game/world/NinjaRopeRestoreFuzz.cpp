// The ninja rope's 88-byte block restored from any bytes.
#include "RopeRestoreFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  return RopeRestoreFuzzOne<NinjaRopePhysics>(pData, uSize);
}
