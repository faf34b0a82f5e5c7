// The store layer: what the platform target asks of the game store (start
// and stop its API, the local user and display name, whether the user is
// logged on, the overlay's notification corner, the user statistics, the
// friends, the server time, lobbies, and the callbacks the store raises).
//
// The store is the loopback store service (zarns_storesvc) when one answers
// on its socket (GetStoreSocketPath) at StoreInit: the layer logs on as a
// store user and is online. The user is the local account's (the user's
// data folder's); a new account asks to be the offline user's id, which it
// gets when nobody holds it. Otherwise the backend is offline, as without a
// store client: it starts unless StoreSettings says the store is not
// running; the user id comes from the settings and the display name from the
// settings too, or else the password database; the user is not logged on
// and there are no lobbies.
// The overlay corner is accepted and ignored. Callbacks are queued (by the
// layer, from the service's messages, or by RaiseStoreCallback) and run by
// RunStoreCallbacks on the thread that calls it, after the registrations
// made for their id; that call also reads the service. A lost service raises
// the servers-disconnected callback; the layer tries again every 2 s and
// raises servers-connected when it is back. A start that found no service
// on the socket looks there again as often; when one answers, the layer
// logs on late as the offline user (the local account, asking for the
// offline id), is online from then on and raises servers-connected. Every
// function is thread-safe; none blocks for long.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sys {

// The store's own callback ids that the layer raises.
enum StoreCallbackId : int32_t {
  kStoreCallback_ServersConnected = 101,
  kStoreCallback_ServerConnectFailure = 102,
  kStoreCallback_ServersDisconnected = 103,
  kStoreCallback_LobbyEnter = 504,
  kStoreCallback_LobbyDataUpdate = 505,
  kStoreCallback_LobbyChatUpdate = 506,
  kStoreCallback_LobbyMatchList = 510,
  kStoreCallback_LobbyKicked = 512,
  kStoreCallback_LobbyCreated = 513,
  kStoreCallback_P2PSessionRequest = 1202,
  kStoreCallback_P2PSessionConnectFail = 1203,
  kStoreCallback_LeaderboardFindResult = 1104,
  kStoreCallback_LeaderboardScoresDownloaded = 1105,
  kStoreCallback_LeaderboardScoreUploaded = 1106,
  kStoreCallback_SteamShutdown = 704,
};

// The data of a callback raised from the service (the callback's pData).
// Lobby created: uCall, uValue the result (1 OK), uLobby. Lobby entered:
// uCall (0 for the creator's entry), uLobby, uValue the enter response (1
// success, 2 no such lobby, 3 not allowed, 4 full). Lobby data changed:
// uLobby, uUser the lobby or member whose data changed. Membership changed:
// uLobby, uUser the changed user, uMaker, uValue the change bits (1
// entered, 2 left, 4 disconnected, 8 kicked). Kicked: uLobby, uUser the
// kicker. Search answer: uCall, uValue the number of lobbies. Session
// request: uUser the user whose first peer packet came. Session connect
// failure: uUser the user this device asked a link to and was refused. Leaderboard calls:
// uCall, uBoard the board (0: none found), uValue 1 when the call succeeded
// (find: a board; upload: the score was taken) and, for a download, uUser
// the number of entries downloaded.
struct StoreEvent {
  int32_t iId = 0;
  uint64_t uCall = 0;
  uint64_t uLobby = 0;
  uint64_t uUser = 0;
  uint64_t uMaker = 0;
  uint32_t uValue = 0;
  uint64_t uBoard = 0;
};

// How often a service that is not answering (lost, or not there at the
// start) is looked for again, in milliseconds: the shipped period, and the
// shortest and longest a setting may give.
constexpr uint32_t kStoreRetryMs = 2000;
constexpr uint32_t kStoreLeastRetryMs = 50;
constexpr uint32_t kStoreMostRetryMs = 60000;

struct StoreSettings {
  bool bRunning = true;                      // false: StoreInit fails, as without a store client
  uint64_t uUserId = 0x0110000100000001ull;  // the local user's store id offline
  bool bUserIdGiven = false;                 // the service is asked for uUserId too
  // The local user's display name, offline and offered at the logon; empty:
  // the machine's account name (the password database's, else "Player").
  std::string strUserName;
  // kStoreRetryMs unless set; outside kStoreLeastRetryMs to kStoreMostRetryMs
  // the nearer bound is used.
  uint32_t uRetryMs = kStoreRetryMs;
};

