// User content: the subscribed-items enumeration of 120 items up to its
// completion (pages, details answers, handler states), and the unpacking of
// a 10 MiB package.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "tests/game/netplay/UGCTestSupport.h"

namespace {

void BM_UGCEnumerationOf120ItemsToComplete(benchmark::State& state) {
  // The store is declared before the manager that holds its address, so it is destroyed after it.
  ugctest::MemoryWorkshop store;
  for (uint64_t u = 1; u <= 120; ++u) {
    store.Subscribed.push_back(u);
    store.Items[u].Tags = "Level";
  }
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "zarns-bench-ugc-enum";
  std::filesystem::create_directories(root);
  UGCManager manager;
  manager.SetStore(&store);
  manager.SetHostFolder("userLevels:/", root.string() + "/");
  for (auto _ : state) {
    // This call only starts the pass. The loop below hands over waiting answers and lets the
    // manager act on each, until Deliver returns false; only then is completion checked.
    manager.EnumerateSubscribedItems();
    while (store.Deliver()) manager.Update();
    if (!manager.IsSubscribedEvaluationComplete()) state.SkipWithError("enumeration did not complete");
  }
  // The manager lets go of its state before the folder it was pointed at is deleted.
  manager.Reset();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_UGCEnumerationOf120ItemsToComplete)->Unit(benchmark::kMillisecond);

// Ten entries of 1 MiB, stored as the workshop publishing writes them.
void BM_UGCUnpackOf10MiBPackage(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> entries;
  // Each entry repeats one letter, from 'a' for part0.bin to 'j' for part9.bin, 10,485,760 bytes
  // in all.
  for (int i = 0; i < 10; ++i) entries.emplace_back("part" + std::to_string(i) + ".bin", std::string(1u << 20, 'a' + i));
  std::vector<uint8_t> package = ugctest::StoredZip(entries);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zarns-bench-ugc-unpack";
  for (auto _ : state) {
    // The package is built once, outside the timing. The folder is removed only after the loop, so
    // every iteration unpacks to the same path.
    if (!UGCDownloadHandler::UnpackPackage(package, folder.string(), UGCDownloadHandler::kMaxUnpackedBytes))
      state.SkipWithError("unpack failed");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UGCUnpackOf10MiBPackage)->Unit(benchmark::kMillisecond);

}  // namespace
