/*
 * Defines the library unit that the application class records point to, and registers the three
 * application classes with the class manager in one call.
 */
#include "qeb/qebhelp/QebHelpUnit.h"

#include "qeb/qebhelp/Qeb3dAppBase.h"
#include "qeb/qebhelp/QebAppBase.h"
#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"

QEB_DEFINE_AUTOINIT_UNIT(g_QebHelpUnit, "QebHelp", UNITID_QebHelp, 1);

void QebAppBaseRegisterClasses() {
  QebClassManager::RegisterClass(&QebHelp::QebTaskAppBase::c_class);
  QebClassManager::RegisterClass(&QebHelp::QebAppBase::c_class);
  QebClassManager::RegisterClass(&QebHelp::Qeb3dAppBase::c_class);
}
