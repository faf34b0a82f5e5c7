#include "sys/store/SysStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <vector>

#include "sys/base/SysProcess.h"
#include "sys/store/SysStoreAccount.h"
#include "sys/store/SysStoreClient.h"

namespace sys {

namespace {

struct SysStoreRegistration {
  uint32_t uHandle;
  int32_t iId;
  void* pContext;
  StoreCallbackFn fn;
};

struct SysStoreQueued {
  int32_t iId = 0;
  bool bHasEvent = false;
  StoreEvent event;
};

// How long a logon waits for the service's answer. Only a service that
// took the connection is waited for (a socket nobody listens on is refused
// at once), and a machine busy with other work may hold its answer for
// seconds: an expiry starts the layer offline, so it is kept for a service
// that has stopped answering.
constexpr int kStoreLogonWaitMs = 30000;

struct SysStoreState {
  std::recursive_mutex lock;  // callbacks may register or raise from inside a run
  StoreSettings settings;
  bool bStarted = false;
  uint32_t uLastHandle = 0;
  std::vector<SysStoreRegistration> registrations;
  std::deque<SysStoreQueued> queue;
  StoreClient client;
  std::string strSocket;  // the service's socket once it answered; empty offline
  std::string strAwaited;  // offline: the socket no service answered on at the start, looked at again
  uint64_t uOnlineUser = 0;  // the user id the service gave, asked for again on a retry
  std::string strAccountKey;  // the local account's, read at the start; empty: none
  std::chrono::steady_clock::time_point nextRetry;
};

// How often a service that is not answering is looked for again.
std::chrono::milliseconds SysStoreRetryPeriod(const SysStoreState& s) {
  return std::chrono::milliseconds(std::clamp(s.settings.uRetryMs, kStoreLeastRetryMs, kStoreMostRetryMs));
}

std::string SysStoreLocalName(const StoreSettings& settings) {
  if (!settings.strUserName.empty()) return settings.strUserName;
  std::string strName;
  if (!GetUserName(strName)) strName = "Player";
  return strName;
}

// Logs on to the service as uWanted (0: the service chooses); true when it
// answered.
bool SysStoreConnect(SysStoreState& s, const std::string& strPath, uint64_t uWanted) {
  if (!s.client.Connect(strPath, uWanted, SysStoreLocalName(s.settings), kStoreLogonWaitMs, s.strAccountKey)) return false;
  s.uOnlineUser = s.client.GetUserId();
  std::fprintf(stderr, "store: logged on to the store service at %s as 0x%016llX (%s)\n", strPath.c_str(),
               static_cast<unsigned long long>(s.uOnlineUser),
               s.client.IsAccountUser() ? "the local account's user" : "a user of this connection only");
  return true;
}

// The id a logon asks for: the one the service gave before (a retry after a
// loss), else the settings' when they name one or when the local account
// has a key. The service gives a new account the id only when nobody has
// it, and an account made before keeps its own: so the local account's
// first logon makes it the user it is offline (its saves, its scores),
// whoever else the service served before.
uint64_t SysStoreWantedUser(const SysStoreState& s) {
  if (s.uOnlineUser != 0) return s.uOnlineUser;
  return s.settings.bUserIdGiven || !s.strAccountKey.empty() ? s.settings.uUserId : 0;
}

bool SysStoreIsSocket(const std::string& strPath) {
  struct stat socketFile;
  return ::stat(strPath.c_str(), &socketFile) == 0 && S_ISSOCK(socketFile.st_mode);
}

// The local account's key, from the user's data folder of the game.
std::string SysStoreAccountKey() {
  std::string strFolder, strKey, strWhy;
  if (!GetUserDataFolder("zarns", strFolder)) strWhy = "the user has no data folder";
  else if (ReadOrMakeStoreAccountKey(strFolder, strKey, strWhy)) return strKey;
  std::fprintf(stderr, "store: the local account has no key (%s): the store service gives a new user id\n",
               strWhy.c_str());
  return {};
}

void SysStoreQueue(SysStoreState& s, const StoreEvent& event) {
  SysStoreQueued queued;
  queued.iId = event.iId;
  queued.bHasEvent = true;
  queued.event = event;
  s.queue.push_back(queued);
}

// An offline start whose socket had no service looks at it again every
// retry period; once a service answers there the layer logs on, late, as
// the user it has been offline: the local account (its key read now, so an
// offline run leaves the data folder alone until then), asking for the
// offline user's id (SysStoreWantedUser). An account that has another id
// keeps it, and the change is logged. True when the layer is online now.
bool SysStoreLateLogon(SysStoreState& s) {
  if (s.strAwaited.empty()) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < s.nextRetry) return false;
  s.nextRetry = now + SysStoreRetryPeriod(s);
  if (!SysStoreIsSocket(s.strAwaited)) return false;
  if (s.strAccountKey.empty()) s.strAccountKey = SysStoreAccountKey();
  if (!SysStoreConnect(s, s.strAwaited, SysStoreWantedUser(s))) return false;
  std::fprintf(stderr, "store: the store service answered after an offline start: online from now on\n");
  if (s.uOnlineUser != s.settings.uUserId)
    std::fprintf(stderr, "store: the store user is 0x%016llX, not the offline user 0x%016llX\n",
                 static_cast<unsigned long long>(s.uOnlineUser), static_cast<unsigned long long>(s.settings.uUserId));
  s.strSocket = std::move(s.strAwaited);
  s.strAwaited.clear();
  StoreEvent connected;
  connected.iId = kStoreCallback_ServersConnected;
  SysStoreQueue(s, connected);
  return true;
}

// Reads the service, tries it again when it was lost, or looks for one that
// was not there at the start.
void SysStorePollService(SysStoreState& s) {
  if (s.strSocket.empty() && !SysStoreLateLogon(s)) return;
  std::vector<StoreEvent> held;  // what came while a cloud call waited
  s.client.TakeHeldEvents(held);
  for (const StoreEvent& event : held) SysStoreQueue(s, event);
  if (!s.client.IsConnected()) {
    const auto now = std::chrono::steady_clock::now();
    if (now < s.nextRetry) return;
    s.nextRetry = now + SysStoreRetryPeriod(s);
    if (!SysStoreConnect(s, s.strSocket, SysStoreWantedUser(s))) return;
    StoreEvent connected;
    connected.iId = kStoreCallback_ServersConnected;
    SysStoreQueue(s, connected);
  }
  std::vector<StoreEvent> events;
  s.client.Poll(events);
  for (const StoreEvent& event : events) SysStoreQueue(s, event);
  if (!s.client.IsConnected()) s.nextRetry = std::chrono::steady_clock::now() + SysStoreRetryPeriod(s);
}

SysStoreState& SysStoreGlobal() {
  static SysStoreState s_State;
  return s_State;
}

}  // namespace

