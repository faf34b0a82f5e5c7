// The loopback store service: one process that plays the game store for
// every client of the same machine user. It logs clients on: a local
// account (a key its client keeps, StoreAccounts) as its own user id for
// good, a client without a key as the id it names when that is free and
// no account's, else as a new one of its own. It tells every
// client who else is on (the friends list), keeps the server time, and runs
// lobbies: creation, joining, leaving, owners (the oldest member takes
// over), lobby data (owner only), the joinable flag, kicks, membership
// changes and searches with numeric filters.
//
// Statistics: each user's achievements are set by its requests and written
// when it stores its statistics, one JSON file per user in the service's
// folder (the socket's, or the one SetStatsFolder names), through a
// temporary renamed over it; the file is read when the user logs on. A
// damaged file reads as no achievements with one log line and is written
// anew at the next store. Overlay calls are logged; nothing is shown.
//
// Peer packets: each client registers its datagram port on 127.0.0.1 after
// its logon and asks for the link to a user it shares a lobby with; the
// service issues the pair a random secret and tells both ends where to
// send and where the other's datagrams come from. With a relay (for
// tests) every pair goes through two service-owned ports, one each way,
// which pass on only what comes from the sender's registered port, with
// the loss, reordering, duplication and delay asked for; a datagram is
// held at most kRelayHoldMaxMs. A link ends when its users no longer share
// a lobby or one of them goes; both ends are told.
//
// Rich presence, lobby invitations, lobby chat and avatars are roles of
// their own (StorePresenceRole, StoreInviteRole, StoreChatRole,
// StoreAvatarRole); their messages (SysStoreSocialWire.h) are handed to
// them after the logon check.
//
// The store's text filter (SetTextFilter, the program's --reject-text) goes
// to each client after its logon; the clients answer the game's name checks
// from it.
//
// The workshop (StoreWorkshopRole) keeps its items and each user's
// subscriptions in the statistics folder; downloads are pulled a part at a
// time.
//
// The cloud files (StoreCloudRole) are each user's own, in
// "users/<id>/remote" of the statistics folder, under a quota per user
// (SetCloudQuota, the program's --cloud-quota).
//
// The service is one thread: Run polls the listening socket and every peer.
// Requests come through HandleFrame, so the decoder runs the same on a peer
// without a socket (fuzzing). Every request is checked: a bad one is dropped
// with one log line naming the peer; a malformed frame closes the peer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sys/store/SysStoreDropCounter.h"
#include "sys/store/SysStoreWire.h"
#include "tools/storeservice/StoreAccounts.h"
#include "tools/storeservice/StoreCloudRole.h"
#include "tools/storeservice/StoreTickets.h"
#include "tools/storeservice/StoreLeaderboards.h"
#include "tools/storeservice/StoreWorkshopRole.h"

namespace tools {

class StorePresenceRole;
class StoreInviteRole;
class StoreChatRole;
class StoreAvatarRole;

// The relay's faults: chances from 0 to 1, the delay in milliseconds (0
// to kRelayHoldMaxMs) and the seed of the relay's own random stream.
struct StoreRelayOptions {
  double fLoss = 0.0;
  double fReorder = 0.0;
  double fDuplicate = 0.0;
  uint32_t uDelayMs = 0;
  uint64_t uSeed = 1;
};
// "loss=P,reorder=P,dup=P,delay=MS,seed=N", any of them, in any order;
// false (and a reason) for anything else.
bool ParseStoreRelayOptions(const std::string& strText, StoreRelayOptions& options, std::string& strError);

class StoreService {
 public:
  static constexpr uint32_t kRelayHoldMaxMs = 250;
  static constexpr size_t kRelayHeldMax = 16384;  // datagrams the relay holds at once
  static constexpr size_t kPairsMax = 4096;       // links of the whole service (two relay ports each)
  using LogFn = std::function<void(const std::string&)>;
  explicit StoreService(LogFn log);
  ~StoreService();
  StoreService(const StoreService&) = delete;
  StoreService& operator=(const StoreService&) = delete;

