// The volume bars' fields: a press on a bar's "up" or "down" button steps
// its level by a tenth in single precision, shows the truncated percentage
// in both numbers and puts the level into effect at once; the bounds hold;
// the narration level is the saved one; the speech field plays its sample
// on every press. The audio screen's apply button stores the cache's levels
// in the player's save and saves; its revert button reads them back. The
// options screen's system fields: the slider, the on/off lists and values,
// saving, restoring the defaults, the status texts, the server and build
// line, the welcome and invitation buttons and the graphics apply.
#include "game/uicallbacks/nds_volume.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DButton.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/effects/ParticleMan.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/Platform.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/frontend/TextUtils.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/uicallbacks/nds_system.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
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
  static void FinishSaving() {
    for (int i = 0; i < 1000 && !SaveGameMan::GetInstance()->IsIdle(); ++i)
      SaveGameMan::GetInstance()->LogicalUpdate(1.0f / 60.0f);
    ASSERT_TRUE(SaveGameMan::GetInstance()->IsIdle());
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
  NUI_Cache::GetInstance()->m_EditTeam.SetSpeechBank("ClassicMale");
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

// The on/off lists hold entry 1 then 2 (subtitles 2 then 1); the current
// entry is the option's; a query without a store fills nothing.
TEST_F(NdsVolumeTest, OnOffListsListBothEntriesWithTheOptionsEntryCurrent) {
  using namespace NDSInterface_system;
  struct Case {
    int (*pfn)(cNDS_Query*);
    bool NUI_Cache::Options::*pOption;
    uint16_t uFirst;
  };
  const Case cases[] = {
      {&NDSPRIMER_SystemRumbleList, &NUI_Cache::Options::m_bRumble, 1},
      {&NDSPRIMER_SystemPreOrderWeaponsList, &NUI_Cache::Options::m_bPreOrderWeapons, 1},
      {&NDSPRIMER_SystemPreOrderVehiclesList, &NUI_Cache::Options::m_bPreOrderVehicles, 1},
      {&NDSPRIMER_SystemSubtitlesList, &NUI_Cache::Options::m_bSubtitles, 2},
  };
  for (const Case& c : cases) {
    for (const bool bOn : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "first " << c.uFirst << " on " << bOn);
      Options().*c.pOption = bOn;
      cNDS_Store store;
      cNDS_Query query;
      query.m_pStore = &store;
      ASSERT_EQ(c.pfn(&query), 2);
      cVUZ_Filter* pList = store.GetIDList();
      ASSERT_NE(pList, nullptr);
      ASSERT_EQ(pList->GetCount(), 2);
      EXPECT_EQ(pList->GetAt(0), XID(kSettingsContextType, c.uFirst));
      EXPECT_EQ(pList->GetAt(1), XID(kSettingsContextType, static_cast<uint16_t>(3 - c.uFirst)));
      EXPECT_EQ(store.GetCurrentIndex(), bOn ? 0 : 1);
    }
    cNDS_Query noStore;
    EXPECT_EQ(c.pfn(&noStore), 0);
    EXPECT_EQ(c.pfn(nullptr), 0);
  }
  EXPECT_EQ(NDSPRIMER_SystemStub01E1(nullptr), 0);
}

