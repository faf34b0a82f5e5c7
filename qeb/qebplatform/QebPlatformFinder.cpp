#include "qeb/qebplatform/QebPlatformFinder.h"

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformPortal.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "sys/matchmaking/SysMatchmaking.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformFinderRealm, "QebPlatform::Finder", 25);

namespace QebPlatform {

Finder Finder::Open(const Portal& portal, const std::vector<Gamer>& gamers, const Docket& request) {
  Finder finder;
  finder.m_pRecord = std::make_shared<Record>();
  Record& record = *finder.m_pRecord;
  const DataPageImpl* pPage = request.GetImpl();
  record.bAnnounce = pPage != nullptr && pPage->IsForm(FieldKey("AnnounceQuickMatch"));
  XtsString name;
  const std::string strName = request.GetString("SessionName", name) ? name.GetText() : "";
  const bool bUsable = pPage != nullptr && !gamers.empty() && portal.GetResult() == kResult_Running;
  if (record.bAnnounce) {
    uint32_t uMaxMembers = 0;
    if (!request.GetUint32("MaxMembers", uMaxMembers) || uMaxMembers == 0) uMaxMembers = kDefaultMaxMembers;
    record.uHosted = bUsable ? sys::CreateSession(strName, uMaxMembers, true) : 0;
    record.eResult = record.uHosted != 0 ? kResult_Running : kResult_FailedToAnnounceMatch;
  } else {
    record.uSearch = bUsable ? sys::StartSearch(strName) : 0;
    record.eResult = record.uSearch != 0 ? kResult_Running : kResult_FailedDiscoveringMatch;
  }
  return finder;
}

Result Finder::GetResult() const { return m_pRecord ? m_pRecord->eResult : kResult_Success; }

std::vector<Match> Finder::GetMatches() const {
  std::vector<Match> matches;
  if (!m_pRecord || m_pRecord->eResult != kResult_Running) return matches;
  if (m_pRecord->bAnnounce) {
    if (sys::IsSessionOpen(m_pRecord->uHosted)) matches.push_back(Match::FromSession(m_pRecord->uHosted));
  } else {
    for (const uint64_t uCode : sys::GetSearchResults(m_pRecord->uSearch))
      matches.push_back(Match::FromSession(uCode));
  }
  return matches;
}

void Finder::Close() {
  if (!m_pRecord) return;
  if (m_pRecord->uSearch != 0) sys::StopSearch(m_pRecord->uSearch);
  if (m_pRecord->uHosted != 0) sys::SetSessionAdvertised(m_pRecord->uHosted, false);
  m_pRecord->uSearch = 0;
  if (m_pRecord->eResult == kResult_Running || m_pRecord->eResult == kResult_Pending)
    m_pRecord->eResult = kResult_Success;
}

}  // namespace QebPlatform
