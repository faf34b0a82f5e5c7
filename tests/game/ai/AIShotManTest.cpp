// The shot planner's parts: the CPU characters' weights, targets, the power
// solver, the shot tables and the choice, the aim and power errors, and
// the scoring of a recorded outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/AIDebug.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AIShotSimData.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetMan.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "tests/game/ai/AIShotTestWorld.h"
#include "tests/qeb/qebscript/DatumTestSupport.h"

namespace {

QebPtr<QebScript::Datum> ShotManParse(const std::string& text) {
  return QebScript::Datum::Parse("test", text.data(), text.data() + text.size());
}

// The weights are read from script data: each test holds the data system
// for itself (run alone, no earlier test has started it).
class AIShotManTweaks : public datumtest::DatumFixture {};

TEST_F(AIShotManTweaks, LevelsFallBackToTheThirdBlockOnly) {
  QebAssertCapture asserts;
  AIShotMan man(false, 1);
  man.LoadShotScoreTweaks(
      ShotManParse("C = { A = { NearMissScore = 1; BendyPenalty = 4; } B = { } "
                   "M = { NearMissScore = 3; ZarnDiedScore = 50; BendyPenalty = 9; } D = { } "
                   "E = { ZarnDiedScore = 70; } }")
          .Get());
  EXPECT_EQ(asserts.Count(), 0u);
  for (uint32_t level = 0; level < 5; ++level)
    EXPECT_EQ(man.GetCPUScore(level).ZarnDiedScore, level == 4 ? 70.0f : 50.0f) << level;
  // In block 0 but not in block 1: level 1 takes block 2's value.
  EXPECT_EQ(man.GetCPUScore(0).NearMissScore, 1.0f);
  EXPECT_EQ(man.GetCPUScore(1).NearMissScore, 3.0f);
  EXPECT_EQ(man.GetCPUScore(0).BendyPenalty, 4.0f);
  // Slots without a key stay 0.
  EXPECT_EQ(man.GetCPUScore(2).TotalDamageScore, 0.0f);
}

TEST_F(AIShotManTweaks, AFileWithFewerThanFiveBlocksIsReportedAndNeverReadPast) {
  QebAssertCapture asserts;
  AIShotMan man(false, 1);
  man.LoadShotScoreTweaks(ShotManParse("C = { A = { ZarnDiedScore = 5; } }").Get());
  EXPECT_TRUE(asserts.HasExpression("Tweaks->GetChildCount() >= 5 && \"CpuCharacter needs five blocks\""));
  EXPECT_EQ(man.GetCPUScore(0).ZarnDiedScore, 5.0f);
  EXPECT_EQ(man.GetCPUScore(3).ZarnDiedScore, 0.0f);
  man.LoadShotScoreTweaks(nullptr);
  EXPECT_TRUE(asserts.HasExpression("Tweaks != 0"));
}

TEST_F(AIShotManTweaks, TheShippedCharactersHoldEveryKeyWithinTheirRanges) {
  QebAssertCapture asserts;
  equiptest::MountScripts();
  QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Load(AIShotMan::kCpuCharacterPath);
  ASSERT_TRUE(pRoot);
  ASSERT_GE(pRoot->GetChildCount(), 5u);
  const QebScript::Datum* pFallback = pRoot->GetChild(2u);
  for (const AIShotScore::Key& key : AIShotScore::kKeys)
    EXPECT_NE(pFallback->FindChild(key.pszName), nullptr) << key.pszName;
  AIShotMan man(false, 1);
  man.LoadShotScoreTweaks(pRoot.Get());
  for (uint32_t level = 0; level < 5; ++level) {
    const AIShotScore& T = man.GetCPUScore(level);
    EXPECT_GE(T.MinAimError, 0.0f);
    EXPECT_GE(T.MaxAimError, T.MinAimError);
    EXPECT_GE(T.MinPowerError, 0.0f);
    EXPECT_GE(T.MaxPowerError, T.MinPowerError);
    EXPECT_LE(T.FriendlyZarnPenalty, 0.0f);
    EXPECT_LE(T.MinShotScoreRange, T.MaxShotScoreRange);
  }
  // Better characters aim better.
  EXPECT_GT(man.GetCPUScore(0).MaxAimError, man.GetCPUScore(4).MaxAimError);
  EXPECT_EQ(asserts.Count(), 0u);
}

class AIShotManWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pWorld = std::make_unique<ai_shot_test::ShotWorld>(1, 1, 1);
    m_pMan = std::make_unique<AIShotMan>(false, 1);
    m_pMan->LoadShotScoreTweaks(QebScript::Datum::Load(AIShotMan::kCpuCharacterPath).Get());
  }
  void TearDown() override {
    m_pMan.reset();
    m_pWorld.reset();
  }
  AIShot MakeShot(int32_t iEquip, float fAngle, int32_t iFacing, float tx, float ty) {
    AIShot shot;
    shot.Reset();
    shot.EquipID = iEquip;
    shot.fAimAngle = fAngle;
    shot.uFacing = iFacing;
    shot.fTargetPos[0] = tx;
    shot.fTargetPos[1] = ty;
    return shot;
  }
  std::unique_ptr<ai_shot_test::ShotWorld> m_pWorld;
  std::unique_ptr<AIShotMan> m_pMan;
  AINodeMan m_Nodes;
};

TEST_F(AIShotManWorldTest, VariablePowerIsSolvedAndSteepMisfitsFail) {
  AIShot shot = MakeShot(EquipEnum::kEquip_Bazooka, 45.0f, 1, 300.0f, 0.0f);
  ASSERT_TRUE(m_pMan->SolvePowerForTarget(shot, 0));
  EXPECT_TRUE(shot.bVariablePower);
  // (speed - min) / (max - min), with the bazooka's 4..18.
  const float fSpeed = std::sqrt(shot.fLaunchVelocity[0] * shot.fLaunchVelocity[0] +
                                 shot.fLaunchVelocity[1] * shot.fLaunchVelocity[1]);
  EXPECT_NEAR(shot.fPower, (fSpeed - 4.0f) / 14.0f, 1e-5f);
  EXPECT_GT(shot.fLaunchVelocity[0], 0.0f);
  // Aiming right at a target on the left cannot work.
  AIShot away = MakeShot(EquipEnum::kEquip_Bazooka, 45.0f, 1, -300.0f, 0.0f);
  EXPECT_FALSE(m_pMan->SolvePowerForTarget(away, 0));
  // More than 90 degrees from the vehicle angle offset.
  AIShot down = MakeShot(EquipEnum::kEquip_Bazooka, 120.0f, 1, 300.0f, -200.0f);
  EXPECT_FALSE(m_pMan->SolvePowerForTarget(down, 0));
  // Straight up with no wind has no solution (t^2 divisor 0): never infinite.
  AIShot up = MakeShot(EquipEnum::kEquip_Bazooka, 0.0f, 2, 0.0f, 100.0f);
  EXPECT_FALSE(m_pMan->SolvePowerForTarget(up, 0));
}

