// The meteor strike: the clamps and the start height, the aimed thirds, the
// launch timing from the pre-drawn stock, the shuffle with few meteors, the
// replay mark, the end through reset or completion, and a bad block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/RandomStrikeGadget.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/CameraMan.h"
#include "game/world/DestructibleEntity.h"
#include "qeb/qebscript/Datum.h"

namespace {

using namespace GadgetInputEvents;

// Counts the callbacks the gadget makes to its watcher. The counts are never set back to zero, so
// a test that calls Start twice sees the sum of both runs.
class RandomStrikeWatcher : public GadgetWatcher {
 public:
  void OnDeployed() override { ++m_Deployed; }
  void OnCompleted() override { ++m_Completed; }
  int m_Deployed = 0;
  int m_Completed = 0;
};

// Builds the key text for one strike. Just the three counts vary; the timings stay fixed because
// the tests check against them: the first launch at 0.5 s, gaps of 0.1 to 0.3 s, a speed of 10 and
// a reset delay of 1 s. Changing a number here means changing those checks as well.
std::string RandomStrikeKeys(int iMeteors, int iRandom, int iFakes) {
  return "RumbleSound = \"\"; LaunchDelay = 0.5; NumMeteors = " + std::to_string(iMeteors) +
         "; NumRandomMeteors = " + std::to_string(iRandom) + "; NumFakeMeteors = " + std::to_string(iFakes) +
         "; MinDelay = 0.1; MaxDelay = 0.3; MinFakeMeteorDelay = 0.1; MaxFakeMeteorDelay = 0.2; InitialSpeed = 10.0; "
         "FakeMeteorTimeToImpact = 2.0; FakeMeteorWaterLevelOffset = 10.0; ResetDelay = 1.0; SteamEffect = \"\"; "
         "FakeMeteorExplosion = \"\"; FakeMeteorMeshName = \"Fake\"; EventWaveSize = 1.0; EventWaveSpeed = 1.0;";
}

class RandomStrikeGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  // Deselects while the manager that handed out the gadget still exists, then drops the pointers
  // before the base class tears down. With the pointer null a second call skips the deselect,
  // which matters because one test calls this itself before the framework does.
  void TearDown() override {
    if (m_pGadget && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pGadget = nullptr;
    m_pReplay = nullptr;
    GadgetManFixture::TearDown();
  }
  // Selects a freshly set up strike. The tick counter is left alone, so a second Start in the same
  // test goes on in time instead of jumping back. A failed ASSERT leaves just this method, not the
  // calling test.
  void Start(const std::string& strKeys) {
    m_pDatum = gadgettest::ParseEquip(strKeys);
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<RandomStrikeGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_RandomStrike));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&RandomStrikeGadget::c_class));
    m_Params = gadgettest::StandingParams();
    m_pGadget->SetUp(EquipEnum::kEquip_Ragnavor, m_pDatum.Get());
    m_pGadget->SetWatcher(&m_Watcher);
    m_pGadget->Select(&m_Params);
  }
  // Runs one frame. The time is computed from the whole tick number, not summed up, so putting
  // m_iTick back gives exactly the same times again. The input is cleared last, after both updates
  // have had their chance to see it. Afterwards m_Params.m_Time still holds the time of the tick
  // just run.
  void Tick() {
    m_Params.m_Time = static_cast<float>(m_iTick++) * kStep;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    m_pGadget->LogicUpdate(m_Params.m_Time);
    gadgettest::Send(kClear, nullptr, 0.0f);
  }
  // Presses fire for a single tick and then lets go. On return m_Params.m_Time is the moment of
  // firing, from which the launch delay is measured.
  void Fire() {
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
    gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  }

  RandomStrikeGadget* m_pGadget = nullptr;
  QebPtr<ReplayMan> m_pReplay;
  QebPtr<QebScript::Datum> m_pDatum;
  RandomStrikeWatcher m_Watcher;
  GadgetParams m_Params;
  // Starts at 1, so the first tick runs at 1/60 s and not at time zero.
  int32_t m_iTick = 1;
};

