// The creature's answers to the computer player that plays it.
#include "game/ai/AISimulationManager.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnState.h"
#include "game/gadgets/GadgetMan.h"
#include "game/vehicles/MobileVehicle.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"

namespace ZarnAIQueriesLocal {
// IsUnitFlying accepts this value alone, while IsJetPackActive accepts it and the drop tank value
// below. A change to either has to be checked against both methods.
constexpr int32_t kEquipJetPack = 7;
constexpr int32_t kEquipJetPackDropTank = 57;
}  // namespace ZarnAIQueriesLocal

// The InVehicle state counts only together with a vehicle index other than -1. With index -1 the
// answer falls through to the static gun check.
bool Zarn::IsReadyForInput() {
  const int32_t s = GetStateOrPending();
  if (s == ZarnState_Standing || s == ZarnState_Aiming) return true;
  if (s == ZarnState_InVehicle && GetVehicleIndex() != -1) return true;
  return IsUsingStaticGun();
}

namespace ZarnAIQueriesLocal {

// The driven vehicle the creature sits in; null on foot or at a static gun.
MobileVehicle* DrivenVehicle(Zarn& rZarn) { return dynamic_cast<MobileVehicle*>(rZarn.GetVehicle()); }

}  // namespace ZarnAIQueriesLocal

// Any vehicle GetVehicle returns stands in for the creature here, mobile or not. The result is the
// vehicle's own position, without the occupant offset that GetUnitPosition3 adds.
CollisionVec2 Zarn::GetUnitPosition() {
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) return pVehicle->GetPosition();
  return GetPosition();
}

// For a vehicle at (100, 20) with an occupant offset of (0, 5) this gives (100, 25) and the mesh
// depth from the vehicle data. On foot the depth is 0.
XVector3f Zarn::GetUnitPosition3() {
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) {
    const CollisionVec2 at = pVehicle->GetPosition(), off = pVehicle->GetOccupantOffset();
    return {at.x + off.x, at.y + off.y, pVehicle->GetVehicleData().m_MeshDepth};
  }
  const CollisionVec2 at = GetPosition();
  return {at.x, at.y, 0.0f};
}

bool Zarn::IsUnitFacingRight() {
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr)
    return pVehicle->GetFacingDir() == BaseVehicle::kFacing_Right;
  // A facing of 0 would read as left, since only values above 0 count as right.
  return m_ZarnLd.m_Facing > 0;
}

bool Zarn::IsUnitLanded() {
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) return pVehicle->IsLanded();
  return CheckStillLanded();
}

// In a vehicle bForce plays no part. On foot the Falling state, current or pending, overrules any
// ground contact and skips the physics query.
bool Zarn::IsUnitOnGround(bool bForce) {
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) return pVehicle->IsLanded();
  return GetStateOrPending() != ZarnState_Falling && PhysicsEntity::IsOnGround(bForce);
}

// An occupant of a vehicle that is not a MobileVehicle fails the cast and is judged by its own
// physics, unlike in IsUnitLanded, which takes any vehicle.
bool Zarn::IsUnitAtRest(bool bForce) {
  if (MobileVehicle* pVehicle = ZarnAIQueriesLocal::DrivenVehicle(*this); pVehicle != nullptr)
    return pVehicle->IsAtRest(bForce);
  const Vec2& v = m_PhysLd.m_Velocity;
  // The limit applies to the squared speed, so it means a speed of about 1e-9. A drift of 1e-6
  // squares to 1e-12 and still counts as moving.
  return PhysicsEntity::IsOnGround(bForce) && v.x * v.x + v.y * v.y <= 1e-18f;
}

bool Zarn::IsUnitStanding(bool bForce) {
  if (MobileVehicle* pVehicle = ZarnAIQueriesLocal::DrivenVehicle(*this); pVehicle != nullptr)
    return pVehicle->IsStanding(bForce);
  return !IsUnitFlying() && PhysicsEntity::IsOnGround(bForce);
}

