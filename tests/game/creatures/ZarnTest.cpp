// The creature entity: creation, state machine, walking, jumps, fall damage,
// damage rules, poison, drowning, threaded randoms and its snapshot block.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/audio/ChromaMan.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/creatures/ZarnTracker.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/ParticleMan.h"
#include "game/effects/TransientParticleEffect.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/input/UserMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TickSums.h"
#include "game/teams/TeamLogic.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/creatures/ZarnWorldTestSupport.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "tests/support/RecordingLightingLibrary.h"
#include "tests/support/SummedBytes.h"

namespace {

using physics_world_test::PhysicsWorld;

void ZarnTestDefaultOptions() {
  GameOptions::Create();
  GameOptions::SetFloat("WorldGravity", 0.25f);
  GameOptions::SetFloat("ZarnWalkStep", 8.0f);
  GameOptions::SetFloat("ZarnWalkSpeed", 1.0f);
  GameOptions::SetFloat("ZarnPushFrictionResetDist", 100.0f);
  GameOptions::SetFloat("ZarnPreJumpSecs", 0.5f);
  GameOptions::SetFloat("ZarnJumpForward.AftertouchForce", 1.0f);
  GameOptions::SetFloat("ZarnJumpBackflip.AftertouchForce", 1.0f);
  GameOptions::SetFloat("ZarnPrawnVelY", 10.0f);
  GameOptions::SetFloat("ZarnAirDrag", 1.0f);
  GameOptions::SetFloat("ZarnTwangMinSpeed", 20.0f);
  GameOptions::SetFloat("ZarnTwangMaxAngleDeg", 10.0f);
  GameOptions::SetFloat("Interest.ZarnDrowningTimeout", 0.0f);
  GameOptions::SetUint("FallDamageLevel", 50);
  GameOptions::SetFloat("FallDamageMinVelocity", 8.67f);
  GameOptions::SetFloat("FallDamageMaxVelocity", 20.0f);
  GameOptions::SetFloat("FallDamageScaleMin", 0.002f);
  GameOptions::SetFloat("FallDamageScaleMax", 0.07f);
  GameOptions::SetInt("FallDamageConstant", 1);
  GameOptions::SetBool("FallDamageAfterExplosions", true);
}

// Reaches the physics block for the few states a test sets up by hand.
class ZarnTestZarn : public Zarn {
 public:
  void SetOnRope(bool b) { m_PhysLd.m_bOnRope = b ? 1 : 0; }
  void SetLanded(bool b) { m_PhysLd.m_Landed = b ? kLanded : kNotLanded; }
  Data& Ld() { return m_ZarnLd; }
  Tunables& Tun() { return m_Tun; }
  using Zarn::PushedBy;
};

// A creature of one of the AI's simulations, initialised (not yet set up).
QebPtr<ZarnTestZarn> NewSimulationCopy() {
  class Phantom : public ZarnTestZarn {
   public:
    bool IsSimulatable() override { return true; }
  };
  QebPtr<ZarnTestZarn> p = new Phantom;
  p->SetSimulationID(1);
  p->Initialize();
  return p;
}

// The creatures' logical blocks folded into one checksum.
template <typename Creatures>
uint32_t FoldBlockChecksums(const Creatures& creatures) {
  uint32_t uSum = 0;
  for (const auto& p : creatures) {
    std::vector<uint8_t> buf(p->GetDataSize());
    p->SaveData(buf.data());
    uSum = uSum * 31u + LogicalData::Checksum(buf.data(), static_cast<uint32_t>(buf.size()));
  }
  return uSum;
}

// A main-game explosion numbered (1, serial) at (x, y) that reaches 200
// units and hurts by 5 with a light push.
ExplosionDesc MainGameExplosion(float x, float y, uint32_t uSerial) {
  ExplosionDesc desc(x, y);
  desc.m_Handle = {1u, uSerial};
  desc.m_ShockRangeMax = desc.m_PushRangeMax = 200.0f;
  desc.m_ShockDamageMin = desc.m_ShockDamageMax = 5.0f;
  desc.m_PushForceMin = desc.m_PushForceMax = 1.0f;
  desc.CalculateRange();
  return desc;
}

class ZarnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZarnTestDefaultOptions();
    m_pWorld = std::make_unique<PhysicsWorld>();
  }
  void TearDown() override {
    m_Zarns.clear();
    m_pWorld.reset();
  }
  ZarnTestZarn* Make(float x, float y) {
    QebPtr<ZarnTestZarn> p = new ZarnTestZarn;
    p->Initialize();
    p->SetUp(static_cast<int32_t>(m_Zarns.size()), 0, static_cast<int32_t>(m_Zarns.size()), x, y);
    p->SetMaxHealth(100);
    p->SetHealth(100);
    p->SetCollisionTypeMask(0x7FFFFFF);
    m_Zarns.push_back(p);
    return p.Get();
  }
  // A floor under x, and the creature stood on it.
  ZarnTestZarn* MakeOnFloor(float x) {
    zarn_world_test::AddFloor(*m_pWorld, x, 100.0f);
    ZarnTestZarn* p = Make(x, 0.0f);
    float y = 0.0f;
    while (!p->IsBlockedAt(x, y + 1.0f) && y < 200.0f) y += 1.0f;
    p->SetLegacyPositionXY(x, y);
    return p;
  }
  std::unique_ptr<PhysicsWorld> m_pWorld;
  std::vector<QebPtr<ZarnTestZarn>> m_Zarns;
};

TEST_F(ZarnTest, AFreshCreatureHasNoStateNoIndicesAndNothingEquippedUntilSetUp) {
  QebPtr<ZarnTestZarn> p = new ZarnTestZarn;
  p->Initialize();
  EXPECT_EQ(p->GetState(), ZarnState_MAX);
  EXPECT_EQ(p->GetPendingState(), ZarnState_MAX);
  EXPECT_EQ(p->GetZarnIndex(), -1);
  EXPECT_EQ(p->GetTeamIndex(), -1);
  EXPECT_EQ(p->GetIndexInTeam(), -1);
  EXPECT_EQ(p->GetCurrentEquip(), Zarn::kEquip_Nothing);
  EXPECT_EQ(p->GetName(), "!!!INVALID!!!");
  ASSERT_NE(p->GetPoser(), nullptr);
  p->SetUp(4, 1, 2, 50.0f, 0.0f);
  EXPECT_EQ(p->GetState(), ZarnState_Standing);
  EXPECT_EQ(p->GetZarnIndex(), 4);
  EXPECT_EQ(p->GetTeamIndex(), 1);
  EXPECT_EQ(p->GetIndexInTeam(), 2);
  p = nullptr;
}

TEST_F(ZarnTest, WithoutAFacingSettingACreatureFacesTheMiddle) {
  EXPECT_EQ(Make(-10.0f, 0.0f)->GetFacing(), 1);
  EXPECT_EQ(Make(10.0f, 0.0f)->GetFacing(), -1);
}

TEST_F(ZarnTest, APendingStateEqualToTheStateRunsNoEntryAction) {
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  p->Ld().m_FallDamageLevel = 5;  // entering Standing would clear it
  p->SetPendingState(ZarnState_Standing);
  p->LogicUpdate(0.0f);
  EXPECT_EQ(p->Ld().m_FallDamageLevel, 5);
  EXPECT_EQ(p->GetPendingState(), ZarnState_MAX);
  p->SetState(ZarnState_Dead);
  p->SetState(ZarnState_Standing);
  EXPECT_EQ(p->GetState(), ZarnState_Dead);
}

TEST_F(ZarnTest, TheLandingAnimationFollowsTheVerticalSpeed) {
  const struct {
    float vy;
    int32_t iAnim;
  } kCases[] = {{6.0f, 6}, {5.9f, 5}, {-6.0f, 6}, {0.0f, 5}};
  for (const auto& c : kCases) {
    ZarnTestZarn* p = Make(10.0f, 0.0f);
    p->SetVelocityXY(0.0f, c.vy);
    p->SetState(ZarnState_Landing);
    EXPECT_EQ(p->Ld().m_LegacyAnim.m_Number, c.iAnim) << c.vy;
  }
}

// Two creatures are the same creature exactly when their indices are.
TEST_F(ZarnTest, CreaturesCompareEqualExactlyWhenTheirIndicesAre) {
  ZarnTestZarn* a = Make(10.0f, 0.0f);
  ZarnTestZarn* b = Make(30.0f, 0.0f);
  QebPtr<ZarnTestZarn> pTwin = new ZarnTestZarn;  // a's index on another team, elsewhere
  pTwin->Initialize();
  pTwin->SetUp(a->GetZarnIndex(), 1, 3, 50.0f, 0.0f);
  EXPECT_TRUE(*a == *a);
  EXPECT_FALSE(*a == *b);
  EXPECT_TRUE(*a == *pTwin);
  EXPECT_TRUE(*pTwin == *a);
}

TEST_F(ZarnTest, LeavingARopeArmsFallDamageExceptIntoRoping) {
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  p->SetOnRope(true);
  p->SetState(ZarnState_Roping);
  EXPECT_EQ(p->Ld().m_FallDamageLevel, 0);
  p->SetState(ZarnState_Falling);
  EXPECT_EQ(p->Ld().m_FallDamageLevel, 50);
}

TEST_F(ZarnTest, LettingGoOfARopeTumblesUnlessInTheSeaOrResting) {
  const struct {
    bool bInSea;
    bool bLanded;
    int32_t iState;
  } kCases[] = {{false, false, ZarnState_RopePrawning}, {true, false, ZarnState_Roping}, {false, true, ZarnState_Roping}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "in sea " << c.bInSea << ", landed " << c.bLanded);
    ZarnTestZarn* p = Make(10.0f, 0.0f);
    ASSERT_TRUE(p->AttachToRope(10.0f, -64.0f, 64.0f, 0.5f));
    p->SetState(ZarnState_Roping);
    p->Ld().m_InSea = c.bInSea ? 1 : 0;
    p->SetLanded(c.bLanded);
    p->LeaveRope();
    EXPECT_FALSE(p->IsOnRope());
    EXPECT_EQ(p->GetStateOrPending(), c.iState);
    // Off the rope already: nothing more happens.
    p->SetState(ZarnState_Standing);
    p->LeaveRope();
    EXPECT_EQ(p->GetStateOrPending(), ZarnState_Standing);
  }
}

// The rope rebound (the physics step sweeps the creature pixel by pixel)
// starts as the creature tumbles off a rope, lasts through the tumbling and
// sliding that follow, and ends with any other state; a tumble that did not
// start on a rope does not start it.
TEST_F(ZarnTest, TheRopeReboundLastsFromTheRopeTumbleThroughTheSlidesThatFollow) {
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  const struct {
    ZarnState state;
    bool bRebound;
  } kSteps[] = {{ZarnState_Prawning, false},    {ZarnState_RopePrawning, true}, {ZarnState_Prawning, true},
                {ZarnState_Sliding, true},      {ZarnState_Standing, false},    {ZarnState_Sliding, false},
                {ZarnState_RopePrawning, true}, {ZarnState_Falling, false}};
  for (const auto& s : kSteps) {
    p->SetState(s.state);
    EXPECT_EQ(p->GetNinjaRopeRebound(), s.bRebound) << ZarnStateName(s.state);
  }
}

TEST_F(ZarnTest, AsDrowningIsLeftForAnythingButDeadItIsReported) {
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  p->SetState(ZarnState_Drowning);
  m_pWorld->m_Asserts.Clear();
  p->SetState(ZarnState_Standing);
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("Something is trying to leave drowning, apart from dead!"));
  EXPECT_EQ(p->GetState(), ZarnState_Standing);
}

TEST_F(ZarnTest, WalkingRightOnFlatGroundCoversOneCycleInSeventeenSteps) {
  ZarnTestZarn* p = MakeOnFloor(100.0f);
  const float y = p->GetLegacyPosition().y;
  for (int32_t i = 0; i < 17; ++i) {
    p->SetWalkSpeedFactor(1.0f);
    p->SetMoveRequest(3, true);
    p->JobStep(static_cast<float>(i) / 60.0f);
  }
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, 109.0f);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, y);
  EXPECT_EQ(p->GetStateOrPending(), ZarnState_Walking);
  EXPECT_FLOAT_EQ(p->Ld().m_Walk.m_BaseX, 109.0f);  // the next cycle starts from there
  EXPECT_EQ(p->GetFacing(), 1);
}

// The body is drawn where the creature stands in the world (y up), not in
// the physics frame it moves in (y down): the mesh's place is the
// creature's own position, whatever way it faces.
TEST_F(ZarnTest, TheBodyIsPlacedAtTheCreaturesWorldPosition) {
  ZarnTestZarn* p = MakeOnFloor(100.0f);
  for (int32_t i = 0; i < 4; ++i) {
    p->SetWalkSpeedFactor(1.0f);
    p->SetMoveRequest(i < 2 ? 3 : 2, true);
    p->JobStep(static_cast<float>(i) / 60.0f);
    p->LogicUpdate(static_cast<float>(i) / 60.0f);
    const XVector3f at = p->GetUnitPosition3();
    ASSERT_NE(at.y, 0.0f);  // the frames differ only off the line y = 0
    const ZarnPoser::Data& d = p->GetPoser()->GetData();
    EXPECT_FLOAT_EQ(d.m_MeshPos[0], at.x) << i;
    EXPECT_FLOAT_EQ(d.m_MeshPos[1], at.y) << i;
  }
}

