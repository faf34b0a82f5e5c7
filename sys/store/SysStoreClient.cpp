#include "sys/store/SysStoreClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "sys/store/SysStore.h"

namespace sys {

namespace {

void StoreClientLog(const std::string& line) { std::fprintf(stderr, "store: %s\n", line.c_str()); }

bool IsMember(const StoreLobbyRecord& lobby, uint64_t uUser) {
  return std::find(lobby.members.begin(), lobby.members.end(), uUser) != lobby.members.end();
}

}  // namespace

StoreClient::~StoreClient() { Close(); }

bool StoreClient::IsTextAccepted(std::string_view text) const {
  const auto Lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const std::string& rule : m_TextFilter)
    if (std::equal(rule.begin(), rule.end(), text.begin(), text.end(),
                   [&Lower](char a, char b) { return Lower(a) == Lower(b); }))
      return false;
  return true;
}

void StoreClient::Close() {
  if (m_iSocket >= 0) close(m_iSocket);
  m_iSocket = -1;
  m_Input = StoreFrameBuffer();
  m_Users.clear();
  m_Lobbies.clear();
  m_Found.clear();
  m_Filters.clear();
  m_Peer.Close();
  m_PeerAsked.clear();
  m_Social.Clear();
  m_Workshop.Clear();
  m_Cloud.Clear();
}