void SetStoreSettings(const StoreSettings& settings) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.settings = settings;
}

StoreSettings GetStoreSettings() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.settings;
}

bool StoreInit() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.bStarted) return true;
  s.bStarted = s.settings.bRunning;
  s.strSocket.clear();
  s.strAwaited.clear();
  s.strAccountKey.clear();
  s.uOnlineUser = 0;
  std::string strPath;
  if (!s.bStarted || !GetStoreSocketPath(strPath)) return s.bStarted;
  // The key is read (made the first time) only when a service may answer:
  // an offline start leaves the data folder as it is.
  if (SysStoreIsSocket(strPath)) {
    s.strAccountKey = SysStoreAccountKey();
    if (SysStoreConnect(s, strPath, SysStoreWantedUser(s))) s.strSocket = strPath;
  }
  if (s.strSocket.empty()) {
    s.strAwaited = strPath;
    s.nextRetry = std::chrono::steady_clock::now() + SysStoreRetryPeriod(s);
  }
  return s.bStarted;
}

void StoreShutdown() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.bStarted = false;
  s.queue.clear();
  s.client.Close();
  s.client.ForgetTextFilter();  // the store is unloaded with its filter
  s.strSocket.clear();
  s.strAwaited.clear();
  s.uOnlineUser = 0;
}

