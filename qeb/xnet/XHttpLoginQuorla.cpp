/*
 * Logs users in to the web service and keeps their tokens, as a state machine driven by Update.
 * Login only adds an Entry or arms it again; Update first runs DirectoryStep until a directory
 * answer has given m_GameUrl, then turns tickets into PostLogin requests and passes finished ones
 * to HandleAnswer. What HandleAnswer leaves in the entry is what the status, token and player id
 * getters report. m_Pending holds bare pointers to entries owned by m_Logins, so entries must
 * leave through Remove or Shutdown, which keep both lists in step.
 */
#include "qeb/xnet/XHttpLoginQuorla.h"

#include <json/json.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xnet/QebBase64.h"
#include "qeb/xnet/XHttpJson.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XHttpRequestInfo.h"
#include "qeb/xnet/XHttpRequestWinHttp.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XHttpLoginQuorlaInfo = {
    "XHttpLoginQuorla", 0, sizeof(XHttpLoginQuorla), &CLSID_XHttpLoginQuorla, &g_XNetUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XHttpLoginQuorla::c_class(&s_XHttpLoginQuorlaInfo, &XHttpLoginQuorla::c_class,
                                            &QebSingleton<XHttpLoginQuorla>::CreateSingleton, kCategorySingleton,
                                            nullptr);