TEST_F(AIShotManWorldTest, FixedPowerAcceptsOnlySpeedsWithinAFiftiethOfFull) {
  // Make the bazooka fixed-power by giving its gadget one power, then find
  // the target distance the full speed reaches at 45 degrees.
  QebScript::Datum* pGadget =
      const_cast<QebScript::Datum*>(EquipData::GetDatum(EquipEnum::kEquip_Bazooka))->FindChild("Gadget");
  ASSERT_NE(pGadget, nullptr);
  const float g = 0.15f, v = 18.0f;
  // A faster fixed-power launcher solved first: its tolerance (40 / 50)
  // would let the 5 % miss below through if it were kept.
  QebScript::SetNumber(pGadget, "MinShotPower", 40.0f);
  QebScript::SetNumber(pGadget, "MaxShotPower", 40.0f);
  AIShot fast = MakeShot(EquipEnum::kEquip_Bazooka, 45.0f, 1, 0.0f, 0.0f);
  AIShotMan::ComputeLaunchOffset(fast);
  fast.fTargetPos[0] = fast.EffectiveLaunchX() + 40.0f * 40.0f / g;
  fast.fTargetPos[1] = fast.EffectiveLaunchY();
  EXPECT_TRUE(m_pMan->SolvePowerForTarget(fast, 0));
  QebScript::SetNumber(pGadget, "MaxShotPower", 18.0f);
  QebScript::SetNumber(pGadget, "MinShotPower", 18.0f);
  const float fRange = v * v / g;  // 45 degrees, level ground
  struct Case {
    float fDistanceScale;
    bool bAccepted;
  } kCases[] = {{1.0f, true}, {1.035f, true}, {0.965f, true}, {1.05f, false}, {0.9f, false}};
  for (const Case& c : kCases) {
    AIShot shot = MakeShot(EquipEnum::kEquip_Bazooka, 45.0f, 1, 0.0f, 0.0f);
    AIShotMan::ComputeLaunchOffset(shot);
    shot.fTargetPos[0] = shot.EffectiveLaunchX() + fRange * c.fDistanceScale;
    shot.fTargetPos[1] = shot.EffectiveLaunchY();
    EXPECT_EQ(m_pMan->SolvePowerForTarget(shot, 0), c.bAccepted) << c.fDistanceScale;
    if (c.bAccepted) {
      EXPECT_FALSE(shot.bVariablePower);
      EXPECT_EQ(shot.fPower, 1.0f);
    }
  }
  QebScript::SetNumber(pGadget, "MinShotPower", 4.0f);
}

// A payload neither gravity nor wind bends, launched off the vertical: the
// divisor -g - k * wind is 0 and no flight time solves it. The solve fails
// and the shot keeps its power and launch velocity (never infinite or
// undefined ones).
TEST_F(AIShotManWorldTest, AZeroDivisorOffTheVerticalFailsTheSolveAndLeavesTheShotAlone) {
  QebScript::Datum* pEquip = const_cast<QebScript::Datum*>(EquipData::GetDatum(EquipEnum::kEquip_Bazooka));
  ASSERT_NE(pEquip, nullptr);
  ASSERT_TRUE(SUCCEEDED(QebScript::SetNumber(pEquip, "GravityResponse", 0.0f)));
  ASSERT_TRUE(SUCCEEDED(QebScript::SetNumber(pEquip, "WindResponse", 0.0f)));
  struct Case {
    const char* pszWhat;
    float fAngle;
    int32_t iFacing;
    float tx, ty;
  } kCases[] = {
      {"below the aim, to the right", 45.0f, 1, 300.0f, 0.0f},
      {"above the aim, to the right", 45.0f, 1, 100.0f, 400.0f},
      {"below the aim, to the left", -60.0f, 0, -300.0f, -50.0f},
      {"level launch", 90.0f, 1, 300.0f, -20.0f},
  };
  m_pWorld->m_Asserts.Clear();
  for (const Case& c : kCases) {
    AIShot shot = MakeShot(EquipEnum::kEquip_Bazooka, c.fAngle, c.iFacing, c.tx, c.ty);
    shot.fPower = 0.25f;
    shot.bVariablePower = 1;
    shot.fLaunchVelocity[0] = 3.0f;
    shot.fLaunchVelocity[1] = 4.0f;
    EXPECT_FALSE(m_pMan->SolvePowerForTarget(shot, 0)) << c.pszWhat;
    EXPECT_EQ(shot.fPower, 0.25f) << c.pszWhat;
    EXPECT_EQ(shot.bVariablePower, 1) << c.pszWhat;
    EXPECT_EQ(shot.fLaunchVelocity[0], 3.0f) << c.pszWhat;
    EXPECT_EQ(shot.fLaunchVelocity[1], 4.0f) << c.pszWhat;
  }
  EXPECT_EQ(m_pWorld->m_Asserts.Count(), 0u);
  // The same launch with gravity back solves.
  ASSERT_TRUE(SUCCEEDED(QebScript::SetNumber(pEquip, "GravityResponse", 1.0f)));
  AIShot shot = MakeShot(EquipEnum::kEquip_Bazooka, 45.0f, 1, 300.0f, 0.0f);
  EXPECT_TRUE(m_pMan->SolvePowerForTarget(shot, 0));
}

TEST_F(AIShotManWorldTest, GunsAimStraightAtTheirTargetWithinTheirWedge) {
  struct Case {
    float tx, ty;
    int32_t iFacing;
    float fAngle;
    bool bInWedge;
  } kCases[] = {
      {300.0f, 0.0f, 1, 90.0f, true},    // level, to the right
      {-300.0f, 0.0f, 0, -90.0f, true},  // level, to the left: the wedge sees +90
      {300.0f, 300.0f, 1, 45.0f, true},  // up and right
      {0.0f, 300.0f, 2, 0.0f, true},     // straight up: facing 2 becomes 1
      {300.0f, 0.0f, 0, 90.0f, false},   // facing away: -90 is outside the wedge
  };
  for (const Case& c : kCases) {
    AIShot shot = MakeShot(EquipEnum::kEquip_Shotgun, 0.0f, c.iFacing, c.tx, c.ty);
    shot.fLaunchOffset[0] = shot.fLaunchOffset[1] = 0.0f;
    const bool bOk = m_pMan->AimGunAtTarget(shot, 0);
    // The muzzle offset moves the launch point a little.
    EXPECT_NEAR(shot.fAimAngle, c.fAngle, 5.0f) << c.tx << "," << c.ty;
    EXPECT_EQ(bOk, c.bInWedge) << c.tx << "," << c.ty;
  }
  AIShot same = MakeShot(EquipEnum::kEquip_Shotgun, 0.0f, 1, 0.0f, 0.0f);
  AIShotMan::ComputeLaunchOffset(same);
  same.fTargetPos[0] = same.EffectiveLaunchX();
  same.fTargetPos[1] = same.EffectiveLaunchY();
  EXPECT_FALSE(m_pMan->AimGunAtTarget(same, 0));
}

