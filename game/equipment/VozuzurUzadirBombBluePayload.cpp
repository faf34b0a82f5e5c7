/*
 * Registers the blue bomb as an entity class under the carpet bomb and selects rotation mode 2 on
 * construction, leaving the flight itself to the parent class.
 */
#include "game/equipment/VozuzurUzadirBombBluePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_VozuzurUzadirBombBluePayload = {
    0xE5279B0D, 0x6C3F, 0x41A8, {0xB4, 0x1A, 0x93, 0x2E, 0x07, 0xD8, 0x5C, 0x76}};

// The size is taken from this class and not from CarpetBombPayload, so the record stays right if
// members are added here.
static const QebClassInfo s_VozuzurUzadirBombBluePayloadInfo = {"VozuzurUzadirBombBluePayload",
                                                                0,
                                                                sizeof(VozuzurUzadirBombBluePayload),
                                                                &CLSID_VozuzurUzadirBombBluePayload,
                                                                &g_GameUnit,
                                                                0,
                                                                0,
                                                                0,
                                                                nullptr,
                                                                nullptr};
// Links the class to its parent by address only, which is valid whichever of the two files has its
// statics constructed first.
XEntityClass VozuzurUzadirBombBluePayload::c_class(&s_VozuzurUzadirBombBluePayloadInfo,
                                                   &CarpetBombPayload::c_class,
                                                   &QebCreateTracked<VozuzurUzadirBombBluePayload>,
                                                   kCategoryEntity, nullptr);

// Set in the body because the parent's constructor must finish before its data can be overridden.
VozuzurUzadirBombBluePayload::VozuzurUzadirBombBluePayload() { m_M.m_RotationMode = 2; }

VozuzurUzadirBombBluePayload::~VozuzurUzadirBombBluePayload() = default;
