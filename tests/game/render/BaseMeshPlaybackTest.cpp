// A clip plays on a mesh instance in the running game: the application is
// started as the shell starts it (the game's scene script, the resource
// manager sized from its options, the task tree, the frame with its
// resource update pass on the "AnimTP" workers), a mesh with clips of our
// own is loaded, and a BaseMesh in the tree plays one.
#include <gtest/gtest.h>

#include <string>

#include "game/render/BaseMesh.h"
#include "game/render/SceneScriptMan.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCustomShader.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "tests/game/render/BaseMeshTestMesh.h"

namespace {

class BaseMeshPlaybackTest : public GameAppFixture {
 protected:
  void SetUp() override {
    PrepareRoot("basemeshplayback");
    apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt", "GameOptions = { }\n");
    CopyGameSceneScript();
    if (HasFatalFailure()) return;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_pApp->Tick(1.0f / 60.0f);
  }
};

TEST_F(BaseMeshPlaybackTest, AClipPlaysOnAMeshInstanceInTheRunningGame) {
  ASSERT_EQ(StartApp(""), 0);
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  QebPtr<XMeshDescriptor> pLantern = BaseMeshTestClipMesh("Lantern");
  ASSERT_EQ(pGrm->RegisterDescriptor(pLantern), 0);
  TaskMan* pTaskMan = TaskMan::GetInstance();
  ASSERT_NE(pTaskMan, nullptr);
  ASSERT_EQ(pTaskMan->GetRoot(), nullptr);  // no match yet: the mesh is the tree

  QebPtr<BaseMesh> mesh = static_cast<BaseMesh*>(static_cast<IXSerializable*>(QebCreateTracked<BaseMesh>()));
  pTaskMan->SetRoot(mesh);
  mesh->SetResourceName("Lantern");
  mesh->SetLayer("FWDP_Transparent:WS_RenderGeometry_GameMID");
  mesh->SetVisible(true);
  // Logic reads the clip's length from the descriptor.
  const int32_t iWalk = mesh->FindDescriptorAnimation("Walk");
  ASSERT_GE(iWalk, 0);
  EXPECT_EQ(mesh->GetDescriptorAnimationLength(iWalk), 1.5f);
  mesh->PlayAnimation(iWalk, 1.0f, false, false, 0.0f, 2, 0);
  mesh->RestartAnimation(iWalk);
  mesh->SetAnimationTime(0.75f, true, iWalk);  // held at 0.75 s

  Frames(3);
  ASSERT_TRUE(mesh->HasMeshInstance());
  auto* pInstance = static_cast<XMeshInstance*>(mesh->GetInstance());
  ASSERT_TRUE(pInstance->IsAnimationReady());
  const XVector3f& rLid = BaseMeshTestLidOf(pInstance);
  EXPECT_NEAR(rLid.y, 1.5f, 1e-5f);  // Walk at 0.75 s
  EXPECT_EQ(rLid.x, 2.0f);           // the idle clip
  auto* pSource = static_cast<XInteriorNode*>(pLantern->GetGraphRootNode());
  auto* pSourceLid = static_cast<XGroup*>(
      XContainerFromUnknown(static_cast<QebInterfaceArray*>(pSource->m_Children)->GetItems()[0]));
  EXPECT_EQ(static_cast<XTransform*>(pSourceLid->m_pCore)->m_Translate.y, 0.0f)
      << "the mesh keeps its own pose";

  mesh->SetAnimationTime(1.2f, true, iWalk);
  Frames(2);
  EXPECT_NEAR(rLid.y, 2.4f, 1e-5f);

  mesh->ReleaseGraphics();
  pTaskMan->RemoveRoot();
  pGrm->FlushPendingFrees();
}

// The running game draws through the one render state manager: the render
// manager's draw action is the registered manager's action and every
// attribute kind has its default. The mesh instance's graph is a conservative clone of the descriptor's: the
// root and the animated "Lid" with its transform are copies.
TEST_F(BaseMeshPlaybackTest, TheGameDrawsThroughTheSharedStateManagerAndClonesMeshGraphsConservatively) {
  ASSERT_EQ(StartApp(""), 0);
  ASSERT_NE(m_pRenderManager, nullptr);
  XOglDrawAction* pDraw = m_pRenderManager->GetDrawAction();
  ASSERT_NE(pDraw, nullptr);
  XStateManager* pStates = XStateManager::GetStateManager();
  ASSERT_NE(pStates, nullptr);
  EXPECT_EQ(pDraw->GetStateManager(), pStates);
  EXPECT_EQ(pStates->GetAction(), static_cast<XActionBase*>(pDraw));
  const uint32_t uKinds = XStateManagerSingleton::c_nAttributeCount;
  ASSERT_GT(uKinds, 10u);  // every attribute class of the library has its kind
  ASSERT_EQ(pStates->GetDefaultState().size(), uKinds);
  for (uint32_t k = 1; k < uKinds; ++k) EXPECT_NE(pStates->GetDefaultState()[k], nullptr) << k;

  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  QebPtr<XMeshDescriptor> pLantern = BaseMeshTestClipMesh("Lantern");
  ASSERT_EQ(pGrm->RegisterDescriptor(pLantern), 0);
  TaskMan* pTaskMan = TaskMan::GetInstance();
  ASSERT_NE(pTaskMan, nullptr);
  QebPtr<BaseMesh> mesh = static_cast<BaseMesh*>(static_cast<IXSerializable*>(QebCreateTracked<BaseMesh>()));
  pTaskMan->SetRoot(mesh);
  mesh->SetResourceName("Lantern");
  mesh->SetLayer("FWDP_Transparent:WS_RenderGeometry_GameMID");
  mesh->SetVisible(true);
  Frames(3);
  EXPECT_EQ(pStates->GetAction(), static_cast<XActionBase*>(pDraw));

  ASSERT_TRUE(mesh->HasMeshInstance());
  auto* pInstance = static_cast<XMeshInstance*>(mesh->GetInstance());
  auto* pSource = static_cast<XInteriorNode*>(pLantern->GetGraphRootNode());
  XInteriorNode* pCopy = pInstance->GetAnimatedNode();
  ASSERT_NE(pCopy, nullptr);
  EXPECT_NE(pCopy, pSource);
  IXUnknown* pSourceLid = static_cast<QebInterfaceArray*>(pSource->m_Children)->GetItems()[0];
  IXUnknown* pCopyLid = static_cast<QebInterfaceArray*>(pCopy->m_Children)->GetItems()[0];
  EXPECT_NE(pCopyLid, pSourceLid);
  EXPECT_NE(static_cast<XGroup*>(XContainerFromUnknown(pCopyLid))->m_pCore,
            static_cast<XGroup*>(XContainerFromUnknown(pSourceLid))->m_pCore);

  mesh->ReleaseGraphics();
  pTaskMan->RemoveRoot();
  pGrm->FlushPendingFrees();
}

// A custom resource in the running game: the program's pool (sized from
// "GRM.MaxCustom"), an instance with its own copy of the object in the
// game's mid-ground layer (the scene-script manager, a root service of the
// program, hands the game's script over), placed, given back by the frame's
// resource step, and a shutdown that finds the pool empty.
class CustomResourceInGameTest : public BaseMeshPlaybackTest {
 protected:
  static void SetUpTestSuite() {
    apptest::RegisterClassesOnce();
    QebClassManager::RegisterClass(&SceneScriptMan::c_class);
    QebClassManager::Start();
  }
};

TEST_F(CustomResourceInGameTest, ACustomResourceIsInstancedPlacedAndGivenBackInTheRunningGame) {
  ASSERT_EQ(StartApp(""), 0);
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  EXPECT_EQ(pGrm->GetMaxInstances(kRDT_Custom), 1500u);
  ASSERT_NE(pGrm->GetSceneScript(), nullptr);
  const int32_t iLayer = pGrm->GetSceneScript()->GetLayerIndex("FWDP_Transparent:WS_RenderGeometry_GameMID");
  ASSERT_GE(iLayer, 0);
  XGroup* pLayerGroup = pGrm->GetSceneScript()->GetLayer(static_cast<uint32_t>(iLayer))->GetGroup();
  EXPECT_EQ(pGrm->GetLayerGroup("FWDP_Transparent:WS_RenderGeometry_GameMID"), pLayerGroup);
  ASSERT_NE(pGrm->GetFog(), nullptr);  // made, switched on, by the program's start-up
  EXPECT_EQ(pGrm->GetFog()->m_Enable, 1);
  const uint32_t uInLayer = pLayerGroup->m_Children ? pLayerGroup->m_Children->GetElementCount() : 0u;

  QebPtr<XCustomDescriptor> pLamp = new XCustomDescriptor();
  pLamp->SetResourceId("Fx.Lamp");
  pLamp->m_uFlags = XCustomDescriptor::kFlagCopyPerInstance;
  ASSERT_EQ(pLamp->Load(), 0);
  QebPtr<XGroup> pGlow;
  pGlow.Attach(XSNewContainer<XGroup>());
  pGlow->m_Name = "Glow";
  pLamp->SetCustomObject(pGlow.Get());
  ASSERT_EQ(pGrm->RegisterDescriptor(pLamp), 0);

  XResourceInstance* p = nullptr;
  ASSERT_EQ(pGrm->CreateInstance("Fx.Lamp", p, "FWDP_Transparent:WS_RenderGeometry_GameMID", false), 0);
  auto* pInstance = static_cast<XCustomInstance*>(p);
  ASSERT_EQ(pInstance->GetResourceType(), kRDT_Custom);
  EXPECT_EQ(pLayerGroup->m_Children->GetElementCount(), uInLayer + 1);
  ASSERT_NE(pInstance->GetCustomNode(), nullptr);
  EXPECT_NE(pInstance->GetCustomNode(), static_cast<XNode*>(pGlow.Get()));
  EXPECT_STREQ(static_cast<XGroup*>(pInstance->GetCustomNode())->m_Name.c_str(), "Glow");
  pInstance->SetPosition(XVector3f{4.0f, 5.0f, 0.0f}, false);
  Frames(2);
  EXPECT_EQ(static_cast<XTransform*>(pInstance->GetRootNode()->m_pCore)->m_Translate, (XVector3f{4.0f, 5.0f, 0.0f}));

  p->Release();
  Frames(1);  // the frame's resource step gives it back
  EXPECT_EQ(pGrm->GetNumFreeInstances(kRDT_Custom), 1500u);
  EXPECT_EQ(pLayerGroup->m_Children->GetElementCount(), uInLayer);

  QebAssertCapture asserts;
  pGrm = nullptr;
  pLamp = nullptr;
  StopApp();
  for (const QebAssertRecord& r : asserts.Records())
    EXPECT_EQ(r.strExpression.find("GetNumAllocatedInstances"), std::string::npos) << r.strExpression;
}

}  // namespace
