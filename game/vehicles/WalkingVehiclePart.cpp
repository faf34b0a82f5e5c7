#include "game/vehicles/WalkingVehiclePart.h"

#include <cmath>
#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"

static const QebClassInfo s_WalkingVehiclePartInfo = {"WalkingVehiclePart", 0, sizeof(WalkingVehiclePart),
                                                      &CLSID_WalkingVehiclePart, &g_GameUnit, 0, 0, 0, nullptr,
                                                      nullptr};
XEntityClass WalkingVehiclePart::c_class(&s_WalkingVehiclePartInfo, &VehiclePart::c_class,
                                         &QebCreateTracked<WalkingVehiclePart>, kCategoryEntity, nullptr);

WalkingVehiclePart::WalkingVehiclePart() {
  std::memset(&m_WalkLd, 0, sizeof(m_WalkLd));
  m_WalkLd.m_State = kWalkerState_Falling;
  m_WalkLd.m_PreJumpTimer = -1.0f;
  m_WalkLd.m_GroundDirection[1] = -1.0f;
  m_WalkLd.m_DoubleJumpAvailable = 1;
}

void WalkingVehiclePart::SetUp() {
  VehiclePart::SetUp();
  WalkerData& d = m_WalkLd;
  d.m_State = kWalkerState_Falling;
  d.m_Speed = d.m_BlockedSpeed = 0.0f;
  d.m_PreJumpTimer = -1.0f;
  d.m_JumpForce[0] = d.m_JumpForce[1] = 0.0f;
  d.m_AftertouchForce = d.m_AftertouchPush = 0.0f;
  d.m_GroundDirection[0] = 0.0f;
  d.m_GroundDirection[1] = -1.0f;
  d.m_DoubleJumpAvailable = 1;
}

bool WalkingVehiclePart::IsJumping() {
  const int32_t s = m_WalkLd.m_State;
  return s == kWalkerState_PreJump || s == kWalkerState_Jumping || s == kWalkerState_DoubleJumping;
}

const char* WalkingVehiclePart::GetStateName() {
  static const char* const kNames[kWalkerState_Max] = {"Standing", "Walking",       "WalkBlocked", "PreJump",
                                                       "Jumping",  "DoubleJumping", "Falling",     "Landing"};
  const int32_t s = m_WalkLd.m_State;
  return s >= 0 && s < kWalkerState_Max ? kNames[s] : "INVALID";
}

bool WalkingVehiclePart::CollideAsPart(bool bHitPart, PhysicsEntity* pOther, int32_t iDirection) {
  RefineCollisionDirection(pOther, iDirection);
  return VehiclePart::CollideAsPart(bHitPart, pOther, iDirection);
}

void WalkingVehiclePart::RegisterLogicalRanges() {
  VehiclePart::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_WalkLd, reinterpret_cast<const uint8_t*>(&m_WalkLd) + sizeof(m_WalkLd));
}

bool WalkingVehiclePart::IsValidData(const WalkerData& d) {
  const float afValues[] = {d.m_Speed,           d.m_BlockedSpeed,       d.m_PreJumpTimer,      d.m_JumpForce[0],
                            d.m_JumpForce[1],    d.m_AftertouchForce,    d.m_AftertouchPush,    d.m_GroundDirection[0],
                            d.m_GroundDirection[1]};
  for (float f : afValues)
    if (!std::isfinite(f)) return false;
  return d.m_State >= 0 && d.m_State < kWalkerState_Max && d.m_DoubleJumpAvailable <= 1;
}

bool WalkingVehiclePart::IsValidChain(const uint8_t* pIn) {
  WalkerData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  VehiclePart::Data part;
  std::memcpy(&part, pIn + kOwnDataSize, VehiclePart::kOwnDataSize);
  return IsValidData(own) && VehiclePart::IsValidData(part);
}

FLOW_DATA_DEFINE_CHAIN(WalkingVehiclePart, VehiclePart, m_WalkLd)
FLOW_DATA_DEFINE_NAMES(WalkingVehiclePart, VehiclePart, m_WalkLd)

uint32_t WalkingVehiclePart::RestoreData(const uint8_t* pIn) {
  if (!IsValidChain(pIn)) return GetDataSize();
  FlowData::Restore(this, "WalkingVehiclePart", &m_WalkLd, pIn, kOwnDataSize);
  return kOwnDataSize + VehiclePart::RestoreData(pIn + kOwnDataSize);
}
