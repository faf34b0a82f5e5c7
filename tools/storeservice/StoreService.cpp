#include "tools/storeservice/StoreService.h"

#include "tools/storeservice/StoreStatsFile.h"
#include "sys/store/SysStoreSocialWire.h"
#include "tools/storeservice/StoreAvatarRole.h"
#include "tools/storeservice/StoreChatRole.h"
#include "tools/storeservice/StoreInviteRole.h"
#include "tools/storeservice/StorePresenceRole.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <filesystem>
#include <sys/random.h>
#include <netinet/in.h>
#include <arpa/inet.h>

namespace tools {

namespace {

constexpr uint32_t kLobbiesPerUser = 8;     // lobbies one user may be a member of
constexpr size_t kLobbiesMax = 20000;       // lobbies of the whole service
constexpr size_t kOutputMax = 8u << 20;     // bytes waiting for a slow peer

std::string Hex64(uint64_t v) {
  char sz[24];
  std::snprintf(sz, sizeof sz, "0x%016" PRIX64, v);
  return sz;
}

}  // namespace

// The social roles and what they see of the service.
struct StoreService::SocialRoles : StoreRoleHost {
  explicit SocialRoles(StoreService& service)
      : m_Service(service), presence(*this), invite(*this), chat(*this), avatar(*this) {}
  void SendToUser(uint64_t uUser, const sys::StoreWireWriter& message) override { m_Service.SendToUser(uUser, message); }
  std::vector<uint64_t> GetUsersOn() const override {
    std::vector<uint64_t> users;
    for (const auto& [uPeer, peer] : m_Service.m_Peers)
      if (peer.uUser != 0) users.push_back(peer.uUser);
    return users;
  }
  bool IsUserOn(uint64_t uUser) const override { return uUser != 0 && m_Service.PeerOfUser(uUser) != 0; }
  const sys::StoreLobbyRecord* FindLobbyRecord(uint64_t uLobby) const override {
    const auto it = m_Service.m_Lobbies.find(uLobby);
    return it != m_Service.m_Lobbies.end() ? &it->second.record : nullptr;
  }
  void Log(const std::string& strLine) override { m_Service.m_Log(strLine); }
  std::string UserLabel(uint64_t uUser) const override { return m_Service.PeerLabel(m_Service.PeerOfUser(uUser)); }
  StoreService& m_Service;
  StorePresenceRole presence;
  StoreInviteRole invite;
  StoreChatRole chat;
  StoreAvatarRole avatar;
};

StoreService::StoreService(LogFn log) : m_Log(std::move(log)), m_pSocial(std::make_unique<SocialRoles>(*this)) {}

StorePresenceRole& StoreService::GetPresenceRole() { return m_pSocial->presence; }
StoreInviteRole& StoreService::GetInviteRole() { return m_pSocial->invite; }

bool StoreService::HandleSocialFrame(uint32_t uPeer, uint8_t uType, sys::StoreWireReader& in) {
  if (!sys::IsStoreSocialMessage(uType)) return false;
  const uint64_t uUser = m_Peers.at(uPeer).uUser;
  SocialRoles& roles = *m_pSocial;
  if (!roles.presence.Handle(uUser, uType, in) && !roles.invite.Handle(uUser, uType, in) &&
      !roles.chat.Handle(uUser, uType, in) && !roles.avatar.Handle(uUser, uType, in))
    Drop(uPeer, ("unknown message type " + std::to_string(uType)).c_str());
  return true;
}

StoreService::~StoreService() {
  for (auto& [uPeer, peer] : m_Peers)
    if (peer.iSocket >= 0) close(peer.iSocket);
  for (auto& [key, pair] : m_Pairs) {
    if (pair.iLowToHigh >= 0) close(pair.iLowToHigh);
    if (pair.iHighToLow >= 0) close(pair.iHighToLow);
  }
  if (m_iListen >= 0) {
    close(m_iListen);
    unlink(m_strPath.c_str());
  }
}

bool StoreService::Listen(const std::string& strPath) {
  sockaddr_un address;
  if (!sys::MakeStoreSocketAddress(strPath, address)) {
    m_Log("the socket path is empty or too long: " + strPath);
    return false;
  }
  const size_t uSlash = strPath.rfind('/');
  if (uSlash != std::string::npos && uSlash > 0) {
    const std::string strFolder = strPath.substr(0, uSlash);
    struct stat folder;
    if (stat(strFolder.c_str(), &folder) != 0) {
      if (mkdir(strFolder.c_str(), 0700) != 0) {
        m_Log("cannot make the folder " + strFolder + ": " + std::strerror(errno));
        return false;
      }
    } else if (!S_ISDIR(folder.st_mode)) {
      m_Log("not a folder: " + strFolder);
      return false;
    }
  }
  // A socket file left by a service that died is replaced; a live service
  // keeps its socket.
  if (sys::IsStoreServiceAnswering(strPath)) {
    m_Log("another store service answers on " + strPath);
    return false;
  }
  unlink(strPath.c_str());
  m_iListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_iListen < 0 || bind(m_iListen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      chmod(strPath.c_str(), 0600) != 0 || listen(m_iListen, 64) != 0) {
    m_Log("cannot listen on " + strPath + ": " + std::strerror(errno));
    if (m_iListen >= 0) close(m_iListen);
    m_iListen = -1;
    return false;
  }
  m_strPath = strPath;
  if (m_strStatsFolder.empty()) m_strStatsFolder = uSlash != std::string::npos ? strPath.substr(0, uSlash) : ".";
  m_Log("listening on " + strPath);
  return true;
}

void StoreService::Run(const std::atomic<bool>& bStop, std::atomic<bool>& bRelease) {
  while (!bStop.load()) {
    Poll(200);
    if (bRelease.exchange(false)) ReleaseJoins();
  }
}

void StoreService::Poll(int iTimeoutMs) {
  std::vector<pollfd> fds;
  std::vector<uint32_t> peers;
  if (m_iListen >= 0) fds.push_back({m_iListen, POLLIN, 0});
  for (const auto& [uPeer, peer] : m_Peers) {
    if (peer.iSocket < 0) continue;
    const short events = static_cast<short>(POLLIN | (peer.output.size() > peer.uOutputStart ? POLLOUT : 0));
    fds.push_back({peer.iSocket, events, 0});
    peers.push_back(uPeer);
  }
  const size_t uRelayFirst = fds.size();
  for (const auto& [key, pair] : m_Pairs) {
    if (pair.iLowToHigh >= 0) fds.push_back({pair.iLowToHigh, POLLIN, 0});
    if (pair.iHighToLow >= 0) fds.push_back({pair.iHighToLow, POLLIN, 0});
  }
  const int iReady = poll(fds.data(), fds.size(), RelayWaitMs(iTimeoutMs));
  DeliverHeld();
  if (iReady <= 0) return;
  size_t uFirst = 0;
  if (m_iListen >= 0) {
    uFirst = 1;
    if (fds[0].revents & POLLIN) Accept();
  }
  for (size_t i = uRelayFirst; i < fds.size(); ++i)
    if (fds[i].revents & POLLIN) ReadRelay(fds[i].fd);
  DeliverHeld();
  for (size_t i = uFirst; i < uRelayFirst; ++i) {
    const uint32_t uPeer = peers[i - uFirst];
    if (fds[i].revents & POLLOUT) WritePeer(uPeer);
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadPeer(uPeer);
  }
  // Closing one peer may find others gone: until none is left to close.
  for (;;) {
    auto it = std::find_if(m_Peers.begin(), m_Peers.end(), [](const auto& entry) { return entry.second.bClosing; });
    if (it == m_Peers.end()) break;
    ClosePeer(it->first, it->second.pszClosing);
  }
}

void StoreService::Accept() {
  for (;;) {
    const int iSocket = accept4(m_iListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (iSocket < 0) return;
    ucred credentials;
    socklen_t uLength = sizeof credentials;
    if (getsockopt(iSocket, SOL_SOCKET, SO_PEERCRED, &credentials, &uLength) != 0 || uLength != sizeof credentials ||
        credentials.uid != getuid()) {
      m_Log("refused a client of another user (pid " + std::to_string(credentials.pid) + ")");
      close(iSocket);
      continue;
    }
    if (++m_uLastPeer == 0) ++m_uLastPeer;
    Peer& peer = m_Peers[m_uLastPeer];
    peer.iSocket = iSocket;
    m_Log("client " + std::to_string(m_uLastPeer) + " connected (pid " + std::to_string(credentials.pid) + ")");
  }
}

uint32_t StoreService::AddLocalPeer() {
  if (++m_uLastPeer == 0) ++m_uLastPeer;
  m_Peers[m_uLastPeer];
  return m_uLastPeer;
}

void StoreService::ReadPeer(uint32_t uPeer) {
  uint8_t buffer[16384];
  for (;;) {
    auto it = m_Peers.find(uPeer);
    if (it == m_Peers.end()) return;
    const ssize_t iRead = recv(it->second.iSocket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (iRead > 0) {
      if (!Receive(uPeer, buffer, static_cast<size_t>(iRead))) return;
      continue;
    }
    if (iRead < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    ClosePeer(uPeer, iRead == 0 ? "disconnected" : "lost");
    return;
  }
}

void StoreService::WritePeer(uint32_t uPeer) {
  auto it = m_Peers.find(uPeer);
  if (it == m_Peers.end() || it->second.iSocket < 0 || it->second.bClosing) return;
  Peer& peer = it->second;
  while (peer.uOutputStart < peer.output.size()) {
    const ssize_t iSent = send(peer.iSocket, peer.output.data() + peer.uOutputStart,
                               peer.output.size() - peer.uOutputStart, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (iSent < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      // Closed at the end of the poll pass: a sender may be walking the peers.
      peer.bClosing = true;
      peer.pszClosing = "lost";
      peer.output.clear();
      peer.uOutputStart = 0;
      return;
    }
    peer.uOutputStart += static_cast<size_t>(iSent);
  }
  peer.output.clear();
  peer.uOutputStart = 0;
}

bool StoreService::Receive(uint32_t uPeer, const uint8_t* pBytes, size_t uSize) {
  auto it = m_Peers.find(uPeer);
  if (it == m_Peers.end()) return false;
  it->second.input.Append(pBytes, uSize);
  std::vector<uint8_t> body;
  for (;;) {
    it = m_Peers.find(uPeer);
    if (it == m_Peers.end()) return false;
    if (it->second.bClosing) return true;
    const sys::StoreFrameBuffer::Status eStatus = it->second.input.Next(body);
    if (eStatus == sys::StoreFrameBuffer::kNone) return true;
    if (eStatus == sys::StoreFrameBuffer::kMalformed) {
      ClosePeer(uPeer, "sent a malformed frame");
      return false;
    }
    HandleFrame(uPeer, body);
  }
}

void StoreService::ClosePeer(uint32_t uPeer, const char* pszWhy) {
  auto it = m_Peers.find(uPeer);
  if (it == m_Peers.end()) return;
  m_Log(PeerLabel(uPeer) + " " + pszWhy);
  const uint64_t uUser = it->second.uUser;
  if (it->second.iSocket >= 0) close(it->second.iSocket);
  m_Peers.erase(it);
  if (uUser == 0) return;
  m_pSocial->presence.OnLogoff(uUser);
  m_pSocial->invite.OnLogoff(uUser);
  m_Cloud.OnLogoff(uUser);
  UnlinkUser(uUser, true);
  std::vector<uint64_t> lobbies;
  for (const auto& [uLobby, lobby] : m_Lobbies)
    if (std::find(lobby.record.members.begin(), lobby.record.members.end(), uUser) != lobby.record.members.end())
      lobbies.push_back(uLobby);
  for (const uint64_t uLobby : lobbies) {
    auto lobby = m_Lobbies.find(uLobby);
    if (lobby == m_Lobbies.end()) continue;
    std::vector<uint64_t>& members = lobby->second.record.members;
    if (std::find(members.begin(), members.end(), uUser) == members.end()) continue;
    std::erase(members, uUser);
    if (members.empty()) {
      LogLobby(lobby->second, "closed");
      m_Lobbies.erase(lobby);
      continue;
    }
    if (lobby->second.record.uOwner == uUser) lobby->second.record.uOwner = members.front();
    LogLobby(lobby->second, (Hex64(uUser) + " disconnected").c_str());
    SendLobbyToMembers(lobby->second);
    const sys::StoreWireWriter change = sys::StoreWireWriter(sys::kStoreMsg_LobbyChatUpdate)
                                            .U64(uLobby).U64(uUser).U64(uUser).U32(sys::kStoreChange_Disconnected);
    for (const uint64_t uMember : members) SendToUser(uMember, change);
  }
  for (auto& [uOther, other] : m_Peers)
    if (other.uUser != 0) Send(uOther, sys::StoreWireWriter(sys::kStoreMsg_UserOffline).U64(uUser));
}

std::string StoreService::PeerLabel(uint32_t uPeer) const {
  auto it = m_Peers.find(uPeer);
  std::string label = "client " + std::to_string(uPeer);
  if (it != m_Peers.end() && it->second.uUser != 0) label += " (" + Hex64(it->second.uUser) + ")";
  return label;
}

void StoreService::Drop(uint32_t uPeer, const char* pszWhat) {
  m_Log(PeerLabel(uPeer) + ": dropped a bad request: " + pszWhat);
}

void StoreService::Send(uint32_t uPeer, const sys::StoreWireWriter& message) {
  auto it = m_Peers.find(uPeer);
  if (it == m_Peers.end()) return;
  const std::vector<uint8_t> frame = message.Frame();
  if (frame.empty()) return;  // every message made here fits; a guard only
  Peer& peer = it->second;
  if (peer.iSocket < 0) return;
  if (peer.bClosing) return;
  if (peer.output.size() - peer.uOutputStart + frame.size() > kOutputMax) {
    // Closed at the end of the poll pass: the request being handled may
    // still refer to the peer.
    peer.bClosing = true;
    peer.pszClosing = "reads too slowly";
    peer.output.clear();
    peer.uOutputStart = 0;
    return;
  }
  peer.output.insert(peer.output.end(), frame.begin(), frame.end());
  WritePeer(uPeer);
}

uint32_t StoreService::HolderOf(uint64_t uUser) {
  const uint32_t uPeer = PeerOfUser(uUser);
  if (uPeer == 0) return 0;
  // A client that has just gone (a program started again at once) may not
  // have been read to its end yet. A connection whose other end has hung up
  // is read to its end now: its last requests are handled as they would have
  // been (a cloud write, a lobby left), and its end lets its user go.
  const Peer& peer = m_Peers.at(uPeer);
  if (peer.iSocket < 0 || peer.bClosing) return uPeer;
  pollfd hangup{peer.iSocket, POLLRDHUP, 0};
  if (poll(&hangup, 1, 0) <= 0 || (hangup.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) return uPeer;
  ReadPeer(uPeer);
  return m_Peers.contains(uPeer) ? uPeer : 0;
}

uint64_t StoreService::NextFreeUser() {
  while (m_uNextUser == 0 || PeerOfUser(m_uNextUser) != 0 || m_Accounts.IsAccountUser(m_uNextUser)) ++m_uNextUser;
  return m_uNextUser++;
}

uint32_t StoreService::PeerOfUser(uint64_t uUser) const {
  for (const auto& [uPeer, peer] : m_Peers)
    if (peer.uUser == uUser) return uPeer;
  return 0;
}

void StoreService::SendToUser(uint64_t uUser, const sys::StoreWireWriter& message) {
  const uint32_t uPeer = PeerOfUser(uUser);
  if (uPeer != 0) Send(uPeer, message);
}

void StoreService::SendLobbyToMembers(const Lobby& lobby) {
  sys::StoreWireWriter state(sys::kStoreMsg_LobbyState);
  state.Lobby(lobby.record);
  for (const uint64_t uMember : lobby.record.members) SendToUser(uMember, state);
}

uint32_t StoreService::ServerTime() const {
  return static_cast<uint32_t>(static_cast<int64_t>(std::time(nullptr)) + m_iTimeOffset);
}

void StoreService::LogLobby(const Lobby& lobby, const char* pszWhat) {
  std::string line = "lobby " + Hex64(lobby.record.uLobby) + " " + pszWhat + "; owner " + Hex64(lobby.record.uOwner) +
                     "; members";
  for (const uint64_t uMember : lobby.record.members) {
    const uint32_t uPeer = PeerOfUser(uMember);
    line += " " + Hex64(uMember);
    if (uPeer != 0) line += " \"" + m_Peers.at(uPeer).strName + "\"";
  }
  m_Log(line);
}

template <typename Role>
void StoreService::HandleFolderRoleRequest(Role& role, uint32_t uPeer, uint8_t uType, sys::StoreWireReader& in) {
  role.SetFolder(m_strStatsFolder);
  std::optional<sys::StoreWireWriter> answer;
  std::string strWhy;
  if (!role.HandleRequest(uType, in, m_Peers.at(uPeer).uUser, PeerLabel(uPeer), answer, strWhy))
    Drop(uPeer, ("a malformed " + strWhy).c_str());
  else if (answer)
    Send(uPeer, *answer);
}

void StoreService::HandleFrame(uint32_t uPeer, const std::vector<uint8_t>& body) {
  sys::StoreWireReader in(body.data(), body.size());
  const uint8_t uType = in.U8();
  const bool bLoggedOn = m_Peers.at(uPeer).uUser != 0;
  if (uType != sys::kStoreMsg_Logon && !bLoggedOn) {
    Drop(uPeer, "not logged on");
    return;
  }
  if (StoreLeaderboards::IsRequest(uType)) {  // the leaderboard role
    const Peer& peer = m_Peers.at(uPeer);
    std::vector<uint64_t> friends;
    for (const auto& [uOther, other] : m_Peers)
      if (other.uUser != 0 && other.uUser != peer.uUser) friends.push_back(other.uUser);
    m_Leaderboards.SetFolder(m_strStatsFolder);
    m_Leaderboards.SetName(peer.uUser, peer.strName);
    std::string strWhy;
    if (auto answer = m_Leaderboards.HandleRequest(uType, in, peer.uUser, friends, strWhy))
      Send(uPeer, *answer);
    else
      Drop(uPeer, ("a malformed " + strWhy).c_str());
    return;
  }
  // The roles that answer by file: the workshop and the cloud files.
  if (StoreWorkshopRole::IsRequest(uType)) {
    HandleFolderRoleRequest(m_Workshop, uPeer, uType, in);
    return;
  }
  if (StoreCloudRole::IsRequest(uType)) {
    if (m_uCloudDelayMs != 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_uCloudDelayMs));
    HandleFolderRoleRequest(m_Cloud, uPeer, uType, in);
    return;
  }
  switch (uType) {
    case sys::kStoreMsg_Logon: Logon(uPeer, in); return;
    case sys::kStoreMsg_SetTime: {
      const uint32_t uTime = in.U32();
      if (!in.Done()) break;
      m_iTimeOffset = static_cast<int64_t>(uTime) - static_cast<int64_t>(std::time(nullptr));
      m_Log(PeerLabel(uPeer) + " set the server time to " + std::to_string(uTime));
      for (auto& [uOther, other] : m_Peers)
        if (other.uUser != 0) Send(uOther, sys::StoreWireWriter(sys::kStoreMsg_Time).U32(uTime));
      return;
    }
    case sys::kStoreMsg_CreateLobby: CreateLobby(uPeer, in); return;
    case sys::kStoreMsg_JoinLobby: JoinLobby(uPeer, in); return;
    case sys::kStoreMsg_LeaveLobby: {
      const uint64_t uLobby = in.U64();
      if (!in.Done()) break;
      if (MemberLobby(uPeer, uLobby, "leave") != nullptr) LeaveLobby(uPeer, uLobby, sys::kStoreChange_Left);
      return;
    }
    case sys::kStoreMsg_SetLobbyData: SetLobbyData(uPeer, in, false); return;
    case sys::kStoreMsg_DeleteLobbyData: SetLobbyData(uPeer, in, true); return;
    case sys::kStoreMsg_SetJoinable: SetJoinable(uPeer, in); return;
    case sys::kStoreMsg_Kick: Kick(uPeer, in); return;
    case sys::kStoreMsg_RequestList: RequestList(uPeer, in); return;
    case sys::kStoreMsg_PeerPort: RegisterDatagramPort(uPeer, in); return;
    case sys::kStoreMsg_PeerRequest: LinkPeer(uPeer, in); return;
    case sys::kStoreMsg_SetAchievement: SetAchievement(uPeer, in); return;
    case sys::kStoreMsg_StoreStats:
      if (!in.Done()) break;
      StoreStats(uPeer);
      return;
    case sys::kStoreMsg_ListAchievements:
      if (!in.Done()) break;
      ListAchievements(uPeer);
      return;
    case sys::kStoreMsg_Overlay: Overlay(uPeer, in); return;
    case sys::kStoreMsg_RequestTicket:
      if (!in.Done()) break;
      Send(uPeer, sys::StoreWireWriter(sys::kStoreMsg_Ticket).Text(m_Tickets.Issue(m_Peers.at(uPeer).uUser)));
      return;
    case sys::kStoreMsg_CheckTicket: {
      const uint64_t uUser = in.U64();
      const std::string ticket = in.Text(sys::kStoreTicketSize);
      if (!in.Done()) break;
      Send(uPeer, sys::StoreWireWriter(sys::kStoreMsg_TicketCheck)
                      .U64(uUser)
                      .Text(ticket)
                      .U8(m_Tickets.Belongs(uUser, ticket) ? 1 : 0));
      return;
    }
    default:
      if (HandleSocialFrame(uPeer, uType, in)) return;
      Drop(uPeer, ("unknown message type " + std::to_string(uType)).c_str()); return;
  }
  Drop(uPeer, "a malformed message");
}

void StoreService::Logon(uint32_t uPeer, sys::StoreWireReader& in) {
  const uint64_t uWanted = in.U64();
  std::string strName = in.Text(sys::kStoreNameMax);
  const std::string strKey = in.Text(sys::kStoreAccountKeySize);
  if (!in.Done() || (!strKey.empty() && !StoreAccounts::IsKey(strKey))) {
    Drop(uPeer, "a malformed logon");
    return;
  }
  if (m_Peers.at(uPeer).uUser != 0) {
    Drop(uPeer, "a second logon");
    return;
  }
  const auto Refuse = [&](uint32_t uResult, const std::string& strWhy) {
    m_Log(PeerLabel(uPeer) + " asked for the user id " + Hex64(uWanted) + ", which " + strWhy);
    Send(uPeer, sys::StoreWireWriter(sys::kStoreMsg_LogonAck).U32(uResult).U64(0).U32(ServerTime()).U8(0));
  };
  m_Accounts.SetFolder(m_strStatsFolder);
  uint64_t uUser = 0;
  bool bAccount = false;
  std::string strHow;
  if (!strKey.empty()) {
    // A local account: its own id for good, the wanted one only when the
    // account is new and nobody has that id.
    const uint64_t uOwn = m_Accounts.FindUser(strKey);
    if (uOwn != 0 && HolderOf(uOwn) != 0) {
      uUser = NextFreeUser();
      strHow = " for this connection only: its local account's user " + Hex64(uOwn) + " is on already";
    } else if (uOwn != 0) {
      uUser = uOwn;
      bAccount = true;
      strHow = " (its local account's user)";
      if (uWanted != 0 && uWanted != uOwn) strHow += "; it asked for " + Hex64(uWanted) + ", not its account's";
    } else {
      const bool bWantedFree = uWanted != 0 && HolderOf(uWanted) == 0 && !m_Accounts.IsAccountUser(uWanted);
      uUser = bWantedFree ? uWanted : NextFreeUser();
      std::string strWhy;
      bAccount = m_Accounts.Add(strKey, uUser, strWhy);
      strHow = bAccount ? " (a new local account's user for good)" : " for this connection only: no account (" + strWhy + ")";
      if (uWanted != 0 && !bWantedFree) strHow += "; it asked for " + Hex64(uWanted) + ", which is not free";
    }
  } else if (uWanted != 0) {
    if (HolderOf(uWanted) != 0) {
      Refuse(2, "is on already");
      return;
    }
    if (m_Accounts.IsAccountUser(uWanted)) {
      Refuse(3, "is a local account's: only that account's key logs on as it");
      return;
    }
    uUser = uWanted;
  } else {
    uUser = NextFreeUser();
  }
  if (strName.empty()) strName = "Player";
  // Tell the others first, then the newcomer who is on.
  for (auto& [uOther, other] : m_Peers)
    if (other.uUser != 0) Send(uOther, sys::StoreWireWriter(sys::kStoreMsg_UserOnline).U64(uUser).Text(strName));
  auto it = m_Peers.find(uPeer);
  if (it == m_Peers.end()) return;
  it->second.uUser = uUser;
  it->second.strName = strName;
  m_Log(PeerLabel(uPeer) + " logged on as \"" + strName + "\"" + strHow);
  LoadStats(uUser);
  Send(uPeer, sys::StoreWireWriter(sys::kStoreMsg_LogonAck).U32(1).U64(uUser).U32(ServerTime()).U8(bAccount ? 1 : 0));
  sys::StoreWireWriter filter(sys::kStoreMsg_TextFilter);
  filter.U16(static_cast<uint16_t>(m_TextFilter.size()));
  for (const std::string& strText : m_TextFilter) filter.Text(strText);
  Send(uPeer, filter);
  for (auto& [uOther, other] : m_Peers)
    if (other.uUser != 0 && uOther != uPeer)
      Send(uPeer, sys::StoreWireWriter(sys::kStoreMsg_UserOnline).U64(other.uUser).Text(other.strName));
  m_pSocial->presence.OnLogon(uUser);
}

bool StoreService::SetTextFilter(const std::vector<std::string>& texts) {
  if (texts.size() > sys::kStoreTextRulesMax) return false;
  for (const std::string& strText : texts)
    if (strText.empty() || strText.size() > sys::kStoreTextRuleMax) return false;
  m_TextFilter = texts;
  return true;
}

void StoreService::LoadStats(uint64_t uUser) {
  if (m_Stats.count(uUser) != 0) return;
  std::set<std::string>& achievements = m_Stats[uUser];
  if (m_strStatsFolder.empty()) return;
  const std::string strPath = m_strStatsFolder + "/" + StoreStatsFileName(uUser);
  std::string strWhy;
  if (ReadStoreStats(strPath, achievements, strWhy)) return;
  // A file that cannot be read (damaged, too big, or a read that failed) is
  // moved aside before the next store writes a new one, so that its bytes
  // are never lost.
  const std::string strKept = strPath + ".damaged";
  std::error_code error;
  std::filesystem::rename(strPath, strKept, error);
  m_Log("the statistics file " + strPath + " is damaged (" + strWhy +
        "): the user has no achievements until its next store; " +
        (error ? "it could not be moved aside (" + error.message() + ")" : "it is kept as " + strKept));
}

std::set<std::string> StoreService::GetAchievements(uint64_t uUser) const {
  const auto it = m_Stats.find(uUser);
  return it != m_Stats.end() ? it->second : std::set<std::string>();
}

void StoreService::SetAchievement(uint32_t uPeer, sys::StoreWireReader& in) {
  const std::string strName = in.Text(sys::kStoreAchievementNameMax);
  if (!in.Done() || !IsStoreAchievementName(strName)) {
    Drop(uPeer, "a malformed achievement");
    return;
  }
  std::set<std::string>& achievements = m_Stats[m_Peers.at(uPeer).uUser];
  if (achievements.count(strName) != 0) return;
  if (achievements.size() >= sys::kStoreAchievementsMax) {
    Drop(uPeer, "an achievement past the most a user has");
    return;
  }
  achievements.insert(strName);
  m_Log(PeerLabel(uPeer) + " set the achievement \"" + strName + "\"");
}

void StoreService::StoreStats(uint32_t uPeer) {
  const uint64_t uUser = m_Peers.at(uPeer).uUser;
  const std::set<std::string>& achievements = m_Stats[uUser];
  if (m_strStatsFolder.empty()) return;
  const std::string strPath = m_strStatsFolder + "/" + StoreStatsFileName(uUser);
  std::string strWhy;
  if (WriteStoreStats(strPath, uUser, achievements, strWhy))
    m_Log(PeerLabel(uPeer) + " stored its statistics (" + std::to_string(achievements.size()) + " achievements) in " +
          strPath);
  else
    m_Log("cannot write the statistics file " + strPath + ": " + strWhy);
}

void StoreService::ListAchievements(uint32_t uPeer) {
  const std::set<std::string>& achievements = m_Stats[m_Peers.at(uPeer).uUser];
  sys::StoreWireWriter answer(sys::kStoreMsg_Achievements);
  answer.U16(static_cast<uint16_t>(achievements.size()));
  for (const std::string& strName : achievements) answer.Text(strName);
  Send(uPeer, answer);
}

void StoreService::Overlay(uint32_t uPeer, sys::StoreWireReader& in) {
  const std::string strPage = in.Text(sys::kStoreOverlayTextMax);
  const std::string strArgument = in.Text(sys::kStoreOverlayTextMax);
  if (!in.Done()) {
    Drop(uPeer, "a malformed overlay call");
    return;
  }
  m_Log(PeerLabel(uPeer) + " asked for the overlay \"" + strPage + "\" (" + strArgument + "); nothing is shown");
}

StoreService::Lobby* StoreService::MemberLobby(uint32_t uPeer, uint64_t uLobby, const char* pszWhat) {
  auto it = m_Lobbies.find(uLobby);
  const uint64_t uUser = m_Peers.at(uPeer).uUser;
  if (it == m_Lobbies.end() || std::find(it->second.record.members.begin(), it->second.record.members.end(), uUser) ==
                                   it->second.record.members.end()) {
    Drop(uPeer, (std::string(pszWhat) + " of lobby " + Hex64(uLobby) + ", not a member").c_str());
    return nullptr;
  }
  return &it->second;
}

void StoreService::CreateLobby(uint32_t uPeer, sys::StoreWireReader& in) {
  const uint64_t uCall = in.U64();
  const int32_t iType = in.I32();
  const int32_t iMax = in.I32();
  if (!in.Done()) {
    Drop(uPeer, "a malformed lobby creation");
    return;
  }
  const uint64_t uUser = m_Peers.at(uPeer).uUser;
  uint32_t uMemberOf = 0;
  for (const auto& [uLobby, lobby] : m_Lobbies)
    uMemberOf += static_cast<uint32_t>(std::count(lobby.record.members.begin(), lobby.record.members.end(), uUser));
  if (iType < 0 || iType > 3 || iMax < 1 || iMax > static_cast<int32_t>(sys::kStoreMembersMax) ||
      uMemberOf >= kLobbiesPerUser || m_Lobbies.size() >= kLobbiesMax) {
    m_Log(PeerLabel(uPeer) + ": refused a lobby of type " + std::to_string(iType) + " for " + std::to_string(iMax) +
          " members");
    Send(uPeer, sys::StoreWireWriter(sys::kStoreMsg_LobbyCreated).U64(uCall).U32(2).U64(0));
    return;
  }
  Lobby& lobby = m_Lobbies[m_uNextLobby];
  lobby.record.uLobby = m_uNextLobby++;
  lobby.record.uOwner = uUser;
  lobby.record.iType = iType;
  lobby.record.iMaxMembers = iMax;
  lobby.record.members.push_back(uUser);
  lobby.uSerial = ++m_uLobbySerial;
  LogLobby(lobby, "created");
  // The record before the answer: a client acts on the answer as soon as
  // it reads it (the owner writes the lobby's data), and may read it before
  // the next message is written.
  SendLobbyToMembers(lobby);
  Send(uPeer, sys::StoreWireWriter(sys::kStoreMsg_LobbyCreated).U64(uCall).U32(1).U64(lobby.record.uLobby));
  Send(uPeer, sys::StoreWireWriter(sys::kStoreMsg_LobbyEnter).U64(0).U64(lobby.record.uLobby).U32(sys::kStoreEnter_Success));
}

void StoreService::JoinLobby(uint32_t uPeer, sys::StoreWireReader& in) {
  const uint64_t uCall = in.U64();
  const uint64_t uLobby = in.U64();
  if (!in.Done()) {
    Drop(uPeer, "a malformed join");
    return;
  }
  if (m_bHoldJoins) {
    m_HeldJoins.push_back({uPeer, uCall, uLobby});
    m_Log(PeerLabel(uPeer) + " asks to join lobby " + Hex64(uLobby) + ": held");
    return;
  }
  JoinLobby(uPeer, uCall, uLobby);
}

void StoreService::ReleaseJoins() {
  m_bHoldJoins = false;
  std::vector<HeldJoin> held;
  held.swap(m_HeldJoins);
  m_Log("the held joins are answered (" + std::to_string(held.size()) + ")");
  for (const HeldJoin& join : held)
    if (m_Peers.count(join.uPeer) != 0) JoinLobby(join.uPeer, join.uCall, join.uLobby);
}

void StoreService::JoinLobby(uint32_t uPeer, uint64_t uCall, uint64_t uLobby) {
  const uint64_t uUser = m_Peers.at(uPeer).uUser;
  auto it = m_Lobbies.find(uLobby);
  uint32_t uResponse = sys::kStoreEnter_Success;
  uint32_t uMemberOf = 0;
  for (const auto& [uId, lobby] : m_Lobbies)
    uMemberOf += static_cast<uint32_t>(std::count(lobby.record.members.begin(), lobby.record.members.end(), uUser));
  if (it == m_Lobbies.end()) {
    uResponse = sys::kStoreEnter_DoesntExist;
  } else {
    std::vector<uint64_t>& members = it->second.record.members;
    if (std::find(members.begin(), members.end(), uUser) != members.end()) {
      uResponse = sys::kStoreEnter_Success;  // a member already: entered again, nothing changes
    } else if (!it->second.record.bJoinable || uMemberOf >= kLobbiesPerUser) {
      uResponse = sys::kStoreEnter_NotAllowed;
    } else if (members.size() >= static_cast<size_t>(it->second.record.iMaxMembers)) {
      uResponse = sys::kStoreEnter_Full;
    } else {
      members.push_back(uUser);
      LogLobby(it->second, (Hex64(uUser) + " joined").c_str());
      SendLobbyToMembers(it->second);
      const sys::StoreWireWriter change = sys::StoreWireWriter(sys::kStoreMsg_LobbyChatUpdate)
                                              .U64(uLobby).U64(uUser).U64(uUser).U32(sys::kStoreChange_Entered);
      for (const uint64_t uMember : members)
        if (uMember != uUser) SendToUser(uMember, change);
    }
    if (uResponse == sys::kStoreEnter_Success) SendToUser(uUser, sys::StoreWireWriter(sys::kStoreMsg_LobbyState).Lobby(it->second.record));
  }
  if (uResponse != sys::kStoreEnter_Success)
    m_Log(PeerLabel(uPeer) + " could not join lobby " + Hex64(uLobby) + " (response " + std::to_string(uResponse) + ")");
  Send(uPeer, sys::StoreWireWriter(sys::kStoreMsg_LobbyEnter).U64(uCall).U64(uLobby).U32(uResponse));
}

void StoreService::LeaveLobby(uint32_t uPeer, uint64_t uLobby, uint32_t uChange) {
  if (uPeer == 0) return;
  auto it = m_Lobbies.find(uLobby);
  if (it == m_Lobbies.end()) return;
  const uint64_t uUser = m_Peers.at(uPeer).uUser;
  std::vector<uint64_t>& members = it->second.record.members;
  std::erase(members, uUser);
  if (members.empty()) {
    LogLobby(it->second, (Hex64(uUser) + " left; closed").c_str());
    m_Lobbies.erase(it);
    return;
  }
  UnlinkUser(uUser, false);
  if (it->second.record.uOwner == uUser) it->second.record.uOwner = members.front();
  LogLobby(it->second, (Hex64(uUser) + (uChange == sys::kStoreChange_Kicked ? " was kicked" : " left")).c_str());
  SendLobbyToMembers(it->second);
  const sys::StoreWireWriter change =
      sys::StoreWireWriter(sys::kStoreMsg_LobbyChatUpdate).U64(uLobby).U64(uUser).U64(uUser).U32(uChange);
  const std::vector<uint64_t> tellThem = members;
  for (const uint64_t uMember : tellThem) SendToUser(uMember, change);
}

void StoreService::SetLobbyData(uint32_t uPeer, sys::StoreWireReader& in, bool bDelete) {
  const uint64_t uLobby = in.U64();
  const std::string strKey = in.Text(sys::kStoreKeyMax);
  const std::string strValue = bDelete ? std::string() : in.Text(sys::kStoreValueMax);
  if (!in.Done() || strKey.empty()) {
    Drop(uPeer, "a malformed lobby data message");
    return;
  }
  Lobby* pLobby = MemberLobby(uPeer, uLobby, "lobby data");
  if (pLobby == nullptr) return;
  if (pLobby->record.uOwner != m_Peers.at(uPeer).uUser) {
    Drop(uPeer, ("lobby data of lobby " + Hex64(uLobby) + ", not its owner").c_str());
    return;
  }
  auto& data = pLobby->record.data;
  auto entry = std::find_if(data.begin(), data.end(), [&strKey](const auto& pair) { return pair.first == strKey; });
  if (bDelete) {
    if (entry == data.end()) return;
    data.erase(entry);
  } else {
    if (entry != data.end() && entry->second == strValue) return;
    size_t uBytes = strKey.size() + strValue.size();
    for (const auto& [key, value] : data)
      if (key != strKey) uBytes += key.size() + value.size();
    if (uBytes > sys::kStoreLobbyDataMax) {
      Drop(uPeer, ("lobby data of lobby " + Hex64(uLobby) + " over its size").c_str());
      return;
    }
    if (entry != data.end()) {
      entry->second = strValue;
    } else {
      // Key order, as the store keeps them.
      auto at = std::lower_bound(data.begin(), data.end(), strKey,
                                 [](const auto& pair, const std::string& key) { return pair.first < key; });
      data.emplace(at, strKey, strValue);
    }
  }
  SendLobbyToMembers(*pLobby);
  const sys::StoreWireWriter update = sys::StoreWireWriter(sys::kStoreMsg_LobbyDataUpdate).U64(uLobby).U64(uLobby);
  for (const uint64_t uMember : pLobby->record.members) SendToUser(uMember, update);
}

void StoreService::SetJoinable(uint32_t uPeer, sys::StoreWireReader& in) {
  const uint64_t uLobby = in.U64();
  const uint8_t uJoinable = in.U8();
  if (!in.Done() || uJoinable > 1) {
    Drop(uPeer, "a malformed joinable flag");
    return;
  }
  Lobby* pLobby = MemberLobby(uPeer, uLobby, "joinable flag");
  if (pLobby == nullptr) return;
  if (pLobby->record.uOwner != m_Peers.at(uPeer).uUser) {
    Drop(uPeer, ("joinable flag of lobby " + Hex64(uLobby) + ", not its owner").c_str());
    return;
  }
  pLobby->record.bJoinable = uJoinable != 0;
  SendLobbyToMembers(*pLobby);
}

void StoreService::Kick(uint32_t uPeer, sys::StoreWireReader& in) {
  const uint64_t uLobby = in.U64();
  const uint64_t uUser = in.U64();
  if (!in.Done()) {
    Drop(uPeer, "a malformed kick");
    return;
  }
  Lobby* pLobby = MemberLobby(uPeer, uLobby, "kick");
  if (pLobby == nullptr) return;
  const uint64_t uOwner = m_Peers.at(uPeer).uUser;
  const auto& members = pLobby->record.members;
  if (pLobby->record.uOwner != uOwner || uUser == uOwner ||
      std::find(members.begin(), members.end(), uUser) == members.end()) {
    Drop(uPeer, ("kick of " + Hex64(uUser) + " from lobby " + Hex64(uLobby)).c_str());
    return;
  }
  const uint32_t uTarget = PeerOfUser(uUser);
  if (uTarget == 0) return;
  Send(uTarget, sys::StoreWireWriter(sys::kStoreMsg_LobbyKicked).U64(uLobby).U64(uOwner));
  LeaveLobby(uTarget, uLobby, sys::kStoreChange_Kicked);
}

void StoreService::RequestList(uint32_t uPeer, sys::StoreWireReader& in) {
  const uint64_t uCall = in.U64();
  const uint8_t uCount = in.U8();
  std::vector<sys::StoreLobbyFilter> filters;
  if (uCount > sys::kStoreFiltersMax) in.Fail();
  for (uint8_t i = 0; in.Ok() && i < uCount; ++i) {
    sys::StoreLobbyFilter filter;
    filter.strKey = in.Text(sys::kStoreKeyMax);
    filter.iComparison = static_cast<int8_t>(in.U8());
    if (filter.iComparison == sys::kStoreCompare_Text) {
      filter.strText = in.Text(sys::kStoreValueMax);
    } else if (filter.iComparison >= -2 && filter.iComparison <= 3) {
      filter.iValue = in.I64();
    } else {
      in.Fail();
    }
    filters.push_back(std::move(filter));
  }
  const uint8_t uMost = in.U8();
  if (!in.Done()) {
    Drop(uPeer, "a malformed lobby search");
    return;
  }
  const size_t uLimit = std::min<size_t>(uMost == 0 ? sys::kStoreResultsMax : uMost, sys::kStoreResultsMax);
  sys::StoreWireWriter list(sys::kStoreMsg_LobbyList);
  std::vector<const Lobby*> found;
  // Lobbies are kept by id, which grows with creation: oldest first.
  for (const auto& [uLobby, lobby] : m_Lobbies) {
    if (found.size() >= uLimit) break;
    const sys::StoreLobbyRecord& record = lobby.record;
    // Searches find public and invisible lobbies: an invisible one is only
    // kept out of what friends are shown of its members.
    if ((record.iType != 2 && record.iType != 3) || !record.bJoinable ||
        record.members.size() >= static_cast<size_t>(record.iMaxMembers))
      continue;
    const bool bMatches = std::all_of(filters.begin(), filters.end(), [&record](const sys::StoreLobbyFilter& filter) {
      auto entry = std::find_if(record.data.begin(), record.data.end(),
                                [&filter](const auto& pair) { return pair.first == filter.strKey; });
      return sys::StoreFilterMatches(filter, entry == record.data.end() ? nullptr : &entry->second);
    });
    if (bMatches) found.push_back(&lobby);
  }
  for (const Lobby* pLobby : found) Send(uPeer, sys::StoreWireWriter(sys::kStoreMsg_LobbyState).Lobby(pLobby->record));
  list.U64(uCall).U8(static_cast<uint8_t>(found.size()));
  for (const Lobby* pLobby : found) list.U64(pLobby->record.uLobby);
  Send(uPeer, list);
}

// ---- peer packets ---------------------------------------------------------

bool ParseStoreRelayOptions(const std::string& strText, StoreRelayOptions& options, std::string& strError) {
  StoreRelayOptions parsed;
  size_t uStart = 0;
  while (uStart <= strText.size()) {
    const size_t uEnd = std::min(strText.find(',', uStart), strText.size());
    const std::string item = strText.substr(uStart, uEnd - uStart);
    const size_t uEquals = item.find('=');
    if (uEquals == std::string::npos || uEquals == 0 || uEquals + 1 == item.size()) {
      strError = "not a name=value item: \"" + item + "\"";
      return false;
    }
    const std::string name = item.substr(0, uEquals), value = item.substr(uEquals + 1);
    char* pEnd = nullptr;
    errno = 0;
    if (name == "loss" || name == "reorder" || name == "dup") {
      const double f = std::strtod(value.c_str(), &pEnd);
      if (errno != 0 || *pEnd != '\0' || !(f >= 0.0 && f <= 1.0)) {
        strError = name + " is a chance from 0 to 1: \"" + value + "\"";
        return false;
      }
      (name == "loss" ? parsed.fLoss : name == "reorder" ? parsed.fReorder : parsed.fDuplicate) = f;
    } else if (name == "delay" || name == "seed") {
      if (value[0] == '-' || value[0] == '+') {
        strError = name + " is a whole number: \"" + value + "\"";
        return false;
      }
      const unsigned long long u = std::strtoull(value.c_str(), &pEnd, 10);
      if (errno != 0 || *pEnd != '\0' || (name == "delay" && u > StoreService::kRelayHoldMaxMs)) {
        strError = name == "delay" ? "delay is 0 to 250 ms: \"" + value + "\"" : "seed is a whole number: \"" + value + "\"";
        return false;
      }
      if (name == "delay") {
        parsed.uDelayMs = static_cast<uint32_t>(u);
      } else {
        parsed.uSeed = u;
      }
    } else {
      strError = "unknown relay fault \"" + name + "\"";
      return false;
    }
    uStart = uEnd + 1;
  }
  options = parsed;
  return true;
}

void StoreService::SetRelay(const StoreRelayOptions& options) {
  m_bRelay = true;
  m_Relay = options;
  m_uRelayState = options.uSeed;
  char sz[160];
  std::snprintf(sz, sizeof sz, "relaying peer packets: loss %.3f, reorder %.3f, dup %.3f, delay %u ms, seed %llu",
                options.fLoss, options.fReorder, options.fDuplicate, options.uDelayMs,
                static_cast<unsigned long long>(options.uSeed));
  m_Log(sz);
}

void StoreService::RegisterDatagramPort(uint32_t uPeer, sys::StoreWireReader& in) {
  const uint16_t uPort = in.U16();
  if (!in.Done() || uPort == 0) {
    Drop(uPeer, "a malformed datagram port");
    return;
  }
  Peer& peer = m_Peers.at(uPeer);
  if (peer.uDatagramPort != 0) {
    Drop(uPeer, "a second datagram port");
    return;
  }
  peer.uDatagramPort = uPort;
  m_Log(PeerLabel(uPeer) + " takes peer packets on 127.0.0.1:" + std::to_string(uPort));
}

bool StoreService::ShareLobby(uint64_t uA, uint64_t uB) const {
  for (const auto& [uLobby, lobby] : m_Lobbies) {
    const auto& members = lobby.record.members;
    if (std::find(members.begin(), members.end(), uA) != members.end() &&
        std::find(members.begin(), members.end(), uB) != members.end())
      return true;
  }
  return false;
}

void StoreService::SendEndpoint(uint64_t uTo, uint64_t uOther, uint16_t uSendPort, uint16_t uReceivePort,
                                const uint8_t* pSecret) {
  static const uint8_t kNoSecret[sys::kStorePeerSecretSize] = {};
  SendToUser(uTo, sys::StoreWireWriter(sys::kStoreMsg_PeerEndpoint)
                      .U64(uOther)
                      .U16(uSendPort)
                      .U16(uReceivePort)
                      .Bytes(pSecret ? pSecret : kNoSecret, sys::kStorePeerSecretSize));
}

bool StoreService::OpenRelaySocket(int& iSocket, uint16_t& uPort) {
  iSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t uLength = sizeof address;
  if (iSocket < 0 || bind(iSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(iSocket, reinterpret_cast<sockaddr*>(&address), &uLength) != 0) {
    m_Log(std::string("cannot open a relay port: ") + std::strerror(errno));
    if (iSocket >= 0) close(iSocket);
    iSocket = -1;
    return false;
  }
  uPort = ntohs(address.sin_port);
  return true;
}

void StoreService::LinkPeer(uint32_t uPeer, sys::StoreWireReader& in) {
  const uint64_t uOther = in.U64();
  if (!in.Done()) {
    Drop(uPeer, "a malformed peer request");
    return;
  }
  const Peer& peer = m_Peers.at(uPeer);
  const uint64_t uUser = peer.uUser;
  const uint32_t uOtherPeer = PeerOfUser(uOther);
  const char* pszRefused = nullptr;
  if (uOther == uUser || uOtherPeer == 0) {
    pszRefused = "who is not on";
  } else if (peer.uDatagramPort == 0 || m_Peers.at(uOtherPeer).uDatagramPort == 0) {
    pszRefused = "without a datagram port";
  } else if (!ShareLobby(uUser, uOther)) {
    pszRefused = "who shares no lobby with it";
  } else if (m_Pairs.size() >= kPairsMax &&
             m_Pairs.find({std::min(uUser, uOther), std::max(uUser, uOther)}) == m_Pairs.end()) {
    pszRefused = "over the service's links";
  }
  if (pszRefused != nullptr) {
    m_Log(PeerLabel(uPeer) + ": refused a link to " + Hex64(uOther) + ", " + pszRefused);
    SendEndpoint(uUser, uOther, 0, 0, nullptr);
    return;
  }
  const uint64_t uLow = std::min(uUser, uOther), uHigh = std::max(uUser, uOther);
  auto it = m_Pairs.find({uLow, uHigh});
  if (it == m_Pairs.end()) {
    Pair pair;
    size_t uGot = 0;
    while (uGot < sizeof pair.auSecret) {
      const ssize_t iGot = getrandom(pair.auSecret + uGot, sizeof pair.auSecret - uGot, 0);
      if (iGot < 0 && errno == EINTR) continue;
      if (iGot <= 0) {
        m_Log(std::string("no random bytes for a pair's secret: ") + std::strerror(errno));
        SendEndpoint(uUser, uOther, 0, 0, nullptr);
        return;
      }
      uGot += static_cast<size_t>(iGot);
    }
    if (m_bRelay && (!OpenRelaySocket(pair.iLowToHigh, pair.uLowToHighPort) ||
                     !OpenRelaySocket(pair.iHighToLow, pair.uHighToLowPort))) {
      if (pair.iLowToHigh >= 0) close(pair.iLowToHigh);
      SendEndpoint(uUser, uOther, 0, 0, nullptr);
      return;
    }
    it = m_Pairs.emplace(std::make_pair(uLow, uHigh), pair).first;
    m_Log("linked " + Hex64(uLow) + " and " + Hex64(uHigh) + (m_bRelay ? " through the relay" : ""));
  }
  const Pair& pair = it->second;
  const uint16_t uLowPort = m_Peers.at(PeerOfUser(uLow)).uDatagramPort;
  const uint16_t uHighPort = m_Peers.at(PeerOfUser(uHigh)).uDatagramPort;
  if (m_bRelay) {
    SendEndpoint(uLow, uHigh, pair.uLowToHighPort, pair.uHighToLowPort, pair.auSecret);
    SendEndpoint(uHigh, uLow, pair.uHighToLowPort, pair.uLowToHighPort, pair.auSecret);
  } else {
    SendEndpoint(uLow, uHigh, uHighPort, uHighPort, pair.auSecret);
    SendEndpoint(uHigh, uLow, uLowPort, uLowPort, pair.auSecret);
  }
}

void StoreService::UnlinkUser(uint64_t uUser, bool bAll) {
  for (auto it = m_Pairs.begin(); it != m_Pairs.end();) {
    if ((it->first.first != uUser && it->first.second != uUser) ||
        (!bAll && ShareLobby(it->first.first, it->first.second))) {
      ++it;
      continue;
    }
    if (it->second.iLowToHigh >= 0) close(it->second.iLowToHigh);
    if (it->second.iHighToLow >= 0) close(it->second.iHighToLow);
    const uint64_t uOther = it->first.first == uUser ? it->first.second : it->first.first;
    m_Log("unlinked " + Hex64(it->first.first) + " and " + Hex64(it->first.second));
    if (m_bRelay)
      m_Log("the relay so far: " + std::to_string(m_RelayCounts.uPassed) + " passed, " +
            std::to_string(m_RelayCounts.uLost) + " lost, " + std::to_string(m_RelayCounts.uDuplicated) +
            " duplicated, " + std::to_string(m_RelayCounts.uReordered) + " reordered, " +
            std::to_string(m_RelayCounts.uOverflow) + " over the hold limit");
    it = m_Pairs.erase(it);
    SendEndpoint(uOther, uUser, 0, 0, nullptr);
    if (!bAll) SendEndpoint(uUser, uOther, 0, 0, nullptr);
  }
}

double StoreService::RelayChance() {
  // splitmix64: the relay's faults repeat for a seed.
  uint64_t z = (m_uRelayState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / 9007199254740992.0;
}

void StoreService::RelayDrop(const std::string& strWhy) {
  if (!m_RelayDropped.Count()) return;
  m_Log("relay dropped a datagram " + strWhy + "; " + std::to_string(m_RelayDropped.GetTotal()) + " dropped, " +
        std::to_string(m_RelayDropped.GetSinceLastLine()) + " since the last line");
}

void StoreService::ReadRelay(int iSocket) {
  auto it = std::find_if(m_Pairs.begin(), m_Pairs.end(), [iSocket](const auto& entry) {
    return entry.second.iLowToHigh == iSocket || entry.second.iHighToLow == iSocket;
  });
  if (it == m_Pairs.end()) return;
  const bool bLowToHigh = it->second.iLowToHigh == iSocket;
  const uint64_t uFrom = bLowToHigh ? it->first.first : it->first.second;
  const uint64_t uTo = bLowToHigh ? it->first.second : it->first.first;
  const uint32_t uFromPeer = PeerOfUser(uFrom);
  const uint16_t uFromPort = uFromPeer != 0 ? m_Peers.at(uFromPeer).uDatagramPort : 0;
  uint8_t buffer[sys::kStorePeerDatagramMax + 1];
  for (int i = 0; i < 4096; ++i) {
    sockaddr_in from;
    socklen_t uLength = sizeof from;
    const ssize_t iGot = recvfrom(iSocket, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &uLength);
    if (iGot < 0) return;
    if (uLength != sizeof from || from.sin_family != AF_INET || ntohl(from.sin_addr.s_addr) != INADDR_LOOPBACK ||
        ntohs(from.sin_port) != uFromPort) {
      RelayDrop("for " + Hex64(uTo) + " not from the port of " + Hex64(uFrom));
      continue;
    }
    if (iGot <= static_cast<ssize_t>(sys::kStorePeerHeaderSize) || iGot > static_cast<ssize_t>(sys::kStorePeerDatagramMax)) {
      RelayDrop("of " + std::to_string(iGot) + " bytes from " + Hex64(uFrom));
      continue;
    }
    if (RelayChance() < m_Relay.fLoss) {
      ++m_RelayCounts.uLost;
      continue;
    }
    const int iCopies = RelayChance() < m_Relay.fDuplicate ? 2 : 1;
    if (iCopies == 2) ++m_RelayCounts.uDuplicated;
    for (int iCopy = 0; iCopy < iCopies; ++iCopy) {
      uint32_t uHoldMs = m_Relay.uDelayMs;
      if (RelayChance() < m_Relay.fReorder) {
        // Held back so that later datagrams overtake it.
        uHoldMs += 1 + static_cast<uint32_t>(RelayChance() * 30.0);
        ++m_RelayCounts.uReordered;
      }
      uHoldMs = std::min(uHoldMs, kRelayHoldMaxMs);
      if (m_Held.size() >= kRelayHeldMax) {
        ++m_RelayCounts.uOverflow;
        continue;
      }
      Held held;
      held.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(uHoldMs);
      held.uOrder = ++m_uHeldOrder;
      held.uFrom = uFrom;
      held.uTo = uTo;
      held.bytes.assign(buffer, buffer + iGot);
      m_Held.push_back(std::move(held));
      std::push_heap(m_Held.begin(), m_Held.end(), [](const Held& a, const Held& b) {
        return a.due != b.due ? a.due > b.due : a.uOrder > b.uOrder;
      });
    }
  }
}

void StoreService::DeliverHeld() {
  const auto Later = [](const Held& a, const Held& b) { return a.due != b.due ? a.due > b.due : a.uOrder > b.uOrder; };
  const auto now = std::chrono::steady_clock::now();
  while (!m_Held.empty() && m_Held.front().due <= now) {
    std::pop_heap(m_Held.begin(), m_Held.end(), Later);
    Held held = std::move(m_Held.back());
    m_Held.pop_back();
    // A pair unlinked since, or a receiver gone, takes nothing.
    auto it = m_Pairs.find({std::min(held.uFrom, held.uTo), std::max(held.uFrom, held.uTo)});
    const uint32_t uToPeer = PeerOfUser(held.uTo);
    if (it == m_Pairs.end() || uToPeer == 0) continue;
    const int iSocket = held.uFrom < held.uTo ? it->second.iLowToHigh : it->second.iHighToLow;
    sockaddr_in to;
    std::memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(m_Peers.at(uToPeer).uDatagramPort);
    if (sendto(iSocket, held.bytes.data(), held.bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0)
      ++m_RelayCounts.uPassed;
  }
}

int StoreService::RelayWaitMs(int iTimeoutMs) const {
  if (m_Held.empty()) return iTimeoutMs;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_Held.front().due - std::chrono::steady_clock::now());
  const int iLeft = static_cast<int>(std::max<int64_t>(0, left.count() + 1));
  return iTimeoutMs < 0 ? iLeft : std::min(iTimeoutMs, iLeft);
}

}  // namespace tools
