// The payload manager's pools, spawn refusals, pool choice, input lists,
// queries and snapshot; the base payload's drop and chained spread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/MissilePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TickSums.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

class PayloadManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pEngine = new TaskManager;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseEntity;
    m_pTaskMan->SetRoot(m_pRoot.Get());
    m_pMan = new PayloadMan;
    m_pRoot->AddChild(m_pMan.Get());
    m_Asserts.Clear();
  }
  void TearDown() override {
    m_pTaskMan->RemoveRoot();
    m_pMan = nullptr;
    m_pRoot = nullptr;
    m_pTaskMan = nullptr;
    m_pEngine = nullptr;
  }
  // Puts a pooled payload into play as a spawn would.
  static void DropAt(BasePayload* p, float fSpawnTime) {
    const float afPosVel[4] = {1.0f, 2.0f, 0.0f, 0.0f};
    PayloadDrop drop(p->GetPayloadID(), afPosVel, -1);
    drop.m_SpawnTime = fSpawnTime;
    p->Drop(drop);
  }
  bool Reported(const char* pszText) {
    for (const QebAssertRecord& r : m_Asserts.Records())
      if (r.strReport.find(pszText) != std::string::npos) return true;
    return false;
  }

  QebAssertCapture m_Asserts;
  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<BaseEntity> m_pRoot;
  QebPtr<PayloadMan> m_pMan;
};

TEST_F(PayloadManTest, EveryKindButTheSkunkHasASuspendedPoolWithItsHandles) {
  EXPECT_EQ(m_pMan->GetTotalPooled(), 711u);
  EXPECT_EQ(m_pMan->GetPoolSize(14), 0u);
  EXPECT_EQ(m_pMan->GetPoolSize(0), 0u);
  for (int32_t iKind = 1; iKind < PayloadMan::kPayload_Max; ++iKind) {
    ASSERT_EQ(m_pMan->GetPoolSize(iKind), PayloadMan::GetPoolSpec(iKind).m_Count) << iKind;
    for (uint32_t i = 0; i < m_pMan->GetPoolSize(iKind); ++i) {
      BasePayload* p = m_pMan->GetPayloadByHandle(static_cast<uint32_t>(iKind) * 256u + i);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetPayloadID(), iKind);
      EXPECT_TRUE((p->GetFlags() & TaskObject::kSuspended) != 0);
      EXPECT_FALSE(p->IsInPlay(true, false));
    }
  }
  EXPECT_EQ(m_pMan->GetPayloadByHandle(0), nullptr);
  EXPECT_EQ(m_pMan->GetPayloadByHandle(1 * 256 + 8), nullptr);
  // The shared randoms were drawn in [0, 1].
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_GE(m_pMan->GetRandom(i), 0.0f);
    EXPECT_LE(m_pMan->GetRandom(i), 1.0f);
  }
}