// The save-settings field saves once at its first read, even without the
// user's action; later reads save nothing, each press saves. A busy save
// manager answers 0 and the next read saves.
// The save-settings field saves at each press and never unasked: its
// first read (the scene's prime) saves nothing; a press while a save still
// runs is refused and saved at a later read, once the save is done.
TEST_F(NdsVolumeTest, SaveSettingsSavesAtEachPressAndAPressRefusedWhileBusyLater) {
  using namespace NDSInterface_system;
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  ResetSettingsSaved();
  Options().m_MusicVolume = 0.3f;
  const uint32_t uSaves = pSaves->GetSaveCount();
  cNDS_Query read;
  EXPECT_EQ(NDSPRIMER_SystemSaveSettings(&read), 1);
  EXPECT_EQ(NDSPRIMER_SystemSaveSettings(&read), 1);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 1.0f);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves);
  QebAssertCapture capture;  // no render manager under test
  EXPECT_EQ(Press(&NDSPRIMER_SystemSaveSettings, "BTN_Save"), 1);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 0.3f);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 1);
  // The save still runs: a press is refused, and reads wait for it.
  Options().m_MusicVolume = 0.6f;
  ASSERT_FALSE(pSaves->IsIdle());
  EXPECT_EQ(Press(&NDSPRIMER_SystemSaveSettings, "BTN_Save"), 0);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 0.3f);
  EXPECT_EQ(NDSPRIMER_SystemSaveSettings(&read), 0);
  FinishSaving();
  EXPECT_EQ(NDSPRIMER_SystemSaveSettings(&read), 1);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 0.6f);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 2);
  // Saved once: the next reads save nothing more.
  FinishSaving();
  Options().m_MusicVolume = 0.8f;
  EXPECT_EQ(NDSPRIMER_SystemSaveSettings(&read), 1);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 0.6f);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 2);
  EXPECT_EQ(Press(&NDSPRIMER_SystemSaveSettings, "BTN_Save"), 1);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 0.8f);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 3);
  EXPECT_EQ(NDSPRIMER_SystemSaveSettings(nullptr), 0);
  ResetSettingsSaved();
}

// Restore defaults puts the saved options back to the template's values,
// the graphics options to theirs, and saves; without an active primary
// user it is reported and nothing changes.
TEST_F(NdsVolumeTest, RestoreDefaultsResetsTheSavedAndTheGraphicsOptions) {
  using namespace NDSInterface_system;
  const float fMusic = SaveGameHelper::GetMusicVolume(kGamer);
  const uint32_t uCamera = SaveGameHelper::GetPadCameraSensitivity(kGamer);
  SaveGameHelper::SetMusicVolume(kGamer, 0.2f);
  SaveGameHelper::SetPadCameraSensitivity(kGamer, 9);
  SaveGameHelper::SetRumbleOnOff(kGamer, false);
  Options().m_MusicVolume = 0.2f;
  Options().m_bFullScreen = false;
  Options().m_ParticleDetail = 0;
  Options().m_AntiAliasingMode = 0;
  Options().m_WaterDetail = 0;
  const uint32_t uSaves = SaveGameMan::GetInstance()->GetSaveCount();
  {
    QebAssertCapture capture;
    EXPECT_EQ(Press(&NDSPRIMER_SystemRestoreDefaults, "BTN_Defaults"), 1);
  }
  EXPECT_EQ(SaveGameHelper::GetMusicVolume(kGamer), fMusic);
  EXPECT_EQ(SaveGameHelper::GetPadCameraSensitivity(kGamer), uCamera);
  bool bRumble = false;
  EXPECT_GE(SaveGameHelper::GetRumbleOnOff(kGamer, bRumble), 0);
  EXPECT_TRUE(bRumble);
  EXPECT_EQ(Options().m_MusicVolume, fMusic);
  EXPECT_EQ(Options().m_PadCameraSensitivity, uCamera);
  EXPECT_TRUE(Options().m_bFullScreen);
  EXPECT_EQ(Options().m_ParticleDetail, 1u);
  EXPECT_EQ(Options().m_AntiAliasingMode, 1u);
  EXPECT_EQ(Options().m_WaterDetail, 1u);
  EXPECT_EQ(SaveGameMan::GetInstance()->GetSaveCount(), uSaves + 1);

  UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
  Options().m_ParticleDetail = 0;
  QebAssertCapture capture;
  EXPECT_EQ(Press(&NDSPRIMER_SystemRestoreDefaults, "BTN_Defaults"), 1);
  EXPECT_TRUE(capture.HasExpression("userToken.IsValid()"));
  EXPECT_EQ(Options().m_ParticleDetail, 0u);
  EXPECT_EQ(SaveGameMan::GetInstance()->GetSaveCount(), uSaves + 1);
}

