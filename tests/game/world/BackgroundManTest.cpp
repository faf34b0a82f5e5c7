// The water rise between turns at the option's speed, the camera activity it
// holds while it moves, the wind effect's emission mode, the manager's
// snapshot block, and a wind effect whose steering by the drawing leaves the
// logical data alone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/app/GameOptions.h"
#include "game/audio/SoundResourceMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/CameraMan.h"
#include "game/world/BackgroundMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/audio/MusicOutputStub.h"
#include "tests/game/effects/EffectsTestSupport.h"

namespace {

class BackgroundManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions::Create();
    GameOptions::SetFloat("WaterRiseSpeed", 60.0f);
    GameOptions::SetFloat("WaterRiseAmount_Slow", 10.0f);
    GameOptions::SetFloat("WaterRiseAmount_Medium", 30.0f);
    GameOptions::SetFloat("WaterRiseAmount_Fast", 45.0f);
    m_pStats = new BaseTurnStats;
    m_pActivities = new ActivityMan;
    m_pActivities->Initialize();
    m_pBackground = new BackgroundMan;
    m_pBackground->Initialize();
  }
  void TearDown() override {
    m_pBackground = nullptr;
    m_pActivities = nullptr;
    m_pStats = nullptr;
  }
  // Logic ticks until the water is still; answers how many it took.
  uint32_t TicksUntilStill(uint32_t uBudget = 1000) {
    for (uint32_t i = 1; i <= uBudget; ++i) {
      m_pBackground->LogicUpdate(0.0f);
      if (!m_pBackground->IsWaterRising()) return i;
    }
    return 0;
  }

  QebAssertCapture m_Asserts;  // no game application or world in these tests
  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<ActivityMan> m_pActivities;
  QebPtr<BackgroundMan> m_pBackground;
};

TEST_F(BackgroundManTest, TheWaterRisesAtItsSpeedAndLetsTheCameraGoOnTheTickItArrives) {
  EXPECT_FLOAT_EQ(m_pBackground->GetWaterRiseSpeed(), 60.0f);
  m_pStats->SetWaterLevel(100.0f, false);
  m_pBackground->StartWaterRise(2);
  EXPECT_FLOAT_EQ(m_pStats->GetTargetWaterLevel(), 130.0f);
  ASSERT_TRUE(m_pBackground->IsWaterRising());
  EXPECT_EQ(m_pActivities->GetCount(), 1);
  for (int i = 0; i < 29; ++i) m_pBackground->LogicUpdate(0.0f);
  EXPECT_FLOAT_EQ(m_pStats->GetWaterLevel(false), 129.0f);
  EXPECT_EQ(m_pActivities->GetCount(), 1);
  m_pBackground->LogicUpdate(0.0f);
  EXPECT_FLOAT_EQ(m_pStats->GetWaterLevel(false), 130.0f);
  EXPECT_FALSE(m_pBackground->IsWaterRising());
  EXPECT_EQ(m_pActivities->GetCount(), 0);
  // Still water stays still.
  m_pBackground->LogicUpdate(0.0f);
  EXPECT_FLOAT_EQ(m_pStats->GetWaterLevel(false), 130.0f);

  // A level above its target comes down to it, never past it.
  m_pStats->SetWaterLevel(140.5f, false);
  m_pBackground->StartWaterRise(1);  // target 150.5: the level now rises again
  m_pStats->SetTargetWaterLevel(135.0f);
  EXPECT_EQ(TicksUntilStill(), 6u);
  EXPECT_FLOAT_EQ(m_pStats->GetWaterLevel(false), 135.0f);
}

TEST_F(BackgroundManTest, TheWaterSoundSitsOnTheWaterLineUnderTheCamera) {
  m_pStats->SetWaterLevel(-120.0f, false);
  m_pStats->SetTargetWaterLevel(-120.0f);
  // Without a camera nothing is placed and nothing is missed.
  m_Asserts.Clear();
  m_pBackground->LogicUpdate(0.0f);
  EXPECT_FALSE(m_Asserts.HasExpression("pSoundResMan"));
  QebPtr<CameraMan> pCamera = new CameraMan;
  const float afMin[2] = {-5000.0f, -3000.0f}, afMax[2] = {5000.0f, 3000.0f};
  pCamera->SetBorders(afMin, afMax);
  const float afGoal[3] = {250.0f, 40.0f, 1000.0f};
  pCamera->SetGoal(afGoal);
  // A camera without the sound service is reported.
  m_pBackground->LogicUpdate(0.0f);
  EXPECT_TRUE(m_Asserts.HasExpression("pSoundResMan"));
  {
    musictest::MusicOutput output;
    QebPtr<SoundResourceMan> pSound = new SoundResourceMan();
    ASSERT_TRUE(pSound->CreateMusicTrack(BackgroundMan::kWaterSoundSlot, "Group", "Water", 0));
    pSound->CreateMusicTrack(1, "Group", "Ambience", 0);
    m_pBackground->LogicUpdate(0.0f);
    const musictest::InstanceLog* pWater = output.Last("Water");
    ASSERT_NE(pWater, nullptr);
    EXPECT_FLOAT_EQ(pWater->m_afPosition[0], 250.0f);
    EXPECT_FLOAT_EQ(pWater->m_afPosition[1], -120.0f);
    EXPECT_FLOAT_EQ(pWater->m_afPosition[2], 0.0f);
    EXPECT_FLOAT_EQ(output.Last("Ambience")->m_afPosition[1], 0.0f) << "only the water's slot moves";
    // It follows the rising water tick by tick.
    m_pBackground->StartWaterRise(2);
    m_pBackground->LogicUpdate(0.0f);
    EXPECT_FLOAT_EQ(pWater->m_afPosition[1], -119.0f);
  }
  pCamera = nullptr;
}

