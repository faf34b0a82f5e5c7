/*
 * Registers a DynamitePayload subclass and sets one inherited switch in its constructor.
 * Everything else the payload does comes from the dynamite class.
 */
#include "game/equipment/PoisonedDynamitePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_PoisonedDynamitePayload = {
    0x8C57D1E0, 0x3F92, 0x4B7A, {0xA6, 0x1D, 0x40, 0xE3, 0x9B, 0x75, 0x0C, 0x28}};

static const QebClassInfo s_PoisonedDynamitePayloadInfo = {"PoisonedDynamitePayload",
                                                           0,
                                                           sizeof(PoisonedDynamitePayload),
                                                           &CLSID_PoisonedDynamitePayload,
                                                           &g_GameUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
XEntityClass PoisonedDynamitePayload::c_class(&s_PoisonedDynamitePayloadInfo, &DynamitePayload::c_class,
                                              &QebCreateTracked<PoisonedDynamitePayload>, kCategoryEntity,
                                              nullptr);

// Mode 1 is what makes the explosion also release the chained payloads named in the equipment
// data. It is set once here, after the DynamitePayload constructor has run, so it replaces
// whatever value that constructor left.
PoisonedDynamitePayload::PoisonedDynamitePayload() { m_ExplodeMode = 1; }

PoisonedDynamitePayload::~PoisonedDynamitePayload() = default;