TEST_F(NdsVolumeTest, TheServerLineShowsTheLowerCasedHostAndTheBuild) {
  using namespace NDSInterface_system;
  struct Case {
    const char* pszAddress;
    const char* pszText;
  };
  const Case cases[] = {
      {"HTTPS://Api.Zarns.Example/v2/Login", "api.zarns.example    Build 77"},
      {"http://Host:8080/", "host:8080    Build 77"},
      {"plain.example", "plain.example    Build 77"},
      {"/lead/slash", "/lead    Build 77"},
      {"", "    Build 77"},
  };
  for (const Case& c : cases) EXPECT_EQ(ServerAndBuildText(c.pszAddress, 77), c.pszText) << c.pszAddress;

  cNDS_Query none;
  EXPECT_EQ(NDSPRIMER_SystemServerAndBuild(&none), 1);
  EXPECT_STREQ(none.m_DisplayText.c_str(), " ");
  QebPtr<NetServer> pServer = new NetServer;
  pServer->SetServerAddress("https://Web.Zarns.Example/api");
  cNDS_Query query;
  EXPECT_EQ(NDSPRIMER_SystemServerAndBuild(&query), 1);
  EXPECT_EQ(std::string(query.m_DisplayText.c_str()), ServerAndBuildText("web.zarns.example", GetBuildNumber()));
  EXPECT_TRUE(query.m_bDisplayTextLiteral);
}

// The status fields: each code's key, a code without one the marker text,
// no error nothing. The online status falls through the profile's, the
// service's and the leaderboards' two statuses.
TEST_F(NdsVolumeTest, StatusFieldsShowTheKeyOfTheirCode) {
  using namespace NDSInterface_system;
  QebPtr<ProfileMan> pProfiles = new ProfileMan;
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  struct Case {
    int32_t iCode;
    const char* pszProfileKey;
    const char* pszBoardKey;
  };
  const Case cases[] = {
      {0, "", ""},
      {-3, "Gui.PlayerProfile.Offline", "Gui.Leaderboard.Offline"},
      {-4, "Gui.PlayerProfile.NoPermission", "Gui.Leaderboard.NoPermission"},
      {-10, "Gui.PlayerProfile.SignedOut", "Gui.Leaderboard.SignedOut"},
      {-11, "Gui.PlayerProfile.NoAccount", "Gui.Leaderboard.NoOnlineAccount"},
      {-12, "Gui.Leaderboard.Patch", "Gui.Leaderboard.Patch"},
      {-13, "Gui.PlayerProfile.NotOnServer", nullptr},
      {-14, "Gui.PlayerProfile.URLUnreachable", nullptr},
      {-99, nullptr, nullptr},
  };
  auto check = [](int (*pfn)(cNDS_Query*), const char* pszKey) {
    cNDS_Query query;
    EXPECT_EQ(pfn(&query), 1);
    EXPECT_EQ(query.m_Value, 0);
    if (pszKey == nullptr) {
      EXPECT_STREQ(query.m_DisplayText.c_str(), " ** Missing error code ** ");
    } else {
      EXPECT_STREQ(query.m_TitleToken.c_str(), pszKey);
      EXPECT_STREQ(query.m_DisplayText.c_str(), *pszKey == 0 ? " " : "");
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iCode);
    pProfiles->SetStatus(c.iCode);
    check(&NDSPRIMER_SystemProfileStatus, c.pszProfileKey);
    check(&NDSPRIMER_SystemOnlineStatus, c.pszProfileKey);
    pProfiles->SetStatus(0);
    pBoards->SetStatus(c.iCode, 0);
    check(&NDSPRIMER_SystemLeaderboardStatus, c.pszBoardKey);
    check(&NDSPRIMER_SystemOnlineStatus, c.pszProfileKey);
    pBoards->SetStatus(0, c.iCode);
    check(&NDSPRIMER_SystemOnlineStatus, c.pszProfileKey);
    pBoards->SetStatus(0, 0);
  }
  // The current profile's status comes first.
  auto pProfile = std::make_unique<PlayerProfile>(kGamer, kGamer);
  pProfile->SetStatus(-10);
  pProfiles->SetCurrentProfile(std::move(pProfile));
  pProfiles->SetStatus(-3);
  check(&NDSPRIMER_SystemProfileStatus, "Gui.PlayerProfile.SignedOut");
  check(&NDSPRIMER_SystemOnlineStatus, "Gui.PlayerProfile.SignedOut");
  pProfiles->GetCurrentProfile()->SetStatus(0);
  check(&NDSPRIMER_SystemProfileStatus, "");
  check(&NDSPRIMER_SystemOnlineStatus, "Gui.PlayerProfile.Offline");
  pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(1, 18446744073709551615ull));
  cNDS_Query id;
  EXPECT_EQ(NDSPRIMER_SystemProfileId(&id), 1);
  EXPECT_STREQ(id.m_DisplayText.c_str(), "18446744073709551615");
  pProfiles = nullptr;
  cNDS_Query noService;
  EXPECT_EQ(NDSPRIMER_SystemProfileStatus(&noService), 1);
  EXPECT_EQ(NDSPRIMER_SystemProfileId(&noService), 1);
  EXPECT_STREQ(noService.m_DisplayText.c_str(), " ");
}

