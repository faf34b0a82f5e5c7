/*
 * Builds the class record of BaseManager under TaskObject's record; it carries the same category
 * as BaseEntity, so the category alone cannot tell them apart.
 */
#include "game/tasktree/BaseManager.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_BaseManager = {0x83DD548F, 0x0534, 0x4651, {0x9D, 0x11, 0xFE, 0xB8, 0x91, 0xFA, 0x78, 0x4F}};

static const QebClassInfo s_BaseManagerInfo = {
    "BaseManager", 0, sizeof(BaseManager), &CLSID_BaseManager, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseManager::c_class(&s_BaseManagerInfo, &TaskObject::c_class, &QebCreateTracked<BaseManager>,
                                  kCategoryEntity, nullptr);
