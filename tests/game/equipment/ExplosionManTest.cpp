// The explosion manager: its list, timing, land events, simulations and
// snapshot, and the repeat-hit rules entities keep against explosions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionHitHistory.h"
#include "game/equipment/ExplosionMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/netplay/NetGame.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TickSums.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XSpriteSet.h"

namespace {

std::vector<float>& ExplosionManTestApplied() {
  static std::vector<float> s;
  return s;
}
int32_t ExplosionManTestRecord(const ExplosionDesc& desc) {
  ExplosionManTestApplied().push_back(desc.m_X);
  return 0;
}

// An apply hook whose creatures took the explosion's y in damage.
int32_t ExplosionManTestDamage(const ExplosionDesc& desc) { return static_cast<int32_t>(desc.m_Y); }

std::vector<std::string>& ExplosionManTestLog() {
  static std::vector<std::string> s;
  return s;
}
void ExplosionManTestLogLine(const char* pszLine) { ExplosionManTestLog().push_back(pszLine); }

std::vector<int32_t>& ExplosionManTestSimulated() {
  static std::vector<int32_t> s;
  return s;
}
std::vector<XVector2f>& ExplosionManTestHeated() {
  static std::vector<XVector2f> s;
  return s;
}
void ExplosionManTestHeat(float fX, float fY) { ExplosionManTestHeated().push_back(XVector2f{fX, fY}); }

bool ExplosionManTestSimulate(int32_t iSimID, const ExplosionDesc&) {
  ExplosionManTestSimulated().push_back(iSimID);
  return true;
}

// The game's task manager with the explosion and activity managers under
// its root, ticked as the game ticks; the world system takes land damage.
class ExplosionManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions::Create();
    NetGame::ResetAll();
    m_pEngine = new TaskManager;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseEntity;
    m_pTaskMan->SetRoot(m_pRoot.Get());
    m_pActivities = new ActivityMan;
    m_pRoot->AddChild(m_pActivities.Get());
    m_pMan = new ExplosionMan;
    m_pRoot->AddChild(m_pMan.Get());
    ExplosionMan::InstallStartUpHooks(nullptr);
    ExplosionMan::SetApplyHook(&ExplosionManTestRecord);
    ExplosionMan::SetSimulationHook(&ExplosionManTestSimulate);
    ExplosionManTestApplied().clear();
    ExplosionManTestSimulated().clear();
    ExplosionManTestHeated().clear();
    ExplosionMan::SetHeatHook(&ExplosionManTestHeat);
    WS_System::GetInstance()->GetDestructionManager().LoadThemeTextures();
  }
  void TearDown() override {
    ExplosionMan::SetApplyHook(nullptr);
    ExplosionMan::SetSimulationHook(nullptr);
    ExplosionMan::SetHeatHook(nullptr);
    NetGame::SetLandDamageQueue(nullptr);
    m_pTaskMan->RemoveRoot();
    m_pMan = nullptr;
    m_pActivities = nullptr;
    m_pRoot = nullptr;
    m_pTaskMan = nullptr;
    m_pEngine = nullptr;
    WS_System::DestroyInstance();
    GameOptions::Release();
  }
  void Tick() {
    m_fTime += TaskMan::kLogicStep;
    m_pTaskMan->LogicalUpdate(m_fTime);
  }
  ExplosionDesc Desc(float x, float y) {
    ExplosionDesc desc(x, y);
    desc.SetSimulationID(-1);
    desc.m_ShockRangeMin = 0.0f;
    desc.m_ShockRangeMax = 40.0f;
    desc.m_ShockDamageMin = 10.0f;
    desc.m_ShockDamageMax = 50.0f;
    desc.m_PushRangeMax = 40.0f;
    desc.m_LandGougeRadius = 30.0f;
    desc.CalculateRange();
    return desc;
  }
  // The blasts the destruction manager recorded, oldest first.
  std::vector<WS_DMExplosionBlast> Cuts() {
    std::vector<WS_DMExplosionBlast> cuts;
    const WS_DestructionManager& dm = WS_System::GetInstance()->GetDestructionManager();
    while (const WS_DMExplosionBlast* pBlast = dm.GetBlast(static_cast<uint32_t>(cuts.size()))) cuts.push_back(*pBlast);
    return cuts;
  }

  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<BaseEntity> m_pRoot;
  QebPtr<ActivityMan> m_pActivities;
  QebPtr<ExplosionMan> m_pMan;
  float m_fTime = 0.0f;
};

