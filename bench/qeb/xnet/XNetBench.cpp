// The web stack's costs: AES-256 counter mode over a large buffer, SHA-256
// of packet-sized messages, and one frame of the HTTP manager with twenty
// requests in flight (to a loopback listener that never answers); the
// crypto objects of the peer sockets: the hasher on packets, 32 random
// bytes, a 544-bit key pair and its private operation.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/QebSha256.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XHttpManagerCoreSteam.h"
#include "qeb/xnet/XHttpRequestInfo.h"
#include "qeb/xnet/XHttpRequestWinHttp.h"
#include "sys/http/SysHttpTransfer.h"

// Times the crypto primitives, the key operations and an idle frame of the HTTP manager, one
// operation per iteration. Keys, engines, sockets and requests are set up before the loops; key
// generation is the exception, since making the key is what it measures. The key benchmarks
// register the crypto classes first, and the HTTP one registers its core and request classes
// before the manager starts. The HTTP run also depends on its order: listener, loopback override,
// manager, requests, then the warm-up frames.
static void BM_AesCounterMode16MiB(benchmark::State& state) {
  uint8_t key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i);
  QebPtr<XCryptSymKey> pKey = new XCryptSymKey;
  pKey->SetKey(key);
  std::vector<uint8_t> buffer(16u << 20, 0x5A);
  for (auto _ : state) {
    // Encrypts in place, so each iteration works on the last one's output. Counter mode XORs a key
    // stream over the data, so the cost does not depend on the bytes.
    pKey->Encrypt(1000, buffer.data(), buffer.data(), static_cast<uint32_t>(buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_AesCounterMode16MiB)->Unit(benchmark::kMillisecond);

static void BM_Sha256Packet1200(benchmark::State& state) {
  std::vector<uint8_t> packet(1200, 0x33);
  uint8_t digest[32];
  for (auto _ : state) {
    QebSha256(packet.data(), packet.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sha256Packet1200);

// Uses the same 1,200 bytes as the plain SHA-256 run, so the two times can be set side by side.
static void BM_XCryptHasherPacket1200(benchmark::State& state) {
  QebPtr<XCryptHasher> pHasher = new XCryptHasher;
  std::vector<uint8_t> packet(1200, 0x33);
  uint8_t digest[IXCryptHasher::kDigestSize];
  for (auto _ : state) {
    pHasher->Hash(packet.data(), static_cast<uint32_t>(packet.size()), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_XCryptHasherPacket1200);

static void BM_XCryptRandomGenerate32(benchmark::State& state) {
  QebPtr<XCryptRandom> pRandom = new XCryptRandom;
  // The temporary pointers drop their references at the end of this statement; the engines live on
  // only through references taken by SetEngines.
  pRandom->SetEngines(QebPtr<IXCryptSymKey>(new XCryptSymKey).Get(), QebPtr<IXCryptHasher>(new XCryptHasher).Get());
  uint8_t out[32];
  for (auto _ : state) {
    pRandom->Generate(out, sizeof(out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_XCryptRandomGenerate32)->Unit(benchmark::kMicrosecond);

// Runs at every entry to either key benchmark, so the same classes are registered many times in
// one process.
static void RegisterCryptClasses() {
  for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                      &XCryptPubKey::c_class, &XCryptPriKey::c_class})
    Qebmo::GetInstance()->RegisterClass(p);
}

// One key pair per run, 200 runs: the median and the 99th percentile are
// the figures that count (the prime search's time varies widely).
static void BM_XCryptPriKeyGenerate544(benchmark::State& state) {
  RegisterCryptClasses();
  for (auto _ : state) {
    QebPtr<XCryptPriKey> pKey = new XCryptPriKey;
    benchmark::DoNotOptimize(pKey->Generate(544));
  }
}
// Sorts a copy and picks by rank: 200 values give index 198, the second largest. At least one
// value is needed, as an empty vector has no element to return.
static double Percentile99(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(static_cast<double>(sorted.size()) * 0.99))];
}
// With one iteration per repetition, each sample is the time of a single key pair, so the
// percentile is taken over single searches and not over averages.
BENCHMARK(BM_XCryptPriKeyGenerate544)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly(true);

static void BM_XCryptPriKeyDecrypt544(benchmark::State& state) {
  RegisterCryptClasses();
  QebPtr<XCryptPriKey> pKey = new XCryptPriKey;
  pKey->Generate(544);
  XCryptNumber x, c, m;
  // 2^500 takes 501 bits, which keeps the input below the 544-bit size of the key.
  x.SetPowerOfTwo(500);
  pKey->GetPublicKey()->Encrypt(x, c);
  for (auto _ : state) {
    pKey->Decrypt(c, m);
    benchmark::DoNotOptimize(m.GetWords());
  }
}
BENCHMARK(BM_XCryptPriKeyDecrypt544)->Unit(benchmark::kMicrosecond);

static void BM_HttpManagerUpdate20InFlight(benchmark::State& state) {
  // A listener that is never accepted from: connections complete in the
  // kernel's backlog and every request waits for an answer.
  const int iListen = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0 from this zeroing, so bind picks a free one and getsockname writes it back
  // into addr.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(iListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  ::listen(iListen, 64);
  socklen_t len = sizeof(addr);
  ::getsockname(iListen, reinterpret_cast<sockaddr*>(&addr), &len);
  // The URL below names no port, so the chosen one is passed here, turned from network to host
  // byte order.
  sys::SysHttpSetLoopbackOverride(ntohs(addr.sin_port));

  QebScript::Datum::InitSystem();
  Qebmo::GetInstance()->RegisterClass(&XHttpManagerCoreSteam::c_class);
  Qebmo::GetInstance()->RegisterClass(&XHttpRequestWinHttp::c_class);
  {
    QebPtr<XHttpManager> pManager = new XHttpManager;
    // The long receive timeout keeps the unanswered requests in flight; if they timed out, the
    // loop would measure a manager with less to do. The end pointer given to Parse leaves out the
    // terminating zero.
    static const char kConfig[] = "HttpConfig = { Servers = { ReceiveTimeout = 600000; } }";
    QebPtr<QebScript::Datum> pConfig =
        QebScript::Datum::Parse("HttpConfig.txt", kConfig, kConfig + sizeof(kConfig) - 1);
    pManager->Initialise(pConfig.Get());
    std::vector<QebPtr<IXHttpRequest>> requests;
    for (int i = 0; i < 20; ++i) {
      XHttpRequestInfo info;
      info.Url = "http://127.0.0.1/bench";
      info.RequestMethod = "GET";
      QebPtr<IXHttpRequest> p;
      // Attach takes over the returned reference; the copy in the vector keeps the request alive
      // once p goes.
      p.Attach(pManager->CreateRequest(info));
      requests.push_back(p);
    }
    for (int i = 0; i < 50; ++i) pManager->Update(16);  // all connected and waiting
    for (auto _ : state) pManager->Update(16);
    // No answer will ever end these requests, so they are cancelled before the manager shuts down.
    // The override and the listener outlast them both.
    for (QebPtr<IXHttpRequest>& p : requests) p->Cancel();
    pManager->Shutdown();
  }
  sys::SysHttpSetLoopbackOverride(0);
  ::close(iListen);
}
BENCHMARK(BM_HttpManagerUpdate20InFlight)->Unit(benchmark::kMicrosecond);
