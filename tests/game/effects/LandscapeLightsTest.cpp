// The landscape lights on a started resource manager: a small scene of the
// four lit layers and a lights mesh of our own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/effects/LandscapeLights.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

// A mesh whose root holds the named lights, the first of them a level
// down in the root's first child (so met first).
QebPtr<XMeshDescriptor> LightsMesh(const char* pszName, const std::vector<std::string>& lights) {
  // For {"A1", "A2"} the root's children are the inner group, holding A1, and then A2, so a walk
  // that goes down before it goes on meets A1 first. An empty list still leaves the empty inner
  // group.
  QebPtr<XGraphSet> pSet = new XGraphSet();
  XGroup* pBody = XSNewContainer<XGroup>();
  XGroup* pInner = XSNewContainer<XGroup>();
  XMFImpl::AppendInterface(pBody, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pInner)));
  // This gives up only the creator's reference. The root's child list keeps the group alive, which
  // is why the loop below can still append to it.
  pInner->Release();
  for (size_t i = 0; i < lights.size(); ++i) {
    XPsLight* pLight = XSNewContainer<XPsLight>();
    pLight->m_Name = lights[i].c_str();
    XMFImpl::AppendInterface(i == 0 ? pInner : pBody, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pLight)));
    pLight->Release();
  }
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pBody)), pszName);
  pBody->Release();
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  // The resource id is the name that the tests later hand to Start.
  pMesh->SetResourceId(pszName);
  pMesh->SetGraphSet(pSet);
  pMesh->CopyFrom(pMesh);
  return pMesh;
}

// The names of the lights a layer's scope holds, in order.
std::vector<std::string> LightsOf(SceneLayer* pLayer) {
  std::vector<std::string> names;
  // The casts here are unchecked: the layer's group must have an XLightScope as its core, and the
  // scope may hold only XPsLight entries.
  auto* pScope = static_cast<XLightScope*>(pLayer->GetGroup()->m_pCore);
  for (uint32_t i = 0; i < XSListCount(pScope->m_Lights); ++i)
    names.emplace_back(static_cast<XPsLight*>(XSListEntry(pScope->m_Lights, i))->m_Name.c_str());
  return names;
}

// The tests address layers by index: 0 to 3 are the lit ones, with 0 the landscape layer that
// shows the mesh, and 4 is the control that must stay untouched.
class LandscapeLightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Qebmo::GetInstance()->FindClass(CLSID_BaseMesh) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&BaseMesh::c_class);
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    m_Scope.pGrm->SetMaxInstances(kRDT_Mesh, 8);
    m_Scope.Start();
    // The order fixes the indices in m_apLayers, so a new layer that is not lit belongs at the
    // end.
    for (const char* pszLayer : {"Main:Landscape", "Main:Zarns", "Main:FrontZarns", "MainBack:Background", "Other"}) {
      auto* pLayer = new SceneLayer;
      pLayer->SetName(pszLayer);
      m_Scope.pScript->AddLayer(pLayer);
      m_apLayers.push_back(pLayer);
    }
    m_Scope.pScript->RenumberLayers();
    // The meshes hold two, one and no lights, so a list left over from an earlier Start differs
    // from the one expected.
    m_apMeshes = {LightsMesh("LightsA", {"A1", "A2"}), LightsMesh("LightsB", {"B1"}), LightsMesh("Dark", {})};
    for (const QebPtr<XMeshDescriptor>& pMesh : m_apMeshes) m_Scope.pGrm->RegisterDescriptor(pMesh);
    m_pEngine = new TaskManager;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseEntity;
    m_pTaskMan->SetRoot(m_pRoot.Get());
    m_pLights = new LandscapeLights;
    m_pRoot->AddChild(m_pLights.Get());
  }
  void TearDown() override {
    // The root is removed while the fixture still holds its references, and the tasks are released
    // here, before the members that hold the meshes and the resource manager are destroyed.
    m_pTaskMan->RemoveRoot();
    m_pLights = nullptr;
    m_pRoot = nullptr;
    m_pTaskMan = nullptr;
    m_pEngine = nullptr;
  }
  uint32_t MeshesShown() const { return XSListCount(m_apLayers[0]->GetGroup()->m_Children); }

  // Declared first and so destroyed last, the capture also covers reports raised while the other
  // members are torn down.
  QebAssertCapture m_Asserts;
  xrmtest::GrmTestScope m_Scope;
  std::vector<SceneLayer*> m_apLayers;
  std::vector<QebPtr<XMeshDescriptor>> m_apMeshes;
  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<BaseEntity> m_pRoot;
  QebPtr<LandscapeLights> m_pLights;
};

TEST_F(LandscapeLightsTest, StartLightsTheFourLayersAndASecondStartOnlyItsOwn) {
  EXPECT_EQ(LandscapeLights::GetInstance(), m_pLights.Get());
  m_pLights->Start("LightsA");
  ASSERT_NE(m_pLights->GetMesh(), nullptr);
  EXPECT_EQ(m_pLights->GetChildCount(), 1);
  EXPECT_EQ(MeshesShown(), 1u) << "the mesh is shown on the landscape layer";
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(LightsOf(m_apLayers[i]), (std::vector<std::string>{"A1", "A2"})) << m_apLayers[i]->GetName();
  EXPECT_TRUE(LightsOf(m_apLayers[4]).empty());
  // The count is per light, not per layer: two lights on four layers give 2, not 8.
  EXPECT_EQ(m_pLights->GetLightsHanded(), 2u);

  // There is no Stop in between, so Start itself must take A1 and A2 out of the layers before B1
  // goes in.
  m_pLights->Start("LightsB");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(LightsOf(m_apLayers[i]), (std::vector<std::string>{"B1"})) << i;

  // A mesh without lights is still shown and lights nothing.
  m_pLights->Start("Dark");
  ASSERT_NE(m_pLights->GetMesh(), nullptr);
  EXPECT_NE(m_pLights->GetMesh()->GetInstance(), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(LightsOf(m_apLayers[i]).empty()) << i;
  // The expected id is looked up on the mesh itself, so the check holds whatever GetAnimID answers
  // for a mesh built without clips.
  EXPECT_EQ(m_pLights->GetClipId(), m_pLights->GetMesh()->GetAnimID(LandscapeLights::kClip));
}

// Stop clears every light of the four layers, also those others added and
// also when no mesh is held; a fifth layer keeps its own.
TEST_F(LandscapeLightsTest, StopWithoutAMeshStillClearsTheFourLayers) {
  // One light object is shared by all five layers. The test keeps its own reference until the
  // checks are done, so the light outlives its removal from the first four.
  XPsLight* pForeign = XSNewContainer<XPsLight>();
  pForeign->m_Name = "Foreign";
  for (SceneLayer* pLayer : m_apLayers) pLayer->AddLight(pForeign);
  m_pLights->Stop();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(LightsOf(m_apLayers[i]).empty()) << i;
  EXPECT_EQ(LightsOf(m_apLayers[4]), (std::vector<std::string>{"Foreign"}));
  pForeign->Release();
  m_pLights->Restart();  // nothing held: nothing to do
  EXPECT_EQ(m_pLights->GetMesh(), nullptr);
}

TEST_F(LandscapeLightsTest, ASecondInstanceIsReported) {
  // The fixture's m_pLights is already the registered instance, so constructing another is enough
  // to raise the report.
  QebPtr<LandscapeLights> pSecond = new LandscapeLights;
  EXPECT_TRUE(m_Asserts.HasExpression("c_pTheInstance == 0"));
}

}  // namespace
