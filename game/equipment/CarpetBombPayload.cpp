/*
 * Turns a missile into a bomb that hops at random off what it touches. Collide only notes the
 * direction of a contact; the next LogicUpdate turns that note into a new velocity in Hop, before
 * the missile's own update runs. Both meet in the m_Carpet block, which also keeps the random
 * draws and the bounce count taken at the drop. Drop has to come before the first hop, since it
 * sets the base from which weaker hops are worked out.
 */
#include "game/equipment/CarpetBombPayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/equipment/PayloadKindData.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xmath/XTranscendental.h"

inline constexpr GUID CLSID_CarpetBombPayload = {
    0x72E9A04B, 0x1C6D, 0x4F38, {0x95, 0xB0, 0x4E, 0x2A, 0xD7, 0x61, 0x8C, 0x13}};

static const QebClassInfo s_CarpetBombPayloadInfo = {"CarpetBombPayload",
                                                     0,
                                                     sizeof(CarpetBombPayload),
                                                     &CLSID_CarpetBombPayload,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass CarpetBombPayload::c_class(&s_CarpetBombPayloadInfo, &MissilePayload::c_class,
                                        &QebCreateTracked<CarpetBombPayload>, kCategoryEntity, nullptr);

namespace CarpetBombPayloadLocal {
constexpr float kHalfPi = 1.57079632679489662f;
}  // namespace CarpetBombPayloadLocal

// The impact set is empty and the hop set is collision-only, so touching land or a unit is a
// contact to hop off and not an impact.
CarpetBombPayload::CarpetBombPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_M.m_RotationMode = 1;
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_ImpactSet = 0;
  m_CollisionOnlySet = kHopSet;
  // Clears the padding too, so no leftover bytes reach the snapshot. It must come before the
  // direction is set: a direction of 0 would fail IsValidBlock.
  std::memset(static_cast<void*>(&m_Carpet), 0, sizeof(m_Carpet));
  // Until it touches something a bomb counts as landing from above.
  m_Carpet.m_ContactDirection = 3;
}

CarpetBombPayload::~CarpetBombPayload() = default;

// Takes the powers with the sign the equipment data uses and flips y just as Initialize does, so
// 200 is stored as -200.
void CarpetBombPayload::SetHopTuning(float fPowerX, float fPowerY, bool bDegrade, bool bRandomise) {
  m_BouncePowerX = fPowerX;
  m_BouncePowerY = -fPowerY;
  m_DegradeVelocityOnBounce = bDegrade;
  m_RandomiseBounce = bRandomise;
}

void CarpetBombPayload::Initialize() {
  MissilePayload::Initialize();
  // A simulated bomb gets no sound, and the null check keeps a repeated Initialize from creating a
  // second one.
  if (!IsInSimulation() && m_pFlightSound == nullptr) m_pFlightSound = BaseSound::Create("", this).Get();
  if (GetTweakDatum() == nullptr) return;
  GetNumberParam("BouncePowerX", m_BouncePowerX);
  GetNumberParam("BouncePowerY", m_BouncePowerY);
  m_BouncePowerY = -m_BouncePowerY;
  GetTextParam("TrailSound", m_TrailSound);
  GetBoolParam("DegradeVelocityOnBounce", m_DegradeVelocityOnBounce);
  GetBoolParam("RandomiseBounce", m_RandomiseBounce);
  LoadBounceExplosion();
}

void CarpetBombPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  StartTrail();
  // With 3 bounces left at the drop the base is 4, so Hop divides by 1 at 3 left, by 2 at 2 left
  // and by 3 at 1 left.
  m_Carpet.m_DivisorBase = static_cast<int32_t>(GetRemainingBounces()) + 1;
  StartFlightSound(m_pFlightSound, m_TrailSound);
  if (GetTweakDatum() != nullptr) LoadBounceExplosion();
  m_Carpet.m_BouncePending = 0;
}

bool CarpetBombPayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  const bool bAnswer = MissilePayload::Collide(pOther, iDirection);
  // The range test comes first because shifting by a negative or too large direction is undefined.
  // Direction 3, for example, tests the bit of value 8. If several contacts arrive before the next
  // hop, the last one decides its direction.
  if (iDirection >= 1 && iDirection <= 4 && (m_ContactSet & (1u << iDirection)) != 0) {
    m_Carpet.m_ContactDirection = iDirection;
    m_Carpet.m_BouncePending = 1;
  }
  return bAnswer;
}

