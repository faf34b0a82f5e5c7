/*
 * Registers the KX7 shell under BazookaPayload's record and changes its explosion mode; flight,
 * contact and logical data are the bazooka shell's. The record's parent must stay in step with the
 * C++ base class.
 */
#include "game/equipment/KX7BazookaPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_KX7BazookaPayload = {
    0xF6121D06, 0xBCA9, 0x3E74, {0x7C, 0x80, 0x57, 0x7C, 0x19, 0x9F, 0x72, 0x1A}};

static const QebClassInfo s_KX7BazookaPayloadInfo = {"KX7BazookaPayload",
                                                     0,
                                                     sizeof(KX7BazookaPayload),
                                                     &CLSID_KX7BazookaPayload,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass KX7BazookaPayload::c_class(&s_KX7BazookaPayloadInfo, &BazookaPayload::c_class,
                                        &QebCreateTracked<KX7BazookaPayload>, kCategoryEntity, nullptr);

// Set in the body because the bazooka's constructor runs first, and any mode it stores has to be
// replaced afterwards.
KX7BazookaPayload::KX7BazookaPayload() { m_ExplodeMode = 1; }

KX7BazookaPayload::~KX7BazookaPayload() = default;
