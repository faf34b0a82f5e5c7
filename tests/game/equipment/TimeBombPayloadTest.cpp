// Presents: the countdown in turns with one hold per turn end, the
// explosion for the turns waited, the fuse override and its limits, the
// bounce's quiet time, the number words and restored blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/TimeBombPayload.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"

namespace {

std::vector<std::string>& TimeBombTestLog() {
  static std::vector<std::string> lines;
  return lines;
}
void TimeBombTestLogLine(const char* pszLine) { TimeBombTestLog().emplace_back(pszLine); }

using payload_test_world::PayloadTestWorld;

class TimeBombPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pWorld = std::make_unique<PayloadTestWorld>();
    m_pStats = new BaseTurnStats;
  }
  void TearDown() override {
    m_pStats = nullptr;
    m_pWorld.reset();
  }
  TimeBombPayload* Throw(int32_t iKind, float x, float fFuse, int32_t iTeam = -1) {
    const float afPosVel[4] = {x, -200.0f, 0.0f, 0.0f};
    PayloadDrop drop(iKind, afPosVel, -1);
    drop.m_FuseTime = fFuse;
    if (iTeam >= 0) drop.m_OwnerTeam = iTeam;
    return static_cast<TimeBombPayload*>(m_pWorld->SpawnDrop(drop));
  }
  // The turn's end asks the package (and asks again: once per turn), then
  // ticks until it lets the end go or goes off; answers whether it held.
  bool TurnEnd(TimeBombPayload* p) {
    const bool bHeld = p->HoldsTurnEnd();
    EXPECT_FALSE(p->HoldsTurnEnd());
    for (int i = 0; i < 240 && p->IsInPlay(false, false) && p->GetTimeBombBlock().m_Counting != 0; ++i)
      m_pWorld->Tick();
    m_pStats->NextTurn();
    return bHeld;
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
  QebPtr<BaseTurnStats> m_pStats;
};

// Fuse 1 goes off at the end of the turn after the throw, the death delay
// into that turn end, with the first turn's explosion; fuse 3 at the third
// with the third's. A team's package logs each count down and its going
// off, and the explosion manager is told whose blast it is.
TEST_F(TimeBombPayloadTest, ItCountsDownOverTurnEndsAndGoesOffWithTheExplosionOfTheTurnsItWaited) {
  struct Case {
    int32_t iKind;
    float fFuse;
    float fGouge;  // of the "Turn<fuse>" explosion in the data
    int32_t iTeam;
    std::vector<std::string> lines;  // the package's log
  };
  TimeBombTestLog().clear();
  const MatchFlowLogSink pfnPrevious = SetMatchFlowLogSink(&TimeBombTestLogLine);
  float x = 100.0f;
  for (const Case& c :
       {Case{PayloadEnum::kPayload_UnwantedPresent, 1.0f, 28.0f, 1,
             {"TimeBombPayload: team 1's UnwantedPresent goes off after 1 turn(s)"}},
        Case{PayloadEnum::kPayload_UnwantedPresent, 3.0f, 44.0f, 0,
             // (thrown in turn 2, after the first case's two turns)
             {"TimeBombPayload: team 0's UnwantedPresent counts down at turn 3's end: 2 turn(s) to go",
              "TimeBombPayload: team 0's UnwantedPresent counts down at turn 4's end: 1 turn(s) to go",
              "TimeBombPayload: team 0's UnwantedPresent goes off after 3 turn(s)"}},
        // Nobody's package: nothing to name.
        Case{PayloadEnum::kPayload_ReallyUnwantedPresent, 1.0f, 31.2f, -1, {}}}) {
    TimeBombTestLog().clear();
    TimeBombPayload* p = Throw(c.iKind, x, c.fFuse, c.iTeam);
    x += 300.0f;
    ASSERT_NE(p, nullptr) << c.iKind;
    EXPECT_EQ(p->GetTimeBombBlock().m_FuseTurns, static_cast<uint32_t>(c.fFuse));
    m_pWorld->Tick(10);
    const uint32_t uBefore = m_pWorld->m_pExplosions->GetStartedCount();
    // The throw's own turn end counts nothing.
    EXPECT_TRUE(TurnEnd(p));
    EXPECT_TRUE(p->IsInPlay(false, false));
    for (uint32_t t = 1; t < static_cast<uint32_t>(c.fFuse); ++t) {
      EXPECT_TRUE(TurnEnd(p)) << t;
      EXPECT_TRUE(p->IsInPlay(false, false)) << t;
      EXPECT_EQ(m_pWorld->m_pExplosions->GetStartedCount(), uBefore) << t;
    }
    // The last: held for the death delay (one second), then the blast.
    EXPECT_TRUE(p->HoldsTurnEnd());
    int iTicks = 0;
    while (p->IsInPlay(false, false) && iTicks < 240) {
      m_pWorld->Tick();
      ++iTicks;
    }
    EXPECT_FALSE(p->IsInPlay(false, false));
    EXPECT_GE(iTicks, 59);
    EXPECT_LE(iTicks, 62);
    EXPECT_EQ(m_pWorld->m_pExplosions->GetStartedCount(), uBefore + 1);
    // (The queue lets go of finished explosions: the newest is the last.)
    const uint32_t uCount = m_pWorld->m_pExplosions->GetCount();
    ASSERT_GE(uCount, 1u) << c.iKind << " " << c.fFuse;
    EXPECT_FLOAT_EQ(m_pWorld->m_pExplosions->GetEntry(uCount - 1).m_Desc.m_LandGougeRadius, c.fGouge);
    std::vector<std::string> lines;
    for (const std::string& strLine : TimeBombTestLog())
      if (strLine.rfind("TimeBombPayload: ", 0) == 0) lines.push_back(strLine);
    EXPECT_EQ(lines, c.lines) << c.iKind << " " << c.fFuse;
    m_pStats->NextTurn();
  }
  SetMatchFlowLogSink(pfnPrevious);
}

