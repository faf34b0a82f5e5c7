/*
 * Builds hits from the Send calls, queues them, and posts them per client from Update. The Send
 * calls fill a parameter node and pass it to SendHit, which adds the common parameters and queues
 * it. Once the wait has passed, Update empties the queue through SendBufferedMetrics and PostBatch
 * into the slots of m_Sending, and PollSending frees the slots whose request has ended. Initialise
 * comes first, because m_bEnabled starts false and SendHit refuses hits until it is set.
 */
#include "qeb/xnet/XGoogleAnalyticsManagerImpl.h"

#include <cfloat>
#include <cinttypes>
#include <cstdio>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xnet/XHttpLoginQuorla.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XNetUnit.h"
#include "qeb/xs/QebUrl.h"

static const QebClassInfo s_XGoogleAnalyticsManagerImplInfo = {"XGoogleAnalyticsManagerImpl",
                                                               0,
                                                               sizeof(XGoogleAnalyticsManagerImpl),
                                                               &CLSID_XGoogleAnalyticsManagerImpl,
                                                               &g_XAnalyticsUnit,
                                                               0,
                                                               0,
                                                               0,
                                                               nullptr,
                                                               nullptr};
QebSingletonClass XGoogleAnalyticsManagerImpl::c_class(
    &s_XGoogleAnalyticsManagerImplInfo, &XGoogleAnalyticsManagerImpl::c_class,
    &QebSingleton<XGoogleAnalyticsManagerImpl>::CreateSingleton, kCategorySingleton, nullptr);

namespace {

QebPtr<QebScript::Datum> NewNode(const char* pszName) {
  QebPtr<QebScript::Datum> pNode = new QebScript::Datum;
  pNode->SetName(pszName);
  return pNode;
}

}  // namespace

XGoogleAnalyticsManagerImpl::XGoogleAnalyticsManagerImpl() : m_fElapsed(FLT_MAX) {}

XGoogleAnalyticsManagerImpl::~XGoogleAnalyticsManagerImpl() {
  // Requests still under way are cancelled before their slots are destroyed.
  for (Sending& slot : m_Sending)
    if (slot.bInUse) FreeSlot(slot);
}

HRESULT XGoogleAnalyticsManagerImpl::Initialise(QebScript::Datum* pConfig) {
  QEB_ASSERT(pConfig != 0 && "pConfig != 0");
  if (pConfig == nullptr) return E_FAIL;
  QebPtr<QebScript::Datum> pTree;
  // Takes over the caller's reference to pConfig and drops it on return; only the "Google" block
  // stays, in m_Config.
  pTree.Attach(pConfig);
  m_Config = XAnalyticsCommon::TakeTargetBlock(pTree.Get(), "Google");
  if (!m_Config) return E_FAIL;
  m_Pause.Reset();
  const XAnalyticsBlockKeys keys = XAnalyticsCommon::ReadBlockKeys(m_Config.Get());
  QebScript::ToString(m_Config.Get(), "MainUrl", m_strBaseUrl);
  m_strSubPath = keys.strSubPath;
  m_fSendWait = keys.fSendWait;
  XString strName, strId;
  QebScript::ToString(m_Config.Get(), "AppName", strName);
  QebScript::ToString(m_Config.Get(), "AppID", strId);
  SetAppName(strName.c_str());
  SetAppId(strId.c_str());
  m_bEnabled = false;
  QebScript::ToBool(m_Config.Get(), XAnalyticsCommon::kPlatformName, m_bEnabled);
  // Starting at the full wait lets the first Update send at once: with a wait of 30, a step of
  // 0.02 gives 30.02, which is past it.
  m_fElapsed = m_fSendWait;
  m_bUseRequestSigning = keys.bUseRequestSigning;
  m_uMaxMetricsPerSend = keys.uMaxMetricsPerSend;
  // Only kept here; ResolveBaseUrl later puts it in the place of "MainUrl".
  QebScript::ToString(m_Config.Get(), "?CollectionUrl", m_strCollectionUrl);
  // Must follow SetAppName above. The text is built once, so a later SetAppName changes the "an"
  // parameter of new hits but not the user agent.
  m_strUserAgent = m_strAppName;
  m_strUserAgent += "/";
  m_strUserAgent += XAnalyticsCommon::kPlatformName;
  return 0;
}