TEST_F(ZarnTest, ACreatureThatWalkedAndStoppedTakesTheGroundNormalUnderIt) {
  ZarnTestZarn* p = MakeOnFloor(100.0f);
  p->Ld().m_GroundNormal = {0.6f, 0.8f};
  p->Ld().m_AimInput = 0.5f;
  p->SetWalkSpeedFactor(1.0f);
  p->SetMoveRequest(3, true);
  p->JobStep(0.0f);  // a walk step leaves the creature at rest on flat ground
  EXPECT_FLOAT_EQ(p->GetGroundNormal().x, 0.0f);
  EXPECT_FLOAT_EQ(p->GetGroundNormal().y, 1.0f);
  EXPECT_FLOAT_EQ(p->GetAimInput(), 0.0f);
  EXPECT_EQ(p->Ld().m_ZarnFlags & Zarn::kZarn_Walked, 0);
  // Held in the air with no ground within a step: nothing found, the flag
  // stays for a later try and the aim input is 0.
  ZarnTestZarn* q = Make(400.0f, -300.0f);
  q->SetGravityResponse(0.0f);
  q->Ld().m_ZarnFlags |= Zarn::kZarn_Walked;
  q->Ld().m_AimInput = 0.5f;
  q->JobStep(0.0f);
  EXPECT_FLOAT_EQ(q->GetAimInput(), 0.0f);
  EXPECT_NE(q->Ld().m_ZarnFlags & Zarn::kZarn_Walked, 0);
}

// The walk check's answer asked point by point (IsBlockedAt), every height
// of both columns from the top, as the check is specified: the lowest free
// spot from the step up above to the step down below that stands on
// something, at x + dx, else at x + direction.
int32_t WalkCheckByEveryPoint(Zarn& z, Zarn::Vec2f& pos, int32_t iDirection, float dx, int32_t iStepUp,
                              int32_t iStepDown) {
  const auto find = [&](float fx, Zarn::Vec2f& out) -> int32_t {
    for (int32_t up = -iStepUp; up <= iStepDown; ++up) {
      if (z.IsBlockedAt(fx, pos.y + static_cast<float>(up))) continue;
      for (int32_t down = up; down <= iStepDown; ++down) {
        const float gy = pos.y + static_cast<float>(down);
        if (z.IsBlockedAt(fx, gy + 1.0f)) {
          out = {fx, gy};
          return 1;
        }
        if (z.IsBlockedAt(fx, gy)) break;
      }
      return -1;
    }
    return 0;
  };
  Zarn::Vec2f out = pos;
  int32_t iResult = find(pos.x + dx, out);
  if (iResult == -1) {
    Zarn::Vec2f one = pos;
    iResult = find(pos.x + static_cast<float>(iDirection), one) == -1 ? -1 : 1;
    if (iResult == -1) out = {pos.x + dx, pos.y};
  }
  if (iResult != 0) pos = out;
  return iResult;
}

// Over a floor with a block on it and an edge to walk off, from heights on,
// above and inside the ground, whole and between units: the check answers
// as every point asked one by one, for steps of one unit (whose second
// column is the first) and longer, either way. Each answer shows up: a
// wall, a fall, a spot found at x + dx and one found only a unit on.
TEST_F(ZarnTest, TheWalkCheckAnswersAsEveryPointAskedOneByOne) {
  ZarnTestZarn* p = MakeOnFloor(100.0f);
  const float fFloorY = p->GetLegacyPosition().y;
  m_pWorld->Add(TaskType_Crate, CollisionMask_SmallBox, 150.0f, fFloorY - 2.0f, 0xFFFFFFFFu);
  struct Steps {
    int32_t iUp, iDown;
  };
  int32_t aiSeen[3] = {0, 0, 0};
  int32_t iFoundOnlyOneOn = 0;
  for (float x = 120.0f; x <= 236.0f; x += 1.75f)
    for (const float fRise : {0.0f, 0.25f, 3.0f, -1.5f, -6.0f})
      for (const float dx : {1.0f, 2.0f, 3.0f, 0.5f, 6.0f})
        for (const int32_t iDirection : {1, -1})
          for (const Steps steps : {Steps{3, 3}, Steps{8, 8}, Steps{0, 2}, Steps{2, 0}}) {
            const Zarn::Vec2f start{x, fFloorY + fRise};
            Zarn::Vec2f walked = start, asked = start;
            const float fStep = dx * static_cast<float>(iDirection);
            const int32_t iWalked = p->WalkCheck(walked, iDirection, fStep, steps.iUp, steps.iDown);
            const int32_t iAsked = WalkCheckByEveryPoint(*p, asked, iDirection, fStep, steps.iUp, steps.iDown);
            ASSERT_EQ(iWalked, iAsked) << x << "," << start.y << " dx " << fStep << " steps " << steps.iUp << "/"
                                       << steps.iDown;
            ASSERT_EQ(walked.x, asked.x) << x << "," << start.y << " dx " << fStep;
            ASSERT_EQ(walked.y, asked.y) << x << "," << start.y << " dx " << fStep;
            ++aiSeen[iWalked + 1];
            if (iWalked == 1 && walked.x == start.x) ++iFoundOnlyOneOn;
          }
  EXPECT_GT(aiSeen[0], 0) << "no fall";
  EXPECT_GT(aiSeen[1], 0) << "no wall";
  EXPECT_GT(aiSeen[2], 0) << "no spot found";
  EXPECT_GT(iFoundOnlyOneOn, 0) << "no spot found only a unit on";
}

TEST_F(ZarnTest, LeftAndRightTogetherDoNotWalk) {
  ZarnTestZarn* p = MakeOnFloor(100.0f);
  for (int32_t i = 0; i < 5; ++i) {
    p->SetWalkSpeedFactor(1.0f);
    p->SetMoveRequest(2, true);
    p->SetMoveRequest(3, true);
    p->JobStep(0.0f);
  }
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, 100.0f);
  EXPECT_EQ(p->GetStateOrPending(), ZarnState_Standing);
}

TEST_F(ZarnTest, TwoPrimaryJumpsBeforeTheLaunchGiveTheHighJump) {
  ZarnTestZarn* p = MakeOnFloor(100.0f);
  p->Tun().afJumpBackflip[0] = 3.0f;
  p->Tun().afJumpBackflip[1] = 7.0f;
  p->JumpPrimary(1.0f);
  EXPECT_EQ(p->GetState(), ZarnState_PreJump);
  p->JumpPrimary(1.1f);
  EXPECT_EQ(p->Ld().m_JumpKind, 0);
  p->JobStep(1.2f);  // before the launch time
  EXPECT_EQ(p->GetStateOrPending(), ZarnState_PreJump);
  p->JobStep(1.5f);
  EXPECT_EQ(p->GetStateOrPending(), ZarnState_Jumping);
  EXPECT_FLOAT_EQ(p->GetVelocity().x, 0.0f);
  EXPECT_FLOAT_EQ(p->GetVelocity().y, -7.0f);
}

TEST_F(ZarnTest, FallDamageGrowsWithTheImpactSpeedAboveTheMinimum) {
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  EXPECT_EQ(p->ComputeFallDamage(20.0f), 0);  // not armed
  p->ArmFallDamage();
  EXPECT_EQ(p->ComputeFallDamage(8.67f), 0);
  EXPECT_EQ(p->ComputeFallDamage(20.0f), 40);
  EXPECT_EQ(p->ComputeFallDamage(30.0f), static_cast<int32_t>(0.07f * (50.0f * (30.0f - 8.67f))) + 1);
}

// The creature flag of an explosion asks for fall damage when the creature
// it blasted lands, even with "FallDamageAfterExplosions" off.
TEST_F(ZarnTest, AnExplosionThatAsksForFallDamageHurtsTheBlastedCreatureWhenItLands) {
  GameOptions::SetBool("FallDamageAfterExplosions", false);
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->Initialize();
  for (const bool bAsks : {false, true}) {
    ZarnTestZarn* p = MakeOnFloor(bAsks ? 300.0f : 40.0f);
    const CollisionVec2 at = p->GetLegacyPosition();
    ExplosionDesc desc = MainGameExplosion(at.x - 10.0f, at.y, bAsks ? 2u : 1u);
    desc.m_ZarnFlag = bAsks;
    ASSERT_TRUE(p->ApplyExplosion(desc)) << bAsks;
    EXPECT_EQ(p->GetState(), ZarnState_Blasted) << bAsks;
    EXPECT_EQ(p->Ld().m_FallDamageLevel, 0) << bAsks;
    p->SetVelocityXY(0.0f, 20.0f);
    p->Collide(nullptr, 3);
    EXPECT_EQ(p->Ld().m_FallDamageDue, bAsks ? 40 : 0) << bAsks;
    EXPECT_EQ(p->Ld().m_ExplosionFallDamage, 0) << bAsks;  // spent by the landing
  }
}

// A dying creature explodes with the game options' death explosion, where
// it lies moved by the explosion's own epicentre offset; without one in the
// options it is reported and the creature dies without an explosion.
TEST_F(ZarnTest, ADyingCreatureSetsOffTheDeathExplosionOfTheGameOptions) {
  QebAssertCapture asserts;
  ZarnTestZarn* pBare = Make(10.0f, 0.0f);
  EXPECT_TRUE(asserts.HasExpression("!\"Missing or invalid ZarnDeathExplosion value in GameOptions!\""));
  ExplosionDesc none;
  EXPECT_FALSE(pBare->GetExplosionDesc(none, CollisionVec2{10.0f, 0.0f}));

  const char kOptions[] =
      "GameOptions = { ZarnDeathExplosion = { EpicentreOffsetX = 2; EpicentreOffsetY = 3; PushYOffset = 4;"
      " LandGougeRadius = 20; ShockRangeMin = 5; ShockRangeMax = 30; ShockDamageMin = 5; ShockDamageMax = 20;"
      " PushRangeMin = 5; PushRangeMax = 40; PushForceMin = 1; PushForceMax = 4; RepeatHitTimer = -1;"
      " MaxRepeatDamage = 0; LimitDamage = false; DegradeDamage = false; ShakeMagnitudeX = 0; "
      "ShakeMagnitudeY = 0;"
      " ShakeFrequencyX = 0; ShakeFrequencyY = 0; ShakeDuration = 0; ShakeFadeOffDuration = 0;"
      " ExplosionSoundName = \"\"; ExplosionParticleName = \"\"; ExplosionInterest = \"High\";"
      " GibletFrequencyScale = 1; } }";
  QebPtr<QebScript::Datum> pFile = QebScript::Datum::Parse("test", kOptions, kOptions + sizeof(kOptions) - 1);
  ASSERT_TRUE(pFile);
  GameOptions::Merge(pFile.Get());
  asserts.Clear();
  ZarnTestZarn* p = MakeOnFloor(60.0f);
  EXPECT_FALSE(asserts.HasExpression("!\"Missing or invalid ZarnDeathExplosion value in GameOptions!\""));
  ExplosionDesc desc;
  ASSERT_TRUE(p->GetExplosionDesc(desc, CollisionVec2{100.0f, 50.0f}));
  EXPECT_FLOAT_EQ(desc.m_X, 102.0f);
  EXPECT_FLOAT_EQ(desc.m_Y, 47.0f);
  EXPECT_TRUE(desc.m_RangeSet);
  EXPECT_FLOAT_EQ(desc.m_Range, 40.0f);
  EXPECT_FLOAT_EQ(desc.m_ShockDamageMax, 20.0f);
  // It carries the creature's collision id as its damage group.
  EXPECT_NE(p->GetCollisionID(0), -1);
  EXPECT_EQ(desc.m_DamageGroup, p->GetCollisionID(0));

  // Its death: the explosion goes to the explosion manager where it lies.
  PhysicsMan::InstallStartUpHooks(nullptr);
  QebPtr<ExplosionMan> pExplosions = new ExplosionMan;
  pExplosions->Initialize();
  const CollisionVec2 at = p->GetLegacyPosition();
  p->SetPositionXY(at.x, -at.y);  // as the physics step keeps it
  p->SetHealth(0);
  ASSERT_TRUE(p->ScheduleDeath());
  EXPECT_EQ(p->GetState(), ZarnState_LandDieing);
  for (int32_t t = 0; t < 120 && pExplosions->GetCount() == 0; ++t)
    p->LogicUpdate(static_cast<float>(t) / 60.0f);
  ASSERT_EQ(pExplosions->GetCount(), 1u);
  const ExplosionDesc& out = pExplosions->GetEntry(0).m_Desc;
  EXPECT_FLOAT_EQ(out.m_X, at.x + 2.0f);
  EXPECT_FLOAT_EQ(out.m_Y, at.y - 3.0f);
  EXPECT_TRUE(out.HasHandle());
  EXPECT_FLOAT_EQ(out.m_LandGougeRadius, 20.0f);
  EXPECT_EQ(out.m_DamageGroup, p->GetCollisionID(0));
  // Its gravestone stays in the world and never explodes again.
  EXPECT_EQ(p->GetState(), ZarnState_Dead);
  EXPECT_FALSE(p->IsDeathScheduled());
  for (int32_t t = 120; t < 180; ++t) p->LogicUpdate(static_cast<float>(t) / 60.0f);
  EXPECT_EQ(pExplosions->GetCount(), 1u);
  pExplosions = nullptr;
  ExplosionMan::SetApplyHook(nullptr);
}

