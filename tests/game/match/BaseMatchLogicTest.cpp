// A whole headless match driven through TaskMan ticks, the match logic's
// hand-over of rounds, and the determinism of the logical state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "MatchFlowTestSupport.h"
#include "game/app/GameJobPool.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/match/BaseMatchEnder.h"
#include "game/match/BaseMatchLogic.h"
#include "game/match/BaseMatchStats.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetSetup.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace matchflow_test;

TEST(BaseMatchLogicTest, HeadlessMatchPlaysTurnsUntilTheRoundTimesOutAndTheMatchEnds) {
  QebAssertCapture asserts;
  FlowRecorder recorder;
  SpecOptions o;
  BuildMatchSpec(o);
  FlowHarness harness;
  const MatchRun run = RunMatch(harness, 60 * 60 * 4, false);
  std::string strLog;
  for (const std::string& line : FlowRecorder::Lines()) strLog += line + "\n";
  ASSERT_TRUE(run.bDead) << "the match did not end in " << run.uTicks << " ticks\n" << strLog;
  // Turns passed between the two teams.
  uint32_t uTurns[2] = {0, 0};
  for (const std::string& line : FlowRecorder::Lines()) {
    if (line.find("TurnLogic: turn") == std::string::npos) continue;
    if (line.find("team 0") != std::string::npos) ++uTurns[0];
    if (line.find("team 1") != std::string::npos) ++uTurns[1];
  }
  EXPECT_GT(uTurns[0], 5u) << strLog;
  EXPECT_GE(uTurns[0], uTurns[1]);
  EXPECT_LE(uTurns[0] - uTurns[1], 1u);
  // Both human teams timed out: nobody has units, so nobody won.
  EXPECT_EQ(run.iWinner, -1);
  EXPECT_TRUE(recorder.HasLine("BaseRoundLogic: round running"));
  EXPECT_TRUE(recorder.HasLine("BaseMatchLogic: match over after 1 round(s)"));
  EXPECT_FALSE(MatchSpec::IsAlive());  // the match closes its match set-up
  // First round: the match logic's signal runs 2, 3, 4, 5, then 6 and 7.
  std::vector<int32_t> changes;
  for (int32_t s : run.signals)
    if (changes.empty() || changes.back() != s) changes.push_back(s);
  EXPECT_EQ(changes, (std::vector<int32_t>{2, 3, 4, 5, 6, 7}));
}

TEST(BaseMatchLogicTest, RoundManagersAreBuiltInTheirFixedOrder) {
  QebAssertCapture asserts;
  FlowRecorder recorder;
  SpecOptions o;
  BuildMatchSpec(o);
  FlowHarness harness;
  QebPtr<BaseRoundEnder> pEnder = new BaseRoundEnder;
  QebPtr<BaseRoundLogic> pRound = new BaseRoundLogic;
  harness.GetRoot()->AddChild(pEnder.Get());
  harness.GetRoot()->AddChild(pRound.Get());
  pRound->Init(pEnder.Get());
  harness.Tick(6);
  std::vector<std::string> names;
  for (const auto& step : pRound->GetBuildSteps()) names.push_back(step.m_Name);
  const std::vector<std::string> expected = {
      "UISettings", "BaseRoundStats", "ActivityMan", "TurnEnder", "TurnLogic", "TeamLogic", "CameraMan",
      "PhysicsMan", "NinjaRopeGraphicsMan", "LegacyRagnavor", "GibletMan", "LandscapeMan", "ExplosionMan",
      "GadgetMan", "VehicleMan", "ZarnHUDMan", "ZarnMan", "CommentaryMan", "ZarnSpeechMan", "CraftingMan",
      "PayloadMan", "BuildingMan", "CrateMan", "LandscapeObjectMan", "WaterMan", "BaseZarnPlacerLogic",
      "EffectsMan", "StatsMan", "BackgroundMan"};
  EXPECT_EQ(names, expected);
  // The ones this build has are children in that order; the others said so.
  std::vector<std::string> children;
  for (TaskObject* p = pRound->GetFirstChild(); p != nullptr; p = p->GetNextSibling())
    children.push_back(p->GetClass()->GetClassInfo()->pszName);
  EXPECT_EQ(children, (std::vector<std::string>{"UISettings", "BaseRoundStats", "ActivityMan", "BaseTurnEnder",
                                                "TurnLogic", "TeamLogic", "CameraMan", "PhysicsMan",
                                                "NinjaRopeGraphicsMan", "LegacyRagnavor", "GibletMan", "LandscapeMan", "ExplosionMan", "GadgetMan",
                                                "VehicleMan", "ZarnHUDMan",
                                                "ZarnMan", "CommentaryMan", "ZarnSpeechMan", "CraftingMan",
                                                "PayloadMan", "BuildingMan", "CrateMan", "LandscapeObjectMan", "WaterMan",
                                                "BaseZarnPlacerLogic",
                                                "StatsMan", "BackgroundMan", "EffectsMan"}));
  EXPECT_TRUE(recorder.HasLine("CameraMan") || recorder.HasLine("{B3D27EF6-27FA-43D6-894F-59AE496D3046}"));
  EXPECT_TRUE(pRound->IsSignalled(BaseFlowLogic::kSignal_Init));
  TaskMan::RemoveAllChildren(harness.GetRoot());
}