bool Zarn::IsUnitFlying() {
  if (MobileVehicle* pVehicle = ZarnAIQueriesLocal::DrivenVehicle(*this); pVehicle != nullptr)
    return pVehicle->IsFlying();
  // Bits 18 and 9 come from the gadget's last exchange. ApplyGadgetRequests leaves bit 18 standing
  // because it is not among the requests it carries out and clears.
  return GetCurrentEquip() == ZarnAIQueriesLocal::kEquipJetPack && m_ZarnLd.m_GadgetParams.IsCommandSet(18) &&
         m_ZarnLd.m_GadgetParams.IsStateFlagSet(9);
}

bool Zarn::IsUnitJumping() {
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) return pVehicle->IsJumpUnderway();
  const int32_t s = GetStateOrPending();
  return s == ZarnState_PreJump || s == ZarnState_Jumping;
}

CollisionVec2 Zarn::GetUnitAimVector() {
  if (MobileVehicle* pVehicle = ZarnAIQueriesLocal::DrivenVehicle(*this); pVehicle != nullptr)
    return pVehicle->GetAimVector();
  const GadgetMan* pGadgets = nullptr;
  // A phantom asks its own simulation's gadget manager. When that is missing the answer is the
  // default vector, not the aim of the match's manager.
  if (const int32_t iSimID = GetSimulationID(); iSimID != -1) {
    const AISimulationManager* pSims = AISimulationManager::GetInstance();
    pGadgets = pSims != nullptr ? pSims->GetSimGadgetMan(iSimID) : nullptr;
  } else {
    pGadgets = GadgetMan::GetInstance();
  }
  if (pGadgets == nullptr) return {};
  XVector2f v{0.0f, 0.0f};
  pGadgets->GetAimVector(m_ZarnLd.m_Facing > 0 ? 1 : 0, &v);
  return {v.x, v.y};
}

CollisionVec2 Zarn::GetUnitVelocity() {
  if (MobileVehicle* pVehicle = ZarnAIQueriesLocal::DrivenVehicle(*this); pVehicle != nullptr)
    return pVehicle->GetDriveVelocity();
  return GetWorldVelocity();
}

CollisionVec2 Zarn::GetUnitPartVelocity() {
  if (MobileVehicle* pVehicle = ZarnAIQueriesLocal::DrivenVehicle(*this); pVehicle != nullptr)
    return pVehicle->GetPrimaryPartVelocity();
  return GetWorldVelocity();
}

// On foot the result is 0, which a caller cannot tell from a vehicle that reports no power.
float Zarn::GetVehiclePower() {
  BaseVehicle* pVehicle = GetVehicle();
  return pVehicle != nullptr ? pVehicle->GetPower() : 0.0f;
}

bool Zarn::IsJetPackActive() const {
  const int32_t e = GetCurrentEquip();
  return (e == ZarnAIQueriesLocal::kEquipJetPack || e == ZarnAIQueriesLocal::kEquipJetPackDropTank) &&
         IsInGadgetControl();
}

void Zarn::ClearInputEdges() { m_ZarnLd.m_Input.Apply(GadgetInputEvents::kClear, 0, 0.0f); }

void Zarn::SetIndicatorFlag(int32_t iIndex, bool bOn) {
  // The flags are cast to 16 bits, so 0 to 15 are the usable indices. Anything else is reported
  // and leaves the flags unchanged.
  if (iIndex < 0 || iIndex >= 16) {
    QebAssertFailed("Zarn", __LINE__, "iIndex < 16");
    return;
  }
  // Index 3 gives 0x0008: flags of 0x0011 become 0x0019 when it is switched on and go back to
  // 0x0011 when it is switched off.
  const uint16_t uBit = static_cast<uint16_t>(1u << iIndex);
  m_uIndicatorFlags = static_cast<uint16_t>(bOn ? (m_uIndicatorFlags | uBit) : (m_uIndicatorFlags & ~uBit));
}
