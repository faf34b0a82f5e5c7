/*
 * Defines the fragment as a MissilePayload that differs from its parent bomb only in constructor
 * settings and class identity, with no behaviour of its own in these methods.
 */
#include "game/equipment/BananaFragmentPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_BananaFragmentPayload = {
    0x9D12A97F, 0x6935, 0x379C, {0x4E, 0xE7, 0x03, 0x7B, 0xBE, 0xA2, 0xD0, 0xFB}};

static const QebClassInfo s_BananaFragmentPayloadInfo = {"BananaFragmentPayload",
                                                         0,
                                                         sizeof(BananaFragmentPayload),
                                                         &CLSID_BananaFragmentPayload,
                                                         &g_GameUnit,
                                                         0,
                                                         0,
                                                         0,
                                                         nullptr,
                                                         nullptr};
XEntityClass BananaFragmentPayload::c_class(&s_BananaFragmentPayloadInfo, &MissilePayload::c_class,
                                            &QebCreateTracked<BananaFragmentPayload>, kCategoryEntity,
                                            nullptr);

BananaFragmentPayload::BananaFragmentPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 2;
  // Mode 0 ends the chain here: a fragment's explosion does not release further payloads, unlike
  // the bomb's mode 1.
  m_ExplodeMode = 0;
  m_M.m_RotationMode = 1;
  m_CollisionOnlySet = 0;
  // The collision sets are arranged the other way round from the bomb's: the impact set is filled
  // and the collision-only set is empty, so contact can set a fragment off.
  m_M.m_ImpactSet = kSetB;
  m_ContactSet = 0;
}

BananaFragmentPayload::~BananaFragmentPayload() = default;
