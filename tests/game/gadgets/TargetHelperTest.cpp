// The target helper: cursor movement by buttons and mouse, selection,
// refusal, cancel and strike direction, the world clamp, and its block.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/gadgets/TargetHelper.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/CameraMan.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebscript/Datum.h"

namespace {

using gadgettest::GadgetManFixture;
using namespace GadgetInputEvents;

class TargetHelperTestCallback : public TargetHelperCallback {
 public:
  bool IsValidTarget(float fX, float /*fY*/) override {
    ++m_iCalls;
    return fX >= m_fMinValidX;
  }
  float m_fMinValidX = -1.0e9f;
  int32_t m_iCalls = 0;
};

class TargetHelperFixture : public GadgetManFixture {
 protected:
  TargetHelper& Helper() { return *m_pMan->GetTargetHelper(); }
  void Start(const char* pszTweak = nullptr, bool bLock = false) {
    if (pszTweak != nullptr) {
      m_pDatum = QebScript::Datum::Parse("Gadget.txt", pszTweak, pszTweak + std::strlen(pszTweak));
      ASSERT_TRUE(m_pDatum);
    }
    Helper().SetUp(m_pDatum.Get(), 0.0f, 0.0f);
    Helper().StartTargeting(&m_Callback, false, bLock);
    ASSERT_FALSE(Helper().UpdateTargeting());  // the first frame
    ASSERT_EQ(Helper().GetState(), TargetHelper::kState_Targeting);
  }
  // One logic tick: the input tree's edge clear, then the owner's update.
  bool Tick() {
    const bool bDone = Helper().UpdateTargeting();
    gadgettest::Send(kClear, nullptr, 0.0f);
    return bDone;
  }
  TargetHelperTestCallback m_Callback;
  QebPtr<QebScript::Datum> m_pDatum;
};

TEST_F(TargetHelperFixture, AHeldButtonAcceleratesTheCursorToFullSpeedOnTheTwentiethTick) {
  EXPECT_EQ(TargetHelper::kOwnDataSize, 292u);
  Start();
  gadgettest::Send(kPositive, "TargetRight", 1.0f);
  float fLast = Helper().GetTargetX();
  for (int32_t iTick = 1; iTick <= 22; ++iTick) {
    Tick();
    const float fWant = iTick < 20 ? 0.3f * static_cast<float>(iTick) : 6.0f;
    EXPECT_NEAR(Helper().GetTargetX() - fLast, fWant, 1e-4f) << iTick;
    fLast = Helper().GetTargetX();
  }
  // Letting go stops the cursor and the acceleration starts again.
  gadgettest::Send(kZero, "TargetRight", 0.0f);
  Tick();
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), fLast);
  EXPECT_EQ(Helper().GetData().m_Acceleration, 0.0f);
}

TEST_F(TargetHelperFixture, TheFirstMouseMoveAfterSetUpIsDroppedAndLaterOnesMoveTheCursor) {
  Start();
  gadgettest::Send(kValue, "TargetWorldX", 5.0f);
  gadgettest::Send(kValue, "TargetWorldY", 2.0f);
  gadgettest::Send(kPositive, "MouseMoved", 1.0f);
  Tick();
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), 0.0f);
  EXPECT_TRUE(Helper().GetData().m_MouseSeen);
  Tick();
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), 5.0f);
  EXPECT_FLOAT_EQ(Helper().GetTargetY(), -2.0f);  // the mouse's y grows downwards
}

TEST_F(TargetHelperFixture, ARefusedSelectionRaisesItsFlagForOneTickAndIsConsumed) {
  m_Callback.m_fMinValidX = 10.0f;
  Start();
  gadgettest::Send(kPositive, "TargetSelect", 1.0f);
  EXPECT_FALSE(Tick());
  EXPECT_TRUE(Helper().IsInvalidSelection());
  EXPECT_FALSE(Helper().IsTargetChosen());
  EXPECT_EQ(Helper().GetData().m_States[TargetHelper::kInput_Select], 0);
  EXPECT_FALSE(Tick());
  EXPECT_FALSE(Helper().IsInvalidSelection());
  // Moved to an acceptable place, the next press chooses it.
  Helper().SetTargetPosition(20.0f, 0.0f);
  Tick();  // the validity of the new place is seen first
  gadgettest::Send(kPositive, "TargetSelect", 1.0f);
  Tick();
  EXPECT_TRUE(Helper().IsTargetChosen());
  EXPECT_EQ(Helper().GetState(), TargetHelper::kState_Ended);
  EXPECT_FALSE(Helper().HasActivity());
  EXPECT_TRUE(Helper().UpdateTargeting());
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), 20.0f);
}

