/*
 * Runs a connection to one target as a chain of states: initial, open, wait for the open answer,
 * running, stopping, wait for the close answer, finished. Bridge::Open creates the object,
 * attaches it to a matron and starts it. The state methods send requests and wait on the ticker,
 * while HandlePage takes incoming pages and hands their results to that ticker, which is how an
 * answer moves the chain on. HandlePage also keeps the login list in step with the target's
 * insert, update and remove pages. A stop request or a failure leads into the stopping states.
 */
#include "qeb/qebplatform/QebPlatformBridgeImpl.h"

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/QebAssert.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformBridgeRealm, "QebPlatform::Bridge", 17);

namespace QebPlatform {

BridgeImpl::BridgeImpl() { SetState(&BridgeImpl::StateInitial); }

// Gives back the reference that Attach took.
BridgeImpl::~BridgeImpl() {
  if (m_pMatron) m_pMatron->Release();
}

bool BridgeImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Bridge || MethodImpl::IsKindOf(eClassId);
}

void BridgeImpl::Attach(MatronImpl* pMatron, const char* pszTargetName) {
  // The new matron is referenced before the old one is released, so attaching the same matron
  // again cannot drop its last reference.
  if (pMatron) pMatron->AddRef();
  if (m_pMatron) m_pMatron->Release();
  m_pMatron = pMatron;
  m_TargetName = XtsString(pszTargetName);
  if (m_pMatron) m_pMatron->AddChild(this);
}

bool BridgeImpl::IsAutoPortal() const {
  return m_pMatron && m_pMatron->GetSwitch() && m_pMatron->GetSwitch()->IsAutoPortal();
}

bool BridgeImpl::IsAutoConfab() const {
  return m_pMatron && m_pMatron->GetSwitch() && m_pMatron->GetSwitch()->IsAutoConfab();
}

void BridgeImpl::StateInitial() {
  // Stop is tested before start, so a bridge stopped before its first step never sends an open
  // request.
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  if (!HasFlags(kMethodFlag_StartRequested)) return;
  SetFlags(kMethodFlag_Opening | kMethodFlag_Busy, 0x3FF);
  SetState(&BridgeImpl::StateOpen);
}

void BridgeImpl::StateOpen() {
  QebScript::Datum* pConfig = m_pMatron ? m_pMatron->GetConfig() : nullptr;
  const QebScript::Datum* Search = pConfig ? pConfig->FindChild("targets") : nullptr;
  const QebScript::Datum* pEntry = nullptr;
  if (Search != nullptr && m_TargetName.GetLength() != 0) {
    pEntry = Search->FindChild(m_TargetName.GetText());
    QEB_ASSERT(pEntry != 0 && "Search != 0");
  } else if (Search != nullptr) {
    // No target name was given, so the first configured target is used if the matron allows it,
    // and its name is adopted for SelectTarget below. Search came from the matron's configuration,
    // so m_pMatron is not null here.
    QEB_ASSERT(m_pMatron->IsAutoBridge() && "m_Matron->IsAutoBridge()");
    QEB_ASSERT(Search->GetChildCount() != 0 && "Search->GetCount() != 0");
    if (m_pMatron->IsAutoBridge() && Search->GetChildCount() != 0) {
      pEntry = Search->GetChild(0u);
      m_TargetName = XtsString(pEntry->GetNameText());
    }
  } else {
    QEB_ASSERT(Search != 0);
  }
  // Without its target entry or file the bridge cannot open: it fails and
  // closes rather than wait for an answer that cannot come.
  if (pEntry == nullptr || !m_pMatron->LoadTargetConfig(pEntry->GetValueText()) || !m_pMatron->GetSwitch())
    return FailAndStop(kResult_Failure);
  m_pMatron->GetSwitch()->SelectTarget(m_TargetName.GetText(), pConfig);
  DataDictImpl* pDict = m_pMatron->GetDataDict();
  // HandlePage recognises pages by these codes, so they are looked up before the request that
  // brings the first answer is sent.
  m_uOpenAck = pDict->FindFormCode("BridgeOpenAck");
  m_uKillAck = pDict->FindFormCode("BridgeKillAck");
  m_uStopRst = pDict->FindFormCode("BridgeStopRst");
  m_uInsertLogin = pDict->FindFormCode("BridgeInsertLogin");
  m_uUpdateLogin = pDict->FindFormCode("BridgeUpdateLogin");
  m_uRemoveLogin = pDict->FindFormCode("BridgeRemoveLogin");
  ImplPtr<DataPageImpl> request = m_pMatron->GetSwitch()->CreatePage("BridgeOpenReq");
  // Set before sending, because HandlePage ignores an open answer unless the ticker expects this
  // request.
  Expect(FieldKey("BridgeOpenReq"));
  m_pMatron->Send(request);
  SetState(&BridgeImpl::StateWaitOpen);
}

void BridgeImpl::StateWaitOpen() {
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  // Any other wait result keeps this state, and the wait is checked again the next time it runs.
  const OpenWait eWait = WaitOpen();
  if (eWait == kOpenWait_Running) SetState(&BridgeImpl::StateRunning);
  if (eWait == kOpenWait_Failed) SetState(&BridgeImpl::StateStopping);
}

void BridgeImpl::StateRunning() {
  if (HasFlags(kMethodFlag_StopRequested)) StopHandling();
}

void BridgeImpl::StopHandling() {
  if (BeginStop()) SetState(&BridgeImpl::StateStopping);
}

void BridgeImpl::FailAndStop(Result result) {
  if (FailToStopping(result)) SetState(&BridgeImpl::StateStopping);
}

