/*
 * Runs the portal's life as a chain of state methods and keeps its gamer list in step with the
 * pages the target sends. Portal::Open creates the implementation, then calls Initialise and
 * Start; StateInitial, StateOpen, StateWaitOpen and StateRunning follow, and a stop or failure
 * leads through StateStopping to StateWaitKill. HandlePage is the other way in: its acks settle
 * the request the states wait on, and its gamer, ban and party pages change m_Gamers. Requests
 * leave through Send, which hands them to the matron.
 */
#include "qeb/qebplatform/QebPlatformPortalImpl.h"

#include "qeb/qebplatform/QebPlatformAchievementQueue.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformPortalRealm, "QebPlatform::Portal", 12);

namespace QebPlatform {

PortalImpl::PortalImpl() { SetState(&PortalImpl::StateInitial); }

PortalImpl::~PortalImpl() {
  // The queue was given this object as its channel in Initialise, so the portal is withdrawn
  // before anything else is torn down.
  AchievementQueue::Get().StopFor(this);
  // Handles may keep gamers longer than their portal: they stop sending.
  for (ImplPtr<GamerImpl>& gamer : m_Gamers) gamer->Detach();
  // m_pMatron is a plain pointer counted by hand: this pairs with the AddRef in Initialise.
  if (m_pMatron) m_pMatron->Release();
}

bool PortalImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Portal || MethodImpl::IsKindOf(eClassId);
}

void PortalImpl::Initialise(BridgeImpl* pBridge, const std::vector<ImplPtr<LoginImpl>>& logins) {
  MatronImpl* pMatron = pBridge ? pBridge->GetMatron() : nullptr;
  // The new matron is counted before the old one is released, so a repeated call with the same
  // matron cannot drop its last reference in between.
  if (pMatron) pMatron->AddRef();
  if (m_pMatron) m_pMatron->Release();
  m_pMatron = pMatron;
  m_Bridge = pBridge;
  m_Logins = logins;
  // Page codes are looked up once by name so that HandlePage can compare numbers. Without a
  // dictionary they stay 0, a code HandlePage passes to the base class before it makes any
  // comparison.
  if (DataDictImpl* pDict = m_pMatron ? m_pMatron->GetDataDict() : nullptr) {
    m_uOpenAck = pDict->FindFormCode("PortalOpenAck");
    m_uKillAck = pDict->FindFormCode("PortalKillAck");
    m_uStopRst = pDict->FindFormCode("PortalStopRst");
    m_uInsertGamer = pDict->FindFormCode("PortalInsertGamer");
    m_uUpdateGamer = pDict->FindFormCode("PortalUpdateGamer");
    m_uRemoveGamer = pDict->FindFormCode("PortalRemoveGamer");
    m_uInsertBan = pDict->FindFormCode("PortalInsertBan");
    m_uRemoveBan = pDict->FindFormCode("PortalRemoveBan");
    m_uResendAchievements = pDict->FindFormCode("PortalResendAchievements");
    m_uResendAwards = pDict->FindFormCode("PortalResendAwards");
    m_uPartyMembers = pDict->FindFormCode("PortalPartyMembers");
    m_uSocialNetworkCaps = pDict->FindFormCode("PortalSocialNetworkCaps");
  }
  if (pBridge) pBridge->AddChild(this);
  m_uSocialCaps = 0;
  AchievementQueue::Get().Start(this);
}

ImplPtr<DataPageImpl> PortalImpl::CreateAwardPage(const char* pszForm) {
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  return pSwitch ? pSwitch->CreatePage(pszForm) : nullptr;
}

// Gives 0 when there is no matron or no switch to ask.
uint32_t PortalImpl::GetSwitchAwardRetryDelay() const {
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  return pSwitch ? pSwitch->GetPlayerAwardRetryDelay() : 0;
}

uint32_t PortalImpl::GetConfigAwardRetryDelay() const {
  uint32_t uDelay = 0;
  if (m_pMatron && m_pMatron->GetConfig())
    QebScript::ToNumber(m_pMatron->GetConfig(), "?player_award_retry_delay", uDelay);
  return uDelay;
}

