#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreAccount.h"
#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreWire.h"
#include "tests/support/ForgedPeerDatagram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using Events = std::vector<sys::StoreEvent>;

// Polls the clients until one of them made an event the test waits for
// (at most 5 s); every event made on the way is kept per client.
class Pump {
 public:
  explicit Pump(std::vector<sys::StoreClient*> clients) : m_Clients(std::move(clients)), m_Events(m_Clients.size()) {}
  const sys::StoreEvent* WaitFor(size_t uClient, int32_t iId, std::function<bool(const sys::StoreEvent&)> pred = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      Events& events = m_Events[uClient];
      for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].iId == iId && (!pred || pred(events[i]))) {
          m_Found = events[i];
          events.erase(events.begin() + static_cast<ptrdiff_t>(i));
          return &m_Found;
        }
      }
      if (std::chrono::steady_clock::now() > deadline) return nullptr;
      PollAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Polls a while so that what is on its way arrives.
  void Settle(int iMs = 100) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < end) {
      PollAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  Events& EventsOf(size_t uClient) { return m_Events[uClient]; }

 private:
  void PollAll() {
    for (size_t i = 0; i < m_Clients.size(); ++i) m_Clients[i]->Poll(m_Events[i]);
  }
  std::vector<sys::StoreClient*> m_Clients;
  std::vector<Events> m_Events;
  sys::StoreEvent m_Found;
};

class SysStoreServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog(); }
  bool Connect(sys::StoreClient& client, const std::string& strName, uint64_t uWanted = 0) {
    return client.Connect(m_Service.GetSocket(), uWanted, strName, 5000);
  }
  // A lobby made by the client, entered.
  uint64_t MakeLobby(sys::StoreClient& client, Pump& pump, size_t uIndex, int32_t iType = 2, int32_t iMax = 4) {
    const uint64_t uCall = client.CreateLobby(iType, iMax);
    const sys::StoreEvent* pCreated = pump.WaitFor(uIndex, sys::kStoreCallback_LobbyCreated,
                                                   [uCall](const sys::StoreEvent& e) { return e.uCall == uCall; });
    if (pCreated == nullptr || pCreated->uValue != 1) return 0;
    const uint64_t uLobby = pCreated->uLobby;
    if (!pump.WaitFor(uIndex, sys::kStoreCallback_LobbyEnter, [uLobby](const sys::StoreEvent& e) { return e.uLobby == uLobby; }))
      return 0;
    return uLobby;
  }
  uint32_t Join(sys::StoreClient& client, Pump& pump, size_t uIndex, uint64_t uLobby) {
    const uint64_t uCall = client.JoinLobby(uLobby);
    const sys::StoreEvent* pEnter = pump.WaitFor(uIndex, sys::kStoreCallback_LobbyEnter,
                                                 [uCall](const sys::StoreEvent& e) { return e.uCall == uCall; });
    return pEnter ? pEnter->uValue : 0;
  }
  // A raw connection to the service, for messages the client never sends.
  int RawConnect() {
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_Service.GetSocket().c_str(), sizeof address.sun_path - 1);
    const int iSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(iSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(iSocket);
      return -1;
    }
    return iSocket;
  }
  static void RawSend(int iSocket, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(send(iSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // True when the service closed the raw connection within 5 s.
  static bool ClosedByService(int iSocket) {
    timeval wait{5, 0};
    setsockopt(iSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    uint8_t buffer[4096];
    for (;;) {
      const ssize_t iRead = recv(iSocket, buffer, sizeof buffer, 0);
      if (iRead == 0) return true;
      if (iRead < 0) return false;
    }
  }

  test_support::StoreServiceProcess m_Service;
};

TEST_F(SysStoreServiceTest, ClientsLogOnAsDistinctUsersWhoAreEachOthersFriends) {
  sys::StoreClient ann;
  sys::StoreClient bob;
  sys::StoreClient named;
  sys::StoreClient twin;
  ASSERT_TRUE(Connect(ann, "Ann"));
  ASSERT_TRUE(Connect(bob, "Bob"));
  ASSERT_TRUE(Connect(named, "Cy", 0x0110000100000777ull));
  EXPECT_NE(ann.GetUserId(), 0u);
  EXPECT_NE(ann.GetUserId(), bob.GetUserId());
  EXPECT_EQ(named.GetUserId(), 0x0110000100000777ull);
  // A named id that is on already is refused.
  EXPECT_FALSE(Connect(twin, "Twin", 0x0110000100000777ull));
  EXPECT_FALSE(twin.IsConnected());

  Pump pump({&ann, &bob, &named});
  pump.Settle();
  ASSERT_EQ(ann.GetOtherUsers().size(), 2u);
  EXPECT_EQ(ann.GetOtherUsers()[0].first, bob.GetUserId());
  EXPECT_EQ(ann.GetUserName(named.GetUserId()), "Cy");
  EXPECT_EQ(bob.GetUserName(ann.GetUserId()), "Ann");
  EXPECT_EQ(named.GetOtherUsers().size(), 2u);

  // A user who leaves is no friend any more.
  bob.Close();
  pump.Settle();
  EXPECT_EQ(ann.GetOtherUsers().size(), 1u);
  EXPECT_EQ(ann.GetUserName(bob.GetUserId()), "");

  // The server time is the service's, set for everybody.
  ann.SetServerTime(1'000'000'000u);
  pump.Settle();
  EXPECT_NEAR(static_cast<double>(named.GetServerTime()), 1e9, 2.0);
  EXPECT_NEAR(static_cast<double>(ann.GetServerTime()), 1e9, 2.0);
}

TEST_F(SysStoreServiceTest, LobbiesKeepTheirMembersInJoiningOrderAndTheOldestTakesOver) {
  sys::StoreClient a, b, c;
  ASSERT_TRUE(Connect(a, "A"));
  ASSERT_TRUE(Connect(b, "B"));
  ASSERT_TRUE(Connect(c, "C"));
  Pump pump({&a, &b, &c});
  const uint64_t uLobby = MakeLobby(a, pump, 0, 2, 3);
  ASSERT_NE(uLobby, 0u);
  ASSERT_NE(a.FindLobby(uLobby), nullptr);
  EXPECT_EQ(a.FindLobby(uLobby)->uOwner, a.GetUserId());
  EXPECT_EQ(a.FindLobby(uLobby)->iMaxMembers, 3);

  EXPECT_EQ(Join(c, pump, 2, uLobby), sys::kStoreEnter_Success);
  EXPECT_EQ(Join(b, pump, 1, uLobby), sys::kStoreEnter_Success);
  const sys::StoreEvent* pEntered = pump.WaitFor(0, sys::kStoreCallback_LobbyChatUpdate, [&](const sys::StoreEvent& e) {
    return e.uUser == b.GetUserId() && e.uValue == sys::kStoreChange_Entered;
  });
  ASSERT_NE(pEntered, nullptr);
  EXPECT_EQ(pEntered->uLobby, uLobby);
  pump.Settle();
  const std::vector<uint64_t> order = {a.GetUserId(), c.GetUserId(), b.GetUserId()};
  for (sys::StoreClient* pClient : {&a, &b, &c}) {
    ASSERT_NE(pClient->FindLobby(uLobby), nullptr);
    EXPECT_EQ(pClient->FindLobby(uLobby)->members, order);
  }
  // Full: a fourth is refused.
  sys::StoreClient d;
  ASSERT_TRUE(Connect(d, "D"));
  Pump pumpD({&d});
  EXPECT_EQ(Join(d, pumpD, 0, uLobby), sys::kStoreEnter_Full);

  // The owner leaves: the oldest member left (c) owns it.
  a.LeaveLobby(uLobby);
  ASSERT_NE(pump.WaitFor(1, sys::kStoreCallback_LobbyChatUpdate, [&](const sys::StoreEvent& e) {
    return e.uUser == a.GetUserId() && e.uValue == sys::kStoreChange_Left;
  }), nullptr);
  pump.Settle();
  EXPECT_EQ(a.FindLobby(uLobby), nullptr);
  EXPECT_EQ(b.FindLobby(uLobby)->uOwner, c.GetUserId());
  EXPECT_EQ(b.FindLobby(uLobby)->members, (std::vector<uint64_t>{c.GetUserId(), b.GetUserId()}));

  // The owner's connection is lost: b owns it, told of c's disconnection.
  c.Close();
  ASSERT_NE(pump.WaitFor(1, sys::kStoreCallback_LobbyChatUpdate, [&](const sys::StoreEvent& e) {
    return e.uValue == sys::kStoreChange_Disconnected;
  }), nullptr);
  pump.Settle();
  EXPECT_EQ(b.FindLobby(uLobby)->uOwner, b.GetUserId());

  // The last member leaves: the lobby is gone.
  b.LeaveLobby(uLobby);
  pump.Settle();
  EXPECT_EQ(Join(a, pump, 0, uLobby), sys::kStoreEnter_DoesntExist);
  EXPECT_TRUE(m_Service.WaitForLog("closed"));
}

TEST_F(SysStoreServiceTest, OnlyTheOwnerWritesLobbyDataAndMembersAreToldOfIt) {
  sys::StoreClient owner, member;
  ASSERT_TRUE(Connect(owner, "Owner"));
  ASSERT_TRUE(Connect(member, "Member"));
  Pump pump({&owner, &member});
  const uint64_t uLobby = MakeLobby(owner, pump, 0);
  ASSERT_EQ(Join(member, pump, 1, uLobby), sys::kStoreEnter_Success);
  pump.Settle();

  ASSERT_TRUE(owner.SetLobbyData(uLobby, "_NumSlots", "3"));
  const sys::StoreEvent* pUpdate = pump.WaitFor(1, sys::kStoreCallback_LobbyDataUpdate);
  ASSERT_NE(pUpdate, nullptr);
  EXPECT_EQ(pUpdate->uLobby, uLobby);
  EXPECT_EQ(member.GetLobbyData(uLobby, "_NumSlots"), "3");
  // The member may not write, nor may anybody write keys or values over
  // their bounds.
  EXPECT_FALSE(member.SetLobbyData(uLobby, "_NumSlots", "9"));
  EXPECT_FALSE(owner.SetLobbyData(uLobby, std::string(sys::kStoreKeyMax + 1, 'k'), "1"));
  EXPECT_FALSE(owner.SetLobbyData(uLobby, "k", std::string(sys::kStoreValueMax + 1, 'v')));
  EXPECT_FALSE(owner.SetLobbyData(uLobby, "", "1"));
  EXPECT_TRUE(owner.SetLobbyData(uLobby, std::string(sys::kStoreKeyMax, 'k'), std::string(sys::kStoreValueMax, 'v')));
  ASSERT_TRUE(owner.DeleteLobbyData(uLobby, "_NumSlots"));
  pump.Settle();
  EXPECT_EQ(member.GetLobbyData(uLobby, "_NumSlots"), "");
  EXPECT_EQ(member.GetLobbyData(uLobby, std::string(sys::kStoreKeyMax, 'k')).size(), sys::kStoreValueMax);

  // The owner makes the lobby unjoinable: a newcomer is not allowed in.
  ASSERT_TRUE(owner.SetLobbyJoinable(uLobby, false));
  pump.Settle();
  EXPECT_FALSE(member.FindLobby(uLobby)->bJoinable);
  sys::StoreClient late;
  ASSERT_TRUE(Connect(late, "Late"));
  Pump pumpLate({&late});
  EXPECT_EQ(Join(late, pumpLate, 0, uLobby), sys::kStoreEnter_NotAllowed);

  // Kicked: the member is told and out; the owner sees it leave.
  EXPECT_FALSE(member.KickLobbyMember(uLobby, owner.GetUserId()));
  ASSERT_TRUE(owner.KickLobbyMember(uLobby, member.GetUserId()));
  const sys::StoreEvent* pKicked = pump.WaitFor(1, sys::kStoreCallback_LobbyKicked);
  ASSERT_NE(pKicked, nullptr);
  EXPECT_EQ(pKicked->uUser, owner.GetUserId());
  EXPECT_EQ(member.FindLobby(uLobby), nullptr);
  ASSERT_NE(pump.WaitFor(0, sys::kStoreCallback_LobbyChatUpdate,
                         [](const sys::StoreEvent& e) { return e.uValue == sys::kStoreChange_Kicked; }), nullptr);
  pump.Settle();
  EXPECT_EQ(owner.FindLobby(uLobby)->members, std::vector<uint64_t>{owner.GetUserId()});
}

TEST_F(SysStoreServiceTest, SearchesFindOpenPublicLobbiesThatPassEveryFilter) {
  sys::StoreClient host, seeker;
  ASSERT_TRUE(Connect(host, "Host"));
  ASSERT_TRUE(Connect(seeker, "Seeker"));
  Pump pump({&host, &seeker});
  struct Made {
    int32_t iType;
    const char* pszSlots;
    const char* pszVersion;
  };
  // Found by the search below: lobbies 0, 3 and the invisible 5 only (a
  // ranked match is announced in an invisible lobby: searches must find it);
  // friends-only 2 and private 6 never.
  const Made made[] = {{2, "4", "77"}, {2, "1", "77"}, {1, "4", "77"}, {2, "0x4", "77"},
                       {2, "4", "78"}, {3, "4", "77"}, {0, "4", "77"}};
  std::vector<uint64_t> lobbies;
  for (const Made& m : made) {
    lobbies.push_back(MakeLobby(host, pump, 0, m.iType, 4));
    ASSERT_NE(lobbies.back(), 0u);
    host.SetLobbyData(lobbies.back(), "_NumSlots", m.pszSlots);
    host.SetLobbyData(lobbies.back(), "_Version", m.pszVersion);
    host.SetLobbyData(lobbies.back(), "0x0BADF00D", "0x00000007");
  }
  // A lobby lacking a filtered key is not found.
  const uint64_t uBare = MakeLobby(host, pump, 0, 2, 4);
  ASSERT_NE(uBare, 0u);
  pump.Settle();

  seeker.AddLobbyFilter("_NumSlots", 2, 2);
  seeker.AddLobbyFilter("_NumSlots", 6, -2);
  seeker.AddLobbyTextFilter("_Version", "77");
  seeker.AddLobbyFilter("0x0BADF00D", 7, 0);
  const uint64_t uCall = seeker.RequestLobbyList();
  const sys::StoreEvent* pList = pump.WaitFor(1, sys::kStoreCallback_LobbyMatchList,
                                              [uCall](const sys::StoreEvent& e) { return e.uCall == uCall; });
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->uValue, 3u);
  EXPECT_EQ(seeker.GetFoundLobbies(), (std::vector<uint64_t>{lobbies[0], lobbies[3], lobbies[5]}));
  // What a search found is readable: its data and its members.
  EXPECT_EQ(seeker.GetLobbyData(lobbies[3], "_NumSlots"), "0x4");
  ASSERT_NE(seeker.FindLobby(lobbies[0]), nullptr);
  EXPECT_EQ(seeker.FindLobby(lobbies[0])->members, std::vector<uint64_t>{host.GetUserId()});

  // Without filters every open public lobby is found, at most as many as asked.
  seeker.SetLobbyResultCount(2);
  seeker.RequestLobbyList();
  ASSERT_NE(pump.WaitFor(1, sys::kStoreCallback_LobbyMatchList), nullptr);
  EXPECT_EQ(seeker.GetFoundLobbies(), (std::vector<uint64_t>{lobbies[0], lobbies[1]}));
  // A lobby of the last answer but not this one is forgotten.
  EXPECT_EQ(seeker.FindLobby(lobbies[3]), nullptr);
}

TEST_F(SysStoreServiceTest, AtMostFiftyLobbiesComeBackAndAUserIsInAtMostEightLobbies) {
  std::vector<sys::StoreClient> hosts(8);
  std::vector<sys::StoreClient*> clients;
  for (sys::StoreClient& host : hosts) {
    ASSERT_TRUE(Connect(host, "Host"));
    clients.push_back(&host);
  }
  sys::StoreClient seeker;
  ASSERT_TRUE(Connect(seeker, "Seeker"));
  clients.push_back(&seeker);
  Pump pump(clients);
  for (size_t i = 0; i < hosts.size(); ++i)
    for (int j = 0; j < 8; ++j) ASSERT_NE(MakeLobby(hosts[i], pump, i), 0u);
  // The ninth is refused.
  const uint64_t uCall = hosts[0].CreateLobby(2, 4);
  const sys::StoreEvent* pRefused = pump.WaitFor(0, sys::kStoreCallback_LobbyCreated,
                                                 [uCall](const sys::StoreEvent& e) { return e.uCall == uCall; });
  ASSERT_NE(pRefused, nullptr);
  EXPECT_NE(pRefused->uValue, 1u);
  seeker.SetLobbyResultCount(500);
  seeker.RequestLobbyList();
  const sys::StoreEvent* pList = pump.WaitFor(8, sys::kStoreCallback_LobbyMatchList);
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->uValue, sys::kStoreResultsMax);
  EXPECT_EQ(seeker.GetFoundLobbies().size(), sys::kStoreResultsMax);
}

TEST_F(SysStoreServiceTest, BadRequestsAreDroppedWithALogLineAndMalformedFramesCloseTheConnection) {
  sys::StoreClient owner;
  ASSERT_TRUE(Connect(owner, "Owner"));
  Pump pump({&owner});
  const uint64_t uLobby = MakeLobby(owner, pump, 0);
  ASSERT_TRUE(owner.SetLobbyData(uLobby, "key", "owner's"));
  pump.Settle();

  // Before logging on nothing is taken.
  const int iAnonymous = RawConnect();
  ASSERT_GE(iAnonymous, 0);
  RawSend(iAnonymous, sys::StoreWireWriter(sys::kStoreMsg_SetLobbyData).U64(uLobby).Text("key").Text("x").Frame());
  EXPECT_TRUE(m_Service.WaitForLog("dropped a bad request: not logged on"));

  // A logged-on stranger: its requests on a lobby it is not in, a bad
  // type, a short body and an over-long key are each dropped.
  const int iStranger = RawConnect();
  ASSERT_GE(iStranger, 0);
  RawSend(iStranger, sys::StoreWireWriter(sys::kStoreMsg_Logon).U64(0).Text("Stranger").Text("").Frame());
  RawSend(iStranger, sys::StoreWireWriter(sys::kStoreMsg_SetLobbyData).U64(uLobby).Text("key").Text("x").Frame());
  RawSend(iStranger, sys::StoreWireWriter(sys::kStoreMsg_Kick).U64(uLobby).U64(owner.GetUserId()).Frame());
  RawSend(iStranger, sys::StoreWireWriter(static_cast<sys::StoreMessage>(79)).Frame());
  RawSend(iStranger, sys::StoreWireWriter(sys::kStoreMsg_JoinLobby).U64(1).Frame());
  RawSend(iStranger, sys::StoreWireWriter(sys::kStoreMsg_DeleteLobbyData).U64(uLobby).Text(std::string(300, 'k')).Frame());
  RawSend(iStranger, sys::StoreWireWriter(sys::kStoreMsg_CreateLobby).U64(1).I32(4).I32(2).Frame());
  RawSend(iStranger, sys::StoreWireWriter(sys::kStoreMsg_Logon).U64(0).Text("Again").Text("").Frame());
  EXPECT_TRUE(m_Service.WaitForLog("a second logon"));
  const std::string log = m_Service.GetLog();
  for (const char* pszLine : {"lobby data of lobby", "kick of lobby", "unknown message type 79", "a malformed join",
                              "a malformed lobby data message", "refused a lobby of type 4"})
    EXPECT_NE(log.find(pszLine), std::string::npos) << pszLine << "\n" << log;
  // A drop names its peer: its client number and, once logged on, its user.
  EXPECT_NE(log.find("): dropped a bad request: lobby data of lobby"), std::string::npos) << log;
  pump.Settle();
  EXPECT_EQ(owner.GetLobbyData(uLobby, "key"), "owner's");
  ASSERT_NE(owner.FindLobby(uLobby), nullptr);
  EXPECT_EQ(owner.FindLobby(uLobby)->members.size(), 1u);

  // A frame length of 0 or over 64 KiB ends that connection only.
  for (const uint32_t uLength : {0u, sys::kStoreFrameMax + 1}) {
    const int iBad = RawConnect();
    ASSERT_GE(iBad, 0);
    std::vector<uint8_t> bytes(4);
    bytes[0] = static_cast<uint8_t>(uLength);
    bytes[1] = static_cast<uint8_t>(uLength >> 8);
    bytes[2] = static_cast<uint8_t>(uLength >> 16);
    RawSend(iBad, bytes);
    EXPECT_TRUE(ClosedByService(iBad)) << uLength;
    close(iBad);
  }
  EXPECT_TRUE(m_Service.WaitForLog("sent a malformed frame"));
  close(iAnonymous);
  close(iStranger);
  EXPECT_TRUE(owner.SetLobbyData(uLobby, "key", "still"));
  pump.Settle();
  EXPECT_EQ(owner.GetLobbyData(uLobby, "key"), "still");
  EXPECT_TRUE(m_Service.Stop());
}

TEST_F(SysStoreServiceTest, ManyClientsVanishingAtOnceLeaveTheServiceRunning) {
  // Each gone client is told to the others; some of them are gone too, and
  // their sockets fail while the service walks its clients.
  {
    std::vector<sys::StoreClient> clients(12);
    std::vector<sys::StoreClient*> pointers;
    for (sys::StoreClient& client : clients) {
      ASSERT_TRUE(Connect(client, "Gone"));
      pointers.push_back(&client);
    }
    Pump pump(pointers);
    const uint64_t uLobby = MakeLobby(clients[0], pump, 0, 2, 16);
    for (size_t i = 1; i < clients.size(); ++i) ASSERT_EQ(Join(clients[i], pump, i, uLobby), sys::kStoreEnter_Success);
  }
  sys::StoreClient after;
  ASSERT_TRUE(Connect(after, "After"));
  Pump pump({&after});
  EXPECT_NE(MakeLobby(after, pump, 0), 0u);
  EXPECT_TRUE(m_Service.WaitForLog("closed"));
  EXPECT_TRUE(m_Service.Stop());
}

// The store layer itself: online while the service answers, told when it
// is lost, and back after it returns.
class SysStoreOnlineTest : public SysStoreServiceTest {
 protected:
  void SetUp() override {
    SysStoreServiceTest::SetUp();
    m_StoreSocket.emplace("ZARNS_STORE_SOCKET", m_Service.GetSocket());
  }
  void TearDown() override {
    sys::StoreShutdown();
    sys::SetStoreSettings(sys::StoreSettings());
    m_StoreSocket.reset();
  }
  std::optional<test_support::ScopedEnvironment> m_StoreSocket;
};

struct SysStoreOnlineCalls {
  std::vector<sys::StoreEvent> events;
};

void SysStoreOnlineRecord(void* pContext, int32_t iId, const void* pData) {
  sys::StoreEvent event;
  if (pData) event = *static_cast<const sys::StoreEvent*>(pData);
  event.iId = iId;
  static_cast<SysStoreOnlineCalls*>(pContext)->events.push_back(event);
}

// A short retry period for the cases that lose the service or start
// without one: they wait for the layer's next look, which the shipped
// period (sys::kStoreRetryMs) would make two seconds away.
constexpr uint32_t kQuickRetryMs = 100;

bool RunUntil(SysStoreOnlineCalls& calls, int32_t iId,
              std::chrono::milliseconds ceiling = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + ceiling;
  while (std::chrono::steady_clock::now() < deadline) {
    sys::RunStoreCallbacks();
    for (const sys::StoreEvent& e : calls.events)
      if (e.iId == iId) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST_F(SysStoreOnlineTest, TheLayerIsOnlineWhileTheServiceAnswersAndComesBackAfterALoss) {
  sys::StoreSettings settings;
  settings.uUserId = 0x0110000100000042ull;
  settings.bUserIdGiven = true;
  settings.uRetryMs = kQuickRetryMs;
  sys::SetStoreSettings(settings);
  SysStoreOnlineCalls calls;
  std::vector<uint32_t> handles;
  for (const int32_t iId : {sys::kStoreCallback_LobbyCreated, sys::kStoreCallback_LobbyEnter,
                            sys::kStoreCallback_ServersDisconnected, sys::kStoreCallback_ServersConnected,
                            sys::kStoreCallback_LobbyMatchList})
    handles.push_back(sys::RegisterStoreCallback(iId, &calls, &SysStoreOnlineRecord));
  ASSERT_TRUE(sys::StoreInit());
  EXPECT_TRUE(sys::IsStoreOnline());
  EXPECT_TRUE(sys::IsStoreUserLoggedOn());
  EXPECT_EQ(sys::GetStoreUserId(), 0x0110000100000042ull);

  // A second user of the service is a friend.
  sys::StoreClient other;
  ASSERT_TRUE(Connect(other, "Other"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sys::GetStoreFriendCount(sys::kStoreFriendFlag_Immediate) != 1 && std::chrono::steady_clock::now() < deadline)
    sys::RunStoreCallbacks();
  ASSERT_EQ(sys::GetStoreFriendCount(sys::kStoreFriendFlag_Immediate), 1);
  EXPECT_EQ(sys::GetStoreFriendCount(1), 0);
  EXPECT_EQ(sys::GetStoreFriendByIndex(0, sys::kStoreFriendFlag_Immediate), other.GetUserId());
  EXPECT_EQ(sys::GetStoreFriendPersonaName(other.GetUserId()), "Other");

  // A lobby through the layer's calls; its callbacks carry their data.
  const uint64_t uCall = sys::CreateStoreLobby(2, 2);
  ASSERT_NE(uCall, 0u);
  ASSERT_TRUE(RunUntil(calls, sys::kStoreCallback_LobbyEnter));
  ASSERT_EQ(calls.events.size(), 2u);
  EXPECT_EQ(calls.events[0].iId, sys::kStoreCallback_LobbyCreated);
  EXPECT_EQ(calls.events[0].uCall, uCall);
  EXPECT_EQ(calls.events[0].uValue, 1u);
  const uint64_t uLobby = calls.events[0].uLobby;
  EXPECT_EQ(calls.events[1].uLobby, uLobby);
  EXPECT_EQ(calls.events[1].uValue, sys::kStoreEnter_Success);
  EXPECT_EQ(sys::GetStoreLobbyOwner(uLobby), sys::GetStoreUserId());
  EXPECT_EQ(sys::GetStoreLobbyMemberCount(uLobby), 1);
  EXPECT_EQ(sys::GetStoreLobbyMemberByIndex(uLobby, 0), sys::GetStoreUserId());
  EXPECT_EQ(sys::GetStoreLobbyMemberByIndex(uLobby, 1), 0u);
  ASSERT_TRUE(sys::SetStoreLobbyData(uLobby, "_PubSlots", "2"));
  calls.events.clear();
  sys::AddStoreLobbyNumericFilter("_PubSlots", 2, 0);
  sys::AddStoreLobbyDistanceFilter(3);
  sys::RequestStoreLobbyList();
  ASSERT_TRUE(RunUntil(calls, sys::kStoreCallback_LobbyMatchList));
  EXPECT_EQ(sys::GetStoreLobbyByIndex(0), uLobby);
  EXPECT_EQ(sys::GetStoreLobbyByIndex(1), 0u);
  std::string strKey, strValue;
  ASSERT_TRUE(sys::GetStoreLobbyDataByIndex(uLobby, 0, strKey, strValue));
  EXPECT_EQ(strKey + "=" + strValue, "_PubSlots=2");
  EXPECT_FALSE(sys::GetStoreLobbyDataByIndex(uLobby, 1, strKey, strValue));

  // The service goes: disconnected, offline, lobbies gone.
  calls.events.clear();
  ASSERT_TRUE(m_Service.Stop());
  ASSERT_TRUE(RunUntil(calls, sys::kStoreCallback_ServersDisconnected));
  EXPECT_FALSE(sys::IsStoreOnline());
  EXPECT_EQ(sys::GetStoreLobbyMemberCount(uLobby), 0);
  EXPECT_EQ(sys::CreateStoreLobby(2, 2), 0u);

  // The service comes back on the same socket: at the layer's next look it
  // is back as the same user.
  ASSERT_TRUE(m_Service.Restart());
  ASSERT_TRUE(RunUntil(calls, sys::kStoreCallback_ServersConnected));
  EXPECT_TRUE(sys::IsStoreOnline());
  EXPECT_EQ(sys::GetStoreUserId(), 0x0110000100000042ull);
  for (const uint32_t uHandle : handles) sys::UnregisterStoreCallback(uHandle);
}

// The layer logs on as the local account of the user's data folder: every
// start from that folder is the same store user, another folder another.
TEST_F(SysStoreOnlineTest, EveryStartFromOneDataFolderIsTheSameStoreUserAndAnotherFolderIsAnother) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("sys_store_accounts_" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  test_support::ScopedEnvironment dataHome("XDG_DATA_HOME", (root / "a").string());
  const auto Start = [](uint64_t uWanted = 0) {
    sys::StoreSettings settings;
    settings.uUserId = uWanted;
    settings.bUserIdGiven = uWanted != 0;
    sys::SetStoreSettings(settings);
    EXPECT_TRUE(sys::StoreInit());
    EXPECT_TRUE(sys::IsStoreOnline());
    const uint64_t uUser = sys::GetStoreUserId();
    sys::StoreShutdown();
    return uUser;
  };
  const uint64_t uFirst = Start();
  EXPECT_NE(uFirst, 0u);
  EXPECT_TRUE(std::filesystem::exists(root / "a" / "zarns" / sys::kStoreAccountFileName));
  EXPECT_EQ(Start(), uFirst);
  dataHome.Set((root / "b").string());
  const uint64_t uOther = Start();
  EXPECT_NE(uOther, uFirst);
  // The account keeps its own id whatever the settings ask for.
  dataHome.Set((root / "a").string());
  EXPECT_EQ(Start(uOther), uFirst);
  EXPECT_TRUE(m_Service.WaitForLog(", not its account's")) << m_Service.GetLog();
  // A client without a key cannot take it.
  sys::StoreClient stranger;
  EXPECT_FALSE(Connect(stranger, "Stranger", uFirst));
  std::filesystem::remove_all(root);
}

// A new local account is the offline user when nobody holds that id, even
// on a service that served other clients first; when the id is taken (by a
// client of this connection only, or by another account) it gets another.
TEST_F(SysStoreOnlineTest, ANewLocalAccountIsTheOfflineUserUnlessSomeoneHoldsThatId) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("sys_store_offline_id_" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  test_support::ScopedEnvironment dataHome("XDG_DATA_HOME", (root / "a").string());
  constexpr uint64_t kOffline = 0x0110000100000055ull;
  sys::StoreSettings settings;
  settings.uUserId = kOffline;
  sys::SetStoreSettings(settings);
  const auto Start = [] {
    EXPECT_TRUE(sys::StoreInit());
    EXPECT_TRUE(sys::IsStoreOnline());
    const uint64_t uUser = sys::GetStoreUserId();
    sys::StoreShutdown();
    return uUser;
  };
  // The service served two clients before; neither holds the offline id.
  {
    sys::StoreClient first, second;
    ASSERT_TRUE(Connect(first, "First"));
    ASSERT_TRUE(Connect(second, "Second"));
  }
  EXPECT_EQ(Start(), kOffline);
  EXPECT_EQ(Start(), kOffline) << "the account keeps it";
  // Another folder: the id is the first account's.
  dataHome.Set((root / "b").string());
  const uint64_t uOther = Start();
  EXPECT_NE(uOther, kOffline);
  EXPECT_NE(uOther, 0u);
  // A third, while a client without an account is on as the offline id of
  // its settings: another id, not a refusal.
  dataHome.Set((root / "c").string());
  settings.uUserId = 0x0110000100000066ull;
  sys::SetStoreSettings(settings);
  sys::StoreClient holder;
  ASSERT_TRUE(Connect(holder, "Holder", settings.uUserId));
  const uint64_t uThird = Start();
  EXPECT_NE(uThird, settings.uUserId);
  EXPECT_NE(uThird, 0u);
  std::filesystem::remove_all(root);
}

// A start that found no service logs on when one answers later, as the
// user it was offline: a new local account takes the offline id (and keeps
// it at the next start), an account made before keeps its own.
TEST_F(SysStoreOnlineTest, AStartWithNoServiceLogsOnLateAsTheOfflineUserOnceOneAnswers) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("sys_store_late_" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  test_support::ScopedEnvironment dataHome("XDG_DATA_HOME", (root / "a").string());
  constexpr uint64_t kOffline = 0x0110000100000077ull;
  sys::StoreSettings settings;
  settings.uUserId = kOffline;
  settings.uRetryMs = kQuickRetryMs;
  sys::SetStoreSettings(settings);
  SysStoreOnlineCalls calls;
  const uint32_t uHandle = sys::RegisterStoreCallback(sys::kStoreCallback_ServersConnected, &calls, &SysStoreOnlineRecord);
  // Offline, then late: returns the user the layer is once online.
  const auto LateStart = [&]() -> uint64_t {
    calls.events.clear();
    EXPECT_TRUE(m_Service.Stop());
    EXPECT_TRUE(sys::StoreInit());
    EXPECT_FALSE(sys::IsStoreOnline());
    EXPECT_EQ(sys::GetStoreUserId(), kOffline);
    // The layer looks again every retry period: five periods find no service.
    EXPECT_FALSE(
        RunUntil(calls, sys::kStoreCallback_ServersConnected, std::chrono::milliseconds(5 * kQuickRetryMs)))
        << "no service yet";
    EXPECT_TRUE(m_Service.Restart());
    EXPECT_TRUE(RunUntil(calls, sys::kStoreCallback_ServersConnected));
    EXPECT_TRUE(sys::IsStoreOnline());
    EXPECT_TRUE(sys::IsStoreUserLoggedOn());
    const uint64_t uUser = sys::GetStoreUserId();
    sys::StoreShutdown();
    return uUser;
  };
  const auto Start = [] {
    EXPECT_TRUE(sys::StoreInit());
    EXPECT_TRUE(sys::IsStoreOnline());
    const uint64_t uUser = sys::GetStoreUserId();
    sys::StoreShutdown();
    return uUser;
  };

  // A new account: the offline id, for good. The offline part of the run
  // left the data folder alone.
  EXPECT_FALSE(std::filesystem::exists(root / "a"));
  EXPECT_EQ(LateStart(), kOffline);
  EXPECT_TRUE(std::filesystem::exists(root / "a" / "zarns" / sys::kStoreAccountFileName));
  EXPECT_TRUE(m_Service.WaitForLog("a new local account's user for good")) << m_Service.GetLog();
  EXPECT_EQ(Start(), kOffline);

  // An account that already has another id keeps it.
  dataHome.Set((root / "b").string());
  const uint64_t uOwn = Start();
  ASSERT_NE(uOwn, kOffline);
  EXPECT_EQ(LateStart(), uOwn);
  sys::UnregisterStoreCallback(uHandle);
  std::filesystem::remove_all(root);
}

}  // namespace

// ---- peer packets ------------------------------------------------------------

namespace {

// Sends until the service linked the pair (the first send asks for it).
bool LinkTo(sys::StoreClient& from, uint64_t uTo, Pump& pump) {
  const uint8_t probe[1] = {0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!from.GetPeerPackets().HasLink(uTo)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    from.SendPeerPacket(uTo, probe, 1, 0, 1);
    pump.Settle(5);
  }
  return true;
}

// Every packet waiting on channel 1, as sent (a u32 serial first).
std::vector<uint32_t> Drain(sys::StoreClient& client) {
  std::vector<uint32_t> serials;
  uint8_t buffer[1200];
  uint32_t uRead = 0;
  uint64_t uFrom = 0;
  while (client.GetPeerPackets().Read(1, buffer, sizeof buffer, uRead, uFrom))
    if (uRead >= 4) serials.push_back(static_cast<uint32_t>(buffer[0]) | buffer[1] << 8 | buffer[2] << 16 | static_cast<uint32_t>(buffer[3]) << 24);
  return serials;
}

}  // namespace

TEST_F(SysStoreServiceTest, PeerPacketsTravelOnlyBetweenUsersWhoShareALobby) {
  sys::StoreClient ann, bob, cy;
  ASSERT_TRUE(Connect(ann, "Ann"));
  ASSERT_TRUE(Connect(bob, "Bob"));
  ASSERT_TRUE(Connect(cy, "Cy"));
  Pump pump({&ann, &bob, &cy});
  const uint64_t uLobby = MakeLobby(ann, pump, 0);
  ASSERT_NE(uLobby, 0u);
  ASSERT_EQ(Join(bob, pump, 1, uLobby), sys::kStoreEnter_Success);

  // The first send asks for the link and is lost; the link reaches both.
  const uint8_t hello[5] = {1, 0, 0, 0, 'h'};
  EXPECT_FALSE(ann.SendPeerPacket(bob.GetUserId(), hello, sizeof hello, 0, 1));
  ASSERT_TRUE(LinkTo(ann, bob.GetUserId(), pump));
  pump.Settle(50);
  EXPECT_TRUE(bob.GetPeerPackets().HasLink(ann.GetUserId()));
  Drain(bob);
  pump.EventsOf(1).clear();
  EXPECT_FALSE(ann.SendPeerPacket(bob.GetUserId(), hello, sizeof hello, 2, 1)) << "reliable kinds are refused";
  ASSERT_TRUE(ann.SendPeerPacket(bob.GetUserId(), hello, sizeof hello, 0, 1));
  pump.Settle(50);
  EXPECT_EQ(Drain(bob), std::vector<uint32_t>{1});
  // Bob's answer needs no request of its own.
  ASSERT_TRUE(bob.SendPeerPacket(ann.GetUserId(), hello, sizeof hello, 0, 1));
  pump.Settle(50);
  EXPECT_EQ(Drain(ann).size(), 1u);
  EXPECT_EQ(ann.GetPeerPackets().GetDroppedCount() + bob.GetPeerPackets().GetDroppedCount(), 0u);

  // Cy shares no lobby with Ann: refused, and Cy's datagrams are dropped.
  EXPECT_FALSE(ann.SendPeerPacket(cy.GetUserId(), hello, sizeof hello, 0, 1));
  ASSERT_TRUE(m_Service.WaitForLog("refused a link to"));
  pump.Settle(50);
  EXPECT_FALSE(ann.GetPeerPackets().HasLink(cy.GetUserId()));
  // The refusal of a link Ann asked for is a session that cannot be made
  // (callback 1203), told once, to Ann alone.
  const auto ConnectFails = [&pump](size_t uClient, uint64_t uUser) {
    return std::count_if(pump.EventsOf(uClient).begin(), pump.EventsOf(uClient).end(), [uUser](const sys::StoreEvent& e) {
      return e.iId == sys::kStoreCallback_P2PSessionConnectFail && e.uUser == uUser;
    });
  };
  EXPECT_EQ(ConnectFails(0, cy.GetUserId()), 1);
  EXPECT_EQ(ConnectFails(2, ann.GetUserId()), 0);
  EXPECT_EQ(ConnectFails(0, bob.GetUserId()), 0) << "the link to Bob was made";
  ASSERT_TRUE(test_support::SendForgedPeerDatagram(ann.GetPeerPackets().GetPort(), bob.GetUserId()));
  pump.Settle(50);
  EXPECT_EQ(ann.GetPeerPackets().GetDroppedCount(), 1u);
  EXPECT_TRUE(Drain(ann).empty());

  // A user who leaves the lobby they share ends the link at both ends...
  const auto Unlinked = [&pump](sys::StoreClient& from, uint64_t uTo) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (from.GetPeerPackets().HasLink(uTo) && std::chrono::steady_clock::now() < deadline) pump.Settle(5);
    return !from.GetPeerPackets().HasLink(uTo);
  };
  bob.LeaveLobby(uLobby);
  EXPECT_TRUE(Unlinked(ann, bob.GetUserId()));
  EXPECT_TRUE(Unlinked(bob, ann.GetUserId()));
  EXPECT_EQ(ConnectFails(0, bob.GetUserId()) + ConnectFails(1, ann.GetUserId()), 0)
      << "a link ended by a leave was not asked for: no failed session";
  EXPECT_FALSE(ann.SendPeerPacket(bob.GetUserId(), hello, sizeof hello, 0, 1));
  // ...and one who goes takes it with them.
  ASSERT_EQ(Join(bob, pump, 1, uLobby), sys::kStoreEnter_Success);
  ASSERT_TRUE(LinkTo(ann, bob.GetUserId(), pump));
  bob.Close();
  EXPECT_TRUE(Unlinked(ann, bob.GetUserId()));
}

namespace {

class SysStoreRelayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog(); }
  test_support::StoreServiceProcess m_Service{test_support::StoreServiceProcess::DefaultProgram(),
                                              {"--relay", "loss=0.2,reorder=0.2,dup=0.2,delay=5,seed=3"}};
};

}  // namespace

TEST_F(SysStoreRelayTest, TheRelayLosesReordersAndDuplicatesAndPassesOnlyTheSendersDatagrams) {
  sys::StoreClient ann, bob;
  ASSERT_TRUE(ann.Connect(m_Service.GetSocket(), 0, "Ann", 5000));
  ASSERT_TRUE(bob.Connect(m_Service.GetSocket(), 0, "Bob", 5000));
  Pump pump({&ann, &bob});
  const uint64_t uCall = ann.CreateLobby(2, 2);
  const sys::StoreEvent* pCreated = pump.WaitFor(0, sys::kStoreCallback_LobbyCreated,
                                                 [uCall](const sys::StoreEvent& e) { return e.uCall == uCall; });
  ASSERT_NE(pCreated, nullptr);
  const uint64_t uLobby = pCreated->uLobby;
  const uint64_t uJoin = bob.JoinLobby(uLobby);
  ASSERT_NE(pump.WaitFor(1, sys::kStoreCallback_LobbyEnter, [uJoin](const sys::StoreEvent& e) { return e.uCall == uJoin; }), nullptr);
  ASSERT_TRUE(LinkTo(ann, bob.GetUserId(), pump));
  ASSERT_TRUE(m_Service.WaitForLog("through the relay"));
  pump.Settle(300);
  Drain(bob);

  // Through the relay: the ports are the service's, not the other client's.
  uint16_t uSendPort = 0, uReceivePort = 0;
  ASSERT_TRUE(ann.GetPeerPackets().GetLink(bob.GetUserId(), uSendPort, uReceivePort));
  EXPECT_NE(uSendPort, bob.GetPeerPackets().GetPort());
  EXPECT_NE(uSendPort, uReceivePort);

  std::vector<uint32_t> got;
  uint8_t packet[64] = {};
  for (uint32_t i = 0; i < 600; ++i) {
    for (int k = 0; k < 4; ++k) packet[k] = static_cast<uint8_t>(i >> (8 * k));
    ASSERT_TRUE(ann.SendPeerPacket(bob.GetUserId(), packet, sizeof packet, 0, 1));
    if (i % 20 == 0) pump.Settle(2);
    for (uint32_t s : Drain(bob)) got.push_back(s);
  }
  pump.Settle(400);  // everything held is out within 250 ms
  for (uint32_t s : Drain(bob)) got.push_back(s);
  std::vector<uint32_t> sorted = got;
  std::sort(sorted.begin(), sorted.end());
  const size_t uDistinct = static_cast<size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
  EXPECT_LT(uDistinct, 600u) << "some are lost";
  EXPECT_GT(uDistinct, 360u) << "most arrive";
  EXPECT_GT(got.size(), uDistinct) << "some arrive twice";
  EXPECT_FALSE(std::is_sorted(got.begin(), got.end())) << "some are overtaken";
  EXPECT_EQ(bob.GetPeerPackets().GetDroppedCount(), 0u);

  // A datagram at the relay port that is not from Ann's port is not passed
  // on; one at Bob's own port is dropped by Bob.
  ASSERT_TRUE(test_support::SendForgedPeerDatagram(uSendPort, ann.GetUserId()));
  ASSERT_TRUE(m_Service.WaitForLog("relay dropped a datagram"));
  ASSERT_TRUE(test_support::SendForgedPeerDatagram(bob.GetPeerPackets().GetPort(), ann.GetUserId()));
  pump.Settle(50);
  EXPECT_EQ(bob.GetPeerPackets().GetDroppedCount(), 1u);
}

namespace {
// Runs the shell command; its exit status, and its output in strOutput.
int RunCommand(const std::string& command, std::string& strOutput) {
  strOutput.clear();
  FILE* pPipe = popen(command.c_str(), "r");
  if (pPipe == nullptr) return -1;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pPipe)) strOutput += buffer;
  return pclose(pPipe);
}
}  // namespace

