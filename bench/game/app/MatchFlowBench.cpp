// The game's main benchmark: a headless match of two teams driven through
// TaskMan's logic ticks (simulated seconds per wall second), and the task
// tree walk of a running round with 5000 further objects in the tree.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/app/ActivityMan.h"
#include "game/app/BaseBriefLogic.h"
#include "game/app/BaseEntity.h"
#include "game/app/BaseManager.h"
#include "game/app/BaseMatchEnder.h"
#include "game/app/BaseMatchLogic.h"
#include "game/app/BaseMatchStats.h"
#include "game/app/BaseRoundEnder.h"
#include "game/app/BaseRoundLogic.h"
#include "game/app/BaseRoundStats.h"
#include "game/app/BaseTurnEnder.h"
#include "game/app/BaseTurnStats.h"
#include "game/app/DataSnapshot.h"
#include "game/app/GameState.h"
#include "game/app/TaskMan.h"
#include "game/app/Trackable.h"
#include "game/app/TurnLogic.h"
#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/ZarnMan.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"

namespace {

// Drives the match flow without a display, with assertion reports dropped and empty world
// callbacks in the snapshot hooks. Both benchmarks call Setup for the classes and hooks, then
// BuildSpec for the global match specification, and only then make a Trees, which holds a task
// tree and its clock. From there each Tick moves the whole tree on by one logic step. The match
// benchmark builds and tears down a tree in every iteration, while the tree walk keeps one tree
// and times single ticks of a round it has already opened.
void IgnoreAsserts(const char*, const char*, int32_t, const char*) {}

HRESULT WriteEmptyWorld(StreamWriter&) { return S_OK; }
HRESULT ReadEmptyWorld(StreamReader&) { return S_OK; }

// Both benchmarks run this in one process, so a class is registered only when FindClass does not
// know it yet; the hooks are simply set again.
void Setup() {
  QebSetAssertHook(&IgnoreAsserts);
  QebClass* const kClasses[] = {
      &BaseMatchLogic::c_class, &BaseMatchEnder::c_class, &BaseRoundLogic::c_class, &BaseRoundEnder::c_class,
      &TurnLogic::c_class,      &BaseTurnEnder::c_class,  &ActivityMan::c_class,    &BaseTurnStats::c_class,
      &BaseRoundStats::c_class, &BaseMatchStats::c_class, &TeamLogic::c_class,      &ZarnMan::c_class,
      &BaseZarnPlacerLogic::c_class, &BaseBriefLogic::c_class,
  };
  for (QebClass* p : kClasses)
    if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(p);
  DataSnapshot::StateHooks hooks;
  hooks.pfnWriteWorld = &WriteEmptyWorld;
  hooks.pfnReadWorld = &ReadEmptyWorld;
  DataSnapshot::SetStateHooks(hooks);
}

// Kill and Initialise start the global specification afresh, so a second match does not build on
// the first one's settings. The game settings are made between BeginHack and EndHack, and
// LockMatch comes last.
void BuildSpec(uint8_t uRoundMins) {
  MatchSpecDebug::ResetWalkState();
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  QebPtr<QebScript::Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  MatchSpecDebug::BeginHack();
  MatchSpec::SetNumTeams(2);
  for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 4);
  MatchSpec::SetNumAlliances(2);
  // One team to an alliance: alliance 0 has team 0 in its slot 0, alliance 1 has team 1, so the
  // two teams are opponents.
  for (uint32_t a = 0; a < 2; ++a) {
    MatchSpec::SetNumAllianceTeams(a, 1);
    MatchSpec::SetAllianceTeam(a, 0, a);
  }
  MatchSpec::SetTurnTimeSecs(20);
  MatchSpec::SetHotSeatTimeSecs(3);
  MatchSpec::SetRoundTimeMins(uRoundMins);
  MatchSpec::SetWaterRiseSetting(static_cast<eWaterRiseRate>(0));
  MatchSpec::SetRoundsToWin(0);
  MatchSpec::SetIsWindEnabled(true);
  MatchSpec::SetWindPower(static_cast<eWindPower>(5));
  MatchSpec::SetMatchLogicGuid(*BaseMatchLogic::c_class.GetClassId());
  MatchSpec::SetMatchEnderGuid(*BaseMatchEnder::c_class.GetClassId());
  MatchSpec::SetRoundLogicGuid(*BaseRoundLogic::c_class.GetClassId());
  MatchSpec::SetRoundEnderGuid(*BaseRoundEnder::c_class.GetClassId());
  MatchSpec::SetTurnEnderGuid(*BaseTurnEnder::c_class.GetClassId());
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
}

