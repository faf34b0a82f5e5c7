/*
 * Registers the gas grenade and switches its explode mode; throwing, trail and the other settings
 * come unchanged from GrenadePayload.
 */
#include "game/equipment/GasGrenadePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_GasGrenadePayload = {
    0x2C699224, 0xE754, 0xEEEE, {0xBC, 0x2D, 0x84, 0x0D, 0x97, 0x21, 0xC4, 0x3E}};

static const QebClassInfo s_GasGrenadePayloadInfo = {"GasGrenadePayload",
                                                     0,
                                                     sizeof(GasGrenadePayload),
                                                     &CLSID_GasGrenadePayload,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass GasGrenadePayload::c_class(&s_GasGrenadePayloadInfo, &GrenadePayload::c_class,
                                        &QebCreateTracked<GasGrenadePayload>, kCategoryEntity, nullptr);

// GrenadePayload's constructor has already run and set the mode to 0, so this assignment has to
// come after it, in the body. The bounce mode, rotation mode and collision sets chosen there stay
// in force.
GasGrenadePayload::GasGrenadePayload() { m_ExplodeMode = 1; }

GasGrenadePayload::~GasGrenadePayload() = default;
