/*
 * Registers the red bomb as a carpet bomb entity class of its own, with the same rotation mode 2
 * as the blue and white ones, from which it differs in class name, GUID and equipment number.
 */
#include "game/equipment/VozuzurUzadirBombRedPayload.h"

#include "game/tasktree/GameUnit.h"

// Identifies this class alone; a new bomb made by copying these lines needs a fresh value, or two
// class records would carry the same identity.
inline constexpr GUID CLSID_VozuzurUzadirBombRedPayload = {
    0x6A14F2C9, 0x0B83, 0x4E75, {0xA2, 0x39, 0x5F, 0xC7, 0x80, 0x1D, 0x64, 0xEB}};

static const QebClassInfo s_VozuzurUzadirBombRedPayloadInfo = {"VozuzurUzadirBombRedPayload",
                                                               0,
                                                               sizeof(VozuzurUzadirBombRedPayload),
                                                               &CLSID_VozuzurUzadirBombRedPayload,
                                                               &g_GameUnit,
                                                               0,
                                                               0,
                                                               0,
                                                               nullptr,
                                                               nullptr};
// The creator is instantiated for this very type, so it has to change together with the info
// record above.
XEntityClass VozuzurUzadirBombRedPayload::c_class(&s_VozuzurUzadirBombRedPayloadInfo,
                                                  &CarpetBombPayload::c_class,
                                                  &QebCreateTracked<VozuzurUzadirBombRedPayload>,
                                                  kCategoryEntity, nullptr);

// Replaces the rotation mode left by the CarpetBombPayload constructor, which runs first.
VozuzurUzadirBombRedPayload::VozuzurUzadirBombRedPayload() { m_M.m_RotationMode = 2; }

VozuzurUzadirBombRedPayload::~VozuzurUzadirBombRedPayload() = default;
