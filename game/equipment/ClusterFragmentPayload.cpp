/*
 * Sets a missile up as a fragment that reacts to what it hits instead of hopping off it. As with
 * the cluster bomb, the constructor's settings are all that is special; the missile code does the
 * flying.
 */
#include "game/equipment/ClusterFragmentPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_ClusterFragmentPayload = {
    0xE0366BDF, 0xAF94, 0xE818, {0x1D, 0x47, 0x5C, 0x34, 0x53, 0x4A, 0x8F, 0xBB}};

static const QebClassInfo s_ClusterFragmentPayloadInfo = {"ClusterFragmentPayload",
                                                          0,
                                                          sizeof(ClusterFragmentPayload),
                                                          &CLSID_ClusterFragmentPayload,
                                                          &g_GameUnit,
                                                          0,
                                                          0,
                                                          0,
                                                          nullptr,
                                                          nullptr};
XEntityClass ClusterFragmentPayload::c_class(&s_ClusterFragmentPayloadInfo, &MissilePayload::c_class,
                                             &QebCreateTracked<ClusterFragmentPayload>, kCategoryEntity,
                                             nullptr);

// The sets are the reverse of the cluster bomb's: kSetA counts as impact and nothing is
// collision-only.
ClusterFragmentPayload::ClusterFragmentPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_RotationMode = 1;
  m_CollisionOnlySet = 0;
  m_M.m_ImpactSet = kSetA;
  // A contact set of 0 has no direction bit on, so no side counts as a bounce even though the
  // bounce mode is the bomb's 2.
  m_ContactSet = 0;
}

ClusterFragmentPayload::~ClusterFragmentPayload() = default;
