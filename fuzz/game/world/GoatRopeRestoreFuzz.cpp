// The goat rope's 100-byte block (stretch, then the ninja rope's) restored
// from any bytes.
#include "game/world/GoatRopePhysics.h"
#include "RopeRestoreFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  return RopeRestoreFuzzOne<GoatRopePhysics>(pData, uSize);
}