// Aiming for real, a gun already pointing within the tolerance of the
// target's angle keeps its aim: MaxGunAimError times the distance over the
// character's AccurateGunShotRange, within 0.1..1. A range of 0 or less
// divides nothing: the smallest tolerance.
TEST_F(AIShotManWorldTest, ARealGunKeepsANearAimAndARangeOfZeroOrLessGivesTheSmallestTolerance) {
  m_pWorld->StartTurn(*m_pMan, m_Nodes);
  QebPtr<GadgetMan> pGadgets = new GadgetMan;
  pGadgets->Initialize();
  GadgetMan::SetMainInstance(pGadgets.Get());
  ASSERT_TRUE(pGadgets->RequestEquip(EquipEnum::kEquip_Shotgun, nullptr));
  AimAngleHelper* pAim = pGadgets->GetAimAngleHelper();
  ASSERT_NE(pAim, nullptr);
  AIShotScore& T = m_pMan->EditCPUScore(2);
  T.MaxGunAimError = 10.0f;
  // A target 300 off, level to the right: the angle a gun not yet held
  // (a simulation's) is given.
  const AIShot base = MakeShot(EquipEnum::kEquip_Shotgun, 0.0f, 1, 300.0f, 0.0f);
  AIShot fresh = base;
  ASSERT_TRUE(m_pMan->AimGunAtTarget(fresh, 0));
  const float fTrue = fresh.fAimAngle;
  struct Case {
    float fRange;
    float fOff;  // the held aim's distance from the target's angle
    bool bKept;
  } kCases[] = {
      {300.0f, 8.0f, true},      // at the range: the whole 10
      {3000.0f, 8.0f, false},    // a tenth of the range: 1
      {1000.0f, 2.0f, true},     // 0.3: 3
      {1000.0f, 4.0f, false},
      {0.0f, 0.5f, true},        // no range: the smallest, 1
      {0.0f, 4.0f, false},
      {-300.0f, 0.5f, true},
      {-300.0f, 4.0f, false},
  };
  for (const Case& c : kCases) {
    T.AccurateGunShotRange = c.fRange;
    pGadgets->SetAimAngle(1, fTrue + c.fOff);
    const float fHeld = pAim->GetAimVector(1, nullptr);
    ASSERT_NEAR(fHeld, fTrue + c.fOff, 0.01f) << c.fRange << " " << c.fOff;
    AIShot shot = base;
    EXPECT_TRUE(m_pMan->AimGunAtTarget(shot, -1)) << c.fRange << " " << c.fOff;
    EXPECT_TRUE(std::isfinite(shot.fAimAngle)) << c.fRange << " " << c.fOff;
    EXPECT_EQ(shot.fAimAngle, c.bKept ? fHeld : fTrue) << c.fRange << " " << c.fOff;
  }
  pGadgets->OnRemoved();
}

TEST_F(AIShotManWorldTest, TheTwentySeventhEnemyIsNoTarget) {
  m_pWorld.reset();
  m_pWorld = std::make_unique<ai_shot_test::ShotWorld>(1, 27, 1);
  ZarnMan* pZarns = m_pWorld->m_pZarns.Get();
  for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i)
    m_pWorld->Place(i, static_cast<float>(i) * 30.0f, 12.0f);
  m_pWorld->StartTurn(*m_pMan, m_Nodes);
  EXPECT_EQ(m_pMan->GetNumTargets(), 26u);
  EXPECT_EQ(m_pMan->GetTargetZarnIndex(0), 1);
  EXPECT_EQ(m_pMan->GetTargetZarnIndex(25), 26);
  float x = 0.0f, y = 0.0f;
  m_pMan->GetTargetPosition(26, x, y);
  EXPECT_TRUE(m_pWorld->HasAssert("AIShotMan::GetTargetPosition() - Invalid Target Id!"));
}

// Strikes, the rope and the teleporter (by their gadget kinds) are used
// from where the creature stands; other equipment after a move when the
// creature may walk.
TEST_F(AIShotManWorldTest, OnlyEquipmentUsedWhereTheCreatureStandsForbidsAMoveFirst) {
  m_pWorld->StartTurn(*m_pMan, m_Nodes);
  const struct {
    int32_t iEquip;
    bool bMove;
  } kCases[] = {
      {EquipEnum::kEquip_AirStrike, false}, {EquipEnum::kEquip_BunkerBuster, false},
      {EquipEnum::kEquip_Donkey, false},    {EquipEnum::kEquip_DemonStrike, false},
      {EquipEnum::kEquip_VEVEvivud, false}, {EquipEnum::kEquip_NinjaRope, false},
      {EquipEnum::kEquip_Teleport, false},  {EquipEnum::kEquip_Bazooka, true},
      {EquipEnum::kEquip_Grenade, true},    {EquipEnum::kEquip_Shotgun, true},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(AIShotMan::CanMoveBeforeShot(c.iEquip), c.bMove) << EquipEnum::GetEquipName(c.iEquip);
}

// --- the tables and the choice ---

AIShot ShotManScored(int32_t iEquip, float fScore) {
  AIShot s;
  s.Reset();
  s.EquipID = iEquip;
  s.fScore = fScore;
  s.uLaunchStartNode = 0;
  s.uCPULevel = 2;
  return s;
}

TEST_F(AIShotManWorldTest, AFullTableReplacesItsWorstOnlyWithAStrictlyHigherScore) {
  for (int i = 0; i < 16; ++i)
    EXPECT_TRUE(m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_Bazooka, 10.0f + i)));
  EXPECT_EQ(m_pMan->GetNumGoodShots(), 16u);
  EXPECT_EQ(m_pMan->GetWorstGoodShotIndex(), 0);
  EXPECT_EQ(m_pMan->GetBestGoodShotIndex(), 15);
  EXPECT_FALSE(m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_Grenade, 10.0f)));
  EXPECT_TRUE(m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_Grenade, 10.5f)));
  EXPECT_EQ(m_pMan->GetGoodShots()[0].EquipID, EquipEnum::kEquip_Grenade);
  EXPECT_EQ(m_pMan->GetWorstGoodShotIndex(), 0);  // 10.5 is still the lowest
  // A skip never enters a table that holds a weapon shot.
  EXPECT_FALSE(m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_SkipGo, 100.0f)));
  // Bad shots: the best above 0 is kept; 0 only for shotguns in later shots.
  EXPECT_TRUE(m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_Bazooka, 3.0f)));
  EXPECT_FALSE(m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_Bazooka, 2.0f)));
  m_pMan->ResetShots();
  EXPECT_FALSE(m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_Shotgun, 0.0f)));
  m_pMan->SetTurnState(AIShotMan::kNextShot);
  EXPECT_TRUE(m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_Shotgun, 0.0f)));
}

TEST_F(AIShotManWorldTest, TheMostSacrificialShotIsKeptApart) {
  AIShot a = ShotManScored(EquipEnum::kEquip_Bazooka, 50.0f);
  a.Score.FriendlyHitCount = 1;
  a.Score.FriendlyZarnPenalty = -30.0f;
  AIShot b = a;
  b.Score.FriendlyZarnPenalty = -50.0f;
  AIShot c = a;
  c.Score.FriendlyZarnPenalty = -20.0f;  // not below -20: an ordinary good shot
  EXPECT_TRUE(m_pMan->AddShotResult(a));
  EXPECT_TRUE(m_pMan->AddShotResult(b));
  EXPECT_FALSE(m_pMan->AddShotResult(a));
  EXPECT_EQ(m_pMan->GetBestSacrificialShot().Score.FriendlyZarnPenalty, -50.0f);
  EXPECT_EQ(m_pMan->GetNumGoodShots(), 0u);
  EXPECT_TRUE(m_pMan->AddShotResult(c));
  EXPECT_EQ(m_pMan->GetNumGoodShots(), 1u);
  // A heavy penalty without a friend hit is no sacrifice: an ordinary good shot.
  AIShot d = a;
  d.Score.FriendlyHitCount = 0;
  d.Score.FriendlyZarnPenalty = -80.0f;
  EXPECT_TRUE(m_pMan->AddShotResult(d));
  EXPECT_EQ(m_pMan->GetNumGoodShots(), 2u);
  EXPECT_EQ(m_pMan->GetBestSacrificialShot().Score.FriendlyZarnPenalty, -50.0f);
}