namespace XHttpLoginQuorlaDetail {

// This flag and the version below belong to the process, not to the instance, so the free
// functions can read them without a login object.
bool s_bDevFlag = false;
XString& ApiVersion() {
  // Built on first use, so it does not depend on the order in which static objects are
  // constructed.
  static XString s_version;
  return s_version;
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined. Low
// 5 and high 1 give 4294967301.
uint64_t UserId(uint32_t uLow, uint32_t uHigh) { return (static_cast<uint64_t>(uHigh) << 32) | uLow; }

// A JSON text, comments allowed; false when it does not parse (or nests
// too deeply for the reader).
bool ParseJson(const char* pData, uint32_t uSize, Json::Value& root) {
  if (!pData || uSize == 0) return false;
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  // The builder returns a reader the caller owns; the unique_ptr frees it even when parse throws.
  std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
  std::string errors;
  try {
    return pReader->parse(pData, pData + uSize, &root, &errors);
  } catch (const std::exception&) {
    return false;
  }
}

// An object's member of the given name, or null.
const Json::Value* MemberOf(const Json::Value& object, const char* pszName) {
  // find does not insert a missing name, unlike the subscript operator. The value must be an
  // object, which the callers check first.
  return object.find(pszName, pszName + std::strlen(pszName));
}

// The string member "url" of an object member, or false.
bool UrlOf(const Json::Value& root, const char* pszMember, XString& url) {
  const Json::Value* pMember = MemberOf(root, pszMember);
  if (!pMember || !pMember->isObject()) return false;
  const Json::Value* pUrl = MemberOf(*pMember, "url");
  if (!pUrl || !pUrl->isString()) return false;
  // Written only on success; on false the caller's string is unchanged.
  url = pUrl->asString().c_str();
  return true;
}

void AddJsonHeaders(XHttpRequestInfo& info) {
  info.Headers->Insert("Content-type", "application/json");
  info.Headers->Insert("Accept", "application/json");
}

}  // namespace XHttpLoginQuorlaDetail

bool XHttpLoginIsDev() { return XHttpLoginQuorlaDetail::s_bDevFlag; }
// The pointer is into the shared string and may go stale at the next SetApiVersion.
const char* XHttpLoginApiVersion() { return XHttpLoginQuorlaDetail::ApiVersion().c_str(); }

XHttpLoginQuorla::XHttpLoginQuorla() = default;

XHttpLoginQuorla::~XHttpLoginQuorla() { Shutdown(); }

void XHttpLoginQuorla::SetClock(Clock pfnClock) { c_pfnClock = pfnClock; }

// The retry wait of DirectoryStep is measured with this, so a clock that has been set governs it;
// a null clock means the timer.
float XHttpLoginQuorla::Now() { return c_pfnClock ? c_pfnClock() : QebGetTimeSeconds(); }

HRESULT XHttpLoginQuorla::Initialise(QebScript::Datum* pConfig) {
  QEB_ASSERT(pConfig != NULL && "config != NULL");
  m_Config = pConfig;
  m_LoginPath = "";
  if (pConfig) QebScript::ToString(pConfig, "?AuthUrl", m_LoginPath);
  m_GameUrl = "";
  // The directory is asked again after each Initialise, since the game address was just cleared.
  m_iDirectoryState = kDirectory_Start;
  return 0;
}

HRESULT XHttpLoginQuorla::Shutdown() {
  for (std::unique_ptr<Entry>& pEntry : m_Logins) {
    if (pEntry->Request) pEntry->Request->Cancel();
    pEntry->Request.Release();
  }
  m_Logins.clear();
  // These are bare pointers to the entries just destroyed, so the list has to be emptied along
  // with m_Logins.
  m_Pending.clear();
  if (m_DirectoryRequest) m_DirectoryRequest->Cancel();
  m_DirectoryRequest.Release();
  m_Config.Release();
  m_bBadRequest = false;
  return 0;
}

const char* XHttpLoginQuorla::GetName() { return XHttpLoginQuorlaDetail::s_bDevFlag ? "QuorlaDev" : "Quorla"; }

HRESULT XHttpLoginQuorla::SetCountry(const char* pszCountry) {
  // Only the length is checked. A refused value leaves the earlier country in place.
  if (!pszCountry || std::strlen(pszCountry) != 2) return E_FAIL;
  m_Country = pszCountry;
  return 0;
}

HRESULT XHttpLoginQuorla::SetExtraParams(QebScript::Datum* pParams) {
  QEB_ASSERT((m_ExtraParams == 0) && "Warning - overwriting m_ExtraParams");
  m_ExtraParams = pParams;
  return 0;
}

HRESULT XHttpLoginQuorla::SetDevFlag(uint8_t uFlag) {
  XHttpLoginQuorlaDetail::s_bDevFlag = uFlag != 0;
  return 0;
}

HRESULT XHttpLoginQuorla::SetApiVersion(const char* pszVersion) {
  XHttpLoginQuorlaDetail::ApiVersion() = pszVersion ? pszVersion : "";
  return 0;
}

// Matches the full 64-bit id. The pointer stays valid while m_Logins grows, because the vector
// holds the entries by unique_ptr; it ends when the entry is removed.
XHttpLoginQuorla::Entry* XHttpLoginQuorla::Find(uint64_t uUserId) const {
  for (const std::unique_ptr<Entry>& pEntry : m_Logins)
    if (pEntry->uUserId == uUserId) return pEntry.get();
  return nullptr;
}

HRESULT XHttpLoginQuorla::Login(uint32_t uUserIdLow, uint32_t uUserIdHigh, const char* pszName) {
  const uint64_t uUserId = XHttpLoginQuorlaDetail::UserId(uUserIdLow, uUserIdHigh);
  if (uUserId == 0) return E_FAIL;
  if (Entry* pEntry = Find(uUserId)) {
    // A user already waiting or with a request under way is left alone. A refused user stays
    // refused for as long as the entry exists. Anyone else, logged in or not, goes back to status
    // 1, which makes Update read a ticket and post a new login.
    if (pEntry->Request || pEntry->iTicketStatus == 1) return 0;
    if (pEntry->bForbidden) return E_FAIL;
    pEntry->iTicketStatus = 1;
    return 0;
  }
  auto pEntry = std::make_unique<Entry>();
  pEntry->uUserId = uUserId;
  pEntry->Name = pszName ? pszName : "";
  pEntry->iTicketStatus = 1;
  m_Logins.push_back(std::move(pEntry));
  return 0;
}

// Gives 0 with the ticket as lower-case hex, or the manager's code unchanged. A 1 ends up in
// iTicketStatus and makes Update ask again next time; other codes stay there for GetLoginStatus to
// report.
int32_t XHttpLoginQuorla::ReadTicket(uint64_t uUserId, XString& ticket) const {
  ticket = "";
  IXHttpManager* pManager = QebGetHttpManager();
  QEB_ASSERT(pManager != 0 && "httpMan != 0");
  if (!pManager) return kLoginStatus_NoTicket;
  const uint8_t* pTicket = nullptr;
  uint32_t uLength = 0;
  const HRESULT hr = pManager->GetAuthTicket(static_cast<uint32_t>(uUserId), static_cast<uint32_t>(uUserId >> 32),
                                             &pTicket, &uLength, 0, 0, 0, 0, 0);
  if (hr != 0) return static_cast<int32_t>(hr);
  QEB_ASSERT(pTicket != 0 && "authTicket");
  if (!pTicket) return 0;
  std::string text;
  text.reserve(uLength * 2);
  static const char kHex[] = "0123456789abcdef";
  // Two digits per byte, high half first: the bytes 0x0A 0xFF become "0aff".
  for (uint32_t i = 0; i < uLength; ++i) {
    text.push_back(kHex[pTicket[i] >> 4]);
    text.push_back(kHex[pTicket[i] & 15]);
  }
  ticket = text.c_str();
  return 0;
}

HRESULT XHttpLoginQuorla::Update(int32_t) {
  if (!DirectoryStep()) return 0;
  // i moves on only when the entry stays. Remove shifts the next entry into position i, so
  // stepping after a removal would skip one.
  for (size_t i = 0; i < m_Logins.size();) {
    Entry& entry = *m_Logins[i];
    if (entry.Request) {
      if (entry.Request->GetState() != kHttpState_Busy && !HandleAnswer(i)) {
        Remove(i);
        continue;
      }
    } else if (entry.iTicketStatus == 1) {
      XString ticket;
      entry.iTicketStatus = ReadTicket(entry.uUserId, ticket);
      // PostLogin gives false only when it sent nothing; the user is then dropped and needs a new
      // Login.
      if (entry.iTicketStatus == 0 && !PostLogin(entry, ticket)) {
        Remove(i);
        continue;
      }
    }
    ++i;
  }
  return 0;
}

// True only if the directory was ready on entry. The step that gets the answer still gives false,
// so the logins it posts are first polled on the next Update.
bool XHttpLoginQuorla::DirectoryStep() {
  IXHttpManager* pManager = QebGetHttpManager();
  if (m_iDirectoryState >= kDirectory_Ready) return true;
  if (m_iDirectoryState == kDirectory_Retry) {
    // This call only changes the state; the new lookup goes out on the next Update.
    if (Now() > m_fRetryTime) m_iDirectoryState = kDirectory_Start;
    return false;
  }
  if (m_iDirectoryState == kDirectory_Start) {
    // Each user with a ticket joins m_Pending and sends a lookup, which replaces the one before
    // it, so a single answer serves them all. If nobody has a ticket yet, the state stays at Start
    // and the next Update tries again.
    for (std::unique_ptr<Entry>& pEntry : m_Logins) {
      XString ticket;
      pEntry->iTicketStatus = ReadTicket(pEntry->uUserId, ticket);
      pEntry->bAnswered = false;
      if (pEntry->iTicketStatus != 0) continue;
      SendDirectoryRequest(*pEntry);
      // After a failed lookup the list still holds its users, so the next round must not add them
      // twice.
      bool bListed = false;
      for (Entry* pPending : m_Pending) bListed = bListed || pPending == pEntry.get();
      if (!bListed) m_Pending.push_back(pEntry.get());
      // Only a lookup that went out is waited for.
      m_iDirectoryState = kDirectory_Waiting;
    }
    return false;
  }

  // Waiting for the directory's answer.
  if (!m_DirectoryRequest || m_DirectoryRequest->GetState() == kHttpState_Busy) return false;
  // Cleared only when the request completed with an accepted status and the answer holds a game
  // address; everything else leads to another try.
  bool bRetry = true;
  const int32_t iStatus = m_DirectoryRequest->GetStatusCode();
  if (m_DirectoryRequest->GetState() == kHttpState_Completed && iStatus >= 200 && iStatus <= 300) {
    XString gameUrl, analyticsUrl;
    if (ReadDirectoryAnswer(reinterpret_cast<const char*>(m_DirectoryRequest->GetResponseData()),
                            m_DirectoryRequest->GetResponseSize(), gameUrl, analyticsUrl)) {
      XString basePath;
      if (pManager) pManager->GetServerUrl("BasePath", &basePath);
      // The two parts are joined as they are, with no separator added.
      m_GameUrl = gameUrl;
      m_GameUrl += basePath.c_str();
      m_AnalyticsUrl = analyticsUrl;
      bRetry = false;
    }
  }
  if (bRetry) {
    m_iDirectoryState = kDirectory_Retry;
    m_fRetryTime = Now() + kRetrySeconds;
  } else {
    m_iDirectoryState = kDirectory_Ready;
    // Every waiting user logs in with the ticket current now.
    std::vector<Entry*> pending;
    // Remove searches and edits m_Pending. Emptying it first means the loop walks a list that no
    // removal can change.
    pending.swap(m_Pending);
    for (Entry* pEntry : pending) {
      XString ticket;
      pEntry->iTicketStatus = ReadTicket(pEntry->uUserId, ticket);
      // The code stays in the entry; if it is 1, the loop in Update takes over from here.
      if (pEntry->iTicketStatus != 0) continue;
      if (!PostLogin(*pEntry, ticket)) {
        // Remove wants an index, so the entry is looked up again; earlier removals may have
        // shifted it.
        for (size_t i = 0; i < m_Logins.size(); ++i)
          if (m_Logins[i].get() == pEntry) {
            Remove(i);
            break;
          }
      }
    }
  }
  // The answer was read from the request's own data, so the request is let go only now, after
  // success and failure alike.
  m_DirectoryRequest->Cancel();
  m_DirectoryRequest.Release();
  return false;
}

bool XHttpLoginQuorla::ReadDirectoryAnswer(const char* pData, uint32_t uSize, XString& gameUrl,
                                           XString& analyticsUrl) {
  Json::Value root;
  if (!XHttpLoginQuorlaDetail::ParseJson(pData, uSize, root) || !root.isObject()) return false;
  // Both are cleared first, so a missing "analytics" address gives an empty string and not an old
  // value. Only "game" is required.
  gameUrl = "";
  analyticsUrl = "";
  XHttpLoginQuorlaDetail::UrlOf(root, "analytics", analyticsUrl);
  return XHttpLoginQuorlaDetail::UrlOf(root, "game", gameUrl) && !gameUrl.IsEmpty();
}

void XHttpLoginQuorla::SendDirectoryRequest(const Entry& entry) {
  IXHttpManager* pManager = QebGetHttpManager();
  if (!pManager) return;
  XHttpRequestInfo info;
  info.UserId = entry.uUserId;
  pManager->GetServerUrl("DirectoryServiceURL", &info.Url);
  info.RequestMethod = "GET";
  XString gameId;
  pManager->GetServerUrl("DirectoryServiceGameId", &gameId);
  info.Headers->Insert("Api-Title", gameId.c_str());
  info.Headers->Insert("Api-Version", XHttpLoginApiVersion());
  // At most one lookup is kept; a newer one cancels the one before.
  if (m_DirectoryRequest) m_DirectoryRequest->Cancel();
  m_DirectoryRequest.Attach(pManager->CreateRequest(info));
}

// Decides whether a ticket or user id may be sent to this address: either the secure connection
// setting is on, or the address is this machine. The message is printed once per login object,
// however often the answer is no.
bool XHttpLoginQuorla::MayCarryCredentials(const XString& url) {
  const XHttpManager* pManager = XHttpManager::c_pTheInstance;
  const QebScript::Datum* pConfig = pManager ? pManager->GetConfig() : nullptr;
  bool bSecure = false;
  // The setting counts only when the lookup succeeds and the value is true, so a missing
  // configuration is the same as false.
  if (pConfig && QebScript::ToBool(pConfig, "?UseSecureConnection", bSecure) >= 0 && bSecure) return true;
  if (XHttpIsLoopbackUrl(url.c_str())) return true;
  if (!m_bToldInsecure) {
    m_bToldInsecure = true;
    QebPrintf("XHttpLoginQuorla: no login over plain HTTP to a host other than this machine "
              "(UseSecureConnection is false): the web service is not logged in to\n");
  }
  return false;
}

bool XHttpLoginQuorla::PostLogin(Entry& entry, const XString& ticket) {
  IXHttpManager* pManager = QebGetHttpManager();
  XHttpRequestInfo info;
  info.Url = m_GameUrl;
  info.Url += m_LoginPath.c_str();
  // Tested before the ticket is put into any request.
  if (!pManager || !MayCarryCredentials(info.Url)) return false;
  // While this mark is set, GetLoginStatus reports a bad request for every user, so a new attempt
  // has to clear it.
  m_bBadRequest = false;

  Json::Value body(Json::objectValue);
  char szId[24];
  std::snprintf(szId, sizeof(szId), "%" PRIu64, entry.uUserId);
  // Sent as text, so no digit is lost in readers that hold JSON numbers as doubles.
  body["identifier"] = szId;
  body["ticket"] = ticket.c_str();
  if (!m_Country.IsEmpty()) body["country"] = m_Country.c_str();
  // Written last, so an extra parameter with the name of a member above replaces its value.
  if (m_ExtraParams) {
    const uint32_t uCount = m_ExtraParams->GetChildCount();
    for (uint32_t i = 0; i < uCount; ++i) {
      const QebScript::Datum* pChild = m_ExtraParams->GetChild(i);
      const char* pszName = pChild->GetNameText();
      const char* pszValue = pChild->GetValueText();
      if (pszName) body[pszName] = pszValue ? pszValue : "";
    }
  }
  const std::string text = XHttpStyledJson(body);
  info.UserId = entry.uUserId;
  info.RequestMethod = "POST";
  info.Body->SetValueText(text.c_str(), static_cast<uint32_t>(text.size()));
  XHttpLoginQuorlaDetail::AddJsonHeaders(info);
  entry.bAnswered = false;
  entry.Request.Attach(pManager->CreateRequest(info));
  return true;
}

// The follow-up to a first 401: it posts only the user's id, to "user" under the game address.
// False means nothing was sent and the first request is still in the entry.
bool XHttpLoginQuorla::PostSecondRequest(Entry& entry) {
  IXHttpManager* pManager = QebGetHttpManager();
  XHttpRequestInfo info;
  info.Url = m_GameUrl;
  info.Url += "user";
  if (!pManager || !MayCarryCredentials(info.Url)) return false;
  Json::Value body(Json::objectValue);
  char szId[24];
  std::snprintf(szId, sizeof(szId), "%" PRIu64, entry.uUserId);
  body["identifier"] = szId;
  const std::string text = XHttpStyledJson(body);
  info.UserId = entry.uUserId;
  info.RequestMethod = "POST";
  info.Body->SetValueText(text.c_str(), static_cast<uint32_t>(text.size()));
  info.Headers->Insert("Content-type", "application/json");
  info.Headers->Insert("Authorization", "");
  info.Headers->Insert("Accept", "application/json");
  entry.bAnswered = false;
  // The entry still holds the answered request here, and it is cancelled before Attach puts the
  // new one in its place.
  if (entry.Request) entry.Request->Cancel();
  entry.Request.Attach(pManager->CreateRequest(info));
  return true;
}

// False only when the text does not parse. Fields that are missing or of another type leave token
// and iPlayerId as they were.
bool XHttpLoginQuorla::ReadLoginAnswer(const char* pData, uint32_t uSize, XString& token, int32_t& iPlayerId) {
  Json::Value root;
  if (!XHttpLoginQuorlaDetail::ParseJson(pData, uSize, root)) return false;
  const Json::Value* pAnswer = &root;
  // The answer may be wrapped in a "result" member or stand at the top level.
  if (root.isObject() && root.isMember("result")) pAnswer = &root["result"];
  if (!pAnswer->isObject()) return true;
  const Json::Value* pToken = XHttpLoginQuorlaDetail::MemberOf(*pAnswer, "token");
  if (pToken && pToken->isString()) {
    token = pToken->asString().c_str();
    // The token itself is never printed.
    QebPrintf("   ++++  Ticket is being set !!!! \n");
  }
  const Json::Value* pId = XHttpLoginQuorlaDetail::MemberOf(*pAnswer, "player_id");
  if (pId) {
    // The id is taken as text, boolean or integer: "42" and 42 both give 42, and text without
    // leading digits gives 0. Other types change nothing.
    if (pId->isString())
      iPlayerId = std::atoi(pId->asCString());
    else if (pId->isBool())
      iPlayerId = pId->asBool() ? 1 : 0;
    else if (pId->isInt64())
      iPlayerId = static_cast<int32_t>(pId->asInt64());
    else if (pId->isUInt64())
      iPlayerId = static_cast<int32_t>(pId->asUInt64());
  }
  return true;
}

// True keeps the entry in m_Logins, false tells Update to remove it. Except when a second request
// is sent, the finished request is released here, which ends the busy status.
bool XHttpLoginQuorla::HandleAnswer(size_t uIndex) {
  QEB_ASSERT(uIndex < m_Logins.size() && "index < m_Logins.size()");
  if (uIndex >= m_Logins.size()) return true;
  Entry& entry = *m_Logins[uIndex];
  QEB_ASSERT(entry.Request != 0 && "m_Logins[index]->m_Request != 0");
  if (!entry.Request) return true;
  entry.bAnswered = true;
  IXHttpRequest* pRequest = entry.Request.Get();
  bool bStays = false;
  const int32_t iState = pRequest->GetState();
  if (iState == kHttpState_Completed) {
    const int32_t iStatus = pRequest->GetStatusCode();
    switch (iStatus) {
      case 200:
        QebPrintf("++++++  XHttpLoginQuorla : User  %lu successfully logged in to the server\n ",
                  static_cast<unsigned long>(static_cast<uint32_t>(entry.uUserId)));
        [[fallthrough]];
      case 201:
        ReadLoginAnswer(reinterpret_cast<const char*>(pRequest->GetResponseData()), pRequest->GetResponseSize(),
                        entry.Token, entry.iPlayerId);
        bStays = true;
        break;
      case 401:
        // One second request per entry. It returns directly because the clean-up below would use
        // the old pRequest and release the new request. On a later 401 the manager is asked to
        // refresh the ticket and the entry is dropped, so the user has to call Login again.
        if (!entry.bRetried) {
          entry.bRetried = true;
          // The first request's answer is done with; the second takes its place.
          return PostSecondRequest(entry);
        }
        if (IXHttpManager* pManager = QebGetHttpManager())
          pManager->RefreshAuthTicket(static_cast<uint32_t>(entry.uUserId), static_cast<uint32_t>(entry.uUserId >> 32));
        break;
      case 400:
        // Marked twice: for the whole object, until the next PostLogin, and on the entry. It then
        // goes on as a refusal, which keeps the entry.
        m_bBadRequest = true;
        entry.iErrorStatus = kLoginStatus_BadRequest;
        [[fallthrough]];
      case 403:
        // The mark stays with the entry, so Login and GetLoginStatus read it.
        entry.bForbidden = true;
        bStays = true;
        break;
      // Other statuses, like a failed request, leave bStays false: the entry goes, and a later
      // Login starts afresh.
      default:
        break;
    }
  } else if (iState != kHttpState_Failed) {
    QEB_ASSERT(0 && "Unhandled login result");
  }
  pRequest->Cancel();
  entry.Request.Release();
  return bStays;
}

// The pointer must leave m_Pending before the erase destroys the entry. Entries after uIndex move
// down by one, so callers must not step past that position.
void XHttpLoginQuorla::Remove(size_t uIndex) {
  Entry* pEntry = m_Logins[uIndex].get();
  if (pEntry->Request) pEntry->Request->Cancel();
  for (size_t i = 0; i < m_Pending.size(); ++i)
    if (m_Pending[i] == pEntry) {
      m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  m_Logins.erase(m_Logins.begin() + static_cast<std::ptrdiff_t>(uIndex));
}

// The order of the tests is the meaning. After a 403 the request is gone, the ticket status is 0
// and bAnswered is set, so only bForbidden tells the refusal from a login; after a 200 the same
// path ends at LoggedIn.
int32_t XHttpLoginQuorla::GetLoginStatus(uint32_t uUserIdLow, uint32_t uUserIdHigh) {
  if (m_bBadRequest) return kLoginStatus_BadRequest;
  const Entry* pEntry = Find(XHttpLoginQuorlaDetail::UserId(uUserIdLow, uUserIdHigh));
  if (m_iDirectoryState != kDirectory_Ready || !pEntry) return kLoginStatus_NotReady;
  if (pEntry->Request) return kLoginStatus_Busy;
  if (pEntry->iTicketStatus != 0) return pEntry->iTicketStatus;
  if (!pEntry->bAnswered) return kLoginStatus_NotReady;
  if (!pEntry->bForbidden) return kLoginStatus_LoggedIn;
  // The entry's own code is reported only if it lies in the range of error codes; a 403 sets none
  // itself.
  if (pEntry->iErrorStatus >= kLoginStatus_OffLine && pEntry->iErrorStatus <= kLoginStatus_BadRequest)
    return pEntry->iErrorStatus;
  return kLoginStatus_NotReady;
}

// Builds the HTTP Basic credential, the Base64 form of "id:token", so id 7 with token abc encodes
// "7:abc". The text is stored in the entry and rebuilt on each call, so the pointer holds only
// until the next call for that user or the entry's removal. Null without an entry or a token.
const char* XHttpLoginQuorla::GetBasicAuth(uint32_t uUserIdLow, uint32_t uUserIdHigh) {
  Entry* pEntry = Find(XHttpLoginQuorlaDetail::UserId(uUserIdLow, uUserIdHigh));
  if (!pEntry || pEntry->Token.IsEmpty()) return nullptr;
  // 20 digits, the colon and the terminator need 22 bytes.
  char szId[24];
  std::snprintf(szId, sizeof(szId), "%" PRIu64 ":", pEntry->uUserId);
  std::string text = szId;
  text += pEntry->Token.c_str();
  // The credential is the token's: it is never printed.
  pEntry->BasicAuth = QebBase64Encode(text).c_str();
  return pEntry->BasicAuth.c_str();
}

int32_t XHttpLoginQuorla::GetPlayerId(uint32_t uUserIdLow, uint32_t uUserIdHigh) {
  const Entry* pEntry = Find(XHttpLoginQuorlaDetail::UserId(uUserIdLow, uUserIdHigh));
  return pEntry ? pEntry->iPlayerId : 0;
}

// Null means an unknown user, while a known user without a token gets an empty string. The pointer
// lives no longer than the entry.
const char* XHttpLoginQuorla::GetToken(uint32_t uUserIdLow, uint32_t uUserIdHigh) {
  const Entry* pEntry = Find(XHttpLoginQuorlaDetail::UserId(uUserIdLow, uUserIdHigh));
  return pEntry ? pEntry->Token.c_str() : nullptr;
}