// The constructor resets process-wide state (trackables, the creation switch, users, game state)
// before it builds anything, so that one tree does not inherit from the last. The handles are
// released in reverse order of declaration: root, task man, engine.
struct Trees {
  QebPtr<TaskManager> pEngine;
  QebPtr<TaskMan> pTaskMan;
  QebPtr<BaseManager> pRoot;
  float fTime = 0.0f;
  Trees() {
    Trackable::ClearAll();
    TaskObject::SetCreationEnabled(true);
    UserMan::GetInstance()->Clear();
    GameState::GetInstance()->Reset();
    GameState::GetInstance()->RequestState(kGameState_InMatch);
    pEngine = new TaskManager;
    pTaskMan = new TaskMan;
    pTaskMan->OnTaskBirth();
    TaskMan::SetSnapshotWork(&DataSnapshot::ProcessToDos);
    pRoot = new BaseManager;
    pTaskMan->SetRoot(pRoot.Get());
  }
  ~Trees() {
    pTaskMan->LockTaskTree(false);
    TaskMan::RemoveAllChildren(pRoot.Get());
    pTaskMan->RemoveRoot();
    TaskObject::SetCreationEnabled(true);
  }
  // LogicalUpdate is given the accumulated time, not the step; the first tick passes one
  // kLogicStep, the second two.
  void Tick() {
    fTime += TaskMan::kLogicStep;
    pTaskMan->LogicalUpdate(fTime);
  }
};

// One whole match: round built, turns until the round clock runs out, the
// match wound up. Counts simulated seconds.
void BM_HeadlessMatchTwoTeams(benchmark::State& state) {
  Setup();
  uint64_t uTicks = 0;
  for (auto _ : state) {
    // The specification, the tree and its teardown are all inside the timed loop and count towards
    // a match's time. At the end of the body pMatch and pEnder let go first, then the Trees
    // destructor empties the root.
    BuildSpec(2);
    Trees trees;
    QebPtr<BaseMatchEnder> pEnder = new BaseMatchEnder;
    QebPtr<BaseMatchLogic> pMatch = new BaseMatchLogic;
    trees.pRoot->AddChild(pEnder.Get());
    trees.pRoot->AddChild(pMatch.Get());
    pMatch->Init(pEnder.Get());
    bool bOpened = false;
    // The cap is 36000 ticks, ten simulated minutes at 60 ticks a second, against a round clock of
    // two.
    for (int i = 0; i < 60 * 60 * 10 && !pMatch->IsSignalled(BaseFlowLogic::kSignal_Dead); ++i) {
      // Open is called once, before the tick that follows the Init signal; bOpened keeps later
      // passes from calling it again while the signal stands.
      if (!bOpened && pMatch->IsSignalled(BaseFlowLogic::kSignal_Init)) {
        pMatch->Open();
        bOpened = true;
      }
      trees.Tick();
      ++uTicks;
    }
  }
  // Ticks are summed over all iterations, so 7200 ticks are 120 simulated seconds, and kIsRate
  // divides them by the measured time.
  state.counters["sim_seconds_per_second"] =
      benchmark::Counter(static_cast<double>(uTicks) / 60.0, benchmark::Counter::kIsRate);
  state.counters["ticks_per_match"] = static_cast<double>(uTicks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessMatchTwoTeams)->Unit(benchmark::kMillisecond);

// One logic tick of a round in play with 5000 further entities in the tree.
void BM_RoundTreeWalk5000(benchmark::State& state) {
  Setup();
  // Sixty minutes are 216000 ticks at 60 a second, which leaves the timed loop room to stay within
  // the round.
  BuildSpec(60);
  Trees trees;
  for (int i = 0; i < 5000; ++i) {
    QebPtr<BaseEntity> p = new BaseEntity;
    trees.pRoot->AddChild(p.Get());
  }
  // No match logic is made here, so the two peeps are entered by hand, peep 0 for team 0 and peep
  // 1 for team 1, before the round starts.
  for (uint32_t t = 0; t < 2; ++t) {
    UserMan::GetInstance()->SetPeep(t, true, Sibling());
    UserMan::GetInstance()->SetTeamPeep(t, t);
  }
  QebPtr<BaseRoundEnder> pEnder = new BaseRoundEnder;
  QebPtr<BaseRoundLogic> pRound = new BaseRoundLogic;
  trees.pRoot->AddChild(pEnder.Get());
  trees.pRoot->AddChild(pRound.Get());
  pRound->Init(pEnder.Get());
  // The round gets up to 20 ticks to signal Init. After Open another 60 ticks, one simulated
  // second, pass untimed, so the opening itself is not measured.
  for (int i = 0; i < 20 && !pRound->IsSignalled(BaseFlowLogic::kSignal_Init); ++i) trees.Tick();
  pRound->Open();
  for (int i = 0; i < 60; ++i) trees.Tick();
  for (auto _ : state) trees.Tick();
  // This is the count of the last tick alone, not a sum over the iterations.
  state.counters["objects_walked"] = trees.pTaskMan->GetLogicalUpdatesThisTick();
}
BENCHMARK(BM_RoundTreeWalk5000)->Unit(benchmark::kMicrosecond);

}  // namespace