PlayerProfile* g_pContextProfile = nullptr;
void* ContextProfile(const XID*) { return g_pContextProfile; }

// A profile of a context shows its status when it is available, and -13
// and -14 also when it is not; any other unavailable one shows nothing.
TEST_F(NdsVolumeTest, AContextProfileShowsNotOnServerEvenWhenUnavailable) {
  using namespace NDSInterface_system;
  XID_TypeIDSystem* pTypes = XID_TypeIDSystem::GetInstance();
  ASSERT_NE(pTypes, nullptr);
  pTypes->SetSecondaryResolver(kProfileContextType, &ContextProfile);
  PlayerProfile profile(kGamer, kGamer);
  g_pContextProfile = &profile;
  struct Case {
    bool bAvailable;
    int32_t iStatus;
    int iAnswer;
    const char* pszKey;
  };
  const Case cases[] = {{false, -13, 1, "Gui.PlayerProfile.NotOnServer"},
                        {false, -14, 1, "Gui.PlayerProfile.URLUnreachable"},
                        {false, -3, 0, ""},
                        {true, -3, 1, "Gui.PlayerProfile.Offline"},
                        {true, 0, 1, ""}};
  for (const Case& c : cases) {
    profile.SetAvailable(c.bAvailable);
    profile.SetStatus(c.iStatus);
    cNDS_Query query;
    query.m_ContextID = XID(kProfileContextType, 1);
    EXPECT_EQ(NDSPRIMER_SystemProfileContextStatus(&query), c.iAnswer) << c.iStatus;
    EXPECT_STREQ(query.m_TitleToken.c_str(), c.pszKey) << c.iStatus;
  }
  cNDS_Query noIndex;
  noIndex.m_ContextID = XID(kProfileContextType, 0);
  EXPECT_EQ(NDSPRIMER_SystemProfileContextStatus(&noIndex), 0);
  pTypes->SetSecondaryResolver(kProfileContextType, nullptr);
  g_pContextProfile = nullptr;
}

TEST_F(NdsVolumeTest, ProfileStatisticsShowTheirValueOrADashForATooYoungGamer) {
  using namespace NDSInterface_system;
  cNDS_Query none;
  EXPECT_EQ(NDSPRIMER_SystemProfileStatA(&none), 0);
  EXPECT_STREQ(none.m_DisplayText.c_str(), " ");
  QebPtr<ProfileMan> pProfiles = new ProfileMan;
  pProfiles->SetStatistics(12, 3400);
  cNDS_Query inactive;
  EXPECT_EQ(NDSPRIMER_SystemProfileStatB(&inactive), 0);
  pProfiles->SetActiveWord(1);
  cNDS_Query a, b;
  EXPECT_EQ(NDSPRIMER_SystemProfileStatA(&a), 1);
  EXPECT_EQ(NDSPRIMER_SystemProfileStatB(&b), 1);
  EXPECT_EQ(a.m_Value, 12);
  EXPECT_STREQ(a.m_DisplayText.c_str(), "12");
  EXPECT_STREQ(b.m_DisplayText.c_str(), "3400");
  QebPlatform::Gamer young = QebPlatform::Gamer::CreateLocal(kGamer + 1);
  young.InsertBan(QebPlatform::kBanType_TooYoung);
  UserMan::GetInstance()->SetPeep(1, true, Sibling(young, 1));
  cNDS_Query dash;
  EXPECT_EQ(NDSPRIMER_SystemProfileStatA(&dash), 1);
  EXPECT_STREQ(dash.m_DisplayText.c_str(), "-");
  EXPECT_EQ(dash.m_Value, -1);
  EXPECT_EQ(dash.m_Value2, -1);
}

