// Targets: the team editor's saved-team list filled with 20 teams <= 20 us;
// a reward list of a category of 200 rewards <= 50 us.
#include <benchmark/benchmark.h>

#include <string>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeam.h"
#include "game/input/UserTeamMan.h"
#include "game/progression/RewardsMan.h"
#include "game/uicallbacks/nds_rewards.h"
#include "game/uicallbacks/nds_user_team.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// The list is asked for with a primary player present and a team under edit, so both are set up
// before the timing, along with the twenty teams.
void BM_SavedTeamListOfTwentyTeams(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  QebAssertCapture asserts;
  UserMan::GetInstance()->Clear();
  // Slot 0 is filled before it is named as the primary one; the teardown goes the other way, first
  // unsetting the primary and then clearing the slots.
  UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(0x169), 0));
  UserMan::SetPrimaryPeep(0);
  NUI_Cache::Create();
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  pTeams->Clear();
  // The names run from "Team 0" to "Team 19", so index 19 below is the last team added.
  for (int i = 0; i < 20; ++i) {
    UserTeam team(0);
    team.SetTeamName(("Team " + std::to_string(i)).c_str());
    pTeams->AddTeam(team);
  }
  // The edited team is the last: the current entry is looked up through
  // the whole list.
  NUI_Cache::GetInstance()->SetEditTeam(pTeams->GetTeamCopy(19));
  for (auto _ : state) {
    // The store and the query are made anew in each iteration, so the time includes making and
    // destroying them and no fill profits from rows kept by the one before.
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    benchmark::DoNotOptimize(NDSInterface_user_team::NDSPRIMER_SavedTeamList(&query));
  }
  pTeams->Clear();
  NUI_Cache::Destroy();
  UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
  UserMan::GetInstance()->Clear();
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_SavedTeamListOfTwentyTeams)->Unit(benchmark::kMicrosecond);

// Every reward is of the type the hat primer lists, so none of the 200 can be passed over for
// belonging to another category. Entry 3, for example, is Hat3 with the Asset "Hat3".
void BM_RewardListOfTwoHundredHats(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  QebAssertCapture asserts;
  std::string text = "Root = { Rewards = { ";
  for (int i = 0; i < 200; ++i)
    text += "Hat" + std::to_string(i) + " = { Type = \"Hat\"; Asset = \"Hat" + std::to_string(i) + "\"; } ";
  text += "} }";
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("rewards", text.data(), text.data() + text.size());
  QebPtr<RewardsMan> pRewards = new RewardsMan;
  // Emptied before loading, so the list is filled from this text's rewards alone.
  pRewards->ClearRewards();
  pRewards->LoadRewardsFrom(pTree.Get());
  for (auto _ : state) {
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    benchmark::DoNotOptimize(NDSInterface_rewards::NDSPRIMER_HatRewardList(&query));
  }
  // These pointers would otherwise live until the function returns, after ShutdownSystem; they are
  // released by hand so that the tree goes while its system is still up.
  pRewards = nullptr;
  pTree = nullptr;
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_RewardListOfTwoHundredHats)->Unit(benchmark::kMicrosecond);

}  // namespace
