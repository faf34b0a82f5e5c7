#include <gtest/gtest.h>

#include "game/progression/TallyMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"

namespace {

bool g_bPlayingBack = false;
bool FakePlayback() { return g_bPlayingBack; }

// A tally manager with the playback test under the test's control.
class TallyManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_bPlayingBack = false;
    m_pfnPrevious = TallyMan::SetPlaybackQuery(&FakePlayback);
    m_pTally = new TallyMan;
    m_pTally->Initialize();
  }
  void TearDown() override {
    m_pTally = nullptr;
    TallyMan::SetPlaybackQuery(m_pfnPrevious);
  }

  QebPtr<TallyMan> m_pTally;
  TallyMan::PlaybackQuery m_pfnPrevious = nullptr;
};

TEST_F(TallyManTest, CreatedByClassIdItIsTheOneInstance) {
  m_pTally = nullptr;
  EXPECT_EQ(TallyMan::GetInstance(), nullptr);
  QebClassManager::RegisterClass(&TallyMan::c_class);
  QebClassManager::Start();
  IXUnknown* pObject = QebCreateObject(CLSID_TallyMan);
  ASSERT_NE(pObject, nullptr);
  QebPtr<TallyMan> pTally(static_cast<TallyMan*>(static_cast<IXSerializable*>(pObject)));
  EXPECT_EQ(TallyMan::GetInstance(), pTally.Get());
  {
    QebAssertCapture capture;
    QebPtr<TallyMan> pSecond(new TallyMan);
    EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
  }
  EXPECT_EQ(TallyMan::GetInstance(), pTally.Get());
  pTally = nullptr;
  EXPECT_EQ(TallyMan::GetInstance(), nullptr);
}

TEST_F(TallyManTest, CountsEachFamilyByKind) {
  TurnEventInfo turn;
  for (int32_t kind : {TurnEventInfo::kTurnStarted, TurnEventInfo::kTurnEnded, TurnEventInfo::kTurnStarted}) {
    turn.m_infoType = kind;
    turn.m_TurnNumber = 7;
    m_pTally->TallyTurnEvent(turn);
  }
  EXPECT_EQ(m_pTally->GetTurnEventCount(TurnEventInfo::kTurnStarted), 2u);
  EXPECT_EQ(m_pTally->GetTurnEventCount(TurnEventInfo::kTurnEnded), 1u);
  EXPECT_EQ(m_pTally->GetTurnEventCount(TurnEventInfo::kSuddenDeath), 0u);
  EXPECT_EQ(m_pTally->GetLastTurnNumber(), 7u);

  ZarnEventInfo zarn;
  zarn.m_infoType = ZarnEventInfo::kEnteredBuilding;
  m_pTally->TallyZarnEvent(zarn);
  zarn.m_infoType = ZarnEventInfo::kLeftBuilding;
  m_pTally->TallyZarnEvent(zarn);
  m_pTally->TallyZarnEvent(zarn);
  EXPECT_EQ(m_pTally->GetZarnEventCount(ZarnEventInfo::kEnteredBuilding), 1u);
  EXPECT_EQ(m_pTally->GetZarnEventCount(ZarnEventInfo::kLeftBuilding), 2u);
  EXPECT_EQ(m_pTally->GetZarnEventCount(ZarnEventInfo::kKilled), 0u);

  CrateEventInfo crate;
  crate.m_infoType = CrateEventInfo::kDestroyed;
  crate.m_CrateKind = 3;
  crate.m_Team = 1;
  m_pTally->TallyCrateEvent(crate);
  EXPECT_EQ(m_pTally->GetCrateEventCount(CrateEventInfo::kDestroyed), 1u);
  EXPECT_EQ(m_pTally->GetCrateEventCount(CrateEventInfo::kCollected), 0u);
  EXPECT_EQ(m_pTally->GetCrateKindCount(3), 1u);
  EXPECT_EQ(m_pTally->GetCrateKindCount(2), 0u);
}

TEST_F(TallyManTest, LevelStartKeepsTheMissionAndASecondStartIsReported) {
  LevelEventInfo level;
  level.m_infoType = LevelEventInfo::kLevelStarted;
  level.m_MissionId = 0x0012;
  QebAssertCapture capture;
  m_pTally->TallyLevelEvent(level);
  EXPECT_TRUE(m_pTally->IsIDGenerated());
  EXPECT_EQ(m_pTally->GetMissionId(), 0x0012u);
  EXPECT_EQ(capture.Count(), 0u);
  m_pTally->TallyLevelEvent(level);
  EXPECT_TRUE(capture.HasExpression("!m_bIDGenerated && \"Non matching being and end calls.\""));
  level.m_infoType = LevelEventInfo::kLevelCompleted;
  m_pTally->TallyLevelEvent(level);
  EXPECT_EQ(m_pTally->GetLevelEventCount(LevelEventInfo::kLevelStarted), 2u);
  EXPECT_EQ(m_pTally->GetLevelEventCount(LevelEventInfo::kLevelCompleted), 1u);
}

