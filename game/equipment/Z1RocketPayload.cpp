/*
 * Keeps a launched rocket frozen until enough turn ends have passed, then lets it go. Drop lets
 * the missile base start the flight, saves the resulting velocity and gravity in m_Z1 and calls
 * Hold to zero the live ones; HoldsTurnEnd counts m_Delay down and finally puts the saved values
 * back. Hold wipes the motion, so the saving has to come first.
 */
#include "game/equipment/Z1RocketPayload.h"

#include <cmath>
#include <cstring>

#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_Z1RocketPayload = {
    0xC27E5A03, 0x9B41, 0x4D6F, {0x8A, 0x13, 0x5E, 0xB0, 0x74, 0x2D, 0xF9, 0x61}};

static const QebClassInfo s_Z1RocketPayloadInfo = {"Z1RocketPayload", 0, sizeof(Z1RocketPayload),
                                                   &CLSID_Z1RocketPayload, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass Z1RocketPayload::c_class(&s_Z1RocketPayloadInfo, &MissilePayload::c_class,
                                      &QebCreateTracked<Z1RocketPayload>, kCategoryEntity, nullptr);

Z1RocketPayload::Z1RocketPayload() {
  UseShellSettings(kImpactSet);
  // No equipment row: it flies with its drop's own velocity under full
  // gravity, losing a little speed to the air as thrown things do.
  m_LaunchForce = 1.0f;
  m_AirFriction = 0.99f;
  m_GravityResponse = 1.0f;
  std::memset(static_cast<void*>(&m_Z1), 0, sizeof(m_Z1));
  m_Z1.m_LastTurn = -1;
}

Z1RocketPayload::~Z1RocketPayload() = default;

int32_t Z1RocketPayload::GetEquipID() {
  QebAssertFailed("Z1RocketPayload", __LINE__, "0");
  return kEquip_Nothing;
}

void Z1RocketPayload::Hold() {
  SetVelocityXY(0.0f, 0.0f);
  SetGravityResponse(0.0f);
  SetActivityInterest(Interest::kInterest_None);
  SetActivityFlag(false);
}

// The fuse time is cut to whole turns, so 2.9 waits 2. The cap is the largest float below 2^32,
// since converting a larger one to uint32_t is undefined.
void Z1RocketPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  // Whole turns; no override (or a negative one) flies at the first turn end.
  m_Z1.m_Delay = drop.m_FuseTime > 0.0f && std::isfinite(drop.m_FuseTime)
                     ? static_cast<uint32_t>(std::fmin(drop.m_FuseTime, 4294967040.0f))
                     : 0u;
  if (!IsInSimulation()) StartTrail();
  SetActivityInterest(Interest::kInterest_None);
  SetActivityFlag(false);
  const CollisionVec2 v = GetVelocity();
  m_Z1.m_LaunchVelocity[0] = v.x;
  m_Z1.m_LaunchVelocity[1] = v.y;
  m_Z1.m_LaunchGravity = GetGravityResponse();
  m_Z1.m_LastTurn = -1;
  SetFuse(-1.0f);
  // It waits from the drop, so that even without a delay it flies only at
  // the end of the turn it was launched in.
  Hold();
}

bool Z1RocketPayload::IsWaiting() const {
  // At delay 0 the rocket still waits for one more turn end; zero gravity against a non-zero saved
  // one shows that it has not been launched.
  return m_Z1.m_Delay > 0 || (GetGravityResponse() == 0.0f && m_Z1.m_LaunchGravity != 0.0f);
}

float Z1RocketPayload::LogicUpdate(float fLogicalTime) {
  MissilePayload::LogicUpdate(fLogicalTime);
  // Holding again after the base update undoes any motion it gave the rocket while turns remain.
  if (m_Z1.m_Delay > 0) Hold();
  return TaskMan::kLogicStep;
}

bool Z1RocketPayload::HoldsTurnEnd() {
  if (!IsInPlay(false, false)) return false;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const int32_t iTurn = pTurn != nullptr ? pTurn->GetTurnCount() : 0;
  // Repeated calls within one turn stop here, so a turn takes at most one off the delay.
  if (iTurn == m_Z1.m_LastTurn) return false;
  m_Z1.m_LastTurn = iTurn;
  // With a delay of 2, the first turn end leaves 1, the second leaves 0 and the third launches.
  if (m_Z1.m_Delay > 0) {
    --m_Z1.m_Delay;
    return false;
  }
  // Launch.
  SetActivityInterest(Interest::kInterest_VeryHigh);
  SetActivityFlag(true);
  SetVelocityXY(m_Z1.m_LaunchVelocity[0], m_Z1.m_LaunchVelocity[1]);
  SetGravityResponse(m_Z1.m_LaunchGravity);
  Wake();
  return true;
}

bool Z1RocketPayload::IsValidBlock(const uint8_t* pBlock) {
  Z1Block b;
  // Copied out because the bytes need not be aligned for a Z1Block. A NaN gravity fails the range
  // comparisons below.
  std::memcpy(&b, pBlock, sizeof(b));
  return std::isfinite(b.m_LaunchVelocity[0]) && std::isfinite(b.m_LaunchVelocity[1]) && b.m_LaunchGravity >= 0.0f &&
         b.m_LaunchGravity <= 2.0f && b.m_LastTurn >= -1;
}

PAYLOAD_KIND_DATA_DEFINE_ON(Z1RocketPayload, MissilePayload, m_Z1)
