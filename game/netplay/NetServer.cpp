/*
 * Turns a call that is repeated every tick into an HTTP exchange lasting many ticks, with a fixed
 * table of slots holding the state in between. Request fills the path, hashes it and looks for a
 * held slot with that key; without one, Send claims a free slot, otherwise PollRequest reads the
 * running request and Reauthorise handles a 401. Send and Reauthorise both go through Dispatch,
 * which builds one attempt. LogicalUpdate moves no request: it finds a gamer and starts its login,
 * and Send sends nothing until the login of the given key is ready.
 */
#include "game/netplay/NetServer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/app/GameApp.h"
#include "game/input/UserMan.h"
#include "game/saves/SaveData.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/DatumJson.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xnet/XHttpLoginQuorla.h"
#include "qeb/xnet/XHttpManager.h"

static const QebClassInfo s_NetServerInfo = {
    "NetServer", 0, sizeof(NetServer), &CLSID_NetServer, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass NetServer::c_class(&s_NetServerInfo, &Service::c_class, &QebCreateTracked<NetServer>,
                                 kCategoryService, nullptr);

namespace {

// Reporting does not end the caller: each one goes on to return a result code or to run without
// the missing object.
void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("NetServer", iLine, pszExpression); }

// The engine's HTTP manager when the program made one (none is made here).
XHttpManager* HttpManager() { return XHttpManager::c_pTheInstance; }

// The login interface takes a 64-bit id as two 32-bit halves: 0x0000000500000007 gives 7 from Low
// and 5 from High.
uint32_t Low(uint64_t uKey) { return static_cast<uint32_t>(uKey); }
uint32_t High(uint64_t uKey) { return static_cast<uint32_t>(uKey >> 32); }


}  // namespace

NetServer::NetServer() : NetSingleService("NetServer", nullptr) { Initialise(); }

NetServer::~NetServer() {
  for (Slot& slot : m_Slots)
    if (slot.Request) slot.Request->Cancel();
  m_ServerConfig.Release();
}

float NetServer::Now() { return c_pfnClock ? c_pfnClock() : QebGetTimeSeconds(); }

// The delay counts from the moment of sending, not from the failure: sent at 100 s with a delay of
// 30 s, a retry is due once the clock reads more than 130 s.
bool NetServer::RequestSlot::IsRetryDue() const {
  if (bFree || iStatus == kResult_Done) return true;
  const float fDue = fStartTime + fBackOff;
  return Now() > fDue;
}

void NetServer::Initialise() {
  // Without the configuration the service still runs, but FillPath then finds no template and
  // every Request ends as not possible.
  m_ServerConfig = QebScript::Datum::Load("scripts:/ServerDataConfig.txt");
  if (!m_ServerConfig) Report(__LINE__, "m_ServerConfig");
  if (XHttpManager* pManager = HttpManager()) {
    pManager->SetFlag(m_bDevServer ? 1 : 0);
    // The login's configuration is the development one with "/DEVSERVER".
    pManager->SetDevFlag(m_bDevServer ? 1 : 0);
    if (IXHttpLogin* pLogin = FindLogin()) {
      pLogin->SetDevFlag(m_bDevServer ? 1 : 0);
      char szBuild[16];
      // snprintf bounds the text to the buffer, so at most 15 characters and the terminator are
      // written.
      std::snprintf(szBuild, sizeof(szBuild), "%lu", static_cast<unsigned long>(GameApp::kBuildNumber));
      pLogin->SetApiVersion(szBuild);
      pLogin->Release();
    }
  }
  FreeSlots();
  m_bLoginStarted = false;
}

// Cancels before releasing, so a running request is told to stop before its slot lets go of it.
// Info, Body and the two login counters keep their old values here, because Send sets them again
// before a slot is reused.
void NetServer::FreeSlots() {
  for (Slot& slot : m_Slots) {
    if (slot.Request) slot.Request->Cancel();
    slot.Request.Release();
    slot.iStatus = 0;
    slot.bFree = true;
    slot.bReauthorising = false;
    slot.fBackOff = 0.0f;
    slot.fStartTime = 0.0f;
    slot.uKey = 0;
  }
}

