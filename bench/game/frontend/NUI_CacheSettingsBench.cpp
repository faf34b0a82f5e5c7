// The options screens' load and apply on a full gamer's save of about
// 300 KB: LoadSettings reads the player's options, ApplySettings(true)
// writes the eight of them back (the main data copied once for all) and puts
// them into effect. Measured against eight plain copies and write-backs of
// the same tree in the same run (target: under 20 ms, at most 1.5 times
// the eight copies).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/game/saves/SaveBenchSupport.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"

namespace {

constexpr uint64_t kSettingsGamer = 1;

// The options at the top, then missions until the file text is about 300 KB;
// the gamer is the primary player.
void SettingsBenchFill() {
  SaveGame::Initialise();
  SaveData::AddGamer(kSettingsGamer);
  QebPtr<QebScript::Datum> main(new QebScript::Datum());
  main->SetName("MainData");
  for (const auto& [pszKey, pszValue] :
       {std::pair<const char*, const char*>{"MusicVolume", "1.0"}, {"SoundVolume", "1.0"}, {"NarrationVolume", "1.0"},
        {"PadCameraSensitvity", "4"}, {"RumbleOnOff", "true"}, {"SubtitlesOn", "true"}, {"PreOrderVehicles", "true"},
        {"PreOrderWeapons", "true"}})
    main->Insert(pszKey, pszValue);
  savebench::AddMissions(main.Get());
  SaveData::SetMainData(kSettingsGamer, main.Get());
  UserMan::Clear();
  UserMan::SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kSettingsGamer), 0));
  UserMan::SetPrimaryPeep(0);
}

void SettingsBenchShutdown() {
  UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
  UserMan::Clear();
  SaveGame::Shutdown();
}

// No game application or display in the bench: their reports are expected.
void QuietAsserts(const char*, const char*, int32_t, const char*) {}

// One pass of the options screens: load, change a level, apply and save.
void LoadAndApply(NUI_Cache& cache, uint32_t uPass) {
  cache.LoadSettings(UserMan::GetPrimaryPeep());
  cache.GetOptions().m_MusicVolume = (uPass & 1) != 0 ? 0.5f : 0.75f;
  cache.ApplySettings(true);
}

// What eight setters that each copied the main data would do at least.
void EightCopiesAndWriteBacks() {
  for (int i = 0; i < 8; ++i) {
    QebPtr<QebScript::Datum> pCopy = SaveGame::CloneMainData(kSettingsGamer);
    SaveGame::AdoptMainData(kSettingsGamer, pCopy.Get());
    SaveGame::Unlock();
  }
}

void BM_NUI_CacheLoadAndApplySettings(benchmark::State& state) {
  SettingsBenchFill();
  const QebAssertHook pfnOld = QebSetAssertHook(&QuietAsserts);
  QebPtr<NUI_Cache> pCache(new NUI_Cache);
  using Clock = std::chrono::steady_clock;
  double dApply = 0.0, dCopies = 0.0;
  uint32_t uPass = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    LoadAndApply(*pCache, uPass++);
    const Clock::time_point t1 = Clock::now();
    EightCopiesAndWriteBacks();
    const Clock::time_point t2 = Clock::now();
    dApply += std::chrono::duration<double>(t1 - t0).count();
    dCopies += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double dRuns = static_cast<double>(state.iterations());
  state.counters["load_apply_ms"] = dApply / dRuns * 1e3;
  state.counters["eight_copies_ms"] = dCopies / dRuns * 1e3;
  state.counters["over_eight_copies"] = dCopies > 0.0 ? dApply / dCopies : 0.0;
  std::vector<uint8_t> text;
  SaveData::WriteMainFile(kSettingsGamer, text);
  state.counters["bytes"] = static_cast<double>(text.size());
  pCache = nullptr;
  QebSetAssertHook(pfnOld);
  SettingsBenchShutdown();
}
BENCHMARK(BM_NUI_CacheLoadAndApplySettings)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