TEST_F(BackgroundManTest, NoRiseRatesAndRatesOutOfRangeChangeNothing) {
  m_pStats->SetWaterLevel(20.0f, false);
  m_pStats->SetTargetWaterLevel(20.0f);
  for (const int32_t iRate : {0, 4, -1, 1000}) {
    const uint32_t uAsserts = m_Asserts.Count();
    m_pBackground->StartWaterRise(iRate);
    EXPECT_FLOAT_EQ(m_pStats->GetTargetWaterLevel(), 20.0f) << iRate;
    EXPECT_FALSE(m_pBackground->IsWaterRising()) << iRate;
    EXPECT_EQ(m_pActivities->GetCount(), 0) << iRate;
    EXPECT_EQ(m_Asserts.Count() - uAsserts, iRate == 0 ? 0u : 1u) << iRate;
  }
}

TEST_F(BackgroundManTest, ARiseThatCannotMoveNeverHoldsTheTurn) {
  // Nowhere to go: no activity at all.
  GameOptions::SetFloat("WaterRiseAmount_Slow", 0.0f);
  m_pStats = nullptr;
  m_pStats = new BaseTurnStats;
  m_pBackground->StartWaterRise(1);
  EXPECT_FALSE(m_pBackground->IsWaterRising());
  EXPECT_EQ(m_pActivities->GetCount(), 0);
  // No speed: the water takes its target on the next tick.
  GameOptions::SetFloat("WaterRiseSpeed", 0.0f);
  m_pBackground = nullptr;
  m_pBackground = new BackgroundMan;
  m_pBackground->Initialize();
  m_pBackground->StartWaterRise(3);
  ASSERT_TRUE(m_pBackground->IsWaterRising());
  EXPECT_EQ(TicksUntilStill(), 1u);
  EXPECT_FLOAT_EQ(m_pStats->GetWaterLevel(false), 45.0f);
  EXPECT_EQ(m_pActivities->GetCount(), 0);
}

TEST_F(BackgroundManTest, TheWindPicksItsEmissionModeBySideAndStrength) {
  struct Case {
    float fWind;
    uint32_t uMode;
    float fOffset;
  };
  for (const Case& c : {Case{0.1f, 8, -0.25f}, Case{-0.1f, 8, -0.25f}, Case{0.0f, 8, -0.25f}, Case{-0.6f, 2, 0.0f},
                        Case{0.6f, 4, 0.0f}, Case{0.25f, 4, 0.0f}, Case{-0.25f, 2, 0.0f}, Case{1.0f, 4, 0.0f}}) {
    uint32_t uMode = 99;
    float fOffset = 99.0f;
    BackgroundMan::SelectWindMode(c.fWind, &uMode, &fOffset);
    EXPECT_EQ(uMode, c.uMode) << c.fWind;
    EXPECT_FLOAT_EQ(fOffset, c.fOffset) << c.fWind;
  }
  // Without a world there is no theme and no wind effect to name.
  EXPECT_STREQ(m_pBackground->GetWindParticleName().c_str(), "");
  EXPECT_EQ(m_pBackground->GetLastWind(), BackgroundMan::kNoWind);
  // A theme without a description of its own blows the jungle's wind.
  WS_System::GetInstance()->GetWorldInfo().m_ThemeName = "Farm";
  m_pBackground = nullptr;
  m_pBackground = new BackgroundMan;
  m_pBackground->Initialize();
  EXPECT_STREQ(m_pBackground->GetWindParticleName().c_str(), "PFX_EnvJungle");
  WS_System::DestroyInstance();
}

