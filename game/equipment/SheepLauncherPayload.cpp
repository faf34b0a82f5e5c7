/*
 * Registers the sheep launcher's payload with the class system: a GUID, an object size and a
 * factory go into a record whose parent is SheepPayload's. Constructor and destructor are
 * defaulted, so movement, collision and snapshots are inherited.
 */
#include "game/equipment/SheepLauncherPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_SheepLauncherPayload = {0x300F8809, 0x1B73, 0x0761, {0xC3, 0xC6, 0x9F, 0x19, 0x59, 0x75, 0x61, 0xD2}};

static const QebClassInfo s_SheepLauncherPayloadInfo = {"SheepLauncherPayload", 0, sizeof(SheepLauncherPayload), &CLSID_SheepLauncherPayload,
                                              &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass SheepLauncherPayload::c_class(&s_SheepLauncherPayloadInfo, &SheepPayload::c_class, &QebCreateTracked<SheepLauncherPayload>,
                                   kCategoryEntity, nullptr);

SheepLauncherPayload::SheepLauncherPayload() = default;

SheepLauncherPayload::~SheepLauncherPayload() = default;