// The sounds a creature's tick (or its collisions) make due play once, at
// its world position, in the next update on the logic thread: a landing and
// a knock on its gravestone with the blow's strength as "Velocity", its
// death, and the flip of a high jump or a back-flip.
TEST_F(ZarnTest, DueSoundsPlayOnceWhereTheCreatureIsWithTheBlowsStrength) {
  QebPtr<SoundMan> pSounds = new SoundMan;
  auto heard = [&pSounds]() {
    std::vector<FiredSoundEvent> out;
    for (FiredSoundEvent e = pSounds->TakeFiredEvent(); !e.m_Event.empty(); e = pSounds->TakeFiredEvent())
      out.push_back(e);
    return out;
  };
  float t = 0.0f;
  // A falling creature lands with an impact of (0, 10): intensity 100 / 400.
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  p->SetPositionXY(10.0f, -20.0f);
  p->SetState(ZarnState_Falling);
  p->Ld().m_MaxImpactX = 0.0f;
  p->Ld().m_MaxImpactY = 10.0f;
  p->SetVelocityXY(0.0f, 10.0f);
  heard();
  p->Collide(nullptr, 3);
  p->LogicUpdate(t += 1.0f / 60.0f);
  std::vector<FiredSoundEvent> events = heard();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].m_Event, Zarn::kImpactSound);
  EXPECT_EQ(events[0].m_Parameter, Zarn::kVelocityParameter);
  EXPECT_FLOAT_EQ(events[0].m_fParameterValue, 0.25f);
  EXPECT_EQ(events[0].m_Position.x, p->GetPosition().x);
  EXPECT_EQ(events[0].m_Position.y, p->GetPosition().y);
  p->LogicUpdate(t += 1.0f / 60.0f);
  EXPECT_TRUE(heard().empty());  // once

  // A gravestone knocked at a speed above 1: min(speed / 20, 1).
  const struct {
    float fSpeed;
    bool bHeard;
    float fVelocity;
  } knocks[] = {{0.5f, false, 0.0f}, {10.0f, true, 0.5f}, {30.0f, true, 1.0f}};
  for (const auto& k : knocks) {
    ZarnTestZarn* pGrave = Make(40.0f, 0.0f);
    pGrave->Ld().m_ZarnFlags |= Zarn::kZarn_Removed;
    pGrave->SetVelocityXY(0.0f, k.fSpeed);
    heard();
    pGrave->Collide(nullptr, 3);
    pGrave->LogicUpdate(t += 1.0f / 60.0f);
    events = heard();
    size_t uGrave = 0;
    for (const FiredSoundEvent& e : events) {
      if (e.m_Event != Zarn::kGraveImpactSound) continue;
      ++uGrave;
      EXPECT_FLOAT_EQ(e.m_fParameterValue, k.fVelocity) << k.fSpeed;
    }
    EXPECT_EQ(uGrave, k.bHeard ? 1u : 0u) << k.fSpeed;
  }

  // A jump flips for the high jump (0) and the back-flip (2) only.
  for (const int32_t iKind : {0, 1, 2}) {
    ZarnTestZarn* pJumper = MakeOnFloor(100.0f + 30.0f * static_cast<float>(iKind));
    pJumper->Ld().m_JumpKind = iKind;
    heard();
    pJumper->SetState(ZarnState_Jumping);
    pJumper->LogicUpdate(t += 1.0f / 60.0f);
    size_t uFlips = 0;
    for (const FiredSoundEvent& e : heard()) uFlips += e.m_Event == Zarn::kFlipSound;
    EXPECT_EQ(uFlips, iKind == 1 ? 0u : 1u) << iKind;
  }

  // A death is heard once.
  QebAssertCapture asserts;  // no death explosion in these options
  ZarnTestZarn* pDying = MakeOnFloor(200.0f);
  pDying->SetHealth(0);
  heard();
  ASSERT_TRUE(pDying->ScheduleDeath());
  size_t uDeaths = 0;
  for (int32_t i = 0; i < 120; ++i) {
    pDying->LogicUpdate(t += 1.0f / 60.0f);
    for (const FiredSoundEvent& e : heard()) uDeaths += e.m_Event == Zarn::kDeathSound;
  }
  EXPECT_EQ(uDeaths, 1u);
}

// A hard, near-vertical landing on land ("ZarnTwangMinSpeed" 20,
// "ZarnTwangMaxAngleDeg" 10) stops a blasted creature, or a tumbling one that
// takes fall damage, dead: no speed and no impact record left.
TEST_F(ZarnTest, AHardNearVerticalLandingOnLandStopsATumblingCreatureDead) {
  m_pWorld->AddLandEntity();
  PhysicsEntity* pLand = m_pWorld->m_pLandEntity.Get();
  ASSERT_EQ(pLand->getTaskType(), TaskType_Land);
  const struct {
    int32_t iState;
    bool bArmed;
    float vx, vy;
    bool bTwang;
  } kCases[] = {
      {ZarnState_Blasted, false, 0.0f, 25.0f, true},    // straight down, fast
      {ZarnState_Blasted, false, 10.0f, 25.0f, false},  // 22 degrees off vertical
      {ZarnState_Blasted, false, 0.0f, 15.0f, false},   // too slow
      {ZarnState_Prawning, true, 0.0f, 25.0f, true},    // tumbling into fall damage
      {ZarnState_Prawning, false, 0.0f, 25.0f, false},  // no fall damage: no twang
  };
  float x = 0.0f;
  for (const auto& c : kCases) {
    ZarnTestZarn* p = Make(x += 40.0f, 0.0f);
    p->SetState(c.iState);
    if (c.bArmed) p->ArmFallDamage();
    p->SetVelocityXY(c.vx, c.vy);
    const bool bHandled = p->Collide(pLand, 3);
    EXPECT_EQ(
        bHandled && p->GetVelocity().x == 0.0f && p->GetVelocity().y == 0.0f && p->Ld().m_MaxImpactY == 0.0f,
        c.bTwang)
        << c.iState << " " << c.vx << " " << c.vy;
    if (!c.bTwang) {
      EXPECT_EQ(p->Ld().m_MaxImpactY, c.vy) << c.iState;  // the impact is on record
    }
    EXPECT_EQ(p->Ld().m_LandingSoundPending, 1) << c.iState;
  }
}

// A tumbling creature pushes a standing one along with its horizontal speed;
// after "ZarnPushFrictionMinPrawnSecs" of tumbling each push is worn down by
// the decay (0.5: half, then a quarter).
TEST_F(ZarnTest, ATumblingCreaturePushesAnotherAndPushFrictionWearsThePushDown) {
  ZarnTestZarn* pPusher = Make(40.0f, 0.0f);
  pPusher->SetState(ZarnState_Prawning);
  pPusher->SetVelocityXY(4.0f, 0.0f);
  ZarnTestZarn* pPushed = Make(60.0f, 0.0f);
  pPushed->PushedBy(*pPusher);
  EXPECT_FLOAT_EQ(pPushed->GetVelocity().x, 4.0f);     // friction off: the whole push
  EXPECT_EQ(pPushed->GetState(), ZarnState_Prawning);  // at once, with its entry action
  EXPECT_EQ(pPushed->GetPendingState(), ZarnState_MAX);
  pPushed->SetVelocityXY(0.0f, 0.0f);
  pPushed->Tun().fPushFrictionDecay = 0.5f;
  pPushed->Tun().fPushFrictionMinPrawnSecs = 1.0f;
  pPushed->Ld().m_PushFrictionTimer = 0.5f;  // not long enough yet
  pPushed->PushedBy(*pPusher);
  EXPECT_FLOAT_EQ(pPushed->GetVelocity().x, 4.0f);
  pPushed->Ld().m_PushFrictionTimer = 1.0f;
  for (const float fExpected : {6.0f, 7.0f}) {
    pPushed->PushedBy(*pPusher);
    EXPECT_FLOAT_EQ(pPushed->GetVelocity().x, fExpected);
  }
  // The current creature is knocked into sliding whatever pushes it.
  ZarnTestZarn* pCurrent = Make(100.0f, 0.0f);
  pCurrent->SetCurrent(true);
  pCurrent->PushedBy(*pPusher);
  EXPECT_EQ(pCurrent->GetState(), ZarnState_Sliding);
  // With the newer rule two tumbling creatures do not push each other.
  ZarnTestZarn* pTumbling = Make(140.0f, 0.0f);
  pTumbling->SetState(ZarnState_Sliding);
  pTumbling->Tun().bNewCollisionVelocityTransfer = true;
  pTumbling->PushedBy(*pPusher);
  EXPECT_FLOAT_EQ(pTumbling->GetVelocity().x, 0.0f);
  EXPECT_EQ(pTumbling->GetState(), ZarnState_Sliding);
  EXPECT_EQ(pTumbling->GetPendingState(), ZarnState_MAX);
}

// The momentum exchange: a creature jumping up into this one from well below
// knocks it into falling at once; a standing creature takes nothing from a
// creature that merely walks into it; a sinking one is not taken out of the
// sea by a knock or a push.
TEST_F(ZarnTest, ACreatureJumpingUpIntoAnotherKnocksItIntoFalling) {
  ZarnTestZarn* pAbove = Make(100.0f, 50.0f);
  ZarnTestZarn* pBelow = Make(103.0f, 70.0f);
  pBelow->SetState(ZarnState_Jumping);
  pBelow->SetTaskTypeAndMask(TaskType_ZarnJumping, 3);  // as the physics step takes it
  pBelow->SetVelocityXY(0.0f, -5.0f);
  pAbove->TransferMomentum(pBelow, 3);
  EXPECT_EQ(pAbove->GetState(), ZarnState_Falling);
  EXPECT_EQ(pAbove->GetPendingState(), ZarnState_MAX);
  // Beside it, not below: nothing.
  ZarnTestZarn* pBeside = Make(200.0f, 70.0f);
  ZarnTestZarn* pJumper = Make(220.0f, 72.0f);
  pJumper->SetState(ZarnState_Jumping);
  pJumper->SetTaskTypeAndMask(TaskType_ZarnJumping, 3);
  EXPECT_FALSE(pBeside->TransferMomentum(pJumper, 2));
  EXPECT_EQ(pBeside->GetState(), ZarnState_Standing);
  EXPECT_EQ(pBeside->GetPendingState(), ZarnState_MAX);
  EXPECT_FLOAT_EQ(pBeside->GetVelocity().x, 0.0f);
  ZarnTestZarn* pSinking = Make(300.0f, 50.0f);
  pSinking->SetState(ZarnState_Drowning);
  ZarnTestZarn* pRising = Make(303.0f, 70.0f);
  pRising->SetState(ZarnState_Jumping);
  pRising->SetTaskTypeAndMask(TaskType_ZarnJumping, 3);
  pSinking->TransferMomentum(pRising, 3);
  ZarnTestZarn* pTumbler = Make(280.0f, 50.0f);
  pTumbler->SetState(ZarnState_Prawning);
  pTumbler->SetTaskTypeAndMask(TaskType_ZarnMoving, 3);
  pTumbler->SetVelocityXY(4.0f, 0.0f);
  pSinking->TransferMomentum(pTumbler, 2);
  EXPECT_EQ(pSinking->GetState(), ZarnState_Drowning);
  EXPECT_EQ(pSinking->GetPendingState(), ZarnState_MAX);
}

// A gadget's rebound boost doubles a slow rope rebound once.
TEST_F(ZarnTest, TheReboundBoostDoublesOneSlowRebound) {
  GameOptions::SetFloat("NinjaRopeBounce", 0.5f);
  ZarnTestZarn* pPlain = Make(40.0f, 0.0f);
  ZarnTestZarn* pBoosted = Make(80.0f, 0.0f);
  pBoosted->Ld().m_ReboundBoost = 1;
  for (ZarnTestZarn* p : {pPlain, pBoosted}) {
    p->SetVelocityXY(3.0f, -4.0f);
    p->Rebound(nullptr);
  }
  EXPECT_FLOAT_EQ(pBoosted->GetVelocity().x, 2.0f * pPlain->GetVelocity().x);
  EXPECT_FLOAT_EQ(pBoosted->GetVelocity().y, 2.0f * pPlain->GetVelocity().y);
  EXPECT_NE(pPlain->GetVelocity().x, 0.0f);
  EXPECT_EQ(pBoosted->Ld().m_ReboundBoost, 0);
  for (ZarnTestZarn* p : {pPlain, pBoosted}) {
    p->SetVelocityXY(3.0f, -4.0f);
    p->Rebound(nullptr);
  }
  EXPECT_FLOAT_EQ(pBoosted->GetVelocity().x, pPlain->GetVelocity().x);
}

// An AI phantom may sit InVehicle (or at a static gun) without a vehicle
// index: it then counts as in neither and may use any equipment; the live
// creature counts by its state alone.
// A simulation copy carries no poser, so nothing of the presentation holds
// its suspension: it is always ready to suspend, in any state.
TEST_F(ZarnTest, ASimulationCopyHasNoPoserAndIsAlwaysReadyToSuspend) {
  QebPtr<ZarnTestZarn> pPhantom = NewSimulationCopy();
  pPhantom->SetUp(2, 0, 2, 40.0f, 0.0f);
  ASSERT_TRUE(pPhantom->IsSimulationCopy());
  EXPECT_EQ(pPhantom->GetPoser(), nullptr);
  EXPECT_EQ(pPhantom->GetFirstChild(), nullptr);
  for (const int32_t iState : {ZarnState_Standing, ZarnState_Blasted, ZarnState_Surrendered}) {
    pPhantom->SetState(iState);
    EXPECT_TRUE(pPhantom->IsReadyToSuspend()) << iState;
  }
  pPhantom->OnRemoved();
}

// Every logic tick a creature shows the level's triggers a 50 x 50 square
// around where it stands: once as a creature and, when a player steers its
// team, once more as a player's creature. A computer team's creature shows
// the first only; the AI's simulation copies show nothing; without a world
// nothing is posted (and nothing breaks).
TEST_F(ZarnTest, EachTickACreaturePostsItsSquareToTheLevelsTriggersAndPlayersCreaturesASecond) {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 1);
  MatchSpec::SetTeamAICharacter(1, "Tapezarn");
  MatchSpecDebug::EndHack();
  ZarnTestZarn* pPlayers = MakeOnFloor(100.0f);
  ZarnTestZarn* pComputers = MakeOnFloor(400.0f);
  pComputers->SetUp(1, 1, 0, 400.0f, 0.0f);
  pComputers->SetLegacyPositionXY(400.0f, pPlayers->GetLegacyPosition().y);
  QebPtr<ZarnTestZarn> pPhantom = NewSimulationCopy();
  pPhantom->SetUp(2, 0, 1, 250.0f, 0.0f);
  ASSERT_TRUE(pPhantom->IsSimulationCopy());

  float t = 0.0f;
  pPlayers->LogicUpdate(t += 1.0f / 60.0f);  // no world yet: nothing to post to
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  WS_RunTimeSceneGraph* pRuntime = pWorld->GetRunTimeSceneGraph();
  ASSERT_NE(pRuntime, nullptr);
  ASSERT_EQ(pRuntime->GetProbeCount(), 0u);
  const auto emptyQueue = [pRuntime] {
    uint32_t uMask = 0;
    pRuntime->Update(&uMask, XMatrix4f::c_Identity, 0.0f);
  };

  const struct {
    ZarnTestZarn* pZarn;
    std::vector<int32_t> types;
  } cases[] = {{pPlayers, {WS_ENTITY_CREATURE, WS_ENTITY_HUMAN_CREATURE}},
               {pComputers, {WS_ENTITY_CREATURE}},
               {pPhantom.Get(), {}}};
  for (const auto& c : cases) {
    emptyQueue();
    c.pZarn->LogicUpdate(t += 1.0f / 60.0f);
    ASSERT_EQ(pRuntime->GetProbeCount(), c.types.size()) << c.pZarn->GetTeamIndex();
    const CollisionVec2 at = c.pZarn->GetPosition();
    for (uint32_t u = 0; u < c.types.size(); ++u) {
      const WS_TriggerProbe& probe = pRuntime->GetProbe(u);
      EXPECT_EQ(probe.entityType, c.types[u]);
      EXPECT_EQ(probe.shape, WS_PROBE_RECT);
      EXPECT_EQ(probe.x, at.x);
      EXPECT_EQ(probe.y, at.y);
      // The square is given by its size alone.
      EXPECT_EQ(probe.left, 0.0f);
      EXPECT_EQ(probe.top, 0.0f);
      EXPECT_EQ(probe.right, 50.0f);
      EXPECT_EQ(probe.bottom, -50.0f);
      EXPECT_EQ(probe.angle, 0.0f);
    }
  }
  // Standing still, the player's creature posts its square again each tick.
  emptyQueue();
  for (int32_t i = 0; i < 3; ++i) pPlayers->LogicUpdate(t += 1.0f / 60.0f);
  EXPECT_EQ(pRuntime->GetProbeCount(), 6u);
  pPhantom->OnRemoved();
  WS_System::DestroyInstance();
  MatchSpec::Kill();
}

