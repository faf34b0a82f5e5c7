// Custom draw on a real driver (Mesa's llvmpipe through EGL's surfaceless
// platform): the resource's two callbacks, a shape far outside the view
// reaching its entity's hook with its caller value, and the class's default
// handling once the entity is removed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "game/render/CustomDraw.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/TestSceneScript.h"

namespace customdrawtest {

constexpr int32_t kSize = 32;
constexpr const char* kLayer = "BackgroundPass:WS_Background";

// An entity that notes every shape its hook is called with.
class RecordingDraw : public CustomDraw {
 public:
  void Draw(XActionBase* pAction, XCustomDraw* pShape) override {
    EXPECT_NE(pAction, nullptr);
    m_UserIds.push_back(pShape->m_UserId);
  }
  std::vector<uint32_t> m_UserIds;
};

class CustomDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDrawActionOnce();
    std::string strWhy;
    m_pEgl = test_support::MakeEglTestContext(strWhy);
    if (!m_pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
    ASSERT_TRUE(m_Display.Start(m_pEgl.get(), strWhy)) << strWhy;
    m_pRm = m_Display.Get();
    QebClassManager::RegisterClass(&XCustomDraw::c_class);
    QebClassManager::Start();
    m_pScript = test_support::InstallProgramSceneScript(m_pRm, kSize, kSize);
    ASSERT_NE(m_pScript, nullptr);
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Custom, &XCustomDescriptor::GetPool());
    m_pScope = std::make_unique<xrmtest::GrmTestScope>();
    m_pScope->pGrm->SetMaxInstances(kRDT_Custom, 4);
    m_pScope->Start();
    m_pScope->pGrm->SetSceneScript(m_pScript);
    m_pCamera = new XCamera;
    m_pCamera->SetFrustum(-kSize * 0.5f, kSize * 0.5f, -kSize * 0.5f, kSize * 0.5f, -1.0f, 1.0f, true);
    ASSERT_EQ(m_pRm->SetLayerCamera(kLayer, static_cast<IXUnknown*>(m_pCamera.Get())), 0);
    m_pAsserts = std::make_unique<QebAssertCapture>();
  }
  void TearDown() override {
    if (!m_pEgl) return;
    m_pInstance = nullptr;
    m_pAsserts.reset();
    m_pCamera = nullptr;
    m_pResource = nullptr;
    m_pScope.reset();
    if (m_uFramebuffer) WS_ShaderProgram::ReleaseTarget(m_uTarget, m_uFramebuffer);
    m_Display.Stop();
    test_support::ReleaseEglTestContext(m_pEgl);
  }
  // The resource "CustomDraw" with its two callbacks, as the world system's
  // bundle holds it.
  void AddResource() {
    XBundleStringTableData tables;
    tables.callbackFunctions = {"CustomDrawCreate", "CustomDrawInstance"};
    ASSERT_EQ(m_pScope->pGrm->SetBundleStrings(tables), 0);
    ASSERT_EQ(m_pScope->pGrm->RegisterCallback("CustomDrawCreate", &CustomDraw::CustomDrawCreate), 0);
    ASSERT_EQ(m_pScope->pGrm->RegisterCallback("CustomDrawInstance", &CustomDraw::CustomDrawInstance), 0);
    m_pResource.Attach(xrmbundletest::NewCustom(CustomDraw::kResource, 0, 1, -1, -1));
    ASSERT_EQ(m_pResource->Load(), 0);
    ASSERT_EQ(m_pResource->PostLoad(), 0);
    ASSERT_EQ(m_pScope->pGrm->RegisterDescriptor(m_pResource.Get()), 0);
  }
  void DrawFrame() {
    XGLWindows* gl = XGLWindows::GetInstance();
    if (!m_uFramebuffer) {
      EXPECT_TRUE(WS_ShaderProgram::CreateTarget(kSize, kSize, XGL_RGBA8, XGL_RGBA, m_uTarget, m_uFramebuffer));
    }
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->Viewport(0, 0, kSize, kSize);
    m_pRm->Render(1.0f / 60.0f, -1, -1);
  }
  // The instance's root into the layer, moved far outside the view.
  void ShowFarAway() {
    auto* pInstance = static_cast<XCustomInstance*>(m_pInstance.Get());
    XGroup* pRoot = pInstance->GetRootNode();
    ASSERT_NE(pRoot, nullptr);
    SceneLayer* pLayer = m_pScript->FindLayer(kLayer);
    ASSERT_NE(pLayer, nullptr);
    XMFImpl::AppendInterface(pLayer->GetRootNode(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pRoot));
    auto* pGroup = static_cast<XGroup*>(XSListEntry(pRoot->m_Children, XSListCount(pRoot->m_Children) - 1));
    static_cast<XTransform*>(pGroup->m_pCore)->SetTranslate(XVector3f{5.0e6f, -5.0e6f, 0.0f});
  }

  std::unique_ptr<sys::GlEglContext> m_pEgl;
  test_support::GameDisplayRenderManager m_Display;
  XOpenGLRenderManager* m_pRm = nullptr;
  SceneScript* m_pScript = nullptr;
  std::unique_ptr<xrmtest::GrmTestScope> m_pScope;
  QebPtr<XCustomDescriptor> m_pResource;
  QebPtr<XCamera> m_pCamera;
  QebPtr<XResourceInstance> m_pInstance;
  std::unique_ptr<QebAssertCapture> m_pAsserts;
  uint32_t m_uTarget = 0, m_uFramebuffer = 0;
};

