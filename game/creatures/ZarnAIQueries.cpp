// The creature's answers to the computer player that plays it.
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnState.h"
#include "game/vehicles/BaseVehicle.h"
#include "qeb/xbase/QebAssert.h"

namespace ZarnAIQueriesLocal {
constexpr int32_t kEquipJetPack = 7;
constexpr int32_t kEquipJetPackDropTank = 57;
}  // namespace ZarnAIQueriesLocal

bool Zarn::IsReadyForInput() {
  const int32_t s = GetStateOrPending();
  if (s == ZarnState_Standing || s == ZarnState_Aiming) return true;
  if (s == ZarnState_InVehicle && GetVehicleIndex() != -1) return true;
  return IsUsingStaticGun();
}

bool Zarn::IsJumping() {
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) return pVehicle->IsJumpUnderway();
  const int32_t s = GetStateOrPending();
  return s == ZarnState_PreJump || s == ZarnState_Jumping;
}

bool Zarn::IsOnGround() {
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) return pVehicle->IsLanded();
  return GetStateOrPending() != ZarnState_Falling && PhysicsEntity::IsOnGround(false);
}

bool Zarn::IsLandedAndStill() {
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) return pVehicle->IsLanded();
  const Vec2& v = m_PhysLd.m_Velocity;
  return PhysicsEntity::IsOnGround(false) && v.x * v.x + v.y * v.y <= 1e-18f;
}

bool Zarn::IsFlying() const {
  return GetCurrentEquip() == ZarnAIQueriesLocal::kEquipJetPack &&
         m_ZarnLd.m_GadgetParams.IsStateFlagSet(18) && m_ZarnLd.m_GadgetParams.IsStateFlagSet(9);
}

bool Zarn::IsJetPackActive() const {
  const int32_t e = GetCurrentEquip();
  return (e == ZarnAIQueriesLocal::kEquipJetPack || e == ZarnAIQueriesLocal::kEquipJetPackDropTank) &&
         IsInGadgetControl();
}

CollisionVec2 Zarn::GetSteeringVector() { return GetVelocity(); }

void Zarn::SetIndicatorFlag(int32_t iIndex, bool bOn) {
  if (iIndex < 0 || iIndex >= 16) {
    QebAssertFailed("Zarn", __LINE__, "iIndex < 16");
    return;
  }
  const uint16_t uBit = static_cast<uint16_t>(1u << iIndex);
  m_uIndicatorFlags = static_cast<uint16_t>(bOn ? (m_uIndicatorFlags | uBit) : (m_uIndicatorFlags & ~uBit));
}