TEST_F(AIShotManWorldTest, TheScoreRangeBandPicksFromTheRankedList) {
  m_pWorld->StartTurn(*m_pMan, m_Nodes);
  const float kScores[] = {20.0f, 40.0f, 40.0f, 10.0f, 30.0f};
  struct Case {
    float fMin, fMax;
    int32_t iSlot;
  } kCases[] = {{1.0f, 1.0f, 1}, {0.0f, 0.0f, 3}, {0.5f, 0.5f, 4}};
  for (const Case& c : kCases) {
    m_pMan->ResetShots();
    for (float s : kScores) m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_Bazooka, s));
    m_pMan->EditCPUScore(2).MinShotScoreRange = c.fMin;
    m_pMan->EditCPUScore(2).MaxShotScoreRange = c.fMax;
    m_pMan->ChooseShot(false);
    // Ties keep slot order: 40 (slot 1), 40 (slot 2), 30, 20, 10.
    EXPECT_EQ(m_pMan->GetChosenShotIndex(), c.iSlot) << c.fMin;
    ASSERT_NE(m_pMan->GetSelectedShot(), nullptr);
    EXPECT_EQ(m_pMan->GetLastChosenShot().fScore, m_pMan->GetSelectedShot()->fScore);
  }
  // Nothing to choose from in the first shot: reported; the selection is emptied.
  m_pMan->ResetShots();
  m_pMan->ChooseShot(false);
  EXPECT_TRUE(m_pWorld->HasAssert("FAILED to choose a shot!"));
  EXPECT_EQ(m_pMan->GetSelectedShot()->uShotID, -1);
}

TEST_F(AIShotManWorldTest, ASkipAloneGivesWayToABadShot) {
  m_pWorld->StartTurn(*m_pMan, m_Nodes);
  EXPECT_TRUE(m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_SkipGo, 1.0f)));
  EXPECT_TRUE(m_pMan->AddShotResult(ShotManScored(EquipEnum::kEquip_Grenade, 4.0f)));
  m_pMan->ChooseShot(false);
  EXPECT_EQ(m_pMan->GetChosenShotIndex(), 0);
  EXPECT_EQ(m_pMan->GetSelectedShot()->EquipID, EquipEnum::kEquip_Grenade);
}

// --- errors ---

TEST_F(AIShotManWorldTest, PowerErrorsLeaveWeakShotsAloneAndStayWithinRange) {
  m_pWorld->StartTurn(*m_pMan, m_Nodes);
  AIShotScore& T = m_pMan->EditCPUScore(2);
  T.MinPowerError = 0.1f;
  T.MaxPowerError = 0.4f;
  AIShot weak = MakeShot(EquipEnum::kEquip_Bazooka, 45.0f, 1, 0.0f, 0.0f);
  weak.bVariablePower = 1;
  weak.fPower = 0.3f;
  m_pMan->AddPowerError(weak);
  EXPECT_EQ(weak.fPower, 0.3f);
  // A long shot takes the largest error; the power never leaves 0..1.
  for (int i = 0; i < 8; ++i) {
    AIShot strong = weak;
    strong.fPower = 0.95f;
    strong.fTravelDistance = 400.0f;
    m_pMan->AddPowerError(strong);
    EXPECT_TRUE(strong.fPower == 1.0f || std::fabs(strong.fPower - 0.55f) < 1e-6f) << strong.fPower;
  }
}

// In a cavern the power error always falls short; elsewhere its sign is
// drawn. The cavern is the landscape's own verdict.
TEST_F(AIShotManWorldTest, InACavernEveryPowerErrorLowersThePower) {
  m_pWorld->StartTurn(*m_pMan, m_Nodes);
  AIShotScore& T = m_pMan->EditCPUScore(2);
  T.MinPowerError = 0.05f;
  T.MaxPowerError = 0.2f;
  QebPtr<LandscapeMan> pLand = new LandscapeMan;
  std::vector<uint8_t> block(pLand->GetDataSize(), 0);
  pLand->SaveData(block.data());
  for (const bool bCavern : {false, true}) {
    block[offsetof(LandscapeMan::Data, m_bIsCavern)] = bCavern ? 1 : 0;
    pLand->RestoreData(block.data());
    ASSERT_EQ(pLand->IsCavern(), bCavern);
    uint32_t uLower = 0, uHigher = 0;
    for (int i = 0; i < 32; ++i) {
      AIShot shot = MakeShot(EquipEnum::kEquip_Bazooka, 45.0f, 1, 0.0f, 0.0f);
      shot.bVariablePower = 1;
      shot.fPower = 0.6f;
      shot.fTravelDistance = 150.0f + static_cast<float>(i) * 10.0f;
      m_pMan->AddPowerError(shot);
      uLower += shot.fPower < 0.6f ? 1u : 0u;
      uHigher += shot.fPower > 0.6f ? 1u : 0u;
    }
    EXPECT_EQ(uLower + uHigher, 32u) << bCavern;
    if (bCavern)
      EXPECT_EQ(uHigher, 0u);
    else
      EXPECT_GT(uHigher, 0u);
  }
}

TEST_F(AIShotManWorldTest, AGrenadeAimErrorFollowsDistanceAndIsClampedToTheWedge) {
  m_pWorld->StartTurn(*m_pMan, m_Nodes);
  AIShotScore& T = m_pMan->EditCPUScore(2);
  T.MinAimError = 2.0f;
  T.MaxAimError = 4.0f;
  for (int i = 0; i < 20; ++i) {
    AIShot shot = MakeShot(EquipEnum::kEquip_Grenade, 45.0f, 1, 0.0f, 0.0f);
    AIShotMan::ReadWedge(shot);
    shot.fTravelDistance = 100.0f;
    shot.bVariablePower = 1;
    m_pMan->AddAimError(shot);
    // (1 - 100/2000) x (2..4) = 1.9..3.8, at least 2; halved for a grenade:
    // 1.0..1.9 degrees, then x 0.2 for variable power.
    const float e = std::fabs(shot.fAimAngle - 45.0f);
    EXPECT_GE(e, 1.0f * 0.2f - 1e-5f);
    EXPECT_LE(e, 1.9f * 0.2f + 1e-5f);
  }
  // The holy hand grenade is exempt.
  AIShot holy = MakeShot(EquipEnum::kEquip_HolyHandGrenade, 45.0f, 1, 0.0f, 0.0f);
  m_pMan->ApplyShotErrors(holy);
  EXPECT_EQ(holy.fAimAngle, 45.0f);
  EXPECT_TRUE(holy.bErrorsApplied);
}