ImplPtr<GopherImpl> PortalImpl::Send(ImplPtr<DataPageImpl>& page) {
  if (m_pMatron == nullptr) {
    // The caller's pointer is cleared here too, so it does not keep a page that was never sent.
    page.Reset();
    return nullptr;
  }
  return m_pMatron->CreateGopher(page);
}

// Accepts either identifier, so a page may name a gamer by code or by unique id. Gives null when
// no gamer matches, which the callers must test.
GamerImpl* PortalImpl::FindGamer(uint64_t uCode) const {
  for (const ImplPtr<GamerImpl>& gamer : m_Gamers)
    if (gamer->GetCode() == uCode || gamer->GetUniqueId() == uCode) return gamer.Get();
  return nullptr;
}

// Sends a page made from the form alone, with no fields set, and keeps no gopher: nothing here
// waits for an answer. Does nothing without a matron or switch.
void PortalImpl::PostWork(const char* pszForm) {
  if (m_pMatron == nullptr || m_pMatron->GetSwitch() == nullptr) return;
  ImplPtr<DataPageImpl> page = m_pMatron->GetSwitch()->CreatePage(pszForm);
  m_pMatron->Send(page);
}

void PortalImpl::StateInitial() {
  // Stop is tested before start, so a portal that was started and stopped before its first step
  // never reaches StateOpen.
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  if (!HasFlags(kMethodFlag_StartRequested)) return;
  SetFlags(kMethodFlag_Opening | kMethodFlag_Busy, 0x3FF);
  SetState(&PortalImpl::StateOpen);
}

void PortalImpl::StateOpen() {
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr) return FailAndStop(kResult_Failure);
  // An auto-portal bridge supplies the logins itself, so the caller must have passed none; the
  // bridge's list replaces m_Logins.
  if (pSwitch->IsAutoPortal() && m_Bridge) {
    QEB_ASSERT(m_Logins.size() == 0 && "m_Logins.GetTailSize() == 0");
    m_Logins = m_Bridge->GetLogins();
  }
  // One entry per login. With no logins the request still goes out, with an empty list.
  DataVector list;
  for (const ImplPtr<LoginImpl>& login : m_Logins) {
    ImplPtr<DataPageImpl> entry = pSwitch->CreatePage("PortalLoginData");
    entry->MustSetUint64("LoginCode", login->GetCode());
    entry->Set("LoginName", login->GetName());
    entry->SetPage("TargetLoginData", login->GetTargetData());
    list.Add(Object(entry.Get()));
  }
  ImplPtr<DataPageImpl> request = pSwitch->CreatePage("PortalOpenReq");
  request->Set("LoginList", list);
  // HandlePage takes a PortalOpenAck only while this key is expected, so the expectation is set
  // before the request is sent.
  Expect(FieldKey("PortalOpenReq"));
  m_pMatron->Send(request);
  SetState(&PortalImpl::StateWaitOpen);
}

// Polls until the open is settled. An outcome other than running or failed leaves the state
// unchanged, and the next step asks again.
void PortalImpl::StateWaitOpen() {
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  const OpenWait eWait = WaitOpen();
  if (eWait == kOpenWait_Running) SetState(&PortalImpl::StateRunning);
  if (eWait == kOpenWait_Failed) SetState(&PortalImpl::StateStopping);
}

void PortalImpl::StateRunning() {
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  // Awards move only in this state: first the shared achievement queue, then the awarder of each
  // gamer.
  AchievementQueue::Get().Update();
  for (const ImplPtr<GamerImpl>& gamer : m_Gamers) gamer->GetAwarder()->Update();
}

void PortalImpl::StopHandling() {
  // The queue lets go of the portal before the shutdown starts, so it does not go on using a
  // channel that is closing.
  AchievementQueue::Get().StopFor(this);
  if (BeginStop()) SetState(&PortalImpl::StateStopping);
}

void PortalImpl::FailAndStop(Result result) {
  if (FailToStopping(result)) SetState(&PortalImpl::StateStopping);
}

