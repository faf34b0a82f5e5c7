// The volume bars' fields: a press on a bar's "up" or "down" button steps
// its level by a tenth in single precision, shows the truncated percentage
// in both numbers and puts the level into effect at once; the bounds hold;
// the narration level is the saved one; the speech field plays its sample
// on every press. The audio screen's apply button stores the cache's levels
// in the player's save and saves; its revert button reads them back.
#include "game/uicallbacks/nds_volume.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_2DButton.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/nds_system.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/audio/MusicOutputStub.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

using namespace NDSInterface_volume;

constexpr uint64_t kGamer = 0x0110000100000123ull;

class NdsVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveGameMan::GetInstance()->Clear();
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kGamer);
    SaveGameHelper::SetPrimaryGamer(kGamer);
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kGamer), 0));
    UserMan::SetPrimaryPeep(0);
    NUI_Cache::Create();
    m_pSoundRes = new SoundResourceMan;
    m_pSoundMan = new SoundMan;
  }
  void TearDown() override {
    m_pSoundMan = nullptr;
    m_pSoundRes = nullptr;
    NUI_Cache::Destroy();
    UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
    UserMan::GetInstance()->Clear();
    SaveGameHelper::SetPrimaryGamer(0);
    SaveGameMan::GetInstance()->Clear();
  }
  NUI_Cache::Options& Options() { return NUI_Cache::GetInstance()->GetOptions(); }
  // One press of the named button (or a read without one); the shown
  // percentage, checked to be in both numbers.
  int32_t Ask(int (*pfn)(cNDS_Query*), const char* pszButton) {
    cNDS_Query query;
    query.m_ContextID = XID(13002, 4);
    cVI2_2DButton button;
    if (pszButton != nullptr) {
      button.SetName(pszButton);
      query.m_pItem = &button;
      query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    }
    EXPECT_EQ(pfn(&query), 1);
    EXPECT_EQ(query.m_ResultID, XID(13002, 4));
    EXPECT_EQ(query.m_Value, query.m_Value2);
    return query.m_Value;
  }
  // A press of a button that shows nothing: the field's answer.
  static int Press(int (*pfn)(cNDS_Query*), const char* pszButton) {
    cNDS_Query query;
    cVI2_2DButton button;
    button.SetName(pszButton);
    query.m_pItem = &button;
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    return pfn(&query);
  }
  std::vector<int32_t> Presses(int (*pfn)(cNDS_Query*), const char* pszButton, int iCount) {
    std::vector<int32_t> shown;
    for (int i = 0; i < iCount; ++i) shown.push_back(Ask(pfn, pszButton));
    return shown;
  }
  float Category(uint32_t uCategory) const { return m_pSoundRes->GetCategoryVolume(uCategory); }

  musictest::MusicOutput m_Output;
  QebPtr<SoundResourceMan> m_pSoundRes;
  QebPtr<SoundMan> m_pSoundMan;
};

