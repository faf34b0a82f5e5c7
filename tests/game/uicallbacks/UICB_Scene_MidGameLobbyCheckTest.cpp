// The mid-game lobby check on a standalone scene: every update hands the
// flow's context to "MNU_Quit" and starts its "ON USER 3" again; a menu
// without the event is reported and nothing starts; a missing menu is
// reported on enter and the updates go on; the exit forgets the elements.
#include <gtest/gtest.h>

#include "UICBSceneTestSupport.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_MidGameLobbyCheck.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using UICBInterface_ALL_SCENE::UICallback_MidGameLobbyCheck;

class UICBMidGameLobbyCheckTest : public uicbtest::SceneTest {};

TEST_F(UICBMidGameLobbyCheckTest, EveryUpdateHandsTheContextOnAndStartsTheQuitMenusEventAgain) {
  cVI2_2DP* pQuit = Item("MNU_Quit", nullptr, VI2UI_TYPE_MENU);
  cVI2_2DEvent* pEvent = Event(pQuit, UICB_SceneSupport::kEvent_User3);
  ASSERT_EQ(UICallback_MidGameLobbyCheck(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_EQ(gUICB_MidGameLobbyCheck_DATA.m_pQuit, pQuit);
  cVI2_RFlowScene flowScene;
  flowScene.m_CameFrom = XID(13004, 3);
  gUICB_MidGameLobbyCheck_DATA.m_pFlowScene = &flowScene;
  for (int i = 0; i < 3; ++i) {
    pEvent->SetActive(false);
    EXPECT_EQ(UICallback_MidGameLobbyCheck(Caller(), VI2CB_MSG_UPDATE), 1);
    EXPECT_TRUE(pEvent->IsActive()) << i;
    EXPECT_EQ(pQuit->GetUserData(), XID(13004, 3));
  }
  // The probe and the messages no handler takes touch nothing.
  pEvent->SetActive(false);
  for (VI2_CB_MESSAGE message : {0, 5, 7}) EXPECT_EQ(UICallback_MidGameLobbyCheck(nullptr, message), 1);
  EXPECT_FALSE(pEvent->IsActive());
  EXPECT_EQ(UICallback_MidGameLobbyCheck(Caller(), VI2CB_MSG_EXIT), 1);
  EXPECT_EQ(gUICB_MidGameLobbyCheck_DATA.m_pQuit, nullptr);
  EXPECT_EQ(gUICB_MidGameLobbyCheck_DATA.m_pFlowScene, nullptr);
}

TEST_F(UICBMidGameLobbyCheckTest, AMissingMenuOrEventIsReportedAndNothingStarts) {
  {
    QebAssertCapture asserts;
    ASSERT_EQ(UICallback_MidGameLobbyCheck(Caller(), VI2CB_MSG_ENTER), 1);
    EXPECT_TRUE(
        asserts.HasExpression("gUICB_MidGameLobbyCheck_DATA.m_pQuit && \"Missing MNU_Quit from MidGameLobbyCheck Screen\""));
    EXPECT_EQ(UICallback_MidGameLobbyCheck(Caller(), VI2CB_MSG_UPDATE), 1);
  }
  UICallback_MidGameLobbyCheck(Caller(), VI2CB_MSG_EXIT);
  Item("MNU_Quit", nullptr, VI2UI_TYPE_MENU);
  ASSERT_EQ(UICallback_MidGameLobbyCheck(Caller(), VI2CB_MSG_ENTER), 1);
  QebAssertCapture asserts;
  EXPECT_EQ(UICallback_MidGameLobbyCheck(Caller(), VI2CB_MSG_UPDATE), 1);
  EXPECT_TRUE(asserts.HasExpression("pQuitEvent != NULL"));
  UICallback_MidGameLobbyCheck(Caller(), VI2CB_MSG_EXIT);
}

}  // namespace
