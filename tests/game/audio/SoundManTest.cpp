/*
 * Exercises two separate parts of SoundMan: the logical block (random latches, speech wait, duck
 * values), which is saved, compared and checksummed, and the queue of fired sounds, which stays
 * outside it. LogicUpdate fills the latches from the shared logical generator and
 * GetRandomDuration spends them, so the random tests seed the generator just before an update.
 * PlaySound and PlaySoundAt are static and take no manager, so what they do depends on which
 * manager is alive. The fixture therefore makes a fresh one for each test, while the
 * SoundManSimulation tests make their own to control when one exists.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/audio/SoundMan.h"
#include "game/tasktree/Property.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// A sound manager inside one of the AI's simulations.
class SimulatedSoundMan : public SoundMan {
 public:
  // This override is the one difference from a plain SoundMan, and it is enough to keep fired
  // sounds out of the queue.
  int32_t GetSimulationID() override { return 2; }
};

class SoundManTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pSoundMan = new SoundMan; }
  // The logical draws the latches should hold after a refill from a seed.
  static std::vector<float> Draws(uint32_t uSeed, uint32_t uCount) {
    // This reseeds and advances the same generator that LogicUpdate draws from, so a caller has to
    // seed again before the update it wants to predict.
    QebLogicalRandomSeed(uSeed);
    std::vector<float> values;
    for (uint32_t u = 0; u < uCount; ++u) values.push_back(QebLogicalRandomFloat());
    return values;
  }
  std::vector<uint8_t> Snapshot() {
    std::vector<uint8_t> bytes(m_pSoundMan->GetDataSize());
    EXPECT_EQ(m_pSoundMan->SaveData(bytes.data()), bytes.size());
    return bytes;
  }

  // Declared before the manager, so it is constructed first and destroyed last, and is still there
  // while the manager is torn down.
  QebAssertCapture m_Asserts;  // the random draws report outside a logic tick
  QebPtr<SoundMan> m_pSoundMan;
};

TEST_F(SoundManTest, StartsIdleWithEmptyLatchesAndTheDuckAtRest) {
  const SoundMan::LogicalBlock& block = m_pSoundMan->GetLogicalBlock();
  EXPECT_TRUE(block.m_bInitialised);
  EXPECT_EQ(block.m_fSpeechBusyUntil, 0.0f);
  EXPECT_EQ(block.m_iDuckState, 0);
  EXPECT_EQ(block.m_iDuckCategory, SoundMan::kDuckMusic);
  EXPECT_EQ(block.m_fDuckFactor, 1.0f);
  EXPECT_EQ(block.m_fDuckEndTime, -1.0f);
  EXPECT_EQ(block.m_iLastPlayed, -1);
  for (const XRandomLatch& latch : block.m_aLatches) EXPECT_FALSE(latch.IsReady());
  EXPECT_FALSE(m_pSoundMan->IsHoldingTurn());
  // Every byte of the block, padding included, is defined: two managers
  // built alike save the same bytes.
  const std::vector<uint8_t> first = Snapshot();
  // The fixture's reference is dropped first; a plain assignment would construct the second
  // manager while the first was still alive.
  m_pSoundMan = nullptr;
  m_pSoundMan = new SoundMan;
  EXPECT_EQ(Snapshot(), first);
}

TEST_F(SoundManTest, TheLatchesHoldTheLogicalDrawsInOrderAndGiveDurationsInRange) {
  // The first half predicts the first fill, the second half the refill after every latch has been
  // used.
  const std::vector<float> expected = Draws(77, 2 * SoundMan::kMaxThreadedRands);
  QebLogicalRandomSeed(77);
  m_pSoundMan->LogicUpdate(0.0f);
  for (uint32_t u = 0; u < SoundMan::kMaxThreadedRands; ++u) {
    const float fDuration = m_pSoundMan->GetRandomDuration();
    // A draw of 0 gives 1.5 and a draw of 0.5 gives 2.75, which is also the value returned when
    // the latches run out.
    EXPECT_EQ(fDuration, expected[u] * 2.5f + 1.5f) << u;
    EXPECT_GE(fDuration, 1.5f);
    EXPECT_LT(fDuration, 4.0f);
  }
  // All 128 used this step: reported, and the middle of the range.
  m_Asserts.Clear();
  EXPECT_EQ(m_pSoundMan->GetRandomDuration(), 2.75f);
  EXPECT_TRUE(m_Asserts.HasExpression("SoundMan::GetRandomDuration - ran out - kMaxThreadedRands too low?"));
  // The next step refills all of them with the following draws.
  m_pSoundMan->LogicUpdate(1.0f / 60.0f);
  // Index 128 is the draw right after the first fill, so the call that ran out must not have taken
  // one from the generator.
  EXPECT_EQ(m_pSoundMan->GetRandomDuration(), expected[SoundMan::kMaxThreadedRands] * 2.5f + 1.5f);
}

TEST_F(SoundManTest, ARefillDrawsOnlyForTheLatchesUsed) {
  QebLogicalRandomSeed(5);
  m_pSoundMan->LogicUpdate(0.0f);
  for (int i = 0; i < 3; ++i) m_pSoundMan->GetRandomDuration();
  // Three draws refill latches 0..2 and the refill stops at latch 3.
  const std::vector<uint8_t> before = Snapshot();
  // Values 0 to 2 go into the used latches; the fourth is what the generator should give next.
  const std::vector<float> expected = Draws(9, 4);
  QebLogicalRandomSeed(9);
  m_pSoundMan->LogicUpdate(1.0f / 60.0f);
  EXPECT_EQ(QebLogicalRandomFloat(), expected[3]);  // the generator moved by three
  const SoundMan::LogicalBlock& block = m_pSoundMan->GetLogicalBlock();
  // This check has to come before the next GetRandomDuration, which uses up latch 0 again.
  for (const XRandomLatch& latch : block.m_aLatches) EXPECT_TRUE(latch.IsReady());
  EXPECT_EQ(m_pSoundMan->GetRandomDuration(), expected[0] * 2.5f + 1.5f);
  EXPECT_NE(Snapshot(), before);
}

TEST_F(SoundManTest, ActivationAndResetLeaveTheSpeechStateAlone) {
  EXPECT_TRUE(m_pSoundMan->IsActive());  // a new task runs
  m_pSoundMan->Suspend();                // as the match start leaves it
  EXPECT_FALSE(m_pSoundMan->IsActive());
  EXPECT_NE(m_pSoundMan->GetFlags() & TaskObject::kLogicSuspended, 0);
  m_pSoundMan->Activate();
  EXPECT_TRUE(m_pSoundMan->IsActive());
  EXPECT_EQ(m_pSoundMan->GetFlags() & (TaskObject::kSuspended | TaskObject::kLogicSuspended), 0);
  QebLogicalRandomSeed(3);
  m_pSoundMan->LogicUpdate(0.0f);
  // Gives the block a running speech as well as filled latches, so a Reset that cleared either
  // would change the snapshot.
  m_pSoundMan->NoteSpeechPlayed(2.0f);
  const std::vector<uint8_t> before = Snapshot();
  m_pSoundMan->Reset();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(m_pSoundMan->IsActive());
  EXPECT_TRUE(m_pSoundMan->IsHoldingTurn());
}

TEST_F(SoundManTest, ASpeechHoldsTheTurnUntilItEnds) {
  EXPECT_FALSE(m_pSoundMan->IsHoldingTurn());
  m_pSoundMan->NoteSpeechPlayed(1.5f);
  EXPECT_TRUE(m_pSoundMan->IsHoldingTurn());
  EXPECT_TRUE(m_pSoundMan->IsSpeechBusy(1.49f));
  // The end time itself is no longer busy: 1.49 is still inside the speech, 1.5 is not.
  EXPECT_FALSE(m_pSoundMan->IsSpeechBusy(1.5f));
  // A shorter line started later does not shorten the wait.
  m_pSoundMan->NoteSpeechPlayed(0.5f);
  // The later of the two ends is kept: 1.5 against 0.5 stays 1.5.
  EXPECT_EQ(m_pSoundMan->GetLogicalBlock().m_fSpeechBusyUntil, 1.5f);
}

TEST_F(SoundManTest, SoundsAreFiredAtTheirPositionsAndTheOldestDroppedWhenFull) {
  SoundMan::PlaySound("Zarns/Weapons/WaterRise");
  SoundMan::PlaySoundAt("Zarns/Physics/Sink", XVector2f{12.0f, -3.5f});
  SoundMan::PlaySound("");  // nothing to play
  // The empty name takes no place in the queue, so three calls leave two events.
  ASSERT_EQ(m_pSoundMan->GetFiredEventCount(), 2u);
  FiredSoundEvent event = m_pSoundMan->TakeFiredEvent();
  EXPECT_EQ(event.m_Event, "Zarns/Weapons/WaterRise");
  EXPECT_EQ(event.m_Position.x, 0.0f);
  event = m_pSoundMan->TakeFiredEvent();
  EXPECT_EQ(event.m_Event, "Zarns/Physics/Sink");
  EXPECT_EQ(event.m_Position.x, 12.0f);
  EXPECT_EQ(event.m_Position.y, -3.5f);
  // The position passed in has only x and y; z is filled with 0.
  EXPECT_EQ(event.m_Position.z, 0.0f);
  EXPECT_EQ(event.m_fVolume, 1.0f);
  // Taking from an empty queue is allowed and gives an event with an empty name.
  EXPECT_EQ(m_pSoundMan->TakeFiredEvent().m_Event, "");

  // The bound is inclusive, so one event more than the queue holds is fired; Event0 is pushed out
  // and Event1 becomes the oldest.
  for (uint32_t u = 0; u <= SoundMan::kMaxFiredEvents; ++u)
    SoundMan::PlaySound(("Event" + std::to_string(u)).c_str());
  EXPECT_EQ(m_pSoundMan->GetFiredEventCount(), SoundMan::kMaxFiredEvents);
  EXPECT_EQ(m_pSoundMan->TakeFiredEvent().m_Event, "Event1");
  // Fired sounds are presentation only: the logical block does not change.
  const std::vector<uint8_t> before = Snapshot();
  SoundMan::PlaySound("Zarns/Weapons/WaterRise");
  EXPECT_EQ(Snapshot(), before);
}

TEST(SoundManSimulation, NothingIsFiredInsideASimulation) {
  {
    // The inner scope releases this manager before the plain one below is made.
    QebPtr<SoundMan> pSimulated = new SimulatedSoundMan;
    SoundMan::PlaySound("Zarns/Weapons/WaterRise");
    SoundMan::PlaySoundAt("Zarns/Physics/Sink", XVector2f{1.0f, 2.0f});
    EXPECT_EQ(pSimulated->GetFiredEventCount(), 0u);
  }
  QebPtr<SoundMan> pSoundMan = new SoundMan;
  Property::SetSimulationUpdate(true);
  SoundMan::PlaySound("Zarns/Weapons/WaterRise");
  SoundMan::PlaySoundAt("Zarns/Physics/Sink", XVector2f{1.0f, 2.0f});
  // The flag is set through a static call and outlasts this test unless cleared, which would
  // silence the sounds fired afterwards.
  Property::SetSimulationUpdate(false);
  EXPECT_EQ(pSoundMan->GetFiredEventCount(), 0u);
  SoundMan::PlaySound("Zarns/Weapons/WaterRise");
  // A count of 1 rather than 3 shows that the two sounds fired during the simulation update were
  // dropped, not delayed.
  EXPECT_EQ(pSoundMan->GetFiredEventCount(), 1u);
}

TEST(SoundManSimulation, WithoutAManagerSoundsGoNowhere) {
  // Holds only if earlier tests have released their managers; with one left over, the calls below
  // would reach it.
  ASSERT_EQ(SoundMan::GetInstance(), nullptr);
  SoundMan::PlaySound("Zarns/Weapons/WaterRise");
  SoundMan::PlaySoundAt("Zarns/Physics/Sink", XVector2f{1.0f, 2.0f});
  // Nothing was kept back for a later manager: one made now fires only what
  // it is asked to from then on.
  QebPtr<SoundMan> pSoundMan = new SoundMan;
  EXPECT_EQ(pSoundMan->GetFiredEventCount(), 0u);
  SoundMan::PlaySoundAt("Zarns/Physics/Sink", XVector2f{1.0f, 2.0f});
  EXPECT_EQ(pSoundMan->GetFiredEventCount(), 1u);
}

TEST_F(SoundManTest, TheBlockIsSavedRestoredComparedAndChecksummed) {
  QebLogicalRandomSeed(11);
  m_pSoundMan->LogicUpdate(0.0f);
  const std::vector<uint8_t> saved = Snapshot();
  const uint32_t uChecksum = m_pSoundMan->GetDataChecksum();
  m_pSoundMan->GetRandomDuration();
  // Together with the spent latch, this changes two different parts of the block before the
  // comparison.
  m_pSoundMan->NoteSpeechPlayed(3.0f);
  EXPECT_NE(m_pSoundMan->GetDataChecksum(), uChecksum);
  const std::vector<uint8_t> changed = Snapshot();
  uint32_t uDifferences = 0;
  m_pSoundMan->CompareData(saved.data(), changed.data(), &uDifferences, 0);
  EXPECT_GT(uDifferences, 0u);
  EXPECT_EQ(m_pSoundMan->RestoreData(saved.data()), saved.size());
  EXPECT_EQ(m_pSoundMan->GetDataChecksum(), uChecksum);
  // The speech was noted after the save, so restoring also takes away its hold on the turn.
  EXPECT_FALSE(m_pSoundMan->IsHoldingTurn());
  EXPECT_EQ(m_pSoundMan->GetDataMemberName(0), "SoundMan");
  // The first and last byte offsets of the manager's own data both resolve to the same name.
  EXPECT_EQ(m_pSoundMan->GetDataMemberName(SoundMan::kOwnDataSize - 1), "SoundMan");
  std::string strText;
  m_pSoundMan->GetChecksumText(strText);
  char szOwn[16];
  // Needs 11 bytes with the terminator: a space, eight hex digits and a space.
  std::snprintf(szOwn, sizeof(szOwn), " %08x ", uChecksum);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: the
  // text must open with the manager's own checksum.
  EXPECT_EQ(strText.rfind(szOwn, 0), 0u);
}

}  // namespace