// The welcome buttons mark the dialog seen and ask the home scene to save;
// the first also opens the customisation tab.
TEST_F(NdsVolumeTest, WelcomeButtonsMarkTheDialogSeenAndRequestASave) {
  using namespace NDSInterface_system;
  EXPECT_FALSE(SaveGameHelper::GetSeenWelcomeDialog(kGamer));
  for (const bool bTab : {false, true}) {
    gUICB_bSaveRequested = gUICB_bOpenCustomisation = false;
    cNDS_Query read;
    EXPECT_EQ((bTab ? &NDSPRIMER_SystemWelcomeSeenAndTab : &NDSPRIMER_SystemWelcomeSeen)(&read), 1);
    EXPECT_FALSE(gUICB_bSaveRequested);
    EXPECT_EQ(Press(bTab ? &NDSPRIMER_SystemWelcomeSeenAndTab : &NDSPRIMER_SystemWelcomeSeen, "BTN_OK"), 1);
    EXPECT_TRUE(SaveGameHelper::GetSeenWelcomeDialog(kGamer));
    EXPECT_TRUE(gUICB_bSaveRequested);
    EXPECT_EQ(gUICB_bOpenCustomisation, bTab);
  }
  gUICB_bSaveRequested = gUICB_bOpenCustomisation = false;
}

TEST_F(NdsVolumeTest, InvitationButtonsLowerTheDialogAndFollowOrDeclineTheInvitation) {
  using namespace NDSInterface_system;
  for (const bool bAccept : {true, false}) {
    NUI_Cache::GetInstance()->m_bInviteDialogShown = true;
    EXPECT_EQ(Press(bAccept ? &NDSPRIMER_SystemInviteAccept : &NDSPRIMER_SystemInviteDecline, "BTN"), 1);
    EXPECT_FALSE(NUI_Cache::GetInstance()->m_bInviteDialogShown);
    EXPECT_EQ(Platform::GetInviteState(),
              bAccept ? Platform::UIINVITE_PROCEEDFLAG_LEAVE_SESSION : Platform::UIINVITE_PROCEEDFLAG_CANCEL);
  }
}

TEST_F(NdsVolumeTest, TheHelpTextIsTheLegendOfTheScenesHelpMenu) {
  using namespace NDSInterface_system;
  cVI2_2DScene scene;
  cVI2_2DMenu menu;
  cVI2_2DButton button;
  button.SetOwnerScene(&scene);
  cNDS_Query query;
  query.m_pItem = &button;
  EXPECT_EQ(NDSPRIMER_SystemHelpText(&query), 1);
  EXPECT_STREQ(query.m_TitleToken.c_str(), "");
  menu.m_legendText = "Gui.Help.Options";
  scene.ReportLegend(2, &menu);
  EXPECT_EQ(NDSPRIMER_SystemHelpText(&query), 1);
  EXPECT_STREQ(query.m_TitleToken.c_str(), "Gui.Help.Options");
  EXPECT_STREQ(query.m_DisplayText.c_str(), " ");
}

// The graphics apply: particle detail 0 reduces the particles to 0.3; a
// full-screen choice is reported without a render manager and the rest
// still runs.
TEST_F(NdsVolumeTest, TheGraphicsApplySetsTheParticleDetail) {
  using namespace NDSInterface_system;
  QebPtr<ParticleMan> pParticles = new ParticleMan;
  for (const uint32_t uDetail : {0u, 1u}) {
    Options().m_ParticleDetail = uDetail;
    QebAssertCapture capture;
    ApplyGraphicsSettings();
    EXPECT_TRUE(capture.HasExpression("NULL != pRenderManager"));
    EXPECT_FLOAT_EQ(pParticles->GetRateModifier(), uDetail == 0 ? 0.3f : 1.0f);
  }
}

}  // namespace