// The aim error is drawn from the engine's logical stream, every machine
// alike: its size from the first draw, its sign from the second, and
// nothing more is drawn.
TEST_F(AIShotManWorldTest, TheAimErrorIsDrawnFromTheLogicalStream) {
  m_pWorld->StartTurn(*m_pMan, m_Nodes);
  AIShotScore& T = m_pMan->EditCPUScore(2);
  T.MinAimError = 2.0f;
  T.MaxAimError = 6.0f;
  for (const uint32_t uSeed : {5u, 11u, 23u, 42u}) {
    QebLogicalRandomSeed(uSeed);
    const float a0 = QebLogicalRandomFloat(), a1 = QebLogicalRandomFloat(), a2 = QebLogicalRandomFloat();
    QebLogicalRandomSeed(uSeed);
    AIShot shot = MakeShot(EquipEnum::kEquip_Bazooka, 60.0f, 1, 0.0f, 0.0f);
    AIShotMan::ReadWedge(shot);
    shot.fTravelDistance = 500.0f;
    m_pMan->AddAimError(shot);
    // (1 - 500/2000) x (2..6), at least 2; x 0.8 from the angle table at 60.
    float e = (1.0f - 500.0f / 2000.0f) * (2.0f + a0 * 4.0f);
    if (e < 2.0f) e = 2.0f;
    if (a1 < 0.5f) e = -e;
    EXPECT_NEAR(shot.fAimAngle, 60.0f + e * 0.8f, 1e-4f) << uSeed;
    EXPECT_EQ(QebLogicalRandomFloat(), a2) << uSeed;
  }
}

// --- scoring ---

class AIShotManScoreTest : public AIShotManWorldTest {
 protected:
  void SetUp() override {
    AIShotManWorldTest::SetUp();
    m_pWorld.reset();
    m_pWorld = std::make_unique<ai_shot_test::ShotWorld>(2, 2, 1);
    m_pWorld->Place(0, 0.0f, 12.0f);
    m_pWorld->Place(1, 60.0f, 12.0f);   // a friend
    m_pWorld->Place(2, 400.0f, 12.0f);  // enemies
    m_pWorld->Place(3, 800.0f, 12.0f);
    m_pWorld->StartTurn(*m_pMan, m_Nodes);
    AIShotScore& T = m_pMan->EditCPUScore(2);
    T.Clear();
    T.ZarnDiedScore = 100.0f;
    T.FriendlyZarnPenalty = -1.0f;
    T.LongshotPenalty = -0.3f;
    T.BendyPenalty = -0.5f;
    T.OverheadPassPenalty = -0.1f;
  }
  Zarn* Z(int32_t i) { return m_pWorld->m_pZarns->GetZarnEntity(i); }
  AIShot Fired(int32_t iEquip, float ix, float iy) {
    AIShot shot = MakeShot(iEquip, 45.0f, 1, ix, iy);
    shot.uLaunchStartNode = 0;
    shot.fImpactPos[0] = ix;
    shot.fImpactPos[1] = iy;
    return shot;
  }
  AIShotSimData Data() {
    AIShotSimData d;
    d.Reset();
    d.m_SimID = 0;
    return d;
  }
  // An explosion without repeat-hit rules: every hit counts whole.
  const ExplosionDesc m_Blast;
};

TEST_F(AIShotManScoreTest, AKillOfTheOnlyTargetScoresThreeTimes) {
  for (const uint32_t uTargets : {1u, 2u}) {
    m_pMan->BuildTargets(Z(0));
    if (uTargets == 1) Z(3)->SetHealth(0);
    m_pMan->BuildTargets(Z(0));
    ASSERT_EQ(m_pMan->GetNumTargets(), uTargets);
    AIShot shot = Fired(EquipEnum::kEquip_Bazooka, 400.0f, 12.0f);
    AIShotSimData d = Data();
    d.RecordHit(Z(2), m_Blast, 500.0f);
    m_pMan->ScoreShot(d, shot, true);
    EXPECT_EQ(shot.Score.ZarnDiedScore, uTargets == 1 ? 300.0f : 100.0f);
    Z(3)->SetHealth(100);
  }
}

TEST_F(AIShotManScoreTest, AMissCarriesNoPerEnemyPenaltyHoweverFarItFlew) {
  AIShot shot = Fired(EquipEnum::kEquip_Bazooka, 2000.0f, 0.0f);
  shot.fTravelDistance = 1.0e6f;
  AIShotSimData d = Data();
  d.m_OverheadPasses = 3;
  m_pMan->ScoreShot(d, shot, true);
  EXPECT_EQ(shot.Score.LongshotPenalty, 0.0f);
  EXPECT_EQ(shot.Score.OverheadPassPenalty, 0.0f);
  EXPECT_EQ(shot.Score.BendyPenalty, 0.0f);
  EXPECT_EQ(shot.Score.RangePenalty, 0.0f);
  EXPECT_EQ(shot.fScore, 0.0f);
}

TEST_F(AIShotManScoreTest, FriendlyPenaltiesAddTheRunningTotal) {
  // Two friends hit (the shooter itself and its team-mate) for 10 each,
  // with equal team healths: -10, then -20.
  m_pMan->EditCPUScore(2).FriendlyZarnPenalty = -1.0f;
  AIShot shot = Fired(EquipEnum::kEquip_Grenade, 30.0f, 12.0f);
  AIShotSimData d = Data();
  d.RecordHit(Z(0), m_Blast, 10.0f);
  d.RecordHit(Z(1), m_Blast, 10.0f);
  m_pMan->ScoreShot(d, shot, true);
  EXPECT_EQ(shot.Score.FriendlyHitCount, 2);
  EXPECT_FLOAT_EQ(shot.Score.FriendlyZarnPenalty, -20.0f);
  EXPECT_FLOAT_EQ(shot.Score.TotalDamageScore, -30.0f);
}

TEST_F(AIShotManScoreTest, ABazookaCraterAtTheShooterIsABadShotWhateverElse) {
  m_pMan->EditCPUScore(2).LandVolumeBonus = 4.0f;
  m_pMan->EditCPUScore(2).LandVolumeMaxConsidered = 2000.0f;
  struct Case {
    float fImpactX;
    float fLandVolume;
    float fLandSlot;  // -2: above 0, the land term proper
  } kCases[] = {
      {5.0f, 300.0f, -1.0f},   // a crater at the shooter
      {5.0f, 0.0f, 0.0f},      // no land removed: no land term at all
      {400.0f, 300.0f, -2.0f}, // a crater at the target
  };
  for (const Case& c : kCases) {
    AIShot shot = Fired(EquipEnum::kEquip_Bazooka, c.fImpactX, 12.0f);
    AIShotSimData d = Data();
    d.m_LandVolume = c.fLandVolume;
    m_pMan->ScoreShot(d, shot, true);
    if (c.fLandSlot == -2.0f) {
      EXPECT_GT(shot.Score.LandVolumeBonus, 0.0f) << c.fImpactX;
      EXPECT_EQ(shot.Score.TotalWeaponScore, shot.Score.LandVolumeBonus) << c.fImpactX;
      continue;
    }
    EXPECT_EQ(shot.Score.LandVolumeBonus, c.fLandSlot) << c.fImpactX << " " << c.fLandVolume;
    EXPECT_EQ(shot.Score.TotalWeaponScore, c.fLandSlot) << c.fImpactX << " " << c.fLandVolume;
  }
}

