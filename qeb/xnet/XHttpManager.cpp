/*
 * Runs the game's web traffic: it keeps the list of running requests and the list of logins, and
 * leaves transport, tickets and encryption to a platform core object. Initialise creates the core
 * and stores the configuration that GetServerUrl and GetLogin read later, so it has to come before
 * them. CreateRequest passes a request through the hook and the signers to the core and lists the
 * result; Update then drives the core, the requests and the logins in that order and drops
 * finished requests. A mutex guards both lists. The two AES methods wrap and unwrap message bodies
 * and touch neither list.
 */
#include "qeb/xnet/XHttpManager.h"

#include <json/json.h>

#include <cstring>
#include <exception>
#include <memory>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/xbase/XString.h"
#include "qeb/xnet/QebBase64.h"
#include "qeb/xnet/QebHttpSign.h"
#include "qeb/xnet/QebSha256.h"
#include "qeb/xnet/XHttpManagerCoreSteam.h"
#include "qeb/xnet/XHttpRequestInfo.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XHttpManagerInfo = {
    "XHttpManager", 0, sizeof(XHttpManager), &CLSID_XHttpManager, &g_XNetUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XHttpManager::c_class(&s_XHttpManagerInfo, &XHttpManager::c_class,
                                        &QebSingleton<XHttpManager>::CreateSingleton, kCategorySingleton,
                                        nullptr);

