/*
 * Registers this kind of cluster fragment with the entity system: the info record gives its name,
 * size and GUID, and the class object ties that record to the parent class and to the function
 * that creates instances. Its behaviour comes from ClusterFragmentPayload, since construction and
 * destruction add nothing here.
 */
#include "game/equipment/MingVaseFragmentPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_MingVaseFragmentPayload = {
    0x8397F217, 0xC8E0, 0x522C, {0xDC, 0x6D, 0xF3, 0xA9, 0xE9, 0x6C, 0x67, 0x9D}};

// The fields are positional, so their order must match QebClassInfo; sizeof must name this class,
// not its parent.
static const QebClassInfo s_MingVaseFragmentPayloadInfo = {"MingVaseFragmentPayload",
                                                           0,
                                                           sizeof(MingVaseFragmentPayload),
                                                           &CLSID_MingVaseFragmentPayload,
                                                           &g_GameUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
XEntityClass MingVaseFragmentPayload::c_class(&s_MingVaseFragmentPayloadInfo,
                                              &ClusterFragmentPayload::c_class,
                                              &QebCreateTracked<MingVaseFragmentPayload>, kCategoryEntity,
                                              nullptr);

MingVaseFragmentPayload::MingVaseFragmentPayload() = default;

MingVaseFragmentPayload::~MingVaseFragmentPayload() = default;
