#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "UICBSceneTestSupport.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_LegalScreen.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"

namespace UICBSceneConventionTestCases {

// Which handler ran, with which caller.
std::array<int, 10> g_aiCalls{};
cVI2_2DP* g_pLastCaller = nullptr;
template <int N>
int Handler(cVI2_2DP* pCaller) {
  ++g_aiCalls[N];
  g_pLastCaller = pCaller;
  return 1;
}

// Each handled message reaches its own handler once; 0 (the probe), 5, 7, 8
// and anything outside the list reach none; every answer is 1.
TEST(UICBSceneConventionTest, EachMessageReachesOnlyItsHandler) {
  const UICB_SceneSupport::Handlers all{&Handler<1>, &Handler<2>, &Handler<3>,
                                        &Handler<4>, &Handler<6>, &Handler<9>};
  auto* const pCaller = reinterpret_cast<cVI2_2DP*>(0x10);
  for (int iMessage : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
    g_aiCalls.fill(0);
    g_pLastCaller = nullptr;
    EXPECT_EQ(UICB_SceneSupport::Route(all, pCaller, iMessage), 1) << iMessage;
    const bool bHandled = iMessage >= 1 && iMessage <= 9 && iMessage != 5 && iMessage != 7 && iMessage != 8;
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(g_aiCalls[i], bHandled && i == iMessage ? 1 : 0) << iMessage << " " << i;
    EXPECT_EQ(g_pLastCaller, bHandled ? pCaller : nullptr) << iMessage;
  }
  // A file that handles only 1 to 3 answers 1 to the others without work.
  const UICB_SceneSupport::Handlers some{
      .pfnEnter = &Handler<1>, .pfnUpdate = &Handler<2>, .pfnExit = &Handler<3>};
  g_aiCalls.fill(0);
  for (int iMessage : {4, 6, 9}) EXPECT_EQ(UICB_SceneSupport::Route(some, pCaller, iMessage), 1);
  EXPECT_EQ(g_aiCalls, (std::array<int, 10>{}));
}

// Every scene callback survives the start-up probe (null caller, message
// 0) and the messages no file handles. A hand-written file answers 1; one
// the game does not serve yet still answers the generated stub's value,
// which the registry reports at start-up.
TEST(UICBSceneConventionTest, EverySceneCallbackAnswersTheProbe) {
  using namespace UICBInterface_ALL_SCENE;
  const cVI2_CBSceneFn all[] = {
      &UICallback_LoadingScreen,
      &UICallback_MainGame,
      &UICallback_FrontendScreen,
      &UICallback_WaitForGameToQuit,
      &UICallback_CreateNetworkGameDialog,
      &UICallback_Home,
      &UICallback_SplashScreen,
      &UICallback_Leaderboards,
      &UICallback_LoadingRandomLandscape,
      &UICallback_LandscapeGenerator,
      &UICallback_RoundResults,
      &UICallback_OnlineLobby,
      &UICallback_MidGameLobbyCheck,
      &UICallback_Search1v1PlayersDialog,
      &UICallback_SearchFree4AllPlayersDialog,
      &UICallback_SearchQuickMatchPlayersDialog,
      &UICallback_LegalScreen,
      &UICallback_MovieScene,
      &UICallback_LocalLobby,
      &UICallback_GamerDetails,
      &UICallback_PadDiscovery,
      &UICallback_NetworkConnectionDialog,
      &UICallback_NetworkError,
      &UICallback_XboxUnrankedSearchOptions,
      &UICallback_CreditsScreen,
      &UICallback_AutoSaveWarningScreen,
      &UICallback_OnlineMidLobby,
      &UICallback_ControllerRemap,
      &UICallback_VideoSettingsChanged,
      &UICallback_SteamWorkshop,
  };
  static_assert(sizeof(all) / sizeof(all[0]) == kCount);
  const cVI2_CBSceneFn handWritten[] = {&UICallback_LoadingScreen,
                                        &UICallback_MainGame,
                                        &UICallback_WaitForGameToQuit,
                                        &UICallback_RoundResults,
                                        &UICallback_LegalScreen,
                                        &UICallback_FrontendScreen,
                                        &UICallback_CreateNetworkGameDialog,
                                        &UICallback_Home,
                                        &UICallback_SplashScreen,
                                        &UICallback_GamerDetails,
                                        &UICallback_NetworkError,
                                        &UICallback_CreditsScreen,
                                        &UICallback_AutoSaveWarningScreen,
                                        &UICallback_LocalLobby,
                                        &UICallback_PadDiscovery,
                                        &UICallback_VideoSettingsChanged,
                                        &UICallback_LandscapeGenerator,
                                        &UICallback_SteamWorkshop,
                                        &UICallback_MidGameLobbyCheck,
                                        &UICallback_Leaderboards,
                                        &UICallback_NetworkConnectionDialog,
                                        &UICallback_ControllerRemap,
                                        &UICallback_LoadingRandomLandscape,
                                        &UICallback_OnlineLobby,
                                        &UICallback_OnlineMidLobby,
                                        &UICallback_SearchQuickMatchPlayersDialog,
                                        &UICallback_Search1v1PlayersDialog,
                                        &UICallback_SearchFree4AllPlayersDialog,
                                        &UICallback_XboxUnrankedSearchOptions};
  static_assert(sizeof(handWritten) / sizeof(handWritten[0]) == kCount - 1, "every scene but the movie's answers 1");
  for (size_t i = 0; i < kCount; ++i) {
    bool bHandWritten = false;
    for (cVI2_CBSceneFn pfn : handWritten) bHandWritten |= pfn == all[i];
    for (VI2_CB_MESSAGE message : {0, 5, 7, 8}) {
      const int iAnswer = all[i](nullptr, message);
      if (all[i] == &UICallback_MovieScene)
        EXPECT_EQ(iAnswer, 0) << "the movie scene's probe answer";
      else if (bHandWritten)
        EXPECT_EQ(iAnswer, 1) << i << " " << message;
      else
        EXPECT_EQ(iAnswer, cVI2_CBRegistry::VI2CB_UNIMPLEMENTED) << i << " " << message;
    }
  }
}

// A scene file lacking an element still enters: the file's own text is
// reported and the pointer stays null. Entering again after the scene was
// unloaded and reloaded finds the new scene's element, not a stale one.
class UICBSceneReentryTest : public uicbtest::SceneTest {};

TEST_F(UICBSceneReentryTest, AMissingElementIsReportedAndReenteringFindsTheNewOne) {
  using UICBInterface_ALL_SCENE::UICallback_LegalScreen;
  EXPECT_EQ(UICallback_LegalScreen(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_TRUE(m_Asserts.HasExpression(
      "gUICB_LegalScreen_DATA.m_pFadePoly && \"Missing Fade_Poly from LegalScreen Screen\""));
  EXPECT_EQ(gUICB_LegalScreen_DATA.m_pFadePoly, nullptr);
  EXPECT_EQ(gUICB_LegalScreen_DATA.m_pScene, m_pScene.get());
  EXPECT_EQ(UICallback_LegalScreen(Caller(), VI2CB_MSG_UPDATE), 1);  // a null element is not used
  EXPECT_EQ(UICallback_LegalScreen(Caller(), VI2CB_MSG_EXIT), 1);
  // The scene is unloaded and loaded again, this time with the element.
  m_pScene = std::make_unique<cVI2_2DScene>();
  m_pScene->Initialise(0);
  cVI2_2DP* pFade = Item("Fade_Poly");
  m_Asserts.Clear();
  EXPECT_EQ(UICallback_LegalScreen(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_FALSE(m_Asserts.HasExpression("Missing Fade_Poly from LegalScreen Screen"));
  EXPECT_EQ(gUICB_LegalScreen_DATA.m_pFadePoly, pFade);
  EXPECT_EQ(gUICB_LegalScreen_DATA.m_pCaller, Caller());
  EXPECT_EQ(UICallback_LegalScreen(Caller(), VI2CB_MSG_EXIT), 1);
}

}  // namespace UICBSceneConventionTestCases
