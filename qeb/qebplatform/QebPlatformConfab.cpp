#include "qeb/qebplatform/QebPlatformConfab.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformPortal.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "sys/matchmaking/SysMatchmaking.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformConfabRealm, "QebPlatform::Confab", 21);

namespace QebPlatform {

struct Confab::Record {
  Result eResult = kResult_Failure;
  uint64_t uSession = 0;
  bool bRoam = false;
  std::vector<Gamer> localGamers;
  ImplPtr<DataDictImpl> forms;
  struct Pending {
    Docket page;
    uint64_t uSender = 0;
  };
  std::deque<Pending> inbox;  // guarded by ConfabDevicesLock
  ImplPtr<ConfabImpl> impl;   // a confab of the target (Create)
  uint64_t SenderCode() const { return localGamers.empty() ? 0 : localGamers.front().GetCode(); }
};

namespace {

// The devices (confab records) of each session in this process, in joining
// order; a record leaves when it closes or is gone.
std::mutex& ConfabDevicesLock() {
  static std::mutex s_Lock;
  return s_Lock;
}
std::map<uint64_t, std::vector<std::weak_ptr<void>>>& ConfabDevices() {
  static std::map<uint64_t, std::vector<std::weak_ptr<void>>> s_Devices;
  return s_Devices;
}

void ForgetConfabDevice(uint64_t uSession, const void* pRecord) {
  std::lock_guard<std::mutex> lock(ConfabDevicesLock());
  auto it = ConfabDevices().find(uSession);
  if (it == ConfabDevices().end()) return;
  std::erase_if(it->second, [pRecord](const std::weak_ptr<void>& device) {
    const std::shared_ptr<void> pLive = device.lock();
    return !pLive || pLive.get() == pRecord;
  });
  if (it->second.empty()) ConfabDevices().erase(it);
}

}  // namespace

Confab Confab::Open(Result eResult) {
  Confab confab;
  confab.m_pRecord = std::make_shared<Record>();
  confab.m_pRecord->eResult = eResult;
  return confab;
}

Confab Confab::Open(const Portal& portal, const Match& match) {
  Confab confab = Open(kResult_Running);
  Record& record = *confab.m_pRecord;
  if (!match.IsValid()) {
    record.eResult = kResult_MatchNotFound;
    return confab;
  }
  if (portal.GetResult() != kResult_Running) {
    record.eResult = kResult_ConfabFailed;
    return confab;
  }
  return Open(portal.GetGamers(), match);
}

Confab Confab::Open(const std::vector<Gamer>& gamers, const Match& match) {
  Confab confab = Open(kResult_Running);
  Record& record = *confab.m_pRecord;
  if (!match.IsValid()) {
    record.eResult = kResult_MatchNotFound;
    return confab;
  }
  record.uSession = match.GetImpl()->GetCode();
  if (gamers.empty()) {
    record.eResult = kResult_ConfabFailed;
    return confab;
  }
  for (const Gamer& gamer : gamers) {
    const sys::JoinResult eJoin =
        sys::JoinSession(record.uSession, gamer.GetCode(), gamer.GetName(true).GetText(), true);
    if (eJoin != sys::kJoin_Joined) {
      record.eResult = eJoin == sys::kJoin_Locked ? kResult_ConfabLocked
                       : eJoin == sys::kJoin_Full ? kResult_ConfabFailed
                                                  : kResult_MatchNotFound;
      break;
    }
    record.localGamers.push_back(gamer);
  }
  // A partly joined device takes none of its places.
  if (record.eResult != kResult_Running) {
    for (const Gamer& gamer : record.localGamers) sys::LeaveSession(record.uSession, gamer.GetCode());
    record.localGamers.clear();
    return confab;
  }
  std::lock_guard<std::mutex> lock(ConfabDevicesLock());
  ConfabDevices()[record.uSession].push_back(std::static_pointer_cast<void>(confab.m_pRecord));
  return confab;
}

Confab Confab::Create(const Portal& portal, const Match& match) {
  if (!match.IsValid() || !portal.IsValid() || portal.GetImpl()->GetBridge() == nullptr)
    return Open(match.IsValid() ? kResult_ConfabFailed : kResult_MatchNotFound);
  ConfabImpl* pImpl = new ConfabImpl;
  pImpl->Initialise(portal.GetImpl(), match.GetImpl());
  return Started(pImpl, match);
}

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
  if (m_pRecord->eResult == kResult_Running && m_pRecord->uSession != 0 &&
      !sys::IsSessionOpen(m_pRecord->uSession))
    return kResult_ConfabKicked;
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
  if (!m_pRecord || m_pRecord->uSession == 0) return true;
  const std::vector<sys::SessionMember> members = sys::GetSessionMembers(m_pRecord->uSession);
  if (members.empty() || !members.front().bLocal) return false;
  // Another device of this process may have joined first.
  for (const Gamer& local : m_pRecord->localGamers)
    if (local.GetCode() == members.front().uGamerCode) return true;
  return m_pRecord->localGamers.empty();
}

