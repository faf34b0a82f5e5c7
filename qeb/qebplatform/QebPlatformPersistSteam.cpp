#include "qeb/qebplatform/QebPlatformPersistSteam.h"

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/StandardWrappers.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformPersistSteamRealm, "QebPlatform::PersistSteam", 36);

namespace QebPlatform {

void PersistSteam::Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, SwitchImpl* pSwitch, OnlineImpl*) {
  CommonImpl::Initialise(pConfig, pDict);
  m_pSwitch = pSwitch;
  static bool s_bSaid = false;
  if (!s_bSaid) QebPrintf("PersistSteam: least form, no cloud files: every file request fails\n");
  s_bSaid = true;
}

bool PersistSteam::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr || m_pSwitch == nullptr) return false;
  const uint32_t uCode = pPage->GetCode();
  if (uCode == 0) return false;
  if (uCode == GetPageCode(kPage_StorageOpenReq)) {
    m_pSwitch->PostMainResult("StorageOpenAck", kResult_Running);
    return true;
  }
  static const PageCodeEnum kRequests[][2] = {{kPage_StorageEnumReq, kPage_StorageEnumAck},
                                              {kPage_StorageLoadReq, kPage_StorageLoadAck},
                                              {kPage_StorageSaveReq, kPage_StorageSaveAck},
                                              {kPage_StorageDeleteReq, kPage_StorageDeleteAck}};
  for (const auto& pair : kRequests) {
    if (uCode != GetPageCode(pair[0])) continue;
    ImplPtr<DataPageImpl> ack = m_pSwitch->CreatePage(GetPageName(pair[1]));
    uint32_t uGophid = 0;
    DataVector files;
    pPage->Get("Gophid", uGophid);
    pPage->Get("StorageFileDataList", files);
    ack->MustSetUint32("Result", kResult_Failure);
    ack->MustSetUint32("Gophid", uGophid);
    ack->Set("StorageFileDataList", files);
    m_pSwitch->PostMain(ack);
    return true;
  }
  return false;
}

}  // namespace QebPlatform
