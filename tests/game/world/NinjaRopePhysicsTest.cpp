// The rope controllers: firing and hooking, aim, swing and reel input, the
// count of ropes with its commentary, release on loss, the goat rope's
// stretch and the refusal of bad restored blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsWorldTestSupport.h"
#include "game/app/GameOptions.h"
#include "game/audio/CommentaryMan.h"
#include "game/render/NinjaRopeGraphicsMan.h"
#include "game/world/GoatRopePhysics.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/NinjaRopePhysics.h"
#include "tests/game/gui/GuiTestTexts.h"

namespace {

using physics_world_test::PhysicsWorld;
using physics_world_test::WorldTestEntity;

// Land is everything at or above this legacy row (a ceiling over the roper).
float g_NinjaRopeTestCeiling = -1.0e9f;

bool NinjaRopeTestIsSolid(float, float fWorldY) { return -fWorldY <= g_NinjaRopeTestCeiling; }

// Puts one roper under a flat ceiling whose height each test can move. The land query reads the
// global at every call, so a change takes effect even while a rope is hanging.
class NinjaRopePhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kRoperX = 100.0f;
  static constexpr float kRoperY = 200.0f;

  void SetUp() override {
    LandscapeCollisionMask::LandState state;
    state.pfnIsSolid = &NinjaRopeTestIsSolid;
    LandscapeCollisionMask::SetLandState(state);
    // A gap of 9 is the shortest at which a hook still attaches, as the first test shows.
    g_NinjaRopeTestCeiling = kRoperY - 9.0f;
    m_pWorld = std::make_unique<PhysicsWorld>();
    // The world owns the roper, and the fixture keeps a plain pointer to it. That pointer is valid
    // until the world is reset in TearDown.
    m_pRoper = m_pWorld->Add(TaskType_Zarn, CollisionMask_SmallBox, kRoperX, kRoperY, 0);
    m_pCommentary = new CommentaryMan;
    m_pCommentary->Initialize();
    GuiTestTexts::Set("Comm.RopesLeft.1", "Ropes left: #NumRopes#");
  }
  // The ropes hold a pointer to the roper, so they are let go before the world that owns it. The
  // land state is static and is cleared for the tests that follow.
  void TearDown() override {
    m_pRope = nullptr;
    m_Ropes.clear();
    m_pCommentary = nullptr;
    m_pWorld.reset();
    LandscapeCollisionMask::SetLandState({});
    GuiTestTexts::Clear();
  }
  // Makes a rope of the given type and makes it the current one, which Tick() and FireUp() then
  // drive. Of the settings, 10 is the shortest rope, 100 the longest, 20 the hook's travel per
  // tick and 2 the reel step. The returned pointer stays valid because m_Ropes keeps a reference.
  template <class T = NinjaRopePhysics>
  T* MakeRope() {
    QebPtr<T> p = new T;
    p->ResetRope();
    p->SetSettings(10.0f, 100.0f, 20.0f, 2.0f, 5.0f);
    p->SetRoper(m_pRoper);
    m_pRope = p.Get();
    m_Ropes.push_back(m_pRope);
    return p.Get();
  }
  // One tick of the owner: inputs, then the controller's step.
  void Tick(bool bFire, bool bLeft = false, bool bRight = false, bool bReelIn = false, bool bReelOut = false) {
    // The inputs must be set before the step that reads them. The facing is fixed to the right
    // here; the aim test calls SetInputs itself to vary it.
    m_pRope->SetInputs(bLeft, bRight, bReelIn, bReelOut, bFire, true);
    m_pRope->Update();
  }
  // Fires straight up and lets the hook travel until it stops.
  void FireUp() {
    m_pRope->SetAim(0.0f);
    Tick(true);
    // Ten ticks at 20 units are twice the longest rope, so the hook has hit or missed by then. The
    // bound keeps a broken controller from looping forever.
    for (int i = 0; i < 10 && m_pRope->IsFiring(); ++i) Tick(false);
  }
  // Empties the queue, so a later call returns just the messages shown since this one.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    while (m_pCommentary->HasMessages()) out.push_back(m_pCommentary->PopMessage().m_Text.c_str());
    return out;
  }

  std::unique_ptr<PhysicsWorld> m_pWorld;
  WorldTestEntity* m_pRoper = nullptr;
  QebPtr<NinjaRopePhysics> m_pRope;
  std::vector<QebPtr<NinjaRopePhysics>> m_Ropes;  // every rope made lives to the end
  QebPtr<CommentaryMan> m_pCommentary;
};