uint32_t Confab::GetGeneration() const {
  if (const ConfabImpl* pImpl = GetImpl()) return pImpl->GetRevision();
  return m_pRecord && m_pRecord->uSession != 0 ? sys::GetSessionGeneration(m_pRecord->uSession) : 0;
}

void Confab::GetRivals(std::vector<Rival>& out) const {
  out.clear();
  if (const ConfabImpl* pImpl = GetImpl()) {
    for (const ImplPtr<RivalImpl>& rival : pImpl->GetRivals()) out.emplace_back(rival.Get());
    return;
  }
  if (!m_pRecord || m_pRecord->uSession == 0) return;
  for (const sys::SessionMember& member : sys::GetSessionMembers(m_pRecord->uSession)) {
    Gamer gamer;
    bool bMine = false;
    for (const Gamer& local : m_pRecord->localGamers)
      if (member.bLocal && local.GetCode() == member.uGamerCode) {
        gamer = local;
        bMine = true;
      }
    // A member another device of this process joined is that device's.
    const bool bLocal = member.bLocal && (bMine || m_pRecord->localGamers.empty());
    out.emplace_back(m_pRecord->uSession, member.uGamerCode, bLocal, gamer, XtsString(member.strName.c_str()));
  }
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
  m_pRecord->bRoam = bRoam;
  if (ConfabImpl* pImpl = GetImpl()) return pImpl->Roam(bRoam);
  if (m_pRecord->uSession != 0) sys::SetSessionRoam(m_pRecord->uSession, bRoam);
}

bool Confab::IsRoaming() const { return m_pRecord && m_pRecord->bRoam; }

void Confab::SetLock(bool bLock) {
  if (ConfabImpl* pImpl = GetImpl()) return pImpl->Lock(bLock);
  if (m_pRecord && m_pRecord->uSession != 0) sys::SetSessionLocked(m_pRecord->uSession, bLock);
}

