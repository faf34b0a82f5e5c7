/*
 * Registers the second fragment kind under a class record of its own, so it can be created
 * separately from the first. It adds no state and no behaviour to ClusterFragmentPayload.
 */
#include "game/equipment/ClusterFragmentMk2Payload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_ClusterFragmentMk2Payload = {
    0xD7EE066E, 0xDA44, 0xE256, {0x64, 0x3E, 0xA0, 0x36, 0x04, 0x61, 0x54, 0xC1}};

static const QebClassInfo s_ClusterFragmentMk2PayloadInfo = {"ClusterFragmentMk2Payload",
                                                             0,
                                                             sizeof(ClusterFragmentMk2Payload),
                                                             &CLSID_ClusterFragmentMk2Payload,
                                                             &g_GameUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
// Names the first fragment as parent, in step with the C++ inheritance; the factory creates this
// class and not the parent.
XEntityClass ClusterFragmentMk2Payload::c_class(&s_ClusterFragmentMk2PayloadInfo,
                                                &ClusterFragmentPayload::c_class,
                                                &QebCreateTracked<ClusterFragmentMk2Payload>, kCategoryEntity,
                                                nullptr);

// Everything is inherited from the first fragment's constructor, including the empty contact set,
// so both fragments change together when that constructor is edited.
ClusterFragmentMk2Payload::ClusterFragmentMk2Payload() = default;

ClusterFragmentMk2Payload::~ClusterFragmentMk2Payload() = default;