TEST_F(RandomStrikeGadgetTest, CountsAboveFortyAreFortyAndWithNoRandomMeteorsEveryOneIsAimedAtTheThirdsInTurn) {
  m_pReplay = new ReplayMan;
  // The turn is being recorded for its instant replay.
  ASSERT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Record), S_OK);
  Start(RandomStrikeKeys(55, 0, 60));
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), RandomStrikeGadget::kState_Waiting);
  Fire();
  ASSERT_EQ(m_pGadget->GetState(), RandomStrikeGadget::kState_Striking);
  const auto& d = m_pGadget->GetStrikeData();
  EXPECT_EQ(d.m_MeteorCount, 40u);
  EXPECT_EQ(d.m_FakeCount, 40u);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  const CollisionRect r = DestructibleEntity::GetWorldBounds();
  const float w = r.right - r.left;
  const float h = (r.top - r.bottom) * 2.0f + 240.0f;
  for (uint32_t j = 0; j < 40; ++j) {
    SCOPED_TRACE(j);
    // Meteors 0, 1, 2 take the left, middle and right third, and meteor 3 starts on the left
    // again. Of forty, the left third gets 14 and the others 13.
    const float fSlice = static_cast<float>(j % 3);
    EXPECT_FLOAT_EQ(d.m_Start[j][1], h);
    EXPECT_GE(d.m_Start[j][0], r.left + fSlice * w / 3.0f - 1e-2f);
    EXPECT_LE(d.m_Start[j][0], r.left + (fSlice + 1.0f) * w / 3.0f + 1e-2f);
    // Down towards the world bottom at the strike's speed, into its third.
    EXPECT_NEAR(std::hypot(d.m_Velocity[j][0], d.m_Velocity[j][1]), 10.0f, 1e-3f);
    // Follows the straight path down to the world bottom. Both the drop and the downward speed are
    // negative, so their quotient is a positive fall time: a drop of -1240 at -8 takes 155 s, and
    // a sideways speed of 6 then moves the meteor 930 to the right.
    const float fEndX = d.m_Start[j][0] + d.m_Velocity[j][0] * (r.bottom - h) / d.m_Velocity[j][1];
    const bool bInThird = j % 3 == 0   ? fEndX <= r.left + w * 0.334f
                          : j % 3 == 1 ? std::fabs(fEndX) <= w * 0.33f + 1e-2f
                                       : fEndX >= r.right - w * 0.334f;
    EXPECT_TRUE(bInThird) << fEndX;
  }
  // The launch order is a permutation of the forty.
  std::vector<int32_t> order(d.m_LaunchOrder, d.m_LaunchOrder + 40);
  // Sorted, a permutation must read 0 to 39; a number drawn twice would push another out and show
  // up as a mismatch.
  std::sort(order.begin(), order.end());
  for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(order[i], i);
  // The strike marks the replay in the next logic update.
  ASSERT_EQ(m_pReplay->GetEventCount(), 1u);
  EXPECT_EQ(m_pReplay->GetCurrentSegment().GetEventsBegin()[0].m_uKind, ReplaySeg::kType_RandomStrike);
  EXPECT_FALSE(m_Asserts.HasExpression("No numbers left"));
}

