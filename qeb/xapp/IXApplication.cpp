/*
 * Holds the running application in one plain pointer that the setter overwrites, null included.
 */
#include "qeb/xapp/IXApplication.h"

#include "qeb/xbase/QebAssert.h"

namespace {
IXApplication* s_pTheApp = nullptr;
}

void QebSetApplication(IXApplication* pApp) {
  if (pApp) QEB_ASSERT(s_pTheApp == 0);
  s_pTheApp = pApp;
}

IXApplication* QebGetApplication() { return s_pTheApp; }