// Sends the kill request once the children are gone and the ticker has settled; each early return
// means the step is tried again later. When Stopped has set m_bStopReset, the target has already
// ended the portal, so all of this is skipped and no request is sent.
void PortalImpl::StateStopping() {
  if (!m_bStopReset) {
    if (GetChildCount() != 0) return;
    if (!CheckTicker()) return FailAndStop(kResult_Expired);
    if (GetTickerResult() == kResult_Pending) return;
    // Only a ticker result of kResult_Running leads to a kill request. Any other settled result
    // goes on to StateWaitKill without one.
    if (GetTickerResult() == kResult_Running && m_pMatron && m_pMatron->GetSwitch()) {
      ImplPtr<DataPageImpl> request = m_pMatron->GetSwitch()->CreatePage("PortalKillReq");
      Expect(FieldKey("PortalKillReq"));
      m_pMatron->Send(request);
    }
  }
  SetState(&PortalImpl::StateWaitKill);
}

void PortalImpl::StateWaitKill() {
  if (!m_bStopReset) {
    if (!CheckTicker())
      FailAndStop(kResult_Expired);
    else if (GetTickerResult() == kResult_Pending)
      return;
  }
  // Reached when the kill was answered, the ticker expired or the target reset the portal.
  // ClearState comes last because no state follows this one.
  if (m_pMatron) m_pMatron->RemoveForms("Portal");
  ++m_uChangeCount;
  SetFlags(kMethodFlag_Finished, 0x3FF);
  ClearState();
}

void PortalImpl::Stopped(Result result) {
  // Set first, so that StateStopping and StateWaitKill no longer wait for an ack.
  m_bStopReset = true;
  if (result == kResult_Success)
    Stop();
  else
    Fail(result);
  // A request still waiting for its ack is settled with this result, since the target has ended
  // the portal instead of answering.
  if (GetTickerExpect() != 0) Answer(result);
  if (m_pMatron && m_pMatron->GetSwitch()) {
    ImplPtr<DataPageImpl> page = m_pMatron->GetSwitch()->CreatePage("PortalStopped");
    page->MustSetUint32("Result", result);
    m_pMatron->Send(page);
  }
}

void PortalImpl::InsertGamer(DataPageImpl* pPage) {
  uint64_t uLogin = 0;
  pPage->Get("LoginCode", uLogin);
  LoginImpl* pLogin = nullptr;
  // The login is looked up in the bridge's list, not in m_Logins. A gamer for an unknown login is
  // dropped with a trace line, yet HandlePage still counts the page as handled.
  if (m_Bridge)
    for (const ImplPtr<LoginImpl>& login : m_Bridge->GetLogins())
      if (login->GetCode() == uLogin) pLogin = login.Get();
  if (pLogin == nullptr) {
    QebPrintf("  ******  Despatch_InsertGamer    ERROR   \n");
    return;
  }
  uint64_t uGamer = 0;
  XtsString name;
  Result result = kResult_Failure;
  ImplPtr<DataPageImpl> data;
  pPage->Get("GamerCode", uGamer);
  pPage->Get("GamerName", name);
  pPage->Get("Result", result);
  pPage->GetPage("TargetGamerData", data);
  ImplPtr<GamerImpl> gamer = new GamerImpl(this, uGamer, name, pLogin);
  // A failed gamer is detached here, before its presence step, which then
  // sends nothing.
  gamer->SetResult(result);
  gamer->SetTargetData(data.Get());
  gamer->SetPresence("Idle");
  // A gamer with a failed result is listed as well, so readers of the list must check each gamer's
  // result.
  m_Gamers.push_back(gamer);
  QebPrintf("**** added gamer '%s' with result '%s'\n", gamer->GetName().GetText(), GetResultName(result));
  AchievementQueue::Get().ReadAchievements(uGamer);
  // PartyMembers marks only the gamers listed when its page arrives, so the membership is
  // requested again for the new one.
  PostWork("PartyMembersReq");
  ++m_uChangeCount;
}

void PortalImpl::UpdateGamer(DataPageImpl* pPage) {
  uint64_t uGamer = 0;
  pPage->Get("GamerCode", uGamer);
  GamerImpl* pGamer = FindGamer(uGamer);
  if (pGamer == nullptr) return;
  Result result = kResult_Failure;
  ImplPtr<DataPageImpl> data;
  XtsString name;
  bool bRealName = false;
  pPage->Get("Result", result);
  pPage->GetPage("TargetGamerData", data);
  pPage->Get("GamerName", name);
  pPage->Get("IsRealName", bRealName);
  pGamer->SetResult(result);
  pGamer->SetTargetData(data.Get());
  // The page carries one name, and the flag says which of the gamer's two names it replaces; the
  // other is left alone.
  if (bRealName)
    pGamer->SetPersonalName(name);
  else
    pGamer->SetName(name);
  ++m_uChangeCount;
}