  // Listens on the path (its folder is made with mode 0700 when missing). A
  // socket file nobody answers on is replaced; false with a log line when
  // another service answers there or the socket cannot be made.
  bool Listen(const std::string& strPath);
  // Where the statistics files go (before the first logon); Listen sets
  // it to the socket's folder. Empty: statistics are kept in memory only.
  void SetStatsFolder(const std::string& strFolder) { m_strStatsFolder = strFolder; }
  const std::string& GetStatsFolder() const { return m_strStatsFolder; }
  // The bytes each user's cloud files may hold together.
  void SetCloudQuota(uint64_t uQuota) { m_Cloud.SetQuota(uQuota); }
  // Holds every cloud answer this long before it is sent, the whole
  // service waiting meanwhile: a store slowed down by a busy machine, for
  // tests (the program's --cloud-delay).
  void SetCloudDelay(uint32_t uMs) { m_uCloudDelayMs = uMs; }
  // The store's text filter: texts users may not show (team and creature
  // names, scheme names), sent to each client after its logon. At most
  // kStoreTextRulesMax texts of 1 to kStoreTextRuleMax bytes; false (and
  // nothing changed) for any other list. Set before clients log on.
  bool SetTextFilter(const std::vector<std::string>& texts);
  const std::vector<std::string>& GetTextFilter() const { return m_TextFilter; }
  // The achievements the service holds for the user (set, stored or not).
  std::set<std::string> GetAchievements(uint64_t uUser) const;
  // Routes every pair through relay ports with these faults (before any
  // link is issued).
  void SetRelay(const StoreRelayOptions& options);
  // Holds every lobby join from now on, unanswered, until ReleaseJoins: a
  // store slow to answer joins, for tests. Each held join is logged.
  void HoldJoins() { m_bHoldJoins = true; }
  // Answers the held joins in the order they came and holds no more.
  void ReleaseJoins();
  size_t GetHeldJoinCount() const { return m_HeldJoins.size(); }
  // Polls until bStop is set (checked at least every 200 ms), answering
  // the held joins each time bRelease is set (and clearing it).
  void Run(const std::atomic<bool>& bStop, std::atomic<bool>& bRelease);
  // One poll pass, waiting at most iTimeoutMs for something to do.
  void Poll(int iTimeoutMs);

  // A peer without a socket: what it is sent is dropped. For the decoder's
  // fuzzing and tests.
  uint32_t AddLocalPeer();
  // Feeds bytes from a peer; false when the peer was closed (a malformed
  // frame, or it is gone).
  bool Receive(uint32_t uPeer, const uint8_t* pBytes, size_t uSize);
  void ClosePeer(uint32_t uPeer, const char* pszWhy);

  size_t GetLobbyCount() const { return m_Lobbies.size(); }
  size_t GetPeerCount() const { return m_Peers.size(); }
  size_t GetPairCount() const { return m_Pairs.size(); }
  // What the relay did: datagrams passed on, lost, duplicated, held back
  // for reordering, and beyond the held bound.
  struct RelayCounts {
    uint64_t uPassed = 0, uLost = 0, uDuplicated = 0, uReordered = 0, uOverflow = 0;
  };
  const RelayCounts& GetRelayCounts() const { return m_RelayCounts; }
  // The leaderboard role (its boards are kept in the statistics folder).
  StoreLeaderboards& GetLeaderboards() { return m_Leaderboards; }
  uint64_t GetRelayDroppedCount() const { return m_RelayDropped.GetTotal(); }
  // The social roles (rich presence, invitations, lobby chat, avatars),
  // each in a class of its own; their messages are handed to them.
  StorePresenceRole& GetPresenceRole();
  StoreInviteRole& GetInviteRole();

 private:
  struct Peer {
    int iSocket = -1;
    uint64_t uUser = 0;  // 0 until logged on
    std::string strName;
    sys::StoreFrameBuffer input;
    std::vector<uint8_t> output;
    size_t uOutputStart = 0;
    // Lost on a send, or over its output bound: closed after this pass
    // (a send never closes a peer while another is being walked).
    bool bClosing = false;
    const char* pszClosing = "";
    uint16_t uDatagramPort = 0;  // 0 until registered
  };
  // A linked pair of users (uLow < uHigh) and, with the relay, its two
  // relay sockets: iLowToHigh takes the low user's datagrams for the high.
  struct Pair {
    uint8_t auSecret[sys::kStorePeerSecretSize] = {};
    int iLowToHigh = -1, iHighToLow = -1;
    uint16_t uLowToHighPort = 0, uHighToLowPort = 0;
  };
  struct Held {
    std::chrono::steady_clock::time_point due;
    uint64_t uOrder = 0;  // ties keep arrival order
    uint64_t uFrom = 0, uTo = 0;
    std::vector<uint8_t> bytes;
  };
  struct Lobby {
    sys::StoreLobbyRecord record;
    uint64_t uSerial = 0;  // creation order
  };
  struct HeldJoin {
    uint32_t uPeer = 0;
    uint64_t uCall = 0, uLobby = 0;
  };

