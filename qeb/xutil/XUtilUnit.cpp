#include "qeb/xutil/XUtilUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xutil/TelnetService.h"
#include "qeb/xutil/XEventLogPipeConnection.h"
#include "qeb/xutil/XHttpServer.h"
#include "qeb/xutil/XTelnetConsole.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XUtilUnit, "XUtil", UNITID_XUtil, 1);

void QebDevServerRegisterClasses() {
  QebClassManager::RegisterClass(&XEventLogPipeConnection::c_class);
  QebClassManager::RegisterClass(&XHttpServer::c_class);
  QebClassManager::RegisterClass(&XTelnetConsole::c_class);
  // The services-menu task is a record of the application unit, whose
  // routine cannot name this library; it is handed over here, once.
  QebClassManager::RegisterClass(&TelnetService::c_class);
}