TEST_F(ExplosionManTest, TheHundredthExplosionPushesOutEntryZeroAndTakesIndex98) {
  for (int i = 0; i < 100; ++i) m_pMan->AddExplosion(Desc(static_cast<float>(i), 0.0f));
  ASSERT_EQ(m_pMan->GetCount(), ExplosionMan::kExplosionListSize);
  // Entry 0 gave way: the last entry (98) moved into index 0 and its
  // activity followed it; the new one is stored at 98.
  EXPECT_FLOAT_EQ(m_pMan->GetEntry(0).m_Desc.m_X, 98.0f);
  EXPECT_FLOAT_EQ(m_pMan->GetEntry(98).m_Desc.m_X, 99.0f);
  EXPECT_EQ(m_pActivities->GetCount(), 99);
  // Activities name the manager and the entry's slot, not its handle.
  const ActivityOwner owner = ActivityOwner::Of(kActivitySource_Explosion, 0, 0);
  EXPECT_EQ(m_pActivities->GetInterestByOwner(owner), m_pMan->GetEntry(0).m_Desc.m_Interest);
  // The sub-index answers the entry's world position.
  TrackableQuery query;
  ASSERT_TRUE(ActivityMan::PeekOwner(ActivityOwner::Of(kActivitySource_Explosion, 0, 98), 0x32736F50u, query));
  float x = 0.0f, y = 1.0f;
  query.GetVector2(x, y);
  EXPECT_FLOAT_EQ(x, 99.0f);
  EXPECT_FLOAT_EQ(y, -0.0f);
  QebAssertCapture asserts;
  TrackableQuery beyond;
  beyond.Peek(m_pMan->GetHandle(), 99, 0x32736F50u);
  EXPECT_EQ(asserts.Count(), 1u);
}

// A payload's explosion is logged once, as it reaches the creatures, with
// the team, the kind and the damage the apply hook answers; an explosion
// nobody noted is not logged, and a note follows its explosion when an older
// one leaves the list and the last entry takes its slot.
TEST_F(ExplosionManTest, AFiredPayloadsExplosionIsLoggedWithItsTeamKindAndDamage) {
  ExplosionMan::SetApplyHook(&ExplosionManTestDamage);
  ExplosionManTestLog().clear();
  const MatchFlowLogSink pfnPrevious = SetMatchFlowLogSink(&ExplosionManTestLogLine);
  const int32_t iGrenade = EquipEnum::FindEquipID("Grenade");
  const int32_t iDynamite = EquipEnum::FindEquipID("Dynamite");
  m_pMan->AddExplosion(Desc(100.0f, 35.0f));  // an oil drum's: no note
  m_pMan->AddExplosion(Desc(200.0f, 40.0f));
  m_pMan->NoteLastExplosionSource(1, iDynamite, false);
  m_pMan->AddExplosion(Desc(300.0f, 0.0f));
  m_pMan->NoteLastExplosionSource(0, iGrenade, false);
  m_pMan->AddExplosion(Desc(400.0f, 5.0f));
  m_pMan->NoteLastExplosionSource(0, iGrenade, true);
  m_pMan->RemoveExplosion(0);
  for (int i = 0; i < 4; ++i) Tick();
  SetMatchFlowLogSink(pfnPrevious);
  std::vector<std::string> shots;
  for (const std::string& strLine : ExplosionManTestLog())
    if (strLine.find("landed and exploded") != std::string::npos) shots.push_back(strLine);
  const std::vector<std::string> expected = {
      "ExplosionMan: team 0's chained payload (Grenade) landed and exploded: 5 damage to creatures",
      "ExplosionMan: team 1's toss payload (Dynamite) landed and exploded: 40 damage to creatures",
      "ExplosionMan: team 0's launcher payload (Grenade) landed and exploded: 0 damage to creatures",
  };
  EXPECT_EQ(shots, expected);
  EXPECT_EQ(ExplosionManTestApplied().size(), 0u);
}

