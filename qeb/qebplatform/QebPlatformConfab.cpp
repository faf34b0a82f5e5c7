#include "qeb/qebplatform/QebPlatformConfab.h"

#include "qeb/qebplatform/QebPlatformPortal.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "sys/matchmaking/SysMatchmaking.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformConfabRealm, "QebPlatform::Confab", 21);

namespace QebPlatform {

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
  record.uSession = match.GetImpl()->GetCode();
  const std::vector<Gamer> gamers = portal.GetGamers();
  if (portal.GetResult() != kResult_Running || gamers.empty()) {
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
  }
  return confab;
}

Result Confab::GetResult() const {
  if (!m_pRecord) return kResult_Failure;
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
  if (!m_pRecord || m_pRecord->uSession == 0) return true;
  const std::vector<sys::SessionMember> members = sys::GetSessionMembers(m_pRecord->uSession);
  return !members.empty() && members.front().bLocal;
}

uint32_t Confab::GetGeneration() const {
  return m_pRecord && m_pRecord->uSession != 0 ? sys::GetSessionGeneration(m_pRecord->uSession) : 0;
}

void Confab::GetRivals(std::vector<Rival>& out) const {
  out.clear();
  if (!m_pRecord || m_pRecord->uSession == 0) return;
  for (const sys::SessionMember& member : sys::GetSessionMembers(m_pRecord->uSession)) {
    Gamer gamer;
    for (const Gamer& local : m_pRecord->localGamers)
      if (member.bLocal && local.GetCode() == member.uGamerCode) gamer = local;
    out.emplace_back(m_pRecord->uSession, member.uGamerCode, member.bLocal, gamer,
                     XtsString(member.strName.c_str()));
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
  if (m_pRecord->uSession != 0) sys::SetSessionRoam(m_pRecord->uSession, bRoam);
}

bool Confab::IsRoaming() const { return m_pRecord && m_pRecord->bRoam; }

void Confab::SetLock(bool bLock) {
  if (m_pRecord && m_pRecord->uSession != 0) sys::SetSessionLocked(m_pRecord->uSession, bLock);
}

void Confab::Close() {
  if (!m_pRecord) return;
  for (const Gamer& gamer : m_pRecord->localGamers) sys::LeaveSession(m_pRecord->uSession, gamer.GetCode());
  m_pRecord->localGamers.clear();
  if (m_pRecord->eResult == kResult_Pending || m_pRecord->eResult == kResult_Running)
    m_pRecord->eResult = kResult_Success;
}

}  // namespace QebPlatform