void BridgeImpl::StateStopping() {
  // Children must be gone before the target is asked to close.
  if (GetChildCount() != 0) return;
  // After a stop reset the target has already ended the bridge, so there is no wait and no close
  // request.
  if (!m_bStopReset) {
    if (!CheckTicker()) return FailAndStop(kResult_Expired);  // the next update goes on with the expiry
    // An earlier request, such as the open request, is still unanswered; closing waits for its
    // answer or its expiry.
    if (GetTickerResult() == kResult_Pending) return;
    if (GetTickerResult() == kResult_Running && m_pMatron && m_pMatron->GetSwitch()) {
      // Opened, and nothing else came since: ask the target to close.
      ImplPtr<DataPageImpl> request = m_pMatron->GetSwitch()->CreatePage("BridgeKillReq");
      Expect(FieldKey("BridgeKillReq"));
      m_pMatron->Send(request);
    }
  }
  // Also reached when no close request was sent. StateWaitKill then has no pending answer to wait
  // for and goes on to finish.
  SetState(&BridgeImpl::StateWaitKill);
}

void BridgeImpl::StateWaitKill() {
  if (!m_bStopReset) {
    // An expired wait does not return: it goes on to the clean-up below, where ClearState
    // overrides any state FailAndStop has set.
    if (!CheckTicker()) FailAndStop(kResult_Expired);
    else if (GetTickerResult() == kResult_Pending) return;
  }
  if (m_pMatron) m_pMatron->RemoveForms("Bridge");
  SetFlags(kMethodFlag_Finished, 0x3FF);
  ClearState();
}

// The pointer is borrowed from m_Logins. pIndex is written only when the login is found.
LoginImpl* BridgeImpl::FindLogin(uint64_t uCode, size_t* pIndex) const {
  for (size_t i = 0; i < m_Logins.size(); ++i)
    if (m_Logins[i]->GetCode() == uCode) {
      if (pIndex) *pIndex = i;
      return m_Logins[i].Get();
    }
  return nullptr;
}

bool BridgeImpl::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr) return false;
  const uint32_t uCode = pPage->GetCode();
  // Code 0 goes straight to the base and is not compared with the stored form codes.
  if (uCode == 0) return MethodImpl::HandlePage(pPage);
  if (uCode == m_uOpenAck || uCode == m_uKillAck) {
    const uint32_t uRequest = FieldKey(uCode == m_uOpenAck ? "BridgeOpenReq" : "BridgeKillReq");
    if (GetTickerExpect() == uRequest) {
      // Preset to failure because the status of Get is not checked.
      Result result = kResult_Failure;
      pPage->Get("Result", result);
      Answer(result);
      if (m_pMatron) m_pMatron->PostDialogOf(pPage);
    }
    return true;  // an answer to a request not awaited is swallowed
  }
  if (uCode == m_uStopRst) {
    // Set before Stop or Fail, so that the stopping states skip their ticker waits and the close
    // request.
    m_bStopReset = true;
    Result result = kResult_Failure;
    pPage->Get("Result", result);
    if (result == kResult_Success)
      Stop();
    else
      Fail(result);
    // Ends a wait still in progress, since the answer it expects may no longer come.
    if (GetTickerExpect() != 0) Answer(result);
    if (m_pMatron) m_pMatron->PostDialogOf(pPage);
    return true;
  }
  uint64_t uLogin = 0;
  if (uCode == m_uInsertLogin) {
    pPage->Get("LoginCode", uLogin);
    // A repeated insert leaves the known login and its data alone; new data for it comes through
    // the update page.
    if (FindLogin(uLogin) == nullptr) {
      XtsString name;
      pPage->Get("LoginName", name);
      ImplPtr<LoginImpl> login = new LoginImpl(uLogin, name);
      ImplPtr<DataPageImpl> data;
      pPage->GetPage("TargetLoginData", data);
      login->SetTargetData(data.Get());
      m_Logins.push_back(login);
    }
    return true;
  }
  if (uCode == m_uUpdateLogin) {
    pPage->Get("LoginCode", uLogin);
    if (LoginImpl* pLogin = FindLogin(uLogin)) {
      ImplPtr<DataPageImpl> data;
      pPage->GetPage("TargetLoginData", data);
      pLogin->SetTargetData(data.Get());
    }
    return true;
  }
  if (uCode == m_uRemoveLogin) {
    pPage->Get("LoginCode", uLogin);
    size_t uIndex = 0;
    if (FindLogin(uLogin, &uIndex) != nullptr) {
      // The last login fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
      // The test avoids moving the last element onto itself.
      if (uIndex + 1 != m_Logins.size()) m_Logins[uIndex] = std::move(m_Logins.back());
      m_Logins.pop_back();
    }
    return true;
  }
  return MethodImpl::HandlePage(pPage);
}

void Bridge::Open(const Matron& matron, const char* pszTargetName) {
  BridgeImpl* pImpl = new BridgeImpl;
  *this = Bridge(pImpl);
  // The handle already holds the new object here, before it is attached and started.
  pImpl->Attach(matron.GetImpl(), pszTargetName);
  pImpl->Start();
}

void Bridge::Close() {
  if (IsValid()) GetImpl()->Stop();
}

// An empty handle reports success, so this result alone does not show that a bridge was opened.
Result Bridge::GetResult() const { return IsValid() ? GetImpl()->GetResult() : kResult_Success; }

// The list is a snapshot: logins inserted or removed later do not change it.
std::vector<Login> Bridge::GetLogins() const {
  std::vector<Login> logins;
  if (IsValid())
    for (const ImplPtr<LoginImpl>& login : GetImpl()->GetLogins()) logins.emplace_back(login.Get());
  return logins;
}

bool Bridge::IsAutoPortal() const { return IsValid() && GetImpl()->IsAutoPortal(); }

}  // namespace QebPlatform
