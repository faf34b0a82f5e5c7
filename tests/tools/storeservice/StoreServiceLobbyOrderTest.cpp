// The order of the service's lobby messages as a client reads them. The
// service writes each message on its own, so a client that reads between two
// writes acts on the first alone: these tests put a gate between a client
// and an in-process service that hands the client the service's messages one
// frame at a time, and look at the client after each.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreWire.h"
#include "tools/storeservice/StoreService.h"

namespace {

using Events = std::vector<sys::StoreEvent>;

// Waits at most 5 s for the socket to have something to read.
bool GateReadable(int iSocket) {
  pollfd fd{iSocket, POLLIN, 0};
  return poll(&fd, 1, 5000) == 1;
}

// Reads what waits on the socket, without blocking.
std::vector<uint8_t> GateReadWaiting(int iSocket) {
  std::vector<uint8_t> bytes;
  uint8_t buffer[16384];
  for (;;) {
    const ssize_t iRead = recv(iSocket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (iRead <= 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + iRead);
  }
}

void GateSendAll(int iSocket, const std::vector<uint8_t>& bytes) {
  size_t uSent = 0;
  while (uSent < bytes.size()) {
    const ssize_t iSent = send(iSocket, bytes.data() + uSent, bytes.size() - uSent, MSG_NOSIGNAL);
    ASSERT_GT(iSent, 0);
    uSent += static_cast<size_t>(iSent);
  }
}

// One client's way to the service. What the client sends waits in the gate
// until Forward passes it on and the service handles it; what the service
// answers is held there and reaches the client one frame at a time.
class FrameGate {
 public:
  FrameGate(tools::StoreService& service, const std::string& strFolder, const std::string& strName)
      : m_Service(service), m_strPath(strFolder + "/" + strName + ".sock") {
    sockaddr_un address;
    if (!sys::MakeStoreSocketAddress(m_strPath, address)) return;
    m_iListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(m_iListen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(m_iListen, 1) != 0) {
      close(m_iListen);
      m_iListen = -1;
    }
  }
  ~FrameGate() {
    for (const int iSocket : {m_iListen, m_iClient, m_iService})
      if (iSocket >= 0) close(iSocket);
  }
  FrameGate(const FrameGate&) = delete;
  FrameGate& operator=(const FrameGate&) = delete;

  // Logs the client on through the gate, passing everything both ways.
  bool Connect(sys::StoreClient& client, const std::string& strName, const std::string& strServicePath) {
    if (m_iListen < 0) return false;
    std::atomic<bool> bDone = false;
    bool bConnected = false;
    std::thread logon([&] {
      bConnected = client.Connect(m_strPath, 0, strName, 5000);
      bDone = true;
    });
    if (GateReadable(m_iListen)) m_iClient = accept4(m_iListen, nullptr, nullptr, SOCK_CLOEXEC);
    sockaddr_un address;
    sys::MakeStoreSocketAddress(strServicePath, address);
    m_iService = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(m_iService, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(m_iService);
      m_iService = -1;
    }
    while (!bDone && m_iClient >= 0 && m_iService >= 0) {
      pollfd fd{m_iClient, POLLIN, 0};
      poll(&fd, 1, 10);
      Forward();
      PassAll();
    }
    logon.join();
    Events events;
    client.Poll(events);  // who else is on
    return bConnected;
  }

  // Passes on what the client sent and lets the service handle it; its
  // answers are held.
  void Forward() {
    GateSendAll(m_iService, GateReadWaiting(m_iClient));
    m_Service.Poll(0);
    const std::vector<uint8_t> bytes = GateReadWaiting(m_iService);
    m_Input.Append(bytes.data(), bytes.size());
    std::vector<uint8_t> body;
    while (m_Input.Next(body) == sys::StoreFrameBuffer::kFrame) m_Held.push_back(body);
  }
  size_t Held() const { return m_Held.size(); }
  // The next held message; false when none is.
  bool PassOne() {
    if (m_Held.empty()) return false;
    uint32_t uSize = static_cast<uint32_t>(m_Held.front().size());
    std::vector<uint8_t> frame;
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<uint8_t>(uSize >> (8 * i)));
    frame.insert(frame.end(), m_Held.front().begin(), m_Held.front().end());
    m_Held.pop_front();
    GateSendAll(m_iClient, frame);
    return true;
  }
  void PassAll() {
    while (PassOne()) {
    }
  }

 private:
  tools::StoreService& m_Service;
  std::string m_strPath;
  int m_iListen = -1;
  int m_iClient = -1;   // the client's end
  int m_iService = -1;  // the service's end
  sys::StoreFrameBuffer m_Input;
  std::deque<std::vector<uint8_t>> m_Held;
};

class StoreServiceLobbyOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char szFolder[] = "/tmp/zarns-store-order-XXXXXX";
    ASSERT_NE(mkdtemp(szFolder), nullptr);
    m_strFolder = szFolder;
    m_strSocket = m_strFolder + "/store.sock";
    ASSERT_TRUE(m_Service.Listen(m_strSocket)) << m_strLog;
    m_AnnGate.emplace(m_Service, m_strFolder, "ann");
    m_BobGate.emplace(m_Service, m_strFolder, "bob");
    ASSERT_TRUE(m_AnnGate->Connect(m_Ann, "Ann", m_strSocket)) << m_strLog;
    ASSERT_TRUE(m_BobGate->Connect(m_Bob, "Bob", m_strSocket)) << m_strLog;
  }
  void TearDown() override {
    std::error_code error;
    if (!m_strFolder.empty()) std::filesystem::remove_all(m_strFolder, error);
  }
  // Hands the held messages over one by one; after each, every lobby that
  // an answer of the client's names must be known to the client, with its
  // owner and members. Returns the events made.
  Events PassCheckingAnswers(FrameGate& gate, sys::StoreClient& client) {
    Events all;
    while (gate.PassOne()) {
      Events events;
      client.Poll(events);
      for (const sys::StoreEvent& event : events) {
        const bool bCreated = event.iId == sys::kStoreCallback_LobbyCreated && event.uValue == 1;
        const bool bEntered = event.iId == sys::kStoreCallback_LobbyEnter && event.uValue == sys::kStoreEnter_Success;
        if (!bCreated && !bEntered) continue;
        SCOPED_TRACE(bCreated ? "created" : "entered");
        const sys::StoreLobbyRecord* pLobby = client.FindLobby(event.uLobby);
        EXPECT_NE(pLobby, nullptr) << "the answer came before the lobby's record";
        if (pLobby == nullptr) continue;
        if (bCreated) {
          EXPECT_EQ(pLobby->uOwner, client.GetUserId());
        }
        EXPECT_NE(pLobby->uOwner, 0u);
        EXPECT_NE(std::find(pLobby->members.begin(), pLobby->members.end(), client.GetUserId()), pLobby->members.end());
      }
      all.insert(all.end(), events.begin(), events.end());
    }
    return all;
  }
  // Ann makes a lobby and reads the service's messages one by one (checked
  // as PassCheckingAnswers does); 0 when none was made.
  uint64_t AnnCreatesALobby(Events& created) {
    if (m_Ann.CreateLobby(2, 4) == 0) return 0;
    m_AnnGate->Forward();
    EXPECT_GE(m_AnnGate->Held(), 3u);  // the answer, the record, the enter
    created = PassCheckingAnswers(*m_AnnGate, m_Ann);
    return LobbyOf(created, sys::kStoreCallback_LobbyCreated);
  }
  static uint64_t LobbyOf(const Events& events, int32_t iId) {
    for (const sys::StoreEvent& event : events)
      if (event.iId == iId) return event.uLobby;
    return 0;
  }

  std::string m_strLog;
  tools::StoreService m_Service{[this](const std::string& strLine) { m_strLog += strLine + "\n"; }};
  std::string m_strFolder;
  std::string m_strSocket;
  std::optional<FrameGate> m_AnnGate, m_BobGate;
  sys::StoreClient m_Ann, m_Bob;
};

