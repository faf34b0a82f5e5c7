/*
 * Registers a cluster bomb kind that differs from its parent in class record and equipment id
 * only. All flight behaviour comes from ClusterBombPayload and, through it, from the missile.
 */
#include "game/equipment/ClusterBombMk2Payload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_ClusterBombMk2Payload = {
    0x13CEEFD0, 0x729E, 0x8BD0, {0xD0, 0x57, 0x8C, 0xE2, 0xF6, 0x20, 0x06, 0xBE}};

static const QebClassInfo s_ClusterBombMk2PayloadInfo = {"ClusterBombMk2Payload",
                                                         0,
                                                         sizeof(ClusterBombMk2Payload),
                                                         &CLSID_ClusterBombMk2Payload,
                                                         &g_GameUnit,
                                                         0,
                                                         0,
                                                         0,
                                                         nullptr,
                                                         nullptr};
// The parent record has to match the C++ base class, here ClusterBombPayload and not the missile
// directly.
XEntityClass ClusterBombMk2Payload::c_class(&s_ClusterBombMk2PayloadInfo, &ClusterBombPayload::c_class,
                                            &QebCreateTracked<ClusterBombMk2Payload>, kCategoryEntity,
                                            nullptr);

// The base constructor has already set the task type, modes and collision sets, so a change made
// there reaches this bomb as well.
ClusterBombMk2Payload::ClusterBombMk2Payload() = default;

ClusterBombMk2Payload::~ClusterBombMk2Payload() = default;
