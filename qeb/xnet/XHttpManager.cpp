#include "qeb/xnet/XHttpManager.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XHttpManagerInfo = {
    "XHttpManager", 0, sizeof(XHttpManager), &CLSID_XHttpManager, &g_XNetUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XHttpManager::c_class(&s_XHttpManagerInfo, &XHttpManager::c_class,
                                        &QebSingleton<XHttpManager>::CreateSingleton, kCategorySingleton,
                                        nullptr);

namespace {

XString& ClientId() {
  static XString s_strId;
  return s_strId;
}

XString& ClientSecret() {
  static XString s_strSecret;
  return s_strSecret;
}

}  // namespace

const XString& XHttpManager::GetClientId() { return ClientId(); }
const XString& XHttpManager::GetClientSecret() { return ClientSecret(); }
void XHttpManager::ClearCredentials() {
  ClientId() = "";
  ClientSecret() = "";
}

HRESULT XHttpManager::Initialise(QebScript::Datum* config) {
  QEB_ASSERT(config != NULL);
  m_bHadSettings = config != nullptr;
  m_bInitialised = true;
  if (!config) return 0;

  // The platform alternatives: the block leaves the tree, and its Windows
  // entry (the desktop values) takes effect.
  if (QebScript::Datum* pSwitches = config->FindChild("switch_vector")) {
    QebPtr<QebScript::Datum> pKeep(pSwitches);
    config->RemoveChild(pSwitches);
    if (const QebScript::Datum* pSelected = pSwitches->FindChild("__switch_Mswin__"))
      config->ApplySwitch(pSelected, pSwitches);
  }
  m_Config = config;

  // The signing credentials, only as a pair. Their values are never logged.
  XString strId, strSecret;
  QebScript::ToString(config, "?ClientId", strId);
  QebScript::ToString(config, "?ClientSecret", strSecret);
  if (!strId.IsEmpty() && !strSecret.IsEmpty()) {
    ClientId() = strId;
    ClientSecret() = strSecret;
  }
  return 0;
}

HRESULT XHttpManager::Shutdown() {
  m_bInitialised = false;
  m_Config.Release();
  return 0;
}

HRESULT XHttpManager::Update(uint32_t uStepMs) {
  m_uTimeMs += uStepMs;
  return 0;
}

HRESULT XHttpManager::GetServerUrl(const char* serverName, XString& strUrl) const {
  QEB_ASSERT(serverName != NULL);
  QEB_ASSERT(m_Config.Get() != NULL);
  if (!serverName || !m_Config) return E_FAIL;
  const QebScript::Datum* pServers = m_Config->FindChild("Servers");
  if (!pServers) return E_FAIL;
  XString strValue;
  if (FAILED(QebScript::ToString(pServers, serverName, strValue))) return E_FAIL;
  strUrl = strValue;
  return 0;
}

HRESULT XHttpManager::SetUserAgent(const char* pszTitle, const char* pszVersion) {
  (void)pszTitle;
  (void)pszVersion;
  // The user agent is the store core's; there is none in this build.
  return E_FAIL;
}