TEST_F(NinjaRopePhysicsTest, AHookEightUnitsAwayMissesAndNineUnitsAwayAttachesWithThatLength) {
  struct Case {
    float fGap;
    bool bAttached;
  };
  for (const Case& c : {Case{8.0f, false}, Case{9.0f, true}, Case{40.0f, true}}) {
    SCOPED_TRACE(c.fGap);
    g_NinjaRopeTestCeiling = kRoperY - c.fGap;
    // The case before may have left the roper hanging, and the new rope must start with a free
    // roper.
    if (m_pRoper->IsOnRope()) m_pRoper->LeaveRope();
    NinjaRopePhysics* pRope = MakeRope();
    FireUp();
    const NinjaRopePhysics::Data& d = pRope->GetRopeData();
    EXPECT_FALSE(pRope->IsFiring());
    EXPECT_EQ(m_pRoper->IsOnRope(), c.bAttached);
    EXPECT_EQ(pRope->IsHooked(), c.bAttached);
    EXPECT_EQ(d.m_Missed != 0, !c.bAttached);
    EXPECT_EQ(pRope->GetState(), c.bAttached ? NinjaRopePhysics::kState_Attached : NinjaRopePhysics::kState_Idle);
    // The hook stops at the ceiling itself and not at the end of a 20-unit step: a gap of 9 puts
    // it at 200 - 9 = 191. This holds for the miss at 8 as well.
    EXPECT_FLOAT_EQ(d.m_HookY, kRoperY - c.fGap);
    if (c.bAttached) {
      EXPECT_EQ(m_pRoper->GetRopeLength(), c.fGap);
    }
  }
}

TEST_F(NinjaRopePhysicsTest, AHookBeyondTheLongestRopeMissesAndTheRoperInTheSeaStopsFiring) {
  g_NinjaRopeTestCeiling = -1.0e9f;
  NinjaRopePhysics* pRope = MakeRope();
  pRope->SetAim(0.0f);
  Tick(true);
  // The tick that fires does not move the hook. Four more bring it to 80 units, still flying, and
  // the fifth reaches the limit of 100.
  for (int i = 0; i < 4; ++i) Tick(false);
  EXPECT_TRUE(pRope->IsFiring());
  Tick(false);  // 100 units: the longest rope
  EXPECT_FALSE(pRope->IsFiring());
  EXPECT_EQ(pRope->GetRopeData().m_Missed, 1);

  // A miss does not finish the tool, so the same controller can fire again.
  Tick(true);
  ASSERT_TRUE(pRope->IsFiring());
  m_pRoper->SetInSea(true);
  Tick(false);
  EXPECT_FALSE(pRope->IsFiring());
}

TEST_F(NinjaRopePhysicsTest, TheAimValueFiresByFacingAndStaysWithinTheLimits) {
  struct Case {
    float fDegrees;
    bool bFacingRight;
    // The aim value is 1 - degrees / 180. Facing right the turn is half of it, facing left it is 1
    // minus that half: 90 degrees gives 0.5, so 0.25 to the right and 0.75 to the left.
    float fTurns;
  };
  const Case cases[] = {
      {0.0f, false, 0.5f},  // aim 1 facing left: straight up
      {0.0f, true, 0.5f},   // aim 1 facing right: straight up
      {180.0f, true, 0.0f}, {180.0f, false, 1.0f},  // aim 0: straight down either way
      {90.0f, true, 0.25f}, {90.0f, false, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fDegrees);
    NinjaRopePhysics* pRope = MakeRope();
    pRope->SetAim(c.fDegrees);
    pRope->SetInputs(false, false, false, false, false, c.bFacingRight);
    // Called directly, without a tick, so the angle is read before the hook has moved.
    pRope->FireAtAim();
    EXPECT_FLOAT_EQ(pRope->GetRopeData().m_AimAngle, c.fTurns);
    EXPECT_EQ(pRope->GetState(), NinjaRopePhysics::kState_Firing);
  }
  // The cases above ran without options and had the full range from 0 to 1. From here the limits
  // apply: 0 degrees would give 1 and is held at 0.8, and 180 degrees would give 0 and is held at
  // 0.2.
  GameOptions::Create();
  GameOptions::SetFloat("NinjaRopeAimAngleMin", 0.2f);
  GameOptions::SetFloat("NinjaRopeAimAngleMax", 0.8f);
  NinjaRopePhysics* pRope = MakeRope();
  pRope->SetAim(0.0f);
  EXPECT_FLOAT_EQ(pRope->GetRopeData().m_AimValue, 0.8f);
  pRope->SetAim(180.0f);
  EXPECT_FLOAT_EQ(pRope->GetRopeData().m_AimValue, 0.2f);
  GameOptions::Release();
}

