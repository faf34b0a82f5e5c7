// The AI manager's CPU characters, team questions and its thinking tick.
#include <gtest/gtest.h>

#include <vector>

#include "game/ai/AIMan.h"
#include "game/app/InGameTime.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Teams by AICharacter text ("" for a human team) and alliance.
struct TeamSpec {
  const char* pszCharacter;
  uint32_t uAlliance;
};

// Writes a whole match setup from the list: one creature a team, its character text, then the
// alliances. Team t takes entry t of the list, so the order given here is the team index the tests
// use later.
void BuildSpec(const std::vector<TeamSpec>& teams, bool bGangUp) {
  matchspec_test::OpenRepairedForEdit();
  const uint32_t n = static_cast<uint32_t>(teams.size());
  MatchSpec::SetNumTeams(n);
  uint32_t uAlliances = 0;
  for (uint32_t t = 0; t < n; ++t) {
    MatchSpec::SetTeamZarnCount(t, 1);
    MatchSpec::SetTeamAICharacter(t, teams[t].pszCharacter);
    // Alliance numbers start at 0, so the count is the highest one plus 1: alliances 0, 1, 2, 0
    // give 3.
    if (teams[t].uAlliance + 1 > uAlliances) uAlliances = teams[t].uAlliance + 1;
  }
  MatchSpec::SetNumAlliances(uAlliances);
  for (uint32_t a = 0; a < uAlliances; ++a) {
    // Two passes for each alliance: the first counts its teams, the second restarts k as the slot
    // number. With alliances 0, 1, 2, 0, alliance 0 gets size 2, with team 0 in slot 0 and team 3
    // in slot 1.
    uint32_t k = 0;
    for (uint32_t t = 0; t < n; ++t)
      if (teams[t].uAlliance == a) ++k;
    MatchSpec::SetNumAllianceTeams(a, k);
    k = 0;
    for (uint32_t t = 0; t < n; ++t)
      if (teams[t].uAlliance == a) MatchSpec::SetAllianceTeam(a, k++, t);
  }
  MatchSpec::SetAIGangUpMode(bGangUp);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
}

class AIManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test in the same process, so the class is registered only when it is
    // not there yet.
    if (Qebmo::GetInstance()->FindClass(CLSID_AIMan) == nullptr) Qebmo::GetInstance()->RegisterClass(&AIMan::c_class);
    m_pStats = new BaseTurnStats;
  }
  void TearDown() override {
    // Also runs when a test made no manager or has already destroyed it, so Destroy must accept
    // having no instance.
    AIMan::Destroy();
    m_pStats = nullptr;
    MatchSpec::Kill();
  }
  QebAssertCapture m_Asserts;
  QebPtr<BaseTurnStats> m_pStats;
};

TEST_F(AIManTest, CharactersAreNamedExactly) {
  // Team 1 differs from team 0's name only in its first letter's case, which is enough to miss the
  // match and fall back to id 2 with a report.
  BuildSpec({{"Zizodar", 0}, {"zizodar", 1}, {"", 2}, {"Dadedize", 3}}, false);
  AIMan* pAI = AIMan::Create();
  ASSERT_NE(pAI, nullptr);
  EXPECT_EQ(AIMan::GetInstance(), pAI);
  EXPECT_EQ(AIMan::Create(), pAI);  // one at a time
  struct Case {
    uint32_t uTeam;
    int32_t iId;
    const char* pszAssert;  // nullptr: none
  };
  const Case kCases[] = {
      {0, 4, nullptr},
      {1, 2, "Unidentified AI character ID"},
      {2, 5, "GetCPUCharacterId called for non-AI team"},
      {3, 0, nullptr},
  };
  for (const Case& c : kCases) {
    // Cleared for each team so that an earlier team's report cannot count for this one.
    m_Asserts.Clear();
    m_pStats->SetCurrentTeamIndex(c.uTeam);
    EXPECT_EQ(pAI->GetCPUCharacterId(), c.iId) << c.uTeam;
    if (c.pszAssert != nullptr)
      EXPECT_TRUE(m_Asserts.HasExpression(c.pszAssert)) << c.uTeam;
    else
      EXPECT_EQ(m_Asserts.Count(), 0u) << c.uTeam;
  }
  // The answer is kept per team: asking again reports nothing.
  m_Asserts.Clear();
  // Team 1 is asked because its first lookup did report: silence now shows the stored answer was
  // used.
  m_pStats->SetCurrentTeamIndex(1);
  EXPECT_EQ(pAI->GetCPUCharacterId(), 2);
  EXPECT_EQ(m_Asserts.Count(), 0u);
  AIMan::Destroy();
  EXPECT_EQ(AIMan::GetInstance(), nullptr);
}

TEST_F(AIManTest, ComputerTeamsThatGangUpAreNotEachOthersEnemies) {
  BuildSpec({{"", 0}, {"Tapezarn", 1}, {"Flatzarn", 2}, {"", 0}}, true);
  QebPtr<BaseRoundStats> pRound = new BaseRoundStats;
  const int32_t kHealth[] = {100, 40, 70, 25};
  for (int32_t t = 0; t < 4; ++t) pRound->SetTeamHealth(t, kHealth[t]);
  EXPECT_FALSE(AIMan::AreEnemies(1, 2));
  EXPECT_TRUE(AIMan::AreEnemies(0, 1));
  EXPECT_FALSE(AIMan::AreEnemies(0, 3));  // one alliance
  EXPECT_FLOAT_EQ(AIMan::GetEnemyTeamsHealth(1), 125.0f);  // the humans only
  // 40 + 70 from the two computer teams; team 3's 25 is left out as an ally's.
  EXPECT_FLOAT_EQ(AIMan::GetEnemyTeamsHealth(0), 110.0f);
  // Same teams and the same round health, with only the gang-up mode off, so the other computer
  // team now counts: 100 + 70 + 25 = 195.
  BuildSpec({{"", 0}, {"Tapezarn", 1}, {"Flatzarn", 2}, {"", 0}}, false);
  EXPECT_TRUE(AIMan::AreEnemies(1, 2));
  EXPECT_FLOAT_EQ(AIMan::GetEnemyTeamsHealth(1), 195.0f);
  // Index 7 is beyond the four teams and is nobody's enemy.
  EXPECT_FALSE(AIMan::AreEnemies(0, 7));
}

TEST_F(AIManTest, APausedGameNeitherThinksNorCountsWork) {
  BuildSpec({{"Earthzarn", 0}, {"", 1}}, false);
  AIMan* pAI = AIMan::Create();
  ASSERT_NE(pAI, nullptr);
  m_pStats->SetCurrentTeamIndex(0);
  pAI->StartTurn();
  // Taken after StartTurn has laid out the plan, so the paused update can be compared with it.
  const int32_t iCount = pAI->GetProcessor().GetStack().Count();
  InGameTime::Pause();
  pAI->LogicalUpdate(0.0f);
  InGameTime::Unpause();
  EXPECT_EQ(pAI->GetProcessor().GetStack().Count(), iCount);
  EXPECT_EQ(pAI->GetWorkCount(), 0u);
  // The reset finds no creature to aim at (this round has none): no enemy
  // is left, so the plan ends and the turn runs out.
  pAI->LogicalUpdate(0.0f);
  // The work count reads 0 after both updates; the stack tells them apart, unchanged while paused
  // and emptied here.
  EXPECT_TRUE(pAI->GetProcessor().GetStack().IsEmpty());
  EXPECT_EQ(pAI->GetWorkCount(), 0u);  // zeroed after the update
}

}  // namespace