// The launch node's path terms join the node total: parachutes and jet
// packs used on the way there, each weighed by its node weight.
TEST_F(AIShotManScoreTest, TheLaunchNodesParachutesAndJetPacksJoinTheNodeTotal) {
  m_Nodes.LoadNodeScoreTweaks(QebScript::Datum::Load(AINodeMan::kCpuCharacterPath).Get());
  const float fParachute = m_Nodes.CurrentTweaks()[AINodeScore::kParachutesUsedScore];
  const float fJetPack = m_Nodes.CurrentTweaks()[AINodeScore::kJetPacksUsedScore];
  ASSERT_LT(fParachute, 0.0f);
  ASSERT_LT(fJetPack, 0.0f);
  struct Case {
    uint32_t uParachutes, uJetPacks;
  } kCases[] = {{0, 0}, {2, 0}, {0, 1}, {2, 3}};
  float fBase = 0.0f;
  for (const Case& c : kCases) {
    AINode* pNode = const_cast<AINode*>(m_Nodes.GetNode(0));
    pNode->m_ParachutesUsed = c.uParachutes;
    pNode->m_JetPacksUsed = c.uJetPacks;
    AIShot shot = Fired(EquipEnum::kEquip_Grenade, 400.0f, 12.0f);
    AIShotSimData d = Data();
    d.RecordHit(Z(2), m_Blast, 40.0f);
    m_pMan->ScoreShot(d, shot, true);
    const float fPath = fParachute * static_cast<float>(c.uParachutes) + fJetPack * static_cast<float>(c.uJetPacks);
    EXPECT_FLOAT_EQ(shot.Score.ParachutePathScore, fParachute * static_cast<float>(c.uParachutes));
    EXPECT_FLOAT_EQ(shot.Score.JetPackPathScore, fJetPack * static_cast<float>(c.uJetPacks));
    if (c.uParachutes == 0 && c.uJetPacks == 0) fBase = shot.fScore;
    EXPECT_FLOAT_EQ(shot.fScore - fBase, fPath) << c.uParachutes << " " << c.uJetPacks;
  }
}

// Crates and oil drums count only when hurt, and weigh by the enemy
// creatures the shot hits less the friendly ones; a drum raises the
// oil-drum reaction.
TEST_F(AIShotManScoreTest, CratesAndDrumsHurtWeighByTheNetCreatureHits) {
  AIShotScore& T = m_pMan->EditCPUScore(2);
  T.BarrelHitBonus = 5.0f;
  T.CrateHitBonus = -5.0f;
  T.FriendlyZarnPenalty = -1.0f;
  physics_world_test::WorldTestEntity* pDrum = m_pWorld->m_pPhysics->Add(TaskType_OilDrum, 2, 420.0f, -12.0f);
  physics_world_test::WorldTestEntity* pDrum2 = m_pWorld->m_pPhysics->Add(TaskType_OilDrum, 2, 440.0f, -12.0f);
  physics_world_test::WorldTestEntity* pCrate = m_pWorld->m_pPhysics->Add(TaskType_Crate, 2, 380.0f, -12.0f);
  for (PhysicsEntity* p : {static_cast<PhysicsEntity*>(pDrum), static_cast<PhysicsEntity*>(pDrum2),
                           static_cast<PhysicsEntity*>(pCrate)})
    p->AddToPlay();
  struct Case {
    const char* pszWhat;
    float fDrum, fDrum2, fCrate;  // damage; -1 not hit, 0 only pushed
    bool bEnemy, bEnemy2, bFriend;
    float fBarrel, fCrateSlot;
  } kCases[] = {
      {"a drum and a crate, one enemy", 10.0f, -1.0f, 10.0f, true, false, false, 5.0f, -5.0f},
      {"two drums, two enemies", 10.0f, 10.0f, -1.0f, true, true, false, 20.0f, 0.0f},
      {"as many friends as enemies", 10.0f, -1.0f, 10.0f, true, false, true, 0.0f, 0.0f},
      {"a friend only", 10.0f, -1.0f, 10.0f, false, false, true, -5.0f, 5.0f},
      {"only pushed", 0.0f, -1.0f, 0.0f, true, false, false, 0.0f, 0.0f},
  };
  for (const Case& c : kCases) {
    AIShotSimData d = Data();
    if (c.bEnemy) d.RecordHit(Z(2), m_Blast, 10.0f);
    if (c.bEnemy2) d.RecordHit(Z(3), m_Blast, 10.0f);
    if (c.bFriend) d.RecordHit(Z(1), m_Blast, 10.0f);
    AIShotSimData without = d;
    const std::pair<PhysicsEntity*, float> kObjects[] = {{pDrum, c.fDrum}, {pDrum2, c.fDrum2}, {pCrate, c.fCrate}};
    for (const auto& [p, f] : kObjects) {
      if (f > 0.0f) d.RecordHit(p, m_Blast, f);
      if (f == 0.0f) d.RecordHit(p, m_Blast, 0.0f, 0.0f, 1.0f);
    }
    AIShot plain = Fired(EquipEnum::kEquip_Grenade, 400.0f, 12.0f);
    m_pMan->ScoreShot(without, plain, true);
    AIShot shot = Fired(EquipEnum::kEquip_Grenade, 400.0f, 12.0f);
    m_pWorld->m_pSims->TakeReactions();
    m_pMan->ScoreShot(d, shot, false);
    EXPECT_FLOAT_EQ(shot.Score.BarrelHitBonus, c.fBarrel) << c.pszWhat;
    EXPECT_FLOAT_EQ(shot.Score.CrateHitBonus, c.fCrateSlot) << c.pszWhat;
    EXPECT_FLOAT_EQ(shot.Score.TotalDamageScore - plain.Score.TotalDamageScore, c.fBarrel + c.fCrateSlot)
        << c.pszWhat;
    // The reaction is raised with a kept shot only.
    const bool bKept = shot.fScore > 0.0f;
    EXPECT_EQ((m_pWorld->m_pSims->TakeReactions() & 0x40u) != 0, bKept && c.fDrum > 0.0f) << c.pszWhat;
    m_pMan->ResetShots();
  }
}

TEST_F(AIShotManScoreTest, TheNodeTotalJoinsOnlyGoodOrNegativeScores) {
  m_pMan->EditCPUScore(2).SuddenDeathRiskScore = 0.0f;
  struct Case {
    float fDamage;
    float fNode;
    int32_t iEquip;
    float fExpected;
  } kCases[] = {
      {5.0f, 3.0f, EquipEnum::kEquip_Grenade, 5.0f},   // exactly 5: no node total
      {6.0f, 3.0f, EquipEnum::kEquip_Grenade, 9.0f},   // above 5
      {5.0f, -2.0f, EquipEnum::kEquip_Grenade, 3.0f},  // a negative node total always
      {5.0f, 3.0f, EquipEnum::kEquip_SkipGo, 8.0f},    // a skip always takes it
      {0.0f, 3.0f, EquipEnum::kEquip_SkipGo, 3.0f},
  };
  for (const Case& c : kCases) {
    AIShot shot = Fired(c.iEquip, 400.0f, 12.0f);
    AIShotSimData d = Data();
    if (c.fDamage > 0.0f) d.RecordHit(Z(2), m_Blast, c.fDamage);
    m_Nodes.Clear();
    m_Nodes.BuildStartNode(Z(0));
    // The node total arrives through the danger term of a node beside a drum.
    m_pMan->EditCPUScore(2).DangerPenalty = c.fNode;
    const_cast<AINode*>(m_Nodes.GetNode(0))->m_ProximityFlags = 0x10;
    m_pMan->ScoreShot(d, shot, true);
    EXPECT_FLOAT_EQ(shot.fScore, c.fExpected) << c.fDamage << " " << c.fNode;
  }
}

