// The game's client of the maker's web service. Every game-side web call
// (news, the remote configuration, statistics, the player profile) goes
// through Request: the caller names a request of "ServerDataConfig.txt" by
// its data name, gives the values of the path's tokens, and polls the same
// call every tick until the result is final. The path joins the service's
// base URL (the login's game URL), the request carries the bearer token of
// the logged-in gamer, and its JSON answer is read into the caller's tree.
// A 401 answer renews the login and sends the same request again; a failed
// request is sent again after a back-off of 30 s doubling to an hour.
//
// At most kMaxRequests requests are tracked at once; identical calls (same
// data name and filled path) share a slot. An engine service with one
// instance; it runs on the logic tick and takes no lock.
#pragma once

#include <cstdint>
#include <string>

#include "game/netplay/NetIdleService.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/IXHttpManager.h"
#include "qeb/xnet/XHttpRequestInfo.h"

inline constexpr GUID CLSID_NetServer = {
    0x568CEC2B, 0x740A, 0x4798, {0x96, 0xF1, 0x81, 0x34, 0x81, 0x85, 0x4F, 0x8A}};

class NetServer : public NetSingleService<NetServer> {
  QEB_DECLARE_CLASS_RECORD(NetServer, XServiceClass)

 public:
  NetServer();
  ~NetServer() override;

  // Results of a request.
  static constexpr int32_t kResult_Pending = 1;
  static constexpr int32_t kResult_Done = 0;
  static constexpr int32_t kResult_Failed = -1;
  static constexpr int32_t kResult_NotPossible = -2;
  static constexpr int32_t kMaxRequests = 20;
  static constexpr float kFirstBackOff = 30.0f;
  static constexpr float kLongestBackOff = 3600.0f;

  // Login states (those of the web-service login; 3 without a gamer, an
  // HTTP manager or a login).
  static constexpr int32_t kLoginState_SignedIn = 0;
  static constexpr int32_t kLoginState_Busy = 1;
  static constexpr int32_t kLoginState_NoClient = 3;
  static constexpr int32_t kLoginState_LoggedIn = 4;
  static constexpr int32_t kLoginState_Unreachable = 5;

  // The development endpoints ("/DEVSERVER"): one flag for the process,
  // which a client reads when it configures itself (at its construction).
  static void SetDevServer(bool bDevServer) { c_bDevServer = bDevServer; }
  static bool IsDevServerSet() { return c_bDevServer; }
  bool IsDevServer() const { return m_bDevServer; }

  // A web request: the gamer key (the unique id), the data name, the
  // find-replace tree (child name: token, value: its text), the body (sent
  // as JSON; may be null), the method and the tree that receives the
  // answer (may be null). One of the kResult codes.
  int32_t Request(uint64_t uKey, const char* pszDataName, QebScript::Datum* pFindReplace, QebScript::Datum* pBody,
                  const char* pszMethod, QebScript::Datum* pResponse);
  // Request with up to two token pairs (a pair is used when both texts are
  // given).
  int32_t RequestWithPairs(uint64_t uKey, const char* pszDataName, const char* pszFind1, const char* pszReplace1,
                           const char* pszFind2, const char* pszReplace2, QebScript::Datum* pBody,
                           const char* pszMethod, QebScript::Datum* pResponse);
  // Request with the token "<id>" (none when the id is null).
  int32_t RequestById(uint64_t uKey, const char* pszDataName, const char* pszId, QebScript::Datum* pBody,
                      const char* pszMethod, QebScript::Datum* pResponse);
  // A request without tokens or body, for the profile's callers.
  int32_t SendRequest(const char* pszName, const char* pszMethod, const char* /*pszBody*/, uint64_t uUniqueId,
                      QebScript::Datum* pReply) {
    return RequestWithPairs(uUniqueId, pszName, nullptr, nullptr, nullptr, nullptr, nullptr, pszMethod, pReply);
  }

