// A round of the program's flow loads the world theme's music and its
// ambient and water sounds as it builds, and sets up the theme's scenery.
#include <gtest/gtest.h>

#include <string>

#include "MatchFlowTestSupport.h"
#include "common/worldsystem/WS_System.h"
#include "game/audio/SoundResourceMan.h"
#include "game/effects/BaseBackground.h"
#include "game/render/BaseMesh.h"
#include "game/world/BackgroundMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "tests/support/ThemeGroups.h"

namespace {

using namespace matchflow_test;

// Adds a made-up "Jungle" theme, points the world at it and builds a round, then checks that the
// sound manager's tracks and the one-mesh scenery carry that theme's values. The fixture keeps the
// world's former theme name, and TearDown writes it back once the base has torn the round down,
// provided a world system still exists.
class ThemeRoundTest : public OpenRoundTest {
 protected:
  void TearDown() override {
    OpenRoundTest::TearDown();
    if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->GetWorldInfo().m_ThemeName = m_strOldTheme.c_str();
  }
  std::string m_strOldTheme;
};

TEST_F(ThemeRoundTest, TheRoundLoadsTheWorldThemesMusicAndAmbientSounds) {
  theme_test::ThemeGroups themes;
  QebScript::Datum* pJungle = themes.Add("Jungle", {{"jungle_a"}});
  // Each value is "J." plus its own key, so a track filled from the wrong key shows up: track 1
  // must read "J.AmbientTrack", not "J.AmbientReverb".
  for (const char* pszKey :
       {"MusicTrack", "MusicSoundGroup", "AmbientTrack", "AmbientReverb", "WaterSound", "AmbientSoundGroup"})
    pJungle->Insert(pszKey, (std::string("J.") + pszKey).c_str());
  WS_System* pWorld = WS_System::GetInstance();
  m_strOldTheme = pWorld->GetWorldInfo().m_ThemeName.c_str();
  pWorld->GetWorldInfo().m_ThemeName = "Jungle";
  // One background mesh, which nothing draws in this run.
  QebScript::Datum* pHills = pJungle->Insert("Background", "")->Insert("Mesh1", "");
  // The number of the mesh replaces %d, so Mesh1 is expected to ask for "JungleHills1" below.
  pHills->Insert("Mesh", "JungleHills%d");
  pHills->Insert("Scene", "BackgroundPass:WS_Background");
  pHills->Insert("Locator", "");
  for (const char* pszKey : {"Offset", "Scale"}) {
    QebScript::Datum* pVector = pHills->Insert(pszKey, "");
    for (const char* pszAxis : {"x", "y", "z"}) QebScript::InsertFloat(pVector, pszAxis, 1.0f);
  }
  // Holds a sound manager only if none existed; one that was already there is used and left alone.
  QebPtr<SoundResourceMan> pOwnSound;
  if (SoundResourceMan::GetInstance() == nullptr) pOwnSound = new SoundResourceMan();
  SoundResourceMan* pSound = SoundResourceMan::GetInstance();
  ASSERT_NE(pSound, nullptr);
  // The theme and the sound manager must be in place before this, because the round reads them as
  // it builds.
  Start(SpecOptions());
  EXPECT_STREQ(pSound->GetMusicTrackEvent(0, 0), "J.MusicTrack");
  EXPECT_STREQ(pSound->GetMusicTrackEvent(1, 0), "J.AmbientTrack");
  EXPECT_STREQ(pSound->GetMusicTrackEvent(2, 0), "J.WaterSound");
  ASSERT_NE(BackgroundMan::GetInstance(), nullptr);
  const BaseBackground* pScenery = BackgroundMan::GetInstance()->GetBackground();
  ASSERT_NE(pScenery, nullptr);
  ASSERT_EQ(pScenery->GetMeshCount(), 1u);
  const BaseMesh& rHills = *pScenery->GetMeshRecord(0).m_pMesh;
  EXPECT_STREQ(rHills.GetLogicalData().m_Resource, "JungleHills1");
  // The round plays on without drawing it.
  m_pHarness->Tick(120);
  EXPECT_FALSE(rHills.HasMeshInstance());
  EXPECT_EQ(BackgroundMan::GetInstance()->GetBackground(), pScenery);
}

}  // namespace