// Read by the next StoreInit.
void SetStoreSettings(const StoreSettings& settings);
StoreSettings GetStoreSettings();

// Starts the store's API; false when the store is not running. A second
// start while started answers true.
bool StoreInit();
// Stops the API and drops the queued callbacks; registrations stay.
void StoreShutdown();
bool IsStoreStarted();
// True while the layer is logged on to the store service.
bool IsStoreOnline();

// A callback: the context given at registration, the id and its data (a
// StoreEvent for the callbacks from the service, else null).
using StoreCallbackFn = void (*)(void* pContext, int32_t iId, const void* pData);
// Registers fn for callbacks of that id; returns a handle (never 0).
uint32_t RegisterStoreCallback(int32_t iId, void* pContext, StoreCallbackFn fn);
// Nothing for an unknown handle. After it returns the callback is never run.
void UnregisterStoreCallback(uint32_t uHandle);
// Queues a callback of that id; ignored while the store is not started.
void RaiseStoreCallback(int32_t iId);
// The same with the event its callbacks are given (as the service's
// messages raise them).
void RaiseStoreCallback(int32_t iId, const StoreEvent& event);
// Reads the service, then runs every queued callback, oldest first;
// nothing while not started.
void RunStoreCallbacks();
uint32_t GetQueuedStoreCallbackCount();

// The user role: 0 and "" while not started.
uint64_t GetStoreUserId();
std::string GetStorePersonaName();
bool IsStoreUserLoggedOn();
// The utilities role: the corner of the overlay's notifications (0 top left
// to 3 bottom right). There is no overlay: accepted and ignored.
void SetStoreOverlayPosition(int32_t iCorner);
// The utilities role's text filter: false for a text the store does not let
// users show (one the service's filter names, ASCII letters of either case
// being the same). The filter the service sent at the logon stays in force
// while the service is lost; offline, with no filter, every text passes.
bool IsStoreTextAccepted(const std::string& strText);
// The server's time (seconds since 1970); the machine's clock offline.
uint32_t GetStoreServerTime();
// Sets the service's time for every client (tests); nothing offline.
void SetStoreServerTime(uint32_t uTime);
// The statistics role: asks for the current user's statistics; false (no
// statistics) offline.
bool RequestStoreUserStats();

// The statistics role, while logged on to the service (false offline):
// set one of the user's achievements (a name of 1 to 128 bytes), then store
// the statistics, which writes them in the service's file of the user.
bool SetStoreAchievement(const std::string& strName);
bool StoreStoreUserStats();
// The user role's authentication ticket, while logged on to the service
// (false and "" offline): asks for a new one (the current one is dropped),
// and the newest the service gave (empty until it came, through
// RunStoreCallbacks). A web service asks the store service whether a
// ticket is the user's (kStoreMsg_CheckTicket).
bool RequestStoreAuthTicket();
std::string GetStoreAuthTicket();

// The overlay role: the page ("Achievements", "steamid", a web page's
// address) is logged, by the service when online; nothing is shown. A
// "web page" goes instead to the desktop's own opener while one is set
// (the shell's, which checks the address and opens it in the desktop's
// browser); null takes it away.
void ActivateStoreOverlay(const std::string& strPage, const std::string& strArgument);
using StoreWebPageOpener = void (*)(const std::string& strAddress);
void SetStoreWebPageOpener(StoreWebPageOpener pfnOpener);

// The apps role: the loopback store has no other applications; none is
// installed and none has an install folder (0 bytes written).
bool IsStoreAppInstalled(uint32_t uAppId);
uint32_t GetStoreAppInstallDir(uint32_t uAppId, char* pBuffer, uint32_t uSize);

// The friends role: every other user of the service is an immediate friend
// (flag 4); none offline.
inline constexpr int32_t kStoreFriendFlag_Immediate = 4;
int32_t GetStoreFriendCount(int32_t iFlags);
uint64_t GetStoreFriendByIndex(int32_t iIndex, int32_t iFlags);
// The display name of a user known to the service ("" when unknown).
std::string GetStoreFriendPersonaName(uint64_t uUser);