// The creator acts on the created answer at once (it writes the lobby's
// data, which only the owner may): the lobby's record must be there by then,
// and so for a joiner's enter answer.
TEST_F(StoreServiceLobbyOrderTest, ALobbyAnswerNeverReachesTheClientBeforeTheLobbysRecord) {
  Events created;
  const uint64_t uLobby = AnnCreatesALobby(created);
  ASSERT_NE(uLobby, 0u) << m_strLog;
  EXPECT_EQ(LobbyOf(created, sys::kStoreCallback_LobbyEnter), uLobby);
  EXPECT_EQ(m_Ann.FindLobby(uLobby)->uOwner, m_Ann.GetUserId());
  EXPECT_TRUE(m_Ann.SetLobbyData(uLobby, "_NumSlots", "2"));
  m_AnnGate->Forward();
  m_AnnGate->PassAll();

  ASSERT_NE(m_Bob.JoinLobby(uLobby), 0u);
  m_BobGate->Forward();
  const Events entered = PassCheckingAnswers(*m_BobGate, m_Bob);
  EXPECT_EQ(LobbyOf(entered, sys::kStoreCallback_LobbyEnter), uLobby);
  EXPECT_EQ(m_Bob.GetLobbyData(uLobby, "_NumSlots"), "2");
}

