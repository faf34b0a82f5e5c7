// Custom draw on a real driver (Mesa's llvmpipe through EGL's surfaceless
// platform): the resource's two callbacks, a shape far outside the view
// reaching its entity's hook with its caller value, and the class's default
// handling once the entity is removed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
#include "tests/game/render/DriverSceneRig.h"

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
    QebClassManager::RegisterClass(&XCustomDraw::c_class);
    QebClassManager::Start();
    std::string strWhy;
    if (!m_Rig.Start(kSize, kSize, strWhy)) {
      if (m_Rig.HadNoOpenGL()) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
      FAIL() << strWhy;
    }
    m_pRm = m_Rig.GetRenderManager();
    m_pScript = m_Rig.GetScript();
    m_pGrm = m_Rig.GetResources();
    m_pCamera = new XCamera;
    m_pCamera->SetFrustum(-kSize * 0.5f, kSize * 0.5f, -kSize * 0.5f, kSize * 0.5f, -1.0f, 1.0f, true);
    ASSERT_EQ(m_pRm->SetLayerCamera(kLayer, static_cast<IXUnknown*>(m_pCamera.Get())), 0);
    m_pAsserts = std::make_unique<QebAssertCapture>();
  }
  void TearDown() override {
    m_pInstance = nullptr;
    m_pAsserts.reset();
    m_pCamera = nullptr;
    m_pResource = nullptr;
    m_Rig.Stop();
  }
  // The resource "CustomDraw" with its two callbacks, as the world system's
  // bundle holds it.
  void AddResource() {
    XBundleStringTableData tables;
    tables.callbackFunctions = {"CustomDrawCreate", "CustomDrawInstance"};
    ASSERT_EQ(m_pGrm->SetBundleStrings(tables), 0);
    ASSERT_EQ(m_pGrm->RegisterCallback("CustomDrawCreate", &CustomDraw::CustomDrawCreate), 0);
    ASSERT_EQ(m_pGrm->RegisterCallback("CustomDrawInstance", &CustomDraw::CustomDrawInstance), 0);
    m_pResource.Attach(xrmbundletest::NewCustom(CustomDraw::kResource, 0, 1, -1, -1));
    ASSERT_EQ(m_pResource->Load(), 0);
    ASSERT_EQ(m_pResource->PostLoad(), 0);
    ASSERT_EQ(m_pGrm->RegisterDescriptor(m_pResource.Get()), 0);
  }
  void DrawFrame() { m_Rig.Render(); }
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

  drawrig::ProgramSceneRig m_Rig;
  XOpenGLRenderManager* m_pRm = nullptr;
  SceneScript* m_pScript = nullptr;
  XGraphicalResourceManager* m_pGrm = nullptr;
  QebPtr<XCustomDescriptor> m_pResource;
  QebPtr<XCamera> m_pCamera;
  QebPtr<XResourceInstance> m_pInstance;
  std::unique_ptr<QebAssertCapture> m_pAsserts;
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