void PortalImpl::RemoveGamer(DataPageImpl* pPage) {
  uint64_t uGamer = 0;
  pPage->Get("GamerCode", uGamer);
  for (size_t i = 0; i < m_Gamers.size(); ++i) {
    // Only the code counts here; the unique id that FindGamer would accept does not remove a
    // gamer.
    if (m_Gamers[i]->GetCode() != uGamer) continue;
    Result result = kResult_Failure;
    pPage->Get("Result", result);
    // The presence goes first: a failed result detaches the gamer, and a detached gamer sends
    // nothing.
    m_Gamers[i]->SetPresence("Idle");
    m_Gamers[i]->SetResult(result);
    m_Gamers[i]->Detach();  // it leaves the portal, which no longer answers for it
    // The last gamer fills the gap, so list order is not kept: removing B from A, B, C, D leaves
    // A, D, C. The test avoids moving the last entry onto itself.
    if (i + 1 != m_Gamers.size()) m_Gamers[i] = std::move(m_Gamers.back());
    m_Gamers.pop_back();
    ++m_uChangeCount;
    return;
  }
}

// Recomputes the flag of every listed gamer, so one missing from the page loses its membership.
void PortalImpl::PartyMembers(DataPageImpl* pPage) {
  DataVector members;
  pPage->Get("Members", members);
  for (ImplPtr<GamerImpl>& gamer : m_Gamers) {
    bool bMember = false;
    // A list of fewer than two members is no party, and then nobody is marked. Otherwise the
    // search runs from the end, for three members 2, 1, 0, and stops at the first match.
    if (members.GetCount() >= 2)
      for (uint32_t member = members.GetCount(); member-- != 0 && !bMember;) {
        ObjectImpl* pObject = members[member].GetImpl();
        QEB_ASSERT(pObject && pObject->IsKindOf(kClassId_DataPage) &&
                   "Members[member]->IsKindOf(kClassId_DataPage)");
        if (pObject == nullptr || !pObject->IsKindOf(kClassId_DataPage)) continue;
        uint64_t uCode = 0;
        // The result of Get is tested too, so that an entry without a code does not match a gamer
        // whose code is 0.
        bMember = static_cast<DataPageImpl*>(pObject)->Get("GamerCode", uCode) == kResult_Success &&
                  uCode == gamer->GetCode();
      }
    gamer->SetPartyMember(bMember);
  }
}

void PortalImpl::ChangeBan(DataPageImpl* pPage, bool bInsert) {
  uint64_t uGamer = 0;
  // Starts outside the valid range, so the check below refuses the ban unless the page supplies a
  // type.
  int32_t iType = -1;
  pPage->Get("GamerCode", uGamer);
  pPage->Get("BanType", iType);
  GamerImpl* pGamer = FindGamer(uGamer);
  if (pGamer == nullptr) return;
  // kBanType_Limit itself is no ban type: it would set a bit past the mask's
  // eight named and unnamed types, so it is refused with the rest.
  const bool bValid = iType >= 0 && iType < kBanType_Limit;
  QEB_ASSERT(bValid && "(0 <= BanType) && (BanType <= kBanType_Limit)");
  if (!bValid) return;
  if (bInsert)
    pGamer->InsertBan(iType);
  else
    pGamer->RemoveBan(iType);
  ++m_uChangeCount;
}

