// The creature speech manager's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

class ZarnSpeechManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    for (uint32_t t = 0; t < 2; ++t) {
      MatchSpec::SetTeamZarnCount(t, 2);
      for (uint32_t u = 0; u < 2; ++u) MatchSpec::SetZarnHealth(t, u, 100);
    }
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pStats = new BaseTurnStats;
    m_pZarns = new ZarnMan;
    m_pZarns->Initialize();
    m_pSpeech = new ZarnSpeechMan;
    m_pSpeech->Initialize();
  }
  void TearDown() override {
    m_pSpeech = nullptr;
    m_pZarns = nullptr;
    m_pStats = nullptr;
    MatchSpec::Kill();
  }
  std::vector<std::string> Take() {
    std::vector<std::string> lines;
    ZarnSpeechMan::Line line;
    while (m_pSpeech->TakeLine(line)) lines.push_back(std::to_string(line.m_Zarn) + ":" + line.m_Kind);
    return lines;
  }
  QebAssertCapture m_Asserts;
  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<ZarnMan> m_pZarns;
  QebPtr<ZarnSpeechMan> m_pSpeech;
};

TEST_F(ZarnSpeechManTest, TheCurrentCreatureSaysItsLinesInOrder) {
  m_pStats->SetCurrentZarnIndex(2);
  m_pSpeech->OnTurnStart();
  m_pSpeech->Say("ShortOnTime");
  m_pSpeech->Say("FiveSecondsLeft");
  EXPECT_EQ(m_pSpeech->GetLinesThisTurn(), 2u);
  EXPECT_EQ(Take(), (std::vector<std::string>{"2:ShortOnTime", "2:FiveSecondsLeft"}));
  m_pSpeech->OnTurnStart();
  EXPECT_EQ(m_pSpeech->GetLinesThisTurn(), 0u);
  // In an AI simulation nothing is said.
  m_pSpeech->SetSimulationID(4);
  m_pSpeech->Say("NoAction");
  EXPECT_TRUE(Take().empty());
}

TEST_F(ZarnSpeechManTest, DamageReactionsFollowTheAppliedDamage) {
  m_pZarns->AddPendingDamage(1, 30);
  m_pZarns->AddPendingDamage(3, 150);
  m_pSpeech->OnDamageApplied();  // not applied yet: nothing to react to
  EXPECT_TRUE(Take().empty());
  m_pZarns->ApplyAllPendingDamage();
  m_pSpeech->OnDamageApplied();
  EXPECT_EQ(Take(), (std::vector<std::string>{"1:Damaged", "3:Dying"}));
  m_pSpeech->OnDamageApplied();  // each loss is reacted to once
  EXPECT_TRUE(Take().empty());
}

TEST_F(ZarnSpeechManTest, TheQueueKeepsTheMostRecentLines) {
  m_pStats->SetCurrentZarnIndex(0);
  for (uint32_t i = 0; i < ZarnSpeechMan::kMaxQueued + 3; ++i) m_pSpeech->Say(i < 3 ? "Old" : "New");
  EXPECT_EQ(m_pSpeech->GetQueuedCount(), ZarnSpeechMan::kMaxQueued);
  for (const std::string& s : Take()) EXPECT_EQ(s, "0:New");
  // A creature out of play says nothing.
  m_pZarns->AddPendingDamage(0, 500);
  m_pZarns->ApplyAllPendingDamage();
  m_pZarns->ScheduleZarnDeath(0);
  for (int32_t i = 0; i <= ZarnMan::kDeathTicks; ++i) m_pZarns->LogicUpdate(0.0f);
  ASSERT_FALSE(m_pZarns->IsInPlay(0));
  m_pSpeech->Say("ShortOnTime");
  EXPECT_EQ(m_pSpeech->GetQueuedCount(), 0u);
}

}  // namespace