// With the unique id back at 0, the next LogicalUpdate takes the primary gamer again unless a
// login state is fixed. The fixed state, the fixed address and the "logged in" log flag are kept,
// so that log line does not come a second time.
void NetServer::Reset() {
  m_uUniqueId = 0;
  m_uGamerCode = 0;
  FreeSlots();
  m_bLoginStarted = false;
}

// Null without an HTTP manager. A login that is returned must be released by the caller, on each
// of its return paths.
IXHttpLogin* NetServer::FindLogin() {
  XHttpManager* pManager = HttpManager();
  return pManager ? pManager->GetLogin(CLSID_XHttpLoginQuorla) : nullptr;
}

XString NetServer::DisplayName(uint64_t uKey) {
  const Sibling sibling = UserMan::FindSiblingByGamerCode(uKey);
  if (!sibling.GetGamer().IsValid()) return XString("");
  return XString(static_cast<const char*>(sibling.GetGamer().GetName()));
}

// Does nothing when there is no login. SetGamer sets m_bLoginStarted before it calls this, so that
// flag tells that a gamer was set, not that a login is under way.
void NetServer::StartLogin(uint64_t uKey) const {
  IXHttpLogin* pLogin = FindLogin();
  if (!pLogin) return;
  pLogin->Login(Low(uKey), High(uKey), DisplayName(uKey).c_str());
  pLogin->Release();
}

void NetServer::SetGamer(uint64_t uUniqueId, uint64_t uGamerCode) {
  m_uUniqueId = uUniqueId;
  m_uGamerCode = uGamerCode;
  m_bLoginStarted = true;
  StartLogin(uUniqueId);
}

// Runs each tick while the unique id is 0. SetGamer stores a nonzero id, which is what ends the
// search.
void NetServer::TakePrimaryGamer() {
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  if (!UserMan::IsPeepActive(uPeep)) return;
  const QebPlatform::Gamer gamer = UserMan::GetPeepSibling(uPeep).GetGamer();
  // A gamer without a web identity (unique id 0) has nothing to log in
  // with: asking again every tick would only be refused every tick.
  if (!gamer.IsValid() || gamer.GetUniqueId() == 0 || !SaveData::HasGamer(gamer.GetCode())) return;
  SetGamer(gamer.GetUniqueId(), gamer.GetCode());
}

int32_t NetServer::GetLoginState() const {
  // A fixed state wins over everything, even without a gamer; any negative value lets the real
  // login answer.
  if (m_iFixedLoginState >= 0) return m_iFixedLoginState;
  if (m_uUniqueId == 0) return kLoginState_NoClient;
  IXHttpLogin* pLogin = FindLogin();
  if (!pLogin) return kLoginState_NoClient;
  const int32_t iState = pLogin->GetLoginStatus(Low(m_uUniqueId), High(m_uUniqueId));
  pLogin->Release();
  return iState;
}

std::string NetServer::GetServerAddress() const {
  if (!m_strFixedAddress.empty()) return m_strFixedAddress;
  IXHttpLogin* pLogin = FindLogin();
  if (!pLogin) return {};
  // The address is copied into a string of its own before the login is released.
  std::string address = pLogin->GetGameUrl() ? pLogin->GetGameUrl() : "";
  pLogin->Release();
  return address;
}

float NetServer::LogicalUpdate(float fTime) {
  // Until a gamer is set, the primary user's gamer is taken as soon as the
  // saves know it, and its login starts; requests move on when their
  // callers poll them. The log says once a run when the login is ready.
  if (m_uUniqueId == 0 && m_iFixedLoginState < 0) TakePrimaryGamer();
  if (!m_bToldLoggedIn && m_uUniqueId != 0 && m_iFixedLoginState < 0 && GetLoginState() == kLoginState_LoggedIn) {
    m_bToldLoggedIn = true;
    NetLogLine("NetServer: logged in to the web service");
  }
  return NetIdleService::LogicalUpdate(fTime);
}

// Multiplies by 33 and XORs in each byte, wrapping at 32 bits; a null text adds nothing. For "A"
// and a null path: 5381 * 33 = 177573, and XOR with 65 gives 177636.
uint32_t NetServer::RequestKey(const char* pszDataName, const char* pszPath) {
  uint32_t uKey = 5381;
  for (const char* psz : {pszDataName, pszPath})
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(psz); p && *p; ++p) uKey = (uKey * 33) ^ *p;
  return uKey;
}