// The matchmaking role. Calls answer with a callback; their id is in the
// callback's uCall (0: not sent, offline). Lobby types: 0 private, 1
// friends only, 2 public, 3 invisible (found by searches as public ones
// are, but not shown to friends); searches find only types 2 and 3.
uint64_t CreateStoreLobby(int32_t iType, int32_t iMaxMembers);
uint64_t JoinStoreLobby(uint64_t uLobby);
void LeaveStoreLobby(uint64_t uLobby);
// 0 when the lobby is unknown.
uint64_t GetStoreLobbyOwner(uint64_t uLobby);
// Members in joining order (of a lobby the user is in or found).
int32_t GetStoreLobbyMemberCount(uint64_t uLobby);
uint64_t GetStoreLobbyMemberByIndex(uint64_t uLobby, int32_t iIndex);
// Owner only; false otherwise or for a key over 255 bytes or a value over
// 8,192. The change reaches this client's view when the service sends it.
bool SetStoreLobbyData(uint64_t uLobby, const std::string& strKey, const std::string& strValue);
std::string GetStoreLobbyData(uint64_t uLobby, const std::string& strKey);
bool DeleteStoreLobbyData(uint64_t uLobby, const std::string& strKey);
int32_t GetStoreLobbyDataCount(uint64_t uLobby);
bool GetStoreLobbyDataByIndex(uint64_t uLobby, int32_t iIndex, std::string& strKey, std::string& strValue);
bool SetStoreLobbyJoinable(uint64_t uLobby, bool bJoinable);
bool KickStoreLobbyMember(uint64_t uLobby, uint64_t uUser);
// Filters of the next lobby search: comparison -2 at most, -1 less, 0
// equal, 1 greater, 2 at least, 3 not equal; a lobby lacking the key is
// not found. The distance filter is accepted and changes nothing here.
void AddStoreLobbyNumericFilter(const std::string& strKey, int32_t iValue, int32_t iComparison);
// A filter on the exact text of a key's value (the lobby version, which is
// written unsigned and may not fit a numeric filter's value).
void AddStoreLobbyStringFilter(const std::string& strKey, const std::string& strValue);
void AddStoreLobbyDistanceFilter(int32_t iDistance);
void SetStoreLobbyResultCount(int32_t iMost);
uint64_t RequestStoreLobbyList();
// The lobby of the last search answer at that index; 0 past the end.
uint64_t GetStoreLobbyByIndex(int32_t iIndex);

// The networking role: peer packets to and from users of a lobby the user
// is in, through the service (its relay when it runs one). Unreliable
// only (send type 0 or 1); 1 to 1,200 bytes. A send to a user the service
// has not yet linked asks for the link and answers false; the packet is
// lost, as an unreliable packet may be. Offline every send fails.
bool SendStoreP2PPacket(uint64_t uUser, const void* pBytes, uint32_t uSize, int32_t iSendType, int32_t iChannel);
// The size of the oldest packet waiting on the channel; false when none.
bool IsStoreP2PPacketAvailable(uint32_t* pSize, int32_t iChannel);
// Takes the oldest packet of the channel, cut to uSize; false when none.
bool ReadStoreP2PPacket(void* pOut, uint32_t uSize, uint32_t* pRead, uint64_t* pFrom, int32_t iChannel);
// Answers a session request: the user's packets raise no further one.
bool AcceptStoreP2PSession(uint64_t uUser);
// Datagrams dropped as not from a linked user's port with its secret, or
// of a wrong size (0 offline).
uint64_t GetStoreP2PDroppedCount();

// The leaderboard role, while logged on (calls answer 0, not sent,
// offline). Find (or create) a board: answered by the find callback. Upload
// a score (method 1 keep best, 2 force) with up to kStoreBoardDetailsMax
// details: the upload callback. Download entries (type 0 global ranks
// start to end, 1 around the user, 2 friends): the download callback; the
// entries are then read by the call's id.
uint64_t FindStoreLeaderboard(const std::string& strName, bool bCreate, int32_t iSort, int32_t iDisplay);
std::string GetStoreLeaderboardName(uint64_t uBoard);
int32_t GetStoreLeaderboardEntryCount(uint64_t uBoard);
uint64_t UploadStoreLeaderboardScore(uint64_t uBoard, int32_t iMethod, int32_t iScore, const int32_t* pDetails,
                                     int32_t iDetailCount);
uint64_t DownloadStoreLeaderboardEntries(uint64_t uBoard, int32_t iType, int32_t iStart, int32_t iEnd);
struct StoreBoardEntry {
  uint64_t uUser = 0;
  int32_t iGlobalRank = 0;
  int32_t iScore = 0;
  std::vector<int32_t> details;
  std::string strName;
};
// Entry i of the download answered for the call; false when there is none.
bool GetStoreDownloadedLeaderboardEntry(uint64_t uCall, int32_t iIndex, StoreBoardEntry& entry);

}  // namespace sys