TEST_F(ZarnTest, APhantomInAVehicleStateWithoutAVehicleIndexIsInNoneAndMayUseAnyEquipment) {
  class Phantom : public ZarnTestZarn {
   public:
    bool IsSimulatable() override { return true; }
  };
  QebPtr<Phantom> pPhantom = new Phantom;
  pPhantom->Initialize();
  pPhantom->SetUp(5, 0, 1, 0.0f, 0.0f);
  pPhantom->SetSimulationID(2);
  ASSERT_TRUE(pPhantom->IsSimulationCopy());
  ZarnTestZarn* pLive = Make(40.0f, 0.0f);
  for (const int32_t iState : {ZarnState_InVehicle, ZarnState_UsingStaticGun}) {
    for (ZarnTestZarn* p : {static_cast<ZarnTestZarn*>(pPhantom.Get()), pLive}) {
      p->SetState(iState);
      p->Ld().m_VehicleIndex = -1;
    }
    EXPECT_FALSE(pPhantom->IsInVehicle()) << iState;
    EXPECT_FALSE(pPhantom->IsUsingStaticGun()) << iState;
    EXPECT_EQ(pLive->IsInVehicle(), iState == ZarnState_InVehicle) << iState;
    EXPECT_EQ(pLive->IsUsingStaticGun(), iState == ZarnState_UsingStaticGun) << iState;
    for (const int32_t iEquip : {EquipEnum::kEquip_Bazooka, EquipEnum::kEquip_JetPack, EquipEnum::kEquip_NinjaRope})
      EXPECT_TRUE(pPhantom->CanUseEquipInVehicle(iEquip)) << iState << " " << iEquip;
    // With an index the phantom sits in it.
    pPhantom->Ld().m_VehicleIndex = 3;
    EXPECT_EQ(pPhantom->IsInVehicle(), iState == ZarnState_InVehicle) << iState;
    EXPECT_EQ(pPhantom->IsUsingStaticGun(), iState == ZarnState_UsingStaticGun) << iState;
    pPhantom->Ld().m_VehicleIndex = -1;
  }
  pPhantom->SetSimulationID(-1);
}

// Damage of the real game knocks a creature out of its static gun; an AI
// simulation's does not.
TEST_F(ZarnTest, RealDamageKnocksACreatureOutOfItsStaticGun) {
  QebAssertCapture asserts;  // no vehicle manager: the gun itself is not found
  for (const int32_t iSimID : {3, -1}) {
    ZarnTestZarn* p = Make(iSimID < 0 ? 40.0f : 80.0f, 0.0f);
    p->SetState(ZarnState_UsingStaticGun);
    p->Ld().m_VehicleIndex = 2;
    ASSERT_TRUE(p->IsUsingStaticGun());
    p->TakeDamage(10, 0, iSimID);
    EXPECT_EQ(p->IsUsingStaticGun(), iSimID != -1) << iSimID;
    EXPECT_EQ(p->GetVehicleIndex(), iSimID != -1 ? 2 : -1) << iSimID;
    EXPECT_EQ(p->GetTotalPendingDamage(), iSimID != -1 ? 0 : 10) << iSimID;
  }
}

TEST_F(ZarnTest, ASurrenderedCreatureTakesNoDamageAndTheCurrentOneEndsItsTurn) {
  QebPtr<BaseTurnEnder> pEnder = new BaseTurnEnder;
  ZarnTestZarn* pCurrent = Make(10.0f, 0.0f);
  pCurrent->SetCurrent(true);
  pCurrent->AddPendingDamage(10, 0);
  EXPECT_EQ(pEnder->GetEndSignal(), BaseFlowEnder::kEnd_Ended);
  EXPECT_EQ(pCurrent->GetTotalPendingDamage(), 10);
  ZarnTestZarn* pGiven = Make(30.0f, 0.0f);
  pGiven->SetSurrendered(true);
  EXPECT_EQ(pGiven->GetState(), ZarnState_Surrendered);
  pGiven->AddPendingDamage(10, 0);
  EXPECT_EQ(pGiven->GetTotalPendingDamage(), 0);
  pEnder = nullptr;
}

TEST_F(ZarnTest, PoisonNeverKills) {
  const struct {
    int32_t iHealth, iPoison, iAfter;
  } kCases[] = {{5, 10, 1}, {1, 10, 1}, {50, 10, 40}};
  for (const auto& c : kCases) {
    ZarnTestZarn* p = Make(10.0f, 0.0f);
    p->SetHealth(c.iHealth);
    p->SetPoisoned(c.iPoison);
    p->SetPoisoned(99);  // a second dose changes nothing
    p->ApplyPoison();
    p->ApplyPendingDamage();
    EXPECT_EQ(p->GetHealth(), c.iAfter) << c.iHealth;
  }
}

// A creature whose damage lands asks the HUD to refresh the team health
// panel; one that takes no damage does not.
TEST_F(ZarnTest, DamageThatLandsAsksTheHudForTheTeamPanel) {
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  p->ApplyPendingDamage();
  EXPECT_FALSE(pStats->IsTeamPanelRefreshRequested());
  p->AddPendingDamage(15, 0);
  p->ApplyPendingDamage();
  EXPECT_EQ(p->GetHealth(), 85);
  EXPECT_TRUE(pStats->IsTeamPanelRefreshRequested());
  // The request is no part of the turn's logical data.
  const uint32_t uRequested = pStats->GetDataChecksum();
  pStats->ClearTeamPanelRefreshRequest(false);
  EXPECT_FALSE(pStats->IsTeamPanelRefreshRequested());
  EXPECT_EQ(pStats->GetDataChecksum(), uRequested);
}

// The dust a landing throws up, and the skid's, start where the creature is
// on the tick its movement changes, not where it was the tick before: a
// creature that falls fast lands far from where it last flew.
TEST_F(ZarnTest, TheLandingAndSkidDustStartWhereTheCreatureIsOnTheTickTheyStart) {
  QebPtr<ParticleMan> pParticles = new ParticleMan;
  for (const char* pszName : {ZarnPoser::kLandEffect, ZarnPoser::kSkidEffect})
    pParticles->BuildEffect((std::string(pszName) + ".txt").c_str(), "File = dust.xml\n");
  QebPtr<EffectsMan> pEffects = new EffectsMan;
  pEffects->Initialize();
  const float dt = 1.0f / 60.0f;
  float t = 0.0f;
  // In the air at (10, -20), falling; then on the next tick (40, -60).
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  ZarnPoser* pPoser = p->GetPoser();
  ASSERT_NE(pPoser, nullptr);
  p->SetPositionXY(10.0f, -20.0f);
  p->SetState(ZarnState_Falling);
  p->LogicUpdate(t += dt);
  ASSERT_EQ(pPoser->GetData().m_Action, ZarnPoser::kJumpUp);
  EXPECT_EQ(pPoser->GetData().m_MeshPos[1], -20.0f);
  pEffects->LogicUpdate(t);
  pEffects->KillAllTransientParticles();
  p->SetPositionXY(40.0f, -60.0f);
  p->SetState(ZarnState_Standing);
  p->LogicUpdate(t += dt);
  ASSERT_EQ(pPoser->GetData().m_Action, ZarnPoser::kIdle);
  pEffects->LogicUpdate(t);
  const float fDrawnX = pPoser->GetData().m_MeshPos[0], fDrawnY = pPoser->GetData().m_MeshPos[1];
  EXPECT_NEAR(fDrawnX, 40.0f, 1.0f);
  EXPECT_NEAR(fDrawnY, -60.0f, 1.0f);
  int32_t iLandings = 0;
  for (int32_t i = 0; i < EffectsMan::kMaxTransients; ++i) {
    TransientParticleEffect* pTransient = pEffects->GetTransient(i);
    if (pTransient == nullptr || !pTransient->IsBusy()) continue;
    ++iLandings;
    EXPECT_EQ(std::string(pTransient->GetEffectData()->m_Name), ZarnPoser::kLandEffect);
    EXPECT_EQ(pTransient->GetPosition()[0], fDrawnX);
    EXPECT_EQ(pTransient->GetPosition()[1], fDrawnY);
  }
  EXPECT_EQ(iLandings, 1);

  // Sliding off to (90, -75) in the tick the skid starts.
  p->SetPositionXY(90.0f, -75.0f);
  p->SetState(ZarnState_Sliding);
  p->LogicUpdate(t += dt);
  ASSERT_EQ(pPoser->GetData().m_Action, ZarnPoser::kSlide);
  const int32_t h = pPoser->GetData().m_SkidEffect;
  ASSERT_NE(h, -1);
  pEffects->LogicUpdate(t);
  EXPECT_EQ(pEffects->GetEffect(h)->GetLogicalBlock().m_Position[0], pPoser->GetData().m_MeshPos[0]);
  EXPECT_EQ(pEffects->GetEffect(h)->GetLogicalBlock().m_Position[1], pPoser->GetData().m_MeshPos[1]);
  EXPECT_NEAR(pPoser->GetData().m_MeshPos[0], 90.0f, 1.0f);
}

TEST_F(ZarnTest, TheCreatureCarriesItsPoserAsAChildAndDrivesItEachTick) {
  ZarnTestZarn* p = MakeOnFloor(40.0f);
  ZarnPoser* pPoser = p->GetPoser();
  ASSERT_NE(pPoser, nullptr);
  EXPECT_EQ(p->GetFirstChild(), static_cast<TaskObject*>(pPoser));
  EXPECT_EQ(pPoser->GetData().m_uZarnIndex, 0u);
  // Readiness to suspend is logical: set up, the poser is ready.
  EXPECT_TRUE(p->IsReadyToSuspend());
  QebPtr<ZarnPoser> pFresh = new ZarnPoser;
  pFresh->Initialize();
  EXPECT_FALSE(pFresh->IsReadyToSuspend());
  p->SetCurrent(true);
  p->LogicUpdate(1.0f);
  EXPECT_EQ(pPoser->GetData().m_MeshPos[2], 0.09f);
  EXPECT_EQ(pPoser->GetData().m_MeshPos[0], p->GetPosition().x);
  // The creature's own events reach the poser's state flags.
  p->SetPoisoned(5);
  EXPECT_TRUE(pPoser->GetFlag(ZarnPoser::kFlag_Poisoned));
  p->CurePoison();
  EXPECT_FALSE(pPoser->GetFlag(ZarnPoser::kFlag_Poisoned));
  p->AddPendingDamage(80, 0);
  EXPECT_TRUE(pPoser->GetFlag(ZarnPoser::kFlag_LowHealth));
  // Death plays the poser's dying action; without a "Zarn" mesh the dying
  // clip is missing and takes no time.
  p->SetSurrendered(true);
  EXPECT_EQ(pPoser->GetAction(), ZarnPoser::kSurrender);
  EXPECT_EQ(p->GetDeathDelay(), 0.0f);
}

TEST_F(ZarnTest, ADrowningCreatureIsGivenItsRemainingHealthAsDamageOnTheLogicThread) {
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  p->SetHealth(60);
  p->AddPendingDamage(20, 0);
  p->SetState(ZarnState_Drowning);
  EXPECT_EQ(p->Ld().m_EventFlags & (Zarn::kEvent_Died | Zarn::kEvent_TeamOut), Zarn::kEvent_Died);
  EXPECT_EQ(p->Ld().m_ZarnFlags & (Zarn::kZarn_LegacyWeaponInUse | Zarn::kZarn_Retreating), 0);
  EXPECT_EQ(p->Ld().m_DeathCause, Zarn::kDeath_Drowned);
  p->JobStep(0.0f);
  EXPECT_EQ(p->GetPendingDamage(1), 0);  // the job only records it
  EXPECT_EQ(p->Ld().m_DrownDamageDue, 40);
  p->JobStep(0.0f);  // and does not record it twice
  EXPECT_EQ(p->Ld().m_DrownDamageDue, 40);
  p->LogicUpdate(0.0f);
  EXPECT_EQ(p->GetPendingDamage(1), 40);
  EXPECT_EQ(p->Ld().m_DrownDamageDue, 0);
}

