// zarns_storesvc: the loopback store service. It listens on the path given
// by --socket, else ZARNS_STORE_SOCKET, else
// $XDG_RUNTIME_DIR/zarns/store.sock, until SIGTERM or SIGINT. With --probe
// it only says whether a service answers there (exit 0) or not (exit 1). With
// --relay loss=P,reorder=P,dup=P,delay=MS,seed=N (for tests) every pair's
// peer packets go through the service's relay ports with those faults. Each
// --reject-text TEXT (1 to 64 bytes, at most 256 of them) puts the text in
// the store's text filter: a name equal to it does not pass the game's name
// check. --cloud-quota BYTES sets what each user's cloud files may hold
// together (100 MiB by default). --cloud-delay MS (for tests) holds each
// cloud answer that long, the service waiting meanwhile. With --hold-joins
// (for tests) every lobby join waits unanswered until the service gets
// SIGUSR1, which answers the held joins in the order they came and ends the
// hold. Log lines go to the standard error, each starting with the
// program's name.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sys/store/SysStoreWire.h"
#include "tools/storeservice/StoreService.h"

namespace {

std::atomic<bool> g_bStop{false};

std::atomic<bool> g_bRelease{false};

void OnStopSignal(int) { g_bStop.store(true); }
void OnReleaseSignal(int) { g_bRelease.store(true); }

// A whole decimal number of at most uMost, nothing before or after it.
bool ParseCount(const char* pszText, uint64_t uMost, uint64_t& uValue) {
  char* pEnd = nullptr;
  errno = 0;
  const unsigned long long uRead = std::strtoull(pszText, &pEnd, 10);
  if (errno != 0 || pEnd == pszText || *pEnd != 0 || pszText[0] == '-' || uRead > uMost) return false;
  uValue = uRead;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string strPath;
  bool bRelay = false;
  bool bProbe = false;
  bool bHoldJoins = false;
  tools::StoreRelayOptions relay;
  std::vector<std::string> rejected;
  uint64_t uCloudQuota = sys::kStoreRemoteQuota;
  uint32_t uCloudDelayMs = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--socket") == 0 && i + 1 < argc) {
      strPath = argv[++i];
    } else if (std::strcmp(argv[i], "--relay") == 0 && i + 1 < argc) {
      std::string strError;
      if (!tools::ParseStoreRelayOptions(argv[++i], relay, strError)) {
        std::fprintf(stderr, "zarns_storesvc: --relay: %s\n", strError.c_str());
        return 2;
      }
      bRelay = true;
    } else if (std::strcmp(argv[i], "--reject-text") == 0 && i + 1 < argc) {
      rejected.emplace_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--cloud-quota") == 0 && i + 1 < argc) {
      const char* pszQuota = argv[++i];
      if (!ParseCount(pszQuota, UINT64_MAX, uCloudQuota)) {
        std::fprintf(stderr, "zarns_storesvc: --cloud-quota: not a number of bytes: %s\n", pszQuota);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--cloud-delay") == 0 && i + 1 < argc) {
      const char* pszDelay = argv[++i];
      uint64_t uDelay = 0;
      if (!ParseCount(pszDelay, 600000, uDelay)) {
        std::fprintf(stderr, "zarns_storesvc: --cloud-delay: not a number of milliseconds up to 600000: %s\n", pszDelay);
        return 2;
      }
      uCloudDelayMs = static_cast<uint32_t>(uDelay);
    } else if (std::strcmp(argv[i], "--probe") == 0) {
      bProbe = true;
    } else if (std::strcmp(argv[i], "--hold-joins") == 0) {
      bHoldJoins = true;
    } else {
      std::fprintf(
          stderr,
          "usage: zarns_storesvc [--socket PATH] [--probe] [--relay loss=P,reorder=P,dup=P,delay=MS,seed=N] "
          "[--reject-text TEXT]... [--cloud-quota BYTES] [--cloud-delay MS] [--hold-joins]\n");
      return 2;
    }
  }
  if (strPath.empty() && !sys::GetStoreSocketPath(strPath)) {
    std::fprintf(stderr, "zarns_storesvc: no socket path: set ZARNS_STORE_SOCKET or XDG_RUNTIME_DIR\n");
    return 1;
  }
  if (bProbe) {
    const bool bAnswered = sys::IsStoreServiceAnswering(strPath);
    std::fprintf(stderr, "zarns_storesvc: %s on %s\n", bAnswered ? "a store service answers" : "no store service answers",
                 strPath.c_str());
    return bAnswered ? 0 : 1;
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = &OnStopSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  tools::StoreService service([](const std::string& line) {
    std::fprintf(stderr, "zarns_storesvc: %s\n", line.c_str());
    std::fflush(stderr);
  });
  if (bRelay) service.SetRelay(relay);
  service.SetCloudQuota(uCloudQuota);
  service.SetCloudDelay(uCloudDelayMs);
  if (!service.SetTextFilter(rejected)) {
    std::fprintf(stderr, "zarns_storesvc: --reject-text: at most %u texts of 1 to %u bytes\n", sys::kStoreTextRulesMax,
                 sys::kStoreTextRuleMax);
    return 2;
  }
  if (!rejected.empty()) std::fprintf(stderr, "zarns_storesvc: the text filter holds %zu texts\n", rejected.size());
  if (bHoldJoins) {
    service.HoldJoins();
    action.sa_handler = &OnReleaseSignal;
    sigaction(SIGUSR1, &action, nullptr);
    std::fprintf(stderr, "zarns_storesvc: lobby joins are held until SIGUSR1\n");
  }
  if (!service.Listen(strPath)) return 1;
  service.Run(g_bStop, g_bRelease);
  std::fprintf(stderr, "zarns_storesvc: stopped\n");
  return 0;
}
