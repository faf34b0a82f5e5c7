// Debris, splashes and fire in a headless match of the program's round, on
// the null audio output, in the first world's theme ("China", read from the
// game's own Themes.txt): a bazooka rocket that goes off on the land throws
// its casing and the theme's land debris, a destroyed crate throws the
// theme's debris as its data asks, a rocket that falls into the sea
// splashes, and a flame on the ground plays the fire sound of its group.
// Two runs give the same checksum of the whole tree on every tick.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "game/audio/BaseSound.h"
#include "game/effects/FlameMan.h"
#include "game/effects/Giblet.h"
#include "game/effects/GibletMan.h"
#include "game/effects/GibletPool.h"
#include "game/effects/WaterMan.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/BaseCrate.h"
#include "game/world/LandscapeMan.h"
#include "game/world/ThemeMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xsound/XAudioManager.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace matchflow_test;

struct EffectsMatchRun {
  std::vector<uint32_t> sums;
  uint32_t uCasings = 0;     // the rocket's own giblets in flight
  uint32_t uLandDebris = 0;  // the theme's giblets in flight
  uint32_t uCrateDebris = 0;  // the theme's giblets a destroyed crate adds
  uint32_t uCrateGibletCount = 0;
  uint32_t uSplashes = 0;
  uint32_t uFireGroups = 0;
  bool bFireSounds = false;
};

