#include <gtest/gtest.h>

#include "game/app/GameApp.h"
#include "game/render/ShadowMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/SceneLibraryStart.h"
#include "tests/support/TestSceneScript.h"

namespace {

constexpr const char* kFirstLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
constexpr const char* kSecondLayer = "BackgroundPass:WS_Background";
constexpr const char* kThirdLayer = "WaterReflectionPassBack:WaterReflectionLayer";

// Hangs a node of the class named pszName below the layer's root; for a
// group, its core is the given one (the group takes the reference).
template <typename T>
T* ShadowManTestNode(SceneScript* pScript, const char* pszLayer, const char* pszName) {
  SceneLayer* pLayer = pScript->FindLayer(pszLayer);
  EXPECT_NE(pLayer, nullptr) << pszLayer;
  if (!pLayer) return nullptr;
  T* pNode = XSNewContainer<T>();
  pNode->m_Name = pszName;
  XMFImpl::AppendInterface(pLayer->GetRootNode(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pNode)));
  pNode->Release();
  return pNode;
}

// A locator group whose matrix core has the given Y axis row and translation.
XGroup* ShadowManTestLocator(SceneScript* pScript, const char* pszLayer, const XVector3f& yAxis,
                             const XVector3f& translation, const char* pszName = "LightLocator") {
  XGroup* pGroup = ShadowManTestNode<XGroup>(pScript, pszLayer, pszName);
  if (!pGroup) return nullptr;
  XMatrix* pCore = XSNewContainer<XMatrix>();
  pCore->m_Matrix.m21 = yAxis.x;
  pCore->m_Matrix.m22 = yAxis.y;
  pCore->m_Matrix.m23 = yAxis.z;
  pCore->m_Matrix.m41 = translation.x;
  pCore->m_Matrix.m42 = translation.y;
  pCore->m_Matrix.m43 = translation.z;
  pGroup->m_pCore = pCore;
  return pGroup;
}

void ExpectVector(const XVector3f& v, float x, float y, float z, const char* pszWhat) {
  EXPECT_FLOAT_EQ(v.x, x) << pszWhat;
  EXPECT_FLOAT_EQ(v.y, y) << pszWhat;
  EXPECT_FLOAT_EQ(v.z, z) << pszWhat;
}

}  // namespace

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

TEST(ShadowManTest, TheLightLocatorIsFoundInTheFirstLayersRootElseTheSecondsAndPlacesTheShadowCameras) {
  auto* pRenderManager = static_cast<XOpenGLRenderManager*>(
      static_cast<IXRenderManager*>(XOpenGLRenderManager::c_class.CreateInstance()));
  ASSERT_NE(pRenderManager, nullptr);
  SceneScript* pScript = test_support::InstallProgramSceneScript(pRenderManager);
  ASSERT_NE(pScript, nullptr);
  StartSceneLibraryOnce();  // the application makes its cameras by class
  GameApp app;
  app.SetUpCameras(1280, 720);
  ASSERT_NE(app.GetShadowCameraA(), nullptr);
  ASSERT_NE(app.GetShadowCameraB(), nullptr);
  ASSERT_NE(app.GetShadowCameraA(), app.GetShadowCameraB());
  QebPtr<ShadowMan> pShadows = new ShadowMan;

  // The second layer's locator when the first layer has none.
  ShadowManTestLocator(pScript, kSecondLayer, {0.6f, -0.8f, 0.0f}, {10.0f, 20.0f, 30.0f});
  pShadows->LocateLight(kFirstLayer, kSecondLayer);
  EXPECT_FLOAT_EQ(pShadows->GetLightDirection()[0], 0.6f);
  EXPECT_FLOAT_EQ(pShadows->GetLightDirection()[1], -0.8f);
  EXPECT_FLOAT_EQ(pShadows->GetLightDirection()[2], 0.0f);
  for (IXCamera* pCamera : {app.GetShadowCameraA(), app.GetShadowCameraB()}) {
    // 1000 back along the light from the locator, looking along it.
    ExpectVector(pCamera->GetPosition(), 10.0f - 600.0f, 20.0f + 800.0f, 30.0f, "position");
    ExpectVector(pCamera->GetLookAt(), 600.0f, -800.0f, 0.0f, "look-at");
  }

  // A locator in the first layer wins over the second's.
  ShadowManTestLocator(pScript, kFirstLayer, {0.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 3.0f});
  pShadows->LocateLight(kSecondLayer, kFirstLayer);  // the second's is now searched first
  EXPECT_FLOAT_EQ(pShadows->GetLightDirection()[0], 0.6f);
  pShadows->LocateLight(kFirstLayer, kSecondLayer);
  EXPECT_FLOAT_EQ(pShadows->GetLightDirection()[0], 0.0f);
  EXPECT_FLOAT_EQ(pShadows->GetLightDirection()[2], -1.0f);
  ExpectVector(app.GetShadowCameraB()->GetPosition(), 1.0f, 2.0f, 1003.0f, "first layer's locator");

  // A node of that name that is not a group is found, and changes nothing:
  // the other layer is not searched then.
  ShadowManTestNode<XInteriorNode>(pScript, kThirdLayer, "LightLocator");
  pShadows->LocateLight(kThirdLayer, kSecondLayer);
  EXPECT_FLOAT_EQ(pShadows->GetLightDirection()[2], -1.0f);
  EXPECT_EQ(pShadows->GetCameraB(), nullptr);  // the cameras are still taken
  ExpectVector(app.GetShadowCameraA()->GetPosition(), 1.0f, 2.0f, 1003.0f, "kept");

  // A locator group whose core is no matrix leaves everything as it was.
  XGroup* pPlain = XSNewContainer<XGroup>();
  pShadows->ApplyLightDirection(pPlain);
  pShadows->ApplyLightDirection(nullptr);
  pPlain->Release();
  EXPECT_FLOAT_EQ(pShadows->GetLightDirection()[2], -1.0f);
  ExpectVector(app.GetShadowCameraA()->GetPosition(), 1.0f, 2.0f, 1003.0f, "kept");

  pShadows = nullptr;
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XOpenGLRenderManager);
}