// A divisor from the data or the character of 0 or less gives its term 0
// (never an infinite or undefined score); above 0 the term stands.
TEST_F(AIShotManScoreTest, DivisorsOfZeroOrLessGiveNoTerm) {
  struct Case {
    int32_t iEquip;
    const char* pszGadgetKey;  // null: the character's LandVolumeMaxConsidered
    float fDivisor;
  } kCases[] = {
      {EquipEnum::kEquip_Uzi, "DirectFireMaxRange", 0.0f},
      {EquipEnum::kEquip_Uzi, "DirectFireMaxRange", -400.0f},
      {EquipEnum::kEquip_Uzi, "DirectFireMaxRange", 400.0f},
      {EquipEnum::kEquip_BunkerBuster, "BoreDist", 0.0f},
      {EquipEnum::kEquip_BunkerBuster, "BoreDist", -250.0f},
      {EquipEnum::kEquip_BunkerBuster, "BoreDist", 250.0f},
      {EquipEnum::kEquip_Bazooka, nullptr, 0.0f},
      {EquipEnum::kEquip_Bazooka, nullptr, -10.0f},
      {EquipEnum::kEquip_Bazooka, nullptr, 2000.0f},
  };
  for (const Case& c : kCases) {
    QebScript::Datum* pGadget =
        const_cast<QebScript::Datum*>(EquipData::GetDatum(c.iEquip))->FindChild("Gadget");
    ASSERT_NE(pGadget, nullptr);
    float fOld = 0.0f;
    if (c.pszGadgetKey != nullptr) {
      ASSERT_GE(QebScript::ToNumber(pGadget, (std::string("?") + c.pszGadgetKey).c_str(), fOld), 0);
      QebScript::SetNumber(pGadget, c.pszGadgetKey, c.fDivisor);
    }
    // A planner reads each equipment's data once: a fresh one reads these.
    m_pMan = std::make_unique<AIShotMan>(false, 1);
    m_pMan->SetNodeMan(&m_Nodes);
    m_pMan->BuildTargets(Z(0));
    AIShotScore& T = m_pMan->EditCPUScore(2);
    T.Clear();
    T.ZarnDiedScore = 100.0f;
    T.RangePenalty = -0.5f;
    T.BunkerBusterLandCarveBonus = 10.0f;
    T.LandVolumeBonus = 4.0f;
    T.LandVolumeMaxConsidered = c.pszGadgetKey == nullptr ? c.fDivisor : 2000.0f;
    AIShot shot = Fired(c.iEquip, 400.0f, 12.0f);
    AIShotSimData d = Data();
    if (c.iEquip == EquipEnum::kEquip_Uzi) d.RecordHit(Z(2), m_Blast, 10.0f);
    d.m_Bore = 100.0f;
    d.m_LandVolume = 300.0f;
    m_pMan->ScoreShot(d, shot, true);
    const float fTerm = c.iEquip == EquipEnum::kEquip_Uzi            ? shot.Score.RangePenalty
                        : c.iEquip == EquipEnum::kEquip_BunkerBuster ? shot.Score.BunkerBusterLandCarveBonus
                                                                     : shot.Score.LandVolumeBonus;
    const std::string what =
        std::string(EquipEnum::GetEquipName(c.iEquip)) + " " + std::to_string(c.fDivisor);
    EXPECT_TRUE(std::isfinite(shot.fScore)) << what;
    if (c.fDivisor > 0.0f)
      EXPECT_NE(fTerm, 0.0f) << what;
    else
      EXPECT_EQ(fTerm, 0.0f) << what;
    if (c.pszGadgetKey != nullptr) QebScript::SetNumber(pGadget, c.pszGadgetKey, fOld);
  }
}

// What a shot simulation records of one explosion: the hits on the
// entities it reaches, through the repeat-hit rules the entities keep for
// themselves, and the crater it would leave in the land (flat below y = 0).
std::vector<std::string>& AITraces() {
  static std::vector<std::string> s;
  return s;
}
void KeepAITrace(const char* pszLine) { AITraces().emplace_back(pszLine); }

class AIShotSimDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pWorld = std::make_unique<ai_shot_test::ShotWorld>(2, 1);
    m_pWorld->Place(0, 0.0f, 12.0f);
    m_pWorld->Place(1, 60.0f, 12.0f);
    m_pWorld->Place(2, 400.0f, 12.0f);
    m_pWorld->m_pTurn->SetCurrentZarnIndex(0);
    m_Data.Reset();
    m_Data.m_SimID = 0;
    AITraces().clear();
    m_pfnOldTrace = AIDebug::SetTraceHook(&KeepAITrace);
  }
  void TearDown() override {
    AIDebug::SetTraceHook(m_pfnOldTrace);
    m_pWorld.reset();
  }
  Zarn* Z(int32_t i) { return m_pWorld->m_pZarns->GetZarnEntity(i); }
  // An explosion at a world point pointing along a world direction (as an
  // exploding entity gives its way).
  static ExplosionDesc Blast(float x, float y, float fGouge, float dx = 0.0f, float dy = -1.0f) {
    ExplosionDesc e(x, -y);
    e.m_LandGougeRadius = fGouge;
    e.m_DirX = dx;
    e.m_DirY = dy;
    return e;
  }

  std::unique_ptr<ai_shot_test::ShotWorld> m_pWorld;
  AIShotSimData m_Data;
  AIDebug::TraceHook m_pfnOldTrace = nullptr;
};