HRESULT XGoogleAnalyticsManagerImpl::Pause() {
  m_Pause.Pause();
  return 0;
}

HRESULT XGoogleAnalyticsManagerImpl::Resume() {
  m_Pause.Resume();
  return 0;
}

HRESULT XGoogleAnalyticsManagerImpl::SetViewport(uint32_t uWidth, uint32_t uHeight) {
  m_strViewport.Format("%ux%u", uWidth, uHeight);
  return 0;
}

HRESULT XGoogleAnalyticsManagerImpl::SetAppName(const char* pszName) {
  m_strAppName = pszName != nullptr ? pszName : "";
  return 0;
}

HRESULT XGoogleAnalyticsManagerImpl::SetAppId(const char* pszId) {
  m_strAppId = pszId != nullptr ? pszId : "";
  return 0;
}

HRESULT XGoogleAnalyticsManagerImpl::SendEvent(uint64_t uClientId, const char* pszAction,
                                               const char* pszCategory, const char* pszLabel,
                                               int32_t iValue) {
  if (pszAction == nullptr || pszCategory == nullptr) {
    QEB_ASSERT(!"Invalid Parameter");
    return E_FAIL;
  }
  QebPtr<QebScript::Datum> pHit = NewNode("hit");
  pHit->Insert("t", "event");
  pHit->Insert("ea", pszAction);
  pHit->Insert("ec", pszCategory);
  if (pszLabel != nullptr) pHit->Insert("el", pszLabel);
  // -1 stands for no value and leaves "ev" out. Other numbers are printed as unsigned, so -2
  // becomes "4294967294"; those ten digits and the terminator fit the buffer.
  if (iValue != -1) {
    char szValue[16];
    std::snprintf(szValue, sizeof(szValue), "%u", static_cast<uint32_t>(iValue));
    pHit->Insert("ev", szValue);
  }
  // Detach hands the node's reference to SendHit, so it must not be used here afterwards.
  return SendHit(uClientId, pHit.Detach());
}

HRESULT XGoogleAnalyticsManagerImpl::SendGameBooted(uint64_t uClientId) {
  return SendEvent(uClientId, "GameBooted", "Game", nullptr, -1);
}

HRESULT XGoogleAnalyticsManagerImpl::SendAchievement(uint64_t uClientId, const char* pszName) {
  if (pszName == nullptr || *pszName == '\0') {
    QEB_ASSERT(!"Invalid Parameters.");
    return E_FAIL;
  }
  QebPtr<QebScript::Datum> pHit = NewNode("hit");
  pHit->Insert("ec", "AchievementAwarded");
  pHit->Insert("ea", pszName);
  pHit->Insert("t", "event");
  return SendHit(uClientId, pHit.Detach());
}

HRESULT XGoogleAnalyticsManagerImpl::SendScreenView(uint64_t uClientId, const char* pszScreen) {
  if (uClientId == 0 || uClientId == ~uint64_t(0) || pszScreen == nullptr || *pszScreen == '\0') {
    QEB_ASSERT(!"Invalid Param.");
    return E_FAIL;
  }
  QebPtr<QebScript::Datum> pHit = NewNode("hit");
  pHit->Insert("t", "screenview");
  pHit->Insert("cd", pszScreen);
  return SendHit(uClientId, pHit.Detach());
}

HRESULT XGoogleAnalyticsManagerImpl::SendException(const char* pszDescription) {
  QebPtr<QebScript::Datum> pHit = NewNode("hit");
  pHit->Insert("t", "exception");
  pHit->Insert("exd",
               pszDescription != nullptr && *pszDescription != '\0' ? pszDescription : "no exception data");
  // There is no user to name and SendHit refuses id 0, so every exception goes out under client id
  // 1 and shares that client's batches.
  return SendHit(1, pHit.Detach());
}

