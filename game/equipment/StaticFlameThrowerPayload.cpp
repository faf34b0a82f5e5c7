/*
 * Registers the static flame thrower's flame as an entity class of its own, derived from
 * FirePayload. The constructor and destructor are defaulted, so the burning is entirely inherited.
 */
#include "game/equipment/StaticFlameThrowerPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_StaticFlameThrowerPayload = {
    0x5B1E7D30, 0x9C42, 0x4F86, {0xA3, 0x5D, 0x17, 0xE0, 0x6B, 0xC9, 0x48, 0x2F}};

static const QebClassInfo s_StaticFlameThrowerPayloadInfo = {"StaticFlameThrowerPayload",
                                                             0,
                                                             sizeof(StaticFlameThrowerPayload),
                                                             &CLSID_StaticFlameThrowerPayload,
                                                             &g_GameUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
// The parent given here must agree with the C++ base class, and the create function with the type
// whose size stands in the record above; when the base changes, both this entry and the class
// declaration have to change together.
XEntityClass StaticFlameThrowerPayload::c_class(&s_StaticFlameThrowerPayloadInfo, &FirePayload::c_class,
                                                &QebCreateTracked<StaticFlameThrowerPayload>, kCategoryEntity,
                                                nullptr);

StaticFlameThrowerPayload::StaticFlameThrowerPayload() = default;
StaticFlameThrowerPayload::~StaticFlameThrowerPayload() = default;
