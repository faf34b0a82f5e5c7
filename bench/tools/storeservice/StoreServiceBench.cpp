#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreWorkshop.h"
#include "tools/storeservice/StoreService.h"

namespace {

// A service on a thread of its own, listening in a temporary folder.
class BenchService {
 public:
  // With bRelay, every pair's peer packets go through the service's relay
  // (no faults).
  explicit BenchService(bool bRelay = false) : m_Service([](const std::string&) {}) {
    if (bRelay) m_Service.SetRelay(tools::StoreRelayOptions());
    char szFolder[] = "/tmp/zarns-store-bench-XXXXXX";
    if (mkdtemp(szFolder) == nullptr) std::abort();
    m_strFolder = szFolder;
    m_strSocket = m_strFolder + "/store.sock";
    if (!m_Service.Listen(m_strSocket)) std::abort();
    m_Thread = std::thread([this] { m_Service.Run(m_bStop, m_bRelease); });
  }
  ~BenchService() {
    m_bStop = true;
    m_Thread.join();
    std::error_code error;
    std::filesystem::remove_all(m_strFolder, error);
  }
  const std::string& GetSocket() const { return m_strSocket; }
  const std::string& GetFolder() const { return m_strFolder; }

 private:
  tools::StoreService m_Service;
  std::string m_strFolder;
  std::string m_strSocket;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bRelease{false};  // no join is held here
  std::thread m_Thread;
};

// Polls until the client made an event of that id (at most 10 s).
sys::StoreEvent WaitFor(sys::StoreClient& client, int32_t iId) {
  std::vector<sys::StoreEvent> events;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) std::abort();
    client.Poll(events);
    for (const sys::StoreEvent& event : events)
      if (event.iId == iId) return event;
    events.clear();
  }
}

// The creator's entry names the lobby (its creation answer comes in the
// same read).
uint64_t MakeLobby(sys::StoreClient& client) {
  client.CreateLobby(2, 4);
  return WaitFor(client, sys::kStoreCallback_LobbyEnter).uLobby;
}

// The owner sets a value; the member polls until it is told of the change.
void BM_LobbyDataToMemberCallback(benchmark::State& state) {
  BenchService service;
  sys::StoreClient owner, member;
  if (!owner.Connect(service.GetSocket(), 0, "Owner", 5000) || !member.Connect(service.GetSocket(), 0, "Member", 5000))
    std::abort();
  const uint64_t uLobby = MakeLobby(owner);
  member.JoinLobby(uLobby);
  WaitFor(member, sys::kStoreCallback_LobbyEnter);
  uint32_t uValue = 0;
  for (auto _ : state) {
    owner.SetLobbyData(uLobby, "_OpenPubSlots", std::to_string(++uValue));
    WaitFor(member, sys::kStoreCallback_LobbyDataUpdate);
    // The owner is told too; its pump reads that as well.
    WaitFor(owner, sys::kStoreCallback_LobbyDataUpdate);
  }
}
BENCHMARK(BM_LobbyDataToMemberCallback)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A search with three numeric filters over 1,000 public lobbies of 125
// owners (a user is in at most eight lobbies); one in twenty passes, spread
// over all of them, so the search reads every lobby.
void BM_SearchThousandLobbies(benchmark::State& state) {
  BenchService service;
  std::vector<sys::StoreClient> owners(125);
  int iMade = 0;
  for (sys::StoreClient& owner : owners) {
    if (!owner.Connect(service.GetSocket(), 0, "Owner", 5000)) std::abort();
    for (int i = 0; i < 8; ++i) {
      const uint64_t uLobby = MakeLobby(owner);
      owner.SetLobbyData(uLobby, "_NumSlots", (iMade++ % 20 == 19) ? "4" : "8");
      owner.SetLobbyData(uLobby, "_Version", "77");
      owner.SetLobbyData(uLobby, "0x12345678", "0x00000002");
      for (int k = 0; k < 6; ++k) owner.SetLobbyData(uLobby, "key" + std::to_string(k), "value");
    }
  }
  sys::StoreClient seeker;
  if (!seeker.Connect(service.GetSocket(), 0, "Seeker", 5000)) std::abort();
  for (auto _ : state) {
    seeker.AddLobbyFilter("_NumSlots", 2, 2);
    seeker.AddLobbyFilter("_NumSlots", 6, -2);
    seeker.AddLobbyFilter("_Version", 77, 0);
    seeker.RequestLobbyList();
    const sys::StoreEvent list = WaitFor(seeker, sys::kStoreCallback_LobbyMatchList);
    if (list.uValue != sys::kStoreResultsMax) std::abort();
  }
}
BENCHMARK(BM_SearchThousandLobbies)->Unit(benchmark::kMicrosecond);

