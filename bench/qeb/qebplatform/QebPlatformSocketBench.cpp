// Two peer sockets over an in-memory link that loses 5% of the packets:
// 1 MiB each way. The clock steps 1/60 s per pass (one update of each
// socket and the carrying of their packets), so "sim_MB_per_s" is the
// protocol's throughput per simulated second (target: at least 1 MB/s) and
// "us_per_pass" the CPU of one pass of both sockets (target: at most 1 ms
// per socket).
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformRemoteTarg.h"
#include "qeb/qebplatform/QebPlatformSocketTarg.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"

namespace {

using namespace QebPlatform;

// Runs pairs of sockets against each other in one thread, over a link that drops packets at
// random. All sockets read this simulated clock, which the loops advance by 1/60 s per pass. A
// pass updates both ends, then Carry moves packets from one socket's outbox into the other's
// Receive, and last the received data is taken out. The first benchmark sends raw bytes both ways;
// the second queues pages on a RemoteTarg at one end and downloads them at the other.
float s_fClock = 0.0f;
float Clock() { return s_fClock; }

// A socket whose packets land in m_Outbox and wait there for the benchmark to deliver or drop
// them.
class BenchSocket : public SocketTarg {
 public:
  std::deque<std::vector<uint8_t>> m_Outbox;

 protected:
  void SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t*, uint32_t) override {
    // The bytes are copied, as the packet waits here after the caller's buffer may have been
    // reused.
    m_Outbox.emplace_back(pIb, pIb + uIbSize);
  }
};

// The crypto classes, one key pair and the settings the program runs with
// (null when data/PlatformStore.txt has no Target block).
struct BenchWorld {
  XCryptPriKey* pKey = nullptr;
  QebPtr<QebScript::Datum> pSettings;
};

BenchWorld& GetWorld() {
  // Built on the first call and shared by both benchmarks, so the key is generated once and
  // outside the timed loops.
  static BenchWorld s_World = [] {
    BenchWorld w;
    QebScript::Datum::InitSystem();
    for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                        &XCryptPubKey::c_class, &XCryptPriKey::c_class})
      Qebmo::GetInstance()->RegisterClass(p);
    // Installed before a socket is created, so none of them starts on a different clock.
    SocketTarg::SetClockForTesting(&Clock);
    w.pKey = new XCryptPriKey;
    w.pKey->AddRef();
    w.pKey->Generate(544);
    std::ifstream file(std::string(QEB_BUILD_SOURCE_DIR) + "/data/PlatformStore.txt");
    std::stringstream text;
    text << file.rdbuf();
    const std::string strText = text.str();
    QebPtr<QebScript::Datum> pRoot =
        QebScript::Datum::Parse("PlatformStore.txt", strText.data(), strText.data() + strText.size());
    w.pSettings = pRoot ? pRoot->Find("Target") : nullptr;
    // The Target block may be the root of the parsed text itself instead of a child of it; both
    // layouts are accepted.
    if (!w.pSettings && pRoot && std::string(pRoot->GetNameText()) == "Target") w.pSettings = pRoot;
    return w;
  }();
  return s_World;
}

