/*
 * Registers the static mortar's shell as a class of its own under the missile's record and sets
 * what differs from a plain missile: the shared shell settings, the explode mode and the start of
 * the trail.
 */
#include "game/equipment/StaticMortarPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_StaticMortarPayload = {
    0x6A0C4E21, 0x8B3F, 0x4D57, {0x9C, 0x02, 0x5E, 0x71, 0xA4, 0x3B, 0xD8, 0x16}};

static const QebClassInfo s_StaticMortarPayloadInfo = {"StaticMortarPayload",
                                                       0,
                                                       sizeof(StaticMortarPayload),
                                                       &CLSID_StaticMortarPayload,
                                                       &g_GameUnit,
                                                       0,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       nullptr};
// The parent record is the missile's, matching the C++ base, and the factory is what builds a
// shell from its record.
XEntityClass StaticMortarPayload::c_class(&s_StaticMortarPayloadInfo, &MissilePayload::c_class,
                                          &QebCreateTracked<StaticMortarPayload>, kCategoryEntity, nullptr);

StaticMortarPayload::StaticMortarPayload() {
  // Called before the explode mode is set, so the mode below stands whatever the shared settings
  // contain.
  UseShellSettings(kSetB);
  // Unlike the other shells it goes off and then releases its fragments.
  m_ExplodeMode = 1;
}

StaticMortarPayload::~StaticMortarPayload() = default;

// The base drop comes first, so the trail starts on a shell that is already in place.
void StaticMortarPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  if (!IsInSimulation()) StartTrail();
}