// The service's record of a lobby replaces the owner's view when it comes. A
// record sent before the service took the owner's writes (here: for a join)
// reaches the owner after it wrote them; the service's records after each
// write still bring them back, so the owner's view ends with all of them.
TEST_F(StoreServiceLobbyOrderTest, ARecordOlderThanTheOwnersWritesDoesNotLoseThem) {
  Events created;
  const uint64_t uLobby = AnnCreatesALobby(created);
  ASSERT_NE(uLobby, 0u) << m_strLog;

  // Ann writes; the writes wait in her gate.
  const std::vector<std::pair<std::string, std::string>> written = {
      {"_NumSlots", "2"}, {"_PubSlots", "2"}, {"_Version", "12345"}};
  for (const auto& [key, value] : written) ASSERT_TRUE(m_Ann.SetLobbyData(uLobby, key, value));
  // Bob joins before the service has them: the join's record, without them,
  // goes to both.
  ASSERT_NE(m_Bob.JoinLobby(uLobby), 0u);
  m_BobGate->Forward();
  m_BobGate->PassAll();
  Events bobEvents;
  m_Bob.Poll(bobEvents);
  ASSERT_NE(m_Bob.FindLobby(uLobby), nullptr);
  EXPECT_TRUE(m_Bob.FindLobby(uLobby)->data.empty());
  // The service takes Ann's writes after it sent her that record, which
  // reaches her after she wrote.
  m_AnnGate->Forward();
  Events annEvents;
  while (m_Ann.FindLobby(uLobby)->members.size() < 2 && m_AnnGate->PassOne()) m_Ann.Poll(annEvents);
  ASSERT_EQ(m_Ann.FindLobby(uLobby)->members.size(), 2u);
  EXPECT_TRUE(m_Ann.FindLobby(uLobby)->data.empty()) << "her view is the record's";
  m_AnnGate->PassAll();
  m_Ann.Poll(annEvents);
  m_BobGate->Forward();
  m_BobGate->PassAll();
  m_Bob.Poll(bobEvents);
  for (const auto& [key, value] : written) {
    EXPECT_EQ(m_Ann.GetLobbyData(uLobby, key), value) << key;
    EXPECT_EQ(m_Bob.GetLobbyData(uLobby, key), value) << key;
  }
  // The owner is told of its own writes as every member is.
  EXPECT_EQ(std::count_if(annEvents.begin(), annEvents.end(),
                          [](const sys::StoreEvent& e) { return e.iId == sys::kStoreCallback_LobbyDataUpdate; }),
            static_cast<ptrdiff_t>(written.size()));
}

// A service that holds joins (a store slow to answer them) answers none
// until it is released, and then each in the order they came, as it would
// have at once: an entry, then a lobby that does not exist. Joins after the
// release are answered at once.
TEST_F(StoreServiceLobbyOrderTest, HeldJoinsAreAnsweredOnlyOnTheReleaseInTheOrderTheyCame) {
  Events created;
  const uint64_t uLobby = AnnCreatesALobby(created);
  ASSERT_NE(uLobby, 0u) << m_strLog;
  const uint64_t uMissing = uLobby + 100;
  m_Service.HoldJoins();
  ASSERT_NE(m_Bob.JoinLobby(uLobby), 0u);
  ASSERT_NE(m_Bob.JoinLobby(uMissing), 0u);
  m_BobGate->Forward();
  EXPECT_EQ(m_BobGate->Held(), 0u) << "a held join was answered";
  EXPECT_EQ(m_Service.GetHeldJoinCount(), 2u);
  char szHeld[64];
  std::snprintf(szHeld, sizeof szHeld, "asks to join lobby 0x%016llX: held",
                static_cast<unsigned long long>(uLobby));
  EXPECT_NE(m_strLog.find(szHeld), std::string::npos) << m_strLog;
  EXPECT_EQ(m_strLog.find(" joined"), std::string::npos) << m_strLog;

  m_Service.ReleaseJoins();
  EXPECT_EQ(m_Service.GetHeldJoinCount(), 0u);
  m_BobGate->Forward();
  m_BobGate->PassAll();
  Events events;
  m_Bob.Poll(events);
  std::vector<std::pair<uint64_t, uint32_t>> entries;
  for (const sys::StoreEvent& event : events)
    if (event.iId == sys::kStoreCallback_LobbyEnter) entries.emplace_back(event.uLobby, event.uValue);
  EXPECT_EQ(entries, (std::vector<std::pair<uint64_t, uint32_t>>{{uLobby, sys::kStoreEnter_Success},
                                                                 {uMissing, sys::kStoreEnter_DoesntExist}}));
  ASSERT_NE(m_Bob.FindLobby(uLobby), nullptr);
  EXPECT_EQ(m_Bob.FindLobby(uLobby)->members.size(), 2u);

  // Held no more: Ann's join of a lobby Bob makes is answered at once.
  ASSERT_NE(m_Bob.CreateLobby(2, 4), 0u);
  m_BobGate->Forward();
  const uint64_t uBobs = LobbyOf(PassCheckingAnswers(*m_BobGate, m_Bob), sys::kStoreCallback_LobbyCreated);
  ASSERT_NE(uBobs, 0u) << m_strLog;
  ASSERT_NE(m_Ann.JoinLobby(uBobs), 0u);
  m_AnnGate->Forward();
  EXPECT_EQ(LobbyOf(PassCheckingAnswers(*m_AnnGate, m_Ann), sys::kStoreCallback_LobbyEnter), uBobs)
      << m_strLog;
}

}  // namespace
