/*
 * Builds the class record of BaseEntity, with TaskObject's record as its parent, QebCreateTracked
 * as its creation function and the entity category.
 */
#include "game/tasktree/BaseEntity.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_BaseEntity = {0xA75B781E, 0xDE9E, 0x421D, {0xB5, 0x0B, 0x14, 0x3D, 0xE2, 0x8D, 0x42, 0x14}};

static const QebClassInfo s_BaseEntityInfo = {
    "BaseEntity", 0, sizeof(BaseEntity), &CLSID_BaseEntity, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseEntity::c_class(&s_BaseEntityInfo, &TaskObject::c_class, &QebCreateTracked<BaseEntity>,
                                 kCategoryEntity, nullptr);