bool IsStoreStarted() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.bStarted;
}

uint32_t RegisterStoreCallback(int32_t iId, void* pContext, StoreCallbackFn fn) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (++s.uLastHandle == 0) ++s.uLastHandle;
  s.registrations.push_back({s.uLastHandle, iId, pContext, fn});
  return s.uLastHandle;
}

void UnregisterStoreCallback(uint32_t uHandle) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  std::erase_if(s.registrations, [uHandle](const SysStoreRegistration& r) { return r.uHandle == uHandle; });
}

void RaiseStoreCallback(int32_t iId) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.bStarted) s.queue.push_back({iId, false, StoreEvent()});
}

void RaiseStoreCallback(int32_t iId, const StoreEvent& event) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.bStarted) s.queue.push_back({iId, true, event});
}

void RunStoreCallbacks() {
  SysStoreState& s = SysStoreGlobal();
  // The lock is held while a callback runs, so an unregistration on another
  // thread waits until no callback of that registration can be running.
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.bStarted) SysStorePollService(s);
  size_t uLeft = s.queue.size();  // callbacks raised while running wait for the next run
  while (s.bStarted && uLeft-- != 0 && !s.queue.empty()) {
    const SysStoreQueued queued = s.queue.front();
    const int32_t iId = queued.iId;
    s.queue.pop_front();
    const std::vector<SysStoreRegistration> registrations = s.registrations;
    for (const SysStoreRegistration& r : registrations) {
      const bool bStillRegistered =
          std::any_of(s.registrations.begin(), s.registrations.end(),
                      [&r](const SysStoreRegistration& live) { return live.uHandle == r.uHandle; });
      if (r.iId == iId && r.fn != nullptr && bStillRegistered) r.fn(r.pContext, iId, queued.bHasEvent ? &queued.event : nullptr);
    }
  }
}

uint32_t GetQueuedStoreCallbackCount() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  return static_cast<uint32_t>(s.queue.size());
}

uint64_t GetStoreUserId() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.bStarted) return 0;
  return s.strSocket.empty() ? s.settings.uUserId : s.uOnlineUser;
}

std::string GetStorePersonaName() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.bStarted) return std::string();
  return s.strSocket.empty() ? SysStoreLocalName(s.settings) : s.client.GetName();
}

bool IsStoreOnline() {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.bStarted && s.client.IsConnected();
}

bool IsStoreUserLoggedOn() { return IsStoreOnline(); }

void SetStoreOverlayPosition(int32_t) {}

bool IsStoreTextAccepted(const std::string& strText) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  return !s.bStarted || s.client.IsTextAccepted(strText);
}

bool RequestStoreUserStats() { return false; }

namespace {

// Runs fn on the client while online, else gives the fallback.
template <typename Result, typename Fn>
Result SysStoreOnline(Result fallback, Fn fn) {
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.bStarted || !s.client.IsConnected()) return fallback;
  return fn(s.client);
}

}  // namespace

bool WithStoreClient(const std::function<bool(StoreClient&)>& fn) {
  return SysStoreOnline(false, [&fn](StoreClient& c) { return fn(c); });
}

uint32_t GetStoreServerTime() {
  return SysStoreOnline(static_cast<uint32_t>(std::time(nullptr)), [](StoreClient& c) { return c.GetServerTime(); });
}

void SetStoreServerTime(uint32_t uTime) {
  SysStoreOnline(0, [uTime](StoreClient& c) {
    c.SetServerTime(uTime);
    return 0;
  });
}

bool SetStoreAchievement(const std::string& strName) {
  return SysStoreOnline(false, [&strName](StoreClient& c) { return c.SetAchievement(strName); });
}

bool StoreStoreUserStats() {
  return SysStoreOnline(false, [](StoreClient& c) { return c.StoreStats(); });
}

