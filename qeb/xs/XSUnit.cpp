#include "qeb/xs/XSUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XTgaLoader.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XSUnit, "XS", UNITID_XS, 1);

void QebSceneRegisterClasses() {
  QebClassManager::RegisterClass(&XResourceManager::c_class);
  QebClassManager::RegisterClass(&XCamera::c_class);
  QebClassManager::RegisterClass(&XTgaLoader::c_class);
}