// The round logic here is the brief logic: rounds open and close without
// play, so the test decides each round's end on the round ender.
TEST(BaseMatchLogicTest, LaterRoundsAreOpenedByTheMatchLogicAndTheGameFlowOpensItOnce) {
  QebAssertCapture asserts;
  SpecOptions o;
  o.bRoundIsBrief = true;
  o.uRoundsToWin = 1;  // nobody ever wins a round: the match ender stays undecided
  BuildMatchSpec(o);
  FlowHarness harness;
  QebPtr<BaseMatchEnder> pEnder = new BaseMatchEnder;
  QebPtr<BaseMatchLogic> pMatch = new BaseMatchLogic;
  harness.GetRoot()->AddChild(pEnder.Get());
  harness.GetRoot()->AddChild(pMatch.Get());
  pMatch->Init(pEnder.Get());
  std::vector<int32_t> changes;
  uint32_t uOpens = 0;
  for (int i = 0; i < 400 && !pMatch->IsSignalled(BaseFlowLogic::kSignal_Dead); ++i) {
    if (pMatch->IsSignalled(BaseFlowLogic::kSignal_Init) && uOpens == 0) {
      pMatch->Open();
      ++uOpens;
    }
    // Round 1 and 2 end undecided (another round); round 3 ends for good.
    if (BaseFlowEnder* pRoundEnder = pMatch->GetRoundEnder(); pRoundEnder != nullptr &&
        pMatch->GetRoundLogic()->IsSignalled(BaseFlowLogic::kSignal_Opened))
      pRoundEnder->Signal(pMatch->GetRoundsStarted() < 3 ? BaseFlowEnder::kEnd_Undecided : BaseFlowEnder::kEnd_Final);
    harness.Tick();
    if (changes.empty() || changes.back() != pMatch->GetSignal()) changes.push_back(pMatch->GetSignal());
  }
  EXPECT_EQ(pMatch->GetRoundsStarted(), 3);
  EXPECT_TRUE(pMatch->IsSignalled(BaseFlowLogic::kSignal_Dead));
  EXPECT_EQ(changes, (std::vector<int32_t>{2, 3, 4, 5, 3, 5, 3, 5, 6, 7}));
  EXPECT_FALSE(pMatch->HasChildFlow());
  TaskMan::RemoveAllChildren(harness.GetRoot());
}

