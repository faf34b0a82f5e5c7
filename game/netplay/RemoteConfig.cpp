/*
 * Fetches the "GameConfig" tree from the web service through a small state machine run by the
 * logic tick. The task's birth message creates the tree that the request is given, and its death
 * message releases it. Login moves the machine on to fetching, which ends in the loaded state or
 * in a timed wait before another try.
 */
#include "game/netplay/RemoteConfig.h"

#include "game/netplay/NetServer.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_RemoteConfigInfo = {
    "RemoteConfig", 0, sizeof(RemoteConfig), &CLSID_RemoteConfig, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass RemoteConfig::c_class(&s_RemoteConfigInfo, &Service::c_class, &QebCreateTracked<RemoteConfig>,
                                    kCategoryService, nullptr);

RemoteConfig::RemoteConfig() : NetSingleService("RemoteConfig", nullptr) {}

RemoteConfig::~RemoteConfig() = default;

void RemoteConfig::Start() { m_Config = new QebScript::Datum; }

void RemoteConfig::Stop() { m_Config.Release(); }

HRESULT RemoteConfig::OnMessage(Message* pMsg) {
  if (pMsg != nullptr && pMsg->GetId() == kMsgTaskBirth) Start();
  if (pMsg != nullptr && pMsg->GetId() == kMsgTaskDeath) Stop();
  return NetIdleService::OnMessage(pMsg);
}

float RemoteConfig::LogicalUpdate(float fTime) {
  const NetServer* pServer = NetServer::GetInstance();
  switch (m_iState) {
    case kState_WaitingForGamer:
      // A unique id of 0 counts as not logged in yet.
      if (pServer != nullptr && pServer->GetUniqueId() != 0) m_iState = kState_FetchDue;
      break;
    case kState_FetchDue:
      Fetch(fTime);
      break;
    case kState_WaitingToRetry:
      // After a failure at 100 s the retry time is 130: a tick at exactly 130 still waits, the
      // first later one sets the state, and the tick after that fetches.
      if (fTime > m_fRetryTime) m_iState = kState_FetchDue;
      break;
    default:
      break;
  }
  return NetIdleService::LogicalUpdate(fTime);
}

void RemoteConfig::Fetch(float fTime) {
  NetServer* pServer = NetServer::GetInstance();
  if (pServer == nullptr) return;
  const int32_t iResult =
      pServer->RequestById(pServer->GetUniqueId(), "GameConfig", nullptr, nullptr, "GET", m_Config.Get());
  // The state stays at fetch due, so the next tick makes the same call again to poll for the
  // answer.
  if (iResult == NetServer::kResult_Pending) return;
  if (iResult == NetServer::kResult_Done) {
    m_iState = kState_Loaded;
    NetLogLine("RemoteConfig: the remote configuration is held");
    return;
  }
  m_iState = kState_WaitingToRetry;
  m_fRetryTime = fTime + kRetrySeconds;
}