// The camera keeps to the cursor while it moves (no delay) and may look
// away seven seconds after it rests; a chosen target holds the equipment
// for the rest of the turn.
TEST_F(TargetHelperFixture, TheCameraKeepsToAMovingCursorAndAChosenTargetHoldsTheEquipment) {
  QebPtr<ActivityMan> pActivities = new ActivityMan;
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetWeaponSelectAllowed(true);
  const ActivityOwner owner = ActivityOwner::Of(kActivitySource_Helper, ActivityOwner::kHelper_Target);
  Start();
  ASSERT_TRUE(Helper().HasActivity());
  EXPECT_EQ(pActivities->GetValueByOwner(owner), 7.0f) << "a fresh cursor rests";
  const struct {
    const char* pszWhat;
    float fRight;
    float fDelay;
  } kSteps[] = {{"moving", 1.0f, 0.0f}, {"still moving", 1.0f, 0.0f}, {"at rest", 0.0f, 7.0f}};
  for (const auto& step : kSteps) {
    gadgettest::Send(step.fRight != 0.0f ? kPositive : kZero, "TargetRight", step.fRight);
    Tick();
    EXPECT_EQ(pActivities->GetValueByOwner(owner), step.fDelay) << step.pszWhat;
  }
  EXPECT_TRUE(pStats->IsWeaponSelectAllowed());
  gadgettest::Send(kPositive, "TargetSelect", 1.0f);
  Tick();
  ASSERT_TRUE(Helper().IsTargetChosen());
  EXPECT_FALSE(pStats->IsWeaponSelectAllowed());
}

TEST_F(TargetHelperFixture, CancelEndsTheSelectionAndOnlyAnEndedOneRestarts) {
  Start();
  EXPECT_FALSE(Helper().RestartTargeting());
  gadgettest::Send(kPositive, "TargetCancel", 1.0f);
  EXPECT_FALSE(Tick());
  EXPECT_TRUE(Helper().IsCancelled());
  EXPECT_TRUE(Helper().UpdateTargeting());
  EXPECT_TRUE(Helper().RestartTargeting());
  EXPECT_FALSE(Helper().IsCancelled());
  EXPECT_EQ(Helper().GetState(), TargetHelper::kState_FirstFrame);
}

TEST_F(TargetHelperFixture, TheStrikeDirectionTogglesOnlyWhenRequiredAndNotLocked) {
  const char* pszTweak = "Gadget = { TargetHelper = { RequiresStrikeDirection = true; } }\n";
  Start(pszTweak);
  EXPECT_EQ(Helper().GetStrikeDirection(), 2);
  const int32_t kWant[] = {0, 1, 0};
  for (int32_t iWant : kWant) {
    gadgettest::Send(kPositive, "TargetDirection", 1.0f);
    Tick();
    EXPECT_EQ(Helper().GetStrikeDirection(), iWant);
    gadgettest::Send(kZero, "TargetDirection", 0.0f);
  }
  Helper().EndTargeting();
  Start(pszTweak, true);
  gadgettest::Send(kPositive, "TargetDirection", 1.0f);
  Tick();
  EXPECT_EQ(Helper().GetStrikeDirection(), 0);
  // Without the key nothing toggles.
  Helper().EndTargeting();
  m_pDatum = nullptr;
  Start();
  gadgettest::Send(kPositive, "TargetDirection", 1.0f);
  Tick();
  EXPECT_EQ(Helper().GetStrikeDirection(), 0);
  // The key is optional beside the other camera keys; only a value that is
  // no flag is reported.
  const struct {
    const char* m_pszTweak;
    bool m_bReported;
  } kKeys[] = {{"Gadget = { TargetHelper = { DeadzoneWidth = 0.3; } }\n", false},
               {"Gadget = { TargetHelper = { RequiresStrikeDirection = { x = 1; } } }\n", true}};
  for (const auto& c : kKeys) {
    Helper().EndTargeting();
    m_Asserts.Clear();
    Start(c.m_pszTweak);
    EXPECT_EQ(m_Asserts.HasExpression("XSUCCEEDED(Result)"), c.m_bReported) << c.m_pszTweak;
    EXPECT_FALSE(Helper().GetData().m_RequiresDirection) << c.m_pszTweak;
  }
}

TEST_F(TargetHelperFixture, TheCursorStaysInsideTheWorldWidenedByTheClampAdjustment) {
  Start();
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  Helper().SetTargetPosition(1.0e6f, 1.0e6f);
  Tick();
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), world.right - 1.0f);
  EXPECT_FLOAT_EQ(Helper().GetTargetY(), world.top * 1.2f - 1.0f);
  Helper().SetCameraClampAdjustment(0.0f, 100.0f);
  Helper().SetTargetPosition(-1.0e6f, -1.0e6f);
  Tick();
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), world.left + 1.0f);
  EXPECT_FLOAT_EQ(Helper().GetTargetY(), world.bottom - 100.0f + 1.0f);
}

