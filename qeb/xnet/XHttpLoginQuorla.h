// The login to the maker's web service: for each local store user, the
// session token and player id that the service hands out in exchange for
// the store's authentication ticket.
//
// The first update asks the directory service (the "Servers" entries
// "DirectoryServiceURL" and "DirectoryServiceGameId") where the game's
// service ("game") and the analytics service ("analytics") live; after that
// one login request a user goes to the game URL (with the configuration's
// "BasePath" and the login's "AuthUrl"). The directory is asked once a run;
// a failed lookup is tried again 30 s later.
//
// Tokens, tickets and credentials are never printed or logged. When the
// HTTP manager's "UseSecureConnection" is false, a ticket goes only to a
// loopback host; any other game URL is refused with one log line.
//
// The one instance is created by the HTTP manager's GetLogin and updated by
// the manager every frame, on the manager's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xnet/IXHttpManager.h"

inline constexpr GUID CLSID_XHttpLoginQuorla = {
    0x96F40C9B, 0x8F32, 0x4232, {0x9F, 0x16, 0xFD, 0x42, 0x64, 0x2E, 0x47, 0x2A}};

// Login states of GetLoginStatus.
enum XHttpLoginStatus : int32_t {
  kLoginStatus_Busy = 1,
  kLoginStatus_NoTicket = 2,
  kLoginStatus_LoggedIn = 4,
  kLoginStatus_NotReady = 5,
  kLoginStatus_OffLine = 6,
  kLoginStatus_SignedOut = 7,
  kLoginStatus_NoOnlineAccount = 8,
  kLoginStatus_PatchNeeded = 9,
  kLoginStatus_Restricted = 10,
  kLoginStatus_BadRequest = 11,
};

class XHttpLoginQuorla : public QebObject<IXHttpLogin, QEB::OnHeap>, public QebSingleton<XHttpLoginQuorla> {
  QEB_DECLARE_SINGLETON_CLASS(XHttpLoginQuorla)
  QEB_BEGIN_INTERFACE_MAP(XHttpLoginQuorla)
  QEB_INTERFACE_ENTRY(IID_IXHttpLogin, IXHttpLogin)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXHttpLogin)
  QEB_END_INTERFACE_MAP()

 public:
  // Directory states.
  static constexpr int32_t kDirectory_Start = 0;
  static constexpr int32_t kDirectory_Waiting = 1;
  static constexpr int32_t kDirectory_Retry = 2;
  static constexpr int32_t kDirectory_Ready = 3;
  static constexpr float kRetrySeconds = 30.0f;

  XHttpLoginQuorla();
  ~XHttpLoginQuorla() override;

  HRESULT Initialise(QebScript::Datum* pConfig) override;
  HRESULT Shutdown() override;
  HRESULT Update(int32_t iElapsedMs) override;
  const char* GetName() override;
  HRESULT SetCountry(const char* pszCountry) override;
  HRESULT SetExtraParams(QebScript::Datum* pParams) override;
  HRESULT Login(uint32_t uUserIdLow, uint32_t uUserIdHigh, const char* pszName) override;
  HRESULT Reserved() override { return 0; }
  int32_t GetLoginStatus(uint32_t uUserIdLow, uint32_t uUserIdHigh) override;
  const char* GetBasicAuth(uint32_t uUserIdLow, uint32_t uUserIdHigh) override;
  int32_t GetPlayerId(uint32_t uUserIdLow, uint32_t uUserIdHigh) override;
  const char* GetToken(uint32_t uUserIdLow, uint32_t uUserIdHigh) override;
  HRESULT SetDevFlag(uint8_t uFlag) override;
  HRESULT SetApiVersion(const char* pszVersion) override;
  const char* GetGameUrl() override { return m_GameUrl.c_str(); }
  const char* GetAnalyticsUrl() override { return m_AnalyticsUrl.c_str(); }

  int32_t GetDirectoryState() const { return m_iDirectoryState; }
  uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_Logins.size()); }
  // The clock of the directory's retries (QebGetTimeSeconds unless a test
  // gives its own; null goes back to it).
  using Clock = float (*)();
  static void SetClock(Clock pfnClock);

  // The directory answer's game and analytics URLs (the game URL without
  // "BasePath"); false when the text is no JSON object or has no game URL.
  static bool ReadDirectoryAnswer(const char* pData, uint32_t uSize, XString& gameUrl, XString& analyticsUrl);
  // The login answer's token (unchanged when absent) and player id
  // (unchanged when absent or a real number); false when the text does not
  // parse.
  static bool ReadLoginAnswer(const char* pData, uint32_t uSize, XString& token, int32_t& iPlayerId);

 private:
  struct Entry {
    uint64_t uUserId = 0;
    XString Name;
    QebPtr<IXHttpRequest> Request;
    int32_t iTicketStatus = -1;
    XString Token;
    int32_t iPlayerId = 0;
    XString BasicAuth;
    bool bForbidden = false;
    bool bRetried = false;
    bool bAnswered = false;
    int32_t iErrorStatus = 0;  // the failure status it reports when forbidden (6 to 11), 0 none
  };

  Entry* Find(uint64_t uUserId) const;
  bool DirectoryStep();
  void SendDirectoryRequest(const Entry& entry);
  int32_t ReadTicket(uint64_t uUserId, XString& ticket) const;
  // False (the entry is to go) when the request could not be made.
  bool PostLogin(Entry& entry, const XString& ticket);
  bool PostSecondRequest(Entry& entry);
  bool MayCarryCredentials(const XString& url);
  // True when entry i stays listed.
  bool HandleAnswer(size_t uIndex);
  void Remove(size_t uIndex);
  static float Now();

  QebPtr<QebScript::Datum> m_Config;
  QebPtr<QebScript::Datum> m_ExtraParams;
  XString m_Country;
  bool m_bBadRequest = false;
  int32_t m_iDirectoryState = kDirectory_Start;
  float m_fRetryTime = 0.0f;
  QebPtr<IXHttpRequest> m_DirectoryRequest;
  std::vector<std::unique_ptr<Entry>> m_Logins;
  std::vector<Entry*> m_Pending;
  XString m_GameUrl;
  XString m_LoginPath;
  XString m_AnalyticsUrl;
  bool m_bToldInsecure = false;
  static inline Clock c_pfnClock = nullptr;
};

// The process-wide development flag and API version of the logins.
bool XHttpLoginIsDev();
const char* XHttpLoginApiVersion();
