/*
 * Registers the pie as a kind of BazookaPayload and changes one setting, the explode mode; flight,
 * trail and sound are all inherited.
 */
#include "game/equipment/BazookaPiePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_BazookaPiePayload = {
    0x0AA42222, 0x670B, 0xBB8C, {0xFE, 0x59, 0x60, 0xE5, 0x37, 0x4B, 0x0D, 0xE0}};

static const QebClassInfo s_BazookaPiePayloadInfo = {"BazookaPiePayload",
                                                     0,
                                                     sizeof(BazookaPiePayload),
                                                     &CLSID_BazookaPiePayload,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass BazookaPiePayload::c_class(&s_BazookaPiePayloadInfo, &BazookaPayload::c_class,
                                        &QebCreateTracked<BazookaPiePayload>, kCategoryEntity, nullptr);

// The BazookaPayload constructor has already run UseShellSettings by now, so this value is the one
// that stays. Setting it any earlier in the chain would leave it open to being replaced.
BazookaPiePayload::BazookaPiePayload() { m_ExplodeMode = 1; }

BazookaPiePayload::~BazookaPiePayload() = default;