bool StoreClient::Connect(const std::string& strPath, uint64_t uWantedUser, const std::string& strName,
                          int iTimeoutMs, const std::string& strAccountKey) {
  Close();
  sockaddr_un address;
  if (!MakeStoreSocketAddress(strPath, address)) return false;
  m_iSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_iSocket < 0) return false;
  if (connect(m_iSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Close();
    return false;
  }
  std::string name = strName.substr(0, kStoreNameMax);
  if (strAccountKey.size() > kStoreAccountKeySize ||
      !Send(StoreWireWriter(kStoreMsg_Logon).U64(uWantedUser).Text(name).Text(strAccountKey))) {
    Close();
    return false;
  }
  // Wait for the answer to the logon; what comes with it (the users on)
  // stays in the buffer for Poll.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
  std::vector<uint8_t> body;
  for (;;) {
    const StoreFrameBuffer::Status eStatus = m_Input.Next(body);
    if (eStatus == StoreFrameBuffer::kMalformed) break;
    if (eStatus == StoreFrameBuffer::kFrame) {
      StoreWireReader in(body.data(), body.size());
      if (in.U8() != kStoreMsg_LogonAck) break;
      const uint32_t uResult = in.U32();
      const uint64_t uUser = in.U64();
      const uint32_t uTime = in.U32();
      const uint8_t uAccount = in.U8();
      if (!in.Done() || uResult != 1 || uUser == 0 || uAccount > 1) break;
      m_uUser = uUser;
      m_bAccountUser = uAccount == 1;
      m_strName = name;
      m_uServerTime = uTime;
      m_TimeBase = std::chrono::steady_clock::now();
      m_Peer.SetUser(uUser);
      if (m_Peer.Open()) Send(StoreWireWriter(kStoreMsg_PeerPort).U16(m_Peer.GetPort()));
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      char szSeconds[32];
      std::snprintf(szSeconds, sizeof szSeconds, "%.3g", iTimeoutMs / 1000.0);
      StoreClientLog("the store service at " + strPath + " did not answer the logon within " + szSeconds + " s");
      break;
    }
    pollfd fd{m_iSocket, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    uint8_t buffer[4096];
    const ssize_t iRead = recv(m_iSocket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (iRead > 0) {
      m_Input.Append(buffer, static_cast<size_t>(iRead));
    } else if (iRead == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;
    }
  }
  Close();
  return false;
}

bool StoreClient::Send(const StoreWireWriter& message) {
  if (m_iSocket < 0) return false;
  const std::vector<uint8_t> frame = message.Frame();
  size_t uSent = 0;
  while (uSent < frame.size()) {
    const ssize_t iSent = send(m_iSocket, frame.data() + uSent, frame.size() - uSent, MSG_NOSIGNAL);
    if (iSent < 0) {
      if (errno == EINTR) continue;
      return false;  // Poll finds the connection lost
    }
    uSent += static_cast<size_t>(iSent);
  }
  return !frame.empty();
}

void StoreClient::Lost(std::vector<StoreEvent>& events, const char* pszWhy) {
  StoreClientLog(std::string("the connection to the store service ended: ") + pszWhy);
  Close();
  StoreEvent event;
  event.iId = kStoreCallback_ServersDisconnected;
  events.push_back(event);
}

void StoreClient::Poll(std::vector<StoreEvent>& events) {
  TakeHeldEvents(events);
  if (m_iSocket < 0) return;
  uint8_t buffer[16384];
  for (;;) {
    const ssize_t iRead = recv(m_iSocket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (iRead > 0) {
      m_Input.Append(buffer, static_cast<size_t>(iRead));
      continue;
    }
    if (iRead < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (iRead < 0 && errno == EINTR) continue;
    // What came before the end is still handled.
    std::vector<uint8_t> body;
    while (m_Input.Next(body) == StoreFrameBuffer::kFrame) HandleMessage(body.data(), body.size(), events);
    Lost(events, iRead == 0 ? "the service closed it" : std::strerror(errno));
    return;
  }
  std::vector<uint8_t> body;
  for (;;) {
    const StoreFrameBuffer::Status eStatus = m_Input.Next(body);
    if (eStatus == StoreFrameBuffer::kNone) break;
    if (eStatus == StoreFrameBuffer::kMalformed) {
      Lost(events, "a malformed frame");
      return;
    }
    HandleMessage(body.data(), body.size(), events);
  }
  m_Peer.Receive(events);
}

bool StoreClient::SendPeerPacket(uint64_t uUser, const void* pBytes, uint32_t uSize, int32_t iSendType,
                                 int32_t iChannel) {
  // Only the unreliable kinds: there is no reliable delivery here.
  if (m_iSocket < 0 || (iSendType != 0 && iSendType != 1) || iChannel < 0 || iChannel > 255) return false;
  if (m_Peer.HasLink(uUser)) return m_Peer.Send(uUser, pBytes, uSize, static_cast<uint8_t>(iChannel));
  if (uUser == 0 || uUser == m_uUser || !m_Peer.IsOpen()) return false;
  if (std::find(m_PeerAsked.begin(), m_PeerAsked.end(), uUser) == m_PeerAsked.end() &&
      m_PeerAsked.size() < StorePeerPackets::kLinksMax && Send(StoreWireWriter(kStoreMsg_PeerRequest).U64(uUser)))
    m_PeerAsked.push_back(uUser);
  return false;
}

bool StoreClient::HandleMessage(const uint8_t* pBody, size_t uSize, std::vector<StoreEvent>& events) {
  StoreWireReader in(pBody, uSize);
  const uint8_t uType = in.U8();
  StoreEvent event;
  switch (uType) {
    case kStoreMsg_Time: {
      const uint32_t uTime = in.U32();
      if (!in.Done()) break;
      m_uServerTime = uTime;
      m_TimeBase = std::chrono::steady_clock::now();
      return true;
    }
    case kStoreMsg_Achievements: {
      const uint16_t uCount = in.U16();
      if (uCount > kStoreAchievementsMax) break;
      std::vector<std::string> names;
      for (uint16_t i = 0; i < uCount && in.Ok(); ++i) names.push_back(in.Text(kStoreAchievementNameMax));
      if (!in.Done()) break;
      m_Achievements = std::move(names);
      ++m_uAchievementAnswers;
      return true;
    }
    case kStoreMsg_Ticket: {
      std::string ticket = in.Text(kStoreTicketSize);
      if (!in.Done()) break;
      if (ticket.size() == kStoreTicketSize) m_Ticket = std::move(ticket);
      return true;
    }
    case kStoreMsg_TextFilter: {
      const uint16_t uCount = in.U16();
      if (uCount > kStoreTextRulesMax) break;
      std::vector<std::string> filter;
      for (uint16_t i = 0; i < uCount && in.Ok(); ++i) {
        std::string text = in.Text(kStoreTextRuleMax);
        if (!text.empty()) filter.push_back(std::move(text));
      }
      if (!in.Done()) break;
      m_TextFilter = std::move(filter);
      return true;
    }
    case kStoreMsg_BoardFound: {
      event.iId = kStoreCallback_LeaderboardFindResult;
      event.uCall = in.U64();
      event.uBoard = in.U64();
      std::string strName = in.Text(kStoreBoardNameMax);
      const uint32_t uEntries = in.U32();
      in.I32();
      in.I32();
      if (!in.Done()) break;
      event.uValue = event.uBoard != 0 ? 1 : 0;
      if (event.uBoard != 0 && (m_Boards.size() < 4096 || m_Boards.count(event.uBoard) != 0))
        m_Boards[event.uBoard] = {std::move(strName), uEntries};
      events.push_back(event);
      return true;
    }
    case kStoreMsg_ScoreUploaded: {
      event.iId = kStoreCallback_LeaderboardScoreUploaded;
      event.uCall = in.U64();
      event.uBoard = in.U64();
      event.uValue = in.U8() != 0 ? 1 : 0;
      in.U8();
      in.I32();
      in.I32();
      in.I32();
      if (!in.Done()) break;
      events.push_back(event);
      return true;
    }
    case kStoreMsg_ScoresDownloaded: {
      event.iId = kStoreCallback_LeaderboardScoresDownloaded;
      event.uCall = in.U64();
      event.uBoard = in.U64();
      const uint32_t uTotal = in.U32();
      const uint16_t uCount = in.U16();
      if (uCount > kStoreBoardRowsMax) break;
      std::vector<StoreBoardEntry> entries(uCount);
      for (StoreBoardEntry& entry : entries) {
        entry.uUser = in.U64();
        entry.iGlobalRank = in.I32();
        entry.iScore = in.I32();
        const uint8_t uDetails = in.U8();
        if (uDetails > kStoreBoardDetailsMax) in.Fail();
        for (uint8_t i = 0; i < uDetails && in.Ok(); ++i) entry.details.push_back(in.I32());
        entry.strName = in.Text(kStoreNameMax);
        if (!in.Ok()) break;
      }
      if (!in.Done()) break;
      auto board = m_Boards.find(event.uBoard);
      if (board != m_Boards.end()) board->second.uEntries = uTotal;
      for (const StoreBoardEntry& entry : entries)
        if (entry.uUser != 0 && (m_BoardNames.size() < 4096 || m_BoardNames.count(entry.uUser) != 0))
          m_BoardNames[entry.uUser] = entry.strName;
      if (m_Downloads.size() >= kDownloadsKept) m_Downloads.erase(m_Downloads.begin());
      m_Downloads.emplace_back(event.uCall, std::move(entries));
      event.uValue = 1;
      event.uUser = uCount;
      events.push_back(event);
      return true;
    }
    case kStoreMsg_UserOnline: {
      const uint64_t uUser = in.U64();
      std::string name = in.Text(kStoreNameMax);
      if (!in.Done() || uUser == 0 || uUser == m_uUser) break;
      auto it = std::find_if(m_Users.begin(), m_Users.end(), [uUser](const auto& user) { return user.first == uUser; });
      if (it != m_Users.end()) {
        it->second = std::move(name);
      } else if (m_Users.size() < 4096) {
        m_Users.emplace_back(uUser, std::move(name));
      }
      return true;
    }
    case kStoreMsg_UserOffline: {
      const uint64_t uUser = in.U64();
      if (!in.Done()) break;
      std::erase_if(m_Users, [uUser](const auto& user) { return user.first == uUser; });
      m_Social.ForgetUser(uUser);
      return true;
    }
    case kStoreMsg_LobbyCreated:
      event.iId = kStoreCallback_LobbyCreated;
      event.uCall = in.U64();
      event.uValue = in.U32();
      event.uLobby = in.U64();
      if (!in.Done()) break;
      events.push_back(event);
      return true;
    case kStoreMsg_LobbyEnter:
      event.iId = kStoreCallback_LobbyEnter;
      event.uCall = in.U64();
      event.uLobby = in.U64();
      event.uValue = in.U32();
      if (!in.Done()) break;
      events.push_back(event);
      return true;
    case kStoreMsg_LobbyState: {
      StoreLobbyRecord lobby;
      if (!in.Lobby(lobby) || !in.Done() || lobby.uLobby == 0) break;
      if (!lobby.members.empty() && !IsMember(lobby, lobby.uOwner)) break;
      if (m_Lobbies.size() >= 256 && m_Lobbies.find(lobby.uLobby) == m_Lobbies.end()) break;
      m_Lobbies[lobby.uLobby] = std::move(lobby);
      return true;
    }
    case kStoreMsg_LobbyDataUpdate:
      event.iId = kStoreCallback_LobbyDataUpdate;
      event.uLobby = in.U64();
      event.uUser = in.U64();
      if (!in.Done()) break;
      events.push_back(event);
      return true;
    case kStoreMsg_LobbyChatUpdate:
      event.iId = kStoreCallback_LobbyChatUpdate;
      event.uLobby = in.U64();
      event.uUser = in.U64();
      event.uMaker = in.U64();
      event.uValue = in.U32();
      if (!in.Done()) break;
      events.push_back(event);
      return true;
    case kStoreMsg_LobbyKicked: {
      event.iId = kStoreCallback_LobbyKicked;
      event.uLobby = in.U64();
      event.uUser = in.U64();
      if (!in.Done()) break;
      m_Lobbies.erase(event.uLobby);
      events.push_back(event);
      return true;
    }
    case kStoreMsg_LobbyList: {
      event.iId = kStoreCallback_LobbyMatchList;
      event.uCall = in.U64();
      const uint8_t uCount = in.U8();
      if (uCount > kStoreResultsMax) in.Fail();
      std::vector<uint64_t> found;
      for (uint8_t i = 0; in.Ok() && i < uCount; ++i) found.push_back(in.U64());
      if (!in.Done()) break;
      // A lobby of the answer whose record did not come is dropped from it.
      std::erase_if(found, [this](uint64_t uLobby) { return m_Lobbies.find(uLobby) == m_Lobbies.end(); });
      // Only the member lobbies and this answer's stay known.
      std::erase_if(m_Lobbies, [this, &found](const auto& entry) {
        return !IsMember(entry.second, m_uUser) && std::find(found.begin(), found.end(), entry.first) == found.end();
      });
      m_Found = std::move(found);
      event.uValue = static_cast<uint32_t>(m_Found.size());
      events.push_back(event);
      return true;
    }
    case kStoreMsg_PeerEndpoint: {
      const uint64_t uUser = in.U64();
      const uint16_t uSendPort = in.U16();
      const uint16_t uReceivePort = in.U16();
      uint8_t secret[kStorePeerSecretSize];
      in.Bytes(secret, sizeof secret);
      if (!in.Done() || uUser == 0 || (uSendPort == 0) != (uReceivePort == 0)) break;
      // A link this device asked for and was refused: the session with
      // that user cannot be made.
      if (uSendPort == 0 && std::find(m_PeerAsked.begin(), m_PeerAsked.end(), uUser) != m_PeerAsked.end()) {
        event.iId = kStoreCallback_P2PSessionConnectFail;
        event.uUser = uUser;
        events.push_back(event);
      }
      std::erase(m_PeerAsked, uUser);
      m_Peer.SetLink(uUser, uSendPort, uReceivePort, secret);
      return true;
    }
    default:
      if (IsStoreSocialMessage(uType) && m_Social.HandleMessage(pBody, uSize, events)) return true;
      if (IsStoreWorkshopMessage(uType) && m_Workshop.HandleMessage(pBody, uSize, events)) return true;
      if (IsStoreCloudMessage(uType) && m_Cloud.HandleMessage(pBody, uSize)) return true;
      break;
  }
  StoreClientLog("dropped a bad message of type " + std::to_string(uType) + " from the store service");
  return false;
}

uint32_t StoreClient::GetServerTime() const {
  if (m_uUser == 0) return 0;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_TimeBase);
  return m_uServerTime + static_cast<uint32_t>(elapsed.count());
}

void StoreClient::SetServerTime(uint32_t uTime) { Send(StoreWireWriter(kStoreMsg_SetTime).U32(uTime)); }

std::string StoreClient::GetUserName(uint64_t uUser) const {
  if (uUser == m_uUser) return m_strName;
  for (const auto& [uId, name] : m_Users)
    if (uId == uUser) return name;
  const auto seen = m_BoardNames.find(uUser);
  return seen != m_BoardNames.end() ? seen->second : std::string();
}

uint64_t StoreClient::FindBoard(const std::string& strName, bool bCreate, int32_t iSort, int32_t iDisplay) {
  if (strName.empty() || strName.size() > kStoreBoardNameMax) return 0;
  const uint64_t uCall = ++m_uLastCall;
  return Send(StoreWireWriter(kStoreMsg_FindBoard).U64(uCall).Text(strName).U8(bCreate ? 1 : 0).I32(iSort).I32(iDisplay))
             ? uCall
             : 0;
}

uint64_t StoreClient::UploadScore(uint64_t uBoard, int32_t iMethod, int32_t iScore, const int32_t* pDetails,
                                  int32_t iCount) {
  if (iCount < 0 || static_cast<uint32_t>(iCount) > kStoreBoardDetailsMax || (iCount > 0 && pDetails == nullptr))
    return 0;
  const uint64_t uCall = ++m_uLastCall;
  StoreWireWriter message(kStoreMsg_UploadScore);
  message.U64(uCall).U64(uBoard).I32(iMethod).I32(iScore).U8(static_cast<uint8_t>(iCount));
  for (int32_t i = 0; i < iCount; ++i) message.I32(pDetails[i]);
  return Send(message) ? uCall : 0;
}

uint64_t StoreClient::DownloadScores(uint64_t uBoard, int32_t iType, int32_t iStart, int32_t iEnd) {
  const uint64_t uCall = ++m_uLastCall;
  return Send(StoreWireWriter(kStoreMsg_DownloadScores).U64(uCall).U64(uBoard).I32(iType).I32(iStart).I32(iEnd))
             ? uCall
             : 0;
}

const StoreClient::BoardInfo* StoreClient::FindBoardInfo(uint64_t uBoard) const {
  const auto it = m_Boards.find(uBoard);
  return it != m_Boards.end() ? &it->second : nullptr;
}

const std::vector<StoreBoardEntry>* StoreClient::FindDownload(uint64_t uCall) const {
  for (const auto& [uId, entries] : m_Downloads)
    if (uId == uCall) return &entries;
  return nullptr;
}

uint64_t StoreClient::EnumerateWorkshop(uint32_t uStart) {
  const uint64_t uCall = ++m_uLastCall;
  return Send(StoreWireWriter(kStoreMsg_WorkshopEnumerate).U64(uCall).U32(uStart)) ? uCall : 0;
}

uint64_t StoreClient::RequestWorkshopDetails(uint64_t uItem) {
  const uint64_t uCall = ++m_uLastCall;
  return Send(StoreWireWriter(kStoreMsg_WorkshopDetails).U64(uCall).U64(uItem)) ? uCall : 0;
}

uint64_t StoreClient::DownloadWorkshopContent(uint64_t uHandle) {
  const uint64_t uCall = ++m_uLastCall;
  return m_Workshop.StartDownload(uCall, uHandle) ? uCall : 0;
}

bool StoreClient::UnsubscribeWorkshopItem(uint64_t uItem) {
  return Send(StoreWireWriter(kStoreMsg_WorkshopUnsubscribe).U64(uItem));
}

bool StoreClient::SubscribeWorkshopItem(uint64_t uUser, uint64_t uItem) {
  return Send(StoreWireWriter(kStoreMsg_WorkshopSubscribe).U64(uUser).U64(uItem));
}

namespace {

// The bounds the service holds a publish's texts to.
bool FitsWorkshopBounds(const StoreWorkshopPublish& item) {
  return item.strFile.size() <= kStoreWorkshopFileNameMax && item.strPreview.size() <= kStoreWorkshopFileNameMax &&
         item.strTitle.size() <= kStoreWorkshopTitleMax && item.strDescription.size() <= kStoreWorkshopDescriptionMax &&
         item.strTags.size() <= kStoreWorkshopTagsMax && item.iVisibility >= 0 &&
         item.iVisibility <= kStoreWorkshopVisibilityMax;
}

}  // namespace

uint64_t StoreClient::ShareWorkshopFile(const std::string& strName) {
  if (strName.size() > kStoreWorkshopFileNameMax) return 0;
  const uint64_t uCall = ++m_uLastCall;
  return Send(StoreWireWriter(kStoreMsg_WorkshopShare).U64(uCall).Text(strName)) ? uCall : 0;
}

uint64_t StoreClient::PublishWorkshopItem(const StoreWorkshopPublish& item) {
  if (!FitsWorkshopBounds(item)) return 0;
  const uint64_t uCall = ++m_uLastCall;
  StoreWireWriter message(kStoreMsg_WorkshopPublish);
  message.U64(uCall).Text(item.strFile).Text(item.strPreview).U32(item.uApp).Text(item.strTitle);
  message.Text(item.strDescription).I32(item.iVisibility).Text(item.strTags).I32(item.iFileType);
  return Send(message) ? uCall : 0;
}

uint64_t StoreClient::UpdateWorkshopItem(uint64_t uItem, uint8_t uWhat, const StoreWorkshopPublish& item) {
  if (uItem == 0 || uWhat == 0 || (uWhat & ~kStoreWorkshopUpdate_All) != 0 || !FitsWorkshopBounds(item)) return 0;
  const uint64_t uCall = ++m_uLastCall;
  StoreWireWriter message(kStoreMsg_WorkshopUpdate);
  message.U64(uCall).U64(uItem).U8(uWhat);
  if (uWhat & kStoreWorkshopUpdate_File) message.Text(item.strFile);
  if (uWhat & kStoreWorkshopUpdate_Preview) message.Text(item.strPreview);
  if (uWhat & kStoreWorkshopUpdate_Title) message.Text(item.strTitle);
  if (uWhat & kStoreWorkshopUpdate_Description) message.Text(item.strDescription);
  if (uWhat & kStoreWorkshopUpdate_Visibility) message.I32(item.iVisibility);
  if (uWhat & kStoreWorkshopUpdate_Tags) message.Text(item.strTags);
  return Send(message) ? uCall : 0;
}

uint64_t StoreClient::EnumeratePublishedWorkshop(uint32_t uStart) {
  const uint64_t uCall = ++m_uLastCall;
  return Send(StoreWireWriter(kStoreMsg_WorkshopEnumeratePublished).U64(uCall).U32(uStart)) ? uCall : 0;
}

bool StoreClient::SetAchievement(const std::string& strName) {
  if (strName.empty() || strName.size() > kStoreAchievementNameMax) return false;
  return Send(StoreWireWriter(kStoreMsg_SetAchievement).Text(strName));
}

bool StoreClient::StoreStats() { return Send(StoreWireWriter(kStoreMsg_StoreStats)); }

bool StoreClient::RequestAchievements() { return Send(StoreWireWriter(kStoreMsg_ListAchievements)); }

bool StoreClient::RequestTicket() {
  m_Ticket.clear();
  return Send(StoreWireWriter(kStoreMsg_RequestTicket));
}

bool StoreClient::Overlay(const std::string& strPage, const std::string& strArgument) {
  if (strPage.size() > kStoreOverlayTextMax || strArgument.size() > kStoreOverlayTextMax) return false;
  return Send(StoreWireWriter(kStoreMsg_Overlay).Text(strPage).Text(strArgument));
}

uint64_t StoreClient::CreateLobby(int32_t iType, int32_t iMaxMembers) {
  const uint64_t uCall = ++m_uLastCall;
  return Send(StoreWireWriter(kStoreMsg_CreateLobby).U64(uCall).I32(iType).I32(iMaxMembers)) ? uCall : 0;
}

uint64_t StoreClient::JoinLobby(uint64_t uLobby) {
  const uint64_t uCall = ++m_uLastCall;
  return Send(StoreWireWriter(kStoreMsg_JoinLobby).U64(uCall).U64(uLobby)) ? uCall : 0;
}

void StoreClient::LeaveLobby(uint64_t uLobby) {
  auto it = m_Lobbies.find(uLobby);
  if (it == m_Lobbies.end() || !IsMember(it->second, m_uUser)) return;
  m_Lobbies.erase(it);
  Send(StoreWireWriter(kStoreMsg_LeaveLobby).U64(uLobby));
}

bool StoreClient::SetLobbyData(uint64_t uLobby, const std::string& strKey, const std::string& strValue) {
  const StoreLobbyRecord* pLobby = FindLobby(uLobby);
  if (pLobby == nullptr || pLobby->uOwner != m_uUser || strKey.empty() || strKey.size() > kStoreKeyMax ||
      strValue.size() > kStoreValueMax)
    return false;
  if (!Send(StoreWireWriter(kStoreMsg_SetLobbyData).U64(uLobby).Text(strKey).Text(strValue))) return false;
  // The owner's own view has the value at once; the service's record of
  // the lobby replaces the view when it comes.
  auto& data = m_Lobbies[uLobby].data;
  auto it = std::find_if(data.begin(), data.end(), [&strKey](const auto& pair) { return pair.first == strKey; });
  if (it != data.end()) {
    it->second = strValue;
  } else {
    data.emplace_back(strKey, strValue);
  }
  return true;
}

bool StoreClient::DeleteLobbyData(uint64_t uLobby, const std::string& strKey) {
  const StoreLobbyRecord* pLobby = FindLobby(uLobby);
  if (pLobby == nullptr || pLobby->uOwner != m_uUser || strKey.empty() || strKey.size() > kStoreKeyMax) return false;
  if (!Send(StoreWireWriter(kStoreMsg_DeleteLobbyData).U64(uLobby).Text(strKey))) return false;
  std::erase_if(m_Lobbies[uLobby].data, [&strKey](const auto& pair) { return pair.first == strKey; });
  return true;
}

bool StoreClient::SetLobbyJoinable(uint64_t uLobby, bool bJoinable) {
  const StoreLobbyRecord* pLobby = FindLobby(uLobby);
  if (pLobby == nullptr || pLobby->uOwner != m_uUser) return false;
  return Send(StoreWireWriter(kStoreMsg_SetJoinable).U64(uLobby).U8(bJoinable ? 1 : 0));
}

bool StoreClient::KickLobbyMember(uint64_t uLobby, uint64_t uUser) {
  const StoreLobbyRecord* pLobby = FindLobby(uLobby);
  if (pLobby == nullptr || pLobby->uOwner != m_uUser || uUser == m_uUser || !IsMember(*pLobby, uUser)) return false;
  return Send(StoreWireWriter(kStoreMsg_Kick).U64(uLobby).U64(uUser));
}

void StoreClient::AddLobbyFilter(const std::string& strKey, int64_t iValue, int32_t iComparison) {
  if (strKey.empty() || strKey.size() > kStoreKeyMax || iComparison < -2 || iComparison > 3 ||
      m_Filters.size() >= kStoreFiltersMax)
    return;
  m_Filters.push_back({strKey, iValue, iComparison, std::string()});
}

void StoreClient::AddLobbyTextFilter(const std::string& strKey, const std::string& strValue) {
  if (strKey.empty() || strKey.size() > kStoreKeyMax || strValue.size() > kStoreValueMax ||
      m_Filters.size() >= kStoreFiltersMax)
    return;
  m_Filters.push_back({strKey, 0, kStoreCompare_Text, strValue});
}

uint64_t StoreClient::RequestLobbyList() {
  const uint64_t uCall = ++m_uLastCall;
  StoreWireWriter request(kStoreMsg_RequestList);
  request.U64(uCall).U8(static_cast<uint8_t>(m_Filters.size()));
  for (const StoreLobbyFilter& filter : m_Filters) {
    request.Text(filter.strKey).U8(static_cast<uint8_t>(static_cast<int8_t>(filter.iComparison)));
    if (filter.iComparison == kStoreCompare_Text) {
      request.Text(filter.strText);
    } else {
      request.I64(filter.iValue);
    }
  }
  request.U8(static_cast<uint8_t>(std::min<uint32_t>(m_uResultCount, kStoreResultsMax)));
  m_Filters.clear();
  m_uResultCount = kStoreResultsMax;
  return Send(request) ? uCall : 0;
}

const StoreLobbyRecord* StoreClient::FindLobby(uint64_t uLobby) const {
  auto it = m_Lobbies.find(uLobby);
  return it == m_Lobbies.end() ? nullptr : &it->second;
}

std::string StoreClient::GetLobbyData(uint64_t uLobby, const std::string& strKey) const {
  const StoreLobbyRecord* pLobby = FindLobby(uLobby);
  if (pLobby == nullptr) return std::string();
  for (const auto& [key, value] : pLobby->data)
    if (key == strKey) return value;
  return std::string();
}

void StoreClient::TakeHeldEvents(std::vector<StoreEvent>& events) {
  events.insert(events.end(), m_Held.begin(), m_Held.end());
  m_Held.clear();
}

bool StoreClient::CloudCall(const StoreWireWriter& request, uint64_t uCall, StoreCloudAnswer& answer,
                            std::string& strWhy) {
  m_eCloudFault = StoreRemoteFault::kFailed;
  if (!Send(request)) {
    strWhy = "the store service is not connected";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_iCloudWaitMs);
  for (;;) {
    if (m_Cloud.Take(uCall, answer)) {
      m_eCloudFault = StoreRemoteFault::kNone;
      return true;
    }
    if (m_iSocket < 0) {
      strWhy = "the connection to the store service ended";
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      m_eCloudFault = StoreRemoteFault::kNoAnswer;
      char szSeconds[32];
      std::snprintf(szSeconds, sizeof szSeconds, "%.3g", m_iCloudWaitMs / 1000.0);
      strWhy = std::string("the store service did not answer within ") + szSeconds + " s";
      StoreClientLog("a cloud call had no answer from the store service within its wait: " + strWhy);
      return false;
    }
    pollfd fd{m_iSocket, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    // Poll gives the held events first: they stay held, with what came.
    std::vector<StoreEvent> events;
    Poll(events);
    m_Held = std::move(events);
  }
}

namespace {

std::string CloudResultText(int32_t iResult) {
  if (iResult == kStoreResult_FileNotFound) return "no such file";
  if (iResult == kStoreResult_LimitExceeded) return "over the quota or the size a file may hold";
  return "the store service refused (result " + std::to_string(iResult) + ")";
}

}  // namespace

bool StoreClient::CloudStat(const char* pszName, bool& bExists, uint64_t& uSize, std::string& strWhy) {
  bExists = false;
  uSize = 0;
  if (!IsStoreRemoteName(pszName)) {
    m_eCloudFault = StoreRemoteFault::kFailed;
    strWhy = "not a plain file name";
    return false;
  }
  const uint64_t uCall = ++m_uLastCall;
  StoreCloudAnswer answer;
  if (!CloudCall(StoreWireWriter(kStoreMsg_CloudStat).U64(uCall).Text(pszName), uCall, answer, strWhy)) return false;
  if (answer.uType != kStoreMsg_CloudInfo ||
      (answer.iResult != kStoreResult_OK && answer.iResult != kStoreResult_FileNotFound)) {
    m_eCloudFault = StoreRemoteFault::kFailed;
    strWhy = answer.uType == kStoreMsg_CloudInfo ? CloudResultText(answer.iResult)
                                                  : "the store service answered a look with another kind of answer";
    return false;
  }
  bExists = answer.iResult == kStoreResult_OK;
  uSize = bExists ? answer.uSize : 0;
  if (!bExists) m_eCloudFault = StoreRemoteFault::kMissing;
  return true;
}

bool StoreClient::CloudRead(const char* pszName, std::vector<uint8_t>& bytes, std::string& strWhy) {
  bytes.clear();
  if (!IsStoreRemoteName(pszName)) {
    m_eCloudFault = StoreRemoteFault::kFailed;
    strWhy = "not a plain file name";
    return false;
  }
  const uint64_t uCall = ++m_uLastCall;
  for (;;) {
    const uint32_t uOffset = static_cast<uint32_t>(bytes.size());
    StoreCloudAnswer answer;
    if (!CloudCall(StoreWireWriter(kStoreMsg_CloudRead).U64(uCall).Text(pszName).U32(uOffset), uCall, answer,
                   strWhy)) {
      bytes.clear();
      return false;
    }
    // Each part follows the last, within the size the first one gave, and
    // only the last may be short: anything else is a fault of the service.
    const bool bFits = answer.uType == kStoreMsg_CloudData && answer.iResult == kStoreResult_OK &&
                       answer.uOffset == uOffset && (uOffset == 0 || answer.uSize == m_uCloudReadSize) &&
                       answer.part.size() == std::min<uint64_t>(kStoreCloudPartMax, answer.uSize - uOffset);
    if (!bFits) {
      m_eCloudFault = answer.uType == kStoreMsg_CloudData && answer.iResult == kStoreResult_FileNotFound
                          ? StoreRemoteFault::kMissing
                          : StoreRemoteFault::kFailed;
      strWhy = answer.uType == kStoreMsg_CloudData && answer.iResult != kStoreResult_OK
                   ? CloudResultText(answer.iResult)
                   : "the store service sent a part out of place";
      bytes.clear();
      return false;
    }
    m_uCloudReadSize = answer.uSize;
    bytes.insert(bytes.end(), answer.part.begin(), answer.part.end());
    if (bytes.size() >= answer.uSize) return true;
  }
}

bool StoreClient::CloudWrite(const char* pszName, const void* pData, size_t uSize, std::string& strWhy) {
  if (!IsStoreRemoteName(pszName)) {
    strWhy = "not a plain file name";
    return false;
  }
  if (uSize > kStoreRemoteMaxRead || (uSize != 0 && pData == nullptr)) {
    strWhy = std::to_string(uSize) + " bytes are more than a file may hold";
    return false;
  }
  const uint64_t uCall = ++m_uLastCall;
  const auto* pBytes = static_cast<const uint8_t*>(pData);
  size_t uOffset = 0;
  do {
    const size_t uPart = std::min<size_t>(kStoreCloudPartMax, uSize - uOffset);
    StoreCloudAnswer answer;
    StoreWireWriter request(kStoreMsg_CloudWrite);
    request.U64(uCall).Text(pszName).U32(static_cast<uint32_t>(uSize)).U32(static_cast<uint32_t>(uOffset));
    request.Text(std::string_view(reinterpret_cast<const char*>(pBytes) + uOffset, uPart));
    if (!CloudCall(request, uCall, answer, strWhy)) return false;
    if (answer.uType != kStoreMsg_CloudDone || answer.iResult != kStoreResult_OK) {
      strWhy = CloudResultText(answer.iResult);
      return false;
    }
    uOffset += uPart;
  } while (uOffset < uSize);
  return true;
}

bool StoreClient::CloudDelete(const char* pszName, std::string& strWhy) {
  if (!IsStoreRemoteName(pszName)) {
    strWhy = "not a plain file name";
    return false;
  }
  const uint64_t uCall = ++m_uLastCall;
  StoreCloudAnswer answer;
  if (!CloudCall(StoreWireWriter(kStoreMsg_CloudDelete).U64(uCall).Text(pszName), uCall, answer, strWhy)) return false;
  if (answer.uType == kStoreMsg_CloudDone && answer.iResult == kStoreResult_OK) return true;
  strWhy = CloudResultText(answer.iResult);
  return false;
}

bool StoreClient::CloudQuota(uint64_t& uTotal, uint64_t& uAvailable) {
  uTotal = uAvailable = 0;
  const uint64_t uCall = ++m_uLastCall;
  StoreCloudAnswer answer;
  std::string strWhy;
  if (!CloudCall(StoreWireWriter(kStoreMsg_CloudQuota).U64(uCall), uCall, answer, strWhy) ||
      answer.uType != kStoreMsg_CloudQuotaInfo)
    return false;
  uTotal = answer.uQuota;
  uAvailable = answer.uAvailable;
  return true;
}

bool StoreClient::CloudList(std::vector<StoreRemoteEntry>& entries) {
  entries.clear();
  const uint64_t uCall = ++m_uLastCall;
  for (;;) {
    StoreCloudAnswer answer;
    std::string strWhy;
    const uint32_t uStart = static_cast<uint32_t>(entries.size());
    if (!CloudCall(StoreWireWriter(kStoreMsg_CloudList).U64(uCall).U32(uStart), uCall, answer, strWhy) ||
        answer.uType != kStoreMsg_CloudNames || answer.iResult != kStoreResult_OK) {
      entries.clear();
      return false;
    }
    entries.insert(entries.end(), answer.entries.begin(), answer.entries.end());
    // An empty page ends the listing even when the files counted more (one
    // was removed meanwhile).
    if (answer.entries.empty() || entries.size() >= answer.uTotal) return true;
  }
}

}  // namespace sys
