// A client of the loopback store service (zarns_storesvc): one connection,
// logged on as one store user. It keeps what the service told it (who else
// is on, the server time, the lobbies it is a member of or found in a
// search) and turns the service's messages into store events. Poll reads
// whatever waits, without blocking; a lost connection is an event of its
// own. The store layer (SysStore) runs one of these; tests make a second
// one to act as another store user. Not thread-safe: its owner locks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreCloud.h"
#include "sys/store/SysStorePeerPackets.h"
#include "sys/store/SysStoreSocial.h"
#include "sys/store/SysStoreWire.h"
#include "sys/store/SysStoreWorkshop.h"

namespace sys {

class StoreClient {
 public:
  StoreClient() = default;
  ~StoreClient();
  StoreClient(const StoreClient&) = delete;
  StoreClient& operator=(const StoreClient&) = delete;

  // Connects and logs on, waiting at most iTimeoutMs for the answer. A
  // wanted id of 0 takes the one the service gives. With a local
  // account's key (SysStoreAccount.h) the service gives that account's
  // own id. False (and closed) when there is no service, it refused, or
  // it did not answer within the wait (said in a log line).
  bool Connect(const std::string& strPath, uint64_t uWantedUser, const std::string& strName, int iTimeoutMs,
               const std::string& strAccountKey = {});
  void Close();
  bool IsConnected() const { return m_iSocket >= 0; }

  // Reads what waits and appends the events it makes. A lost connection or
  // a malformed frame closes the client and appends the servers-disconnected
  // event; a bad message is dropped with one log line.
  void Poll(std::vector<StoreEvent>& events);
  // Handles one message body as if it came from the service (the decoder;
  // also used by the fuzz target). False for a bad message.
  bool HandleMessage(const uint8_t* pBody, size_t uSize, std::vector<StoreEvent>& events);

  uint64_t GetUserId() const { return m_uUser; }
  // True when the id is the local account's own (the same at every logon
  // with its key), false when it is this connection's only.
  bool IsAccountUser() const { return m_bAccountUser; }
  const std::string& GetName() const { return m_strName; }
  uint32_t GetServerTime() const;
  void SetServerTime(uint32_t uTime);

  // Every other user of the service, in the order they came on.
  const std::vector<std::pair<uint64_t, std::string>>& GetOtherUsers() const { return m_Users; }
  std::string GetUserName(uint64_t uUser) const;

  // Lobby calls: the ids of the calls answered by events (0: not sent).
  uint64_t CreateLobby(int32_t iType, int32_t iMaxMembers);
  uint64_t JoinLobby(uint64_t uLobby);
  void LeaveLobby(uint64_t uLobby);
  // Owner only (false otherwise, nothing sent); keys 1 to 255 bytes,
  // values at most 8,192. The owner's own view has the change at once.
  bool SetLobbyData(uint64_t uLobby, const std::string& strKey, const std::string& strValue);
  bool DeleteLobbyData(uint64_t uLobby, const std::string& strKey);
  bool SetLobbyJoinable(uint64_t uLobby, bool bJoinable);
  bool KickLobbyMember(uint64_t uLobby, uint64_t uUser);
  // The filters of the next search; RequestLobbyList sends and clears them.
  void AddLobbyFilter(const std::string& strKey, int64_t iValue, int32_t iComparison);
  // A filter on the exact text of the key's value.
  void AddLobbyTextFilter(const std::string& strKey, const std::string& strValue);
  void SetLobbyResultCount(uint32_t uMost) { m_uResultCount = uMost; }
  uint64_t RequestLobbyList();
  // Peer packets (see StorePeerPackets): a send to a user without a link
  // asks the service for one (once until it answers) and answers false.
  bool SendPeerPacket(uint64_t uUser, const void* pBytes, uint32_t uSize, int32_t iSendType, int32_t iChannel);
  StorePeerPackets& GetPeerPackets() { return m_Peer; }

