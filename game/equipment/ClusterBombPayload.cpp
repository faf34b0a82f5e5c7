/*
 * Sets a missile up as a bouncing cluster bomb through constructor settings alone. No method of
 * the flight is overridden here, so the missile code reads these modes and sets and does the rest.
 */
#include "game/equipment/ClusterBombPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_ClusterBombPayload = {
    0xDDDBFEF7, 0x5983, 0xC3DE, {0x77, 0xB5, 0x0D, 0x4E, 0x16, 0x76, 0x13, 0xE0}};

static const QebClassInfo s_ClusterBombPayloadInfo = {"ClusterBombPayload",
                                                      0,
                                                      sizeof(ClusterBombPayload),
                                                      &CLSID_ClusterBombPayload,
                                                      &g_GameUnit,
                                                      0,
                                                      0,
                                                      0,
                                                      nullptr,
                                                      nullptr};
XEntityClass ClusterBombPayload::c_class(&s_ClusterBombPayloadInfo, &MissilePayload::c_class,
                                         &QebCreateTracked<ClusterBombPayload>, kCategoryEntity, nullptr);

// The impact set stays empty and kSetB is collision-only, so contact by itself is no impact. The
// explode mode is 1 here, where the carpet bomb and the cluster fragment use 0.
ClusterBombPayload::ClusterBombPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 2;
  m_ExplodeMode = 1;
  m_M.m_RotationMode = 1;
  m_CollisionOnlySet = kSetB;
  m_M.m_ImpactSet = 0;
}

ClusterBombPayload::~ClusterBombPayload() = default;