class EffectsMatchTest : public gadgettest::LandMatchTest {
 protected:
  EffectsMatchRun Run() {
    EffectsMatchRun result;
    gadgettest::PrepareOnce();
    // The flame manager's group sounds, as the program registers them.
    if (Qebmo::GetInstance()->FindClass(CLSID_BaseSound) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&BaseSound::c_class);
    gadgettest::StartMatchRun();
    // The first world's theme, as the program reads the themes at start-up.
    if (ResourceGroupMan::GetInstance() == nullptr) m_pGroups = new ResourceGroupMan;
    ResourceGroupMan::GetInstance()->ClearResourceGroups(kResourceType_Theme);
    ResourceGroupMan::GetInstance()->ReadResourceGroupFile("scripts:/Scripts/", "Themes.txt");
    WS_System::GetInstance()->GetWorldInfo().m_ThemeName = "China";
    EXPECT_NE(ThemeMan::GetTheme("China"), nullptr);
    SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 2;
    Start(o);
    const auto tick = [&] {
      m_pHarness->Tick();
      result.sums.push_back(m_pHarness->TreeChecksum());
    };
    const auto until = [&](const std::function<bool()>& done, int iBudget) {
      for (int i = 0; i < iBudget && !done(); ++i) tick();
      return done();
    };
    BuildSlab(1000.0f);
    gadgettest::StandZarnsInARow(-900.0f, 100.0f, kTop);
    EXPECT_TRUE(until([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));
    GibletMan* pGiblets = GibletMan::GetInstance();
    PayloadMan* pPayloads = PayloadMan::GetInstance();
    ExplosionMan* pExplosions = ExplosionMan::GetInstance();
    if (pGiblets == nullptr || pPayloads == nullptr || pExplosions == nullptr) {
      ADD_FAILURE() << "the round has no giblet, payload or explosion manager";
      return result;
    }
    GibletPool* pCasings = pGiblets->FindGibletPool("BazookaGiblets");
    GibletPool* pLand = pGiblets->FindGibletPool("ChinaGiblets");
    EXPECT_STREQ(WS_System::GetInstance()->GetWorldInfo().m_ThemeName.c_str(), "China");
    EXPECT_EQ(LandscapeMan::GetInstance()->GetGibletSetName(), "ChinaGiblets");
    EXPECT_NE(pCasings, nullptr);
    EXPECT_NE(pLand, nullptr);
    if (pCasings == nullptr || pLand == nullptr) return result;
    // A rocket falls onto the land between the creatures and goes off.
    const float afRocket[4] = {650.0f, -kTop - 120.0f, 0.0f, 6.0f};
    PayloadDrop drop(PayloadEnum::kPayload_Bazooka, afRocket, -1);
    drop.m_SpawnTime = TaskMan::GetInstance()->GetLogicalTime();
    EXPECT_NE(pPayloads->SpawnPayloadAndGet(drop), nullptr);
    const auto exploded = [&] {
      for (uint32_t i = 0; i < pExplosions->GetCount(); ++i)
        if (pExplosions->GetEntry(i).m_Desc.m_Cause == PayloadEnum::kPayload_Bazooka) return true;
      return false;
    };
    EXPECT_TRUE(until(exploded, 240));
    tick();
    result.uCasings = pCasings->GetActiveGibletCount();
    result.uLandDebris = pLand->GetActiveGibletCount();
    // A crate destroyed on the land throws the theme's debris.
    if (CrateMan* pCrates = CrateMan::GetInstance()) {
      BaseCrate* pCrate = pCrates->GetCrate(CrateMan::kWeaponCrate, 0);
      EXPECT_NE(pCrate, nullptr);
      if (pCrate != nullptr) {
        result.uCrateGibletCount = pCrate->GetDesc().m_GibletCount;
        const uint32_t uBefore = pLand->GetActiveGibletCount();
        pCrate->Explode({-300.0f, kTop - 10.0f});
        tick();
        result.uCrateDebris = pLand->GetActiveGibletCount() - uBefore;
      }
    }
    // A second rocket falls past the land's end into the sea.
    WaterMan* pWater = WaterMan::GetInstance();
    const uint32_t uSplashesBefore = pWater != nullptr ? pWater->GetSplashCount() : 0;
    const float fSea = BaseTurnStats::GetInstance()->GetWaterLevel(true);
    const float afSea[4] = {1500.0f, fSea - 40.0f, 0.0f, 8.0f};
    PayloadDrop sea(PayloadEnum::kPayload_Bazooka, afSea, -1);
    sea.m_SpawnTime = TaskMan::GetInstance()->GetLogicalTime();
    EXPECT_NE(pPayloads->SpawnPayloadAndGet(sea), nullptr);
    EXPECT_TRUE(until([&] { return pWater != nullptr && pWater->GetSplashCount() > uSplashesBefore; }, 120));
    result.uSplashes = pWater != nullptr ? pWater->GetSplashCount() - uSplashesBefore : 0;
    // A flame on the ground.
    const float afFlame[4] = {-650.0f, -kTop - 6.0f, 0.0f, 0.0f};
    PayloadDrop flame(PayloadEnum::kPayload_FlameThrower, afFlame, -1);
    flame.m_SpawnTime = TaskMan::GetInstance()->GetLogicalTime();
    EXPECT_NE(pPayloads->SpawnPayloadAndGet(flame), nullptr);
    for (int i = 0; i < 3; ++i) tick();
    if (FlameMan* pFlames = FlameMan::GetInstance()) {
      result.uFireGroups = pFlames->GetGroupCount();
      result.bFireSounds = pFlames->GetGroupSound(0) != nullptr && pFlames->GetGroupSound(0)->IsPlaying();
    }
    for (int i = 0; i < 120; ++i) tick();
    return result;
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  void TearDown() override {
    LandMatchTest::TearDown();
    if (ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance())
      pGroups->ClearResourceGroups(kResourceType_Theme);
    m_pGroups = nullptr;
    if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->GetWorldInfo().m_ThemeName = "NoName";
  }

  QebPtr<ResourceGroupMan> m_pGroups;
};

TEST_F(EffectsMatchTest, ARocketThrowsGibletsASinkingOneSplashesAndAFlameSoundsOnTheNullOutput) {
  const EffectsMatchRun first = Run();
  // Nothing is heard: the audio manager runs on its null output.
  const XAudioManager* pAudio = XAudioManager::c_pTheInstance;
  EXPECT_TRUE(pAudio == nullptr || !pAudio->CanPlaySound());
  EXPECT_GT(first.uCasings, 0u);
  EXPECT_GT(first.uLandDebris, 0u);  // the rocket went off on the land
  EXPECT_EQ(first.uCrateGibletCount, 1u);  // the game's crates.txt
  EXPECT_GT(first.uCrateDebris, 0u);
  EXPECT_EQ(first.uSplashes, 1u);
  EXPECT_EQ(first.uFireGroups, 1u);
  EXPECT_TRUE(first.bFireSounds);
  TearDown();
  const EffectsMatchRun second = Run();
  gadgettest::ExpectSameTicks(first.sums, second.sums);
}

}  // namespace
