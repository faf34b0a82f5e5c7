/*
 * Registers the stinking carpet bomb under the carpet bomb's record and changes one setting, the
 * explode mode, leaving all other behaviour to the base.
 */
#include "game/equipment/StinkingCarpetBombPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_StinkingCarpetBombPayload = {
    0x3B5F17E8, 0xA92C, 0x4D60, {0x8E, 0x47, 0xD1, 0x05, 0x6A, 0xF3, 0x29, 0xB4}};

// The size and the class id given here must belong to this class, not to its base, since the
// record describes the object that the factory below creates.
static const QebClassInfo s_StinkingCarpetBombPayloadInfo = {"StinkingCarpetBombPayload",
                                                             0,
                                                             sizeof(StinkingCarpetBombPayload),
                                                             &CLSID_StinkingCarpetBombPayload,
                                                             &g_GameUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
XEntityClass StinkingCarpetBombPayload::c_class(&s_StinkingCarpetBombPayloadInfo, &CarpetBombPayload::c_class,
                                                &QebCreateTracked<StinkingCarpetBombPayload>, kCategoryEntity,
                                                nullptr);

// The base constructor has already run by now, so this assignment replaces whatever mode the
// carpet bomb chose; the chained payloads of the explosion depend on it.
StinkingCarpetBombPayload::StinkingCarpetBombPayload() { m_ExplodeMode = 1; }

StinkingCarpetBombPayload::~StinkingCarpetBombPayload() = default;