TEST_F(BackgroundManTest, TheActivityHandleTravelsInTheSnapshot) {
  m_pBackground->StartWaterRise(1);
  const int32_t iHandle = m_pBackground->GetData().m_RaiseWaterActivityID;
  ASSERT_NE(iHandle, -1);
  std::vector<uint8_t> block(m_pBackground->GetDataSize());
  ASSERT_EQ(m_pBackground->SaveData(block.data()), block.size());
  TicksUntilStill();
  EXPECT_EQ(m_pBackground->GetData().m_RaiseWaterActivityID, -1);
  EXPECT_EQ(m_pBackground->RestoreData(block.data()), block.size());
  EXPECT_EQ(m_pBackground->GetData().m_RaiseWaterActivityID, iHandle);
  EXPECT_EQ(m_pBackground->GetDataMemberName(0), "BackgroundMan");
}

// A round's wind effect under an effects manager, played for a number of
// ticks with as many frames drawn after each tick as the pattern says (a
// window draws when it can: none between some ticks, several between
// others; a headless run may draw none). Answers the sum of the tree's
// logical block checksums after each tick, as a turn's start logs it.
struct WindRun {
  std::vector<uint32_t> m_Sums;
  bool m_bEmitting = false;  // some wind emitter emits at the end
  bool m_bActive = false;    // the wind effect is started
};

WindRun PlayWithFrames(const std::function<uint32_t(uint32_t)>& framesAfterTick, bool bWindVisible, float fWind) {
  effectstest::ScopedLibrary library;
  effectstest::EffectsTree tree(effectstest::Catalogue{{"PFX_EnvJungle.txt", "File = pollen.xml\nDelay = 0.5\n"}});
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  tree.m_pRoot->AddChild(pStats.Get());
  pStats->SetWind(fWind);
  QebPtr<BackgroundMan> pBackground = new BackgroundMan;
  tree.m_pRoot->AddChild(pBackground.Get());
  pBackground->SetWindVisible(bWindVisible);
  WindRun run;
  float fFrameTime = 0.0f;
  for (uint32_t uTick = 0; uTick < 40; ++uTick) {
    tree.Tick(false);
    run.m_Sums.push_back(TaskMan::SumDataChecksums(tree.m_pRoot.Get()));
    // The wind turns half-way: the effect is steered again.
    if (uTick == 20) pStats->SetWind(-fWind);
    for (uint32_t uFrame = framesAfterTick(uTick); uFrame > 0; --uFrame) {
      fFrameTime += 0.05f;
      tree.Tasks().GraphicalUpdate(fFrameTime);
    }
  }
  for (const auto& pRecord : library.m_Library.m_Emitters)
    if (!pRecord->m_bDestroyed && pRecord->m_bEmitting) run.m_bEmitting = true;
  if (const BaseParticleEffect* pEffect = tree.Effects().GetEffect(pBackground->GetWindEffect()))
    run.m_bActive = pEffect->IsFlagSet(BaseParticleEffect::kFlag_Active);
  TaskMan::RemoveAllChildren(tree.m_pRoot.Get());
  return run;
}

TEST(BackgroundManWindTest, HowManyFramesAreDrawnBetweenTicksNeverReachesTheLogicalData) {
  QebAssertCapture asserts;  // no game application here
  GameOptions::Create();
  WS_System::GetInstance()->GetWorldInfo().m_ThemeName = "Farm";
  for (const float fWind : {0.1f, 0.8f}) {
    const WindRun everyTick = PlayWithFrames([](uint32_t) { return 1u; }, true, fWind);
    ASSERT_EQ(everyTick.m_Sums.size(), 40u);
    EXPECT_TRUE(everyTick.m_bActive) << fWind;
    EXPECT_TRUE(everyTick.m_bEmitting) << "the drawing still starts the wind's emitters; wind " << fWind;
    struct Pattern {
      const char* pszName;
      std::function<uint32_t(uint32_t)> frames;
      bool bVisible;
    };
    const Pattern patterns[] = {
        {"no frame at all", [](uint32_t) { return 0u; }, true},
        {"the first frames late, then three a tick", [](uint32_t u) { return u < 7 ? 0u : 3u; }, true},
        {"a frame every fifth tick", [](uint32_t u) { return u % 5 == 4 ? 1u : 0u; }, true},
        {"two frames a tick, wind particles hidden", [](uint32_t) { return 2u; }, false},
    };
    for (const Pattern& pattern : patterns) {
      const WindRun other = PlayWithFrames(pattern.frames, pattern.bVisible, fWind);
      EXPECT_EQ(other.m_Sums, everyTick.m_Sums) << pattern.pszName << ", wind " << fWind;
      EXPECT_TRUE(other.m_bActive) << pattern.pszName << ", wind " << fWind;
    }
    // Hidden wind particles draw nothing.
    const WindRun hidden = PlayWithFrames([](uint32_t) { return 1u; }, false, fWind);
    EXPECT_FALSE(hidden.m_bEmitting) << fWind;
  }
  WS_System::DestroyInstance();
}

}  // namespace