TEST_F(PayloadManTest, KindsWithoutAPoolOrNotBuiltAreRefusedWithAReport) {
  const float afPosVel[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  struct Case {
    int32_t iKind;
    const char* pszReport;
  };
  const Case kCases[] = {
      {14, "payload kind kPayload_Skunk has no pool"},
      {82, "Enum != kPayload_Max"},
  };
  for (const Case& c : kCases) {
    PayloadDrop drop(c.iKind, afPosVel, -1);
    drop.m_SpawnTime = 0.0f;
    m_Asserts.Clear();
    EXPECT_EQ(m_pMan->SpawnPayloadAndGet(drop), nullptr) << c.iKind;
    EXPECT_TRUE(Reported(c.pszReport)) << c.pszReport;
  }
  // The earlier names take the same road; nothing entered play.
  EXPECT_EQ(m_pMan->Spawn(PayloadMan::SpawnParams(14, 0.0f, 0.0f, -1)), 0u);
  EXPECT_EQ(m_pMan->GetNumTrackedPayloads(), 0u);
  EXPECT_FALSE(m_pMan->IsAnyPayloadActive());
  EXPECT_FALSE(m_pMan->IsHandleInPlay(62 * 256));
}

TEST(PayloadManKindsTest, EveryKindWithAPoolHasItsClass) {
  for (int32_t iKind = 1; iKind < PayloadMan::kPayload_Max; ++iKind) {
    if (PayloadMan::GetPoolSpec(iKind).m_Count == 0) continue;
    EXPECT_TRUE(PayloadMan::IsKindBuilt(iKind)) << PayloadEnum::GetPayloadName(iKind);
  }
}

TEST_F(PayloadManTest, AFullPoolGivesUpItsOldestOnlyWhenTheKindMayReplace) {
  const float kTimes[8] = {5.0f, 3.0f, 7.0f, 1.5f, 9.0f, 1.5f, 4.0f, 8.0f};
  for (uint32_t i = 0; i < 8; ++i) {
    BasePayload* p = m_pMan->FindFreePayload(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetHandle(), 256u + i);  // the first free, in pool order
    DropAt(p, kTimes[i]);
  }
  // The smallest spawn time, the first of equal ones.
  BasePayload* pOldest = m_pMan->FindFreePayload(1);
  ASSERT_NE(pOldest, nullptr);
  EXPECT_EQ(pOldest->GetHandle(), 256u + 3);
  EXPECT_TRUE(m_pMan->IsKindAvailable(1));
  // Sentry guns never replace.
  for (uint32_t i = 0; i < 8; ++i) DropAt(m_pMan->FindFreePayload(25), 1.0f);
  EXPECT_EQ(m_pMan->FindFreePayload(25), nullptr);
  EXPECT_FALSE(m_pMan->IsKindAvailable(25));
  float afXY[20];
  EXPECT_EQ(m_pMan->GetPositionsOfKind(25, afXY, 10), 8u);
  EXPECT_FLOAT_EQ(afXY[1], -2.0f);  // world y
  EXPECT_EQ(m_pMan->GetPositionsOfKind(82, afXY, 10), 0u);
}

TEST_F(PayloadManTest, ArmedRadiusOfOtherEquipmentIsReportedAndHuge) {
  EXPECT_EQ(m_pMan->GetArmedRadius(0), 3.4028235e38f);
  EXPECT_TRUE(Reported("Invalid equip passed to PayloadMan::GetArmedRadius"));
}

TEST_F(PayloadManTest, AClusterBombIsUnsettledWhileAnyOfItsFragmentsIs) {
  // The bomb's chained kind is its equipment data's; set through its block
  // (the base payload's block follows the missile's).
  BasePayload* pBomb = m_pMan->GetFirstOfKind(4);
  std::vector<uint8_t> block(pBomb->GetDataSize());
  pBomb->SaveData(block.data());
  const int32_t iFragment = 5;
  const uint32_t uBase = MissilePayload::kOwnDataSize;
  std::memcpy(block.data() + uBase + offsetof(BasePayload::LogicalBlock, m_ChainedKinds), &iFragment, 4);
  const uint32_t uCount = 1;
  std::memcpy(block.data() + uBase + offsetof(BasePayload::LogicalBlock, m_ChainedKindCount), &uCount, 4);
  pBomb->RestoreData(block.data());
  ASSERT_EQ(pBomb->GetChainedPayloadID(0), 5);
  EXPECT_TRUE(m_pMan->IsKindSettled(4));
  DropAt(m_pMan->FindFreePayload(5), 0.0f);
  EXPECT_FALSE(m_pMan->IsKindSettled(5));
  EXPECT_FALSE(m_pMan->IsKindSettled(4));
  EXPECT_TRUE(m_pMan->IsKindSettled(1));  // always settled
}

// The input list holds 64 payloads: a 65th that takes input becomes the
// last input payload without a slot. A spawn that takes no input is listed
// nowhere and leaves both last-handle fields as they were.
TEST(PayloadManInputLists, A65thInputPayloadIsNotListedAndASpawnWithoutInputLeavesTheLastHandles) {
  payload_test_world::PayloadTestWorld world;
  PayloadMan& man = *world.m_pMan;
  std::vector<uint32_t> flames;
  for (uint32_t i = 0; i < PayloadMan::kMaxInputPayloads; ++i) {
    BasePayload* p = world.Spawn(PayloadEnum::kPayload_FlameThrower, 100.0f + 10.0f * static_cast<float>(i), -300.0f);
    ASSERT_NE(p, nullptr) << i;
    flames.push_back(p->GetHandle());
  }
  ASSERT_TRUE(std::equal(flames.begin(), flames.end(), std::begin(man.GetData().m_InputList)));
  BasePayload* p65 = world.Spawn(PayloadEnum::kPayload_Grenade, 50.0f, -300.0f);
  ASSERT_NE(p65, nullptr);
  EXPECT_EQ(man.GetData().m_LastInputPayload, p65->GetHandle());
  EXPECT_TRUE(std::equal(flames.begin(), flames.end(), std::begin(man.GetData().m_InputList)));
  EXPECT_EQ(std::count(std::begin(man.GetData().m_InputList), std::end(man.GetData().m_InputList), p65->GetHandle()),
            0);
  const PayloadMan::PayloadData before = man.GetData();
  const float afPosVel[4] = {20.0f, -300.0f, 0.0f, 0.0f};
  PayloadDrop quiet(PayloadEnum::kPayload_Bazooka, afPosVel, -1);
  quiet.m_TakeGadgetInput = false;
  BasePayload* pQuiet = world.SpawnDrop(quiet);
  ASSERT_NE(pQuiet, nullptr);
  EXPECT_EQ(std::memcmp(&before, &man.GetData(), sizeof(before)), 0);
}

TEST_F(PayloadManTest, GadgetInputDropsPayloadsThatLeftPlayAndKeepsTheRestInOrder) {
  BasePayload* p[3];
  for (BasePayload*& pp : p) {
    pp = m_pMan->FindFreePayload(2);
    DropAt(pp, 0.0f);
  }
  std::vector<uint8_t> block(m_pMan->GetDataSize());
  m_pMan->SaveData(block.data());
  PayloadMan::PayloadData data;
  std::memcpy(&data, block.data(), sizeof(data));
  for (uint32_t i = 0; i < 3; ++i) data.m_InputList[i] = data.m_WeaponInputList[i] = p[i]->GetHandle();
  std::memcpy(block.data(), &data, sizeof(data));
  m_pMan->RestoreData(block.data());
  ASSERT_EQ(m_pMan->GetNumTrackedPayloads(), 3u);
  // The per-tick checksums keep the manager's hash until a query changes
  // its lists: a query that finds them as they are leaves no mark.
  PayloadInputQuery quiet;
  m_pMan->QueryPayloadPermissions(quiet);  // the last handles follow the lists
  uint32_t uTick = 0;
  TickSums::KeptStateHash(uTick++, m_pMan.Get());
  ASSERT_FALSE(m_pMan->IsLogicalDataMarked());
  m_pMan->QueryPayloadPermissions(quiet);
  EXPECT_FALSE(m_pMan->IsLogicalDataMarked());
  p[1]->RemoveFromPlay();
  PayloadInputQuery query;
  m_pMan->QueryPayloadPermissions(query);
  EXPECT_TRUE(m_pMan->IsLogicalDataMarked());
  EXPECT_EQ(TickSums::KeptStateHash(uTick, m_pMan.Get()), TickSums::StateHash(uTick, m_pMan.Get()));
  ++uTick;
  for (uint8_t u : query.m_Allow) EXPECT_EQ(u, 1) << "a grenade withholds nothing";
  EXPECT_EQ(m_pMan->GetNumTrackedPayloads(), 2u);
  EXPECT_EQ(m_pMan->GetTrackedPayload(1), p[2]->GetHandle());
  EXPECT_EQ(m_pMan->GetData().m_LastInputPayload, p[2]->GetHandle());
  EXPECT_EQ(m_pMan->GetData().m_WeaponInputList[1], p[2]->GetHandle());
  m_pMan->QueryPayloadPermissions(quiet);
  EXPECT_FALSE(m_pMan->IsLogicalDataMarked());
  uint32_t uStale = 0;
  EXPECT_EQ(TickSums::KeptStateHash(uTick, m_pMan.Get(), true, &uStale),
            TickSums::StateHash(uTick, m_pMan.Get()));
  EXPECT_EQ(uStale, 0u);

  // A handle that names no pooled payload refuses the block whole.
  const struct {
    size_t uOffset;
    uint32_t uValue;
  } kBad[] = {{offsetof(PayloadMan::PayloadData, m_InputList), 14 * 256},
              {offsetof(PayloadMan::PayloadData, m_WeaponInputList) + 8, 1 * 256 + 8},
              {offsetof(PayloadMan::PayloadData, m_LastInputPayload), 82 * 256},
              {offsetof(PayloadMan::PayloadData, m_SharedRandoms), 0x7FC00000u}};
  for (const auto& c : kBad) {
    std::vector<uint8_t> bad = block;
    std::memcpy(bad.data() + c.uOffset, &c.uValue, 4);
    m_pMan->RestoreData(bad.data());
    EXPECT_EQ(m_pMan->GetNumTrackedPayloads(), 2u) << c.uOffset;
  }
}

TEST_F(PayloadManTest, AFixedSpreadLaunchesEvenlyAndOneChainedPayloadStraight) {
  BasePayload* p = m_pMan->GetFirstOfKind(4);
  p->SetChainedSpread(5, true, 90.0f, 0.0f, 100.0f);
  const float kX[5] = {-1.0f, -0.70710677f, 0.0f, 0.70710677f, 1.0f};
  for (int32_t i = 0; i < 5; ++i) {
    CollisionVec2 pos, vel;
    p->GetChainedPayloadLaunch(pos, vel, {10.0f, 10.0f}, i);
    EXPECT_NEAR(vel.x, kX[i], 1e-6f) << i;
    EXPECT_NEAR(pos.x, 10.0f + 8.0f * kX[i], 1e-5f) << i;
  }
  p->SetChainedSpread(1, true, 90.0f, 0.0f, 100.0f);
  CollisionVec2 pos, vel;
  p->GetChainedPayloadLaunch(pos, vel, {0.0f, 0.0f}, 0);
  EXPECT_FLOAT_EQ(vel.x, 0.0f);
  EXPECT_FLOAT_EQ(vel.y, -1.0f);
  // More than the order holds is reported and clamped.
  m_Asserts.Clear();
  p->SetChainedSpread(40, true, 90.0f, 0.0f, 100.0f);
  EXPECT_TRUE(Reported("Reached chained payload limit!"));
  // The real match keeps the spread order.
  DropAt(p, 0.0f);
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(p->GetLogicalBlock().m_SpreadOrder[i], i);
}

TEST_F(PayloadManTest, OnlyASimulationShufflesTheSpreadOrderAndItTakesTheLatchesThatTheNextDropRefills) {
  BasePayload* p = m_pMan->GetFirstOfKind(4);
  p->SetChainedSpread(5, true, 90.0f, 0.0f, 100.0f);
  // The first drop fills every latch; the real game takes none.
  DropAt(p, 0.0f);
  for (const XRandomLatch& latch : p->GetLogicalBlock().m_Latches) EXPECT_TRUE(latch.IsReady());
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(p->GetLogicalBlock().m_SpreadOrder[i], i);
  // A simulation's drop shuffles the five with four latches: still a
  // permutation of 0..4, the rest in place.
  bool bMoved = false;
  for (int iDrop = 0; iDrop < 8; ++iDrop) {
    Property::SetSimulationUpdate(true);
    DropAt(p, 1.0f);
    Property::SetSimulationUpdate(false);
    const BasePayload::LogicalBlock& d = p->GetLogicalBlock();
    EXPECT_FALSE(d.m_Latches[0].IsReady());
    EXPECT_FALSE(d.m_Latches[3].IsReady());
    EXPECT_TRUE(d.m_Latches[4].IsReady());
    std::vector<int32_t> order(d.m_SpreadOrder, d.m_SpreadOrder + 5);
    for (int32_t i = 0; i < 5; ++i) bMoved = bMoved || order[i] != i;
    std::sort(order.begin(), order.end());
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(order[i], i);
    for (int32_t i = 5; i < 32; ++i) EXPECT_EQ(d.m_SpreadOrder[i], i);
    // The next real drop refills the four taken and keeps the order.
    DropAt(p, 2.0f);
    for (const XRandomLatch& latch : p->GetLogicalBlock().m_Latches) EXPECT_TRUE(latch.IsReady());
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(p->GetLogicalBlock().m_SpreadOrder[i], i);
  }
  EXPECT_TRUE(bMoved);
}

// A shot simulation runs as a job, on any of the job threads: its drops
// refill the latches from the payload's own draws (the manager's shared
// numbers from its draw counter on), never from the match's stream, so the
// match's draws after any number of simulated drops are the ones it would
// have made without them, and a simulated drop shuffles alike every time.
TEST_F(PayloadManTest, ASimulationsDropRefillsTheLatchesFromItsOwnDrawsAndLeavesTheMatchsStream) {
  BasePayload* p = m_pMan->GetFirstOfKind(4);
  p->SetChainedSpread(5, true, 90.0f, 0.0f, 100.0f);
  m_pMan->SetRoundRandomWord(0x1234u);
  const uint32_t uCounter = p->GetHandle() ^ 0x1234u;
  const TaskManager::LogicalUpdateScope logical;
  std::vector<int32_t> firstOrder;
  for (int iDrop = 0; iDrop < 4; ++iDrop) {
    TaskManager::SeedRandom(99);
    p->EmptyRandomLatches();
    Property::SetSimulationUpdate(true);
    DropAt(p, 1.0f);
    Property::SetSimulationUpdate(false);
    const BasePayload::LogicalBlock& d = p->GetLogicalBlock();
    // Four taken by the shuffle; the rest hold the shared numbers in turn.
    for (uint32_t i = 4; i < BasePayload::kNumLatches; ++i) {
      XRandomLatch latch = d.m_Latches[i];
      ASSERT_TRUE(latch.IsReady()) << i;
      EXPECT_EQ(latch.Take(), m_pMan->GetRandom(uCounter + i + 1)) << i;
    }
    const std::vector<int32_t> order(d.m_SpreadOrder, d.m_SpreadOrder + 5);
    if (iDrop == 0) firstOrder = order;
    EXPECT_EQ(order, firstOrder) << "drop " << iDrop;
    // The match's stream is where the seed left it.
    XRandom reference;
    reference.Seed(99);
    EXPECT_EQ(QebLogicalRandom(), reference.Draw()) << "drop " << iDrop;
  }
  // A real drop draws its latches from the match's stream.
  TaskManager::SeedRandom(99);
  p->EmptyRandomLatches();
  DropAt(p, 2.0f);
  XRandom reference;
  reference.Seed(99);
  for (uint32_t i = 0; i < BasePayload::kNumLatches; ++i) reference.Draw();
  EXPECT_EQ(QebLogicalRandom(), reference.Draw());
}

TEST_F(PayloadManTest, EveryDropMixesTheRoundsWordIntoItsRandomDrawCounter) {
  BasePayload* p = m_pMan->GetFirstOfKind(4);
  // The manager starts a round with word 0 until the round logic sets it.
  EXPECT_EQ(m_pMan->GetRoundRandomWord(), 0u);
  DropAt(p, 0.0f);
  EXPECT_EQ(p->GetLogicalBlock().m_RandomDrawCounter, p->GetHandle());
  for (const uint32_t uWord : {0xDEADBEEFu, 0x00000400u, 0xFFFFFFFFu}) {
    m_pMan->SetRoundRandomWord(uWord);
    DropAt(p, 1.0f);
    EXPECT_EQ(p->GetLogicalBlock().m_RandomDrawCounter, p->GetHandle() ^ uWord) << uWord;
    // The draws count on from there, and the next drop starts again.
    p->GetNextRandom();
    p->GetNextRandom();
    EXPECT_EQ(p->GetLogicalBlock().m_RandomDrawCounter, (p->GetHandle() ^ uWord) + 2u) << uWord;
    DropAt(p, 2.0f);
    EXPECT_EQ(p->GetLogicalBlock().m_RandomDrawCounter, p->GetHandle() ^ uWord) << uWord;
    // The word is in the manager's snapshot block.
    EXPECT_EQ(m_pMan->GetData().m_RoundRandomWord, uWord);
  }
  // A round start's notice keeps the word: the round logic draws it before
  // the round's start snapshot.
  m_pMan->NotifyRoundStart();
  EXPECT_EQ(m_pMan->GetRoundRandomWord(), 0xFFFFFFFFu);
}

TEST_F(PayloadManTest, APayloadCountsItsTimeFromTheDropAndNotBefore) {
  BasePayload* p = m_pMan->GetFirstOfKind(62);
  EXPECT_EQ(p->GetTimeSinceDrop(), -1.0f);
  EXPECT_TRUE(Reported("GetTimeSinceDrop - Invalid drop time"));
  EXPECT_EQ(BasePayload().GetEquipID(), 35);  // the base answers Nothing
  DropAt(p, 2.0f);
  EXPECT_EQ(p->GetTimeSinceDrop(), 0.0f);
  EXPECT_EQ(p->GetDropTime(), 2.0f);
  EXPECT_TRUE(p->IsReadyToSuspend());
  // A restored block that names another payload is refused.
  std::vector<uint8_t> block(p->GetDataSize());
  p->SaveData(block.data());
  const uint32_t uOther = 62 * 256 + 1;
  // The base block follows the KX7's and the sentry's own.
  const size_t uBase = KX7SentryGunPayload::kOwnDataSize + SentryGunPayload::kOwnDataSize;
  std::memcpy(block.data() + uBase + offsetof(BasePayload::LogicalBlock, m_Handle), &uOther, 4);
  m_Asserts.Clear();
  p->RestoreData(block.data());
  EXPECT_TRUE(Reported("restored BasePayload block refused"));
  EXPECT_EQ(p->GetHandle(), 62u * 256u);
}

// A pooled payload out of play keeps its per-tick checksum hash, whether or
// not it was ever in play: its summed form is its flags alone until a drop
// puts it in play, and the drop marks it. Through a drop, a stay in play,
// a restore that puts it back into its pool (as a rewind does) and a second
// drop, the kept hashes give the fresh hash and the check finds no stale
// one.
TEST_F(PayloadManTest, APayloadOutOfPlayKeepsItsTickSumsHashUntilItIsDropped) {
  for (const int32_t iKind : {2, static_cast<int32_t>(PayloadEnum::kPayload_SentryGun)}) {
    const std::string strKind = "kind " + std::to_string(iKind);
    TaskObject* pRoot = m_pRoot.Get();
    uint32_t uTick = 0;
    const auto check = [&](const std::string& strWhat) {
      const uint32_t uFresh = TickSums::StateHash(uTick, pRoot);
      EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot), uFresh) << strKind << ", " << strWhat;
      uint32_t uStale = 0;
      TickSums::KeptStateHash(uTick, pRoot, true, &uStale);
      EXPECT_EQ(uStale, 0u) << strKind << ", " << strWhat;
      ++uTick;
    };
    float fTime = 0.0f;
    const auto update = [&](const std::string& strWhat, int iTicks) {
      for (int i = 0; i < iTicks; ++i) {
        {
          const TaskManager::LogicalUpdateScope logical;
          m_pTaskMan->LogicalUpdate(fTime);
        }
        fTime += TaskMan::kLogicStep;
        check(strWhat + ", tick " + std::to_string(i));
      }
    };
    BasePayload* p = m_pMan->FindFreePayload(iKind);
    ASSERT_NE(p, nullptr) << strKind;
    std::vector<uint8_t> pooled(p->GetDataSize());
    p->SaveData(pooled.data());
    check("in the pool");
    EXPECT_TRUE(p->MarksLogicalWrites()) << strKind;
    for (int iDrop = 0; iDrop < 2; ++iDrop) {
      const std::string strDrop = "drop " + std::to_string(iDrop);
      DropAt(p, fTime);
      check(strDrop);
      EXPECT_FALSE(p->MarksLogicalWrites()) << strKind << ", " << strDrop;
      update(strDrop + " in play", 3);
      p->RestoreData(pooled.data());
      ASSERT_FALSE(p->IsInPlay(true, false)) << strKind << ", " << strDrop;
      EXPECT_TRUE(p->MarksLogicalWrites()) << strKind << ", " << strDrop;
      check(strDrop + " back in the pool");
      update(strDrop + " in the pool", 2);
    }
  }
}

}  // namespace

// A drop hands the payload's deployment line (none in the game's data) to
// the speech manager, which replaces the gadget's; the no-damage line stays.
TEST_F(PayloadManTest, ADropReplacesTheDeploymentLineAndKeepsTheNoDamageLine) {
  QebPtr<ZarnSpeechMan> pSpeech = new ZarnSpeechMan;
  pSpeech->SetPayloadSpeech("UseRope", "BazookaMiss");
  DropAt(m_pMan->GetFirstOfKind(11), 1.0f);
  EXPECT_EQ(pSpeech->GetSpeechData().m_DeploymentBucket, -1);
  EXPECT_EQ(pSpeech->GetSpeechData().m_NoDamageBucket, 22);
}
