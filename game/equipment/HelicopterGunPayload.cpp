/*
 * Registers the helicopter gun's shell as a creatable class: the GUID and info block feed c_class,
 * which names MissilePayload as parent and QebCreateTracked as factory. Flight and explosion come
 * from the missile base, under the settings the inline constructor picks.
 */
#include "game/equipment/HelicopterGunPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_HelicopterGunPayload = {
    0x9E04B6D3, 0x71C2, 0x4A85, {0xB3, 0x1F, 0x6D, 0x88, 0x20, 0xC9, 0x4A, 0x15}};

static const QebClassInfo s_HelicopterGunPayloadInfo = {"HelicopterGunPayload",
                                                        0,
                                                        sizeof(HelicopterGunPayload),
                                                        &CLSID_HelicopterGunPayload,
                                                        &g_GameUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
// The parent record repeats the C++ base class by hand, so a new base in the header needs the same
// change here.
XEntityClass HelicopterGunPayload::c_class(&s_HelicopterGunPayloadInfo, &MissilePayload::c_class,
                                           &QebCreateTracked<HelicopterGunPayload>, kCategoryEntity, nullptr);