TEST_F(ExplosionManTest, AnExplosionIsAppliedOnTheThirdUpdateAndRemovedAtOneSecond) {
  Tick();
  const float fAdded = m_pTaskMan->GetLogicalTime();
  m_pMan->AddExplosion(Desc(7.0f, 0.0f));
  Tick();
  Tick();
  EXPECT_TRUE(ExplosionManTestApplied().empty());
  Tick();
  ASSERT_EQ(ExplosionManTestApplied().size(), 1u);
  EXPECT_EQ(m_pActivities->GetCount(), 1);
  int iTicks = 3;
  while (m_pMan->GetCount() != 0 && iTicks < 200) {
    Tick();
    ++iTicks;
  }
  EXPECT_EQ(m_pMan->GetCount(), 0u);
  EXPECT_GE(m_pTaskMan->GetLogicalTime(), fAdded + 1.0f);
  EXPECT_LT(m_pTaskMan->GetLogicalTime() - TaskMan::kLogicStep, fAdded + 1.0f);
  EXPECT_EQ(m_pActivities->GetCount(), 0);
  EXPECT_EQ(ExplosionManTestApplied().size(), 1u);  // exactly once
}

// The manager marks each write to its list: the per-tick checksums keep its
// hash from tick to tick, and the kept hash is the fresh one through an
// explosion's whole life (queued, counted down, applied, expired), a new
// handle and a fresh start.
TEST_F(ExplosionManTest, TheTickSumsKeptHashFollowsEveryWriteToTheList) {
  ASSERT_TRUE(m_pMan->MarksLogicalWrites());
  uint32_t uTick = 0;
  auto Check = [&](const char* pszWhat) {
    const uint32_t uFresh = TickSums::StateHash(uTick, m_pMan.Get());
    EXPECT_EQ(TickSums::KeptStateHash(uTick, m_pMan.Get()), uFresh) << pszWhat << " at " << uTick;
    uint32_t uStale = 0;
    TickSums::KeptStateHash(uTick, m_pMan.Get(), true, &uStale);
    EXPECT_EQ(uStale, 0u) << pszWhat << " at " << uTick;
    ++uTick;
  };
  Tick();
  Check("quiet");
  m_pMan->AddExplosion(Desc(7.0f, 0.0f));
  Check("added");
  while (m_pMan->GetCount() != 0 && uTick < 200) {
    Tick();
    Check("queued");
  }
  EXPECT_EQ(m_pMan->GetCount(), 0u);
  EXPECT_EQ(ExplosionManTestApplied().size(), 1u);
  Tick();
  Check("quiet again");
  m_pMan->NewExplosionHandle();
  Check("a new handle");
  m_pMan->AddExplosion(Desc(9.0f, 0.0f));
  Check("added");
  m_pMan->Initialize();
  Check("started afresh");
}

TEST_F(ExplosionManTest, LandEventsReachTheDestructionManagerInOrder) {
  m_pMan->AddLandDamageEvent({5, 10, 20, 30, 65535, 0, 0});
  m_pMan->AddLandDamageEvent({3, 11, 21, 31, 0, 1, 0});
  m_pMan->AddLandDamageEvent({4, -12, 22, 32, 32767, 0, 0});
  Tick();
  const std::vector<WS_DMExplosionBlast> cuts = Cuts();
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_FLOAT_EQ(cuts[0].x, 11.5f);
  EXPECT_FLOAT_EQ(cuts[0].cutOut, 1.0f);
  EXPECT_FLOAT_EQ(cuts[1].x, -11.5f);
  EXPECT_FLOAT_EQ(cuts[1].y, 22.5f);
  EXPECT_FLOAT_EQ(cuts[1].cutOut, 1.0f - 0.5f * (32767.0f / 65535.0f));
  EXPECT_FLOAT_EQ(cuts[2].x, 10.5f);
  EXPECT_FLOAT_EQ(cuts[2].size, 60.0f);
  EXPECT_FLOAT_EQ(cuts[2].cutOut, 0.5f);
  // Ids follow the flush order.
  EXPECT_EQ(cuts[1].id, cuts[0].id + 1);
  EXPECT_EQ(cuts[2].id, cuts[1].id + 1);
  EXPECT_TRUE(m_pMan->GetLandDamageQueue().empty());
}

