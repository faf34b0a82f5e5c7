// Grows the destruction manager's dirty rectangle by arbitrary candidates
// (positions and extents as damage requests bring them, non-finite ones
// included) and follows it to the collision pass's read-back: the
// extraction viewport and the byte rectangle drawn and read must lie inside
// the 1024 x 4096 packed land state, and every row copied must fit the CPU
// copy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_CollisionPass.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {
struct ExtractionRectFuzzState {
  WS_DestructionManager dm;
  WS_CollisionManager collision;
};
ExtractionRectFuzzState& ExtractionRectFuzzStateOnce() {
  static auto* s_pState = new ExtractionRectFuzzState;
  return *s_pState;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 4096) return 0;
  QebAssertCapture asserts;  // a rectangle with no width is asserted, and goes on
  ExtractionRectFuzzState& s = ExtractionRectFuzzStateOnce();
  s.dm.Reset();
  for (size_t i = 0; i + 12 <= uSize; i += 12) {
    float f[3];
    std::memcpy(f, pData + i, sizeof(f));
    s.dm.ExpandDirtyRect(f[0], f[1], f[2]);
  }
  float aRect[4];
  s.dm.GetExtractionRect(aRect);
  if (!(aRect[2] > 0.0f && aRect[3] > 0.0f)) return 0;  // nothing is extracted
  s.collision.SetExtractionViewport(aRect[0], aRect[1], aRect[2], aRect[3]);
  const WS_CollisionManager::ExtractionViewport& v = s.collision.GetExtractionViewport();
  if (v.x < 0 || v.x > 1023 || v.y < 0 || v.y > 4096 || v.z > 1024 || v.x + v.z > 1024 || v.w > 4096)
    std::abort();
  WS_CollisionPass::Rect rect{v.x, v.y - v.w > 0 ? v.y - v.w : 0, v.z, v.w};
  if (!WS_CollisionPass::ClipToTarget(rect)) return 0;
  if (rect.x < 0 || rect.bottom < 0 || rect.width <= 0 || rect.height <= 0 ||
      rect.x + rect.width > WS_CollisionPass::kTargetWidth ||
      rect.bottom + rect.height > WS_CollisionPass::kTargetHeight)
    std::abort();
  // The last row copied ends inside the land state.
  const size_t uEnd = static_cast<size_t>(rect.x) +
                      static_cast<size_t>(rect.bottom + rect.height - 1) * 1024 +
                      static_cast<size_t>(rect.width);
  if (uEnd > WS_CollisionManager::kLandStateBytes) std::abort();
  return 0;
}
