/*
 * Registers the static mortar's fragment as a kind of MissilePayload and configures it at
 * construction. It overrides no behaviour here: the inherited missile code runs with the settings
 * the constructor leaves behind.
 */
#include "game/equipment/StaticMortarFragmentPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_StaticMortarFragmentPayload = {
    0xFA0809C3, 0x2E0A, 0xC7B7, {0x26, 0x66, 0xEC, 0xB0, 0x10, 0x19, 0x89, 0x10}};

static const QebClassInfo s_StaticMortarFragmentPayloadInfo = {"StaticMortarFragmentPayload",
                                                               0,
                                                               sizeof(StaticMortarFragmentPayload),
                                                               &CLSID_StaticMortarFragmentPayload,
                                                               &g_GameUnit,
                                                               0,
                                                               0,
                                                               0,
                                                               nullptr,
                                                               nullptr};
XEntityClass StaticMortarFragmentPayload::c_class(&s_StaticMortarFragmentPayloadInfo,
                                                  &MissilePayload::c_class,
                                                  &QebCreateTracked<StaticMortarFragmentPayload>,
                                                  kCategoryEntity, nullptr);

// The body runs after the MissilePayload constructor, so these values replace any the base has put
// in the same fields. Setting them earlier, as in a base constructor, would let a later one
// overwrite them.
StaticMortarFragmentPayload::StaticMortarFragmentPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_RotationMode = 2;
  m_CollisionOnlySet = 0;
  // Of the three sets assigned here this is the one that is not empty; the collision-only and
  // contact sets are both zero.
  m_M.m_ImpactSet = kSetB2;
  m_ContactSet = 0;
}

StaticMortarFragmentPayload::~StaticMortarFragmentPayload() = default;
