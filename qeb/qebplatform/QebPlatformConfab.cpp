/*
 * Gives the game a copyable handle to a confab, backed by a shared Record. Calls sort themselves
 * into three cases: no record, a record with a ConfabImpl, and a record alone. With a ConfabImpl
 * the work is forwarded to it; alone, the record supplies the result and loops sent pages back
 * through its inbox. Both Create overloads check their input, initialise the ConfabImpl and hand
 * it to Started, which wraps it in a record and starts it last.
 */
#include "qeb/qebplatform/QebPlatformConfab.h"

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformPortal.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformConfabRealm, "QebPlatform::Confab", 21);

namespace QebPlatform {

// Once impl is set, GetResult reads the impl's result and no longer eResult, and the inbox and
// forms are bypassed as well. The session code and the roam flag are kept here for both kinds.
struct Confab::Record {
  Result eResult = kResult_Failure;
  uint64_t uSession = 0;
  bool bRoam = false;
  ImplPtr<DataDictImpl> forms;
  std::deque<Docket> inbox;  // a bare confab's own pages
  ImplPtr<ConfabImpl> impl;  // a confab of the target (Create)
};

Confab Confab::Open(Result eResult) {
  Confab confab;
  confab.m_pRecord = std::make_shared<Record>();
  confab.m_pRecord->eResult = eResult;
  return confab;
}

Confab Confab::Create(const Portal& portal, const Match& match) {
  // The bridge is required because the new confab becomes its child and is updated from there. The
  // match decides the failure: an empty match gives kResult_MatchNotFound even when the portal is
  // empty too.
  if (!match.IsValid() || !portal.IsValid() || portal.GetImpl()->GetBridge() == nullptr)
    return Open(match.IsValid() ? kResult_ConfabFailed : kResult_MatchNotFound);
  ConfabImpl* pImpl = new ConfabImpl;
  pImpl->Initialise(portal.GetImpl(), match.GetImpl());
  return Started(pImpl, match);
}

// The match must be valid, as its impl is used unchecked; both callers test it first. The record
// takes hold of pImpl before Start is called, and copies the session code so that GetSessionCode
// need not ask the impl.
Confab Confab::Started(ConfabImpl* pImpl, const Match& match) {
  Confab confab = Open(kResult_Pending);
  confab.m_pRecord->impl = pImpl;
  confab.m_pRecord->uSession = match.GetImpl()->GetCode();
  pImpl->Start();
  return confab;
}

Confab Confab::Create(MatronImpl* pMatron, const std::vector<Gamer>& gamers, const Match& match) {
  if (!match.IsValid() || pMatron == nullptr)
    return Open(match.IsValid() ? kResult_ConfabFailed : kResult_MatchNotFound);
  std::vector<ImplPtr<GamerImpl>> impls;
  // Empty gamer handles are dropped here, so the confab gets only gamers that have an impl. An
  // empty list is accepted and leaves the confab without local gamers.
  for (const Gamer& gamer : gamers)
    if (gamer.IsValid()) impls.emplace_back(gamer.GetImpl());
  ConfabImpl* pImpl = new ConfabImpl;
  pImpl->Initialise(pMatron, impls, match.GetImpl());
  return Started(pImpl, match);
}

ConfabImpl* Confab::GetImpl() const { return m_pRecord ? m_pRecord->impl.Get() : nullptr; }

uint64_t Confab::GetDeviceCode() const { return GetImpl() ? GetImpl()->GetDeviceCode() : 0; }

Result Confab::GetResult() const {
  if (!m_pRecord) return kResult_Failure;
  if (const ConfabImpl* pImpl = GetImpl()) return pImpl->GetResult();
  return m_pRecord->eResult;
}

bool Confab::IsActive() const {
  const Result eResult = GetResult();
  return IsValid() && (eResult == kResult_Pending || eResult == kResult_Running);
}

void Confab::SetResult(Result eResult) {
  if (m_pRecord) m_pRecord->eResult = eResult;
}

bool Confab::IsMaster() const {
  if (const ConfabImpl* pImpl = GetImpl()) return pImpl->IsMaster();
  return true;  // an empty handle, or a device alone
}

uint32_t Confab::GetGeneration() const {
  const ConfabImpl* pImpl = GetImpl();
  return pImpl ? pImpl->GetRevision() : 0;
}

void Confab::GetRivals(std::vector<Rival>& out) const {
  // Cleared before the impl is looked at, so a vector the caller reuses does not keep old members
  // when there is no impl.
  out.clear();
  if (const ConfabImpl* pImpl = GetImpl())
    for (const ImplPtr<RivalImpl>& rival : pImpl->GetRivals()) out.emplace_back(rival.Get());
}

uint32_t Confab::GetRivalCount() const {
  const ConfabImpl* pImpl = GetImpl();
  return pImpl ? static_cast<uint32_t>(pImpl->GetRivals().size()) : 0u;
}

bool Confab::IsRivalLocalAt(uint32_t uIndex) const {
  const ConfabImpl* pImpl = GetImpl();
  if (!pImpl || uIndex >= pImpl->GetRivals().size()) return false;
  const ImplPtr<RivalImpl>& rival = pImpl->GetRivals()[uIndex];
  return !rival || rival->IsLocal();
}

std::vector<Rival> Confab::GetRivals() const {
  std::vector<Rival> rivals;
  GetRivals(rivals);
  return rivals;
}

Rival Confab::FindRival(uint64_t uCode) const {
  for (const Rival& rival : GetRivals())
    if (rival.GetCode() == uCode) return rival;
  return Rival();
}

uint64_t Confab::GetSessionCode() const { return m_pRecord ? m_pRecord->uSession : 0; }

void Confab::SetRoam(bool bRoam) {
  if (!m_pRecord) return;
  // IsRoaming reads this copy, so it returns the value last asked for, whether or not Roam could
  // make its request page.
  m_pRecord->bRoam = bRoam;
  if (ConfabImpl* pImpl = GetImpl()) pImpl->Roam(bRoam);
}

bool Confab::IsRoaming() const { return m_pRecord && m_pRecord->bRoam; }

void Confab::SetLock(bool bLock) {
  if (ConfabImpl* pImpl = GetImpl()) pImpl->Lock(bLock);
}

void Confab::Close() {
  if (!m_pRecord) return;
  // The target's confab stops (its kill is sent) as the bridge updates it.
  if (ConfabImpl* pImpl = GetImpl()) return pImpl->Stop();
  // Unread pages are thrown away. A result that has already ended is kept: closing a confab that
  // failed with kResult_ConfabFailed does not turn it into a success.
  m_pRecord->inbox.clear();
  if (m_pRecord->eResult == kResult_Pending || m_pRecord->eResult == kResult_Running)
    m_pRecord->eResult = kResult_Success;
}

void Confab::SetForms(DataDictImpl* pDict) {
  if (m_pRecord) m_pRecord->forms = pDict;
}

Docket Confab::CreateDocket(const char* pszForm) const {
  if (const ConfabImpl* pImpl = GetImpl()) return pszForm ? Docket(pImpl->CreateDocket(pszForm).Get()) : Docket();
  if (!m_pRecord || !m_pRecord->forms || pszForm == nullptr) return Docket();
  const ImplPtr<DataFormImpl> form = m_pRecord->forms->SearchForm(FieldKey(pszForm));
  return form ? Docket(new DataPageImpl(form.Get())) : Docket();
}

bool Confab::Send(const Docket& page) const {
  if (!page.IsValid() || !IsActive()) return false;
  if (ConfabImpl* pImpl = GetImpl()) {
    // SendMessage empties the pointer it is given, so it gets a local one and the caller's docket
    // keeps its page. The true returned below means handed over, not delivered.
    ImplPtr<DataPageImpl> message = page.GetImpl();
    pImpl->SendMatchMessage(message);
    return true;
  }
  // A device alone: the page comes back to itself, while there is room.
  if (m_pRecord->inbox.size() >= kMaxPendingPages) return false;
  m_pRecord->inbox.push_back(page);
  return true;
}

bool Confab::SendTo(const Docket& page, uint64_t uRivalCode) const {
  if (!page.IsValid() || !IsActive()) return false;
  ConfabImpl* pImpl = GetImpl();
  // The code must belong to a listed rival; a device code does not do here. A device alone has no
  // impl and so cannot send to a single rival.
  if (pImpl == nullptr || pImpl->FindRival(uRivalCode) == nullptr) return false;
  ImplPtr<DataPageImpl> message = page.GetImpl();
  pImpl->SendRivalMessage(message, uRivalCode);
  return true;
}

Docket Confab::Receive(const char* pszForm) const {
  uint64_t uSender = 0;
  return Receive(pszForm, uSender);
}

Docket Confab::Receive(const char* pszForm, uint64_t& uSender) const {
  uSender = 0;
  if (!m_pRecord || pszForm == nullptr) return Docket();
  if (ConfabImpl* pImpl = GetImpl()) {
    ImplPtr<DataPageImpl> message;
    if (!pImpl->TakeMessage(pszForm, message)) return Docket();
    uSender = message->GetOriginDevice();
    return Docket(message.Get());
  }
  // A page from the record's own inbox leaves uSender at 0; IsMasterDevice does not look at the
  // code in that case. The search runs from the front, so the oldest page of the form is taken and
  // pages of other forms keep their places.
  const uint32_t uCode = FieldKey(pszForm);
  std::deque<Docket>& inbox = m_pRecord->inbox;
  for (auto it = inbox.begin(); it != inbox.end(); ++it) {
    if (it->GetImpl() != nullptr && it->GetImpl()->GetCode() == uCode) {
      // Copied before the erase, which destroys the docket the iterator points to.
      Docket page = *it;
      inbox.erase(it);
      return page;
    }
  }
  return Docket();
}

uint64_t Confab::GetSenderCode() const {
  const ConfabImpl* pImpl = GetImpl();
  return pImpl ? pImpl->GetDeviceCode() : 0;
}

bool Confab::IsMasterDevice(uint64_t uSender) const {
  if (!m_pRecord) return false;
  // 0 stands for an unknown master in ConfabImpl, so a sender of 0 has to be refused before the
  // comparison, or 0 would match 0.
  if (const ConfabImpl* pImpl = GetImpl()) return uSender != 0 && uSender == pImpl->GetMasterDevice();
  return true;  // a device alone only ever receives its own pages
}

bool Confab::IsSameDevice(uint64_t uSender, uint64_t uCode) const {
  if (uSender == 0 || uCode == 0) return false;
  if (uSender == uCode) return true;
  const ConfabImpl* pImpl = GetImpl();
  if (pImpl == nullptr) return false;
  // A device code or a rival code, each to the device that plays it.
  const auto DeviceOf = [pImpl](uint64_t u) {
    const RivalImpl* pRival = pImpl->FindRival(u);
    return pRival ? pRival->GetDeviceCode() : u;
  };
  // If device 7 plays rivals 11 and 12, then 11 against 12 compares 7 with 7. 7 against 12 matches
  // as well, because a code that is no rival's stands for itself.
  return DeviceOf(uSender) == DeviceOf(uCode);
}

uint32_t Confab::GetPendingCount() const {
  if (!m_pRecord) return 0;
  if (const ConfabImpl* pImpl = GetImpl()) return pImpl->GetMessageCount();
  return static_cast<uint32_t>(m_pRecord->inbox.size());
}

}  // namespace QebPlatform