// The store layer's pass of the pump thread while in a lobby and nothing
// waits: read the socket, run no callback.
void BM_IdlePumpPassInALobby(benchmark::State& state) {
  BenchService service;
  setenv("ZARNS_STORE_SOCKET", service.GetSocket().c_str(), 1);
  // The store layer keeps its local account in the user's data folder: the
  // service's scratch folder stands in for it, not the real one.
  setenv("XDG_DATA_HOME", service.GetFolder().c_str(), 1);
  if (!sys::StoreInit() || !sys::IsStoreOnline()) std::abort();
  std::atomic<uint64_t> uLobby{0};
  const uint32_t uHandle = sys::RegisterStoreCallback(
      sys::kStoreCallback_LobbyEnter, &uLobby, [](void* pContext, int32_t, const void* pData) {
        static_cast<std::atomic<uint64_t>*>(pContext)->store(static_cast<const sys::StoreEvent*>(pData)->uLobby);
      });
  sys::CreateStoreLobby(2, 4);
  while (uLobby.load() == 0) sys::RunStoreCallbacks();
  for (auto _ : state) sys::RunStoreCallbacks();
  sys::UnregisterStoreCallback(uHandle);
  sys::StoreShutdown();
}
BENCHMARK(BM_IdlePumpPassInALobby)->Unit(benchmark::kMicrosecond);

// Two clients of one lobby whose peer link the service has issued.
void LinkPair(BenchService& service, sys::StoreClient& a, sys::StoreClient& b) {
  if (!a.Connect(service.GetSocket(), 0, "A", 5000) || !b.Connect(service.GetSocket(), 0, "B", 5000)) std::abort();
  const uint64_t uLobby = MakeLobby(a);
  b.JoinLobby(uLobby);
  WaitFor(b, sys::kStoreCallback_LobbyEnter);
  const uint8_t probe[1] = {0};
  std::vector<sys::StoreEvent> events;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!a.GetPeerPackets().HasLink(b.GetUserId()) || !b.GetPeerPackets().HasLink(a.GetUserId())) {
    if (std::chrono::steady_clock::now() > deadline) std::abort();
    a.SendPeerPacket(b.GetUserId(), probe, 1, 0, 1);
    a.Poll(events);
    b.Poll(events);
  }
}

// Polls until a packet waits on channel 1 and takes it (at most 10 s).
void TakePacket(sys::StoreClient& client, std::vector<sys::StoreEvent>& events, uint8_t* pBuffer) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  uint32_t uRead = 0;
  uint64_t uFrom = 0;
  while (!client.GetPeerPackets().Read(1, pBuffer, sys::kStorePeerPayloadMax, uRead, uFrom)) {
    if (std::chrono::steady_clock::now() > deadline) std::abort();
    client.Poll(events);
    events.clear();
  }
}

