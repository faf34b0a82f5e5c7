#include "qeb/qebplatform/QebPlatformOnlineSteamLeaderboard.h"

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/StandardWrappers.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformOnlineSteamLeaderboardsRealm, "QebPlatform::OnlineSteamLeaderboards", 39);

namespace QebPlatform {

void OnlineSteamLeaderboard::Setup(const CommonImpl* pCodes, SwitchImpl* pSwitch) {
  m_pCodes = pCodes;
  m_pSwitch = pSwitch;
  static bool s_bSaid = false;
  if (!s_bSaid) QebPrintf("OnlineSteamLeaderboard: least form, leaderboard requests are answered with a failure\n");
  s_bSaid = true;
}

bool OnlineSteamLeaderboard::HandlePage(DataPageImpl* pPage) {
  if (m_pCodes == nullptr || pPage == nullptr) return false;
  const uint32_t uCode = pPage->GetCode();
  if (uCode == m_pCodes->GetPageCode(kPage_TargetUpdateInvolved)) {
    uint32_t uInvolved = 0;
    pPage->Get("Involved", uInvolved);
    m_uInvolved.store(uInvolved);
    m_uInvolvedPages.fetch_add(1);
    return false;
  }
  if (uCode == m_pCodes->GetPageCode(kPage_DialogAck)) return false;
  static const PageCodeEnum kRequests[] = {kPage_PortalLeaderboardsAccessReq, kPage_LeaderboardsEnumReq,
                                           kPage_PortalWriteMultiLeaderboard, kPage_PortalWriteLeaderboard,
                                           kPage_PortalReadLeaderboard,       kPage_PortalReadLeaderboardRst};
  for (PageCodeEnum eRequest : kRequests) {
    if (uCode != m_pCodes->GetPageCode(eRequest)) continue;
    uint32_t uGophid = 0;
    if (m_pSwitch && pPage->Get("Gophid", uGophid) == kResult_Success) {
      ImplPtr<DataPageImpl> answer = m_pSwitch->CreatePage("GopherAnswer");
      answer->MustSetUint32("Gophid", uGophid);
      answer->MustSetUint32("Result", kResult_Failure);
      m_pSwitch->PostMain(answer);
    }
    return true;
  }
  return false;
}

}  // namespace QebPlatform