// A creature set up beside the activity manager holds an activity, flagged
// (holding the turn) while it flies, tumbles or sinks and clear when it is
// on its feet; a sinking one lets go once its drowning time is over and
// all its health is pending, a surrendered one once its surrender is played.
TEST_F(ZarnTest, ACreatureHoldsTheTurnWhileItFliesTumblesOrSinks) {
  QebPtr<ActivityMan> pActivities = new ActivityMan;
  pActivities->Initialize();
  ZarnTestZarn* p = MakeOnFloor(40.0f);
  ASSERT_TRUE(p->HasActivity());
  EXPECT_FALSE(ActivityMan::IsAnyActivity());
  const struct {
    ZarnState state;
    bool bHolds;
  } kCases[] = {{ZarnState_Blasted, true},  {ZarnState_Falling, true},  {ZarnState_Prawning, true},
                {ZarnState_Sliding, true},  {ZarnState_Skimming, true}, {ZarnState_Jumping, true},
                {ZarnState_Walking, false}, {ZarnState_Aiming, false},  {ZarnState_Standing, false}};
  for (const auto& c : kCases) {
    p->SetState(c.state);
    EXPECT_EQ(ActivityMan::IsAnyActivity(), c.bHolds) << c.state;
  }
  // Sinking: held through the drowning time, then until the job's damage
  // (the rest of its health) is pending.
  p->SetHealth(60);
  p->SetState(ZarnState_Drowning);
  p->Ld().m_DrowningTimer = 2.0f * TaskMan::kLogicStep;
  for (int i = 0; i < 2; ++i) {
    p->JobStep(0.0f);
    p->LogicUpdate(0.0f);
    EXPECT_TRUE(ActivityMan::IsAnyActivity()) << i;
  }
  EXPECT_EQ(p->Ld().m_DrowningTimer, 0.0f);
  p->JobStep(0.0f);
  EXPECT_EQ(p->Ld().m_DrownDamageDue, 60);
  p->LogicUpdate(0.0f);
  EXPECT_EQ(p->GetPendingDamage(1), 60);
  EXPECT_FALSE(ActivityMan::IsAnyActivity());
  EXPECT_TRUE(p->HasActivity());  // the camera may still follow it down
  // Surrender holds the turn until the poser has played it out.
  ZarnTestZarn* pGiven = MakeOnFloor(300.0f);
  pGiven->SetSurrendered(true);
  EXPECT_TRUE(ActivityMan::IsAnyActivity());
  for (int i = 0; i < 600 && pGiven->HasActivity(); ++i)
    pGiven->LogicUpdate(static_cast<float>(i) * TaskMan::kLogicStep);
  EXPECT_FALSE(pGiven->HasActivity());
  EXPECT_FALSE(ActivityMan::IsAnyActivity());
  // Without an activity manager a creature holds none.
  pActivities = nullptr;
  EXPECT_FALSE(Make(500.0f, 0.0f)->HasActivity());
}

// A creature that comes to stand lets the camera go (interest none) unless
// it is the current creature, which keeps the interest it had; one already
// standing changes nothing.
TEST_F(ZarnTest, ACurrentCreatureThatComesToStandKeepsItsCameraInterestAndAnyOtherDropsIt) {
  GameOptions::SetText("Interest.ZarnFalling", "High");
  QebPtr<ActivityMan> pActivities = new ActivityMan;
  pActivities->Initialize();
  for (const bool bCurrent : {false, true}) {
    ZarnTestZarn* p = MakeOnFloor(bCurrent ? 300.0f : 40.0f);
    ASSERT_TRUE(p->HasActivity());
    p->SetCurrent(bCurrent);
    p->SetState(ZarnState_Falling);
    ASSERT_EQ(p->GetActivityInterest(), Interest::kInterest_High) << bCurrent;
    p->SetState(ZarnState_Standing);
    EXPECT_EQ(p->GetActivityInterest(), bCurrent ? Interest::kInterest_High : Interest::kInterest_None) << bCurrent;
    p->SetActivityInterest(Interest::kInterest_Low);
    p->SetState(ZarnState_Standing);
    EXPECT_EQ(p->GetActivityInterest(), Interest::kInterest_Low) << bCurrent;
  }
}

TEST_F(ZarnTest, TheFourthThreadedRandomOfATickRunsOutAndTheNextTickRefills) {
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  p->LogicUpdate(0.0f);
  for (int32_t i = 0; i < 3; ++i) {
    const float f = p->GetThreadedRand();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
  }
  m_pWorld->m_Asserts.Clear();
  EXPECT_EQ(p->GetThreadedRand(), 0.5f);
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("ran out"));
  p->LogicUpdate(0.0f);
  for (const XRandomLatch& r : p->Ld().m_ThreadedRands) EXPECT_TRUE(r.IsReady());
}

// What the per-tick checksums read of the block (TickSums::Summing) leaves
// out the rope's points past its count and the reserved bytes, and nothing
// a rule reads: each case changes one thing in a saved block, restores it,
// and compares the summed form with the unchanged block's.
TEST_F(ZarnTest, TheSummedBlockLeavesOutTheRopePastItsCountAndTheReservedBytesOnly) {
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  ASSERT_TRUE(p->AttachToRope(10.0f, -64.0f, 64.0f, 0.5f));
  const int32_t iPoints = p->GetRopeCount();
  ASSERT_GE(iPoints, 2);
  ASSERT_LT(iPoints, PhysicsEntity::kMaxRopePoints - 1);
  const uint32_t uSize = p->GetDataSize();
  std::vector<uint8_t> good(uSize);
  ASSERT_EQ(p->SaveData(good.data()), uSize);
  const auto summedAfter = [&](const std::vector<uint8_t>& block) {
    EXPECT_EQ(p->RestoreData(block.data()), uSize);
    return test_support::SummedBytes(*p);
  };
  const std::vector<uint8_t> kGood = summedAfter(good);
  EXPECT_LT(kGood.size(), good.size());
  const auto point = [](int32_t i) {
    return offsetof(Zarn::Data, m_RopeData) + sizeof(PhysicsEntity::RopePoint) * i;
  };
  const uint32_t uRopeCount = Zarn::kOwnDataSize + offsetof(PhysicsEntity::Data, rope_count);
  struct Case {
    const char* pszWhat;
    size_t uOffset;
    int32_t iValue;
    bool bSame;
  };
  const Case kCases[] = {
      {"point at the count", point(iPoints), 0x3F000000, true},
      {"last point", point(PhysicsEntity::kMaxRopePoints - 1) + 4, 7, true},
      {"reserved bytes", offsetof(Zarn::Data, m_Reserved) + sizeof(Zarn::Data::m_Reserved) - 4, 7, true},
      {"last point in use", point(iPoints - 1), 0x3F000000, false},
      {"first point", point(0) + 4, 7, false},
      {"after the rope", offsetof(Zarn::Data, m_PhysicsFlagWords), 1, false},
      {"before the reserved bytes", offsetof(Zarn::Data, m_GadgetPowerPlus1), 0x3F800000, false},
      {"the rope's count", uRopeCount, iPoints - 1, false},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> changed = good;
    std::memcpy(changed.data() + c.uOffset, &c.iValue, 4);
    ASSERT_NE(changed, good) << c.pszWhat;
    EXPECT_EQ(summedAfter(changed) == kGood, c.bSame) << c.pszWhat;
  }
}

TEST_F(ZarnTest, TheSnapshotIsTheCreatureBlockInFrontOfItsBases) {
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  ASSERT_EQ(p->GetDataSize(), 3165u);
  std::vector<uint8_t> buf(p->GetDataSize());
  EXPECT_EQ(p->SaveData(buf.data()), 3165u);
  EXPECT_EQ(std::memcmp(buf.data(), &p->GetZarnData(), Zarn::kOwnDataSize), 0);
  EXPECT_EQ(p->GetDataMemberName(3163), "Zarn");
  EXPECT_EQ(p->GetDataMemberName(3164), p->TaskObject::GetDataMemberName(0));
  EXPECT_EQ(p->GetDataChecksum(), LogicalData::Checksum(&p->GetZarnData(), Zarn::kOwnDataSize));
  // A good block comes back; a bad one is refused whole.
  p->SetState(ZarnState_Falling);
  EXPECT_EQ(p->RestoreData(buf.data()), 3165u);
  EXPECT_EQ(p->GetState(), ZarnState_Standing);
  const struct {
    uint32_t uOffset;
    int32_t iValue;
  } kBad[] = {{offsetof(Zarn::Data, m_State), 28},           {offsetof(Zarn::Data, m_StatePending), -1},
              {offsetof(Zarn::Data, m_ZarnIndex), 48},       {offsetof(Zarn::Data, m_TeamPlus1), 7},
              {offsetof(Zarn::Data, m_VehicleIndex), 1000},  {offsetof(Zarn::Data, m_CurrentEquip), -5},
              {offsetof(Zarn::Data, m_TouchedCrateCount), 3}};
  for (const auto& c : kBad) {
    std::vector<uint8_t> bad = buf;
    bad[offsetof(Zarn::Data, m_Poison)] = 7;  // a change that would show if the block were taken
    std::memcpy(bad.data() + c.uOffset, &c.iValue, sizeof(c.iValue));
    m_pWorld->m_Asserts.Clear();
    EXPECT_EQ(p->RestoreData(bad.data()), 3165u);
    EXPECT_EQ(p->GetZarnData().m_Poison, 0) << c.uOffset;
    EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("restored Zarn block refused")) << c.uOffset;
  }
}

TEST_F(ZarnTest, PeekingOff2AnswersZeroAndPokingPos2MovesTheCreature) {
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  TrackableQuery q;
  p->Peek(DestructibleEntity::FourCC("Off2"), q, 0);
  float x = 1.0f, y = 1.0f;
  q.GetVector2(x, y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  TrackableQuery poke;
  poke.SetVector2(40.0f, -25.0f);
  poke.m_Flags = 0;
  p->Poke(DestructibleEntity::FourCC("Pos2"), poke, 0);
  EXPECT_FLOAT_EQ(p->GetPosition().x, 40.0f);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, 25.0f);
}

TEST_F(ZarnTest, AZeroWalkCheckPrecisionIsRaisedToOnePixel) {
  GameOptions::SetUint("ZarnWalkCheckPrecision", 0);
  m_pWorld->m_Asserts.Clear();
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("THIS WILL CAUSE AN INFINITE LOOP"));
  EXPECT_EQ(p->GetTunables().uWalkCheckPrecision, 1u);
}

TEST_F(ZarnTest, AMissingTunableWithoutADefaultIsReportedAndTakesTheStatedFallback) {
  GameOptions::Create();  // empty options
  m_pWorld->m_Asserts.Clear();
  ZarnTestZarn* p = Make(10.0f, 0.0f);
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("ZarnPreJumpSecs setting missing"));
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("FallDamageLevel setting missing"));
  EXPECT_FLOAT_EQ(p->GetTunables().fPreJumpSecs, 0.25f);
  EXPECT_EQ(p->GetTunables().uFallDamageLevel, 50u);
  EXPECT_EQ(p->GetTunables().iWalkStep, 8);
}

}  // namespace

namespace {

// Two floors, the upper one a ledge: three creatures walk off it and three
// are blasted off it; all fall onto the lower floor. Answers a checksum of
// every creature's whole snapshot per tick.
std::vector<uint32_t> ZarnLedgeRun(uint32_t uWorkers, int32_t* pFallDamage, std::vector<float>* pFinalY) {
  QebAssertCapture asserts;
  ZarnTestDefaultOptions();
  QebLogicalRandomSeed(1234);
  std::vector<uint32_t> sums;
  {
    PhysicsWorld world;
    zarn_world_test::AddFloor(world, 100.0f, 100.0f);  // spans x -26 .. 226
    zarn_world_test::AddFloor(world, 300.0f, 400.0f);
    std::vector<QebPtr<ZarnTestZarn>> zarns;
    for (int32_t i = 0; i < 6; ++i)
      zarns.push_back(zarn_world_test::MakeStandingZarn<ZarnTestZarn>(i, i % 2, i / 2, 150.0f + 12.0f * static_cast<float>(i),
                                                                      1 << TaskType_Crate));
    GameJobPool::InstallTickHook(true);
    GameJobPool::SetWorkerCount(uWorkers);
    world.Man().SetThreadedCollision(true);
    for (int32_t t = 0; t < 600; ++t) {
      for (int32_t i = 0; i < 6; ++i) {
        ZarnTestZarn* p = zarns[static_cast<size_t>(i)].Get();
        if (i < 3) {
          p->SetWalkSpeedFactor(1.0f);
          p->SetMoveRequest(3, true);
        } else if (t == 10) {
          p->Blast(false);
          p->ApplyImpulse(2.0f + static_cast<float>(i), -3.0f, 0.0f);
        }
        p->LogicUpdate(static_cast<float>(t) / 60.0f);
      }
      world.Man().LogicUpdate(0.0f);
      GameJobPool::RunAll();
      sums.push_back(FoldBlockChecksums(zarns));
    }
    GameJobPool::SetWorkerCount(1);
    GameJobPool::InstallTickHook(false);
    if (pFallDamage != nullptr)
      for (auto& p : zarns) *pFallDamage += p->GetTotalPendingDamage();
    if (pFinalY != nullptr)
      for (auto& p : zarns) pFinalY->push_back(p->GetLegacyPosition().y);
    for (auto& p : zarns) p->OnRemoved();
  }
  return sums;
}

TEST(ZarnDeterminismTest, CreaturesWalkingAndBlastedOffALedgeFallAlikeWithOneAndFourWorkers) {
  int32_t iDamage = 0;
  std::vector<float> finalY;
  const std::vector<uint32_t> one = ZarnLedgeRun(1, &iDamage, &finalY);
  EXPECT_GT(iDamage, 0);  // the blasted creatures took fall damage
  ASSERT_EQ(finalY.size(), 6u);
  for (float y : finalY) EXPECT_GT(y, 300.0f);  // every one ended on the lower floor
  const std::vector<uint32_t> four = ZarnLedgeRun(4, nullptr, nullptr);
  ASSERT_EQ(one.size(), four.size());
  for (size_t t = 0; t < one.size(); ++t) ASSERT_EQ(one[t], four[t]) << "tick " << t;
}

// A creature sent tumbling along a floor runs into one standing in its way:
// the contact the physics step collects is handed over in the tumbling
// creature's next update, and the standing one is pushed along and tumbles
// too. Neither is ever faster than the two speeds together: a push must not
// be handed back and forth until both fly off. Answers a checksum of both
// creatures' snapshots per tick, the pushed creature's x and tumbling state
// and the greatest horizontal speed of either.
std::vector<uint32_t> ZarnPushRun(uint32_t uWorkers, float* pPushedX, int32_t* pMaxState, float* pMaxSpeed) {
  QebAssertCapture asserts;
  ZarnTestDefaultOptions();
  QebLogicalRandomSeed(99);
  std::vector<uint32_t> sums;
  {
    PhysicsWorld world;
    for (const float x : {40.0f, 80.0f, 120.0f, 160.0f}) zarn_world_test::AddFloor(world, x, 100.0f);
    const int32_t iMask = (1 << TaskType_Crate) | (1 << TaskType_Zarn) | (1 << TaskType_ZarnMoving);
    QebPtr<ZarnTestZarn> pPusher = zarn_world_test::MakeStandingZarn<ZarnTestZarn>(0, 0, 0, 60.0f, iMask);
    QebPtr<ZarnTestZarn> pPushed = zarn_world_test::MakeStandingZarn<ZarnTestZarn>(1, 1, 0, 100.0f, iMask);
    GameJobPool::InstallTickHook(true);
    GameJobPool::SetWorkerCount(uWorkers);
    world.Man().SetThreadedCollision(true);
    if (pMaxState != nullptr) *pMaxState = ZarnState_Standing;
    for (int32_t t = 0; t < 240; ++t) {
      if (t == 5) {
        pPusher->SetState(ZarnState_Prawning);
        pPusher->ApplyImpulse(6.0f, -1.0f, 0.0f);
      }
      pPusher->LogicUpdate(static_cast<float>(t) / 60.0f);
      pPushed->LogicUpdate(static_cast<float>(t) / 60.0f);
      const int32_t s = pPushed->GetState();
      if (pMaxState != nullptr && (s == ZarnState_Sliding || s == ZarnState_Prawning)) *pMaxState = s;
      world.Man().LogicUpdate(0.0f);
      GameJobPool::RunAll();
      const float fSpeed =
          std::fmax(std::fabs(pPusher->GetVelocity().x), std::fabs(pPushed->GetVelocity().x));
      if (pMaxSpeed != nullptr) *pMaxSpeed = std::fmax(*pMaxSpeed, fSpeed);
      if (fSpeed > 100.0f) break;  // running away: no point stepping on
      sums.push_back(FoldBlockChecksums(std::initializer_list<ZarnTestZarn*>{pPusher.Get(), pPushed.Get()}));
    }
    GameJobPool::SetWorkerCount(1);
    GameJobPool::InstallTickHook(false);
    if (pPushedX != nullptr) *pPushedX = pPushed->GetLegacyPosition().x;
    pPusher->OnRemoved();
    pPushed->OnRemoved();
  }
  return sums;
}

TEST(ZarnDeterminismTest, ATumblingCreaturePushesAStandingOneAlikeWithOneAndFourWorkers) {
  float fPushedX = 0.0f, fMaxSpeed = 0.0f;
  int32_t iState = -1;
  const std::vector<uint32_t> one = ZarnPushRun(1, &fPushedX, &iState, &fMaxSpeed);
  EXPECT_GT(fPushedX, 101.0f);  // pushed along the floor
  EXPECT_TRUE(iState == ZarnState_Sliding || iState == ZarnState_Prawning) << iState;
  EXPECT_LE(fMaxSpeed, 12.0f);
  const std::vector<uint32_t> four = ZarnPushRun(4, nullptr, nullptr, nullptr);
  ASSERT_EQ(one.size(), four.size());
  for (size_t t = 0; t < one.size(); ++t) ASSERT_EQ(one[t], four[t]) << "tick " << t;
}

}  // namespace

