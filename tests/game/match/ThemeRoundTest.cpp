// A round of the program's flow loads the world theme's music and its
// ambient and water sounds as it builds.
#include <gtest/gtest.h>

#include <string>

#include "MatchFlowTestSupport.h"
#include "common/worldsystem/WS_System.h"
#include "game/audio/SoundResourceMan.h"
#include "qeb/qebscript/Datum.h"
#include "tests/support/ThemeGroups.h"

namespace {

using namespace matchflow_test;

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
  for (const char* pszKey :
       {"MusicTrack", "MusicSoundGroup", "AmbientTrack", "AmbientReverb", "WaterSound", "AmbientSoundGroup"})
    pJungle->Insert(pszKey, (std::string("J.") + pszKey).c_str());
  WS_System* pWorld = WS_System::GetInstance();
  m_strOldTheme = pWorld->GetWorldInfo().m_ThemeName.c_str();
  pWorld->GetWorldInfo().m_ThemeName = "Jungle";
  QebPtr<SoundResourceMan> pOwnSound;
  if (SoundResourceMan::GetInstance() == nullptr) pOwnSound = new SoundResourceMan();
  SoundResourceMan* pSound = SoundResourceMan::GetInstance();
  ASSERT_NE(pSound, nullptr);
  Start(SpecOptions());
  EXPECT_STREQ(pSound->GetMusicTrackEvent(0, 0), "J.MusicTrack");
  EXPECT_STREQ(pSound->GetMusicTrackEvent(1, 0), "J.AmbientTrack");
  EXPECT_STREQ(pSound->GetMusicTrackEvent(2, 0), "J.WaterSound");
}

}  // namespace