bool RequestStoreAuthTicket() {
  return SysStoreOnline(false, [](StoreClient& c) { return c.RequestTicket(); });
}

std::string GetStoreAuthTicket() {
  return SysStoreOnline(std::string(), [](StoreClient& c) { return c.GetTicket(); });
}

namespace {
std::atomic<StoreWebPageOpener> g_pfnWebPageOpener{nullptr};
}  // namespace

void SetStoreWebPageOpener(StoreWebPageOpener pfnOpener) { g_pfnWebPageOpener.store(pfnOpener); }

void ActivateStoreOverlay(const std::string& strPage, const std::string& strArgument) {
  if (strPage == "web page") {
    if (const StoreWebPageOpener pfnOpener = g_pfnWebPageOpener.load()) {
      pfnOpener(strArgument);
      return;
    }
  }
  if (!SysStoreOnline(false, [&](StoreClient& c) { return c.Overlay(strPage, strArgument); }))
    std::fprintf(stderr, "store: overlay '%s' (%s) asked for offline; nothing is shown\n", strPage.c_str(),
                 strArgument.c_str());
}

bool IsStoreAppInstalled(uint32_t) { return false; }

uint32_t GetStoreAppInstallDir(uint32_t, char* pBuffer, uint32_t uSize) {
  if (pBuffer != nullptr && uSize != 0) pBuffer[0] = '\0';
  return 0;
}

int32_t GetStoreFriendCount(int32_t iFlags) {
  if ((iFlags & kStoreFriendFlag_Immediate) == 0) return 0;
  return SysStoreOnline(0, [](StoreClient& c) { return static_cast<int32_t>(c.GetOtherUsers().size()); });
}

uint64_t GetStoreFriendByIndex(int32_t iIndex, int32_t iFlags) {
  if ((iFlags & kStoreFriendFlag_Immediate) == 0 || iIndex < 0) return 0;
  return SysStoreOnline(uint64_t(0), [iIndex](StoreClient& c) {
    const auto& users = c.GetOtherUsers();
    return static_cast<size_t>(iIndex) < users.size() ? users[static_cast<size_t>(iIndex)].first : uint64_t(0);
  });
}

std::string GetStoreFriendPersonaName(uint64_t uUser) {
  return SysStoreOnline(std::string(), [uUser](StoreClient& c) { return c.GetUserName(uUser); });
}

uint64_t FindStoreLeaderboard(const std::string& strName, bool bCreate, int32_t iSort, int32_t iDisplay) {
  return SysStoreOnline(uint64_t(0), [&](StoreClient& c) { return c.FindBoard(strName, bCreate, iSort, iDisplay); });
}

std::string GetStoreLeaderboardName(uint64_t uBoard) {
  return SysStoreOnline(std::string(), [uBoard](StoreClient& c) {
    const StoreClient::BoardInfo* pInfo = c.FindBoardInfo(uBoard);
    return pInfo != nullptr ? pInfo->strName : std::string();
  });
}

int32_t GetStoreLeaderboardEntryCount(uint64_t uBoard) {
  return SysStoreOnline(int32_t(0), [uBoard](StoreClient& c) {
    const StoreClient::BoardInfo* pInfo = c.FindBoardInfo(uBoard);
    return pInfo != nullptr ? static_cast<int32_t>(pInfo->uEntries) : 0;
  });
}

uint64_t UploadStoreLeaderboardScore(uint64_t uBoard, int32_t iMethod, int32_t iScore, const int32_t* pDetails,
                                     int32_t iDetailCount) {
  return SysStoreOnline(uint64_t(0),
                        [&](StoreClient& c) { return c.UploadScore(uBoard, iMethod, iScore, pDetails, iDetailCount); });
}

uint64_t DownloadStoreLeaderboardEntries(uint64_t uBoard, int32_t iType, int32_t iStart, int32_t iEnd) {
  return SysStoreOnline(uint64_t(0), [=](StoreClient& c) { return c.DownloadScores(uBoard, iType, iStart, iEnd); });
}

