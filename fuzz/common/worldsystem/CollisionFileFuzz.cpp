// Reads arbitrary bytes as a texture's collision file: at most 200
// rectangles, never more than the records the bytes hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 16) return 0;
  WSRM_Texture texture;
  const uint32_t u32Size = static_cast<uint32_t>(uSize);
  const bool bRead = texture.ReadCollisionMasks(pData, u32Size);
  const uint32_t uCount = texture.GetCollisionMasksCount();
  if (uCount > WSRM_Texture::kMaxCollisionRects) std::abort();
  if (bRead && uCount > (u32Size > 8 ? (u32Size - 8) / 16 : 0)) std::abort();
  if (!bRead && uCount != 0) std::abort();
  WSRM_System::DestroyInstance();
  return 0;
}