// Returns true for a page this portal consumed, even one that changed nothing; codes it does not
// know go to the base class.
bool PortalImpl::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr) return false;
  const uint32_t uCode = pPage->GetCode();
  if (uCode == 0) return MethodImpl::HandlePage(pPage);
  Result result = kResult_Failure;
  if (uCode == m_uOpenAck || uCode == m_uKillAck) {
    const uint32_t uRequest = FieldKey(uCode == m_uOpenAck ? "PortalOpenReq" : "PortalKillReq");
    // An ack counts only for the request now being waited for. A late or repeated one is consumed
    // without effect.
    if (GetTickerExpect() == uRequest) {
      pPage->Get("Result", result);
      Answer(result);
      if (uCode == m_uKillAck && m_pMatron) m_pMatron->PostDialogOf(pPage);
    }
    return true;
  }
  // Unlike the acks, a stop is obeyed whether or not a request is waiting.
  if (uCode == m_uStopRst) {
    pPage->Get("Result", result);
    Stopped(result);
    if (m_pMatron) m_pMatron->PostDialogOf(pPage);
    return true;
  }
  if (uCode == m_uInsertGamer) {
    InsertGamer(pPage);
  } else if (uCode == m_uUpdateGamer) {
    UpdateGamer(pPage);
  } else if (uCode == m_uRemoveGamer) {
    RemoveGamer(pPage);
  } else if (uCode == m_uPartyMembers) {
    PartyMembers(pPage);
  } else if (uCode == m_uInsertBan || uCode == m_uRemoveBan) {
    ChangeBan(pPage, uCode == m_uInsertBan);
  } else if (uCode == m_uResendAchievements) {
    AchievementQueue::Get().ResendAll();
  } else if (uCode == m_uResendAwards) {
    for (const ImplPtr<GamerImpl>& gamer : m_Gamers) gamer->GetAwarder()->ResendAll();
  } else if (uCode == m_uSocialNetworkCaps) {
    // The mask is taken whole: with a value of 2, HasSocialNetworkCap(1) is true and
    // HasSocialNetworkCap(0) is false.
    pPage->Get("SocialNetworkCaps", m_uSocialCaps);
  } else {
    return MethodImpl::HandlePage(pPage);
  }
  return true;
}

void Portal::Open(const Bridge& bridge, const std::vector<Login>& logins) {
  std::vector<ImplPtr<LoginImpl>> impls;
  for (const Login& login : logins)
    if (login.IsValid()) impls.emplace_back(login.GetImpl());
  PortalImpl* pImpl = new PortalImpl;
  *this = Portal(pImpl);
  // The handle already holds the portal, so references taken and dropped during Initialise cannot
  // destroy it. A null bridge is not refused here: it leaves no matron, and StateOpen then fails
  // the portal.
  pImpl->Initialise(bridge.GetImpl(), impls);
  pImpl->Start();
}

// Only asks for the stop. The shutdown runs in later state steps, and kMethodFlag_Finished marks
// its end.
void Portal::Close() {
  if (IsValid()) GetImpl()->Stop();
}

Result Portal::GetResult() const { return IsValid() ? GetImpl()->GetResult() : kResult_Success; }
uint32_t Portal::GetFlags() const { return IsValid() ? GetImpl()->GetFlags() : 0; }

void Portal::GetGamers(std::vector<Gamer>& out) const {
  out.clear();
  if (IsValid())
    for (const ImplPtr<GamerImpl>& gamer : GetImpl()->GetGamers()) out.emplace_back(gamer.Get());
}

std::vector<Gamer> Portal::GetGamers() const {
  std::vector<Gamer> gamers;
  GetGamers(gamers);
  return gamers;
}

bool Portal::HasSocialNetworkCap(uint32_t n) const { return IsValid() && GetImpl()->HasSocialNetworkCap(n); }

Gopher Portal::Send(Docket& docket) {
  // The page is taken out before the docket is replaced, because this pointer is then what keeps
  // it for sending.
  ImplPtr<DataPageImpl> page = docket.GetImpl();
  docket = Docket();
  if (!IsValid() || !page) return Gopher();
  return Gopher(GetImpl()->Send(page).Get());
}

Gopher Portal::PromptLogin(uint32_t uMaxLogins, uint32_t uPadIndex) {
  MatronImpl* pMatron = IsValid() ? GetImpl()->GetMatron() : nullptr;
  // A portal without a matron or switch also gives an empty gopher, since no page can be made.
  if (pMatron == nullptr || pMatron->GetSwitch() == nullptr) return Gopher();
  ImplPtr<DataPageImpl> page = pMatron->GetSwitch()->CreatePage("PortalPromptLoginReq");
  page->MustSetUint32("MaxLogins", uMaxLogins);
  page->MustSetUint32("PadIndex", uPadIndex);
  return Gopher(GetImpl()->Send(page).Get());
}

void Portal::Stopped(Result result) {
  if (IsValid()) GetImpl()->Stopped(result);
}

}  // namespace QebPlatform