TEST(BaseMatchLogicTest, RoundEnderDecidesWhetherAnotherRoundIsPlayed) {
  struct Case {
    int32_t iRoundEnd;
    uint32_t uRoundsToWin;
    uint32_t uTeams;
    int32_t iExpectedRounds;  // rounds started before the match ends (cap 2)
  };
  // RoundsToWin 0 with two alliances: the match ender is undecided (1),
  // which ends the match unless the round ender asked for another round.
  const Case kCases[] = {
      {BaseFlowEnder::kEnd_Ended, 0, 2, 1},
      {BaseFlowEnder::kEnd_Undecided, 0, 2, 2},
      {BaseFlowEnder::kEnd_Final, 1, 2, 1},
      {BaseFlowEnder::kEnd_Ended, 1, 2, 2},  // nobody qualifies: play on
  };
  for (const Case& c : kCases) {
    QebAssertCapture asserts;
    SpecOptions o;
    o.bRoundIsBrief = true;
    o.uRoundsToWin = c.uRoundsToWin;
    o.uTeams = c.uTeams;
    BuildMatchSpec(o);
    FlowHarness harness;
    QebPtr<BaseMatchEnder> pEnder = new BaseMatchEnder;
    QebPtr<BaseMatchLogic> pMatch = new BaseMatchLogic;
    harness.GetRoot()->AddChild(pEnder.Get());
    harness.GetRoot()->AddChild(pMatch.Get());
    pMatch->Init(pEnder.Get());
    for (int i = 0; i < 200 && !pMatch->IsSignalled(BaseFlowLogic::kSignal_Dead) && pMatch->GetRoundsStarted() <= 2;
         ++i) {
      if (pMatch->IsSignalled(BaseFlowLogic::kSignal_Init) && i < 10) pMatch->Open();
      if (BaseFlowEnder* pRoundEnder = pMatch->GetRoundEnder();
          pRoundEnder != nullptr && pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_None) &&
          pMatch->GetRoundLogic()->IsSignalled(BaseFlowLogic::kSignal_Opened))
        pRoundEnder->Signal(c.iRoundEnd);
      harness.Tick();
    }
    EXPECT_EQ(std::min(pMatch->GetRoundsStarted(), 2), c.iExpectedRounds)
        << "round end " << c.iRoundEnd << " rounds to win " << c.uRoundsToWin;
    if (c.uRoundsToWin == 0) {
      EXPECT_TRUE(pEnder->IsSignalled(BaseFlowEnder::kEnd_Undecided));
    }
    TaskMan::RemoveAllChildren(harness.GetRoot());
  }
}

// A match logic and its ender under the harness's root, ticked until its
// first round has started.
struct StartedMatch {
  QebPtr<BaseMatchEnder> pEnder;
  QebPtr<BaseMatchLogic> pMatch;
};

StartedMatch StartAMatch(FlowHarness& harness) {
  StartedMatch m{new BaseMatchEnder, new BaseMatchLogic};
  harness.GetRoot()->AddChild(m.pEnder.Get());
  harness.GetRoot()->AddChild(m.pMatch.Get());
  m.pMatch->Init(m.pEnder.Get());
  harness.Tick(4);
  return m;
}

TEST(BaseMatchLogicTest, EveryTeamGetsOneUserAndTheMatchGivesThemBack) {
  QebAssertCapture asserts;
  SpecOptions o;
  o.uTeams = 4;
  o.bRoundIsBrief = true;
  BuildMatchSpec(o);
  FlowHarness harness;
  UserMan* pUsers = UserMan::GetInstance();
  pUsers->SetPeep(0, true, Sibling());
  pUsers->SetPeep(1, true, Sibling());
  const StartedMatch started = StartAMatch(harness);
  BaseMatchLogic* pMatch = started.pMatch.Get();
  EXPECT_EQ(pUsers->GetTeamPeep(0), 0u);
  EXPECT_EQ(pUsers->GetTeamPeep(1), 1u);
  const uint32_t uGuest2 = pUsers->GetTeamPeep(2), uGuest3 = pUsers->GetTeamPeep(3);
  EXPECT_TRUE(pUsers->IsPeepActive(uGuest2));
  EXPECT_TRUE(pUsers->IsPeepActive(uGuest3));
  EXPECT_NE(uGuest2, uGuest3);
  pMatch->Open();
  for (int i = 0; i < 100 && !pMatch->IsSignalled(BaseFlowLogic::kSignal_Dead); ++i) {
    if (BaseFlowEnder* pRoundEnder = pMatch->GetRoundEnder(); pRoundEnder != nullptr)
      pRoundEnder->Signal(BaseFlowEnder::kEnd_Final);
    harness.Tick();
  }
  ASSERT_TRUE(pMatch->IsSignalled(BaseFlowLogic::kSignal_Dead));
  for (uint32_t t = 0; t < 4; ++t) EXPECT_EQ(pUsers->GetTeamPeep(t), UserMan::kNoPeep);
  EXPECT_TRUE(pUsers->IsPeepActive(0));
  EXPECT_FALSE(pUsers->IsPeepActive(uGuest2));
  EXPECT_FALSE(pUsers->IsPeepActive(uGuest3));
  TaskMan::RemoveAllChildren(harness.GetRoot());
}