  // The web-service user: the login starts for a gamer (its gamer code and
  // unique id).
  void StartLogin(uint64_t uGamerCode, uint64_t uUniqueId) { SetGamer(uUniqueId, uGamerCode); }
  void SetGamer(uint64_t uUniqueId, uint64_t uGamerCode);
  bool IsLoginStarted() const { return m_bLoginStarted; }
  uint64_t GetGamerCode() const { return m_uGamerCode; }
  uint64_t GetUniqueId() const { return m_uUniqueId; }
  // The login state of the service's gamer. A caller that stands in for
  // the web service (a test) may fix it with SetLoginState (-1 lets the
  // login answer again).
  int32_t GetLoginState() const;
  int32_t GetLoginState(uint64_t /*uUser*/) const { return GetLoginState(); }
  void SetLoginState(int32_t iState) { m_iFixedLoginState = iState; }
  // The service's base URL ("" until the login knows it), or the address a
  // stand-in gave with SetServerAddress.
  std::string GetServerAddress() const;
  void SetServerAddress(const char* pszAddress) { m_strFixedAddress = pszAddress != nullptr ? pszAddress : ""; }
  // Forgets the gamer and frees every slot.
  void Reset();

  float LogicalUpdate(float fTime) override;

  // The path of a request of the configuration: its "RequestPath" with
  // every token of the find-replace tree replaced, in order; false when the
  // configuration has no request of that name.
  static bool FillPath(const QebScript::Datum* pConfig, const char* pszDataName,
                       const QebScript::Datum* pFindReplace, XString& path);
  // The slot key of a data name and its filled path.
  static uint32_t RequestKey(const char* pszDataName, const char* pszPath);
  // The back-off clock (QebGetTimeSeconds unless a test gives its own;
  // null goes back to it).
  using Clock = float (*)();
  static void SetClock(Clock pfnClock) { c_pfnClock = pfnClock; }
  // Test view of a slot.
  int32_t GetSlotStatus(int32_t iIndex) const { return m_Slots[iIndex].iStatus; }
  uint32_t GetSlotKey(int32_t iIndex) const { return m_Slots[iIndex].uKey; }
  bool IsSlotFree(int32_t iIndex) const { return m_Slots[iIndex].bFree; }
  float GetSlotBackOff(int32_t iIndex) const { return m_Slots[iIndex].fBackOff; }
  QebScript::Datum* GetServerConfig() const { return m_ServerConfig.Get(); }

 public:
  // One request slot. A request that ended with an error status is sent
  // again only once its retry is due.
  struct RequestSlot {
    // Free, or ended well: due. Else due once the clock is past the start
    // time plus the retry delay.
    bool IsRetryDue() const;

    QebPtr<IXHttpRequest> Request;
    XHttpRequestInfo Info;
    QebPtr<QebScript::Datum> Body;  // the caller's body, copied afresh for each send
    int32_t iFreshLogins = 0;
    uint32_t uKey = 0;
    int32_t iLoginRetries = 0;
    float fStartTime = 0.0f;
    int32_t iStatus = 0;
    float fBackOff = 0.0f;  // the retry delay
    bool bReauthorising = false;
    bool bFree = true;
  };
  using Slot = RequestSlot;

 private:

  void Initialise();
  void FreeSlots();
  int32_t PollRequest(int32_t iIndex);
  // Sends the slot's request with fresh headers carrying the token.
  static void Dispatch(Slot& slot, const char* pszToken);
  int32_t Reauthorise(uint64_t uKey, int32_t iIndex);
  int32_t Send(Slot& slot, uint64_t uKey, uint32_t uRequestKey, const XString& path, QebScript::Datum* pBody,
               const char* pszMethod);
  void StartLogin(uint64_t uKey) const;
  // The primary user's gamer once it is active and the saves know it.
  void TakePrimaryGamer();
  static IXHttpLogin* FindLogin();
  static XString DisplayName(uint64_t uKey);
  static float Now();

  uint64_t m_uUniqueId = 0;
  uint64_t m_uGamerCode = 0;
  Slot m_Slots[kMaxRequests];
  QebPtr<QebScript::Datum> m_ServerConfig;
  bool m_bLoginStarted = false;
  bool m_bDevServer = c_bDevServer;
  int32_t m_iFixedLoginState = -1;
  bool m_bToldLoggedIn = false;
  std::string m_strFixedAddress;
  static inline bool c_bDevServer = false;
  static inline Clock c_pfnClock = nullptr;
};