// Events of a replayed turn happened already; only level events count.
TEST_F(TallyManTest, EventsDuringPlaybackAreIgnoredExceptLevelEvents) {
  g_bPlayingBack = true;
  TurnEventInfo turn;
  turn.m_infoType = TurnEventInfo::kTurnStarted;
  turn.m_TurnNumber = 4;
  m_pTally->TallyTurnEvent(turn);
  ZarnEventInfo zarn;
  zarn.m_infoType = ZarnEventInfo::kKilled;
  m_pTally->TallyZarnEvent(zarn);
  CrateEventInfo crate;
  crate.m_infoType = CrateEventInfo::kCollected;
  m_pTally->TallyCrateEvent(crate);
  LevelEventInfo level;
  level.m_infoType = LevelEventInfo::kLevelFailed;
  m_pTally->TallyLevelEvent(level);
  EXPECT_EQ(m_pTally->GetTurnEventCount(TurnEventInfo::kTurnStarted), 0u);
  EXPECT_EQ(m_pTally->GetLastTurnNumber(), 0xFFFFFFFFu);
  EXPECT_EQ(m_pTally->GetZarnEventCount(ZarnEventInfo::kKilled), 0u);
  EXPECT_EQ(m_pTally->GetCrateEventCount(CrateEventInfo::kCollected), 0u);
  EXPECT_EQ(m_pTally->GetLevelEventCount(LevelEventInfo::kLevelFailed), 1u);

  g_bPlayingBack = false;
  m_pTally->TallyTurnEvent(turn);
  m_pTally->TallyZarnEvent(zarn);
  EXPECT_EQ(m_pTally->GetTurnEventCount(TurnEventInfo::kTurnStarted), 1u);
  EXPECT_EQ(m_pTally->GetZarnEventCount(ZarnEventInfo::kKilled), 1u);
}

// Without a test of its own the replay manager decides; without a replay
// manager nothing plays back.
TEST_F(TallyManTest, WithoutAReplayManagerEventsCount) {
  TallyMan::SetPlaybackQuery(nullptr);
  TurnEventInfo turn;
  turn.m_infoType = TurnEventInfo::kSuddenDeath;
  m_pTally->TallyTurnEvent(turn);
  EXPECT_EQ(m_pTally->GetTurnEventCount(TurnEventInfo::kSuddenDeath), 1u);
}

// A record left at its "none" kind is reported; kinds outside the family
// are not counted anywhere.
TEST_F(TallyManTest, UnsetAndOutOfRangeKindsAreReportedOrDropped) {
  QebAssertCapture capture;
  TurnEventInfo turn;  // m_infoType still kNumTurnInfoTypes
  m_pTally->TallyTurnEvent(turn);
  EXPECT_TRUE(capture.HasExpression(
      "eventInfo.m_infoType != TurnEventInfo::kNumTurnInfoTypes && \"Invalid event!\""));
  ZarnEventInfo zarn;
  m_pTally->TallyZarnEvent(zarn);
  EXPECT_TRUE(capture.HasExpression(
      "eventInfo.m_infoType != ZarnEventInfo::kNumZarnInfoTypes && \"Invalid event!\""));
  CrateEventInfo crate;
  crate.m_CrateKind = 2;
  m_pTally->TallyCrateEvent(crate);
  EXPECT_TRUE(capture.HasExpression(
      "eventInfo.m_infoType != CrateEventInfo::kNumCrateInfoTypes && \"Invalid event!\""));
  LevelEventInfo level;
  m_pTally->TallyLevelEvent(level);
  EXPECT_TRUE(capture.HasExpression(
      "eventInfo.m_infoType != LevelEventInfo::kNumLevelInfoTypes && \"Invalid event!\""));
  turn.m_infoType = -1;
  m_pTally->TallyTurnEvent(turn);
  crate.m_CrateKind = 1000;  // beyond the kinds kept
  crate.m_infoType = CrateEventInfo::kCollected;
  m_pTally->TallyCrateEvent(crate);
  for (int32_t kind = -1; kind <= TurnEventInfo::kNumTurnInfoTypes; ++kind)
    EXPECT_EQ(m_pTally->GetTurnEventCount(kind), 0u) << kind;
  EXPECT_EQ(m_pTally->GetLastTurnNumber(), 0xFFFFFFFFu);
  EXPECT_EQ(m_pTally->GetCrateEventCount(CrateEventInfo::kCollected), 1u);
  EXPECT_EQ(m_pTally->GetCrateKindCount(2), 0u);  // the unset record was not counted
  EXPECT_EQ(m_pTally->GetCrateKindCount(1000), 0u);
  EXPECT_EQ(m_pTally->GetLevelEventCount(LevelEventInfo::kNumLevelInfoTypes), 0u);
  EXPECT_FALSE(m_pTally->IsIDGenerated());
}

}  // namespace