TEST(ZarnsStoreServiceOptions, ABadRelayOptionEndsTheProgramWithAReason) {
  const std::string program = test_support::StoreServiceProcess::DefaultProgram();
  ASSERT_FALSE(program.empty());
  for (const char* pszOption : {"loss=1.5", "delay=251", "seed=-1", "jitter=3", "loss", "loss=0.1,,dup=0.1", "dup=x"}) {
    SCOPED_TRACE(pszOption);
    std::string output;
    const int iStatus = RunCommand(program + " --socket /nonexistent/x.sock --relay '" + pszOption + "' 2>&1", output);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 2) << output;
    EXPECT_NE(output.find("--relay: "), std::string::npos) << output;
  }
}

// --probe says whether a service answers on the socket (exit 0) or not
// (exit 1), and starts none.
TEST(ZarnsStoreServiceOptions, AProbeAnswersWhetherAServiceListensAndStartsNone) {
  const std::string program = test_support::StoreServiceProcess::DefaultProgram();
  ASSERT_FALSE(program.empty());
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const std::string strNone = service.GetSocket() + ".none";
  for (const std::string& strSocket : {service.GetSocket(), strNone}) {
    SCOPED_TRACE(strSocket);
    std::string output;
    const int iStatus = RunCommand(program + " --socket '" + strSocket + "' --probe 2>&1", output);
    const bool bAnswers = strSocket == service.GetSocket();
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == (bAnswers ? 0 : 1)) << output;
    EXPECT_NE(output.find(bAnswers ? "a store service answers on " : "no store service answers on "), std::string::npos)
        << output;
  }
  EXPECT_FALSE(std::filesystem::exists(strNone));
  EXPECT_TRUE(service.Stop());
}

