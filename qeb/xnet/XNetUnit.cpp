/*
 * Defines the three library units and hands the class records of each to the class manager, one
 * function per unit. The class info of a class points back at its unit, as XIp4Address does with
 * g_XNetUnit, so a class has to be registered in the function of the unit it names.
 */
#include "qeb/xnet/XNetUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xnet/XAnalyticsManager.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "qeb/xnet/XGoogleAnalyticsManagerImpl.h"
#include "qeb/xnet/XHttpLoginQuorla.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XHttpManagerCoreSteam.h"
#include "qeb/xnet/XHttpRequestSteam.h"
#include "qeb/xnet/XHttpRequestWinHttp.h"
#include "qeb/xnet/XIp4Address.h"
#include "qeb/xnet/XQuorlaAnalyticsManager.h"
#include "qeb/xnet/XTcpConnection.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XNetUnit, "XNet", UNITID_XNet, 1);
QEB_DEFINE_AUTOINIT_UNIT(g_XCryptUnit, "XCrypt", UNITID_XCrypt, 1);
QEB_DEFINE_AUTOINIT_UNIT(g_XAnalyticsUnit, "XAnalytics", UNITID_XAnalytics, 1);

// Passes the address of each static class record, not an instance; no object of these classes is
// made here. A new class of this unit needs its own line.
void QebNetRegisterClasses() {
  QebClassManager::RegisterClass(&XTcpConnection::c_class);
  QebClassManager::RegisterClass(&XIp4Address::c_class);
  QebClassManager::RegisterClass(&XHttpManager::c_class);
  QebClassManager::RegisterClass(&XHttpManagerCoreSteam::c_class);
  QebClassManager::RegisterClass(&XHttpRequestWinHttp::c_class);
  QebClassManager::RegisterClass(&XHttpRequestSteam::c_class);
  QebClassManager::RegisterClass(&XHttpLoginQuorla::c_class);
}

void XCryptRegisterClasses() {
  QebClassManager::RegisterClass(&XCryptSymKey::c_class);
  QebClassManager::RegisterClass(&XCryptHasher::c_class);
  QebClassManager::RegisterClass(&XCryptRandom::c_class);
  QebClassManager::RegisterClass(&XCryptPubKey::c_class);
  QebClassManager::RegisterClass(&XCryptPriKey::c_class);
}

// Registers both service managers beside the plain one; this function does not choose between
// them.
void XAnalyticsRegisterClasses() {
  QebClassManager::RegisterClass(&XAnalyticsManager::c_class);
  QebClassManager::RegisterClass(&XQuorlaAnalyticsManager::c_class);
  QebClassManager::RegisterClass(&XGoogleAnalyticsManagerImpl::c_class);
}
