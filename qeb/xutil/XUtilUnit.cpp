#include "qeb/xutil/XUtilUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xutil/TelnetService.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XUtilUnit, "XUtil", UNITID_XUtil, 1);

void QebUtilRegisterClasses() { QebClassManager::RegisterClass(&TelnetService::c_class); }
