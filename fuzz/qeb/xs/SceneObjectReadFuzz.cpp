// Engine object files (bundles and level files of workshop content carry
// scene-library objects) from arbitrary bytes: read through the binary
// object reader with every class of the scene library registered, then
// released.
#include <cstddef>
#include <cstdint>

#include "fuzz/qeb/xs/SceneObjectFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (IXSerializable* pRoot = SceneFuzzReadObject(pData, uSize)) pRoot->Release();
  return 0;
}