// The local lobby seats its players on its own teams (seat i, team i) and
// on leaving lets the first seat's (the primary user's) go; a level that
// keeps its own match set-up may open with the computer's team. The
// lobby's people take the match's people's teams in seat order and its
// computer seats the computer's teams; a seat left over plays none. The
// lobby's own match gives every seat its own team.
TEST(BaseMatchLogicTest, TheLobbysPeopleTakeTheMatchsPeoplesTeamsWhateverTheirOrder) {
  struct Case {
    const char* pszWhat;
    std::vector<bool> computerTeams;
    std::vector<bool> computerSeats;
    std::vector<int32_t> teamOfSeat;  // -1: the seat plays no team
  };
  const Case cases[] = {
      {"two people, the level opening with the computer's team", {true, false}, {false, false}, {1, 0}},
      {"a person and a computer seat, the level opening with the computer's", {true, false}, {false, true}, {1, 0}},
      {"the lobby's own match", {false, true, false}, {false, true, false}, {0, 1, 2}},
      {"a level of computer teams only", {true, true}, {false, false}, {0, 1}},
      {"a level of the person's team first", {false, true}, {false, false}, {0, 1}},
      {"more seats than the level's teams", {true, false}, {false, false, true}, {1, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    QebAssertCapture asserts;
    SpecOptions o;
    o.uTeams = static_cast<uint32_t>(c.computerTeams.size());
    o.aiTeams = c.computerTeams;
    o.bRoundIsBrief = true;
    BuildMatchSpec(o);
    FlowHarness harness;
    NetSetup* pLobby = NetSetup::Create();
    pLobby->SetLobbyType(NetSetup::kLobbyType_Local);
    NUI_Cache* pCache = NUI_Cache::Create();
    UserMan* pUsers = UserMan::GetInstance();
    for (uint32_t uSeat = 0; uSeat < c.computerSeats.size(); ++uSeat) {
      ASSERT_EQ(c.computerSeats[uSeat] ? pLobby->AddLocalCpuPlayer() : pLobby->AddLocalPlayer(""),
                static_cast<int32_t>(uSeat));
      pUsers->SetPeep(uSeat, true, Sibling());
      pCache->SetLobbyPeep(uSeat, static_cast<int32_t>(uSeat));
      UserMan::SetPeepTeam(uSeat, uSeat == 0 ? -1 : static_cast<int32_t>(uSeat));
    }
    const StartedMatch started = StartAMatch(harness);
    ASSERT_GE(started.pMatch->GetRoundsStarted(), 1);
    for (uint32_t uSeat = 0; uSeat < c.teamOfSeat.size(); ++uSeat) {
      EXPECT_EQ(UserMan::GetPeepTeam(uSeat), c.teamOfSeat[uSeat]) << "seat " << uSeat;
      if (c.teamOfSeat[uSeat] >= 0) {
        EXPECT_EQ(pUsers->GetTeamPeep(static_cast<uint32_t>(c.teamOfSeat[uSeat])), uSeat) << "seat " << uSeat;
      }
    }
    TaskMan::RemoveAllChildren(harness.GetRoot());
    NetSetup::Destroy();
    NUI_Cache::Destroy();
    pUsers->Clear();
  }
}

// The same match three times: bare, with a graphical update between every
// two ticks, and with those updates timed by the level profiler as the game's
// task manager does. Neither drawing nor profiling reaches the logical
// state: all three agree tick by tick.
TEST(BaseMatchLogicTest, ThreeRunsOfOneMatchBareDrawnAndProfiledGiveTheSameChecksumsTickByTick) {
  QebAssertCapture asserts;
  SpecOptions o;
  o.uTeams = 3;
  o.alliances = {0, 1, 1};
  o.aiTeams = {false, true, true};
  o.uRoundTimeMins = 1;
  MatchRun runs[3];
  int32_t iActiveTicks = 0;
  for (int iRun = 0; iRun < 3; ++iRun) {
    std::unique_ptr<ScopedProfiler> pProfiler;
    if (iRun == 2) pProfiler = std::make_unique<ScopedProfiler>();
    BuildMatchSpec(o);
    FlowHarness harness;
    float fTime = 0.0f;
    std::function<void(uint32_t)> draw;
    if (iRun > 0)
      draw = [&](uint32_t) {
        harness.GetTaskMan()->GraphicalUpdate(fTime += TaskMan::kLogicStep);
        if (pProfiler && (*pProfiler)->IsActive()) ++iActiveTicks;
      };
    runs[iRun] = RunMatch(harness, 60 * 60 * 4, true, draw);
  }
  ASSERT_TRUE(runs[0].bDead);
  EXPECT_GT(iActiveTicks, 0);  // the profiler did time the match
  for (int iRun = 1; iRun < 3; ++iRun) {
    ASSERT_EQ(runs[0].checksums.size(), runs[iRun].checksums.size()) << "run " << iRun;
    for (size_t i = 0; i < runs[0].checksums.size(); ++i)
      ASSERT_EQ(runs[0].checksums[i], runs[iRun].checksums[i]) << "run " << iRun << " tick " << i;
  }
  // The human team timed out; the computer alliance survived and won.
  EXPECT_EQ(runs[0].iWinner, 1);
  // A different seed gives a different match (the wind is drawn from it):
  // its first ten seconds already part from the first seed's.
  o.uSeed = 99;
  BuildMatchSpec(o);
  FlowHarness harness;
  constexpr uint32_t kOtherTicks = 600;
  const MatchRun other = RunMatch(harness, kOtherTicks, true);
  ASSERT_EQ(other.checksums.size(), kOtherTicks);
  ASSERT_GT(runs[0].checksums.size(), kOtherTicks);
  EXPECT_FALSE(std::equal(other.checksums.begin(), other.checksums.end(), runs[0].checksums.begin()));
}

// Creatures take damage at fixed ticks, as gadgets would; deaths advance on
// the game's job pool. One worker and four give the same state every tick.
TEST(BaseMatchLogicTest, OneAndManyJobThreadsGiveTheSameChecksums) {
  QebAssertCapture asserts;
  SpecOptions o;
  o.uZarnsPerTeam = 4;
  auto hits = [](uint32_t uTick) {
    ZarnMan* pZarns = ZarnMan::GetInstance();
    if (pZarns == nullptr || uTick % 97 != 0 || pZarns->GetNumZarns() == 0) return;
    pZarns->AddPendingDamage(static_cast<int32_t>((uTick / 97) % static_cast<uint32_t>(pZarns->GetNumZarns())), 45);
  };
  const std::vector<MatchRun> runs = RunMatchOnWorkers(o, {1, 4}, hits);
  ASSERT_TRUE(runs[0].bDead);
  EXPECT_GT(runs[0].uDeaths, 1u);  // deaths were played on the pool
  ASSERT_EQ(runs[0].checksums.size(), runs[1].checksums.size());
  for (size_t i = 0; i < runs[0].checksums.size(); ++i)
    ASSERT_EQ(runs[0].checksums[i], runs[1].checksums[i]) << "tick " << i;
  // The same match without the pool (deaths advanced inline) reaches the
  // same end of match (its last tick's checksum is all it is compared by).
  BuildMatchSpec(o);
  FlowHarness harness;
  const MatchRun inlineRun = RunMatch(harness, 60 * 60 * 4, false, hits, true);
  EXPECT_EQ(inlineRun.uTicks, runs[0].uTicks);
  EXPECT_EQ(inlineRun.uLastChecksum, runs[0].checksums.back());
}

}  // namespace