// Every land cut of the real world also heats the AI's influence map at
// the epicentre's world position (y up); what cuts no land heats nothing.
TEST_F(ExplosionManTest, AnExplosionCutsLandThroughTheNetworkGameUnlessAllLandIsIndestructible) {
  ExplosionDesc desc = Desc(100.0f, 50.0f);
  m_pMan->AddExplosion(desc);
  ASSERT_EQ(m_pMan->GetLandDamageQueue().size(), 1u);
  ASSERT_EQ(ExplosionManTestHeated().size(), 1u);
  EXPECT_EQ(ExplosionManTestHeated()[0].x, 100.0f);
  EXPECT_EQ(ExplosionManTestHeated()[0].y, -50.0f);
  Tick();
  ASSERT_EQ(Cuts().size(), 1u);
  EXPECT_FLOAT_EQ(Cuts()[0].x, 100.5f);
  EXPECT_FLOAT_EQ(Cuts()[0].y, -49.5f);  // world y, truncated towards zero
  EXPECT_FLOAT_EQ(Cuts()[0].size, 60.0f);

  GameOptions::SetBool("AllIndestructableLand", true);
  m_pMan->Initialize();
  m_pMan->AddExplosion(desc);
  m_pMan->DamageLand(desc, false);
  Tick();
  EXPECT_EQ(Cuts().size(), 1u);
  EXPECT_EQ(ExplosionManTestHeated().size(), 1u);
  m_pMan->DamageLand(desc, true);
  Tick();
  EXPECT_EQ(Cuts().size(), 2u);
  ASSERT_EQ(ExplosionManTestHeated().size(), 2u);
  EXPECT_EQ(ExplosionManTestHeated()[1].y, -50.0f);
}

namespace {
std::vector<uint8_t> ExplosionManTestSaveDamage(const WS_DestructionManager& dm) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  {
    StreamWriter writer;
    writer.Attach(pStream, false);
    EXPECT_TRUE(dm.SerialiseOutState(writer));
  }
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  XStreamStats stats;
  pStream->Stat(&stats);
  std::vector<uint8_t> bytes(buffer.pData, buffer.pData + stats.uSize);
  pStream->Release();
  return bytes;
}

// The destruction tick step's work: the walk after a logic tick.
void ExplosionManTestWalk(WS_DestructionManager& dm) {
  dm.m_bLogicTicked = 1;
  EXPECT_TRUE(dm.Update());
}
}  // namespace

// The land-damage flush records the same ids, order and snapshot bytes
// whether frames are drawn between ticks or not, and after a restore.
TEST_F(ExplosionManTest, AFlushRecordsTheSameDamageDrawnOrNotAndAfterARestore) {
  WS_DestructionManager& dm = WS_System::GetInstance()->GetDestructionManager();
  auto run = [&](bool bRendered) {
    dm.Release();  // a new match: ids from 1
    dm.LoadThemeTextures();
    for (int iRound = 0; iRound < 3; ++iRound) {
      m_pMan->AddLandDamageEvent({static_cast<uint16_t>(9 - iRound), static_cast<int16_t>(10 * iRound), 20, 30,
                                  65535, 0, 0});
      m_pMan->AddLandDamageEvent({static_cast<uint16_t>(2), static_cast<int16_t>(-5 * iRound), -7, 12, 1000, 0, 0});
      Tick();
      if (bRendered) {
        EXPECT_TRUE(dm.Update());  // a drawn frame between ticks
      }
      ExplosionManTestWalk(dm);
      if (bRendered) {
        EXPECT_TRUE(dm.Update());
      }
    }
    return ExplosionManTestSaveDamage(dm);
  };
  const std::vector<uint8_t> headless = run(false);
  const std::vector<uint8_t> drawn = run(true);
  ASSERT_EQ(headless.size(), 2u + 8u + 6u * (4u + 37u));
  ASSERT_EQ(drawn.size(), headless.size());
  // The second run ticks later in the same task manager: all but the
  // records' times must agree.
  std::vector<uint8_t> a = headless, b = drawn;
  for (size_t uAt = 10 + 8; uAt < a.size(); uAt += 41) {
    std::memset(&a[uAt], 0, 4);
    std::memset(&b[uAt], 0, 4);
  }
  EXPECT_EQ(a, b);

  IXMemoryMappedStream* pIn = QebCreateMemoryStream(headless.data(), static_cast<uint32_t>(headless.size()));
  {
    StreamReader reader;
    ASSERT_EQ(reader.Attach(pIn), S_OK);
    dm.Reset();
    ASSERT_TRUE(dm.SerialiseInState(reader));
  }
  pIn->Release();
  ExplosionManTestWalk(dm);
  ASSERT_NE(dm.GetDamageGeometry(), nullptr);
  EXPECT_EQ(dm.GetDamageGeometry()->m_SubmissionQueueCountBLAST, 6u);
  EXPECT_EQ(ExplosionManTestSaveDamage(dm), headless);
}

