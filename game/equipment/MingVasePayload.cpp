/*
 * Registers a dynamite kind with the entity system and, on construction, switches its explode
 * mode.
 */
#include "game/equipment/MingVasePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_MingVasePayload = {
    0x1E94B62F, 0x58C0, 0x4E3D, {0xB7, 0x82, 0x6F, 0x19, 0xD4, 0xA0, 0x53, 0xCE}};

static const QebClassInfo s_MingVasePayloadInfo = {
    "MingVasePayload", 0,      sizeof(MingVasePayload), &CLSID_MingVasePayload, &g_GameUnit, 0, 0, 0,
    nullptr,           nullptr};
XEntityClass MingVasePayload::c_class(&s_MingVasePayloadInfo, &DynamitePayload::c_class,
                                      &QebCreateTracked<MingVasePayload>, kCategoryEntity, nullptr);

// Runs after the DynamitePayload constructor, so it replaces any mode set there.
MingVasePayload::MingVasePayload() { m_ExplodeMode = 1; }

MingVasePayload::~MingVasePayload() = default;
