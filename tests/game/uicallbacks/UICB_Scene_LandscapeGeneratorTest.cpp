// The landscape generator screen keeps its caller while up, clears the
// toolkit's last input code only while it is the flow's current scene, and
// lets go of everything when it exits.
#include <gtest/gtest.h>

#include "VI2FlowSceneSupport.h"
#include "common/ui/cVI2_2DScene.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_LandscapeGenerator.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using UICBInterface_ALL_SCENE::UICallback_LandscapeGenerator;

class UICBLandscapeGeneratorTest : public vi2test::FlowSceneTest {
 protected:
  QebAssertCapture m_Asserts;
};

TEST_F(UICBLandscapeGeneratorTest, StrayInputIsClearedOnlyWhileTheScreenIsCurrent) {
  EXPECT_EQ(UICallback_LandscapeGenerator(m_pScene->GetRoot(), VI2CB_MSG_ENTER), 1);
  if (m_pScene->GetFlowNode() == nullptr) GTEST_SKIP() << "the flow's scene file was not found";
  EXPECT_EQ(gUICB_LandscapeGenerator_DATA.m_pCaller, m_pScene->GetRoot());
  EXPECT_EQ(gUICB_LandscapeGenerator_DATA.m_pScene, m_pScene);
  ASSERT_NE(gUICB_LandscapeGenerator_DATA.m_pFlowScene, nullptr);
  UICB_SceneSupport::SetLastInputCode(11);
  EXPECT_EQ(UICallback_LandscapeGenerator(m_pScene->GetRoot(), VI2CB_MSG_UPDATE), 1);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  EXPECT_EQ(UICallback_LandscapeGenerator(m_pScene->GetRoot(), VI2CB_MSG_EXIT), 1);
  EXPECT_EQ(gUICB_LandscapeGenerator_DATA.m_pCaller, nullptr);
  EXPECT_EQ(gUICB_LandscapeGenerator_DATA.m_pFlowScene, nullptr);
  // A scene outside the flow leaves the code to the scene that is current.
  cVI2_2DScene loose;
  loose.Initialise(0);
  UICallback_LandscapeGenerator(loose.GetRoot(), VI2CB_MSG_ENTER);
  UICB_SceneSupport::SetLastInputCode(11);
  UICallback_LandscapeGenerator(loose.GetRoot(), VI2CB_MSG_UPDATE);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 11);
  UICallback_LandscapeGenerator(loose.GetRoot(), VI2CB_MSG_EXIT);
  UICB_SceneSupport::SetLastInputCode(0);
  // Without a caller: reported, and nothing kept.
  EXPECT_EQ(UICallback_LandscapeGenerator(nullptr, VI2CB_MSG_ENTER), 1);
  EXPECT_EQ(gUICB_LandscapeGenerator_DATA.m_pCaller, nullptr);
}

}  // namespace
