#include "qeb/qebplatform/QebPlatformSwitchMsWin.h"

#include <chrono>
#include <cstring>

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformTargetSteam.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/StandardWrappers.h"
#include "sys/base/SysThread.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformSwitchMsWinRealm, "QebPlatform::SwitchMsWin", 29);

namespace QebPlatform {

ImplPtr<SwitchMsWin> SwitchMsWin::Create(QebScript::Datum* pConfig, DataDictImpl* pDict) {
  ImplPtr<SwitchMsWin> MsWin = new SwitchMsWin(pConfig, pDict);
  // The thread holds the switch alive until it ends, so a thread left behind
  // after the stop never touches a destroyed switch.
  MsWin->AddRef();
  SwitchMsWin* pSwitch = MsWin.Get();
  MsWin->m_Thread = std::thread([pSwitch] {
    pSwitch->ThreadMain();
    pSwitch->m_bEnded.store(true);
    pSwitch->Release();
  });
  QEB_ASSERT(MsWin->m_Thread.joinable() && "MsWin->m_Thread != 0");
  return MsWin;
}

SwitchMsWin::~SwitchMsWin() {
  if (!m_Thread.joinable()) return;
  // The last reference may be the thread's own, dropped on the thread itself.
  if (m_Thread.get_id() == std::this_thread::get_id())
    m_Thread.detach();
  else
    m_Thread.join();
}

void SwitchMsWin::ThreadMain() {
  sys::SetCurrentThreadName("QebPlatformPump");
  while (!m_bStop.load()) {
    {
      std::unique_lock<std::mutex> lock(m_SignalLock);
      m_SignalWake.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return m_bSignalled; });
      m_bSignalled = false;
    }
    Pump();
    m_uPasses.fetch_add(1);
  }
}

Result SwitchMsWin::Signal() {
  {
    const std::lock_guard<std::mutex> lock(m_SignalLock);
    m_bSignalled = true;
  }
  m_SignalWake.notify_one();
  return kResult_Success;
}

void SwitchMsWin::Stop() { Stop(QebGetTimeSeconds()); }

void SwitchMsWin::Stop(float fNow) {
  if (m_bStop.load() || !m_Thread.joinable()) return;
  m_bStop.store(true);
  Signal();
  m_fStopDeadline = fNow + kStopSeconds;
}

bool SwitchMsWin::IsStopped() { return IsStopped(QebGetTimeSeconds()); }

bool SwitchMsWin::IsStopped(float fNow) {
  if (!m_Thread.joinable() || m_bEnded.load()) return true;
  if (!m_bStop.load() || fNow < m_fStopDeadline) return false;
  if (!m_bLeftBehind) {
    m_bLeftBehind = true;
    QebPrintf("QebPlatform::SwitchMsWin: the pump thread did not end within %.1f s of the stop; left behind\n",
              static_cast<double>(kStopSeconds));
  }
  m_Thread.detach();
  return true;
}

void SwitchMsWin::SelectTarget(const char* pszName, QebScript::Datum* pConfig) {
  const bool bSteam = pszName != nullptr && std::strcmp(pszName, "Steam") == 0;
  QEB_ASSERT(pszName != nullptr && (pszName[0] == '\0' || std::strcmp(pszName, "Dadur") == 0 || bSteam));
  // Only the store target is built; any other name leaves the switch without one.
  if (!bSteam || GetTarget() != nullptr) return;
  ImplPtr<TargetSteam> Target = new TargetSteam;
  Target->Setup(pConfig, GetDict(), this);
  SetTarget(Target.Get());
}

}  // namespace QebPlatform
