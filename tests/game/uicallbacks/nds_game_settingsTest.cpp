// The options screens' game settings: each switch's list offers its two
// entries in its order with the option's entry current, and its choice
// stores (entry is 2) on the user's action and shows its key; the display
// mode list leaves out modes of under 17 bits or smaller than 1024 wide and
// 768 high, and choosing the current mode or full-screen state changes
// nothing; the language buttons act only on the user's action and keep the
// current language when its file cannot be used.
#include "game/uicallbacks/nds_game_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/cVI2_2DEventSys.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DButton.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GameOptions.h"
#include "game/frontend/NUI_Cache.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiTextLibImpl.h"
#include "game/uicallbacks/nds_system.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace NDSInterface_game_settings;
using NDSInterface_system::kSettingsContextType;
using Options = NUI_Cache::Options;

class NdsGameSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { NUI_Cache::Create(); }
  void TearDown() override {
    SetDisplayModeSource(nullptr, nullptr);
    NUI_Cache::Destroy();
  }
  static Options& Opts() { return NUI_Cache::GetInstance()->GetOptions(); }
  // Previous display settings of width 7 in the cache: a display the code
  // keeps in their place shows.
  static void KeepMarkedPrevious() {
    XDisplaySettings previous;
    previous.iWidth = 7;
    NUI_Cache::GetInstance()->KeepPreviousDisplaySettings(previous);
  }
  // A display switch watched: the marked previous settings, and the
  // button's "ON USER 1" event (9), whose start leads to the confirmation.
  // Null when the button cannot have it.
  static cVI2_2DEventSys* WatchSwitch(cVI2_2DButton& button) {
    KeepMarkedPrevious();
    cVI2_2DEventSys* pEvents = button.GetOrCreateEventSystem();
    return pEvents != nullptr && pEvents->GetOrCreateEvent(9) != nullptr ? pEvents : nullptr;
  }
  // The list's entries (as settings indices) and its current position.
  static std::vector<int> List(int (*pfn)(cNDS_Query*), int32_t* piCurrent, int* piAnswer = nullptr) {
    cNDS_Store store;
    store.SetCurrentIndex(-1);
    cNDS_Query query;
    query.m_pStore = &store;
    const int iAnswer = pfn(&query);
    if (piAnswer != nullptr) *piAnswer = iAnswer;
    std::vector<int> entries;
    if (cVUZ_Filter* pList = store.GetIDList())
      for (int32_t i = 0; i < pList->GetCount(); ++i) {
        EXPECT_EQ(pList->GetAt(i).GetType(), kSettingsContextType);
        entries.push_back(pList->GetAt(i).GetIndex());
      }
    *piCurrent = store.GetCurrentIndex();
    return entries;
  }
  static std::string Choose(int (*pfn)(cNDS_Query*), uint16_t uIndex, bool bUser, cVI2_2DP* pItem = nullptr) {
    cNDS_Query query;
    query.m_ContextID = XID(kSettingsContextType, uIndex);
    query.m_pItem = pItem;
    if (bUser) query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(pfn(&query), 1);
    EXPECT_EQ(query.m_ResultID, query.m_ContextID);
    return query.m_TitleToken.c_str();
  }
};