void Confab::Close() {
  if (!m_pRecord) return;
  // The target's confab stops (its kill is sent) as the bridge updates it.
  if (ConfabImpl* pImpl = GetImpl()) return pImpl->Stop();
  for (const Gamer& gamer : m_pRecord->localGamers) sys::LeaveSession(m_pRecord->uSession, gamer.GetCode());
  m_pRecord->localGamers.clear();
  if (m_pRecord->uSession != 0) ForgetConfabDevice(m_pRecord->uSession, m_pRecord.get());
  {
    std::lock_guard<std::mutex> lock(ConfabDevicesLock());
    m_pRecord->inbox.clear();
  }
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

bool Confab::Deliver(Record& record, const Docket& page, uint64_t uSender) {
  if (record.inbox.size() >= kMaxPendingPages) return false;
  record.inbox.push_back(Record::Pending{page, uSender});
  return true;
}

bool Confab::Send(const Docket& page) const {
  if (!page.IsValid() || !IsActive()) return false;
  if (ConfabImpl* pImpl = GetImpl()) {
    ImplPtr<DataPageImpl> message = page.GetImpl();
    pImpl->SendMatchMessage(message);
    return true;
  }
  std::lock_guard<std::mutex> lock(ConfabDevicesLock());
  const uint64_t uSender = m_pRecord->SenderCode();
  if (m_pRecord->uSession == 0) return Deliver(*m_pRecord, page, uSender);
  bool bAll = true;
  auto it = ConfabDevices().find(m_pRecord->uSession);
  if (it == ConfabDevices().end()) return false;
  for (const std::weak_ptr<void>& device : it->second)
    if (const std::shared_ptr<void> pLive = device.lock()) bAll = Deliver(*static_cast<Record*>(pLive.get()), page, uSender) && bAll;
  return bAll;
}

bool Confab::SendTo(const Docket& page, uint64_t uRivalCode) const {
  if (!page.IsValid() || !IsActive()) return false;
  if (ConfabImpl* pImpl = GetImpl()) {
    if (pImpl->FindRival(uRivalCode) == nullptr) return false;
    ImplPtr<DataPageImpl> message = page.GetImpl();
    pImpl->SendRivalMessage(message, uRivalCode);
    return true;
  }
  std::lock_guard<std::mutex> lock(ConfabDevicesLock());
  auto it = ConfabDevices().find(m_pRecord->uSession);
  if (it == ConfabDevices().end()) return false;
  for (const std::weak_ptr<void>& device : it->second) {
    const std::shared_ptr<void> pLive = device.lock();
    if (!pLive) continue;
    Record& record = *static_cast<Record*>(pLive.get());
    for (const Gamer& gamer : record.localGamers)
      if (gamer.GetCode() == uRivalCode) return Deliver(record, page, m_pRecord->SenderCode());
  }
  return false;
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
  const uint32_t uCode = FieldKey(pszForm);
  std::lock_guard<std::mutex> lock(ConfabDevicesLock());
  std::deque<Record::Pending>& inbox = m_pRecord->inbox;
  for (auto it = inbox.begin(); it != inbox.end(); ++it) {
    if (it->page.GetImpl() != nullptr && it->page.GetImpl()->GetCode() == uCode) {
      Docket page = it->page;
      uSender = it->uSender;
      inbox.erase(it);
      return page;
    }
  }
  return Docket();
}

uint64_t Confab::GetSenderCode() const {
  if (const ConfabImpl* pImpl = GetImpl()) return pImpl->GetDeviceCode();
  return m_pRecord ? m_pRecord->SenderCode() : 0;
}

const Confab::Record* Confab::FindDeviceOf(uint64_t uCode) const {
  if (!m_pRecord || m_pRecord->uSession == 0 || uCode == 0) return nullptr;
  auto it = ConfabDevices().find(m_pRecord->uSession);
  if (it == ConfabDevices().end()) return nullptr;
  for (const std::weak_ptr<void>& device : it->second) {
    const std::shared_ptr<void> pLive = device.lock();
    if (!pLive) continue;
    const Record* pRecord = static_cast<const Record*>(pLive.get());
    for (const Gamer& gamer : pRecord->localGamers)
      if (gamer.GetCode() == uCode) return pRecord;
  }
  return nullptr;
}

bool Confab::IsMasterDevice(uint64_t uSender) const {
  if (!m_pRecord) return false;
  if (const ConfabImpl* pImpl = GetImpl()) return uSender != 0 && uSender == pImpl->GetMasterDevice();
  if (m_pRecord->uSession == 0) return true;
  const std::vector<sys::SessionMember> members = sys::GetSessionMembers(m_pRecord->uSession);
  if (members.empty()) return false;
  return IsSameDevice(uSender, members.front().uGamerCode);
}

bool Confab::IsSameDevice(uint64_t uSender, uint64_t uCode) const {
  if (uSender == 0 || uCode == 0) return false;
  if (uSender == uCode) return true;
  if (const ConfabImpl* pImpl = GetImpl()) {
    // A device code or a rival code, each to the device that plays it.
    const auto DeviceOf = [pImpl](uint64_t u) {
      const RivalImpl* pRival = pImpl->FindRival(u);
      return pRival ? pRival->GetDeviceCode() : u;
    };
    return DeviceOf(uSender) == DeviceOf(uCode);
  }
  std::lock_guard<std::mutex> lock(ConfabDevicesLock());
  const Record* pDevice = FindDeviceOf(uSender);
  return pDevice != nullptr && pDevice == FindDeviceOf(uCode);
}

uint32_t Confab::GetPendingCount() const {
  if (!m_pRecord) return 0;
  if (const ConfabImpl* pImpl = GetImpl()) return pImpl->GetMessageCount();
  std::lock_guard<std::mutex> lock(ConfabDevicesLock());
  return static_cast<uint32_t>(m_pRecord->inbox.size());
}

}  // namespace QebPlatform