TEST_F(NdsVolumeTest, TenthStepsInSinglePrecisionShowTheTruncatedPercentageAndTheBoundsHold) {
  Options().m_MusicVolume = 0.0f;
  EXPECT_EQ(Ask(&NDSPRIMER_MusicVolume, nullptr), 0);
  EXPECT_EQ(Presses(&NDSPRIMER_MusicVolume, "MusicVolume_up", 11),
            (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
  EXPECT_EQ(Options().m_MusicVolume, 1.0f);
  EXPECT_EQ(Category(SoundResourceMan::kCategory_Music), 1.0f);

  Options().m_SoundVolume = 1.0f;
  EXPECT_EQ(Presses(&NDSPRIMER_EffectsVolume, "EffectsVolumeDown", 11),
            (std::vector<int32_t>{90, 79, 69, 59, 49, 39, 29, 19, 9, 0, 0}));
  EXPECT_EQ(Options().m_SoundVolume, 0.0f);
  EXPECT_EQ(Category(SoundResourceMan::kCategory_SFX), 0.0f);
  // The music level was left alone by the effects bar.
  EXPECT_EQ(Category(SoundResourceMan::kCategory_Music), 1.0f);
}

TEST_F(NdsVolumeTest, AButtonNamedWithBothStepsDownAndOneWithNeitherChangesNothing) {
  Options().m_MusicVolume = 0.5f;
  EXPECT_EQ(Ask(&NDSPRIMER_MusicVolume, "Up_or_DOWN"), 40);
  EXPECT_EQ(Ask(&NDSPRIMER_MusicVolume, "Bar"), 40);
  EXPECT_FLOAT_EQ(Options().m_MusicVolume, 0.4f);
}

TEST_F(NdsVolumeTest, APressWithoutAnItemOrANullQueryAnswersNothing) {
  Options().m_MusicVolume = 0.5f;
  cNDS_Query query;
  query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  query.m_Value = 7;
  EXPECT_EQ(NDSPRIMER_MusicVolume(&query), 0);
  EXPECT_EQ(query.m_Value, 0);
  EXPECT_EQ(NDSPRIMER_MusicVolume(nullptr), 0);
  EXPECT_EQ(Options().m_MusicVolume, 0.5f);
}

// The narration bar works on the saved level at once and reports on every
// call that the speech bar is the one to use.
TEST_F(NdsVolumeTest, TheNarrationBarStoresTheSavedLevelAndReportsOnEveryCall) {
  SaveGameHelper::SetNarrationVolume(kGamer, 0.5f);
  QebAssertCapture capture;
  EXPECT_EQ(Ask(&NDSPRIMER_NarrationVolume, "NarrationUp"), 60);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetNarrationVolume(kGamer), 0.6f);
  EXPECT_FLOAT_EQ(Category(SoundResourceMan::kCategory_Speech), 0.6f);
  EXPECT_EQ(NDSPRIMER_NarrationVolume(nullptr), 0);
  uint32_t uReports = 0;
  for (const QebAssertRecord& r : capture.Records())
    if (r.strExpression == "!\"Are you looking for speech volume?\"") ++uReports;
  EXPECT_EQ(uReports, 2u);
}

TEST_F(NdsVolumeTest, TheSpeechBarPlaysItsSampleOnEveryPressAlsoAtTheBound) {
  NUI_Cache::GetInstance()->m_EditTeam.SetSpeechBankGID("ClassicMale");
  Options().m_NarrationVolume = 0.9f;
  EXPECT_EQ(Presses(&NDSPRIMER_SpeechVolume, "SpeechUp", 3), (std::vector<int32_t>{100, 100, 100}));
  EXPECT_EQ(Ask(&NDSPRIMER_SpeechVolume, nullptr), 100);  // a read plays nothing
  EXPECT_FLOAT_EQ(Category(SoundResourceMan::kCategory_Speech), 1.0f);
  std::vector<std::string> fired;
  while (m_pSoundMan->GetFiredEventCount() > 0) fired.push_back(m_pSoundMan->TakeFiredEvent().m_Event);
  EXPECT_EQ(fired, std::vector<std::string>(3, "Zarns/Frontend_Speech/ClassicMale"));
}

TEST_F(NdsVolumeTest, ApplyStoresTheLevelsAndSavesRevertReadsTheSavedOnesBack) {
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  Options().m_MusicVolume = SaveGameHelper::GetMusicVolume(kGamer);
  EXPECT_EQ(Ask(&NDSPRIMER_MusicVolume, "MusicVolume_down"), 90);
  // Without the user's action neither button does anything.
  const uint32_t uSaves = pSaves->GetSaveCount();
  cNDS_Query read;
  EXPECT_EQ(NDSInterface_system::NDSPRIMER_SystemApplySettings(&read), 1);
  EXPECT_EQ(NDSInterface_system::NDSPRIMER_SystemRevertSettings(&read), 1);
  EXPECT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 1.0f);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves);
  // Revert: the saved level comes back into the cache and the output.
  EXPECT_EQ(Press(&NDSInterface_system::NDSPRIMER_SystemRevertSettings, "BTN_Back"), 1);
  EXPECT_EQ(Options().m_MusicVolume, 1.0f);
  EXPECT_EQ(Category(SoundResourceMan::kCategory_Music), 1.0f);
  // Apply: the level goes into the save and a save is asked for.
  EXPECT_EQ(Ask(&NDSPRIMER_MusicVolume, "MusicVolume_down"), 90);
  EXPECT_EQ(Press(&NDSInterface_system::NDSPRIMER_SystemApplySettings, "BTN_Apply"), 1);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 0.9f);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 1);
}