namespace {

// The creature manager of a match of two teams of two builds the entities
// and hands damage and turns to them.
class ZarnManEntityTest : public ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    GameOptions::SetInt("ZarnRevengeMinimum", 30);
    zarn_world_test::OpenTwoTeamsOfTwo();
    m_pZarns = new ZarnMan;
    m_pZarns->Initialize();
  }
  void TearDown() override {
    for (int32_t i = 0; i < m_pZarns->GetNumZarns(); ++i)
      if (Zarn* p = m_pZarns->GetZarnEntity(i)) p->OnRemoved();
    m_pZarns = nullptr;
    MatchSpec::Kill();
    ZarnTest::TearDown();
  }
  QebPtr<ZarnMan> m_pZarns;
};

// A creature that may not walk (artillery) never back-flips and jumps
// forward only while it hangs on a rope; its team mate, who may walk, does
// both on or off a rope.
TEST_F(ZarnManEntityTest, ACreatureThatMayNotWalkJumpsOnlyForwardAndOnlyWhileHangingOnARope) {
  MatchSpecDebug::BeginHack();
  MatchSpec::SetZarnCanWalk(0, 0, false);
  MatchSpecDebug::EndHack();
  const struct {
    int32_t iUnit;
    bool bOnRope;
    bool bBackFlip;
    bool bJumps;
  } kCases[] = {
      {0, false, false, false}, {0, false, true, false}, {0, true, false, true}, {0, true, true, false},
      {1, false, false, true},  {1, false, true, true},   {1, true, false, true}, {1, true, true, true},
  };
  for (const auto& c : kCases) {
    Zarn* p = m_pZarns->GetZarnEntity(m_pZarns->FindZarn(0, c.iUnit));
    ASSERT_NE(p, nullptr);
    p->SetState(ZarnState_Standing);
    if (c.bOnRope) {
      const CollisionVec2 at = p->GetLegacyPosition();
      ASSERT_TRUE(p->AttachToRope(at.x, at.y - 50.0f, 50.0f, 0.0f));
    }
    if (c.bBackFlip)
      p->JumpSecondary(1.0f);
    else
      p->JumpPrimary(1.0f);
    EXPECT_EQ(p->GetStateOrPending(), c.bJumps ? ZarnState_PreJump : ZarnState_Standing)
        << "unit " << c.iUnit << (c.bOnRope ? " on a rope" : "") << (c.bBackFlip ? " back-flip" : " jump");
    if (c.bJumps) {
      EXPECT_EQ(p->GetZarnData().m_JumpKind, c.bBackFlip ? 2 : 1);
    }
    if (p->IsOnRope()) p->PhysicsEntity::LeaveRope();
  }
}

TEST_F(ZarnManEntityTest, ACreatureHurtByAnotherTeamsCurrentCreatureRemembersItForRevenge) {
  ASSERT_EQ(m_pZarns->GetNumZarns(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_NE(m_pZarns->GetZarnEntity(i), nullptr);
    EXPECT_EQ(m_pZarns->GetZarnEntity(i)->GetState(), ZarnState_Standing);
    EXPECT_EQ(m_pZarns->GetZarnEntity(i)->GetZarnIndex(), i);
  }
  m_pZarns->BeginZarnTurn(0);  // team 0's first creature
  EXPECT_TRUE(m_pZarns->GetZarnEntity(0)->IsCurrent());
  const int32_t iTarget = m_pZarns->FindZarn(1, 0);
  const int32_t iBystander = m_pZarns->FindZarn(1, 1);
  m_pZarns->AddPendingDamage(iTarget, 31);
  m_pZarns->AddPendingDamage(iBystander, 30);  // not above the minimum
  m_pZarns->ApplyAllPendingDamage();
  EXPECT_EQ(m_pZarns->GetZarnEntity(iTarget)->GetRevengeTarget(), 0);
  EXPECT_EQ(m_pZarns->GetZarnEntity(iBystander)->GetRevengeTarget(), -1);
  EXPECT_EQ(m_pZarns->GetZarn(iTarget)->m_Health, m_pZarns->GetZarnEntity(iTarget)->GetHealth());
  EXPECT_EQ(m_pZarns->GetZarnEntity(iTarget)->GetHealth(), ZarnMan::kDefaultHealth - 31);
}

TEST_F(ZarnManEntityTest, EveryCreatureButTheExceptedOneDancesAndAllStopTogether) {
  ASSERT_EQ(m_pZarns->GetNumZarns(), 4);
  m_pZarns->SetDubstepDanceAll(true, 2);
  for (int32_t i = 0; i < 4; ++i) {
    ZarnPoser* pPoser = m_pZarns->GetZarnEntity(i)->GetPoser();
    ASSERT_NE(pPoser, nullptr);
    EXPECT_EQ(pPoser->GetAction(), i == 2 ? ZarnPoser::kIdle : ZarnPoser::kDance) << i;
  }
  m_pZarns->SetDubstepDanceAll(false, -1);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(m_pZarns->GetZarnEntity(i)->GetPoser()->GetAction(), ZarnPoser::kIdle) << i;
}

TEST_F(ZarnManEntityTest, DeathsAndDrowningsAreAnnouncedByNameInTheCommentary) {
  QebPtr<CommentaryMan> pCommentary = new CommentaryMan;
  pCommentary->Initialize();
  for (uint32_t i = 1; i <= CommentaryMan::GetNumVariants(1); ++i)
    GuiTestTexts::Set(("Com.LandDeath." + std::to_string(i)).c_str(), "#ZarnName# is gone");
  for (uint32_t i = 1; i <= CommentaryMan::GetNumVariants(2); ++i)
    GuiTestTexts::Set(("Com.WaterDeath." + std::to_string(i)).c_str(), "#ZarnName# of #TeamName# sank");
  Zarn* pDying = m_pZarns->GetZarnEntity(1);
  Zarn* pSinking = m_pZarns->GetZarnEntity(2);
  ASSERT_TRUE(pDying != nullptr && pSinking != nullptr);
  pDying->SetHealth(0);
  EXPECT_TRUE(pDying->ScheduleDeath());
  pSinking->SetState(ZarnState_Drowning);
  std::vector<std::string> said;
  while (pCommentary->HasMessages()) said.push_back(pCommentary->PopMessage().m_Text.c_str());
  const std::string strTeam = MatchSpec::GetTeamName(static_cast<uint32_t>(pSinking->GetTeamIndex())).c_str();
  const std::vector<std::string> expected = {pDying->GetName() + " is gone",
                                             pSinking->GetName() + " of " + strTeam + " sank"};
  EXPECT_EQ(said, expected);
  EXPECT_NE(pDying->GetName(), "!!!INVALID!!!");
  GuiTestTexts::Clear();
}

// In a network game a drowning's line names the player who owns the team by
// the platform name; a player without one, or any offline game, gives the
// team's own name.
TEST_F(ZarnTest, ADrowningLineInANetworkGameNamesTheOwningPlayerByPlatformName) {
  struct Case {
    bool bNetwork;
    const char* pszGamer;  // null: the team has no owning player
    bool bTeamName;        // else the gamer's name is expected
  };
  const Case cases[] = {{false, "Ottoline", true}, {true, "Ottoline", false}, {true, nullptr, true}, {true, "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bNetwork ? "network, " : "offline, ") + (c.pszGamer ? c.pszGamer : "(none)"));
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetIsNetworkGame(c.bNetwork);
    MatchSpec::SetNumTeams(2);
    for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 1);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    UserMan::Clear();
    if (c.pszGamer != nullptr) {
      UserMan::SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(71, XtsString(c.pszGamer)), 0));
      UserMan::SetTeamPeep(1, 0);
    }
    QebPtr<CommentaryMan> pCommentary = new CommentaryMan;
    pCommentary->Initialize();
    for (uint32_t i = 1; i <= CommentaryMan::GetNumVariants(2); ++i)
      GuiTestTexts::Set(("Com.WaterDeath." + std::to_string(i)).c_str(), "#ZarnName# of #TeamName# sank");
    QebPtr<ZarnMan> pZarns = new ZarnMan;
    pZarns->Initialize();
    Zarn* pSinking = pZarns->GetZarnEntity(pZarns->FindZarn(1, 0));
    ASSERT_NE(pSinking, nullptr);
    pSinking->SetState(ZarnState_Drowning);
    ASSERT_TRUE(pCommentary->HasMessages());
    const std::string strSaid = pCommentary->PopMessage().m_Text.c_str();
    const std::string strTeam = c.bTeamName ? std::string(MatchSpec::GetTeamName(1).c_str()) : c.pszGamer;
    EXPECT_FALSE(strTeam.empty());
    EXPECT_EQ(strSaid, pSinking->GetName() + " of " + strTeam + " sank");
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i)
      if (Zarn* p = pZarns->GetZarnEntity(i)) p->OnRemoved();
    pZarns = nullptr;
    pCommentary = nullptr;
    GuiTestTexts::Clear();
    UserMan::Clear();
    MatchSpec::Kill();
  }
}

TEST_F(ZarnManEntityTest, TheDebugDescriptionNamesStatePendingStateAndFlags) {
  m_pZarns->BeginZarnTurn(0);
  Zarn* p = m_pZarns->GetZarnEntity(0);
  p->SetState(ZarnState_Walking);
  p->SetPendingState(ZarnState_Falling);
  const std::string s = p->GetDebugDescription();
  EXPECT_NE(s.find("(S=Walking[1], PS=Falling[14], IsCurrent)"), std::string::npos) << s;
}

}  // namespace