int32_t NetServer::RequestWithPairs(uint64_t uKey, const char* pszDataName, const char* pszFind1,
                                    const char* pszReplace1, const char* pszFind2, const char* pszReplace2,
                                    QebScript::Datum* pBody, const char* pszMethod, QebScript::Datum* pResponse) {
  // The tree is made even when no pair is given, because Request refuses a null find-replace tree
  // but accepts an empty one.
  QebPtr<QebScript::Datum> pPairs = new QebScript::Datum;
  if (pszFind1 && pszReplace1) pPairs->Insert(pszFind1, pszReplace1);
  if (pszFind2 && pszReplace2) pPairs->Insert(pszFind2, pszReplace2);
  return Request(uKey, pszDataName, pPairs.Get(), pBody, pszMethod, pResponse);
}

int32_t NetServer::RequestById(uint64_t uKey, const char* pszDataName, const char* pszId, QebScript::Datum* pBody,
                               const char* pszMethod, QebScript::Datum* pResponse) {
  // A null id also passes a null token, so RequestWithPairs leaves the pair out and the path keeps
  // its token as written.
  return RequestWithPairs(uKey, pszDataName, pszId ? "<id>" : nullptr, pszId, nullptr, nullptr, pBody, pszMethod,
                          pResponse);
}

bool NetServer::FillPath(const QebScript::Datum* pConfig, const char* pszDataName,
                         const QebScript::Datum* pFindReplace, XString& path) {
  const QebScript::Datum* pTemplate = pConfig && pszDataName ? pConfig->FindChild(pszDataName) : nullptr;
  if (!pTemplate) return false;
  // Emptied first, so that text from an earlier use of the string cannot stay in front of or in
  // place of the template.
  path = "";
  QebScript::ToString(pTemplate, "?RequestPath", path);
  const uint32_t uPairs = pFindReplace ? pFindReplace->GetChildCount() : 0;
  for (uint32_t i = 0; i < uPairs; ++i) {
    const QebScript::Datum* pPair = pFindReplace->GetChild(i);
    const char* pszFind = pPair->GetNameText();
    // Pairs work on the result of the pairs before them: with X to Y and then Y to Z, a path "/X"
    // ends as "/Z". An empty token is skipped and a null value removes the token.
    if (pszFind && *pszFind) path.Replace(pszFind, pPair->GetValueText() ? pPair->GetValueText() : "");
  }
  return true;
}