// Every switch: its list order, the entry its option selects, and what its
// choice stores and shows.
TEST_F(NdsGameSettingsTest, EachSwitchListsItsEntriesAndItsChoiceStoresEntryTwo) {
  struct Case {
    const char* pszName;
    int (*pfnList)(cNDS_Query*);
    int (*pfnChoice)(cNDS_Query*);
    bool Options::*pFlag;
    uint32_t Options::*pNumber;
    std::vector<int> order;
    const char* pszOnKey;
    const char* pszOffKey;
  };
  const Case cases[] = {
      {"grenade", &NDSPRIMER_RewardGrenadeChoices, &NDSPRIMER_RewardGrenadeChoice, &Options::m_bRewardGrenade, nullptr,
       {2, 1}, "Gui.Common.On", "Gui.Common.Off"},
      {"bazooka", &NDSPRIMER_RewardBazookaChoices, &NDSPRIMER_RewardBazookaChoice, &Options::m_bRewardBazooka, nullptr,
       {2, 1}, "Gui.Common.On", "Gui.Common.Off"},
      {"water", &NDSPRIMER_WaterQualityChoices, &NDSPRIMER_WaterQualityChoice, nullptr, &Options::m_WaterDetail,
       {1, 2}, "Gui.VideoSettings.Normal", "Gui.VideoSettings.Simple"},
      {"particles", &NDSPRIMER_ParticlesChoices, &NDSPRIMER_ParticlesChoice, nullptr, &Options::m_ParticleDetail,
       {1, 2}, "Gui.VideoSettings.Normal", "Gui.VideoSettings.Reduced"},
      {"sky", &NDSPRIMER_SkyDetailChoices, &NDSPRIMER_SkyDetailChoice, nullptr, &Options::m_SkyAndWindDetail, {1, 2},
       "Gui.VideoSettings.Normal", "Gui.VideoSettings.Simple"},
      {"anti-aliasing", &NDSPRIMER_AntiAliasingChoices, &NDSPRIMER_AntiAliasingChoice, nullptr,
       &Options::m_AntiAliasingMode, {1, 2}, "Gui.Common.On", "Gui.Common.Off"},
      {"bloom", &NDSPRIMER_BloomChoices, &NDSPRIMER_BloomChoice, &Options::m_bBloom, nullptr, {1, 2}, "Gui.Common.On",
       "Gui.Common.Off"},
      {"v-sync", &NDSPRIMER_VSyncChoices, &NDSPRIMER_VSyncChoice, &Options::m_bVSync, nullptr, {1, 2}, "Gui.Common.On",
       "Gui.Common.Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    auto set = [&](bool bOn) {
      if (c.pFlag != nullptr)
        Opts().*c.pFlag = bOn;
      else
        Opts().*c.pNumber = bOn ? 1 : 0;
    };
    auto get = [&]() { return c.pFlag != nullptr ? Opts().*c.pFlag : Opts().*c.pNumber == 1; };
    for (const bool bOn : {true, false}) {
      set(bOn);
      int32_t iCurrent = -1;
      int iAnswer = 0;
      EXPECT_EQ(List(c.pfnList, &iCurrent, &iAnswer), c.order);
      EXPECT_EQ(iAnswer, 1);
      // The "on" entry is index 2.
      EXPECT_EQ(c.order[static_cast<size_t>(iCurrent)], bOn ? 2 : 1) << bOn;
    }
    // A read shows the key and stores nothing; the user's action stores.
    set(true);
    EXPECT_EQ(Choose(c.pfnChoice, 1, false), c.pszOffKey);
    EXPECT_TRUE(get());
    EXPECT_EQ(Choose(c.pfnChoice, 1, true), c.pszOffKey);
    EXPECT_FALSE(get());
    EXPECT_EQ(Choose(c.pfnChoice, 2, true), c.pszOnKey);
    EXPECT_TRUE(get());
    // Another context, or index 0: nothing shown or stored.
    cNDS_Query other;
    other.m_ContextID = XID(13002, 1);
    other.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(c.pfnChoice(&other), 1);
    EXPECT_EQ(Choose(c.pfnChoice, 0, true), "");
    EXPECT_TRUE(get());
    cNDS_Query noStore;
    EXPECT_EQ(c.pfnList(&noStore), 0);
  }
  // The texture filter shows its keys, stores nothing and selects nothing.
  int32_t iCurrent = 0;
  EXPECT_EQ(List(&NDSPRIMER_TextureFilterChoices, &iCurrent), (std::vector<int>{1, 2}));
  EXPECT_EQ(iCurrent, -1);
  EXPECT_EQ(Choose(&NDSPRIMER_TextureFilterChoice, 2, true), "Gui.VideoSettings.Filtered");
  EXPECT_EQ(Choose(&NDSPRIMER_TextureFilterChoice, 1, true), "Gui.VideoSettings.NotFiltered");
}

