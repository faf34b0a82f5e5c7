#include "qeb/xnet/XNetUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xnet/XAnalyticsManager.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XIp4Address.h"
#include "qeb/xnet/XTcpConnection.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XNetUnit, "XNet", UNITID_XNet, 1);
QEB_DEFINE_AUTOINIT_UNIT(g_XAnalyticsUnit, "XAnalytics", UNITID_XAnalytics, 1);

void QebNetRegisterClasses() {
  QebClassManager::RegisterClass(&XTcpConnection::c_class);
  QebClassManager::RegisterClass(&XIp4Address::c_class);
  QebClassManager::RegisterClass(&XHttpManager::c_class);
}
void QebAnalyticsRegisterClasses() { QebClassManager::RegisterClass(&XAnalyticsManager::c_class); }
