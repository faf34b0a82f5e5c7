/*
 * Defines the XWad unit's auto-init object and registers XWadSystem with the class manager.
 */
#include "qeb/xwad/XWadUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xwad/XWadSystem.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XWadUnit, "XWad", UNITID_XWad, 1);

void QebWadRegisterClasses() { QebClassManager::RegisterClass(&XWadSystem::c_class); }
