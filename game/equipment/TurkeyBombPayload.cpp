/*
 * Registers the turkey bomb as an entity class derived from the holy hand grenade and, on
 * construction, puts the inherited explode mode to 1, which is the only state it sets itself.
 */
#include "game/equipment/TurkeyBombPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_TurkeyBombPayload = {
    0x5F28B7D1, 0xC640, 0x4A1E, {0x83, 0x9B, 0x0D, 0x57, 0xE2, 0x6C, 0xA1, 0x34}};

static const QebClassInfo s_TurkeyBombPayloadInfo = {"TurkeyBombPayload",
                                                     0,
                                                     sizeof(TurkeyBombPayload),
                                                     &CLSID_TurkeyBombPayload,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass TurkeyBombPayload::c_class(&s_TurkeyBombPayloadInfo, &HolyHandGrenadePayload::c_class,
                                        &QebCreateTracked<TurkeyBombPayload>, kCategoryEntity, nullptr);

// The grenade's constructor has already run at this point, so the 1 replaces whatever mode it
// left; an inherited member cannot be set in the initializer list.
TurkeyBombPayload::TurkeyBombPayload() { m_ExplodeMode = 1; }

TurkeyBombPayload::~TurkeyBombPayload() = default;
