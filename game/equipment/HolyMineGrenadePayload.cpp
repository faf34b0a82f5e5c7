/*
 * Registers the holy mine grenade as a class of its own and switches its explosion mode. Its
 * record hangs under HolyHandGrenadePayload, from which it takes the fuse, the ceremony and the
 * logical block unchanged.
 */
#include "game/equipment/HolyMineGrenadePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_HolyMineGrenadePayload = {
    0x91C4E03A, 0x27D5, 0x4B8F, {0x96, 0x0E, 0x3A, 0x71, 0xC5, 0x28, 0xD4, 0x06}};

static const QebClassInfo s_HolyMineGrenadePayloadInfo = {"HolyMineGrenadePayload",
                                                          0,
                                                          sizeof(HolyMineGrenadePayload),
                                                          &CLSID_HolyMineGrenadePayload,
                                                          &g_GameUnit,
                                                          0,
                                                          0,
                                                          0,
                                                          nullptr,
                                                          nullptr};
XEntityClass HolyMineGrenadePayload::c_class(&s_HolyMineGrenadePayloadInfo, &HolyHandGrenadePayload::c_class,
                                             &QebCreateTracked<HolyMineGrenadePayload>, kCategoryEntity,
                                             nullptr);

// The base constructor has already set the mode to 0, so the 1 has to be assigned in the body,
// after it. An initialiser list could not set an inherited member.
HolyMineGrenadePayload::HolyMineGrenadePayload() { m_ExplodeMode = 1; }

HolyMineGrenadePayload::~HolyMineGrenadePayload() = default;
