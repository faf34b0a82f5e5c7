/*
 * Registers the mortar shell as a kind of MissilePayload and picks the modes and sets that the
 * inherited code works with.
 */
#include "game/equipment/MortarPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_MortarPayload = {
    0x3DD448BE, 0xFE79, 0x96F6, {0x10, 0x11, 0xFF, 0x1D, 0x9D, 0xFB, 0xFC, 0xCA}};

static const QebClassInfo s_MortarPayloadInfo = {
    "MortarPayload", 0, sizeof(MortarPayload), &CLSID_MortarPayload, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass MortarPayload::c_class(&s_MortarPayloadInfo, &MissilePayload::c_class,
                                    &QebCreateTracked<MortarPayload>, kCategoryEntity, nullptr);

MortarPayload::MortarPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 2;
  m_ExplodeMode = 1;
  m_M.m_RotationMode = 1;
  m_CollisionOnlySet = 0;
  // Keeps bit 8 (0x100), the batting creatures that the fragment's kSetB1 drops; m_ContactSet
  // stays at the base default, bit 3.
  m_M.m_ImpactSet = kSetB;
}

MortarPayload::~MortarPayload() = default;
