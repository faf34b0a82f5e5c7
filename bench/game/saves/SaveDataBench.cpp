// A gamer's save data of about 300 KB (a full file): change detection,
// writing the file with its frame, and reading it back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/game/saves/SaveBenchSupport.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebscript/Datum.h"

namespace {

// Each benchmark fills a newly initialised save system with one gamer's main data, times one
// operation on it, and shuts the system down, so the next one starts from its own fill. The gamer
// is added before any main data is set for it. The "bytes" counter is the size of the main file's
// text, without the frame, in all three.
constexpr uint64_t kBenchGamer = 1;

// Missions with a few keys each, until the file text is about 300 KB.
void SaveDataBenchFill() {
  SaveGame::Initialise();
  SaveData::AddGamer(kBenchGamer);
  QebPtr<QebScript::Datum> main(new QebScript::Datum());
  main->SetName("MainData");
  savebench::AddMissions(main.Get());
  SaveData::SetMainData(kBenchGamer, main.Get());
}

void BM_SaveDataIsChanged(benchmark::State& state) {
  SaveDataBenchFill();
  // Marked as saved before the loop and not edited afterwards, so the check is timed on data that
  // matches its last save.
  SaveData::SetSaved(kBenchGamer, true);
  for (auto _ : state) benchmark::DoNotOptimize(SaveData::IsChanged(kBenchGamer));
  std::vector<uint8_t> text;
  SaveData::WriteMainFile(kBenchGamer, text);
  state.counters["bytes"] = static_cast<double>(text.size());
  SaveGame::Shutdown();
}
BENCHMARK(BM_SaveDataIsChanged)->Unit(benchmark::kMillisecond);

void BM_SaveDataWriteMainFileWithFrame(benchmark::State& state) {
  SaveDataBenchFill();
  // Both buffers outlive the passes, so their capacity can be used again and growing them need not
  // weigh on every write.
  std::vector<uint8_t> text, image;
  for (auto _ : state) {
    SaveData::WriteMainFile(kBenchGamer, text);
    SaveGameMan::BuildFileImage(text, image);
    benchmark::DoNotOptimize(image.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  SaveGame::Shutdown();
}
BENCHMARK(BM_SaveDataWriteMainFileWithFrame)->Unit(benchmark::kMillisecond);

void BM_SaveDataReadMainFile(benchmark::State& state) {
  SaveDataBenchFill();
  std::vector<uint8_t> text;
  // The input comes from the gamer's own data, so each pass reads the same content over itself and
  // the work stays equal from pass to pass.
  SaveData::WriteMainFile(kBenchGamer, text);
  for (auto _ : state)
    benchmark::DoNotOptimize(SaveData::ReadMainFile(kBenchGamer, text.data(), static_cast<uint32_t>(text.size())));
  state.counters["bytes"] = static_cast<double>(text.size());
  SaveGame::Shutdown();
}
BENCHMARK(BM_SaveDataReadMainFile)->Unit(benchmark::kMillisecond);

}  // namespace