TEST_F(NinjaRopePhysicsTest, SwingNeedsOneSideAndReelingStopsAtTheLimits) {
  g_NinjaRopeTestCeiling = kRoperY - 40.0f;
  NinjaRopePhysics* pRope = MakeRope();
  FireUp();
  ASSERT_TRUE(m_pRoper->IsOnRope());

  // Left and right together cancel each other, so no swing is applied and the roper stays still.
  Tick(false, true, true);
  EXPECT_EQ(pRope->GetRopeData().m_SwingApplied, 0);
  EXPECT_EQ(m_pRoper->GetVelocity().x, 0.0f);
  Tick(false, false, true);
  EXPECT_EQ(pRope->GetRopeData().m_SwingApplied, 1);
  EXPECT_GT(m_pRoper->GetVelocity().x, 0.0f);

  // Stops the swing, so that the move checked next comes from reeling alone.
  m_pRoper->SetVelocityXY(0.0f, 0.0f);
  Tick(false, false, false, true);
  EXPECT_FLOAT_EQ(m_pRoper->GetRopeLength(), 38.0f);
  // Reeling in moves the roper along with the length. One step shortens 40 to 38 and lifts him by
  // 2, and up is the smaller y.
  EXPECT_FLOAT_EQ(m_pRoper->GetLegacyPosition().y, kRoperY - 2.0f);
  // Sets the length to the lower limit directly, which saves fourteen ticks of reeling.
  m_pRoper->SetRopeLength(10.0f);
  Tick(false, false, false, true);  // at the shortest rope: nothing
  EXPECT_FLOAT_EQ(m_pRoper->GetRopeLength(), 10.0f);
  Tick(false, false, false, false, true);
  EXPECT_FLOAT_EQ(m_pRoper->GetRopeLength(), 12.0f);
}

TEST_F(NinjaRopePhysicsTest, UnlimitedRopesNeverCountDownAndShowNoCommentary) {
  NinjaRopePhysics* pRope = MakeRope();
  for (int i = 0; i < 4; ++i) {
    FireUp();
    ASSERT_TRUE(pRope->IsHooked());
    Tick(true);  // fire again lets go
    EXPECT_EQ(pRope->GetState(), NinjaRopePhysics::kState_Released);
    EXPECT_FALSE(m_pRoper->IsOnRope());
  }
  // MakeRope() sets no count, so this also shows that a reset rope starts out unlimited.
  EXPECT_EQ(pRope->GetRopeData().m_RopesLeft, NinjaRopePhysics::kUnlimitedRopes);
  EXPECT_TRUE(Messages().empty());
}