bool GetStoreDownloadedLeaderboardEntry(uint64_t uCall, int32_t iIndex, StoreBoardEntry& entry) {
  return SysStoreOnline(false, [&](StoreClient& c) {
    const std::vector<StoreBoardEntry>* pEntries = c.FindDownload(uCall);
    if (pEntries == nullptr || iIndex < 0 || static_cast<size_t>(iIndex) >= pEntries->size()) return false;
    entry = (*pEntries)[static_cast<size_t>(iIndex)];
    return true;
  });
}

uint64_t CreateStoreLobby(int32_t iType, int32_t iMaxMembers) {
  return SysStoreOnline(uint64_t(0), [=](StoreClient& c) { return c.CreateLobby(iType, iMaxMembers); });
}

uint64_t JoinStoreLobby(uint64_t uLobby) {
  return SysStoreOnline(uint64_t(0), [=](StoreClient& c) { return c.JoinLobby(uLobby); });
}

void LeaveStoreLobby(uint64_t uLobby) {
  SysStoreOnline(0, [=](StoreClient& c) {
    c.LeaveLobby(uLobby);
    return 0;
  });
}

uint64_t GetStoreLobbyOwner(uint64_t uLobby) {
  return SysStoreOnline(uint64_t(0), [=](StoreClient& c) {
    const StoreLobbyRecord* pLobby = c.FindLobby(uLobby);
    return pLobby ? pLobby->uOwner : uint64_t(0);
  });
}

int32_t GetStoreLobbyMemberCount(uint64_t uLobby) {
  return SysStoreOnline(0, [=](StoreClient& c) {
    const StoreLobbyRecord* pLobby = c.FindLobby(uLobby);
    return pLobby ? static_cast<int32_t>(pLobby->members.size()) : 0;
  });
}

uint64_t GetStoreLobbyMemberByIndex(uint64_t uLobby, int32_t iIndex) {
  return SysStoreOnline(uint64_t(0), [=](StoreClient& c) {
    const StoreLobbyRecord* pLobby = c.FindLobby(uLobby);
    if (pLobby == nullptr || iIndex < 0 || static_cast<size_t>(iIndex) >= pLobby->members.size()) return uint64_t(0);
    return pLobby->members[static_cast<size_t>(iIndex)];
  });
}

bool SetStoreLobbyData(uint64_t uLobby, const std::string& strKey, const std::string& strValue) {
  return SysStoreOnline(false, [&](StoreClient& c) { return c.SetLobbyData(uLobby, strKey, strValue); });
}

std::string GetStoreLobbyData(uint64_t uLobby, const std::string& strKey) {
  return SysStoreOnline(std::string(), [&](StoreClient& c) { return c.GetLobbyData(uLobby, strKey); });
}

bool DeleteStoreLobbyData(uint64_t uLobby, const std::string& strKey) {
  return SysStoreOnline(false, [&](StoreClient& c) { return c.DeleteLobbyData(uLobby, strKey); });
}

int32_t GetStoreLobbyDataCount(uint64_t uLobby) {
  return SysStoreOnline(0, [=](StoreClient& c) {
    const StoreLobbyRecord* pLobby = c.FindLobby(uLobby);
    return pLobby ? static_cast<int32_t>(pLobby->data.size()) : 0;
  });
}

bool GetStoreLobbyDataByIndex(uint64_t uLobby, int32_t iIndex, std::string& strKey, std::string& strValue) {
  return SysStoreOnline(false, [&](StoreClient& c) {
    const StoreLobbyRecord* pLobby = c.FindLobby(uLobby);
    if (pLobby == nullptr || iIndex < 0 || static_cast<size_t>(iIndex) >= pLobby->data.size()) return false;
    strKey = pLobby->data[static_cast<size_t>(iIndex)].first;
    strValue = pLobby->data[static_cast<size_t>(iIndex)].second;
    return true;
  });
}

