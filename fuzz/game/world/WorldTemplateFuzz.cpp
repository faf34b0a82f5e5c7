// World templates are data files: JSON of any shape must be read or refused
// without a crash or an exception from JsonCpp's conversions.
#include <cstdint>

#include "game/world/RandomLandscapeGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  RandomLandscapeGenerator::LoadWorldTemplateText(reinterpret_cast<const char*>(pData), uSize, "fuzz");
  return 0;
}
