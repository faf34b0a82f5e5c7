#include <gtest/gtest.h>

#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/saves/ProfileMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

TEST(ProfileManTest, KeepsNetworkAndLocalMatchEndsApart) {
  EXPECT_EQ(ProfileMan::GetInstance(), nullptr);
  QebPtr<ProfileMan> pProfile(new ProfileMan);
  EXPECT_EQ(ProfileMan::GetInstance(), pProfile.Get());
  EXPECT_EQ(pProfile->GetLastLocalOutcome(), ProfileMan::kNoOutcome);
  EXPECT_EQ(pProfile->GetLastNetworkOutcome(), ProfileMan::kNoOutcome);

  pProfile->OnLocalMatchEnd(3);
  pProfile->OnNetworkMatchEnd(2);
  pProfile->OnLocalMatchEnd(2);
  EXPECT_EQ(pProfile->GetLocalMatchEndCount(), 2u);
  EXPECT_EQ(pProfile->GetNetworkMatchEndCount(), 1u);
  EXPECT_EQ(pProfile->GetLastLocalOutcome(), 2);
  EXPECT_EQ(pProfile->GetLastNetworkOutcome(), 2);
  pProfile->OnNetworkMatchEnd(3);
  EXPECT_EQ(pProfile->GetLastNetworkOutcome(), 3);
  EXPECT_EQ(pProfile->GetLocalMatchEndCount(), 2u);

  pProfile = nullptr;
  EXPECT_EQ(ProfileMan::GetInstance(), nullptr);
}

TEST(ProfileManTest, ASecondManagerIsReportedAndTheFirstLeavesItAlone) {
  QebPtr<ProfileMan> pFirst(new ProfileMan);
  QebAssertCapture asserts;
  QebPtr<ProfileMan> pSecond(new ProfileMan);
  EXPECT_TRUE(asserts.HasExpression("c_pTheInstance == 0"));
  EXPECT_EQ(ProfileMan::GetInstance(), pSecond.Get());
  pFirst = nullptr;  // not the instance: leaves it in place
  EXPECT_EQ(ProfileMan::GetInstance(), pSecond.Get());
  pSecond = nullptr;
  EXPECT_EQ(ProfileMan::GetInstance(), nullptr);
}

}  // namespace

namespace {

// Kills and deaths reach the online counters only in an online session of
// a ranked or unranked match between platform users: a kill by the signed-in
// user's side of another side's creature, and any death of its own.
TEST(ProfileManKillsTest, OnlineKillsAndDeathsCountByLobbyOnlyBetweenPlatformUsers) {
  // Teams 0 (the signed-in user, gamer 70) and 1 (gamer 71), two creatures
  // each; team 2 is controlled by no platform user.
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(3);
  for (uint32_t t = 0; t < 3; ++t) MatchSpec::SetTeamZarnCount(t, 2);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  pTeams->Initialize();
  UserMan::GetInstance()->Clear();
  for (PeepIndex p = 0; p < 2; ++p) {
    UserMan::GetInstance()->SetPeep(p, true, Sibling(QebPlatform::Gamer::CreateLocal(70 + p), 0));
    UserMan::SetTeamPeep(p, p);
  }
  UserMan::GetInstance()->SetPrimaryPeep(0);
  const uint32_t uMine = static_cast<uint32_t>(pTeams->GetZarnIndex(0, 0));
  const uint32_t uMine2 = static_cast<uint32_t>(pTeams->GetZarnIndex(0, 1));
  const uint32_t uTheirs = static_cast<uint32_t>(pTeams->GetZarnIndex(1, 0));
  const uint32_t uNobodys = static_cast<uint32_t>(pTeams->GetZarnIndex(2, 0));
  QebPtr<ProfileMan> pProfile(new ProfileMan);
  NetSetup* pNet = NetSetup::Create();
  QebAssertCapture asserts;

  // No online session: counted as a report only.
  pNet->SetLobbyKind(1);
  pProfile->OnZarnKilled(uTheirs, uMine, 11);
  EXPECT_EQ(pProfile->GetZarnKilledCount(), 1u);
  EXPECT_EQ(pProfile->GetRankedKills(), 0u);

  NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
  ASSERT_TRUE(NetGame::IsConfabActive());
  struct Case {
    uint32_t uLobby, uVictim, uKiller;
    uint32_t uRankedKills, uRankedDeaths, uUnrankedKills, uUnrankedDeaths;
  };
  // Each row adds to the counts of the rows before it.
  const Case kCases[] = {
      {1, uTheirs, uMine, 1, 0, 0, 0},    // a ranked kill
      {2, uMine, uTheirs, 1, 1, 0, 0},    // a ranked death
      {2, uMine2, uMine, 1, 2, 0, 0},     // killing an own creature is a death, not a kill
      {4, uTheirs, uMine, 1, 2, 1, 0},    // match-making counts as unranked
      {3, uMine, uTheirs, 1, 2, 1, 1},    // an unranked death
      {3, uTheirs, uTheirs, 1, 2, 1, 1},  // none of the user's
      {1, uNobodys, uMine, 1, 2, 1, 1},   // a team of no platform user
  };
  for (const Case& c : kCases) {
    pNet->SetLobbyKind(c.uLobby);
    pProfile->OnZarnKilled(c.uVictim, c.uKiller, 11);
    EXPECT_EQ(pProfile->GetRankedKills(), c.uRankedKills) << c.uLobby << " " << c.uVictim << " " << c.uKiller;
    EXPECT_EQ(pProfile->GetRankedDeaths(), c.uRankedDeaths) << c.uLobby << " " << c.uVictim;
    EXPECT_EQ(pProfile->GetUnrankedKills(), c.uUnrankedKills) << c.uLobby << " " << c.uVictim;
    EXPECT_EQ(pProfile->GetUnrankedDeaths(), c.uUnrankedDeaths) << c.uLobby << " " << c.uVictim;
  }
  EXPECT_FALSE(asserts.HasExpression("false"));
  // A local lobby earns no online result: reported, nothing counted.
  pNet->SetLobbyKind(5);
  pProfile->OnZarnKilled(uTheirs, uMine, 11);
  EXPECT_TRUE(asserts.HasExpression("false"));
  EXPECT_EQ(pProfile->GetRankedKills() + pProfile->GetUnrankedKills(), 2u);
  EXPECT_EQ(pProfile->GetZarnKilledCount(), 9u);

  NetGame::Shutdown();
  NetSetup::Destroy();
  pProfile = nullptr;
  pTeams = nullptr;
  UserMan::GetInstance()->Clear();
  MatchSpec::Kill();
}

}  // namespace
