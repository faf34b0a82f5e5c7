/*
 * Keeps track of whether the single part of a gun emplacement is standing, falling or landing, on
 * top of the ordinary vehicle part's physics. A part update runs the base step first and then
 * reads its outcome to switch between standing and falling. The collision callback marks a
 * landing, which the next update in play turns back into standing. The state is one integer,
 * registered, saved and restored ahead of the base part's block.
 */
#include "game/vehicles/StaticVehiclePart.h"

#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_StaticVehiclePartInfo = {"StaticVehiclePart",
                                                     0,
                                                     sizeof(StaticVehiclePart),
                                                     &CLSID_StaticVehiclePart,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass StaticVehiclePart::c_class(&s_StaticVehiclePartInfo, &VehiclePart::c_class,
                                        &QebCreateTracked<StaticVehiclePart>, kCategoryEntity, nullptr);

void StaticVehiclePart::SetUp() {
  VehiclePart::SetUp();
  SetTaskType(TaskType_StaticGun);
}

void StaticVehiclePart::PartUpdate(float fTime) {
  VehiclePart::PartUpdate(fTime);
  if (!IsInPlay(false, false)) return;
  // A part that is fixed or has landed counts as resting whatever its speed, so it cannot start to
  // fall, and a falling one stands again.
  const bool bResting = IsFixed() || GetPhysicsData().m_Landed == kLanded;
  switch (m_iState) {
    case kStaticState_Standing:
      if (!bResting && IsMoving(1.5258789e-05f) && !IsOnGround(false)) m_iState = kStaticState_Falling;
      break;
    case kStaticState_Falling:
      if (bResting || !IsMoving(1.5258789e-05f) || IsOnGround(false)) m_iState = kStaticState_Standing;
      break;
    case kStaticState_Landing:
      m_iState = kStaticState_Standing;
      break;
    default:
      QebAssertFailed("StaticVehiclePart", __LINE__, "StaticVehiclePart::LogicUpdate - unrecognised state");
      break;
  }
}

bool StaticVehiclePart::CollideAsPart(bool bHitPart, PhysicsEntity* pOther, int32_t iDirection) {
  // A standing part that is pushed or touched does not land: it must be falling and be hit in
  // direction 3. The state changes before the base handles the collision.
  if (bHitPart && m_iState == kStaticState_Falling && iDirection == 3) m_iState = kStaticState_Landing;
  return VehiclePart::CollideAsPart(bHitPart, pOther, iDirection);
}

const char* StaticVehiclePart::GetStateName() {
  static const char* const kNames[kStaticState_Max] = {"Standing", "Falling", "Landing"};
  return m_iState >= 0 && m_iState < kStaticState_Max ? kNames[m_iState] : "INVALID";
}

void StaticVehiclePart::RegisterLogicalRanges() {
  VehiclePart::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_iState, reinterpret_cast<const uint8_t*>(&m_iState) + sizeof(m_iState));
}

FLOW_DATA_DEFINE_CHAIN(StaticVehiclePart, VehiclePart, m_iState)
FLOW_DATA_DEFINE_NAMES(StaticVehiclePart, VehiclePart, m_iState)

uint32_t StaticVehiclePart::RestoreData(const uint8_t* pIn) {
  int32_t iState = 0;
  std::memcpy(&iState, pIn, sizeof(iState));
  VehiclePart::Data part;
  std::memcpy(&part, pIn + kOwnDataSize, VehiclePart::kOwnDataSize);
  // Both blocks are checked before either is written, so a state such as 3 leaves the part as it
  // was. The full size is returned even then.
  if (iState < 0 || iState >= kStaticState_Max || !VehiclePart::IsValidData(part)) return GetDataSize();
  FlowData::Restore(this, "StaticVehiclePart", &m_iState, pIn, kOwnDataSize);
  return kOwnDataSize + VehiclePart::RestoreData(pIn + kOwnDataSize);
}
