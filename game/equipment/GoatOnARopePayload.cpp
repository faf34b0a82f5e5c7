/*
 * Adds two things to the sheep on a rope: a rope controller whose stretch is tuned at the drop,
 * and a random kick on slow rebounds. Drop reads the two kick values into the goat's block,
 * Rebound uses them, and the block is saved and restored in front of the parent's data.
 */
#include "game/equipment/GoatOnARopePayload.h"

#include <cmath>
#include <cstring>

#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/GoatRopePhysics.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_GoatOnARopePayload = {
    0x3BF38B83, 0x6660, 0xB429, {0x1D, 0x86, 0x02, 0x95, 0x7A, 0x4A, 0x57, 0x55}};

static const QebClassInfo s_GoatOnARopePayloadInfo = {
    "GoatOnARopePayload", 0, sizeof(GoatOnARopePayload), &CLSID_GoatOnARopePayload, &g_GameUnit, 0, 0, 0, nullptr,
    nullptr};
XEntityClass GoatOnARopePayload::c_class(&s_GoatOnARopePayloadInfo, &SheepOnARopePayload::c_class,
                                         &QebCreateTracked<GoatOnARopePayload>, kCategoryEntity, nullptr);

// With both values zero the kick is zero until Drop has read the equipment data.
GoatOnARopePayload::GoatOnARopePayload() { m_Goat.m_MinimumBounce = m_Goat.m_RandomBounceMultiplier = 0.0f; }

GoatOnARopePayload::~GoatOnARopePayload() = default;

void GoatOnARopePayload::CreateRopePhysics() { MakeRopePhysics(CLSID_GoatRopePhysics); }

void GoatOnARopePayload::Drop(const PayloadDrop& drop) {
  SheepOnARopePayload::Drop(drop);
  // The class is checked before the static_cast below; with another controller the stretch is
  // skipped, but the kick values are still read.
  if (m_pRopePhysics == nullptr || !m_pRopePhysics->GetClass()->IsKindOf(&GoatRopePhysics::c_class)) {
    QebAssertFailed("GoatOnARopePayload", __LINE__,
                    "ERROR: Failed to up cast ninjaropephysics to goat physics on the goat!");
  } else {
    float fMultiplier = 0.0f, fMaxStretch = 0.0f;
    GetNumberParam("VelocityMultiplier", fMultiplier);
    GetNumberParam("MaxStretchVelocity", fMaxStretch);
    static_cast<GoatRopePhysics*>(m_pRopePhysics)->SetStretch(fMaxStretch, fMultiplier);
  }
  GetNumberParam("MinimumBounce", m_Goat.m_MinimumBounce);
  GetNumberParam("RandomBounceMultiplier", m_Goat.m_RandomBounceMultiplier);
}

void GoatOnARopePayload::Rebound(PhysicsEntity* pOther) {
  // A touch handled here ends the call: no bounce, no kick, and no random numbers used up.
  if (TouchCrateForOwner(pOther)) return;
  PhysicsEntity::Rebound(pOther);
  const CollisionVec2 v = GetVelocity();
  // Speed is |x| + |y|, taken after the bounce: (3, -4) counts as 7. Clearing the flag at the end
  // allows one kick until it is set again.
  if (GetRopeFlag() && std::fabs(v.x) + std::fabs(v.y) < kSlowRebound) {
    // Separate statements fix the draw order, the first for y and the second for x; swapping them
    // would change the result. With minimum 0.2, multiplier 2, r2 0.5 and v.x 3, the x impulse is
    // 0.7 * 2 * 3 = 4.2.
    const float r1 = GetNextRandom();
    const float r2 = GetNextRandom();
    const float k = m_Goat.m_RandomBounceMultiplier;
    ApplyImpulse((r2 + m_Goat.m_MinimumBounce) * k * v.x, (r1 + m_Goat.m_MinimumBounce) * k * v.y, 0.0f);
    SetRopeFlag(false);
  }
}

bool GoatOnARopePayload::IsValidBlock(const uint8_t* pBlock) {
  GoatBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  return std::isfinite(b.m_MinimumBounce) && std::isfinite(b.m_RandomBounceMultiplier);
}

FLOW_DATA_DEFINE_CHAIN(GoatOnARopePayload, SheepOnARopePayload, m_Goat)
FLOW_DATA_DEFINE_NAMES(GoatOnARopePayload, SheepOnARopePayload, m_Goat)

uint32_t GoatOnARopePayload::RestoreData(const uint8_t* pIn) {
  // Both parts are checked before either is written, so a refused block changes nothing.
  if (!IsValidBlock(pIn) || !IsValidRestore(pIn + kOwnDataSize)) {
    QebAssertFailed("GoatOnARopePayload", __LINE__, "0 && \"restored GoatOnARopePayload block refused\"");
    return GoatOnARopePayload::GetDataSize();
  }
  FlowData::Restore(this, "GoatOnARopePayload", &m_Goat, pIn, kOwnDataSize);
  return kOwnDataSize + SheepOnARopePayload::RestoreData(pIn + kOwnDataSize);
}