// Once the camera has set up its world, its landscape bounds (the world
// widened by overscan and the match's camera margins) hold the cursor
// sideways; up and down the world rectangle still does. A camera that set
// up no world leaves the world rectangle.
TEST_F(TargetHelperFixture, SidewaysTheCursorStaysInsideTheCamerasLandscapeBounds) {
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  QebPtr<CameraMan> pCamera = new CameraMan;
  float afMin[2] = {0.0f, 0.0f}, afMax[2] = {0.0f, 0.0f};
  ASSERT_FALSE(pCamera->GetLandscapeBounds(afMin, afMax));
  Start();
  Helper().SetTargetPosition(1.0e6f, 0.0f);
  Tick();
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), world.right - 1.0f);

  const float afBoundsMin[2] = {world.left - 250.0f, world.bottom - 40.0f};
  const float afBoundsMax[2] = {world.right + 300.0f, world.top + 40.0f};
  pCamera->SetBorders(afBoundsMin, afBoundsMax);
  ASSERT_TRUE(pCamera->GetLandscapeBounds(afMin, afMax));
  EXPECT_EQ(afMin[0], afBoundsMin[0]);
  EXPECT_EQ(afMax[0], afBoundsMax[0]);
  Helper().SetTargetPosition(1.0e6f, 1.0e6f);
  Tick();
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), afBoundsMax[0] - 1.0f);
  EXPECT_FLOAT_EQ(Helper().GetData().m_CursorX, afBoundsMax[0] - 1.0f);
  EXPECT_FLOAT_EQ(Helper().GetTargetY(), world.top * 1.2f - 1.0f);
  Helper().SetTargetPosition(-1.0e6f, -1.0e6f);
  Tick();
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), afBoundsMin[0] + 1.0f);
  EXPECT_FLOAT_EQ(Helper().GetTargetY(), world.bottom + 1.0f);
}

// Under a cavern's roof the cursor rises no higher than the world's top
// (plus the clamp adjustment); under open sky a fifth above it.
TEST_F(TargetHelperFixture, UnderACavernsRoofTheCursorStopsAtTheWorldsTop) {
  ASSERT_EQ(LandscapeMan::GetInstance(), nullptr);
  QebPtr<LandscapeMan> pLand = new LandscapeMan;
  std::vector<uint8_t> block(pLand->GetDataSize(), 0);
  pLand->SaveData(block.data());
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  const struct {
    bool m_bCavern;
    float m_fAdjustY;
    float m_fTopLimit;
  } kCases[] = {{false, 0.0f, world.top * 1.2f},
                {true, 0.0f, world.top},
                {true, 100.0f, world.top + 100.0f}};
  for (const auto& c : kCases) {
    block[offsetof(LandscapeMan::Data, m_bIsCavern)] = c.m_bCavern ? 1 : 0;
    pLand->RestoreData(block.data());
    ASSERT_EQ(pLand->IsCavern(), c.m_bCavern);
    Start();
    Helper().SetCameraClampAdjustment(0.0f, c.m_fAdjustY);
    Helper().SetTargetPosition(0.0f, 1.0e6f);
    Tick();
    EXPECT_FLOAT_EQ(Helper().GetTargetY(), c.m_fTopLimit - 1.0f) << c.m_bCavern << " " << c.m_fAdjustY;
    EXPECT_FLOAT_EQ(Helper().GetData().m_CursorY, c.m_fTopLimit - 1.0f) << c.m_bCavern << " " << c.m_fAdjustY;
    Helper().EndTargeting();
  }
}

TEST_F(TargetHelperFixture, ChannelsPastTheTableAreDroppedBeforeItIsRead) {
  Start();
  for (int32_t iChannel : {124, 125, 126, 1000, -1}) {
    LogicalGuiInput::Event e;
    e.m_Kind = kPositive;
    e.m_Channel = iChannel;
    e.m_Value = 1.0f;
    Helper().OnGuiInput(e);
  }
  EXPECT_TRUE(m_Asserts.HasExpression("Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\""));
  for (int32_t i = 0; i < TargetHelper::kNumInputs; ++i) EXPECT_EQ(Helper().GetData().m_States[i], 0) << i;
}

