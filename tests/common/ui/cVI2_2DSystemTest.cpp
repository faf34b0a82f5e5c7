#include <gtest/gtest.h>

#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace {

int g_iRegistrarCalls = 0;
void Registrar() { ++g_iRegistrarCalls; }
const char* Text(const char*) { return "text"; }
int32_t SceneLoad(int32_t i) { return i; }

TEST(CVI22DSystemTest, StartsOnceRunsItsRegistrarsAndBindsItsCameraToTheUIPasses) {
  EXPECT_EQ(cVI2_2DSystem::GetInstance(), nullptr);
  g_iRegistrarCalls = 0;
  ASSERT_TRUE(cVI2_2DSystem::Initialise({&Registrar, &Registrar}, {&Registrar}, false, &Text, &SceneLoad));
  EXPECT_EQ(g_iRegistrarCalls, 3);
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  ASSERT_NE(p2D, nullptr);
  ASSERT_NE(p2D->GetCamera(), nullptr);
  EXPECT_TRUE(p2D->GetCamera()->GetProjection().bOrthographic);
  EXPECT_FLOAT_EQ(p2D->GetCamera()->GetProjection().fRight, cVI2_2DSystem::kCanvasWidth);
  EXPECT_EQ(p2D->GetTextCallback(), &Text);
  EXPECT_EQ(p2D->GetSceneLoadHook(), &SceneLoad);
  // A second start keeps the first system.
  ASSERT_TRUE(cVI2_2DSystem::Initialise({&Registrar}, {}, true, nullptr, nullptr));
  EXPECT_EQ(cVI2_2DSystem::GetInstance(), p2D);
  EXPECT_EQ(g_iRegistrarCalls, 3);

  QebPtr<XOpenGLRenderManager> pRender = new XOpenGLRenderManager;
  const char* const kLayers[] = {"UIPass:PPL_NEWGUI_1", "UIPass:PPL_NEWGUI_1_OVERLAY"};
  EXPECT_FALSE(p2D->SetUpUIPasses(kLayers, 2, nullptr));
  ASSERT_TRUE(p2D->SetUpUIPasses(kLayers, 2, pRender));
  EXPECT_EQ(p2D->GetUIPasses().size(), 2u);
  EXPECT_EQ(pRender->GetLayerCamera<IXCamera>("UIPass:PPL_NEWGUI_1_OVERLAY"),
            static_cast<IXCamera*>(p2D->GetCamera()));
  const char* const kBad[] = {""};
  EXPECT_FALSE(p2D->SetUpUIPasses(kBad, 1, pRender));

  cVI2_2DSystem::Destroy();
  EXPECT_EQ(cVI2_2DSystem::GetInstance(), nullptr);
  pRender->ClearLayers();
}

}  // namespace
