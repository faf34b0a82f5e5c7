// Seed texts are decoded as players type them and encoded as the screens
// show them.
#include <benchmark/benchmark.h>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/world/RLGRules.h"
#include "tests/support/ThemeGroups.h"

namespace {
// Times decoding a 20-digit seed and encoding the seed set from "12345". Each benchmark calls this
// setup first, and the static flag lets the theme and its eight-entry group be added just once,
// whichever runs first.
void RLGRulesBenchSetUp() {
  static bool s_bReady = false;
  if (s_bReady) return;
  s_bReady = true;
  (&WSRM_System::GetInstance()->GetThemeManager())->AddTheme("Jungle");
  // Static, so the group outlives this call and is still there for the timed loops.
  static theme_test::ThemeGroups s_Themes;
  s_Themes.Add("jungle", {std::vector<std::string>(8, "jungle_template")});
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
  // Decoded before the loop, which leaves encoding as the timed work.
  rules.SetFromUserSeed(XString("12345"));
  for (auto _ : state) benchmark::DoNotOptimize(rules.EncodeUserSeed());
}
BENCHMARK(BM_EncodeUserSeed);
}  // namespace