namespace {

// The tracker, the manager's child, follows the manager's creatures.
class ZarnTrackerTest : public ZarnManEntityTest {
 protected:
  ZarnTracker* Tracker() { return m_pZarns->GetTracker(); }
};

TEST_F(ZarnTrackerTest, AMoveAboveTheThresholdInOneTickSetsTheMovedFlag) {
  ASSERT_NE(Tracker(), nullptr);
  ASSERT_EQ(Tracker()->GetNumZarns(), 4u);
  Zarn* p = m_pZarns->GetZarnEntity(0);
  Tracker()->LogicUpdate(0.0f);
  Tracker()->LogicUpdate(0.0f);
  EXPECT_FALSE(Tracker()->HasMoved(0));
  struct Case {
    float dx;
    bool bMoved;
  };
  for (const Case& c : {Case{0.3f, false}, Case{0.4f, true}, Case{0.0f, false}}) {
    const CollisionVec2 pos = p->GetPosition();
    p->SetPositionXY(pos.x + c.dx, pos.y);
    Tracker()->LogicUpdate(0.0f);
    EXPECT_EQ(Tracker()->HasMoved(0), c.bMoved) << c.dx;
    EXPECT_FALSE(Tracker()->HasMoved(1));
  }
  const CollisionVec2 last = p->GetPosition();
  EXPECT_EQ(Tracker()->GetTrackerData().m_LastPositions[0].x, last.x);
}

// The tracker marks its block for the per-tick checksums exactly when a
// byte of it changes: a tick of creatures standing still keeps its hash, a
// move of any size or the moved flag going back is read again, and the kept
// hash is the fresh one at every step.
TEST_F(ZarnTrackerTest, TheTrackerMarksItsBlockExactlyWhenATickChangesIt) {
  ASSERT_NE(Tracker(), nullptr);
  Zarn* p = m_pZarns->GetZarnEntity(1);
  TaskObject* pRoot = Tracker();
  uint32_t uTick = 0;
  const auto read = [&](const char* pszWhat) {
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot), TickSums::StateHash(uTick, pRoot)) << pszWhat;
    uint32_t uStale = 0;
    TickSums::KeptStateHash(uTick, pRoot, true, &uStale);
    EXPECT_EQ(uStale, 0u) << pszWhat;
    ++uTick;
  };
  const auto move = [&](float dx) {
    const CollisionVec2 pos = p->GetPosition();
    p->SetPositionXY(pos.x + dx, pos.y);
    Tracker()->LogicUpdate(0.0f);
  };
  struct Step {
    const char* pszWhat;
    float dx;  // the creature's move before the tick
    bool bMarks;
  };
  // The first tick finds every creature moved from nowhere, the second
  // puts the flags back.
  Tracker()->LogicUpdate(0.0f);
  Tracker()->LogicUpdate(0.0f);
  const Step kSteps[] = {
      {"a still tick", 0.0f, false},
      {"another still tick", 0.0f, false},
      {"a move below the threshold", 0.2f, true},
      {"still after it", 0.0f, false},
      {"a move above the threshold", 0.5f, true},
      {"still: the moved flag goes back", 0.0f, true},
      {"still again", 0.0f, false},
      {"a small move", 0.01f, true},
  };
  for (const Step& step : kSteps) {
    read(step.pszWhat);
    ASSERT_FALSE(Tracker()->IsLogicalDataMarked()) << step.pszWhat;
    move(step.dx);
    EXPECT_EQ(Tracker()->IsLogicalDataMarked(), step.bMarks) << step.pszWhat;
  }
  read("the end");
  Tracker()->Initialize();
  EXPECT_TRUE(Tracker()->IsLogicalDataMarked());
  read("initialised again");
}

TEST_F(ZarnTrackerTest, LitMiceShowTheLocalAndCurrentTeamsHealthAsAShareOfTheHealthiest) {
  test_support::RecordingLightingLibrary library;
  struct LightingOff {
    PeepIndex uPeep = UserMan::kInvalidPeep;
    ~LightingOff() {
      if (ChromaMan::GetInstance() != nullptr) ChromaMan::Destroy();
      UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
      if (uPeep != UserMan::kInvalidPeep) UserMan::RemovePeep(uPeep);
    }
  } cleanUp;
  ChromaMan* pChroma = ChromaMan::Create();
  ASSERT_NE(pChroma, nullptr);
  cleanUp.uPeep = UserMan::AddGuestPeep();
  ASSERT_NE(cleanUp.uPeep, UserMan::kInvalidPeep);
  UserMan::SetPeepTeam(cleanUp.uPeep, 0);
  UserMan::SetPrimaryPeep(cleanUp.uPeep);
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->Initialize();
  pStats->SetCurrentTeamIndex(1);
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  pTeams->Initialize();

  // Local team on a mouse strip and a mouse-mat strip, then the current
  // team's; unlit until the first logic update.
  const int32_t kTargets[] = {ChromaHardwareData::kMouseStrip, ChromaHardwareData::kMouseMatStrip,
                              ChromaHardwareData::kMouseStrip, ChromaHardwareData::kMouseMatStrip};
  for (uint32_t i = 0; i < TeamLogic::kLightingEffects; ++i) {
    const ChromaEffect* pEffect = pChroma->FindEffect(pTeams->GetLightingEffectId(i));
    ASSERT_NE(pEffect, nullptr) << i;
    EXPECT_EQ(pEffect->GetState(), 0) << i;
    EXPECT_EQ(pEffect->GetDescription()->GetKind(), ChromaEffectData::kColorFill) << i;
    EXPECT_EQ(pEffect->GetTarget()->GetKind(), kTargets[i]) << i;
  }
  pChroma->Update(1.0f / 60.0f);
  ASSERT_FALSE(pChroma->IsDirty());

  // Team 0 holds 60 + 40, team 1 (whose turn it is) 150 + 50.
  const int32_t aHealth[2][2] = {{60, 40}, {150, 50}};
  for (int32_t t = 0; t < 2; ++t)
    for (int32_t u = 0; u < 2; ++u) m_pZarns->GetZarnEntity(m_pZarns->FindZarn(t, u))->SetHealth(aHealth[t][u]);
  pTeams->LogicUpdate(0.0f);
  const float kFractions[] = {0.5f, 0.5f, 1.0f, 1.0f};
  for (uint32_t i = 0; i < TeamLogic::kLightingEffects; ++i) {
    const ChromaEffect* pEffect = pChroma->FindEffect(pTeams->GetLightingEffectId(i));
    ASSERT_NE(pEffect, nullptr) << i;
    EXPECT_EQ(pEffect->GetState(), 1) << i;
    const auto* pFill = static_cast<const ChromaColorFillData*>(pEffect->GetDescription());
    EXPECT_FLOAT_EQ(pFill->m_Fraction, kFractions[i]) << i;
    EXPECT_EQ(pFill->m_Colour, MatchSpec::GetTeamColour(i < 2 ? 0u : 1u) & 0x00FFFFFFu) << i;
  }
  EXPECT_TRUE(pChroma->IsDirty());
  pChroma->Update(1.0f / 60.0f);
  pTeams->LogicUpdate(1.0f / 60.0f);  // nothing changed: no repaint asked
  EXPECT_FALSE(pChroma->IsDirty());

  // Removed from the tree: the effects go at the manager's next update.
  const int32_t iFirst = pTeams->GetLightingEffectId(0);
  pTeams->OnRemoved();
  EXPECT_EQ(pTeams->GetLightingEffectId(0), -1);
  pChroma->Update(1.0f / 60.0f);
  EXPECT_EQ(pChroma->FindEffect(iFirst), nullptr);
  EXPECT_EQ(pChroma->GetActiveCount(), 0);
}

TEST_F(ZarnTrackerTest, SearchesSkipCreaturesOutOfPlayAndTheLastTeamHasNoEnemy) {
  const int32_t iFriend = m_pZarns->FindZarn(0, 1);
  EXPECT_EQ(Tracker()->FindNearestFriend(0), iFriend);
  EXPECT_EQ(Tracker()->CountAvailableOfTeam(1), 2);
  const int32_t iEnemy = Tracker()->FindNearestEnemy(0);
  ASSERT_GE(iEnemy, 0);
  EXPECT_EQ(Tracker()->GetTeamIndex(static_cast<uint32_t>(iEnemy)), 1);
  EXPECT_EQ(Tracker()->FindNearest(m_pZarns->GetZarnEntity(3)->GetPosition()), 3);
  for (int32_t u = 0; u < 2; ++u) m_pZarns->GetZarnEntity(m_pZarns->FindZarn(1, u))->RemoveFromPlay();
  EXPECT_EQ(Tracker()->FindNearestEnemy(0), -1);
  EXPECT_EQ(Tracker()->CountAvailableOfTeam(1), 0);
  EXPECT_EQ(Tracker()->FindFirstOfTeam(1), -1);
  EXPECT_EQ(Tracker()->FindFirstOfTeam(0), 0);
  EXPECT_EQ(Tracker()->CountAvailableOfTeam(6), -1);
  EXPECT_EQ(Tracker()->FindNearestOther(48), -1);
}

TEST_F(ZarnTrackerTest, AnIndexBeyondTheListIsReportedAndAnswersTheFallback) {
  QebAssertCapture asserts;
  EXPECT_EQ(Tracker()->GetHealth(48), 0);
  EXPECT_TRUE(asserts.HasExpression("uZarnIndex < kMaxZarnsPerRound && m_pZarnList[uZarnIndex] != nullptr"));
  EXPECT_EQ(Tracker()->GetTeamIndex(4), -1);  // an empty slot
  EXPECT_FALSE(Tracker()->IsInPlay(47));
  EXPECT_EQ(Tracker()->GetZarnPosition(60).x, 0.0f);
  EXPECT_EQ(Tracker()->GetHealth(2), 100);
}

TEST_F(ZarnTrackerTest, ARestoredBlockWithABadMovedFlagIsRefusedWhole) {
  std::vector<uint8_t> block(Tracker()->GetDataSize());
  Tracker()->SaveData(block.data());
  block[offsetof(ZarnTracker::Data, m_Moved) + 1] = 2;
  block[offsetof(ZarnTracker::Data, m_LastPositions)] = 0x7F;
  const float fBefore = Tracker()->GetTrackerData().m_LastPositions[0].x;
  Tracker()->RestoreData(block.data());
  EXPECT_EQ(Tracker()->GetTrackerData().m_LastPositions[0].x, fBefore);
  EXPECT_EQ(Tracker()->GetTrackerData().m_Moved[1], 0);
}

// The manager's turn, death and team loops over its creature entities.
TEST_F(ZarnManEntityTest, TheTurnStatisticsChooseTheCurrentCreature) {
  QebAssertCapture asserts;
  EXPECT_EQ(m_pZarns->GetCurrentZarnEntity(), nullptr);
  EXPECT_EQ(m_pZarns->GetCurrentZarnIndex(), -1);
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->Initialize();
  pStats->SetCurrentZarnIndex(2);
  m_pZarns->SetCurrentFromTurnStats();
  EXPECT_EQ(m_pZarns->GetCurrentZarnIndex(), 2);
  EXPECT_TRUE(m_pZarns->GetZarnEntity(2)->IsCurrent());
  pStats->SetCurrentZarnIndex(4);
  m_pZarns->SetCurrentFromTurnStats();
  EXPECT_TRUE(asserts.HasExpression("false && \"Zarn Index too high for setting the current zarn\""));
  EXPECT_EQ(m_pZarns->GetCurrentZarnIndex(), 2);
  pStats->SetCurrentZarnIndex(1);
  m_pZarns->SetCurrentFromTurnStats();
  EXPECT_FALSE(m_pZarns->GetZarnEntity(2)->IsCurrent());
  EXPECT_EQ(m_pZarns->GetCurrentZarnEntity(), m_pZarns->GetZarnEntity(1));
  EXPECT_EQ(m_pZarns->GetCurrentZarnEntity(3), nullptr);  // an AI simulation's copy
  m_pZarns->EndCurrentTurn();
  EXPECT_FALSE(m_pZarns->GetZarnEntity(1)->IsCurrent());
}

TEST_F(ZarnManEntityTest, ATeamMarkedOutSurrendersAtTheNextTeamHealthUpdate) {
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  pTeams->Initialize();
  pTeams->Surrender(1, "test");
  m_pZarns->UpdateTeamHealth();
  for (int32_t u = 0; u < 2; ++u) {
    EXPECT_TRUE(m_pZarns->GetZarnEntity(m_pZarns->FindZarn(1, u))->IsSurrendered()) << u;
    EXPECT_FALSE(m_pZarns->GetZarnEntity(m_pZarns->FindZarn(0, u))->IsSurrendered()) << u;
  }
}

// Teams of 3 and 2 number their creatures 0, 1, 2 and 3, 4; a match of more
// creatures than the round holds makes none.
class ZarnManCountTest : public ZarnTest {
 protected:
  // With alliances, each team is an alliance of its own.
  void Open(std::initializer_list<uint32_t> counts, bool bAlliances = false) {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(static_cast<uint32_t>(counts.size()));
    uint32_t t = 0;
    for (uint32_t n : counts) MatchSpec::SetTeamZarnCount(t++, n);
    if (bAlliances) {
      MatchSpec::SetNumAlliances(t);
      for (uint32_t a = 0; a < t; ++a) {
        MatchSpec::SetNumAllianceTeams(a, 1);
        MatchSpec::SetAllianceTeam(a, 0, a);
      }
    }
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pZarns = new ZarnMan;
    m_pZarns->Initialize();
  }
  void TearDown() override {
    for (int32_t i = 0; i < m_pZarns->GetNumZarns(); ++i)
      if (Zarn* p = m_pZarns->GetZarnEntity(i)) p->OnRemoved();
    m_pZarns = nullptr;
    MatchSpec::Kill();
    ZarnTest::TearDown();
  }
  QebPtr<ZarnMan> m_pZarns;
};

TEST_F(ZarnManCountTest, CreaturesAreNumberedTeamByTeam) {
  Open({3, 2});
  ASSERT_EQ(m_pZarns->GetNumZarns(), 5);
  const int32_t aTeam[5] = {0, 0, 0, 1, 1};
  const int32_t aUnit[5] = {0, 1, 2, 0, 1};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(m_pZarns->GetZarnEntity(i)->GetZarnIndex(), i);
    EXPECT_EQ(m_pZarns->GetZarnEntity(i)->GetTeamIndex(), aTeam[i]);
    EXPECT_EQ(m_pZarns->GetZarnEntity(i)->GetIndexInTeam(), aUnit[i]);
  }
  EXPECT_EQ(m_pZarns->GetCurrentZarnEntity(-1), nullptr);
  EXPECT_EQ(m_pZarns->GetTracker()->GetNumZarns(), 5u);
}