TEST_F(ExplosionManTest, TheCutOutStrengthFollowsTheSoilCutOutDamage) {
  GameOptions::SetFloat("SoilCutOutDamage", 30.0f);
  m_pMan->Initialize();
  ExplosionDesc desc = Desc(0.0f, 0.0f);
  // Damage falls from 50 to 10 over 40 units: 30 at 20, half the gouge.
  EXPECT_FLOAT_EQ(m_pMan->GetCutOutStrength(desc), 20.0f / 30.0f);
  // Above the shock damage, with a flat fall-off: no distance reaches it.
  desc.m_ShockDamageMin = desc.m_ShockDamageMax = 20.0f;
  EXPECT_FLOAT_EQ(m_pMan->GetCutOutStrength(desc), 0.0f);
}

TEST_F(ExplosionManTest, ASimulationExplosionGoesAtOnceToItsPhysicsAndNowhereElse) {
  ExplosionDesc desc = Desc(1.0f, 1.0f);
  desc.m_SimulationID = 3;
  m_pMan->AddExplosion(desc);
  ASSERT_EQ(ExplosionManTestSimulated().size(), 1u);
  EXPECT_EQ(ExplosionManTestSimulated()[0], 3);
  EXPECT_EQ(m_pMan->GetCount(), 0u);
  EXPECT_EQ(m_pActivities->GetCount(), 0);
  m_pMan->DamageLand(desc, true);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_TRUE(Cuts().empty());
  EXPECT_TRUE(ExplosionManTestApplied().empty());
  EXPECT_TRUE(ExplosionManTestHeated().empty());
}

TEST_F(ExplosionManTest, TheListIsInTheSnapshotAndABadBlockIsRefusedWhole) {
  m_pMan->AddExplosion(Desc(4.0f, 0.0f));
  m_pMan->AddExplosion(Desc(5.0f, 0.0f));
  std::vector<uint8_t> saved(m_pMan->GetDataSize());
  m_pMan->SaveData(saved.data());
  Tick();
  m_pMan->AddExplosion(Desc(6.0f, 0.0f));
  m_pMan->RestoreData(saved.data());
  ASSERT_EQ(m_pMan->GetCount(), 2u);
  EXPECT_EQ(m_pMan->GetEntry(0).m_ApplyDelay, 2);
  EXPECT_FLOAT_EQ(m_pMan->GetEntry(1).m_Desc.m_X, 5.0f);

  struct Corruption {
    size_t uOffset;
    uint8_t uValue;
  };
  const Corruption kBad[] = {
      {offsetof(ExplosionMan::ExplosionData, m_Count), 100},
      {offsetof(ExplosionEntry, m_Applied), 2},
      {offsetof(ExplosionEntry, m_ApplyDelay), 3},
      {offsetof(ExplosionEntry, m_Desc) + offsetof(ExplosionDesc, m_RangeSet), 7},
  };
  for (const Corruption& c : kBad) {
    std::vector<uint8_t> bad = saved;
    bad[c.uOffset] = c.uValue;
    m_pMan->AddExplosion(Desc(9.0f, 0.0f));
    m_pMan->RestoreData(bad.data());
    EXPECT_EQ(m_pMan->GetCount(), 3u) << c.uOffset;
    m_pMan->RestoreData(saved.data());
  }
}

// --- repeat hits ---

ExplosionDesc ExplosionManTestGroupDesc(float fTimer, bool bLimit, float fMax, bool bDegrade) {
  ExplosionDesc desc(0.0f, 0.0f);
  desc.m_RepeatHitTimer = fTimer;
  desc.m_LimitDamage = bLimit;
  desc.m_MaxRepeatDamage = fMax;
  desc.m_DegradeDamage = bDegrade;
  desc.m_DamageGroup = 17;
  return desc;
}

ExplosionHitHistory ExplosionManTestFreshHistory() {
  ExplosionHitHistory h;
  std::memset(&h, 0, sizeof(h));
  h.Reset();
  return h;
}