bool SetStoreLobbyJoinable(uint64_t uLobby, bool bJoinable) {
  return SysStoreOnline(false, [=](StoreClient& c) { return c.SetLobbyJoinable(uLobby, bJoinable); });
}

bool KickStoreLobbyMember(uint64_t uLobby, uint64_t uUser) {
  return SysStoreOnline(false, [=](StoreClient& c) { return c.KickLobbyMember(uLobby, uUser); });
}

void AddStoreLobbyNumericFilter(const std::string& strKey, int32_t iValue, int32_t iComparison) {
  SysStoreOnline(0, [&](StoreClient& c) {
    c.AddLobbyFilter(strKey, iValue, iComparison);
    return 0;
  });
}

void AddStoreLobbyStringFilter(const std::string& strKey, const std::string& strValue) {
  SysStoreOnline(0, [&](StoreClient& c) {
    c.AddLobbyTextFilter(strKey, strValue);
    return 0;
  });
}

void AddStoreLobbyDistanceFilter(int32_t) {}

void SetStoreLobbyResultCount(int32_t iMost) {
  SysStoreOnline(0, [=](StoreClient& c) {
    c.SetLobbyResultCount(iMost < 0 ? 0u : static_cast<uint32_t>(iMost));
    return 0;
  });
}

uint64_t RequestStoreLobbyList() {
  return SysStoreOnline(uint64_t(0), [](StoreClient& c) { return c.RequestLobbyList(); });
}

uint64_t GetStoreLobbyByIndex(int32_t iIndex) {
  return SysStoreOnline(uint64_t(0), [=](StoreClient& c) {
    const auto& found = c.GetFoundLobbies();
    return iIndex >= 0 && static_cast<size_t>(iIndex) < found.size() ? found[static_cast<size_t>(iIndex)] : uint64_t(0);
  });
}

}  // namespace sys

namespace sys {

bool SendStoreP2PPacket(uint64_t uUser, const void* pBytes, uint32_t uSize, int32_t iSendType, int32_t iChannel) {
  return SysStoreOnline(false, [=](StoreClient& c) { return c.SendPeerPacket(uUser, pBytes, uSize, iSendType, iChannel); });
}

bool IsStoreP2PPacketAvailable(uint32_t* pSize, int32_t iChannel) {
  if (pSize == nullptr || iChannel < 0 || iChannel > 255) return false;
  SysStoreState& s = SysStoreGlobal();
  const std::lock_guard<std::recursive_mutex> guard(s.lock);
  return SysStoreOnline(false, [&](StoreClient& c) {
    // What waits on the socket now, so that a reader need not wait for the
    // next callback run; its session requests are queued as callbacks.
    std::vector<StoreEvent> events;
    c.GetPeerPackets().Receive(events);
    for (const StoreEvent& event : events) SysStoreQueue(s, event);
    return c.GetPeerPackets().Peek(static_cast<uint8_t>(iChannel), *pSize);
  });
}

bool ReadStoreP2PPacket(void* pOut, uint32_t uSize, uint32_t* pRead, uint64_t* pFrom, int32_t iChannel) {
  if (pRead == nullptr || pFrom == nullptr || (pOut == nullptr && uSize > 0) || iChannel < 0 || iChannel > 255)
    return false;
  return SysStoreOnline(false, [&](StoreClient& c) {
    return c.GetPeerPackets().Read(static_cast<uint8_t>(iChannel), static_cast<uint8_t*>(pOut), uSize, *pRead, *pFrom);
  });
}

bool AcceptStoreP2PSession(uint64_t uUser) {
  return SysStoreOnline(false, [=](StoreClient& c) {
    if (!c.GetPeerPackets().HasLink(uUser)) return false;
    c.GetPeerPackets().AcceptSession(uUser);
    return true;
  });
}

uint64_t GetStoreP2PDroppedCount() {
  return SysStoreOnline(uint64_t(0), [](StoreClient& c) { return c.GetPeerPackets().GetDroppedCount(); });
}

}  // namespace sys
