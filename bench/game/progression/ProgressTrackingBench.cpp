// Progress questions: IsComplete of a quest whose requirements nest 20 deep
// over a tracker of 500 entries (target under 5 us), and the id of a known
// name (target under 200 ns).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/progression/ProgressTrackerImpl.h"
#include "game/progression/ProgressTracking.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/XString.h"

namespace {

constexpr uint64_t kBenchGamer = 0xBE7C;

// 480 objectives, then quests Q0..Q19 where Qi needs Q(i-1) and an
// objective; every objective is complete except the last, so each question
// walks all 20 levels and is not cached.
QebPtr<QebScript::Datum> MakeLocks() {
  std::string s = "Locks = { ";
  for (int i = 0; i < 480; ++i) s += "Objective = { Name = \"Obj" + std::to_string(i) + "\"; } ";
  for (int i = 0; i < 20; ++i) {
    s += "Quest = { Name = \"Q" + std::to_string(i) + "\"; Criteria = { ";
    if (i > 0) s += "A = \"Q" + std::to_string(i - 1) + "\"; ";
    s += "B = \"Obj" + std::to_string(i) + "\"; } } ";
  }
  s += "}";
  return QebScript::Datum::Parse("bench", s.data(), s.data() + s.size());
}

void BM_ProgressTracking_IsCompleteNestedQuest(benchmark::State& state) {
  ProgressTracking::InitialiseCriteriaNames();
  SaveGame::Initialise();
  SaveGame::AddGamer(kBenchGamer);
  static const char kMain[] = "MainData = { ProgressLocks = { } }";
  const QebPtr<QebScript::Datum> main = QebScript::Datum::Parse("main", kMain, kMain + sizeof(kMain) - 1);
  SaveGame::SetMainData(kBenchGamer, main.Get());
  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(kBenchGamer);
  QebPtr<ProgressTracking::ProgressTrackerImpl> pTracker = new ProgressTracking::ProgressTrackerImpl(gamer);
  const QebPtr<QebScript::Datum> locks = MakeLocks();
  pTracker->ReadProgressLocks(locks.Get());
  for (int i = 1; i < 480; ++i)
    pTracker->CompleteObjective(
        ProgressTracking::GetCriteriaIndex(XString(("Obj" + std::to_string(i)).c_str())));
  const ProgressId top = ProgressTracking::GetCriteriaIndex(XString("Q19"));
  for (auto _ : state) benchmark::DoNotOptimize(pTracker->IsComplete(top));
  state.counters["entries"] = pTracker->GetEntryCount();
  SaveGame::Shutdown();
}
BENCHMARK(BM_ProgressTracking_IsCompleteNestedQuest);

void BM_ProgressTracking_GetCriteriaIndexKnown(benchmark::State& state) {
  ProgressTracking::InitialiseCriteriaNames();
  std::vector<XString> names;
  for (int i = 0; i < 500; ++i) names.emplace_back(("Progress" + std::to_string(i)).c_str());
  for (const XString& n : names) ProgressTracking::GetCriteriaIndex(n);
  names.emplace_back("Challenge10Completed");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ProgressTracking::GetCriteriaIndex(names[i]));
    if (++i == names.size()) i = 0;
  }
}
BENCHMARK(BM_ProgressTracking_GetCriteriaIndexKnown);

}  // namespace