// A view camera at the origin looking down -z with a frustum of 1 at
// distance 1, and a box from z -20 to -10 spanning x and y -30..30: the
// frustum's edges meet the faces at +-10 and +-20.
TEST(ShadowManTest, AShadowCameraIsFittedAroundTheViewOfTheBoxWithNearNeverBeyondFar) {
  QebPtr<XCamera> pView = new XCamera;
  pView->SetFrustum(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 100.0f, false);
  ShadowMan::Box box;
  const float kBox[6] = {-30.0f, -30.0f, -20.0f, 30.0f, 30.0f, -10.0f};
  for (int i = 0; i < 6; ++i) box.f[i] = kBox[i];

  struct Case {
    const char* pszWhat;
    XVector3f lookAt;
    float fLeft, fRight, fNear, fFar;
  } const kCases[] = {
      // Looking the view camera's way: its x and y, the box 10..20 ahead.
      {"alike", {0.0f, 0.0f, -1.0f}, -20.0f, 20.0f, 10.0f, 20.0f},
      // Turned round: x mirrored, the box behind (near and far negative).
      {"turned", {0.0f, 0.0f, 1.0f}, -20.0f, 20.0f, -20.0f, -10.0f},
  };
  for (const Case& c : kCases) {
    QebPtr<XCamera> pShadow = new XCamera;
    pShadow->SetFrustum(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 5.0f, false);
    pShadow->SetLookAt(c.lookAt);
    ShadowMan::FitShadowCamera(pView.Get(), pShadow.Get(), box);
    const XCameraFrustum& f = pShadow->GetFrustum();
    EXPECT_NEAR(f.fLeft, c.fLeft, 1e-3f) << c.pszWhat;
    EXPECT_NEAR(f.fRight, c.fRight, 1e-3f) << c.pszWhat;
    EXPECT_NEAR(f.fBottom, -20.0f, 1e-3f) << c.pszWhat;
    EXPECT_NEAR(f.fTop, 20.0f, 1e-3f) << c.pszWhat;
    EXPECT_NEAR(f.fNear, c.fNear, 1e-3f) << c.pszWhat;
    EXPECT_NEAR(f.fFar, c.fFar, 1e-3f) << c.pszWhat;
    EXPECT_LE(f.fNear, f.fFar) << c.pszWhat;
    EXPECT_EQ(f.bOrthographic, 1) << c.pszWhat;
  }

  // A box whose faces the edges never meet (zero depth, edge-on) leaves the
  // projection as it was.
  QebPtr<XCamera> pShadow = new XCamera;
  pShadow->SetFrustum(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 5.0f, false);
  ShadowMan::Box flat;
  ShadowMan::FitShadowCamera(pView.Get(), pShadow.Get(), flat);
  EXPECT_EQ(pShadow->GetFrustum().fFar, 5.0f);
  EXPECT_EQ(pShadow->GetFrustum().bOrthographic, 0);
  ShadowMan::FitShadowCamera(nullptr, pShadow.Get(), box);
  EXPECT_EQ(pShadow->GetFrustum().fFar, 5.0f);
}
