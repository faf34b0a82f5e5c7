// One burst of 200 kill and damage events delivered to 600 criteria, one
// after another of every built kind, against the same burst into 600
// criteria of the cheapest kind in the same run. Targets: the burst into
// every kind < 0.3 ms, at most three times the cheapest kind's. The burst is
// delivered as the game does it, 50 events a tick, so one iteration is the
// posting and four logical updates.
//
// The cheapest kind is the cheapest of those that act on a kill or a
// damage event, found at the start of its run: a kind that takes neither
// is passed over by the criteria manager, so its figure is only the
// delivery's own cost and would measure nothing of a kind's work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>

#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/progression/CriteriaFactory.h"
#include "game/progression/CriteriaMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/support/TestCriteria.h"

namespace {

constexpr uint64_t kKindsGamer = 0xBE7D;
constexpr uint32_t kCriteria = 600;
constexpr uint32_t kBurst = 200;

struct KindsWorld {
  // The criteria: every built kind in turn, or only iOnlyType.
  explicit KindsWorld(int32_t iOnlyType) {
    SaveGame::Initialise();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kKindsGamer), 0));
    UserMan::GetInstance()->SetPrimaryPeep(0);
    UserMan::SetTeamPeep(0, 0);
    if (!SaveData::HasGamer(kKindsGamer)) SaveData::AddGamer(kKindsGamer);
    matchspec_test::OpenThreeTeamsTwoAlliances(4);
    MatchSpec::SetTeamAICharacter(2, "Tapezarn");
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    // As in the program: the missions' kinds find their controller.
    pGroups = new ResourceGroupMan;
    pCriteria = new CriteriaMan;
    uKinds = test_criteria::AddEveryKind(*pCriteria, Gamer(), 1000000, kCriteria, iOnlyType);
    pCriteria->InitialiseGamer(Gamer());
    pCriteria->LogicalUpdate(1.0f / 60.0f);
    const uint32_t uStart[7] = {12, 0, 5, 0, 0, 0, 0};
    Send(kCE_LevelStarted, uStart);
    pCriteria->LogicalUpdate(1.0f / 60.0f);
  }
  ~KindsWorld() {
    pCriteria = nullptr;
    pGroups = nullptr;
    if (MatchSpec::IsAlive()) MatchSpec::Kill();
    UserMan::GetInstance()->Clear();
    SaveGame::Shutdown();
  }
  static QebPlatform::Gamer Gamer() { return QebPlatform::Gamer::CreateLocal(kKindsGamer); }
  void Send(uint32_t uEvent, const uint32_t (&auValues)[7]) {
    CriterionValue aValues[7];
    for (uint32_t u = 0; u < 7; ++u) aValues[u] = {CriterionValue::kCVT_uint32, &auValues[u]};
    pCriteria->SendEvent(m_Gamer, uEvent, aValues, 7);
  }
  // The burst: the player's kills and damage of the computer's creatures,
  // and the computer's of the player's, all with equipment 40.
  void Burst() {
    for (uint32_t u = 0; u < kBurst; ++u) {
      const bool bPlayer = (u & 2u) == 0;
      const uint32_t auValues[7] = {bPlayer ? 8 + u % 4 : u % 4, bPlayer ? 2u : 0u, bPlayer ? 0u : 2u, 10, u / 8, 40, 0};
      Send((u & 1u) != 0 ? kCE_ZarnDamaged : kCE_ZarnKilled, auValues);
    }
    for (uint32_t u = 0; u < kBurst / 50; ++u) pCriteria->LogicalUpdate(1.0f / 60.0f);
  }

  // Made once, as the tallies hold the player's gamer: a gamer made per
  // event would put its allocation into the figure.
  const QebPlatform::Gamer m_Gamer = Gamer();
  QebAssertCapture capture;
  QebPtr<ResourceGroupMan> pGroups;
  QebPtr<CriteriaMan> pCriteria;
  uint32_t uKinds = 0;
};

void RunBurst(benchmark::State& state, int32_t iOnlyType) {
  KindsWorld world(iOnlyType);
  for (auto _ : state) world.Burst();
  state.counters["kinds"] = static_cast<double>(world.uKinds);
  state.counters["criteria"] = static_cast<double>(kCriteria);
}

void BM_BurstIntoEveryKind(benchmark::State& state) { RunBurst(state, -1); }
BENCHMARK(BM_BurstIntoEveryKind)->Unit(benchmark::kMicrosecond);

// Whether the kind's criteria take a kill or a damage event.
bool ActsOnTheBurst(int32_t iType) {
  const CriteriaFactory::Maker pfnMaker = CriteriaFactory::GetMaker(iType);
  if (pfnMaker == nullptr) return false;
  const std::unique_ptr<Criterion> pCriterion(pfnMaker(KindsWorld::Gamer(), 0, -1));
  if (!pCriterion) return false;
  const uint32_t uMask = pCriterion->GetEventMask();
  return Criterion::TakesEvent(uMask, kCE_ZarnKilled) || Criterion::TakesEvent(uMask, kCE_ZarnDamaged);
}

// The kind acting on the burst whose 600 criteria take it fastest, by the
// least of a few timed bursts each.
int32_t CheapestKindActingOnTheBurst() {
  int32_t iCheapest = -1;
  double dCheapest = std::numeric_limits<double>::max();
  for (int32_t iType = 0; iType < kCT_Invalid; ++iType) {
    if (!ActsOnTheBurst(iType)) continue;
    KindsWorld world(iType);
    double dLeast = std::numeric_limits<double>::max();
    for (int i = 0; i < 8; ++i) {
      const auto start = std::chrono::steady_clock::now();
      world.Burst();
      dLeast = std::min(dLeast, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (dLeast < dCheapest) {
      dCheapest = dLeast;
      iCheapest = iType;
    }
  }
  return iCheapest;
}

void BM_BurstIntoTheCheapestKind(benchmark::State& state) {
  const int32_t iType = CheapestKindActingOnTheBurst();
  if (iType < 0) {
    state.SkipWithError("no kind acts on kill or damage events");
    return;
  }
  state.SetLabel(Criterion::GetTypeName(iType));
  state.counters["type"] = static_cast<double>(iType);
  RunBurst(state, iType);
}
BENCHMARK(BM_BurstIntoTheCheapestKind)->Unit(benchmark::kMicrosecond);

// Each kind alone, by type, to find the dear ones.
void BM_BurstIntoOneKind(benchmark::State& state) { RunBurst(state, static_cast<int32_t>(state.range(0))); }
BENCHMARK(BM_BurstIntoOneKind)->DenseRange(0, kCT_Invalid - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