void CarpetBombPayload::Hop() {
  // (A shot simulation takes its hop from its own draws.)
  for (XRandomLatch& latch : m_Carpet.m_Latches) FillLatch(latch);
  // Both draws are taken on every call, even when no hop follows, so an early return placed above
  // them would change the random sequence. Draws of 0.75 and 0.25 give 0.25 along the surface and
  // -0.75 away from it.
  m_Carpet.m_Hop[0] = m_Carpet.m_Latches[0].Take() - 0.5f;
  m_Carpet.m_Hop[1] = -m_Carpet.m_Latches[1].Take() - 0.5f;
  bool bStuck = false;
  if (m_Carpet.m_BouncePending == 0) {
    const float dx = m_PhysLd.m_Position.x - m_PhysLd.m_PrevPosition.x;
    const float dy = m_PhysLd.m_Position.y - m_PhysLd.m_PrevPosition.y;
    // The limit is on the squared distance, so a bomb that moved less than about 0.00003 since its
    // previous position counts as lying still. It then hops by the last contact direction.
    if (dx * dx + dy * dy < 1e-9f) {
      bStuck = true;
      SetBounced(true);  // the missile counts this as a bounce
    }
  }
  if (m_Carpet.m_BouncePending == 0 && !bStuck) return;
  float px = m_BouncePowerX;
  float py = m_BouncePowerY;
  if (m_DegradeVelocityOnBounce) {
    // A restored or hand-set count can leave the divisor at 0 or below:
    // such a hop keeps full power rather than dividing by it.
    const int32_t iDivisor = m_Carpet.m_DivisorBase - static_cast<int32_t>(GetRemainingBounces());
    if (iDivisor > 0) {
      px /= static_cast<float>(iDivisor);
      py /= static_cast<float>(iDivisor);
    }
  }
  const float vx = m_Carpet.m_Hop[0] * px;
  const float vy = m_Carpet.m_Hop[1] * py;
  // Turns the hop by a quarter turn per direction: 1 leaves (vx, vy) as it is, 2 gives (-vy, vx),
  // 3 gives (-vx, -vy) and 4 gives (vy, -vx).
  const float a = static_cast<float>(m_Carpet.m_ContactDirection - 1) * CarpetBombPayloadLocal::kHalfPi;
  const float c = XMath::Cos(a);
  const float s = XMath::Sin(a);
  float x = c * vx - s * vy;
  const float y = s * vx + c * vy;
  // On the two sideways directions x may not outweigh y, which keeps the hop no flatter than 45
  // degrees: for direction 2, (-150, 40) becomes (-40, 40).
  if (m_Carpet.m_ContactDirection == 2 && x < -std::fabs(y)) x = 1e-9f - std::fabs(y);
  if (m_Carpet.m_ContactDirection == 4 && x > std::fabs(y)) x = std::fabs(y) - 1e-9f;
  SetVelocityXY(x, y);
  m_Carpet.m_BouncePending = 0;
}

float CarpetBombPayload::LogicUpdate(float fLogicalTime) {
  // Hopping first lets the missile's update see the new velocity and the bounced flag in the same
  // tick. The sound follows afterwards, once that update is done.
  if (IsInPlay(false, false) && m_RandomiseBounce) Hop();
  const float fNext = MissilePayload::LogicUpdate(fLogicalTime);
  FollowWithFlightSound(m_pFlightSound);
  return fNext;
}

void CarpetBombPayload::RemoveFromPlay() {
  MissilePayload::RemoveFromPlay();
  StopFlightSound(m_pFlightSound);
}

bool CarpetBombPayload::IsValidBlock(const uint8_t* pBlock) {
  // Copies the bytes out because the source pointer need not be aligned for the block.
  CarpetBlock b;
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  for (const XRandomLatch& latch : b.m_Latches) {
    uint8_t uReady = 0;
    // Reads the flag as a raw byte, since a bool holding anything but 0 or 1 must not be read as
    // one.
    std::memcpy(&uReady, &latch, 1);
    if (uReady > 1) return false;
  }
  return std::isfinite(b.m_Hop[0]) && std::isfinite(b.m_Hop[1]) && b.m_BouncePending <= 1 &&
         b.m_ContactDirection >= 1 && b.m_ContactDirection <= 4 && b.m_DivisorBase >= 0;
}

PAYLOAD_KIND_DATA_DEFINE_ON(CarpetBombPayload, MissilePayload, m_Carpet)