namespace {

// The user's achievements as the service lists them (after one answer).
std::vector<std::string> ListedAchievements(sys::StoreClient& client) {
  const uint32_t uAnswers = client.GetAchievementAnswers();
  if (!client.RequestAchievements()) return {"NOT-SENT"};
  Events events;
  for (int i = 0; i < 5000 && client.GetAchievementAnswers() == uAnswers; ++i) {
    client.Poll(events);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return client.GetAchievements();
}

std::string ReadWhole(const std::string& strPath) {
  std::ifstream file(strPath);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

TEST_F(SysStoreServiceTest, AchievementsAreStoredInTheUsersFileAndADamagedFileReadsAsNone) {
  constexpr uint64_t kUser = 0x0110000100000abcull;
  const std::string strFile = m_Service.GetFolder() + "/stats-0110000100000ABC.json";
  {
    sys::StoreClient ann;
    ASSERT_TRUE(Connect(ann, "Ann", kUser));
    EXPECT_TRUE(ListedAchievements(ann).empty());
    EXPECT_TRUE(ann.SetAchievement("ACH_WIN"));
    EXPECT_TRUE(ann.SetAchievement("ACH_BLOOD"));
    EXPECT_FALSE(ann.SetAchievement(""));
    EXPECT_FALSE(ann.SetAchievement(std::string(129, 'x')));
    EXPECT_EQ(ListedAchievements(ann), (std::vector<std::string>{"ACH_BLOOD", "ACH_WIN"}));
    EXPECT_FALSE(std::filesystem::exists(strFile));  // set, not yet stored
    EXPECT_TRUE(ann.StoreStats());
    ASSERT_TRUE(m_Service.WaitForLog("stored its statistics (2 achievements)"));
    const std::string strText = ReadWhole(strFile);
    EXPECT_NE(strText.find("\"ACH_BLOOD\""), std::string::npos) << strText;
    EXPECT_NE(strText.find("\"0x0110000100000ABC\""), std::string::npos) << strText;
    EXPECT_FALSE(std::filesystem::exists(strFile + ".tmp"));
  }
  // A new service reads them back at the logon.
  ASSERT_TRUE(m_Service.Restart());
  {
    sys::StoreClient ann;
    ASSERT_TRUE(Connect(ann, "Ann", kUser));
    EXPECT_EQ(ListedAchievements(ann), (std::vector<std::string>{"ACH_BLOOD", "ACH_WIN"}));
  }
  // A damaged file: no achievements, one line, and a new file at the next store.
  std::ofstream(strFile, std::ios::trunc) << "{\"achievements\": [\"ACH_WIN\", 7";
  ASSERT_TRUE(m_Service.Restart());
  sys::StoreClient ann;
  ASSERT_TRUE(Connect(ann, "Ann", kUser));
  EXPECT_TRUE(ListedAchievements(ann).empty());
  const std::string strLog = m_Service.GetLog();
  EXPECT_NE(strLog.find("the statistics file " + strFile + " is damaged"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("it is kept as " + strFile + ".damaged"), std::string::npos) << strLog;
  EXPECT_TRUE(ann.SetAchievement("ACH_NEW"));
  EXPECT_TRUE(ann.StoreStats());
  ASSERT_TRUE(m_Service.WaitForLog("stored its statistics (1 achievements)"));
  EXPECT_NE(ReadWhole(strFile).find("\"ACH_NEW\""), std::string::npos);
  // The damaged bytes outlive the new store beside it.
  EXPECT_EQ(ReadWhole(strFile + ".damaged"), "{\"achievements\": [\"ACH_WIN\", 7");
  // Overlay calls are logged.
  EXPECT_TRUE(ann.Overlay("steamid", "42"));
  EXPECT_TRUE(m_Service.WaitForLog("asked for the overlay \"steamid\" (42); nothing is shown"));
}

// ---- the store's text filter -------------------------------------------------

namespace {

// A service whose text filter names two texts.
class SysStoreTextFilterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog(); }
  void TearDown() override {
    sys::StoreShutdown();
    m_StoreSocket.reset();
  }
  test_support::StoreServiceProcess m_Service{test_support::StoreServiceProcess::DefaultProgram(),
                                              {"--reject-text", "Badname", "--reject-text", "Rude Word"}};
  std::optional<test_support::ScopedEnvironment> m_StoreSocket;
};

struct TextCase {
  std::string strText;
  bool bAccepted;
};

// The answers of a filter naming "Badname" and "Rude Word": equal texts
// are rejected whatever the case of their letters; any other text, a
// longer or shorter one, passes.
std::vector<TextCase> TextCases() {
  return {{"Badname", false},   {"bADNAME", false},  {"Rude Word", false}, {"rude word", false},
          {"Goodname", true},   {"Badname ", true},  {" Badname", true},   {"Badnam", true},
          {"Rude  Word", true}, {"", true},          {std::string(sys::kStoreTextRuleMax + 1, 'B'), true}};
}

}  // namespace

TEST_F(SysStoreTextFilterTest, AClientAnswersFromTheFilterTheServiceSentAtItsLogon) {
  sys::StoreClient client;
  ASSERT_TRUE(client.Connect(m_Service.GetSocket(), 0, "Checker", 5000));
  Pump pump({&client});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (client.GetTextFilter().size() != 2 && std::chrono::steady_clock::now() < deadline) pump.Settle(5);
  ASSERT_EQ(client.GetTextFilter(), (std::vector<std::string>{"Badname", "Rude Word"}));
  for (const TextCase& c : TextCases()) EXPECT_EQ(client.IsTextAccepted(c.strText), c.bAccepted) << c.strText;
  // Lost: the filter stays in force.
  ASSERT_TRUE(m_Service.Stop());
  pump.Settle(50);
  EXPECT_FALSE(client.IsConnected());
  for (const TextCase& c : TextCases()) EXPECT_EQ(client.IsTextAccepted(c.strText), c.bAccepted) << c.strText;
}

// Through the store layer: offline every text passes; online the
// service's filter answers, and it still does after the service is lost;
// a shut-down store checks nothing.
TEST_F(SysStoreTextFilterTest, TheLayerChecksTextsWithTheServicesFilterOnlineAndAfterALoss) {
  m_StoreSocket.emplace("ZARNS_STORE_SOCKET", m_Service.GetFolder() + "/nobody.sock");
  ASSERT_TRUE(sys::StoreInit());
  ASSERT_FALSE(sys::IsStoreOnline());
  for (const TextCase& c : TextCases()) EXPECT_TRUE(sys::IsStoreTextAccepted(c.strText)) << c.strText;
  sys::StoreShutdown();

  m_StoreSocket.reset();
  m_StoreSocket.emplace("ZARNS_STORE_SOCKET", m_Service.GetSocket());
  ASSERT_TRUE(sys::StoreInit());
  ASSERT_TRUE(sys::IsStoreOnline());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sys::IsStoreTextAccepted("Badname") && std::chrono::steady_clock::now() < deadline) {
    sys::RunStoreCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (const TextCase& c : TextCases()) EXPECT_EQ(sys::IsStoreTextAccepted(c.strText), c.bAccepted) << c.strText;

  ASSERT_TRUE(m_Service.Stop());
  const auto lost = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sys::IsStoreOnline() && std::chrono::steady_clock::now() < lost) {
    sys::RunStoreCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(sys::IsStoreOnline());
  for (const TextCase& c : TextCases()) EXPECT_EQ(sys::IsStoreTextAccepted(c.strText), c.bAccepted) << c.strText;

  sys::StoreShutdown();
  m_StoreSocket.reset();
  m_StoreSocket.emplace("ZARNS_STORE_SOCKET", m_Service.GetFolder() + "/nobody.sock");
  ASSERT_TRUE(sys::StoreInit());
  EXPECT_TRUE(sys::IsStoreTextAccepted("Badname"));
}

// The filter's texts are bounded: an empty one, one over 64 bytes or more
// than 256 of them end the program with a reason.
TEST(ZarnsStoreServiceOptions, ABadRejectedTextEndsTheProgramWithAReason) {
  const std::string program = test_support::StoreServiceProcess::DefaultProgram();
  ASSERT_FALSE(program.empty());
  std::string strMany;
  for (int i = 0; i < 257; ++i) strMany += " --reject-text n" + std::to_string(i);
  for (const std::string& strArgs : {std::string(" --reject-text ''"), " --reject-text " + std::string(65, 'x'), strMany}) {
    SCOPED_TRACE(strArgs.substr(0, 40));
    std::string output;
    const int iStatus = RunCommand(program + " --socket /nonexistent/x.sock" + strArgs + " 2>&1", output);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 2) << output;
    EXPECT_NE(output.find("--reject-text: at most 256 texts of 1 to 64 bytes"), std::string::npos) << output;
  }
}
