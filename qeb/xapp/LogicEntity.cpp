/*
 * Defines the class record that describes LogicEntity as a logic-entity task derived from
 * BaseTask, and forwards its two random shortcuts to the shared logical generator.
 */
#include "qeb/xapp/LogicEntity.h"

#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XAppUnit.h"

static const QebClassInfo s_LogicEntityInfo = {
    "LogicEntity", 0, sizeof(LogicEntity), &CLSID_LogicEntity, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
XLogicEntityClass LogicEntity::c_class(&s_LogicEntityInfo, &BaseTask::c_class, &QebCreateTracked<LogicEntity>,
                                       kCategoryLogicEntity, nullptr);

uint32_t LogicEntity::LogicalRandom() { return QebLogicalRandom(); }
float LogicEntity::LogicalRandomFloat() { return QebLogicalRandomFloat(); }
