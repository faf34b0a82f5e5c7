/*
 * Registers a second small minion class, with its own GUID, as a child of MinionPayload.
 * Construction and destruction are left to the base, so a change to the minion's behaviour there
 * reaches this class too.
 */
#include "game/equipment/SmallMinion2Payload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_SmallMinion2Payload = {0xA17C49C0, 0x289D, 0xFF49, {0x75, 0x61, 0xC0, 0xF2, 0xB3, 0xF2, 0xF3, 0xB3}};

static const QebClassInfo s_SmallMinion2PayloadInfo = {"SmallMinion2Payload", 0, sizeof(SmallMinion2Payload), &CLSID_SmallMinion2Payload,
                                              &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass SmallMinion2Payload::c_class(&s_SmallMinion2PayloadInfo, &MinionPayload::c_class, &QebCreateTracked<SmallMinion2Payload>,
                                   kCategoryEntity, nullptr);

SmallMinion2Payload::SmallMinion2Payload() = default;

SmallMinion2Payload::~SmallMinion2Payload() = default;