TEST_F(CustomDrawTest, AShapeFarOutsideTheViewReachesItsEntityWithItsUserId) {
  AddResource();
  // The creation callback gave the resource its interior node.
  ASSERT_NE(m_pResource->GetCustomObject(), nullptr);
  EXPECT_TRUE(m_pResource->GetCustomObject()->GetClass()->IsKindOf(&XInteriorNode::c_class));

  QebPtr<RecordingDraw> pEntity = new RecordingDraw;
  EXPECT_EQ(CustomDraw::GetHandlerUsers(), 1u);
  EXPECT_EQ(pEntity->GetUpdateFlags(), 2u);
  XCustomDraw* pShape = pEntity->CreateCustomDrawShape(m_pInstance, true, 7);
  ASSERT_NE(pShape, nullptr);
  ASSERT_NE(m_pInstance, nullptr);
  EXPECT_EQ(pShape->GetTask(), pEntity.Get());
  EXPECT_EQ(pShape->m_UserId, 7u);
  EXPECT_EQ(pShape->m_BoundMode, 0);
  EXPECT_GE(pShape->m_Bounds.Radius, 1.0e8f);
  // The instance callback's group, under a unit transform, holds the shape.
  XGroup* pGroup = pEntity->GetGroup();
  ASSERT_NE(pGroup, nullptr);
  ASSERT_EQ(XSListCount(pGroup->m_Children), 1u);
  EXPECT_EQ(XSListEntry(pGroup->m_Children, 0), pShape);
  auto* pTransform = static_cast<XTransform*>(pGroup->m_pCore);
  ASSERT_NE(pTransform, nullptr);
  EXPECT_EQ(pTransform->m_Scale, (XVector3f{1.0f, 1.0f, 1.0f}));

  ShowFarAway();
  DrawFrame();
  EXPECT_EQ(pEntity->m_UserIds, (std::vector<uint32_t>{7u}));
  DrawFrame();
  EXPECT_EQ(pEntity->m_UserIds, (std::vector<uint32_t>{7u, 7u}));

  // Removed: the class's default handling; the hook is not called again.
  pEntity->OnRemoved();
  EXPECT_EQ(CustomDraw::GetHandlerUsers(), 0u);
  EXPECT_EQ(pEntity->GetGroup(), nullptr);
  DrawFrame();
  EXPECT_EQ(pEntity->m_UserIds.size(), 2u);
  EXPECT_EQ(m_pAsserts->Count(), 0u);
}

TEST_F(CustomDrawTest, WithoutTheResourceTheShapeIsNotMadeAndThatIsReported) {
  QebPtr<RecordingDraw> pEntity = new RecordingDraw;
  EXPECT_EQ(pEntity->CreateCustomDrawShape(m_pInstance, true, 1), nullptr);
  EXPECT_EQ(m_pInstance, nullptr);
  EXPECT_TRUE(m_pAsserts->HasExpression(
      "Couldn't create the CustomDraw resource, is it in the bundle and are the above functions defined?"));
  EXPECT_TRUE(m_pAsserts->HasExpression("c_Group was not created!"));
  pEntity->OnRemoved();
}

}  // namespace customdrawtest