namespace XHttpManagerDetail {

// The generator of the envelope check's comparison keys.
XRandom& CompareRandom() {
  // Seeded from the clock on first use, so a draw made before Initialise already has a seed;
  // Initialise seeds the same generator again.
  static XRandom s_random = [] {
    XRandom r;
    r.SeedFromClock();
    return r;
  }();
  return s_random;
}

// Holds the mutex for the enclosing scope, so early returns release it too. Update keeps it while
// requests and logins run, so one that calls back into a locking method takes it a second time on
// the same thread.
class Lock {
 public:
  explicit Lock(XTMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
  ~Lock() { m_Mutex.Unlock(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  XTMutex& m_Mutex;
};

template <class I>
I* Query(IXUnknown* pObject, const GUID& iid) {
  if (!pObject) return nullptr;
  void* pOut = nullptr;
  return SUCCEEDED(pObject->QueryInterface(iid, &pOut)) ? static_cast<I*>(pOut) : nullptr;
}

// Gives the HMAC-SHA256 as base64 text rather than raw bytes. The text holds no zero byte, which
// is what lets GetAESDecodedJSON compare two of them with strcmp.
std::string MacText(const uint8_t* pKey, size_t uKeyLength, const std::string& text) {
  uint8_t mac[kQebSha256DigestSize];
  QebHmacSha256(pKey, uKeyLength, text.data(), text.size(), mac);
  return QebBase64Encode(mac, sizeof(mac));
}

}  // namespace XHttpManagerDetail

XHttpManager::XHttpManager() = default;

// Requests and logins go before the core that the requests were created by.
XHttpManager::~XHttpManager() {
  m_Requests.clear();
  m_Logins.clear();
  m_Core.Release();
  m_Config.Release();
}

HRESULT XHttpManager::Initialise(QebScript::Datum* pConfig) {
  QEB_ASSERT(pConfig != NULL && "config != NULL");
  if (IXUnknown* pObject = QebCreateObject(CLSID_XHttpManagerCoreSteam)) {
    // This temporary reference keeps the object alive through the query. After the Release below,
    // m_Core's reference is the one left, or none if the interface was not found.
    pObject->AddRef();
    m_Core.Attach(XHttpManagerDetail::Query<IXHttpManagerCore>(pObject, IID_IXHttpManagerCore));
    pObject->Release();
  }
  // Without a configuration the call still succeeds and the core exists, but m_Config stays empty:
  // GetServerUrl then fails and GetLogin makes no new login.
  if (!pConfig) return 0;

  // The platform alternatives: the block leaves the tree, and its Windows
  // entry (the desktop values) takes effect.
  if (QebScript::Datum* pSwitches = pConfig->FindChild("switch_vector")) {
    // The extra reference keeps the block, and the selected entry inside it, alive after
    // RemoveChild takes it out of the tree.
    QebPtr<QebScript::Datum> pKeep(pSwitches);
    pConfig->RemoveChild(pSwitches);
    if (const QebScript::Datum* pSelected = pSwitches->FindChild("__switch_Mswin__"))
      pConfig->ApplySwitch(pSelected, pSwitches);
  }
  // Comes after the switch block is applied, so the core reads the values chosen for this
  // platform.
  if (m_Core) m_Core->Initialise(pConfig);
  m_Config = pConfig;
  XHttpManagerDetail::CompareRandom().Seed(static_cast<uint32_t>(QebGetTimeMs()));

  // The signing credentials, only as a pair. Their values are never logged.
  XString strId, strSecret;
  QebScript::ToString(pConfig, "?ClientId", strId);
  QebScript::ToString(pConfig, "?ClientSecret", strSecret);
  if (!strId.IsEmpty() && !strSecret.IsEmpty()) QebHttpSetCredentials(strSecret.c_str(), strId.c_str());
  return 0;
}

// The logins are shut down and dropped while the configuration is still held. The core object and
// the request list entries stay until the destructor; the requests are only told to free
// themselves.
HRESULT XHttpManager::Shutdown() {
  XHttpManagerDetail::Lock lock(m_Mutex);
  if (m_Core) m_Core->Shutdown();
  for (QebPtr<IXHttpLogin>& pLogin : m_Logins) pLogin->Shutdown();
  m_Logins.clear();
  for (QebPtr<IXHttpRequest>& pRequest : m_Requests) pRequest->FreeRequest();
  m_Config.Release();
  return 0;
}

HRESULT XHttpManager::Update(int32_t iElapsedMs) {
  XHttpManagerDetail::Lock lock(m_Mutex);
  if (m_Core) m_Core->Update(iElapsedMs);
  // Going by index and reading the size on each pass lets a request added from inside an Update
  // join the walk. With A, B, C listed and A finished, the list becomes C, B and index 0 is
  // visited again for C.
  for (size_t i = 0; i < m_Requests.size();) {
    IXHttpRequest* pRequest = m_Requests[i].Get();
    if (pRequest->Update(iElapsedMs) != 1) {
      ++i;
      continue;
    }
    // The counts must be read before the slot is overwritten, since that may drop the last
    // reference. A request enters the totals once, when its Update returns 1.
    m_uBytesSent += pRequest->GetBytesSent();
    m_uBytesReceived += pRequest->GetBytesReceived();
    // The last request takes the finished one's place and is visited next.
    if (i + 1 != m_Requests.size()) m_Requests[i] = m_Requests.back();
    m_Requests.pop_back();
  }
  // Logins run after the requests, so they see the state their requests reached in this same
  // frame. A login's Update must not cause GetLogin to add another login, as the growing list
  // would invalidate this loop.
  for (QebPtr<IXHttpLogin>& pLogin : m_Logins) pLogin->Update(iElapsedMs);
  return 0;
}

// Completed and failed requests can still be listed until their Update returns 1, so the count may
// be lower than the list's length.
uint32_t XHttpManager::GetBusyRequestCount() {
  XHttpManagerDetail::Lock lock(m_Mutex);
  uint32_t uBusy = 0;
  for (const QebPtr<IXHttpRequest>& pRequest : m_Requests) {
    const int32_t iState = pRequest->GetState();
    if (iState != kHttpState_Completed && iState != kHttpState_Failed) ++uBusy;
  }
  return uBusy;
}

bool XHttpManager::IsReady() { return m_Core && m_Core->IsReady(); }

// Returns one shared login per class id, created on first demand. The caller gets a reference of
// its own on both paths and must release it; the list keeps another until Shutdown.
IXHttpLogin* XHttpManager::GetLogin(const GUID& classId) {
  XHttpManagerDetail::Lock lock(m_Mutex);
  for (QebPtr<IXHttpLogin>& pLogin : m_Logins) {
    const QebClass* pClass = pLogin->GetClass();
    const GUID* pId = pClass ? pClass->GetClassId() : nullptr;
    if (pId && std::memcmp(pId, &classId, sizeof(GUID)) == 0) {
      pLogin->AddRef();
      return pLogin.Get();
    }
  }
  IXHttpLogin* pNew = XHttpManagerDetail::Query<IXHttpLogin>(Qebmo::GetInstance()->GetObject(classId), IID_IXHttpLogin);
  QEB_ASSERT(pNew != 0 && "login != 0");
  if (!pNew) return nullptr;
  QebPtr<IXHttpLogin> pLogin;
  pLogin.Attach(pNew);
  pLogin->SetDevFlag(m_uDevFlag);
  // The login's own name selects its section under "Logins", so the object has to exist before its
  // configuration can be found.
  const char* pszName = pLogin->GetName();
  QebScript::Datum* pLogins = m_Config ? m_Config->FindChild("Logins") : nullptr;
  QebScript::Datum* pLoginConfig = pLogins && pszName ? pLogins->FindChild(pszName) : nullptr;
  QEB_ASSERT(pLoginConfig != NULL && "loginConfig != NULL");
  // Without its configuration the login could not work: none is made.
  if (!pLoginConfig) return nullptr;
  pLogin->Initialise(pLoginConfig);
  m_Logins.push_back(pLogin);
  pLogin->AddRef();
  return pLogin.Get();
}

// The hook and the signers work on a copy of the info. The hook runs first, so its changes are in
// place when the signatures are made. Unlike GetLogin, this adds no reference for the caller:
// Update drops the list's reference once the request finishes, so whoever keeps the pointer longer
// needs a reference of their own.
IXHttpRequest* XHttpManager::CreateRequest(const XHttpRequestInfo& info) {
  XHttpManagerDetail::Lock lock(m_Mutex);
  XHttpRequestInfo copy(info);
  if (m_pfnHook && copy.Headers) m_pfnHook(&copy);
  if (copy.Flags & kHttpFlag_SignBody) QebHttpSignBody(copy);
  if (copy.Flags & kHttpFlag_SignRequest) QebHttpSignRequest(copy);
  if (!m_Core) return nullptr;
  IXHttpRequest* pRequest = m_Core->CreateRequest(copy);
  if (pRequest) m_Requests.emplace_back(pRequest);
  return pRequest;
}

HRESULT XHttpManager::GetAuthTicket(uint32_t uUserIdLow, uint32_t uUserIdHigh, const uint8_t** ppTicket,
                                    uint32_t* puLength, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                    uint32_t e) {
  XHttpManagerDetail::Lock lock(m_Mutex);
  // Cleared before the core is checked, so a caller without a core reads length 0 along with the
  // result 2.
  if (puLength) *puLength = 0;
  if (!m_Core) return 2;
  return m_Core->GetAuthTicket(uUserIdLow, uUserIdHigh, ppTicket, puLength, a, b, c, d, e);
}

HRESULT XHttpManager::RefreshAuthTicket(uint32_t uUserIdLow, uint32_t uUserIdHigh) {
  if (!m_Core) return E_FAIL;
  XHttpManagerDetail::Lock lock(m_Mutex);
  return m_Core->RefreshAuthTicket(uUserIdLow, uUserIdHigh);
}

// Writes *pUrl only on success; after E_FAIL the caller's string is as it was.
HRESULT XHttpManager::GetServerUrl(const char* pszServerName, XString* pUrl) {
  XHttpManagerDetail::Lock lock(m_Mutex);
  QEB_ASSERT(pszServerName != NULL && "serverName != NULL");
  QEB_ASSERT(pUrl != NULL && "pUrl != NULL");
  QEB_ASSERT(m_Config.Get() != NULL && "m_Config != NULL");
  if (!pszServerName || !pUrl || !m_Config) return E_FAIL;
  const QebScript::Datum* pServers = m_Config->FindChild("Servers");
  if (!pServers) return E_FAIL;
  XString strValue;
  if (FAILED(QebScript::ToString(pServers, pszServerName, strValue))) return E_FAIL;
  *pUrl = strValue;
  return 0;
}

uint32_t XHttpManager::GetCoreValue() {
  if (!m_Core) return 0;
  XHttpManagerDetail::Lock lock(m_Mutex);
  return m_Core->GetCoreValue();
}

HRESULT XHttpManager::SetRequestHook(XHttpRequestHook pfnHook) {
  XHttpManagerDetail::Lock lock(m_Mutex);
  m_pfnHook = pfnHook;
  return 0;
}

HRESULT XHttpManager::SetUserAgent(const char* pszTitle, const char* pszVersion) {
  if (!m_Core) return E_FAIL;
  XHttpManagerDetail::Lock lock(m_Mutex);
  return m_Core->SetUserAgent(pszTitle, pszVersion);
}

// The core encrypts the base64 form of the body, not the body itself. An empty body, or a missing
// core, gives the input back unencrypted.
std::string XHttpManager::GetAESEncodedJSON(const std::string& body) {
  if (!m_Core || body.empty()) return body;
  return m_Core->Encrypt(QebBase64Encode(body));
}

// Undoes the envelope: base64 around a JSON object with the texts "iv", "mac" and "value", either
// at the top or inside "result". Whatever does not fit, including a wrong MAC, comes back as the
// unchanged response, so the return value alone does not say whether decryption took place.
std::string XHttpManager::GetAESDecodedJSON(const std::string& response) {
  using XHttpManagerDetail::MacText;
  if (!m_Core || response.empty()) return response;

  const std::string json = QebBase64Decode(response);
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    if (!pReader->parse(json.data(), json.data() + json.size(), &root, &errors)) return response;
  } catch (const std::exception&) {
    return response;  // nested too deeply for the reader
  }

  const Json::Value* pEnvelope = &root;
  if (root.isObject() && root.isMember("result")) pEnvelope = &root["result"];
  // Only an object can hold the three members.
  if (!pEnvelope->isObject()) return response;

  const Json::Value& iv = (*pEnvelope)["iv"];
  // A missing member reads as JSON null, which is no string, so it leaves here as well.
  if (!iv.isString()) return response;
  const std::string ivText = iv.asString();
  const std::string ivBytes = QebBase64Decode(ivText);
  QebPrintf("GetAESDecodedJSON::  We got the IV\n");
  const Json::Value& mac = (*pEnvelope)["mac"];
  if (!mac.isString()) return response;
  const std::string macText = mac.asString();
  QebPrintf("GetAESDecodedJSON::  We got the Mac\n");
  const Json::Value& value = (*pEnvelope)["value"];
  if (!value.isString()) return response;
  // Both forms are needed: the MAC covers the base64 texts joined with iv first, while Decrypt
  // takes the decoded bytes. An iv of "QUJD" and a value of "REVG" are checked as "QUJDREVG".
  const std::string valueText = value.asString();
  const std::string valueBytes = QebBase64Decode(valueText);
  QebPrintf("GetAESDecodedJSON::  We got the MessageValue\n");
  if (ivText.empty() || ivBytes.empty() || macText.empty() || valueText.empty() || valueBytes.empty())
    return response;

  // The MACs are compared through a fresh random key, so the comparison's
  // timing tells nothing about the expected MAC.
  const std::string expected = MacText(XHttpEnvelopeAuthKey(), 32, ivText + valueText);
  uint8_t compareKey[32];
  for (uint8_t& b : compareKey) b = static_cast<uint8_t>(XHttpManagerDetail::CompareRandom().Draw());
  const std::string a = MacText(compareKey, sizeof(compareKey), expected);
  const std::string b = MacText(compareKey, sizeof(compareKey), macText);
  // This check has to stay ahead of Decrypt, so that altered data never reaches the cipher.
  if (std::strcmp(a.c_str(), b.c_str()) != 0) {
    QebPrintf("GetAESDecodedJSON::  MISMATCHING MAC HASH!\n");
    return response;
  }
  return m_Core->Decrypt(valueBytes, ivBytes);
}

IXHttpManager* QebGetHttpManager() {
  // GetObject is called for its effect on c_pTheInstance, which is read again afterwards; the
  // result is null if no instance was made. No reference is added for the caller.
  if (!XHttpManager::c_pTheInstance) Qebmo::GetInstance()->GetObject(CLSID_XHttpManager);
  return XHttpManager::c_pTheInstance;
}