void BM_SocketPairLossyLink1MiB(benchmark::State& state) {
  BenchWorld& w = GetWorld();
  if (!w.pSettings) {
    state.SkipWithError("data/PlatformStore.txt has no Target block");
    return;
  }
  XCryptPriKey* pKey = w.pKey;
  QebScript::Datum* pSettings = w.pSettings.Get();
  // A fixed seed gives the same sequence of draws in each run. It sits outside the loop, so later
  // iterations meet other losses than the first.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> chance(0.0f, 1.0f);
  const uint32_t kTotal = 1u << 20;
  std::vector<uint8_t> chunk(8192, 0x5A);
  double fPasses = 0, fSeconds = 0, fPassCpu = 0;
  for (auto _ : state) {
    ImplPtr<BenchSocket> a = new BenchSocket, b = new BenchSocket;
    a->Initialise(pSettings, 1, 9, pKey);
    b->Initialise(pSettings, 2, 9, pKey);
    const auto Carry = [&](BenchSocket& from, SocketTarg& to) {
      while (!from.m_Outbox.empty()) {
        const std::vector<uint8_t> p = std::move(from.m_Outbox.front());
        from.m_Outbox.pop_front();
        // The draw lies in [0, 1), so about one packet in twenty is dropped. A dropped packet has
        // already left the outbox, and sending it again is up to the socket.
        if (chance(rng) >= 0.05f) to.Receive(p.data(), static_cast<uint32_t>(p.size()), nullptr, 0);
      }
    };
    uint32_t uSentA = 0, uSentB = 0, uGotA = 0, uGotB = 0, uPasses = 0;
    // The clock is never reset between iterations or benchmarks, so elapsed time is taken as a
    // difference.
    const float fStart = s_fClock;
    const auto t0 = std::chrono::steady_clock::now();
    // Ends when both sides have the full 1 MiB. The limit of 100,000 passes, about 1,667 simulated
    // seconds, stops a transfer that stalls.
    while ((uGotA < kTotal || uGotB < kTotal) && uPasses < 100000) {
      s_fClock += 1.0f / 60.0f;
      ++uPasses;
      for (auto [pSocket, puSent] : {std::pair{a.Get(), &uSentA}, std::pair{b.Get(), &uSentB}}) {
        // Nothing is offered until the socket reports Running; the passes before that still count
        // in the totals.
        if (pSocket->GetResult() != kResult_Running) continue;
        uint32_t uTaken = 0;
        // SendBytes may take less than it is offered. The count advances by what was taken, and 0
        // ends the attempt until the next pass.
        while (*puSent < kTotal &&
               (uTaken = pSocket->SendBytes(chunk.data(), std::min<uint32_t>(8192, kTotal - *puSent))) > 0)
          *puSent += uTaken;
      }
      // Both sockets update before packets move, so what one sends in this pass reaches the other
      // after that one's update.
      a->Update();
      b->Update();
      Carry(*a, *b);
      Carry(*b, *a);
      // Both sockets are read until empty, as one pass may deliver more than a single buffer
      // holds.
      uint8_t sink[8192];
      uint32_t n = 0;
      while ((n = a->ReadBytes(sink, sizeof(sink))) > 0) uGotA += n;
      while ((n = b->ReadBytes(sink, sizeof(sink))) > 0) uGotB += n;
    }
    const auto t1 = std::chrono::steady_clock::now();
    fPasses += uPasses;
    fSeconds += s_fClock - fStart;
    fPassCpu += std::chrono::duration<double, std::micro>(t1 - t0).count();
  }
  state.counters["passes"] = fPasses / static_cast<double>(state.iterations());
  // Counts one direction only: three iterations that take 3 simulated seconds in total give 3 x
  // 1,048,576 / 1e6 / 3, about 1.05 MB/s.
  state.counters["sim_MB_per_s"] = static_cast<double>(kTotal) * static_cast<double>(state.iterations()) / 1e6 / fSeconds;
  state.counters["us_per_pass"] = fPassCpu / fPasses;
}
BENCHMARK(BM_SocketPairLossyLink1MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

// A remote queueing 120 pages of 200 bytes a second for 60 simulated
// seconds over the lossy link: "max_queued" must stay small and flat.
void BM_RemoteQueue120PagesPerSecond(benchmark::State& state) {
  BenchWorld& w = GetWorld();
  if (!w.pSettings) {
    state.SkipWithError("data/PlatformStore.txt has no Target block");
    return;
  }
  static const char kForms[] = "data_forms = { Blob = { Index = kClassId_Uint32; Data = kClassId_Buffer; } }";
  QebPtr<QebScript::Datum> pForms = QebScript::Datum::Parse("forms.txt", kForms, kForms + sizeof(kForms) - 1);
  ImplPtr<DataDictImpl> pDict = new DataDictImpl;
  pDict->ImportForms("Bench", *pForms);
  ImplPtr<DataFormImpl> pForm = pDict->SearchForm(FieldKey("Blob"));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> chance(0.0f, 1.0f);
  uint32_t uMaxQueued = 0, uMaxLastTen = 0, uGot = 0;
  for (auto _ : state) {
    ImplPtr<BenchSocket> a = new BenchSocket, b = new BenchSocket;
    a->Initialise(w.pSettings.Get(), 1, 9, w.pKey);
    b->Initialise(w.pSettings.Get(), 2, 9, w.pKey);
    // The remotes are built on the sockets. The loop updates only the remotes, yet still carries
    // packets from the sockets' outboxes.
    ImplPtr<RemoteTarg> ra = new RemoteTarg(pDict.Get(), a.Get()), rb = new RemoteTarg(pDict.Get(), b.Get());
    const auto Carry = [&](BenchSocket& from, SocketTarg& to) {
      while (!from.m_Outbox.empty()) {
        const std::vector<uint8_t> p = std::move(from.m_Outbox.front());
        from.m_Outbox.pop_front();
        if (chance(rng) >= 0.05f) to.Receive(p.data(), static_cast<uint32_t>(p.size()), nullptr, 0);
      }
    };
    // 3,660 passes make 61 simulated seconds, and pages are queued only in those where the sender
    // is Running.
    for (int i = 0; i < 60 * 61; ++i) {
      s_fClock += 1.0f / 60.0f;
      if (ra->GetResult() == kResult_Running) {
        // Two pages in each of 60 passes a second make the 120, or 24,000 bytes of Data a second.
        for (int k = 0; k < 2; ++k) {
          ImplPtr<DataPageImpl> page = new DataPageImpl(pForm.Get());
          page->Set("Index", static_cast<uint32_t>(i));
          DataBuffer data;
          data.SetCount(200);
          page->Set("Data", data);
          ra->Queue(page.Get());
        }
      }
      ra->Update();
      rb->Update();
      Carry(*a, *b);
      Carry(*b, *a);
      for (;;) {
        // Declared inside the loop so that it starts out null each time; a page still null after
        // Download means there are no more.
        ImplPtr<DataPageImpl> page;
        rb->Download(page);
        if (!page) break;
        ++uGot;
      }
      uMaxQueued = std::max(uMaxQueued, ra->GetQueuedCount());
      // Covers passes 3,061 to 3,659, roughly the last 10 seconds. A queue that keeps growing
      // shows its highest values here, while an early peak appears only in the overall maximum.
      if (i > 60 * 51) uMaxLastTen = std::max(uMaxLastTen, ra->GetQueuedCount());
    }
  }
  state.counters["max_queued"] = uMaxQueued;
  state.counters["max_queued_last_10s"] = uMaxLastTen;
  state.counters["pages_received"] = static_cast<double>(uGot) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RemoteQueue120PagesPerSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