TEST_F(RandomStrikeGadgetTest, TheFirstMeteorFallsAfterTheLaunchDelayAndEachNextAfterItsDrawnDelayThenTheStrikeCompletes) {
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetTurnTime(30.0f);
  pStats->SetTurnTimerRunning(true);
  Start(RandomStrikeKeys(5, 5, 3));
  Tick();
  Fire();
  const float fFire = m_Params.m_Time;
  const auto& d = m_pGadget->GetStrikeData();
  std::vector<float> launches;
  bool bClockRan = false;  // the turn clock stands still while meteors fall
  for (int i = 0; i < 400 && m_pGadget->GetState() == RandomStrikeGadget::kState_Striking; ++i) {
    const uint32_t uBefore = d.m_Launched;
    Tick();
    // The data is a live reference, so a changed count means a launch in this tick. Two launches
    // in one tick would leave one entry, but the shortest gap of 0.1 s is six ticks.
    if (d.m_Launched != uBefore) launches.push_back(m_Params.m_Time);
    // The state is read again after the tick, so the tick that ends the strike may already restart
    // the clock.
    bClockRan |= pStats->IsTurnTimerRunning() && m_pGadget->GetState() == RandomStrikeGadget::kState_Striking;
  }
  EXPECT_FALSE(bClockRan);
  ASSERT_EQ(launches.size(), 5u);
  EXPECT_NEAR(launches[0] - fFire, 0.5f, kStep + 1e-4f);
  for (size_t i = 1; i < launches.size(); ++i) {
    // Delay i - 1 lies between launches i - 1 and i, so five meteors use four delays. A launch can
    // happen only on a tick, hence the tolerance of one step.
    EXPECT_NEAR(launches[i] - launches[i - 1], d.m_Delays[i - 1], kStep + 1e-4f) << i;
    EXPECT_GE(d.m_Delays[i - 1], 0.1f);
    EXPECT_LE(d.m_Delays[i - 1], 0.3f);
  }
  // One deployment a turn: the strike finishes and completes after the
  // reset delay.
  EXPECT_EQ(m_pGadget->GetState(), RandomStrikeGadget::kState_Finishing);
  // Ninety ticks are 1.5 s, enough for the reset delay of 1 s.
  for (int i = 0; i < 90 && m_pGadget->GetState() != RandomStrikeGadget::kState_Done; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetState(), RandomStrikeGadget::kState_Done);
  EXPECT_EQ(m_Watcher.m_Completed, 1);
  EXPECT_TRUE(pStats->IsTurnTimerRunning());
  pStats = nullptr;
}

TEST_F(RandomStrikeGadgetTest, OneMeteorOrNoneNeedsNoShuffleAndNeverRunsOutOfNumbers) {
  for (int iCount : {0, 1, 2}) {
    SCOPED_TRACE(iCount);
    // Gives every count a new manager and an empty assert log, so a message from one pass can't be
    // blamed on the next.
    TearDown();
    GadgetManFixture::SetUp();
    m_Asserts.Clear();
    Start(RandomStrikeKeys(iCount, 0, iCount));
    Tick();
    Fire();
    const auto& d = m_pGadget->GetStrikeData();
    EXPECT_EQ(d.m_MeteorCount, static_cast<uint32_t>(iCount));
    if (iCount == 1) {
      EXPECT_EQ(d.m_LaunchOrder[0], 0);
    }
    if (iCount == 2) {
      EXPECT_TRUE((d.m_LaunchOrder[0] == 0 && d.m_LaunchOrder[1] == 1) ||
                  (d.m_LaunchOrder[0] == 1 && d.m_LaunchOrder[1] == 0));
    }
    EXPECT_FALSE(m_Asserts.HasExpression("No numbers left"));
  }
}

TEST_F(RandomStrikeGadgetTest, ABadStrikeBlockIsRefusedWhole) {
  Start(RandomStrikeKeys(10, 3, 5));
  Tick();
  Fire();
  const uint32_t kOrder = offsetof(RandomStrikeGadget::RandomStrikeData, m_LaunchOrder);
  const uint32_t kFakeState = offsetof(RandomStrikeGadget::RandomStrikeData, m_FakeState);
  const uint32_t kRandoms = offsetof(RandomStrikeGadget::RandomStrikeData, m_Randoms);
  // The strike is already running, so the block holds live values. Launch order entries run from 0
  // to 39, which puts 40 and -1 just outside at either end; 0x7FC00000 is the bit pattern of a
  // float NaN, which an ordinary range comparison can let through.
  gadgettest::ExpectRefusedWhole(*m_pGadget,
                                 {{24, 9},
                                  {32, 41},
                                  {36, 11},
                                  {kOrder + 8, 40},
                                  {kOrder, -1},
                                  {1000, 41},
                                  {kFakeState + 4, 3},
                                  {kRandoms, 2},
                                  {kRandoms + 4, 0x7FC00000},
                                  {offsetof(RandomStrikeGadget::RandomStrikeData, m_ReplayMark), 5}},
                                 [&] { Tick(); });
}