// The count drops when a rope is released, not when it is fired. Three releases show 2, 1 and 0,
// and with 0 left one more rope can still be fired; its release finishes the tool and shows no
// message.
TEST_F(NinjaRopePhysicsTest, ThreeRopesCountDownToZeroAndTheNextReleaseEndsTheTool) {
  NinjaRopePhysics* pRope = MakeRope();
  pRope->SetRopesLeft(3);
  std::vector<std::string> shown;
  for (int i = 0; i < 3; ++i) {
    FireUp();
    ASSERT_TRUE(pRope->IsHooked());
    Tick(true);
    // Collected inside the loop, so the check for an empty queue after the fourth release sees no
    // older messages.
    for (const std::string& s : Messages()) shown.push_back(s);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Ropes left: 2", "Ropes left: 1", "Ropes left: 0"}));
  EXPECT_EQ(pRope->GetState(), NinjaRopePhysics::kState_Released);
  EXPECT_EQ(pRope->GetRopeData().m_ReleasedOnce, 1);

  FireUp();
  ASSERT_TRUE(pRope->IsHooked());
  Tick(true);
  EXPECT_EQ(pRope->GetState(), NinjaRopePhysics::kState_Finished);
  EXPECT_FALSE(m_pRoper->IsOnRope());
  EXPECT_TRUE(Messages().empty());
  Tick(true);  // a finished controller does nothing more
  EXPECT_EQ(pRope->GetState(), NinjaRopePhysics::kState_Finished);
  EXPECT_FALSE(pRope->IsFiring());
}

TEST_F(NinjaRopePhysicsTest, TheRopeTableHoldsTheFlyingHooksLineThenTheHangingRopesTurns) {
  g_NinjaRopeTestCeiling = kRoperY - 40.0f;
  NinjaRopePhysics* pRope = MakeRope();
  pRope->SetAim(0.0f);
  Tick(true);
  Tick(false);
  ASSERT_TRUE(pRope->IsFiring());
  pRope->UpdateGraphics();
  // While the hook flies: its end, then its start.
  ASSERT_EQ(g_RopePoints.m_Count, 2u);
  // Point 1 is the roper's end. Point 0 is the hook, which has a smaller y because it flies
  // upwards.
  EXPECT_FLOAT_EQ(g_RopePoints.m_Points[1][0], kRoperX);
  EXPECT_LT(g_RopePoints.m_Points[0][1], g_RopePoints.m_Points[1][1]);
  for (int i = 0; i < 10 && pRope->IsFiring(); ++i) Tick(false);
  ASSERT_TRUE(m_pRoper->IsOnRope());
  // Hanging straight: the anchor, the first point (the anchor again) and
  // the roper; a turn in the rope adds its point.
  pRope->UpdateGraphics();
  ASSERT_EQ(g_RopePoints.m_Count, 3u);
  EXPECT_FLOAT_EQ(g_RopePoints.m_Points[0][1], kRoperY - 40.0f);
  EXPECT_FLOAT_EQ(g_RopePoints.m_Points[2][1], m_pRoper->GetLegacyPosition().y);
  // Bends the rope by hand at one entry, without any land to wrap around. This adds a point
  // between the anchor and the roper, 16 units below the anchor: 160 + 16 = 176.
  m_pRoper->GetRopeData()[1].m_Angle = 0.25f;
  pRope->UpdateGraphics();
  ASSERT_EQ(g_RopePoints.m_Count, 4u);
  EXPECT_FLOAT_EQ(g_RopePoints.m_Points[2][1], kRoperY - 40.0f + 16.0f);
}

TEST_F(NinjaRopePhysicsTest, LandBlownAwayUnderTheHookReleasesTheRopeOnTheNextUpdate) {
  NinjaRopePhysics* pRope = MakeRope();
  FireUp();
  ASSERT_TRUE(pRope->IsHooked());
  // Takes the land away while the rope hangs. The controller tests its hook again on the update
  // and lets go without any fire input. The state is Released and not Finished, so the tool is not
  // used up.
  g_NinjaRopeTestCeiling = -1.0e9f;
  Tick(false);
  EXPECT_FALSE(pRope->IsHooked());
  EXPECT_FALSE(m_pRoper->IsOnRope());
  EXPECT_EQ(pRope->GetState(), NinjaRopePhysics::kState_Released);
}

TEST_F(NinjaRopePhysicsTest, LosingTheRopeOrTakingDamageEndsTheTool) {
  NinjaRopePhysics* pRope = MakeRope();
  FireUp();
  // The roper is taken off the rope behind the controller's back. It notices on its next update,
  // finishes and drops its pointer to the roper.
  m_pRoper->LeaveRope();  // the step let go of the rope
  Tick(false);
  EXPECT_EQ(pRope->GetState(), NinjaRopePhysics::kState_Finished);
  EXPECT_EQ(pRope->GetRoper(), nullptr);

  pRope = MakeRope();
  FireUp();
  ASSERT_TRUE(m_pRoper->IsOnRope());
  // Damage that is merely pending is enough. Here the controller itself has to take the roper off
  // the rope, and no release request may be left over.
  m_pRoper->AddPendingDamage(5, 1);
  Tick(false);
  EXPECT_EQ(pRope->GetState(), NinjaRopePhysics::kState_Finished);
  EXPECT_FALSE(m_pRoper->IsOnRope());
  EXPECT_FALSE(pRope->IsHooked());
  EXPECT_EQ(pRope->GetRopeData().m_ReleaseRequest, 0);
}

TEST_F(NinjaRopePhysicsTest, TheGoatRopeHasNoStretchAtRestAndStretchesAtMostItsLargest) {
  g_NinjaRopeTestCeiling = kRoperY - 40.0f;
  auto* pRope = MakeRope<GoatRopePhysics>();
  // The first value is the largest stretch, which caps the result at the end of this test.
  pRope->SetStretch(5.0f, 1.0f);
  FireUp();
  ASSERT_TRUE(m_pRoper->IsOnRope());
  Tick(false);
  EXPECT_FLOAT_EQ(m_pRoper->GetRopeLength(), 40.0f);
  EXPECT_EQ(pRope->GetGoatData().m_LastStretch, 0.0f);

  m_pRoper->SetVelocityXY(0.0f, 3.0f);
  Tick(false);
  // A downward speed of 3 stretches the rope by 3, from 40 to 43. The stretch is remembered in
  // m_LastStretch so that the next tick can take it off before adding its own: 43 - 3 + 5 = 45,
  // not 48.
  EXPECT_FLOAT_EQ(m_pRoper->GetRopeLength(), 43.0f);
  m_pRoper->SetVelocityXY(0.0f, 30.0f);
  Tick(false);
  EXPECT_FLOAT_EQ(m_pRoper->GetRopeLength(), 45.0f);  // the last 3 taken back, at most 5 added
  EXPECT_FLOAT_EQ(pRope->GetGoatData().m_LastStretch, 5.0f);
}

TEST_F(NinjaRopePhysicsTest, RestoredBlocksRoundTripAndBadOnesAreRefusedWhole) {
  NinjaRopePhysics* pRope = MakeRope();
  FireUp();
  std::vector<uint8_t> saved(pRope->GetDataSize());
  ASSERT_EQ(pRope->SaveData(saved.data()), saved.size());
  // The saved block is one byte longer than the rope's own data.
  ASSERT_EQ(saved.size(), NinjaRopePhysics::kOwnDataSize + 1u);

  auto* pOther = MakeRope();
  EXPECT_EQ(pOther->RestoreData(saved.data()), saved.size());
  EXPECT_EQ(std::memcmp(&pOther->GetRopeData(), &pRope->GetRopeData(), NinjaRopePhysics::kOwnDataSize), 0);

  struct Bad {
    uint32_t uOffset;
    uint8_t uValue;
  };
  // Each row spoils a single byte of a block that is otherwise good, so each has to be refused for
  // that byte alone.
  for (const Bad& b : {Bad{28, 6}, Bad{31, 0x80}, Bad{32, 9}, Bad{61, 2}, Bad{85, 7}}) {
    SCOPED_TRACE(b.uOffset);
    std::vector<uint8_t> bad = saved;
    bad[b.uOffset] = b.uValue;
    auto* pFresh = MakeRope();
    // Copied before the restore, so the comparison shows that the refused block changed no byte of
    // the rope's own data.
    const NinjaRopePhysics::Data before = pFresh->GetRopeData();
    physics_world_test::PhysicsWorld* pWorld = m_pWorld.get();
    // Clears the reports of earlier rows, or the check below could be met by one of them.
    pWorld->m_Asserts.Clear();
    EXPECT_EQ(pFresh->RestoreData(bad.data()), bad.size());
    EXPECT_EQ(std::memcmp(&pFresh->GetRopeData(), &before, NinjaRopePhysics::kOwnDataSize), 0);
    EXPECT_TRUE(pWorld->m_Asserts.HasExpression("0 && \"restored NinjaRopePhysics block refused\""));
  }

  auto* pGoat = MakeRope<GoatRopePhysics>();
  std::vector<uint8_t> goat(pGoat->GetDataSize());
  ASSERT_EQ(goat.size(), 101u);
  pGoat->SetStretch(3.0f, 0.5f);
  pGoat->SaveData(goat.data());
  // The goat rope puts 12 bytes of its own before the common block, so this is the common block's
  // byte 28, the same one as in the first bad row.
  goat[12 + 28] = 77;
  // Differs from the 3.0 in the saved block. If it is still 9.0 after the refusal, the goat's own
  // part was not taken either, although the damage lies in the common part.
  pGoat->SetStretch(9.0f, 9.0f);
  EXPECT_EQ(pGoat->RestoreData(goat.data()), goat.size());
  EXPECT_EQ(pGoat->GetGoatData().m_MaxStretch, 9.0f);
}

}  // namespace
