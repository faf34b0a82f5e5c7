/*
 * Registers the mortar fragment as a kind of MissilePayload and chooses its modes and task-type
 * sets; flight, fuse and contact handling come from the base class.
 */
#include "game/equipment/MortarFragmentPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_MortarFragmentPayload = {
    0x897CA424, 0x5CE2, 0x1645, {0x18, 0x77, 0x77, 0x40, 0x15, 0x63, 0xB4, 0x10}};

static const QebClassInfo s_MortarFragmentPayloadInfo = {"MortarFragmentPayload",
                                                         0,
                                                         sizeof(MortarFragmentPayload),
                                                         &CLSID_MortarFragmentPayload,
                                                         &g_GameUnit,
                                                         0,
                                                         0,
                                                         0,
                                                         nullptr,
                                                         nullptr};
XEntityClass MortarFragmentPayload::c_class(&s_MortarFragmentPayloadInfo, &MissilePayload::c_class,
                                            &QebCreateTracked<MortarFragmentPayload>, kCategoryEntity,
                                            nullptr);

// The modes and sets held outside m_M are not in the snapshot, so a restored fragment relies on
// the values given here.
MortarFragmentPayload::MortarFragmentPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_RotationMode = 2;
  // Empty where UseShellSettings would put the sea: GetDropCollisionTypes then gives the impact
  // set alone, 0x321C3E, which leaves the sea out too.
  m_CollisionOnlySet = 0;
  m_M.m_ImpactSet = kSetB1;
  m_ContactSet = 0;
}

MortarFragmentPayload::~MortarFragmentPayload() = default;