TEST_F(TimeBombPayloadTest, TheFuseOverrideIsCutToTheGreatestDelayAndANegativeOneGivesIt) {
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>(
      [] { PayloadTestWorld::SetTweak(81, "MaxTurnDelay", "7"); });
  struct Case {
    int32_t iKind;
    float fFuse;
    uint32_t uTurns;
  };
  const Case kCases[] = {{PayloadEnum::kPayload_UnwantedPresent, 9.0f, 5u},
                         {PayloadEnum::kPayload_UnwantedPresent, 3.7f, 3u},
                         {PayloadEnum::kPayload_UnwantedPresent, -1.0f, 5u},
                         {PayloadEnum::kPayload_ReallyUnwantedPresent, 6.0f, 5u}};
  float x = 100.0f;
  for (const Case& c : kCases) {
    TimeBombPayload* p = Throw(c.iKind, x, c.fFuse);
    x += 100.0f;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetTimeBombBlock().m_FuseTurns, c.uTurns) << c.fFuse;
    EXPECT_EQ(p->GetTimeBombBlock().m_MaxTurnDelay, 5u);
  }
}

TEST_F(TimeBombPayloadTest, BouncesWithinTheImpactAirTimeMakeNoSound) {
  TimeBombPayload* p = Throw(PayloadEnum::kPayload_UnwantedPresent, 100.0f, 2.0f);
  ASSERT_NE(p, nullptr);
  physics_world_test::WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, 100.0f, -190.0f);
  p->Collide(pLand, 3);
  EXPECT_EQ(p->GetTimeBombBlock().m_ImpactPending, 1);
  EXPECT_FLOAT_EQ(p->GetTimeBombBlock().m_BounceTimer, p->GetTimeBombBlock().m_ImpactAirTime);
  m_pWorld->Tick();
  EXPECT_EQ(p->GetTimeBombBlock().m_ImpactPending, 0);
  // A second bounce a tick later is quiet; one after the air time is not.
  p->Collide(pLand, 3);
  EXPECT_EQ(p->GetTimeBombBlock().m_ImpactPending, 0);
  m_pWorld->Tick(30);
  p->Collide(pLand, 3);
  EXPECT_EQ(p->GetTimeBombBlock().m_ImpactPending, 1);
}