TEST_F(ZarnManCountTest, FindNextDeadZarnSkipsTheDrowningAndCountsKillsOfOtherAlliancesOnly) {
  Open({2, 2}, true);
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->Initialize();
  pStats->SetCurrentTeamIndex(0);
  m_pZarns->BeginZarnTurn(0);
  EXPECT_EQ(m_pZarns->FindNextDeadZarn(), -1);
  const int32_t iEnemy = m_pZarns->FindZarn(1, 0);
  const int32_t iFriend = m_pZarns->FindZarn(0, 1);
  Zarn* pEnemy = m_pZarns->GetZarnEntity(iEnemy);
  pEnemy->SetHealth(0);
  pEnemy->SetState(ZarnState_Drowning);
  EXPECT_EQ(m_pZarns->FindNextDeadZarn(), -1);
  EXPECT_TRUE(m_pZarns->IsAnyZarnDying(false));
  EXPECT_FALSE(m_pZarns->IsAnyZarnDying(true));
  pEnemy->SetState(ZarnState_Standing);
  EXPECT_EQ(m_pZarns->FindNextDeadZarn(), iEnemy);
  EXPECT_EQ(m_pZarns->GetKillsThisTurn(), 1u);
  pEnemy->SetHealth(5);
  m_pZarns->GetZarnEntity(iFriend)->SetHealth(0);
  EXPECT_EQ(m_pZarns->FindNextDeadZarn(), iFriend);
  EXPECT_EQ(m_pZarns->GetKillsThisTurn(), 1u);  // the same alliance
  m_pZarns->BeginZarnTurn(1);
  EXPECT_EQ(m_pZarns->GetKillsThisTurn(), 0u);
}

// A creature that drowns ends outside the damage phase: the manager's record
// must follow it out of play, or its team keeps a creature that is alive to
// the end of the round yet never gets a turn, and the round never finds its
// winner.
TEST_F(ZarnManCountTest, ADrownedCreatureLeavesItsTeamWithoutThatUnitAndTheLastDrownedTeamIsOut) {
  Open({2, 2}, true);
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  pTeams->Initialize();
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->Initialize();
  pStats->SetCurrentTeamIndex(0);
  m_pZarns->BeginZarnTurn(0);
  const uint32_t uDeathsBefore = m_pZarns->GetDeathCount();
  for (int32_t u = 0; u < 2; ++u) {
    Zarn* p = m_pZarns->GetZarnEntity(m_pZarns->FindZarn(1, u));
    p->SetHealth(0);
    p->SetState(ZarnState_Drowning);
    m_pZarns->LogicUpdate(TaskMan::kLogicStep);
    // Still drowning: in play, neither dead nor turnable.
    EXPECT_TRUE(m_pZarns->IsInPlay(m_pZarns->FindZarn(1, u))) << u;
    p->RemoveFromPlay();  // the end of the drowning
    m_pZarns->LogicUpdate(TaskMan::kLogicStep);
    EXPECT_FALSE(m_pZarns->IsInPlay(m_pZarns->FindZarn(1, u))) << u;
    EXPECT_EQ(m_pZarns->GetZarn(m_pZarns->FindZarn(1, u))->m_Health, 0) << u;
    EXPECT_FALSE(pTeams->IsUnitAlive(1, static_cast<uint32_t>(u))) << u;
  }
  EXPECT_EQ(m_pZarns->GetDeathCount(), uDeathsBefore + 2);
  EXPECT_EQ(m_pZarns->FindNextDeadZarn(), -1);  // nothing left for the damage phase
  EXPECT_FALSE(pTeams->IsTeamInPlay(1));
  EXPECT_TRUE(pTeams->IsTeamInPlay(0));
  EXPECT_EQ(pTeams->CountAlliancesInPlay(), 1u);
  int32_t a = -1, t = -1, z = -1, u = -1;
  ASSERT_TRUE(pTeams->FindNextTurn(a, t, z, u));
  EXPECT_EQ(t, 0);
}

// A creature that went into the sea keeps its health until its drowning
// damage is applied: it must not be handed a turn meanwhile (the turn would
// end at once and the creature be declared dead during the next one).
TEST_F(ZarnManCountTest, ASinkingCreatureIsPassedOverByTheTurnOrder) {
  Open({2, 2}, true);
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  pTeams->Initialize();
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->Initialize();
  int32_t a = -1, t = -1, z = -1, u = -1;
  ASSERT_TRUE(pTeams->FindNextTurn(a, t, z, u));
  const uint32_t uTeam = static_cast<uint32_t>(t);
  const int32_t iNext = z;
  const uint32_t uNextUnit = static_cast<uint32_t>(u);
  Zarn* pNext = m_pZarns->GetZarnEntity(iNext);
  // Just gone into the sea: drowning starts at its next update.
  pNext->SetPendingState(ZarnState_Drowning);
  EXPECT_FALSE(pTeams->IsUnitTurnable(uTeam, uNextUnit));
  pNext->SetState(ZarnState_Drowning);
  m_pZarns->LogicUpdate(TaskMan::kLogicStep);
  EXPECT_GT(pNext->GetHealth(), 0);
  EXPECT_TRUE(m_pZarns->IsInPlay(iNext));
  EXPECT_TRUE(pTeams->IsUnitAlive(uTeam, uNextUnit));
  EXPECT_FALSE(pTeams->IsUnitTurnable(uTeam, uNextUnit));
  // Its team mate plays instead.
  ASSERT_TRUE(pTeams->FindNextTurn(a, t, z, u));
  EXPECT_EQ(t, static_cast<int32_t>(uTeam));
  EXPECT_NE(z, iNext);
  EXPECT_EQ(pTeams->GetNextTurnZarn(uTeam), z);
  // With both of its creatures sinking the team has nobody to play.
  m_pZarns->GetZarnEntity(z)->SetState(ZarnState_Drowning);
  EXPECT_TRUE(pTeams->IsTeamInPlay(uTeam));
  EXPECT_FALSE(pTeams->IsTeamPlayable(uTeam));
  ASSERT_TRUE(pTeams->FindNextTurn(a, t, z, u));
  EXPECT_NE(t, static_cast<int32_t>(uTeam));
}

TEST_F(ZarnManCountTest, AMatchOfMoreThan48CreaturesIsRefusedBeforeAnyIsMade) {
  Open({25, 24});
  EXPECT_TRUE(m_pZarns->WasRefused());
  EXPECT_EQ(m_pZarns->GetNumZarns(), 0);
  EXPECT_EQ(m_pZarns->GetTracker()->GetNumZarns(), 0u);
  m_pZarns = nullptr;
  MatchSpec::Kill();
  Open({24, 24});
  EXPECT_FALSE(m_pZarns->WasRefused());
  EXPECT_EQ(m_pZarns->GetNumZarns(), 48);
}

}  // namespace

namespace {

// Speech about creatures near the current one, with the creature entities
// and the tracker.
class ZarnSpeechEntityTest : public ZarnManEntityTest {
 protected:
  void SetUp() override {
    ZarnManEntityTest::SetUp();
    m_pStats = new BaseTurnStats;
    m_pStats->Initialize();
    m_pStats->SetCurrentTeamIndex(0);
    m_pStats->SetCurrentZarnIndex(0);
    m_pSpeech = new ZarnSpeechMan;
    m_pSpeech->Initialize();
    m_pZarns->GetTracker()->LogicUpdate(0.0f);
  }
  void TearDown() override {
    m_pSpeech = nullptr;
    m_pStats = nullptr;
    ZarnManEntityTest::TearDown();
  }
  // Puts the creature dx units to the right of the current creature.
  void PutBeside(int32_t iZarn, float dx) {
    const CollisionVec2 p = m_pZarns->GetZarnEntity(0)->GetPosition();
    m_pZarns->GetZarnEntity(iZarn)->SetPositionXY(p.x + dx, p.y);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> lines;
    ZarnSpeechMan::Line line;
    while (m_pSpeech->TakeLine(line)) lines.push_back(std::to_string(line.m_Zarn) + ":" + line.m_Kind);
    return lines;
  }
  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<ZarnSpeechMan> m_pSpeech;
};

TEST_F(ZarnSpeechEntityTest, AnEnemyNearbyRemarksOnceAndNeverTwiceWithin300Seconds) {
  const int32_t a = m_pZarns->FindZarn(1, 0), b = m_pZarns->FindZarn(1, 1), f = m_pZarns->FindZarn(0, 1);
  PutBeside(a, 50.0f);
  PutBeside(b, 400.0f);
  PutBeside(f, -800.0f);
  m_pSpeech->OnTurnStart();  // a is near already: no remark on the first tick
  m_pSpeech->LogicUpdate(0.0f);
  EXPECT_TRUE(Take().empty());
  PutBeside(a, 600.0f);
  PutBeside(b, 60.0f);
  m_pSpeech->LogicUpdate(0.0f);
  m_pSpeech->LogicUpdate(0.0f);
  EXPECT_EQ(Take(), std::vector<std::string>{std::to_string(b) + ":EnemyProximity"});
  PutBeside(a, 40.0f);
  m_pSpeech->LogicUpdate(0.0f);
  EXPECT_EQ(Take(), std::vector<std::string>{std::to_string(a) + ":EnemyProximity"});
  PutBeside(b, 20.0f);  // nearest again, but it spoke less than 300 s ago
  m_pSpeech->LogicUpdate(0.0f);
  EXPECT_TRUE(Take().empty());
  m_pSpeech->OnTurnEnd();  // remarks only during a turn
  PutBeside(a, 10.0f);
  m_pSpeech->LogicUpdate(0.0f);
  EXPECT_TRUE(Take().empty());
}

// One explosion makes one creature speak: the first it reaches. A creature
// hit again within "ZarnBeHitSpeechFrequency" seconds keeps quiet.
TEST_F(ZarnSpeechEntityTest, OnlyTheFirstCreatureAnExplosionReachesSaysItsBeHitLine) {
  const int32_t a = m_pZarns->FindZarn(1, 0), b = m_pZarns->FindZarn(1, 1);
  PutBeside(a, 400.0f);
  PutBeside(b, 420.0f);
  Zarn* pA = m_pZarns->GetZarnEntity(a);
  Zarn* pB = m_pZarns->GetZarnEntity(b);
  const CollisionVec2 at = pA->GetLegacyPosition();
  const ExplosionDesc first = MainGameExplosion(at.x + 10.0f, at.y, 1u);
  ASSERT_TRUE(pA->ApplyExplosion(first));
  ASSERT_TRUE(pB->ApplyExplosion(first));
  EXPECT_TRUE(first.m_ZarnReacted);
  pA->LogicUpdate(10.0f);
  pB->LogicUpdate(10.0f);
  EXPECT_EQ(Take(), std::vector<std::string>{std::to_string(a) + ":FireDamage"});
  // Half a second later: asked, not said.
  const ExplosionDesc second = MainGameExplosion(at.x + 10.0f, at.y, 2u);
  ASSERT_TRUE(pA->ApplyExplosion(second));
  EXPECT_TRUE(second.m_ZarnReacted);
  pA->LogicUpdate(10.5f);
  EXPECT_TRUE(Take().empty());
  // More than a second after the last line: said again.
  const ExplosionDesc third = MainGameExplosion(at.x + 10.0f, at.y, 3u);
  ASSERT_TRUE(pA->ApplyExplosion(third));
  pA->LogicUpdate(11.5f);
  EXPECT_EQ(Take(), std::vector<std::string>{std::to_string(a) + ":FireDamage"});
  // An explosion that a creature already reacted to makes none speak.
  const ExplosionDesc marked = MainGameExplosion(at.x + 10.0f, at.y, 4u);
  marked.m_ZarnReacted = true;
  ASSERT_TRUE(pB->ApplyExplosion(marked));
  pB->LogicUpdate(20.0f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ZarnSpeechEntityTest, ADrowningCreatureIsSilentButTheCurrentOneStillRemarksOnAnEnemyDrowning) {
  const int32_t e = m_pZarns->FindZarn(1, 0);
  m_pZarns->GetZarnEntity(e)->SetState(ZarnState_Drowning);
  m_pZarns->GetZarnEntity(0)->SetState(ZarnState_Drowning);
  m_pSpeech->Say(e, 8, true);
  m_pSpeech->OnWaterDeath(e);
  m_pSpeech->OnWaterDeath(m_pZarns->FindZarn(0, 1));  // not about its own team
  EXPECT_EQ(Take(), std::vector<std::string>{"0:WaterDeath"});
  // Big damage is remarked on by the hurt creature's nearest friend.
  const int32_t iFriendOfHurt = m_pZarns->FindZarn(1, 1);
  m_pSpeech->OnDamaged(e, 76);
  EXPECT_EQ(Take(), std::vector<std::string>{std::to_string(iFriendOfHurt) + ":BigDamage"});
}

}  // namespace

namespace {

// At a turn's start the creature announces a weapon whose delay ends with
// this turn, once however many do; none while every delay still runs.
TEST_F(ZarnManEntityTest, ATurnStartAnnouncesAtMostOneWeaponThatBecameAvailable) {
  QebAssertCapture asserts;
  QebPtr<BaseRoundStats> pRound = new BaseRoundStats;
  pRound->Initialize();
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->Initialize();
  pStats->SetCurrentZarnIndex(0);
  QebPtr<ZarnSpeechMan> pSpeech = new ZarnSpeechMan;
  pSpeech->Initialize();
  const auto Announced = [&] {
    ZarnSpeechMan::Line line;
    int32_t n = 0;
    while (pSpeech->TakeLine(line)) n += line.m_Kind == "WeaponAvailable" ? 1 : 0;
    return n;
  };
  const int32_t iTurns = pRound->GetNumTeamTurnsPlayed(0);
  const struct {
    uint8_t uDelayA, uDelayB;
    int32_t iLines;
  } cases[] = {{static_cast<uint8_t>(iTurns), static_cast<uint8_t>(iTurns), 1},
               {static_cast<uint8_t>(iTurns + 1), static_cast<uint8_t>(iTurns + 2), 0},
               {static_cast<uint8_t>(iTurns + 1), static_cast<uint8_t>(iTurns), 1}};
  for (const auto& c : cases) {
    MatchSpecDebug::BeginHack();
    MatchSpec::SetTeamEquip(0, EquipEnum::kEquip_Grenade, 3, c.uDelayA);
    MatchSpec::SetTeamEquip(0, EquipEnum::kEquip_Bazooka, 3, c.uDelayB);
    MatchSpecDebug::EndHack();
    Announced();
    m_pZarns->StartTurn();
    EXPECT_EQ(Announced(), c.iLines) << int(c.uDelayA) << " " << int(c.uDelayB);
    m_pZarns->EndCurrentTurn();
  }
}

}  // namespace