TEST_F(NdsGameSettingsTest, TheDisplayModeListLeavesOutSmallAndShallowModesAndSelectsTheCurrent) {
  const std::vector<DisplayMode> modes = {
      {800, 600, 32, 60}, {1024, 768, 16, 60}, {1024, 600, 32, 60}, {800, 768, 32, 60},
      {1280, 720, 32, 60}, {1280, 720, 32, 75}, {640, 480, 8, 60},
  };
  XDisplaySettings current;
  current.iWidth = 1280;
  current.iHeight = 720;
  current.uPixelValueB = 32;
  current.uRefreshA = 75;
  SetDisplayModeSource(&modes, &current);
  int32_t iCurrent = -1;
  int iAnswer = 0;
  EXPECT_EQ(List(&NDSPRIMER_DisplayModeList, &iCurrent, &iAnswer), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(iAnswer, 1);
  EXPECT_EQ(iCurrent, 3);
  // Each entry names its mode; past the list shows nothing.
  cNDS_Query query;
  query.m_ContextID = XID(kSettingsContextType, 3);
  EXPECT_EQ(NDSPRIMER_DisplayModeChoice(&query), 1);
  EXPECT_STREQ(query.m_DisplayText.c_str(), "1024x600 60Hz");
  cNDS_Query past;
  past.m_ContextID = XID(kSettingsContextType, 8);
  EXPECT_EQ(NDSPRIMER_DisplayModeChoice(&past), 1);
  EXPECT_STREQ(past.m_DisplayText.c_str(), " ");
  // Only shallow or small modes: nothing listed.
  const std::vector<DisplayMode> small = {{800, 600, 32, 60}, {1920, 1080, 16, 60}};
  SetDisplayModeSource(&small, &current);
  EXPECT_TRUE(List(&NDSPRIMER_DisplayModeList, &iCurrent, &iAnswer).empty());
  EXPECT_EQ(iAnswer, 0);
}

// Choosing the mode or the full-screen state already in use changes
// nothing and starts no event; another choice without the application is
// reported and changes nothing either.
TEST_F(NdsGameSettingsTest, ChoosingTheCurrentModeOrFullScreenStateChangesNothing) {
  const std::vector<DisplayMode> modes = {{1280, 720, 32, 60}, {1920, 1080, 32, 60}};
  XDisplaySettings current;
  current.iWidth = 1280;
  current.iHeight = 720;
  current.uPixelValueB = 32;
  current.uRefreshA = 60;
  current.bFullscreen = 1;
  SetDisplayModeSource(&modes, &current);
  cVI2_2DButton button;
  cVI2_2DEventSys* pEvents = WatchSwitch(button);
  ASSERT_NE(pEvents, nullptr);
  QebAssertCapture capture;
  EXPECT_EQ(Choose(&NDSPRIMER_FullScreenChoice, 2, true, &button), "FE.VideoSettings.Fullscreen");
  cNDS_Query same;
  same.m_ContextID = XID(kSettingsContextType, 1);
  same.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  same.m_pItem = &button;
  EXPECT_EQ(NDSPRIMER_DisplayModeChoice(&same), 1);
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_EQ(NUI_Cache::GetInstance()->GetPreviousDisplaySettings().iWidth, 7);
  EXPECT_FALSE(pEvents->HandlerGet(9)->IsActive());
  // A different choice needs the application: reported, nothing kept.
  EXPECT_EQ(Choose(&NDSPRIMER_FullScreenChoice, 1, true, &button), "FE.VideoSettings.Windowed");
  EXPECT_TRUE(capture.HasExpression("pGameApp != NULL"));
  EXPECT_EQ(NUI_Cache::GetInstance()->GetPreviousDisplaySettings().iWidth, 7);
  EXPECT_FALSE(pEvents->HandlerGet(9)->IsActive());
  // The full-screen list selects the running state.
  int32_t iCurrent = -1;
  EXPECT_EQ(List(&NDSPRIMER_FullScreenChoices, &iCurrent), (std::vector<int>{1, 2}));
  EXPECT_EQ(iCurrent, 1);
}

// A switch to full screen that another field makes (restore defaults): a
// windowed display keeps its settings in the cache and the item starts its
// "ON USER 1" event, which leads to the confirmation; a display already in
// that state, or none, keeps nothing and starts nothing.
TEST_F(NdsGameSettingsTest, AFullScreenSwitchOfAWindowKeepsItsSettingsAndStartsTheEvent) {
  const std::vector<DisplayMode> modes = {{1280, 1024, 32, 60}};
  XDisplaySettings current;
  current.iWidth = 800;
  current.iHeight = 600;
  current.bFullscreen = 1;
  SetDisplayModeSource(&modes, &current);
  cVI2_2DButton button;
  cVI2_2DEventSys* pEvents = WatchSwitch(button);
  ASSERT_NE(pEvents, nullptr);
  cNDS_Query query;
  query.m_pItem = &button;
  EXPECT_FALSE(NoteFullScreenSwitch(&query, true));
  EXPECT_EQ(NUI_Cache::GetInstance()->GetPreviousDisplaySettings().iWidth, 7);
  EXPECT_FALSE(pEvents->HandlerGet(9)->IsActive());

  current.bFullscreen = 0;
  EXPECT_TRUE(NoteFullScreenSwitch(&query, true));
  EXPECT_EQ(NUI_Cache::GetInstance()->GetPreviousDisplaySettings().iWidth, 800);
  EXPECT_EQ(NUI_Cache::GetInstance()->GetPreviousDisplaySettings().bFullscreen, 0);
  EXPECT_TRUE(pEvents->HandlerGet(9)->IsActive());

  // No display: nothing to switch, nothing kept, no report.
  SetDisplayModeSource(nullptr, nullptr);
  KeepMarkedPrevious();
  QebAssertCapture capture;
  EXPECT_FALSE(NoteFullScreenSwitch(nullptr, true));
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_EQ(NUI_Cache::GetInstance()->GetPreviousDisplaySettings().iWidth, 7);
}

// The language buttons act on the user's action only; a language whose
// file cannot be read is reported and the texts and the saved choice stay.
TEST_F(NdsGameSettingsTest, ALanguageWithoutItsFileKeepsTheCurrentLanguage) {
  if (!Gui::TextLibImpl::IsInited()) Gui::TextLibImpl::TextLibImplInit();
  std::vector<uint8_t> bytes;
  std::string strError;
  ASSERT_TRUE(Gui::WriteTextFile({{"Greeting", "Hello"}}, false, bytes, strError)) << strError;
  ASSERT_TRUE(Gui::TextLibImpl::SetLanguageImage(0, bytes.data(), static_cast<uint32_t>(bytes.size()), "Eng"));
  GameOptions::SetInt("GameLanguage", 0);
  int32_t iBefore = -1;
  const HRESULT hrBefore = GameOptions::GetInt("GameLanguage", iBefore);
  cNDS_Query read;
  EXPECT_EQ(NDSPRIMER_SelectLanguageGerman(&read), 1);
  EXPECT_EQ(NDSPRIMER_SelectLanguageGerman(nullptr), 1);
  QebAssertCapture capture;
  cNDS_Query press;
  press.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_SelectLanguageGerman(&press), 1);
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("Greeting"), "Hello");
  EXPECT_EQ(Gui::TextLibImpl::GetLanguage(), 0);
  int32_t iAfter = -1;
  EXPECT_EQ(GameOptions::GetInt("GameLanguage", iAfter), hrBefore);
  EXPECT_EQ(iAfter, iBefore);
}

}  // namespace