HRESULT XGoogleAnalyticsManagerImpl::SendHit(uint64_t uClientId, QebScript::Datum* pParams) {
  QebPtr<QebScript::Datum> pHit;
  // The node belongs to this method from here on, so each refusal below also drops the caller's
  // reference.
  pHit.Attach(pParams);
  if (!pHit || uClientId == 0 || uClientId == ~uint64_t(0)) {
    QEB_ASSERT(!"Invalid parameter");
    return E_FAIL;
  }
  if (!m_bEnabled || m_strAppName.IsEmpty()) return E_FAIL;
  pHit->Insert("an", m_strAppName.c_str());
  if (m_strAppId.IsEmpty()) {
    QEB_ASSERT(!"AppID NOT SET IN ANALYTICS.");
    return E_FAIL;
  }
  // Room for the 20 digits of the largest 64-bit id and the terminator.
  char szClient[24];
  std::snprintf(szClient, sizeof(szClient), "%" PRIu64, uClientId);
  pHit->Insert("tid", m_strAppId.c_str());
  pHit->Insert("v", "1");
  pHit->Insert("cid", szClient);
  pHit->Insert("av", XAnalyticsCommon::kPlatformName);
  pHit->Insert("ua", m_strUserAgent.c_str());
  if (!m_strViewport.IsEmpty()) pHit->Insert("vp", m_strViewport.c_str());
  // The client id is stored beside the hit because SendBufferedMetrics groups by it.
  m_Queue.push_back({uClientId, pHit});
  return 0;
}

HRESULT XGoogleAnalyticsManagerImpl::Update(float fElapsedSeconds) {
  // Time also adds up while paused, so after a long pause the first Update can send straight away.
  m_fElapsed += fElapsedSeconds;
  if (!m_Pause.IsPaused()) {
    if (m_fElapsed > m_fSendWait && !m_Queue.empty()) SendBufferedMetrics();
    PollSending();
  }
  // Tried on each Update, paused or not, until the login object exists. It comes after the
  // sending, so hits sent in this call still use the former base URL.
  if (!m_bBaseUrlResolved) ResolveBaseUrl();
  return 0;
}

void XGoogleAnalyticsManagerImpl::ResolveBaseUrl() {
  XHttpManager* pManager = XHttpManager::c_pTheInstance;
  if (pManager == nullptr) return;
  IXHttpLogin* pLogin = pManager->GetLogin(CLSID_XHttpLoginQuorla);
  if (pLogin == nullptr) return;
  // Only the existence of the login matters here, so the reference is given back at once.
  pLogin->Release();
  m_strBaseUrl = m_strCollectionUrl;
  m_bBaseUrlResolved = true;
  // With no collection address the target switches itself off, and SendHit refuses hits from then
  // on.
  if (m_strBaseUrl.IsEmpty()) m_bEnabled = false;
}

void XGoogleAnalyticsManagerImpl::SendBufferedMetrics() {
  // Hits stay queued and the elapsed time keeps running, so they go out on the first Update that
  // has a base URL.
  if (m_strBaseUrl.IsEmpty()) return;
  while (!m_Queue.empty()) {
    QebPtr<QebScript::Datum> pBatch = NewNode("batch");
    // Each pass serves the client of the oldest hit and skips the others, which keep their order.
    // With hits of clients 7, 9, 7 and a limit of 2, the first pass posts both hits of 7 and the
    // second posts the one of 9; with a limit of 1 there are three posts, for 7, 9 and 7.
    const uint64_t uClientId = m_Queue.front().uClientId;
    uint32_t uCount = 0;
    for (auto it = m_Queue.begin(); it != m_Queue.end() && uCount < m_uMaxMetricsPerSend;) {
      if (it->uClientId != uClientId) {
        ++it;
        continue;
      }
      // The batch gets the hit before erase drops the queue's reference to it.
      pBatch->AddChild(it->Hit.Get());
      ++uCount;
      it = m_Queue.erase(it);
    }
    PostBatch(uClientId, pBatch.Get());
  }
  m_fElapsed = 0.0f;
}