TEST_F(AIShotSimDataTest, AHitCountsItsDamageAndPushOnceTheEntitysRepeatRulesLetIt) {
  const ExplosionDesc plain = Blast(400.0f, 12.0f, 0.0f);
  // Nothing to record: no damage and a push of about 3e-5.
  EXPECT_FALSE(m_Data.RecordHit(Z(2), plain, 0.0f, 3e-5f, 0.0f));
  EXPECT_EQ(m_Data.CountAffected(), 0u);
  // A push alone is a hit; a second one adds to the same entry.
  EXPECT_TRUE(m_Data.RecordHit(Z(2), plain, 0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(m_Data.RecordHit(Z(2), plain, 25.0f, 2.0f, 1.0f));
  ASSERT_EQ(m_Data.CountAffected(), 1u);
  EXPECT_EQ(m_Data.m_Affected[0].m_Damage, 25.0f);
  EXPECT_EQ(m_Data.m_Affected[0].m_Push[0], 2.0f);
  EXPECT_EQ(m_Data.m_Affected[0].m_Push[1], 2.0f);

  // One source hits again only after its timer (the test's elapsed time).
  ExplosionDesc timed = Blast(60.0f, 12.0f, 0.0f);
  timed.m_RepeatHitTimer = 1.0f;
  struct Step {
    float fElapsed;
    bool bCounts;
  } kTimed[] = {{0.0f, true}, {0.5f, false}, {0.99f, false}, {1.5f, true}};
  float fExpected = 0.0f;
  for (const Step& st : kTimed) {
    m_Data.m_ElapsedTime = st.fElapsed;
    EXPECT_EQ(m_Data.RecordHit(Z(1), timed, 10.0f), st.bCounts) << st.fElapsed;
    if (st.bCounts) fExpected += 10.0f;
    EXPECT_EQ(m_Data.m_Affected[1].m_Damage, fExpected) << st.fElapsed;
  }

  // A limited source deals at most its cap over the turn; the entry of a
  // creature that is not the shooter leaves the launch flag alone.
  ExplosionDesc limited = Blast(400.0f, 12.0f, 0.0f);
  limited.m_RepeatHitTimer = 0.0f;
  limited.m_LimitDamage = true;
  limited.m_MaxRepeatDamage = 30.0f;
  limited.m_DamageGroup = 7;
  m_Data.m_ElapsedTime = 2.0f;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(m_Data.RecordHit(Z(2), limited, 20.0f)) << i;
  EXPECT_EQ(m_Data.m_Affected[0].m_Damage, 25.0f + 30.0f);
  EXPECT_FALSE(m_Data.m_LaunchDone);
  // A hit on the turn's own creature is a launch that reached it.
  EXPECT_TRUE(m_Data.RecordHit(Z(0), plain, 5.0f));
  EXPECT_TRUE(m_Data.m_LaunchDone);
}

TEST_F(AIShotSimDataTest, AFullListLosesTheHitAndReportsItOnlyForCreaturesVehiclesAndStaticGuns) {
  const ExplosionDesc plain = Blast(0.0f, 12.0f, 0.0f);
  for (AIShotSimData::Affected& a : m_Data.m_Affected) a.m_pEntity = Z(2);
  struct Case {
    int32_t iTaskType;
    bool bReported;
  } kCases[] = {{TaskType_Zarn, true},      {TaskType_Vehicle, true}, {TaskType_StaticGun, true},
                {TaskType_OilDrum, false},  {TaskType_Crate, false},  {TaskType_ZarnJumping, false}};
  for (const Case& c : kCases) {
    AITraces().clear();
    Z(1)->SetTaskTypeAndMask(c.iTaskType, 1);
    EXPECT_FALSE(m_Data.RecordHit(Z(1), plain, 10.0f)) << c.iTaskType;
    ASSERT_EQ(AITraces().size(), c.bReported ? 1u : 0u) << c.iTaskType;
    if (c.bReported) {
      EXPECT_NE(AITraces()[0].find("AIShotSimData ran out of entities - LOSING recorded hit to '"),
                std::string::npos)
          << AITraces()[0];
    }
  }
  // The entity already listed still adds to its entry.
  EXPECT_TRUE(m_Data.RecordHit(Z(2), plain, 10.0f));
  EXPECT_EQ(m_Data.m_Affected[0].m_Damage, 10.0f);
}

TEST_F(AIShotSimDataTest, ACraterGoesFromTheFirstLandAlongTheBlastThroughTheLandLeftInItsRadius) {
  struct Case {
    const char* pszWhat;
    float x, y, fGouge, dx, dy;
    float fMin, fMax;  // the land is read pixel by pixel: about a unit either way
  } kCases[] = {
      // Straight down from 10 above the land: what is left of the 20 once
      // the land is met, about 8 to 10.
      {"above the land", 0.0f, 10.0f, 20.0f, 0.0f, -1.0f, 7.5f, 10.5f},
      // Inside the land: from one unit along, land all the way: the whole
      // radius less the part of a unit to the first land pixel's centre.
      {"inside the land", 0.0f, -5.0f, 8.0f, 0.0f, -1.0f, 7.0f, 8.0f},
      // Inside, pointing up: only the few units of land between it and the
      // air, not the radius.
      {"inside, pointing up", 0.0f, -4.0f, 10.0f, 0.0f, 1.0f, 0.5f, 4.0f},
      // No land within the radius, and no gouge.
      {"out of reach", 0.0f, 50.0f, 20.0f, 0.0f, -1.0f, 0.0f, 0.0f},
      {"no gouge", 0.0f, -5.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : kCases) {
    m_Data.Reset();
    const float f = m_Data.RecordCrater(Blast(c.x, c.y, c.fGouge, c.dx, c.dy));
    EXPECT_GE(f, c.fMin) << c.pszWhat;
    EXPECT_LE(f, c.fMax) << c.pszWhat;
    EXPECT_NEAR(m_Data.m_LandVolume, f * 3.1415927f * f * 0.75f, 1e-3f) << c.pszWhat;
    EXPECT_TRUE(m_Data.m_CraterAssessed) << c.pszWhat;
    EXPECT_EQ(m_Data.m_CraterMade, f > 0.0f) << c.pszWhat;
    EXPECT_EQ(m_Data.m_FirstCraterRadius, f) << c.pszWhat;
  }
  // Repeats add their volume; only the first sets the first crater.
  m_Data.Reset();
  const float f1 = m_Data.RecordCrater(Blast(0.0f, -5.0f, 8.0f));
  const float f2 = m_Data.RecordCrater(Blast(30.0f, 50.0f, 20.0f));
  EXPECT_EQ(f2, 0.0f);
  EXPECT_FLOAT_EQ(m_Data.RecordCrater(Blast(0.0f, -5.0f, 8.0f)), f1);
  EXPECT_NEAR(m_Data.m_LandVolume, 2.0f * f1 * 3.1415927f * f1 * 0.75f, 1e-3f);
  EXPECT_EQ(m_Data.m_FirstCraterRadius, f1);
  EXPECT_TRUE(m_Data.m_CraterMade);
}

TEST_F(AIShotSimDataTest, IndestructibleLandOrAVehicleHitFirstLeavesTheTestWithoutACrater) {
  // A vehicle hit before any estimate: the first crater stays none.
  Z(1)->SetTaskTypeAndMask(TaskType_Vehicle, 1);
  EXPECT_TRUE(m_Data.RecordHit(Z(1), Blast(60.0f, 12.0f, 0.0f), 10.0f));
  EXPECT_TRUE(m_Data.m_CraterAssessed);
  EXPECT_GT(m_Data.RecordCrater(Blast(0.0f, -5.0f, 8.0f)), 0.0f);
  EXPECT_GT(m_Data.m_LandVolume, 0.0f);
  EXPECT_EQ(m_Data.m_FirstCraterRadius, 0.0f);
  EXPECT_FALSE(m_Data.m_CraterMade);
  // Land that cannot be destroyed: no crater, but assessed.
  MatchSpecDebug::BeginHack();
  MatchSpec::SetLandIndestructible(true);
  MatchSpecDebug::EndHack();
  m_Data.Reset();
  EXPECT_EQ(m_Data.RecordCrater(Blast(0.0f, -5.0f, 8.0f)), 0.0f);
  EXPECT_EQ(m_Data.m_LandVolume, 0.0f);
  EXPECT_TRUE(m_Data.m_CraterAssessed);
  EXPECT_FALSE(m_Data.m_CraterMade);
}

}  // namespace