TEST_F(TargetHelperFixture, TheBlockRoundTripsAndABadBlockIsRefusedWhole) {
  Start();
  Helper().SetTargetPosition(12.0f, 34.0f);
  std::vector<uint8_t> saved(Helper().GetDataSize());
  ASSERT_EQ(Helper().SaveData(saved.data()), saved.size());
  const uint32_t uSum = Helper().GetDataChecksum();
  Helper().SetTargetPosition(0.0f, 0.0f);
  Helper().RestoreData(saved.data());
  EXPECT_EQ(Helper().GetDataChecksum(), uSum);
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), 12.0f);
  const struct {
    uint32_t m_uOffset;
    int32_t m_iValue;
  } kBad[] = {{128, 3}, {132, 7}, {136, 999}, {168, 2}};
  for (const auto& c : kBad) {
    std::vector<uint8_t> bad = saved;
    if (c.m_uOffset == 168)
      bad[c.m_uOffset] = static_cast<uint8_t>(c.m_iValue);
    else
      std::memcpy(bad.data() + c.m_uOffset, &c.m_iValue, 4);
    Helper().SetTargetPosition(1.0f, 1.0f);
    Helper().RestoreData(bad.data());
    EXPECT_FLOAT_EQ(Helper().GetTargetX(), 1.0f) << c.m_uOffset;
  }
  std::vector<uint8_t> bad = saved;
  const float fInf = std::numeric_limits<float>::infinity();
  std::memcpy(bad.data() + 148, &fInf, 4);
  Helper().RestoreData(bad.data());
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), 1.0f);
}

}  // namespace

namespace {

// The camera follows a helper through the helper's own tracking answers:
// the target cursor answers "Pos2" with the target and takes a poke of
// "Pos2" as a new target and cursor; the creature selection answers with
// its highlighted place. Other tags, and pokes that are not finite, change
// nothing.
TEST_F(TargetHelperFixture, TheCameraFindsTheHelpersThroughTheirTrackingAnswers) {
  Start();
  Helper().SetTargetPosition(250.0f, -30.0f);
  ZarnSelectHelper* pSelect = m_pMan->GetZarnSelectHelper();
  ASSERT_NE(pSelect, nullptr);
  TrackableQuery move;
  move.SetVector2(-40.0f, 75.0f);
  move.Poke(pSelect->GetHandle(), 0, TrackableTag("Pos2"));
  struct Case {
    uint32_t uHelper;
    float fX, fY;
  };
  for (const Case& c : {Case{ActivityOwner::kHelper_Target, 250.0f, -30.0f},
                        Case{ActivityOwner::kHelper_ZarnSelect, -40.0f, 75.0f}}) {
    TrackableQuery q;
    ASSERT_TRUE(ActivityMan::PeekOwner(ActivityOwner::Of(kActivitySource_Helper, c.uHelper), TrackableTag("Pos2"), q))
        << c.uHelper;
    EXPECT_EQ(q.m_Type, TrackableQuery::kt_Vector2) << c.uHelper;
    EXPECT_FLOAT_EQ(q.m_Value[0], c.fX) << c.uHelper;
    EXPECT_FLOAT_EQ(q.m_Value[1], c.fY) << c.uHelper;
  }
  TrackableQuery q3;
  ASSERT_TRUE(q3.Peek(pSelect->GetHandle(), 0, TrackableTag("Pos3")));
  EXPECT_EQ(q3.m_Type, TrackableQuery::kt_Vector3);
  EXPECT_FLOAT_EQ(q3.m_Value[0], -40.0f);
  EXPECT_FLOAT_EQ(q3.m_Value[2], 0.0f);
  // A poke places target and cursor together.
  TrackableQuery poke;
  poke.SetVector2(12.0f, 34.0f);
  poke.Poke(Helper().GetHandle(), 0, TrackableTag("Pos2"));
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), 12.0f);
  EXPECT_FLOAT_EQ(Helper().GetData().m_CursorY, 34.0f);
  for (uint32_t uHandle : {Helper().GetHandle(), pSelect->GetHandle()}) {
    TrackableQuery bad;
    bad.SetVector2(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    bad.Poke(uHandle, 0, TrackableTag("Pos2"));
    TrackableQuery other;
    other.SetVector2(1.0f, 1.0f);
    other.Poke(uHandle, 0, TrackableTag("Off2"));
  }
  EXPECT_FLOAT_EQ(Helper().GetTargetX(), 12.0f);
  TrackableQuery again;
  ASSERT_TRUE(again.Peek(pSelect->GetHandle(), 0, TrackableTag("Pos2")));
  EXPECT_FLOAT_EQ(again.m_Value[0], -40.0f);
  // The cursor answers no other tag.
  m_Asserts.Clear();
  TrackableQuery rot;
  rot.Peek(Helper().GetHandle(), 0, TrackableTag("Pos3"));
  EXPECT_EQ(rot.m_Type, TrackableQuery::kt_Unset);
}

}  // namespace