XString XGoogleAnalyticsManagerImpl::BatchBody(const QebScript::Datum* pBatch) {
  XString body;
  for (uint32_t i = 0; i < pBatch->GetChildCount(); ++i) {
    const QebScript::Datum* pHit = pBatch->GetChild(i);
    if (i > 0) body += "\n";
    for (uint32_t j = 0; j < pHit->GetChildCount(); ++j) {
      const QebScript::Datum* pParam = pHit->GetChild(j);
      if (j > 0) body += "&";
      // Names are written as they are and only values are encoded. Two hits can give
      // "t=event&ea=Jump", a line break, then "t=screenview&cd=Main%20Menu" if the encoder writes
      // a space as %20.
      body += pParam->GetNameText();
      body += "=";
      body += QebUrlEncode(pParam->GetValueText()).c_str();
    }
  }
  return body;
}

void XGoogleAnalyticsManagerImpl::PostBatch(uint64_t uClientId, QebScript::Datum* pBatch) {
  if (!m_bEnabled || m_strBaseUrl.IsEmpty() || uClientId == 0) return;
  QEB_ASSERT(pBatch != 0 && "sendData is NULL");
  if (pBatch == nullptr) return;
  XHttpManager* pManager = XHttpManager::c_pTheInstance;
  if (pManager == nullptr) return;
  XHttpRequestInfo info;
  info.UserId = uClientId;
  info.RequestMethod = "POST";
  // The number starts at 1 and rises with every batch that gets this far, also when no request can
  // be created, so no two addresses repeat a number.
  info.Url.Format("%sbatch?z=%d", m_strBaseUrl.c_str(), m_iBatch);
  ++m_iBatch;
  info.Headers->Insert("user-agent", "user_agent_string");
  info.Flags = kHttpFlag_NoAES | (m_bUseRequestSigning ? kHttpFlag_SignBody : 0u);
  info.Body->SetValueText(BatchBody(pBatch).c_str());
  QebPtr<IXHttpRequest> pRequest;
  pRequest.Attach(pManager->CreateRequest(info));
  if (!pRequest) return;
  // The first free slot keeps the request and its data together until PollSending sees the request
  // end.
  for (Sending& slot : m_Sending) {
    if (slot.bInUse) continue;
    slot.bInUse = true;
    slot.Info = info;
    slot.uClientId = uClientId;
    slot.Batch = pBatch;
    slot.Request = pRequest;
    return;
  }
}

void XGoogleAnalyticsManagerImpl::PollSending() {
  for (Sending& slot : m_Sending) {
    if (!slot.bInUse || !slot.Request) continue;
    const int32_t iState = slot.Request->GetState();
    if (iState == kHttpState_Completed) slot.Request->GetStatusCode();
    // Completed and failed requests are treated alike: the slot is freed and its hits are not
    // queued again.
    if (iState == kHttpState_Completed || iState == kHttpState_Failed) FreeSlot(slot);
  }
}

void XGoogleAnalyticsManagerImpl::FreeSlot(Sending& slot) {
  // Cancel needs the pointer, so it comes before Release; it is also called on requests that have
  // already ended.
  if (slot.Request) slot.Request->Cancel();
  slot.Request.Release();
  slot.Batch.Release();
  slot.Info = XHttpRequestInfo();
  slot.uClientId = 0;
  slot.bInUse = false;
}

uint32_t XGoogleAnalyticsManagerImpl::GetSendingCount() const {
  uint32_t uCount = 0;
  for (const Sending& slot : m_Sending) uCount += slot.bInUse ? 1u : 0u;
  return uCount;
}
