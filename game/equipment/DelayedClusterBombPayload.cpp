/*
 * Registers the delayed cluster bomb with the class system, so that it can be made from its record
 * and recognised as a kind of ClusterBombPayload. Beyond its equipment id the class adds no
 * behaviour of its own.
 */
#include "game/equipment/DelayedClusterBombPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_DelayedClusterBombPayload = {
    0x9B8252E8, 0x7B5F, 0xA1D3, {0xD6, 0xBE, 0x1A, 0xD6, 0x18, 0xE3, 0xC9, 0xDC}};

static const QebClassInfo s_DelayedClusterBombPayloadInfo = {"DelayedClusterBombPayload",
                                                             0,
                                                             sizeof(DelayedClusterBombPayload),
                                                             &CLSID_DelayedClusterBombPayload,
                                                             &g_GameUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
// The base record named here must match the C++ base class, because kind tests rely on this link
// and code may cast on their result.
XEntityClass DelayedClusterBombPayload::c_class(&s_DelayedClusterBombPayloadInfo,
                                                &ClusterBombPayload::c_class,
                                                &QebCreateTracked<DelayedClusterBombPayload>, kCategoryEntity,
                                                nullptr);

DelayedClusterBombPayload::DelayedClusterBombPayload() = default;

DelayedClusterBombPayload::~DelayedClusterBombPayload() = default;
