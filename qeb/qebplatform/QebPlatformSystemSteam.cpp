#include "qeb/qebplatform/QebPlatformSystemSteam.h"

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/StandardWrappers.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformSystemSteamRealm, "QebPlatform::SystemSteam", 35);

namespace QebPlatform {

void SystemSteam::Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings,
                             SwitchImpl* pSwitch) {
  SystemImpl::Initialise(pConfig, pDict, pSettings);
  m_pSwitch = pSwitch;
  static bool s_bSaid = false;
  if (!s_bSaid)
    QebPrintf("SystemSteam: least form, no achievements, overlay, friends, content, text input or news\n");
  s_bSaid = true;
}

bool SystemSteam::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr) return false;
  const uint32_t uCode = GetPageCode(kPage_TargetUpdateInvolved);
  if (uCode == 0 || pPage->GetCode() != uCode) return false;
  pPage->Get("Involved", m_uInvolvement);
  return true;
}

}  // namespace QebPlatform
