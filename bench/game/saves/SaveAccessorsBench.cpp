// The option setters of the save-data accessors on a gamer's main data of
// about 300 KB: each setter deep-copies the main data and writes it back,
// so 100 of them are measured against one copy and write-back of the same
// tree in the same run (target: under 50 ms for the 100, at most 110
// copies' worth).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "game/input/Sibling.h"
#include "bench/game/saves/SaveBenchSupport.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"

namespace {

constexpr uint64_t kAccessorsGamer = 1;

// The options at the top, then missions with a few keys each until the
// file text is about 300 KB.
void SaveAccessorsBenchFill() {
  SaveGame::Initialise();
  SaveData::AddGamer(kAccessorsGamer);
  QebPtr<QebScript::Datum> main(new QebScript::Datum());
  main->SetName("MainData");
  main->Insert("MusicVolume", "1.0");
  main->Insert("SoundVolume", "1.0");
  main->Insert("NarrationVolume", "1.0");
  main->Insert("PadCameraSensitvity", "4");
  main->Insert("CursorSensitivity", "4");
  main->Insert("SubtitlesOn", "true");
  main->Insert("MicMode", "0");
  main->Insert("UserPadLayout", "0");
  main->Insert("TotalStartCount", "0");
  savebench::AddMissions(main.Get());
  SaveData::SetMainData(kAccessorsGamer, main.Get());
}

// Ten different option setters, ten times.
void SaveAccessorsHundredSetters() {
  const Sibling sibling(QebPlatform::Gamer::CreateLocal(kAccessorsGamer), 0);
  for (uint32_t i = 0; i < 10; ++i) {
    SaveGameHelper::SetMusicVolume(kAccessorsGamer, 0.5f);
    SaveGameHelper::SetSoundVolume(kAccessorsGamer, 0.25f);
    SaveGameHelper::SetNarrationVolume(kAccessorsGamer, 0.75f);
    SaveGameHelper::SetPadCameraSensitivity(kAccessorsGamer, i);
    SaveGameHelper::SetCursorSensitivity(kAccessorsGamer, i);
    SaveGameHelper::SetSubtitlesOn(sibling, (i & 1) != 0);
    SaveGameHelper::SetMicMode(kAccessorsGamer, i & 3);
    SaveGameHelper::SetUserPadLayout(kAccessorsGamer, i & 1);
    SaveGameHelper::SetTotalStartCount(kAccessorsGamer, i);
    SaveGameHelper::SetNumber(kAccessorsGamer, "MicMode", i & 1);
  }
}

// What one edit must do at least: copy the main data under the lock and
// write it back.
void SaveAccessorsCopyAndWriteBack() {
  QebPtr<QebScript::Datum> pCopy = SaveGame::CloneMainData(kAccessorsGamer);
  SaveGame::AdoptMainData(kAccessorsGamer, pCopy.Get());
  SaveGame::Unlock();
}

void BM_SaveAccessorsHundredOptionSetters(benchmark::State& state) {
  SaveAccessorsBenchFill();
  for (auto _ : state) SaveAccessorsHundredSetters();
  std::vector<uint8_t> text;
  SaveData::WriteMainFile(kAccessorsGamer, text);
  state.counters["bytes"] = static_cast<double>(text.size());
  SaveGame::Shutdown();
}
BENCHMARK(BM_SaveAccessorsHundredOptionSetters)->Unit(benchmark::kMillisecond);

void BM_SaveAccessorsOneCopyAndWriteBack(benchmark::State& state) {
  SaveAccessorsBenchFill();
  for (auto _ : state) SaveAccessorsCopyAndWriteBack();
  SaveGame::Shutdown();
}
BENCHMARK(BM_SaveAccessorsOneCopyAndWriteBack)->Unit(benchmark::kMillisecond);

// Both in one run: the 100 setters' time in copies of the tree (the copy
// timed over several, for a steadier figure).
void BM_SaveAccessorsSettersInCopies(benchmark::State& state) {
  constexpr uint32_t kCopySamples = 10;
  SaveAccessorsBenchFill();
  using Clock = std::chrono::steady_clock;
  double fSetters = 0.0, fCopies = 0.0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    SaveAccessorsHundredSetters();
    const Clock::time_point t1 = Clock::now();
    for (uint32_t i = 0; i < kCopySamples; ++i) SaveAccessorsCopyAndWriteBack();
    const Clock::time_point t2 = Clock::now();
    fSetters += std::chrono::duration<double>(t1 - t0).count();
    fCopies += std::chrono::duration<double>(t2 - t1).count() / kCopySamples;
  }
  state.counters["copies"] = fCopies > 0.0 ? fSetters / fCopies : 0.0;
  SaveGame::Shutdown();
}
BENCHMARK(BM_SaveAccessorsSettersInCopies)->Unit(benchmark::kMillisecond);

}  // namespace
