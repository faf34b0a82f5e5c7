#include "qeb/xrm/XrmUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XZipArchive.h"
#include "qeb/xrm/XZipManager.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XrmUnit, "Xrm", UNITID_Xrm, 1);
QEB_DEFINE_AUTOINIT_UNIT(g_XZipUnit, "XZip", UNITID_XZip, 1);

void QebResourceRegisterClasses() {
  QebClassManager::RegisterClass(&XGraphicalResourceManager::c_class);
  QebClassManager::RegisterClass(&XDataResourceManager::c_class);
  QebClassManager::RegisterClass(&XBaseResourceDescriptor::c_class);
}

void QebZipRegisterClasses() {
  QebClassManager::RegisterClass(&XZipManager::c_class);
  QebClassManager::RegisterClass(&XZipArchive::c_class);
}
