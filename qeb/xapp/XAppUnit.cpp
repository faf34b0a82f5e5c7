/*
 * Sets up the unit object g_XAppUnit, attaches three named modules to it and passes the unit's
 * class records to the class manager. The modules are built during static initialisation, while
 * the records are registered only when QebAppRegisterClasses is called.
 */
#include "qeb/xapp/XAppUnit.h"

#include "qeb/xapp/BaseTask.h"
#include "qeb/xapp/Entity.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xapp/LogicEntity.h"
#include "qeb/xapp/MessageRegistrationService.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xapp/Service.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/TimerService.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xapp/XLogicEntityClass.h"
#include "qeb/xapp/XMessageRelayService.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XAppUnit, "XApp", UNITID_XApp, 1);

namespace {

// The record types need no start-up work of their own.
HRESULT NoWork() { return 0; }

// These stand below the definition of g_XAppUnit because objects in one source file are
// initialised from top to bottom, so the unit exists before a module is given its address.
XAutoInitModule s_ServiceClassModule("XServiceClass", 0, &NoWork, &NoWork, &g_XAppUnit);
XAutoInitModule s_EntityClassModule("XEntityClass", 0, &NoWork, &NoWork, &g_XAppUnit);
XAutoInitModule s_LogicEntityClassModule("XLogicEntityClass", 0, &NoWork, &NoWork, &g_XAppUnit);

}  // namespace

// The list is not ordered base first: TimerService comes before Service, which its record names as
// its base. A new class of this unit needs its own line here.
void QebAppRegisterClasses() {
  QebClassManager::RegisterClass(&TaskManager::c_class);
  QebClassManager::RegisterClass(&BaseTask::c_class);
  QebClassManager::RegisterClass(&XServiceClass::c_class);
  QebClassManager::RegisterClass(&XLogicEntityClass::c_class);
  QebClassManager::RegisterClass(&XEntityClass::c_class);
  QebClassManager::RegisterClass(&TimerService::c_class);
  QebClassManager::RegisterClass(&Service::c_class);
  QebClassManager::RegisterClass(&MessageRegistrationService::c_class);
  QebClassManager::RegisterClass(&InputService::c_class);
  QebClassManager::RegisterClass(&LogicEntity::c_class);
  QebClassManager::RegisterClass(&Entity::c_class);
  QebClassManager::RegisterClass(&XMessageRelayService::c_class);
  QebClassManager::RegisterClass(&MovieService::c_class);
}
