#include "game/world/CollisionMask.h"

#include <atomic>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMath.h"

namespace CollisionMaskLocal {
// Serial numbers only tell masks apart in reports; they never reach logic.
std::atomic<int32_t> g_NextSerial{0};
}  // namespace CollisionMaskLocal

CollisionMask::CollisionMask(int32_t iType) : m_Type(iType), m_Serial(CollisionMaskLocal::g_NextSerial++) {}

CollisionMask::~CollisionMask() = default;

bool CollisionMask::Overlaps(float x1, float y1, const CollisionMask& other, float x2, float y2,
                             const CollisionVec2& velA, const CollisionVec2& velB) const {
  if (m_fRadiusSq == 0.0f) QebAssertFailed("CollisionMask", __LINE__, "m_fRadiusSq!=0");
  if (other.m_fRadiusSq == 0.0f) QebAssertFailed("CollisionMask", __LINE__, "pOtherMask->m_fRadiusSq!=0");
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  if (dx * dx + dy * dy > m_fRadiusSq + other.m_fRadiusSq) return false;
  // Places beyond any land (NaN among them) are held to the coordinate
  // range, where a cast of them would be undefined.
  return TestOverlap(XMath::TruncToInt32(x1, XMath::kCoordinateLimit),
                     XMath::TruncToInt32(y1, XMath::kCoordinateLimit), other,
                     XMath::TruncToInt32(x2, XMath::kCoordinateLimit),
                     XMath::TruncToInt32(y2, XMath::kCoordinateLimit), velA, velB);
}

bool CollisionMask::TestOverlap(int32_t x1, int32_t y1, const CollisionMask& other, int32_t x2, int32_t y2,
                                const CollisionVec2& velA, const CollisionVec2& velB) const {
  // The wider mask always answers: the landscape answers every test that
  // involves it.
  if (other.GetWidth() > GetWidth()) return other.TestOverlap(x2, y2, *this, x1, y1, velB, velA);
  const int32_t sx = x1 + XMath::TruncToInt32(m_offsetToCentre.x, XMath::kCoordinateLimit);
  const int32_t sy = y1 + XMath::TruncToInt32(m_offsetToCentre.y, XMath::kCoordinateLimit);
  return TestRawMask(x2 - sx, y2 - sy, other.GetRawData(), other.GetWidth(), other.GetHeight(), other.GetCentreX(),
                     other.GetCentreY());
}

CollisionRect CollisionMask::GetMaskWorldBounds(const CollisionMask& mask, float x, float y) {
  return GetWorldBounds(static_cast<float>(mask.GetWidth()), static_cast<float>(mask.GetHeight()),
                        mask.m_offsetToCentre, x, y);
}
