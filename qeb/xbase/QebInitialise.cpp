/*
 * Brings the engine up and takes it down in a fixed order, with one flag recording whether there
 * is anything to shut down. Start-up readies logging and classes before the units that come last.
 * Shut-down stops rendering first, then the units, and ends with logging.
 */
#include "qeb/xbase/QebInitialise.h"

#include <cstring>
#include <string>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebRenderGate.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XLog.h"
#include "sys/base/SysProcess.h"

namespace {

bool s_bEngineInitialised = false;
// How long the shut-down waits for a render in progress to finish.
constexpr uint32_t kQebShutdownRenderWaitMs = 5000;

}  // namespace

bool QebCopyUserName(const char* pszName, char* pBuffer, uint32_t uSize, uint32_t* puLength) {
  if (pszName == nullptr || pBuffer == nullptr) return false;
  const size_t nLength = std::strlen(pszName);
  // The terminator counts: 63 characters need 64 bytes and just fit a 64-byte buffer, 64
  // characters are refused.
  if (nLength + 1 > uSize) return false;
  std::memcpy(pBuffer, pszName, nLength + 1);
  if (puLength != nullptr) *puLength = static_cast<uint32_t>(nLength);
  return true;
}

HRESULT QebInitialise(uint32_t /*uFlags*/) {
  XDebug::Initialise();
  QebRenderGate::Open();

  const HRESULT hrStart = QebClassManager::Start();
  if (FAILED(hrStart)) return hrStart;

  std::string strUser;
  char szUser[kQebMaxUserNameLength + 1];
  uint32_t uLength = 0;
  // The name is optional: when the query fails or the name is too long, start-up goes on without
  // storing one.
  if (sys::GetUserName(strUser) && QebCopyUserName(strUser.c_str(), szUser, sizeof(szUser), &uLength))
    Qebmo::GetInstance()->SetUserName(XString(szUser, uLength));

  ComponentRegistry::Distribute();
  const HRESULT hr = XAutoInit::InitialiseUnits();
  // Set even when hr is a failure, so that QebShutdown still does its work after a unit failed to
  // start.
  s_bEngineInitialised = true;
  return hr;
}

HRESULT QebShutdown() {
  if (!s_bEngineInitialised) return S_FALSE;
  // No frame starts from here on; one in progress on another thread ends
  // before the objects it draws with go.
  if (!QebRenderGate::CloseAndWait(kQebShutdownRenderWaitMs))
    QebPrintf("QebShutdown: %u render(s) still in progress after %u ms; shutting down regardless\n",
              QebRenderGate::GetRendersInProgress(), kQebShutdownRenderWaitMs);
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseUnreferencedObjects();
  XAutoInit::ShutdownUnits(nullptr);
  QebClassManager::Shutdown();
  XDebug::Shutdown();
  s_bEngineInitialised = false;
  return S_OK;
}

bool QebIsInitialised() { return s_bEngineInitialised; }
