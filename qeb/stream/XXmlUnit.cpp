#include "qeb/stream/XXmlUnit.h"

#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/stream/XXmlObjectOut.h"
#include "qeb/xbase/QebClassManager.h"

void QebXmlRegisterClasses() {
  QebClassManager::RegisterClass(&XXmlObjectOut::c_class);
  QebClassManager::RegisterClass(&XXmlObjectIn::c_class);
}
