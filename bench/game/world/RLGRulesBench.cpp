// Seed texts are decoded as players type them and encoded as the screens
// show them.
#include <benchmark/benchmark.h>

#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/world/RLGRules.h"
#include "game/world/ThemeMan.h"

namespace {
void RLGRulesBenchSetUp() {
  static bool s_bReady = false;
  if (s_bReady) return;
  s_bReady = true;
  WSRM_ThemeManager::GetInstance()->AddTheme("Jungle");
  for (uint32_t v = 0; v < 8; ++v) ThemeMan::AddSeedTemplate("jungle", 0, v, "jungle_template");
}

void BM_SetFromUserSeed20Digits(benchmark::State& state) {
  RLGRulesBenchSetUp();
  const XString text("12345678901234567890");
  RLGRules rules;
  for (auto _ : state) benchmark::DoNotOptimize(rules.SetFromUserSeed(text));
}
BENCHMARK(BM_SetFromUserSeed20Digits);

void BM_EncodeUserSeed(benchmark::State& state) {
  RLGRulesBenchSetUp();
  RLGRules rules;
  rules.SetFromUserSeed(XString("12345"));
  for (auto _ : state) benchmark::DoNotOptimize(rules.EncodeUserSeed());
}
BENCHMARK(BM_EncodeUserSeed);
}  // namespace
