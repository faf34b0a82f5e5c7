/*
 * Registers the delayed fragment as a kind of ClusterFragmentPayload and, in its constructor,
 * changes three of the inherited contact settings. The rest of its behaviour comes from the base
 * classes.
 */
#include "game/equipment/DelayedClusterFragmentPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_DelayedClusterFragmentPayload = {
    0x75B020F0, 0xF349, 0xBACF, {0xE3, 0x90, 0x9F, 0xD9, 0xE2, 0xA7, 0x77, 0xA8}};

static const QebClassInfo s_DelayedClusterFragmentPayloadInfo = {"DelayedClusterFragmentPayload",
                                                                 0,
                                                                 sizeof(DelayedClusterFragmentPayload),
                                                                 &CLSID_DelayedClusterFragmentPayload,
                                                                 &g_GameUnit,
                                                                 0,
                                                                 0,
                                                                 0,
                                                                 nullptr,
                                                                 nullptr};
XEntityClass DelayedClusterFragmentPayload::c_class(&s_DelayedClusterFragmentPayloadInfo,
                                                    &ClusterFragmentPayload::c_class,
                                                    &QebCreateTracked<DelayedClusterFragmentPayload>,
                                                    kCategoryEntity, nullptr);

// The base constructor has finished before this body runs, so these assignments replace the values
// it left; setting them earlier would have no lasting effect.
DelayedClusterFragmentPayload::DelayedClusterFragmentPayload() {
  m_CollisionOnlySet = kSetA;
  m_M.m_ImpactSet = 0;
  // A set with one member: 1u << 3 is 8, the bit for type 3 alone. Further types would be added by
  // OR-ing in their own bits.
  m_ContactSet = 1u << 3;
}

DelayedClusterFragmentPayload::~DelayedClusterFragmentPayload() = default;
