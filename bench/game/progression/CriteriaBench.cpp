// The criteria and milestone managers per logic tick: 300 milestones with
// 600 criteria taking a burst of 200 events (targets: both updates < 0.5 ms
// a tick), one event sent while at most 50 wait (< 1 us, no allocation), and
// the save's write of 500 changed criteria into a 300 KB tree (< 50 ms, one
// copy of the main data for the pass).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/BenchAllocationCount.h"
#include "game/input/UserMan.h"
#include "game/progression/CriteriaFactory.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

namespace {

constexpr uint64_t kBenchGamer = 0xBE7C;

// A counting criterion: the cheapest work a kind does with an event.
class BenchCriterion : public Criterion {
 public:
  using Criterion::Criterion;
  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override {
    QebScript::ToNumber(pDatum, "?Count", m_uTarget);
    ReadSavedState(strSection, strOwner);
  }
  void OnEvent(uint32_t uEvent, CriterionValues values) override {
    if (uEvent != kCE_ZarnKilled) return;
    if (const uint32_t* pTeam = CriterionUint32At(values, 1); pTeam != nullptr && *pTeam != 0) ++m_uCount;
    if (m_uCount >= m_uTarget && !m_bComplete) CompleteNow();
  }
  CriterionType GetType() const override { return kCT_CrateCollected; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override {
    rCurrent = {CriterionValue::kCVT_uint32, &m_uCount};
    rMaximum = {CriterionValue::kCVT_uint32, &m_uTarget};
  }
  void MarkChanged() { m_bChanged = true; }

 private:
  uint32_t m_uCount = 0;
  uint32_t m_uTarget = 0xFFFFFFFFu;
};

Criterion* MakeBenchCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iFilter) {
  return new BenchCriterion(gamer, uIndex, iFilter);
}

QebPtr<QebScript::Datum> Parse(const std::string& strText) {
  return QebScript::Datum::Parse("bench", strText.data(), strText.data() + strText.size());
}

// The managers with the primary user's save of about uPadding bytes.
struct World {
  explicit World(uint32_t uPadding) {
    CriteriaFactory::SetMaker(kCT_CrateCollected, &MakeBenchCriterion);
    SaveGame::Initialise();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kBenchGamer), 0));
    UserMan::GetInstance()->SetPrimaryPeep(0);
    if (!SaveData::HasGamer(kBenchGamer)) SaveData::AddGamer(kBenchGamer);
    std::string strMain = "MainData = { Padding = { ";
    for (uint32_t u = 0; strMain.size() < uPadding; ++u)
      strMain += "Entry" + std::to_string(u) + " = \"abcdefghijklmnopqrstuvwxyz0123456789\"; ";
    strMain += "} }";
    QebPtr<QebScript::Datum> pMain = Parse(strMain);
    SaveGame::SetMainData(kBenchGamer, pMain.Get());
    pGroups = new ResourceGroupMan();
    pCriteria = new CriteriaMan;
    pRewards = new RewardsMan;
    pMilestones = new MilestoneMan;
  }
  ~World() {
    pMilestones = nullptr;
    pRewards = nullptr;
    pCriteria = nullptr;
    pGroups = nullptr;
    SaveGame::Shutdown();
    UserMan::GetInstance()->Clear();
    CriteriaFactory::SetMaker(kCT_CrateCollected, nullptr);
  }
  void LoadMilestones(uint32_t uMilestones, uint32_t uCriteriaEach) {
    std::string strText = "Root = { Milestones = { ";
    for (uint32_t m = 0; m < uMilestones; ++m) {
      strText += "M" + std::to_string(m) + " = { Enabled = 1; Criteria = { ";
      for (uint32_t c = 0; c < uCriteriaEach; ++c) strText += "CrateCollected = { Count = 1000000; } ";
      strText += "} ";
      if (m > 0) strText += "Dependencies = { D = \"M" + std::to_string(m - 1) + "\"; } ";
      strText += "} ";
    }
    strText += "} }";
    QebPtr<QebScript::Datum> pTree = Parse(strText);
    pMilestones->LoadMilestonesFrom(pTree.Get());
    pCriteria->InitialiseGamer(MilestoneMan::GetPrimaryGamer());
  }

  QebPtr<ResourceGroupMan> pGroups;
  QebPtr<CriteriaMan> pCriteria;
  QebPtr<RewardsMan> pRewards;
  QebPtr<MilestoneMan> pMilestones;
};

void SendKill(CriteriaMan& criteria, const QebPlatform::Gamer& gamer, uint32_t uZarn) {
  const uint32_t auValues[7] = {uZarn, 1, 0, 0, 9, 11, 6};
  CriterionValue aValues[7];
  for (uint32_t u = 0; u < 7; ++u) aValues[u] = {CriterionValue::kCVT_uint32, &auValues[u]};
  criteria.SendEvent(gamer, kCE_ZarnKilled, aValues, 7);
}

// One tick of both managers while a burst of 200 events waits: the
// criteria deliver 50 of them to 600 criteria and update a slice, the
// milestones evaluate 50.
void BM_CriteriaAndMilestonesTick(benchmark::State& state) {
  World world(4096);
  world.LoadMilestones(300, 2);
  const QebPlatform::Gamer gamer = MilestoneMan::GetPrimaryGamer();
  world.pCriteria->LogicalUpdate(1.0f / 60.0f);
  uint32_t uTick = 0;
  for (auto _ : state) {
    if (uTick++ % 4 == 0) {
      state.PauseTiming();
      for (uint32_t u = 0; u < 200; ++u) SendKill(*world.pCriteria, gamer, u % 48);
      state.ResumeTiming();
    }
    world.pCriteria->LogicalUpdate(1.0f / 60.0f);
    world.pMilestones->LogicalUpdate(1.0f / 60.0f);
  }
}
BENCHMARK(BM_CriteriaAndMilestonesTick)->Unit(benchmark::kMicrosecond);

// One event sent with seven values while fewer than 50 wait.
void BM_SendEvent(benchmark::State& state) {
  World world(4096);
  world.LoadMilestones(300, 2);
  const QebPlatform::Gamer gamer = MilestoneMan::GetPrimaryGamer();
  world.pCriteria->LogicalUpdate(1.0f / 60.0f);
  uint32_t uQueued = 0;
  uint64_t uAllocations = 0;
  for (auto _ : state) {
    if (uQueued == 50) {
      state.PauseTiming();
      world.pCriteria->LogicalUpdate(1.0f / 60.0f);
      uQueued = 0;
      state.ResumeTiming();
    }
    const uint64_t uBefore = BenchAllocationCount();
    SendKill(*world.pCriteria, gamer, uQueued);
    uAllocations += BenchAllocationCount() - uBefore;
    ++uQueued;
  }
  state.counters["allocs_per_send"] =
      benchmark::Counter(static_cast<double>(uAllocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SendEvent)->Unit(benchmark::kNanosecond);

// The save's write of 500 changed criteria into a tree of about 300 KB.
void BM_WriteChangedStates(benchmark::State& state) {
  World world(300 * 1024);
  world.LoadMilestones(250, 2);
  const CriteriaMan::GamerCriteria* pRecord = world.pCriteria->FindGamer(MilestoneMan::GetPrimaryGamer());
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& pCriterion : pRecord->m_Criteria) static_cast<BenchCriterion*>(pCriterion.get())->MarkChanged();
    state.ResumeTiming();
    world.pCriteria->WriteChangedStates();
  }
  state.counters["criteria"] = static_cast<double>(pRecord->m_Criteria.size());
}
BENCHMARK(BM_WriteChangedStates)->Unit(benchmark::kMillisecond);

}  // namespace