// One step of the exchange per call, so the caller repeats it with the same data name and tokens
// while it gets kResult_Pending. A changed token gives another key and so starts another request.
// The body is taken when a request is sent, for a retry from the call that triggers it; polls in
// between do not look at it.
int32_t NetServer::Request(uint64_t uKey, const char* pszDataName, QebScript::Datum* pFindReplace,
                           QebScript::Datum* pBody, const char* pszMethod, QebScript::Datum* pResponse) {
  if (!pszDataName) {
    Report(__LINE__, "DataName");
    return kResult_NotPossible;
  }
  if (!pFindReplace) {
    Report(__LINE__, "FindReplace");
    return kResult_NotPossible;
  }
  // The caller's trees live through the call.
  QebPtr<QebScript::Datum> pKeepPairs(pFindReplace), pKeepBody(pBody), pKeepResponse(pResponse);
  XString path;
  if (!FillPath(m_ServerConfig.Get(), pszDataName, pFindReplace, path)) {
    Report(__LINE__, "pTemplate && \"NetServer message doesn't exist in ServerDataConfig\"");
    return kResult_NotPossible;
  }
  const uint32_t uRequestKey = RequestKey(pszDataName, path.c_str());

  // Held slots are searched first, so a repeated call finds its own request. The bFree test is
  // needed as well as the key, since a free slot's key of 0 is also a possible hash.
  int32_t iIndex = -1;
  for (int32_t i = 0; i < kMaxRequests && iIndex < 0; ++i)
    if (m_Slots[i].uKey == uRequestKey && !m_Slots[i].bFree) iIndex = i;
  if (iIndex < 0) {
    for (int32_t i = 0; i < kMaxRequests && iIndex < 0; ++i)
      if (m_Slots[i].bFree) iIndex = i;
    // With all 20 slots held the call is turned away without an assert, and nothing about it is
    // remembered.
    if (iIndex < 0) return kResult_NotPossible;
    return Send(m_Slots[iIndex], uKey, uRequestKey, path, pBody, pszMethod);
  }

  Slot& slot = m_Slots[iIndex];
  if (slot.iStatus == kResult_Failed) {
    if (!slot.IsRetryDue()) return kResult_NotPossible;
    // A first failure has a delay of 0, so its retry is due as soon as the clock has passed the
    // send time. That retry sets 30 s, and later ones 60, 120, 240, 480, 960 and 1920 s; the next
    // doubling, 3840, is cut to 3600.
    slot.fBackOff = slot.fBackOff < 0.1f ? kFirstBackOff : std::min(slot.fBackOff * 2.0f, kLongestBackOff);
    // Send sets the slot's delay to 0, so the new value is kept aside and written back after it.
    // Without this the delay would never grow.
    const float fBackOff = slot.fBackOff;
    const int32_t iResult = Send(slot, uKey, uRequestKey, path, pBody, pszMethod);
    slot.fBackOff = fBackOff;
    return iResult;
  }

  slot.iStatus = PollRequest(iIndex);
  int32_t iResult = slot.iStatus;
  // The 2 is an internal code for a 401 and never reaches the caller: Reauthorise turns it into
  // pending or failed.
  if (iResult == 2) iResult = Reauthorise(uKey, iIndex);
  if (iResult == kResult_Pending) return kResult_Pending;

  // The answer is read before the request is released below. This also happens for an error
  // status, so the caller's tree can receive the JSON of a failed answer.
  if (pResponse && slot.Request) {
    const uint32_t uSize = slot.Request->GetResponseSize();
    const char* pData = reinterpret_cast<const char*>(slot.Request->GetResponseData());
    if (pData && uSize > 0) QebScript::FromJsonText(pResponse, nullptr, pData, uSize);
  }
  if (slot.Request) slot.Request->Cancel();
  slot.Request.Release();
  if (iResult == kResult_Failed || iResult == kResult_NotPossible) {
    // A failed slot stays held with its key, send time and delay, so the next identical call finds
    // it and waits for the retry instead of sending at once from a new slot.
    slot.bFree = false;
  } else {
    slot.bFree = true;
    slot.bReauthorising = false;
    slot.uKey = 0;
    slot.fStartTime = 0.0f;
    slot.fBackOff = 0.0f;
  }
  return iResult;
}

// Checks everything before it touches the slot. While the base URL is empty or the login is busy
// it returns pending with a new slot still free, and the caller's next poll tries again.
int32_t NetServer::Send(Slot& slot, uint64_t uKey, uint32_t uRequestKey, const XString& path,
                        QebScript::Datum* pBody, const char* pszMethod) {
  XHttpManager* pManager = HttpManager();
  if (!pManager) {
    Report(__LINE__, "pHttpMan && \"Http manager doesn't exist\"");
    return kResult_NotPossible;
  }
  IXHttpLogin* pLogin = FindLogin();
  if (!pLogin) {
    Report(__LINE__, "Login && \"Login manager doesn't exist\"");
    return kResult_NotPossible;
  }
  const XString base = pLogin->GetGameUrl() ? pLogin->GetGameUrl() : "";
  const int32_t iState = pLogin->GetLoginStatus(Low(uKey), High(uKey));
  if (base.IsEmpty() || iState == kLoginState_Busy) {
    pLogin->Release();
    return kResult_Pending;
  }
  if (iState != kLoginState_LoggedIn) {
    pLogin->Release();
    return kResult_NotPossible;
  }

  // A fresh record drops the flags and trees of the request that used the slot before.
  slot.Info = XHttpRequestInfo();
  slot.Info.UserId = uKey;
  slot.Info.Url = base;
  slot.Info.Url += path.c_str();
  slot.Info.RequestMethod = pszMethod ? pszMethod : "GET";
  slot.Body = pBody;
  if (pBody) slot.Info.Flags = kHttpFlag_JsonBody;

  slot.uKey = uRequestKey;
  // Each send gets a new allowance of login renewals and login retries; a resend after a 401 goes
  // through Dispatch and keeps counting on the old one.
  slot.iFreshLogins = 0;
  slot.iLoginRetries = 0;
  slot.bReauthorising = false;
  slot.bFree = false;
  slot.iStatus = kResult_Pending;
  slot.fStartTime = Now();
  slot.fBackOff = 0.0f;
  // Dispatch releases the old request without cancelling it, so that has to be done first.
  if (slot.Request) slot.Request->Cancel();
  Dispatch(slot, pLogin->GetToken(Low(uKey), High(uKey)));
  pLogin->Release();
  return kResult_Pending;
}