// The camera sensitivity slider steps by one between 1 and 10 and shows ten
// times its value.
TEST_F(NdsVolumeTest, TheSensitivitySliderStepsByOneAndHoldsBetweenOneAndTen) {
  struct Case {
    uint32_t uFrom;
    const char* pszButton;
    int32_t iShown;
  };
  const Case cases[] = {{4, "Sensitivity_up", 50}, {4, "Sensitivity_down", 30}, {1, "Sensitivity_down", 10},
                        {10, "Sensitivity_up", 100}, {0, "Sensitivity_down", 0}, {6, "Slider", 60}};
  for (const Case& c : cases) {
    Options().m_PadCameraSensitivity = c.uFrom;
    cNDS_Query query;
    cVI2_2DButton button;
    button.SetName(c.pszButton);
    query.m_pItem = &button;
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(NDSInterface_system::NDSPRIMER_SystemPadCameraSensitivity(&query), 1);
    EXPECT_EQ(query.m_Value, c.iShown) << c.uFrom << " " << c.pszButton;
    EXPECT_EQ(query.m_Value2, c.iShown);
    EXPECT_EQ(Options().m_PadCameraSensitivity, static_cast<uint32_t>(c.iShown / 10));
  }
  cNDS_Query read;
  Options().m_PadCameraSensitivity = 7;
  EXPECT_EQ(NDSInterface_system::NDSPRIMER_SystemPadCameraSensitivity(&read), 1);
  EXPECT_EQ(read.m_Value, 70);
  cNDS_Query noItem;
  noItem.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  noItem.m_Value = 5;
  EXPECT_EQ(NDSInterface_system::NDSPRIMER_SystemPadCameraSensitivity(&noItem), 1);
  EXPECT_EQ(noItem.m_Value, 0);
  EXPECT_EQ(Options().m_PadCameraSensitivity, 7u);
  // A saved sensitivity above the slider's top is read as 10.
  SaveGameHelper::SetPadCameraSensitivity(kGamer, 15);
  NUI_Cache::GetInstance()->LoadUserSettings();
  EXPECT_EQ(Options().m_PadCameraSensitivity, 10u);
}

// The on/off entries: rumble's second entry switches it off, subtitles'
// second switches them on; each entry shows its key; a context of another
// kind shows nothing and changes nothing.
TEST_F(NdsVolumeTest, OnOffEntriesSetTheirOptionAndShowTheirKey) {
  using namespace NDSInterface_system;
  struct Case {
    int (*pfn)(cNDS_Query*);
    bool NUI_Cache::Options::*pOption;
    uint16_t uEntry;
    bool bUser;
    bool bFrom;
    bool bAfter;
    const char* pszKey;
  };
  const Case cases[] = {
      {&NDSPRIMER_SystemRumble, &NUI_Cache::Options::m_bRumble, 2, true, true, false, "Gui.Common.Off"},
      {&NDSPRIMER_SystemRumble, &NUI_Cache::Options::m_bRumble, 1, true, false, true, "Gui.Common.On"},
      {&NDSPRIMER_SystemRumble, &NUI_Cache::Options::m_bRumble, 2, false, true, true, "Gui.Common.Off"},
      {&NDSPRIMER_SystemRumble, &NUI_Cache::Options::m_bRumble, 3, true, true, true, ""},
      {&NDSPRIMER_SystemPreOrderWeapons, &NUI_Cache::Options::m_bPreOrderWeapons, 2, true, true, false, "Gui.Common.Off"},
      {&NDSPRIMER_SystemPreOrderVehicles, &NUI_Cache::Options::m_bPreOrderVehicles, 1, true, false, true, "Gui.Common.On"},
      {&NDSPRIMER_SystemSubtitles, &NUI_Cache::Options::m_bSubtitles, 2, true, false, true, "Gui.Common.On"},
      {&NDSPRIMER_SystemSubtitles, &NUI_Cache::Options::m_bSubtitles, 1, true, true, false, "Gui.Common.Off"},
  };
  for (const Case& c : cases) {
    Options().*c.pOption = c.bFrom;
    cNDS_Query query;
    query.m_ContextID = XID(kSettingsContextType, c.uEntry);
    if (c.bUser) query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(c.pfn(&query), 1);
    EXPECT_EQ(Options().*c.pOption, c.bAfter) << c.uEntry << " " << c.pszKey;
    EXPECT_STREQ(query.m_TitleToken.c_str(), c.pszKey) << c.uEntry;
  }
  Options().m_bRumble = true;
  cNDS_Query other;
  other.m_ContextID = XID(13002, 2);
  other.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_SystemRumble(&other), 1);
  EXPECT_TRUE(Options().m_bRumble);
  EXPECT_EQ(NDSPRIMER_SystemSubtitles(nullptr), 1);
}

}  // namespace