TEST_F(TimeBombPayloadTest, NumberWordsAndNegativePhysicsKeys) {
  const char* const kWords[] = {"One", "Two", "Three", "Four", "Five"};
  for (uint32_t n = 1; n <= 5; ++n) EXPECT_STREQ(TimeBombPayload::GetNumberWord(n), kWords[n - 1]);
  m_pWorld->ClearReports();
  EXPECT_STREQ(TimeBombPayload::GetNumberWord(6), "");
  EXPECT_STREQ(TimeBombPayload::GetNumberWord(0), "");
  EXPECT_TRUE(m_pWorld->Reported("NotHandled!"));

  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>([] {
    PayloadTestWorld::SetTweak(33, "Mass", "-2.0");
    PayloadTestWorld::SetTweak(33, "AirFriction", "1.5");
  });
  TimeBombPayload* p = Throw(PayloadEnum::kPayload_UnwantedPresent, 100.0f, 1.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(m_pWorld->Reported("Mass >= 0.0f"));
  EXPECT_TRUE(m_pWorld->Reported("AirFriction >= 0.0f && AirFriction <= 1.0f"));
  EXPECT_FLOAT_EQ(p->GetMass(), 0.0f);
  EXPECT_FLOAT_EQ(p->GetAirFriction(), 1.0f);
}

// The explosion table has five rows: a turn count at the drop turn, or
// past the fifth turn, is reported and takes the nearest row.
TEST_F(TimeBombPayloadTest, TheTurnExplosionNeverReadsPastItsFiveRows) {
  TimeBombPayload* p = Throw(PayloadEnum::kPayload_UnwantedPresent, 100.0f, 5.0f);
  ASSERT_NE(p, nullptr);
  m_pWorld->ClearReports();
  EXPECT_FLOAT_EQ(p->GetTurnExplosion().m_LandGougeRadius, 28.0f);
  EXPECT_TRUE(m_pWorld->Reported("Bad index"));
  for (int i = 0; i < 9; ++i) m_pStats->NextTurn();
  m_pWorld->ClearReports();
  EXPECT_FLOAT_EQ(p->GetTurnExplosion().m_LandGougeRadius, 60.0f);
  EXPECT_TRUE(m_pWorld->Reported("index < 5"));
}

TEST_F(TimeBombPayloadTest, ARestoredBlockWithCountsOutOfReachIsRefusedWhole) {
  TimeBombPayload* p = Throw(PayloadEnum::kPayload_UnwantedPresent, 100.0f, 2.0f);
  ASSERT_NE(p, nullptr);
  std::vector<uint8_t> saved(p->GetDataSize());
  p->SaveData(saved.data());
  EXPECT_TRUE(TimeBombPayload::IsValidBlock(saved.data()));
  struct Case {
    size_t uOffset;
    uint32_t uValue;
  };
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  uint32_t uNaN;
  std::memcpy(&uNaN, &fNaN, 4);
  const Case kCases[] = {
      {offsetof(TimeBombPayload::TimeBombBlock, m_FuseTurns), 6u},
      {offsetof(TimeBombPayload::TimeBombBlock, m_SeenTurn), static_cast<uint32_t>(-2)},
      {offsetof(TimeBombPayload::TimeBombBlock, m_TurnsPassed), 40u},
      {offsetof(TimeBombPayload::TimeBombBlock, m_SwitchEndTime), uNaN},
      {offsetof(TimeBombPayload::TimeBombBlock, m_InSea), 2u},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> bad = saved;
    std::memcpy(bad.data() + c.uOffset, &c.uValue, c.uOffset == offsetof(TimeBombPayload::TimeBombBlock, m_InSea) ? 1 : 4);
    EXPECT_FALSE(TimeBombPayload::IsValidBlock(bad.data())) << c.uOffset;
    m_pWorld->ClearReports();
    p->RestoreData(bad.data());
    EXPECT_TRUE(m_pWorld->Reported("restored TimeBombPayload block refused")) << c.uOffset;
    EXPECT_EQ(p->GetTimeBombBlock().m_FuseTurns, 2u);
  }
}

}  // namespace