void NetServer::Dispatch(Slot& slot, const char* pszToken) {
  // The HTTP layer writes into the trees of the requests it sends (the
  // body's JSON text, its own headers), so each send takes new ones.
  slot.Info.Headers = new QebScript::Datum;
  slot.Info.Headers->SetName("Extra headers");
  XString bearer;
  bearer.Format("Bearer {%s}", pszToken ? pszToken : "");
  slot.Info.Headers->Insert("Authorization", bearer.c_str());
  slot.Info.Headers->Insert("Content-type", "application/json");
  if (slot.Body) {
    slot.Info.Body = slot.Body->Clone(true);
  } else {
    slot.Info.Body = new QebScript::Datum;
    slot.Info.Body->SetName("Body data");
  }
  XHttpManager* pManager = HttpManager();
  slot.Request.Release();
  // Without a manager the slot is left with no request, which PollRequest then reports as not
  // possible.
  if (pManager) slot.Request.Attach(pManager->CreateRequest(slot.Info));
}

// Reads the state without changing the slot. A finished request with status 204 is done, 404 is
// failed and 401 gives 2; one that ended in any state other than completed is not possible.
int32_t NetServer::PollRequest(int32_t iIndex) {
  if (iIndex < 0 || iIndex >= kMaxRequests) {
    Report(__LINE__, "( Index >= 0 ) && ( Index < kMaxRequests )");
    return kResult_NotPossible;
  }
  IXHttpRequest* pRequest = m_Slots[iIndex].Request.Get();
  if (!pRequest) return kResult_NotPossible;
  const int32_t iState = pRequest->GetState();
  if (iState == kHttpState_Busy) return kResult_Pending;
  if (iState != kHttpState_Completed) return kResult_NotPossible;
  const int32_t iStatus = pRequest->GetStatusCode();
  if (iStatus == 401) return 2;
  return iStatus >= 200 && iStatus <= 299 ? kResult_Done : kResult_Failed;
}

// Works in steps over several polls. The first 401 starts a login and returns pending; the
// finished request stays in the slot, so the next poll sees the same 401 and comes back here to
// check the login. Once logged in, the request is sent again with the new token.
int32_t NetServer::Reauthorise(uint64_t uKey, int32_t iIndex) {
  Slot& slot = m_Slots[iIndex];
  if (!slot.bReauthorising) {
    // Two renewals are allowed for each Send; a third 401 ends as failed.
    if (slot.iFreshLogins >= 2) return kResult_Failed;
    ++slot.iFreshLogins;
    StartLogin(uKey);
    slot.bReauthorising = true;
    return kResult_Pending;
  }
  IXHttpLogin* pLogin = FindLogin();
  const int32_t iState = pLogin ? pLogin->GetLoginStatus(Low(uKey), High(uKey)) : kLoginState_NoClient;
  int32_t iResult = kResult_Pending;
  if (iState == kLoginState_LoggedIn) {
    slot.bReauthorising = false;
    if (slot.Request) slot.Request->Cancel();
    Dispatch(slot, pLogin->GetToken(Low(uKey), High(uKey)));
  } else if (iState != kLoginState_Busy) {
    // A login that is neither ready nor busy is started again up to three times. The count is
    // shared by both renewals, as it is set back in Send and not here.
    if (slot.iLoginRetries >= 3) {
      iResult = kResult_Failed;
    } else {
      ++slot.iLoginRetries;
      if (pLogin) pLogin->Login(Low(uKey), High(uKey), DisplayName(uKey).c_str());
    }
  }
  if (pLogin) pLogin->Release();
  return iResult;
}
