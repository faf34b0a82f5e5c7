#include <gtest/gtest.h>

#include "game/render/ShadowMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/TestSceneScript.h"

TEST(ShadowManTest, LocatingTheLightTakesTheLayersCamerasAndNeverUpdatesAgain) {
  auto* pRenderManager = static_cast<XOpenGLRenderManager*>(
      static_cast<IXRenderManager*>(XOpenGLRenderManager::c_class.CreateInstance()));
  ASSERT_NE(pRenderManager, nullptr);
  ASSERT_NE(test_support::InstallProgramSceneScript(pRenderManager), nullptr);
  QebPtr<XCamera> pFirst = new XCamera;
  QebPtr<XCamera> pSecond = new XCamera;
  pRenderManager->SetLayerCamera("FWDP_Transparent:WS_RenderGeometry_GameMID", pFirst.Get());
  pRenderManager->SetLayerCamera("BackgroundPass:WS_Background", pSecond.Get());

  QebPtr<ShadowMan> pShadows = new ShadowMan;
  EXPECT_EQ(ShadowMan::GetInstance(), pShadows.Get());
  {
    QebAssertCapture asserts;  // one instance only
    QebPtr<ShadowMan> pSecondInstance = new ShadowMan;
    EXPECT_TRUE(asserts.HasExpression("c_pTheInstance == NULL"));
  }
  pShadows->LocateLight("FWDP_Transparent:WS_RenderGeometry_GameMID", "BackgroundPass:WS_Background");
  EXPECT_EQ(pShadows->GetCameraB(), static_cast<IXUnknown*>(pFirst.Get()));
  EXPECT_EQ(pShadows->GetCameraA(), static_cast<IXUnknown*>(pSecond.Get()));
  // No light locator is found: the direction is kept.
  EXPECT_EQ(pShadows->GetLightDirection()[0], 0.0f);
  EXPECT_EQ(pShadows->GetLightDirection()[1], 0.0f);

  // A layer without a camera leaves none; the other camera is replaced too.
  pShadows->LocateLight("NoSuchLayer", "FWDP_Transparent:WS_RenderGeometry_GameMID");
  EXPECT_EQ(pShadows->GetCameraB(), nullptr);
  EXPECT_EQ(pShadows->GetCameraA(), static_cast<IXUnknown*>(pFirst.Get()));

  ShadowMan::Box boxA, boxB;
  boxA.f[3] = 10.0f;
  boxB.f[5] = -4.0f;
  pShadows->SetSceneBoxes(boxA, boxB);
  EXPECT_EQ(pShadows->GetBoxA().f[3], 10.0f);
  EXPECT_EQ(pShadows->GetBoxB().f[5], -4.0f);

  EXPECT_EQ(pShadows->GetUpdateFlags(), BaseTask::kWantsGraphicalUpdates);
  EXPECT_EQ(pShadows->GraphicalUpdate(1.0f), BaseTask::kUpdateNever);

  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XOpenGLRenderManager);
}
