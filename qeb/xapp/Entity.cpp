/*
 * Builds the class record that places Entity under BaseTask in the entity category, and forwards
 * the two random-number shortcuts to the engine's graphical generator.
 */
#include "qeb/xapp/Entity.h"

#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XAppUnit.h"

static const QebClassInfo s_EntityInfo = {
    "Entity", 0, sizeof(Entity), &CLSID_Entity, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass Entity::c_class(&s_EntityInfo, &BaseTask::c_class, &QebCreateTracked<Entity>, kCategoryEntity,
                             nullptr);

uint32_t Entity::GraphicalRandom() { return QebGraphicalRandom(); }
float Entity::GraphicalRandomFloat() { return QebGraphicalRandomFloat(); }