TEST(ExplosionHitHistoryTest, ARepeatHitWithinTheTimerIsIgnoredAndKeepsTheLastHitTime) {
  ExplosionHitHistory h = ExplosionManTestFreshHistory();
  const ExplosionDesc desc = ExplosionManTestGroupDesc(2.0f, true, 1000.0f, false);
  h.RegisterHit(desc, 1, 10.0f);
  EXPECT_TRUE(h.m_HitAccepted);
  h.RegisterHit(desc, 1, 11.5f);
  EXPECT_FALSE(h.m_HitAccepted);
  EXPECT_FLOAT_EQ(h.Lookup(desc).m_LastHitTime, 10.0f);
  h.RegisterHit(desc, 1, 12.0f);
  EXPECT_TRUE(h.m_HitAccepted);
  EXPECT_FLOAT_EQ(h.Lookup(desc).m_LastHitTime, 12.0f);
}

TEST(ExplosionHitHistoryTest, LimitedDamageStopsAtTheCapUntilTheNextTurn) {
  ExplosionHitHistory h = ExplosionManTestFreshHistory();
  const ExplosionDesc desc = ExplosionManTestGroupDesc(0.0f, true, 30.0f, false);
  const float kExpected[] = {25.0f, 5.0f, 0.0f};
  for (const float fExpected : kExpected) {
    const float fDamage = h.LimitDamage(25.0f * h.RegisterHit(desc, 4, 1.0f), desc);
    EXPECT_FLOAT_EQ(fDamage, fExpected);
    h.Lookup(desc).m_DamageDealt += fDamage;
  }
  EXPECT_FLOAT_EQ(h.LimitDamage(25.0f * h.RegisterHit(desc, 5, 1.0f), desc), 25.0f);

  // Limited without a timer: never accepted. Degrade: 1, 1/2, 1/3.
  const ExplosionDesc never = ExplosionManTestGroupDesc(-1.0f, true, 30.0f, false);
  h.RegisterHit(never, 6, 1.0f);
  EXPECT_FALSE(h.m_HitAccepted);
  const ExplosionDesc degrade = ExplosionManTestGroupDesc(0.0f, true, 1000.0f, true);
  const float kFactors[] = {1.0f, 0.5f, 1.0f / 3.0f};
  for (const float fFactor : kFactors) EXPECT_FLOAT_EQ(h.RegisterHit(degrade, 7, 1.0f), fFactor);
  // Degrade without limit changes nothing.
  const ExplosionDesc plain = ExplosionManTestGroupDesc(0.0f, false, 0.0f, true);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(h.RegisterHit(plain, 7, 1.0f), 1.0f);
}

TEST(ExplosionHitHistoryTest, GroupsTakeTheirOwnRecordsAndShareTheLastWhenAllAreTaken) {
  ExplosionHitHistory h = ExplosionManTestFreshHistory();
  ExplosionDesc desc = ExplosionManTestGroupDesc(0.0f, true, 30.0f, false);
  for (int32_t g = 0; g < 26; ++g) {
    desc.m_DamageGroup = g;
    h.Lookup(desc);
  }
  desc.m_DamageGroup = 24;
  EXPECT_EQ(&h.Lookup(desc), &h.m_Records[24]);
  desc.m_DamageGroup = 25;
  EXPECT_EQ(&h.Lookup(desc), &h.m_Records[ExplosionHitHistory::kSharedRecord]);
  desc.m_DamageGroup = -1;
  EXPECT_EQ(&h.Lookup(desc), &h.m_Records[ExplosionHitHistory::kSharedRecord]);
}

// A group that takes a free record starts it afresh, whatever the record
// held: what a free record holds is never read.
TEST(ExplosionHitHistoryTest, AGroupTakingAFreeRecordStartsItAfresh) {
  ExplosionHitHistory h = ExplosionManTestFreshHistory();
  ExplosionHitRecord& free = h.m_Records[0];
  free.m_HitCount = 7;
  free.m_LastHitTime = 3.0f;
  free.m_DamageDealt = 40.0f;
  free.m_DamageCap = 50.0f;
  free.m_Degrade = free.m_LimitActive = 1;
  free.m_Pad[0] = 0x5A;
  const ExplosionDesc desc = ExplosionManTestGroupDesc(2.0f, true, 30.0f, false);
  EXPECT_FLOAT_EQ(h.LimitDamage(25.0f * h.RegisterHit(desc, 0, 1.0f), desc), 25.0f);
  ExplosionHitHistory fresh = ExplosionManTestFreshHistory();
  fresh.RegisterHit(desc, 0, 1.0f);
  EXPECT_EQ(std::memcmp(&h, &fresh, sizeof h), 0);
}