  void Accept();
  void ReadPeer(uint32_t uPeer);
  void WritePeer(uint32_t uPeer);
  void HandleFrame(uint32_t uPeer, const std::vector<uint8_t>& body);
  // A request of a role that keeps its state in the service's folder.
  template <typename Role>
  void HandleFolderRoleRequest(Role& role, uint32_t uPeer, uint8_t uType, sys::StoreWireReader& in);
  void Drop(uint32_t uPeer, const char* pszWhat);
  void Send(uint32_t uPeer, const sys::StoreWireWriter& message);
  void SendToUser(uint64_t uUser, const sys::StoreWireWriter& message);
  void SendLobbyToMembers(const Lobby& lobby);
  void Logon(uint32_t uPeer, sys::StoreWireReader& in);
  void CreateLobby(uint32_t uPeer, sys::StoreWireReader& in);
  void JoinLobby(uint32_t uPeer, sys::StoreWireReader& in);
  void JoinLobby(uint32_t uPeer, uint64_t uCall, uint64_t uLobby);
  void LeaveLobby(uint32_t uPeer, uint64_t uLobby, uint32_t uChange);
  void SetLobbyData(uint32_t uPeer, sys::StoreWireReader& in, bool bDelete);
  void SetJoinable(uint32_t uPeer, sys::StoreWireReader& in);
  void Kick(uint32_t uPeer, sys::StoreWireReader& in);
  void RequestList(uint32_t uPeer, sys::StoreWireReader& in);
  void RegisterDatagramPort(uint32_t uPeer, sys::StoreWireReader& in);
  void SetAchievement(uint32_t uPeer, sys::StoreWireReader& in);
  void StoreStats(uint32_t uPeer);
  void ListAchievements(uint32_t uPeer);
  void Overlay(uint32_t uPeer, sys::StoreWireReader& in);
  void LoadStats(uint64_t uUser);
  void LinkPeer(uint32_t uPeer, sys::StoreWireReader& in);
  void SendEndpoint(uint64_t uTo, uint64_t uOther, uint16_t uSendPort, uint16_t uReceivePort, const uint8_t* pSecret);
  bool ShareLobby(uint64_t uA, uint64_t uB) const;
  bool OpenRelaySocket(int& iSocket, uint16_t& uPort);
  // Ends the user's links (bAll), or those to users it no longer shares a
  // lobby with; the other ends are told.
  void UnlinkUser(uint64_t uUser, bool bAll);
  void ReadRelay(int iSocket);
  void DeliverHeld();
  int RelayWaitMs(int iTimeoutMs) const;
  double RelayChance();
  void RelayDrop(const std::string& strWhy);
  // The lobby the peer's user is a member of, or null (with a drop).
  Lobby* MemberLobby(uint32_t uPeer, uint64_t uLobby, const char* pszWhat);
  uint32_t PeerOfUser(uint64_t uUser) const;
  // The peer on as the user, 0 when none (one whose connection has ended
  // is closed first).
  uint32_t HolderOf(uint64_t uUser);
  // An id nobody is on as and no local account holds.
  uint64_t NextFreeUser();
  std::string PeerLabel(uint32_t uPeer) const;
  uint32_t ServerTime() const;
  void LogLobby(const Lobby& lobby, const char* pszWhat);

  struct SocialRoles;
  bool HandleSocialFrame(uint32_t uPeer, uint8_t uType, sys::StoreWireReader& in);

  LogFn m_Log;
  std::unique_ptr<SocialRoles> m_pSocial;
  std::string m_strStatsFolder;
  std::vector<std::string> m_TextFilter;
  std::map<uint64_t, std::set<std::string>> m_Stats;  // loaded at the user's first logon
  StoreTickets m_Tickets;
  int m_iListen = -1;
  std::string m_strPath;
  uint32_t m_uLastPeer = 0;
  std::map<uint32_t, Peer> m_Peers;
  std::map<uint64_t, Lobby> m_Lobbies;
  uint64_t m_uNextUser = 0x0110000100000001ull;
  uint64_t m_uNextLobby = 0x0186000000000001ull;
  uint64_t m_uLobbySerial = 0;
  int64_t m_iTimeOffset = 0;  // server time minus the wall clock
  std::map<std::pair<uint64_t, uint64_t>, Pair> m_Pairs;
  bool m_bRelay = false;
  StoreRelayOptions m_Relay;
  uint64_t m_uRelayState = 0;
  uint64_t m_uHeldOrder = 0;
  std::vector<Held> m_Held;  // a heap, earliest due on top
  bool m_bHoldJoins = false;
  uint32_t m_uCloudDelayMs = 0;
  std::vector<HeldJoin> m_HeldJoins;  // in the order they came
  RelayCounts m_RelayCounts;
  sys::StoreDropCounter m_RelayDropped;
  StoreLeaderboards m_Leaderboards{[this](const std::string& strLine) { m_Log(strLine); }};
  StoreWorkshopRole m_Workshop{[this](const std::string& strLine) { m_Log(strLine); }};
  StoreCloudRole m_Cloud{[this](const std::string& strLine) { m_Log(strLine); }};
  StoreAccounts m_Accounts{[this](const std::string& strLine) { m_Log(strLine); }};
};

}  // namespace tools