  // The statistics role: set an achievement, store the statistics, ask for
  // the user's achievements (the answer replaces GetAchievements). False
  // when nothing could be sent.
  bool SetAchievement(const std::string& strName);
  bool StoreStats();
  bool RequestAchievements();
  const std::vector<std::string>& GetAchievements() const { return m_Achievements; }
  // Asks the service for a new authentication ticket; the answer replaces
  // GetTicket (empty until it comes).
  bool RequestTicket();
  const std::string& GetTicket() const { return m_Ticket; }
  uint32_t GetAchievementAnswers() const { return m_uAchievementAnswers; }
  // The utilities role's text filter: the texts the service named at the
  // logon (kStoreMsg_TextFilter). It outlives a lost connection, as the
  // store's filter stays loaded, and the next logon's replaces it. A text
  // is accepted unless it equals one of them, ASCII letters of either case
  // being the same; a text over kStoreTextRuleMax bytes equals none.
  bool IsTextAccepted(std::string_view text) const;
  const std::vector<std::string>& GetTextFilter() const { return m_TextFilter; }
  void ForgetTextFilter() { m_TextFilter.clear(); }
  // The overlay role: the service logs the call.
  bool Overlay(const std::string& strPage, const std::string& strArgument);

  // The social roles (SysStoreSocial.h): what the service sent of them,
  // and sending their requests (false when nothing was sent).
  StoreSocial& GetSocial() { return m_Social; }
  bool SendMessage(const StoreWireWriter& message) { return Send(message); }
  // The leaderboard role: the ids of the calls answered by events (0: not
  // sent). What the service told of a board (found, uploaded, downloaded)
  // is kept by its handle; the entries of the last kDownloadsKept downloads
  // by their call's id.
  uint64_t FindBoard(const std::string& strName, bool bCreate, int32_t iSort, int32_t iDisplay);
  uint64_t UploadScore(uint64_t uBoard, int32_t iMethod, int32_t iScore, const int32_t* pDetails, int32_t iCount);
  uint64_t DownloadScores(uint64_t uBoard, int32_t iType, int32_t iStart, int32_t iEnd);
  struct BoardInfo {
    std::string strName;
    uint32_t uEntries = 0;
  };
  const BoardInfo* FindBoardInfo(uint64_t uBoard) const;
  static constexpr size_t kDownloadsKept = 8;
  const std::vector<StoreBoardEntry>* FindDownload(uint64_t uCall) const;

  // The workshop role (SysStoreWorkshop.h): the ids of the calls answered
  // by events (0: not sent); the answers are taken from GetWorkshop by the
  // call's id, and a download's content read there by its handle.
  uint64_t EnumerateWorkshop(uint32_t uStart);
  uint64_t RequestWorkshopDetails(uint64_t uItem);
  uint64_t DownloadWorkshopContent(uint64_t uHandle);
  bool UnsubscribeWorkshopItem(uint64_t uItem);
  // Subscribes the user (0: this one) to the item, as the store's pages do
  // (tests).
  bool SubscribeWorkshopItem(uint64_t uUser, uint64_t uItem);
  // Publishing: share a cloud file, publish a new item, commit an update
  // of one of the user's items (what: kStoreWorkshopUpdate_ bits, the
  // fields of the request they name), list the user's published items.
  // Texts over their wire bounds, a visibility out of range or an update
  // that changes nothing are refused (0, nothing sent).
  uint64_t ShareWorkshopFile(const std::string& strName);
  uint64_t PublishWorkshopItem(const StoreWorkshopPublish& item);
  uint64_t UpdateWorkshopItem(uint64_t uItem, uint8_t uWhat, const StoreWorkshopPublish& item);
  uint64_t EnumeratePublishedWorkshop(uint32_t uStart);
  StoreWorkshop& GetWorkshop() { return m_Workshop; }