// The form the per-tick checksums read: a difference in anything a rule
// reads changes it (the last record in use, the shared record, which
// records are in use, the turn key), and stale bytes in a free record do
// not.
TEST(ExplosionHitHistoryTest, TheSummedFormHoldsTheRecordsInUseAndLeavesOutFreeOnes) {
  const auto summed = [](const ExplosionHitHistory& h) {
    std::vector<uint8_t> bytes;
    ExplosionHitHistory::AddSummedBlock(reinterpret_cast<const uint8_t*>(&h),
                                        [&](const void* p, uint32_t uSize) {
                                          const auto* q = static_cast<const uint8_t*>(p);
                                          bytes.insert(bytes.end(), q, q + uSize);
                                        });
    return bytes;
  };
  // Records 0 and 1 and the shared one in use; 2 onwards free.
  ExplosionHitHistory base = ExplosionManTestFreshHistory();
  ExplosionDesc desc = ExplosionManTestGroupDesc(2.0f, true, 30.0f, false);
  for (const int32_t iGroup : {17, 18}) {
    desc.m_DamageGroup = iGroup;
    base.RegisterHit(desc, 3, 1.0f);
  }
  desc.m_DamageGroup = -1;
  base.RegisterHit(desc, 3, 1.5f);
  ASSERT_EQ(base.m_Records[1].m_Group, 18);
  ASSERT_EQ(base.m_Records[2].m_Group, -1);
  const std::vector<uint8_t> kBase = summed(base);
  // Header, used-records word, two records, the shared record.
  EXPECT_EQ(kBase.size(), 8u + 4u + 3u * sizeof(ExplosionHitRecord));
  struct Case {
    const char* pszWhat;
    void (*pfnChange)(ExplosionHitHistory&);
    bool bSame;
  };
  const Case kCases[] = {
      {"free record's count", [](ExplosionHitHistory& h) { h.m_Records[2].m_HitCount = 9; }, true},
      {"last free record's time", [](ExplosionHitHistory& h) { h.m_Records[24].m_LastHitTime = 5.0f; }, true},
      {"free record's pad", [](ExplosionHitHistory& h) { h.m_Records[3].m_Pad[1] = 1; }, true},
      {"last used record's damage", [](ExplosionHitHistory& h) { h.m_Records[1].m_DamageDealt = 1.0f; },
       false},
      {"last used record's pad", [](ExplosionHitHistory& h) { h.m_Records[1].m_Pad[1] = 1; }, false},
      {"first used record's group", [](ExplosionHitHistory& h) { h.m_Records[0].m_Group = 40; }, false},
      {"shared record's time", [](ExplosionHitHistory& h) { h.m_Records[25].m_LastHitTime = 9.0f; }, false},
      {"a further record in use", [](ExplosionHitHistory& h) { h.m_Records[2].m_Group = 19; }, false},
      {"the last record in use freed", [](ExplosionHitHistory& h) { h.m_Records[1].m_Group = -1; }, false},
      {"every group record in use",
       [](ExplosionHitHistory& h) {
         for (int32_t i = 2; i < 25; ++i) h.m_Records[i].m_Group = 20 + i;
       },
       false},
      {"turn key", [](ExplosionHitHistory& h) { h.m_TurnKey = 4; }, false},
      {"hit flag", [](ExplosionHitHistory& h) { h.m_HitAccepted = 0; }, false},
  };
  for (const Case& c : kCases) {
    ExplosionHitHistory h = base;
    c.pfnChange(h);
    ASSERT_TRUE(h.IsValid()) << c.pszWhat;
    EXPECT_EQ(summed(h) == kBase, c.bSame) << c.pszWhat;
  }
  // The summed form reads the records in use up to the first free one: a
  // block whose records in use do not come first is refused from outside.
  for (const uint32_t uAfterGap : {3u, 24u}) {
    ExplosionHitHistory h = base;
    h.m_Records[uAfterGap].m_Group = 30;
    EXPECT_FALSE(h.IsValid()) << uAfterGap;
  }
}

}  // namespace