TEST_F(RandomStrikeGadgetTest, TheStrikeHoldsACameraActivityAndTheCameraViewWhileTheMeteorsFall) {
  QebPtr<ActivityMan> pActivities = new ActivityMan;
  pActivities->Initialize();
  QebPtr<CameraMan> pCamera = new CameraMan;
  // A starting value other than the 2 expected during the strike, so that both the change and the
  // way back can be seen.
  pCamera->SetTrackingSelection(1);
  // Both passes share the two managers, so the second also needs the first to have left no
  // activity behind.
  for (bool bCutShort : {false, true}) {
    Start(RandomStrikeKeys(3, 3, 0));
    const ActivityOwner self = m_pGadget->GetActivityOwner();
    Tick();
    EXPECT_EQ(pActivities->GetCount(), 0);
    Fire();
    ASSERT_EQ(m_pGadget->GetState(), RandomStrikeGadget::kState_Striking);
    Tick();
    ASSERT_TRUE(m_pGadget->HasActivity());
    EXPECT_EQ(pActivities->GetCount(), 1);
    EXPECT_TRUE(pActivities->GetFlagByOwner(self));
    EXPECT_EQ(pActivities->GetInterestByOwner(self), Interest::kInterest_NotInteresting);
    EXPECT_EQ(pCamera->GetTrackingSelection(), 2);
    if (bCutShort) {
      // Deselected mid-strike: the activity goes and the camera tracks again.
      m_pGadget->Deselect(&m_Params);
    } else {
      for (int i = 0; i < 400 && m_pGadget->GetState() == RandomStrikeGadget::kState_Striking; ++i) Tick();
      ASSERT_EQ(m_pGadget->GetState(), RandomStrikeGadget::kState_Finishing);
      Tick();  // the first update outside the striking state lets it go
      EXPECT_FALSE(m_pGadget->HasActivity());
      EXPECT_EQ(pActivities->GetCount(), 0);
      EXPECT_EQ(pCamera->GetTrackingSelection(), 2);  // held until the strike completes
      for (int i = 0; i < 90 && m_pGadget->GetState() != RandomStrikeGadget::kState_Done; ++i) Tick();
      ASSERT_EQ(m_pGadget->GetState(), RandomStrikeGadget::kState_Done);
    }
    EXPECT_FALSE(m_pGadget->HasActivity()) << bCutShort;
    EXPECT_EQ(pActivities->GetCount(), 0) << bCutShort;
    EXPECT_EQ(pCamera->GetTrackingSelection(), 1) << bCutShort;
    // The cut-short pass has already deselected the gadget; the check avoids doing it twice.
    if (m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
  }
  pCamera = nullptr;
  pActivities = nullptr;
}

}  // namespace

// Numbers are drawn from the front of the stock and the search for the next
// one goes on from the last one found: a strike restored mid-way must draw
// and launch exactly as it did the first time.
TEST_F(RandomStrikeGadgetTest, AStrikeRestoredMidWayDrawsAndLaunchesAsTheFirstTime) {
  Start(RandomStrikeKeys(40, 20, 40));
  Tick();
  Fire();
  // 45 ticks are 0.75 s, past the launch delay of 0.5 s. With 39 gaps of at least 0.1 s still to
  // run from the first launch, the snapshot falls in the middle of the launches.
  for (int i = 0; i < 45; ++i) Tick();
  // Copies the whole block as bytes, so a difference in any field counts, even one that no test
  // names.
  auto StrikeBytes = [this] {
    std::vector<uint8_t> v(sizeof(RandomStrikeGadget::RandomStrikeData));
    std::memcpy(v.data(), &m_pGadget->GetStrikeData(), v.size());
    return v;
  };
  std::vector<uint8_t> saved(m_pGadget->GetDataSize());
  m_pGadget->SaveData(saved.data());
  // The tick counter belongs to the test and not to the saved data. Without putting it back, the
  // replayed ticks would run at later times and the launches would differ.
  const int32_t iSavedTick = m_iTick;
  const std::vector<uint8_t> atSave = StrikeBytes();
  for (int i = 0; i < 200; ++i) Tick();
  const std::vector<uint8_t> first = StrikeBytes();
  ASSERT_NE(first, atSave) << "nothing happened after the snapshot: the case shows nothing";

  m_pGadget->RestoreData(saved.data());
  m_iTick = iSavedTick;
  EXPECT_EQ(StrikeBytes(), atSave);
  for (int i = 0; i < 200; ++i) Tick();
  EXPECT_EQ(StrikeBytes(), first);
  EXPECT_FALSE(m_Asserts.HasExpression("No numbers left"));
}
