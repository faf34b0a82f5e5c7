#include "qeb/qebplatform/QebPlatformMatch.h"

#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformMatchRealm, "QebPlatform::Match", 24);

namespace QebPlatform {

Match Match::FromSession(uint64_t uConfabCode, uint64_t uInvitedGamerCode) {
  Match match;
  match.m_uConfabCode = uConfabCode;
  match.m_uInvitedGamerCode = uConfabCode != 0 ? uInvitedGamerCode : 0;
  return match;
}

Match Match::FromPage(const Docket& page, uint64_t uInvitedGamerCode) {
  uint64_t uCode = 0;
  Docket target;
  Docket applet;
  if (!page.GetUint64("ConfabCode", uCode) || !page.GetDocket("TargetMatchData", target) ||
      !page.GetDocket("AppletMatchData", applet) || !target.IsValid() || !applet.IsValid())
    return Match();
  return FromSession(uCode, uInvitedGamerCode);
}

}  // namespace QebPlatform
