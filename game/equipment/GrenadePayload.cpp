/*
 * Sets a missile up as a grenade and, when it is thrown, starts its trail and logs the fuse. The
 * constructor's choices are defaults that a derived grenade can replace in its own constructor, as
 * the gas grenade does with the explode mode.
 */
#include "game/equipment/GrenadePayload.h"

#include "game/equipment/EquipEnum.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_GrenadePayload = {0x7C2E5A14, 0xB391, 0x4F62, {0xA8, 0x0D, 0x5E, 0x17, 0xC9, 0x42, 0x3B, 0x86}};

static const QebClassInfo s_GrenadePayloadInfo = {"GrenadePayload", 0, sizeof(GrenadePayload), &CLSID_GrenadePayload,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass GrenadePayload::c_class(&s_GrenadePayloadInfo, &MissilePayload::c_class, &QebCreateTracked<GrenadePayload>,
                                     kCategoryEntity, nullptr);

GrenadePayload::GrenadePayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_RotationMode = 1;
  m_CollisionOnlySet = kBounceSet;
  m_M.m_ImpactSet = 0;
}

GrenadePayload::~GrenadePayload() = default;

// The missile's own drop goes first, so the trail and the log line work on a missile already
// dropped.
void GrenadePayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  // A grenade starts its trail when it is thrown.
  StartTrail();
  // Simulated throws stay out of the match log.
  if (!IsInSimulation())
    MatchFlowLog("GrenadePayload: team %d's %s is thrown with a fuse of %.2f s", GetOwnerTeam(),
                 EquipEnum::GetEquipName(GetEquipID()),
                 static_cast<double>(m_M.m_InitialFuse));
}
