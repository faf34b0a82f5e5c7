/*
 * Registers the silver grenade as a creatable entity class whose parent is GrenadePayload. It adds
 * no state or behaviour in its constructor or destructor; what sets it apart here is its own GUID
 * and class name, with the equipment id in its header.
 */
#include "game/equipment/SilverGrenadePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_SilverGrenadePayload = {
    0x2A9D61F0, 0x57C3, 0x4B8E, {0x91, 0x4F, 0x0B, 0xD6, 0x3E, 0x72, 0xA5, 0x1C}};

static const QebClassInfo s_SilverGrenadePayloadInfo = {"SilverGrenadePayload", 0, sizeof(SilverGrenadePayload),
                                                        &CLSID_SilverGrenadePayload, &g_GameUnit, 0, 0, 0, nullptr,
                                                        nullptr};
XEntityClass SilverGrenadePayload::c_class(&s_SilverGrenadePayloadInfo, &GrenadePayload::c_class,
                                           &QebCreateTracked<SilverGrenadePayload>, kCategoryEntity, nullptr);

SilverGrenadePayload::SilverGrenadePayload() = default;
SilverGrenadePayload::~SilverGrenadePayload() = default;