  // The cloud role (SysStoreCloud.h): the logged-on user's files. Each call
  // waits for the service's answers, at most the cloud wait for each; what
  // else comes meanwhile is held for the next Poll. False (strWhy set) when
  // the service refused, did not answer or the connection is lost;
  // GetLastCloudFault tells which of these the last call met. The service
  // is a peer that may hang, so the wait is on the wall clock: it is long
  // enough that a machine busy with other work (a loaded test host, a slow
  // disk under the service's writes) still gets its answers, and only a
  // service that has stopped answering runs it out.
  static constexpr int kCloudWaitMs = 120000;
  void SetCloudWaitMs(int iMs) { m_iCloudWaitMs = iMs > 0 ? iMs : kCloudWaitMs; }
  int GetCloudWaitMs() const { return m_iCloudWaitMs; }
  StoreRemoteFault GetLastCloudFault() const { return m_eCloudFault; }
  // bExists false and true for a file that is not there; false (strWhy
  // set) when nothing could be learnt of it.
  bool CloudStat(const char* pszName, bool& bExists, uint64_t& uSize, std::string& strWhy);
  bool CloudRead(const char* pszName, std::vector<uint8_t>& bytes, std::string& strWhy);
  bool CloudWrite(const char* pszName, const void* pData, size_t uSize, std::string& strWhy);
  // True when the file is gone (or was never there).
  bool CloudDelete(const char* pszName, std::string& strWhy);
  bool CloudQuota(uint64_t& uTotal, uint64_t& uAvailable);
  bool CloudList(std::vector<StoreRemoteEntry>& entries);
  // The events that came while a call waited (Poll gives them first).
  void TakeHeldEvents(std::vector<StoreEvent>& events);

  // The lobbies of the last search answer.
  const std::vector<uint64_t>& GetFoundLobbies() const { return m_Found; }

  // What is known of a lobby (a member's, or a search result's); null when
  // nothing is.
  const StoreLobbyRecord* FindLobby(uint64_t uLobby) const;
  // The value of a key ("" when absent).
  std::string GetLobbyData(uint64_t uLobby, const std::string& strKey) const;

 private:
  bool Send(const StoreWireWriter& message);
  // Sends a cloud request and waits for its answer.
  bool CloudCall(const StoreWireWriter& request, uint64_t uCall, StoreCloudAnswer& answer, std::string& strWhy);
  void Lost(std::vector<StoreEvent>& events, const char* pszWhy);

  int m_iSocket = -1;
  StoreFrameBuffer m_Input;
  uint64_t m_uUser = 0;
  bool m_bAccountUser = false;
  std::string m_strName;
  uint32_t m_uServerTime = 0;
  std::chrono::steady_clock::time_point m_TimeBase;
  uint64_t m_uLastCall = 0;
  std::vector<std::pair<uint64_t, std::string>> m_Users;
  std::map<uint64_t, StoreLobbyRecord> m_Lobbies;
  std::vector<uint64_t> m_Found;
  std::vector<StoreLobbyFilter> m_Filters;
  uint32_t m_uResultCount = kStoreResultsMax;
  StorePeerPackets m_Peer;
  std::vector<uint64_t> m_PeerAsked;  // link requests not yet answered
  std::vector<std::string> m_Achievements;
  std::string m_Ticket;
  std::vector<std::string> m_TextFilter;
  uint32_t m_uAchievementAnswers = 0;
  StoreSocial m_Social;
  StoreCloud m_Cloud;
  std::vector<StoreEvent> m_Held;  // events that came while a cloud call waited
  uint32_t m_uCloudReadSize = 0;  // the size the first part of a read gave
  int m_iCloudWaitMs = kCloudWaitMs;
  StoreRemoteFault m_eCloudFault = StoreRemoteFault::kNone;
  StoreWorkshop m_Workshop{[this](const StoreWireWriter& message) { return Send(message); }};
  std::map<uint64_t, BoardInfo> m_Boards;
  std::vector<std::pair<uint64_t, std::vector<StoreBoardEntry>>> m_Downloads;  // oldest first
  std::map<uint64_t, std::string> m_BoardNames;  // persona names of users seen on boards
};

// Runs fn on the store layer's client, under the layer's lock, while the
// layer is online; false (fn not run) otherwise, else what fn answered.
bool WithStoreClient(const std::function<bool(StoreClient&)>& fn);

}  // namespace sys
