/*
 * Registers the small minion as a creatable class under MinionPayload, with its own name and GUID.
 * Its constructor sets nothing of its own, so its starting state is whatever the base and its
 * members set up.
 */
#include "game/equipment/SmallMinionPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_SmallMinionPayload = {0xE2951CD8, 0xCA67, 0xFB1B, {0xE3, 0x4A, 0x45, 0x57, 0xCF, 0x35, 0xF3, 0x6E}};

static const QebClassInfo s_SmallMinionPayloadInfo = {"SmallMinionPayload", 0, sizeof(SmallMinionPayload), &CLSID_SmallMinionPayload,
                                              &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass SmallMinionPayload::c_class(&s_SmallMinionPayloadInfo, &MinionPayload::c_class, &QebCreateTracked<SmallMinionPayload>,
                                   kCategoryEntity, nullptr);

SmallMinionPayload::SmallMinionPayload() = default;

SmallMinionPayload::~SmallMinionPayload() = default;