// A 1,200-byte peer packet from one client to the other and back, straight
// or through the relay. The sockets need a packet every millisecond or so
// for 1 MB/s; a round trip is two.
void BM_PeerPacketRoundTrip(benchmark::State& state) {
  BenchService service(state.range(0) != 0);
  sys::StoreClient a, b;
  LinkPair(service, a, b);
  std::vector<uint8_t> packet(sys::kStorePeerPayloadMax, 0x5A), got(sys::kStorePeerPayloadMax);
  std::vector<sys::StoreEvent> events;
  for (auto _ : state) {
    if (!a.SendPeerPacket(b.GetUserId(), packet.data(), sys::kStorePeerPayloadMax, 0, 1)) std::abort();
    TakePacket(b, events, got.data());
    if (!b.SendPeerPacket(a.GetUserId(), got.data(), sys::kStorePeerPayloadMax, 0, 1)) std::abort();
    TakePacket(a, events, got.data());
  }
  state.SetLabel(state.range(0) != 0 ? "through the relay" : "straight");
}
BENCHMARK(BM_PeerPacketRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The client's checks of one datagram of 1,200 bytes and the read that
// takes it off the queue.
void BM_PeerDatagramAcceptAndRead(benchmark::State& state) {
  sys::StorePeerPackets packets;
  uint8_t secret[sys::kStorePeerSecretSize] = {1, 2, 3};
  packets.SetLink(7, 40000, 40001, secret);
  std::vector<uint8_t> datagram(sys::kStorePeerDatagramMax, 0x33), out(sys::kStorePeerPayloadMax);
  for (int i = 0; i < 8; ++i) datagram[i] = i == 0 ? 7 : 0;
  std::copy(secret, secret + sizeof secret, datagram.begin() + 8);
  datagram[8 + sys::kStorePeerSecretSize] = 1;
  std::vector<sys::StoreEvent> events;
  const sys::SysNetAddress from{{127, 0, 0, 1}, 40001};
  uint32_t uRead = 0;
  uint64_t uFrom = 0;
  for (auto _ : state) {
    if (!packets.Accept(from, datagram.data(), datagram.size(), events)) std::abort();
    packets.Read(1, out.data(), sys::kStorePeerPayloadMax, uRead, uFrom);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sys::kStorePeerPayloadMax);
}
BENCHMARK(BM_PeerDatagramAcceptAndRead);

// The workshop: a user's 120 subscribed items listed, page after page (50,
// 50, 20), until the last page has come.
void BM_WorkshopEnumerationOf120Items(benchmark::State& state) {
  BenchService service;
  sys::StoreClient client;
  if (!client.Connect(service.GetSocket(), 0, "Lister", 5000)) std::abort();
  const std::string strFolder = service.GetFolder() + "/users/" + std::to_string(client.GetUserId());
  std::filesystem::create_directories(strFolder);
  {
    std::ofstream list(strFolder + "/subscribed.txt");
    for (uint64_t u = 1; u <= 120; ++u) list << 1000 + u << "\n";
  }
  for (auto _ : state) {
    size_t uListed = 0;
    for (uint32_t uStart = 0; uStart < 120;) {
      const uint64_t uCall = client.EnumerateWorkshop(uStart);
      if (uCall == 0) std::abort();
      WaitFor(client, sys::kStoreCallback_WorkshopEnumerated);
      sys::StoreWorkshopPage page;
      if (!client.GetWorkshop().TakePage(uCall, page) || page.items.empty()) std::abort();
      uStart += static_cast<uint32_t>(page.items.size());
      uListed += page.items.size();
    }
    benchmark::DoNotOptimize(uListed);
  }
}
BENCHMARK(BM_WorkshopEnumerationOf120Items)->Unit(benchmark::kMillisecond);

// The workshop: a 10 MiB package pulled into the client's cache, a part at
// a time.
void BM_WorkshopDownloadOf10MiB(benchmark::State& state) {
  BenchService service;
  sys::StoreClient client;
  if (!client.Connect(service.GetSocket(), 0, "Downloader", 5000)) std::abort();
  const std::string strItem = service.GetFolder() + "/workshop/77";
  std::filesystem::create_directories(strItem);
  std::ofstream(strItem + "/item.txt") << "title Big\ntags Level\npackage big.ugc\n";
  std::ofstream(strItem + "/big.ugc", std::ios::binary) << std::string(10u << 20, 'z');
  client.RequestWorkshopDetails(77);
  const uint64_t uDetails = WaitFor(client, sys::kStoreCallback_WorkshopDetails).uCall;
  sys::StoreWorkshopDetails details;
  if (!client.GetWorkshop().TakeDetails(uDetails, details) || details.iResult != sys::kStoreResult_OK) std::abort();
  for (auto _ : state) {
    const uint64_t uCall = client.DownloadWorkshopContent(details.uPackage);
    if (uCall == 0 || WaitFor(client, sys::kStoreCallback_WorkshopDownloaded).uValue != sys::kStoreResult_OK) std::abort();
    sys::StoreWorkshopDownload download;
    if (!client.GetWorkshop().TakeDownload(uCall, download) || download.uSize != (10u << 20)) std::abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (10 << 20));
}
BENCHMARK(BM_WorkshopDownloadOf10MiB)->Unit(benchmark::kMillisecond);

// A save of a 307,200-byte main file as the persistence part makes it
// through the cloud files: the file, its 800-byte score cache and its
// version file, each written whole by the service; then the main file read
// back.
void BM_CloudSaveOf307200ByteMainDataWithCompanions(benchmark::State& state) {
  BenchService service;
  sys::StoreClient client;
  if (!client.Connect(service.GetSocket(), 0x0110000100000077ull, "Bench", 5000)) std::abort();
  std::vector<uint8_t> main(307200), cache(800, 0);
  for (size_t i = 0; i < main.size(); ++i) main[i] = static_cast<uint8_t>(i * 31);
  const uint8_t version[4] = {11, 0, 0, 0};
  std::string strWhy;
  for (auto _ : state) {
    if (!client.CloudWrite("MainData.dat", main.data(), main.size(), strWhy) ||
        !client.CloudWrite("special.dat", cache.data(), cache.size(), strWhy) ||
        !client.CloudWrite("version.dat", version, sizeof version, strWhy))
      state.SkipWithError(strWhy.c_str());
  }
}
BENCHMARK(BM_CloudSaveOf307200ByteMainDataWithCompanions)->Unit(benchmark::kMillisecond);

void BM_CloudReadOf307200Bytes(benchmark::State& state) {
  BenchService service;
  sys::StoreClient client;
  if (!client.Connect(service.GetSocket(), 0x0110000100000078ull, "Bench", 5000)) std::abort();
  std::vector<uint8_t> main(307200, 7), back;
  std::string strWhy;
  if (!client.CloudWrite("MainData.dat", main.data(), main.size(), strWhy)) std::abort();
  for (auto _ : state) {
    if (!client.CloudRead("MainData.dat", back, strWhy) || back.size() != main.size())
      state.SkipWithError(strWhy.c_str());
  }
}
BENCHMARK(BM_CloudReadOf307200Bytes)->Unit(benchmark::kMillisecond);

}  // namespace
