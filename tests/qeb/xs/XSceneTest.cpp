#include "qeb/xs/XScene.h"

#include <gtest/gtest.h>

#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSelector.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

XScene* XSceneTestNew() {
  xstest::StartSceneLibrary();
  IXUnknown* p = XScene::c_class.CreateInstance();
  p->AddRef();
  return static_cast<XScene*>(static_cast<IXScene*>(p));
}

TEST(XSceneTest, APathComposesInnermostFirstAndTransformsFollowChanges) {
  XScene* pScene = XSceneTestNew();
  XTransform* pA = xstest::New<XTransform>();
  XTransform* pB = xstest::New<XTransform>();
  pA->SetScale(XVector3f{2.0f, 2.0f, 2.0f});
  pB->SetTranslate(XVector3f{1.0f, 0.0f, 0.0f});
  XProxy* pProxy = xstest::New<XProxy>();
  int root = 0;
  XContainer* path[] = {pA, pB};
  EXPECT_EQ(pScene->AddLight(pProxy, &root, path, 2), S_OK);
  const XMatrix43f* pWorld = nullptr;
  ASSERT_EQ(pScene->GetLightTransform(pProxy, &root, &pWorld), S_OK);
  // local(B) then local(A): (0,0,0) -> (1,0,0) -> (2,0,0).
  EXPECT_FLOAT_EQ(pWorld->TransformPoint(XVector3f{0.0f, 0.0f, 0.0f}).x, 2.0f);
  pB->SetTranslate(XVector3f{3.0f, 0.0f, 0.0f});
  ASSERT_EQ(pScene->GetLightTransform(pProxy, &root, &pWorld), S_OK);
  EXPECT_FLOAT_EQ(pWorld->TransformPoint(XVector3f{0.0f, 0.0f, 0.0f}).x, 6.0f);

  // An empty path gives the identity; the same key twice keeps one entry.
  EXPECT_EQ(pScene->AddProxy(pProxy, &root, nullptr, 0), S_OK);
  EXPECT_EQ(pScene->AddProxy(pProxy, &root, nullptr, 0), S_OK);
  EXPECT_EQ(pScene->GetProxyCount(), 1u);
  ASSERT_EQ(pScene->GetProxyTransform(pProxy, &root, &pWorld), S_OK);
  EXPECT_EQ(*pWorld, XMatrix43f::c_Identity);

  EXPECT_EQ(pScene->Clear(), S_OK);
  EXPECT_EQ(pScene->GetLightCount(), 0u);
  EXPECT_EQ(pScene->GetLightTransform(pProxy, &root, &pWorld), E_FAIL);
  EXPECT_EQ(pWorld, nullptr);
  EXPECT_EQ(pScene->GetProxyTransform(pProxy, &root, &pWorld), E_FAIL);
  for (XContainer* p : {static_cast<XContainer*>(pA), static_cast<XContainer*>(pB), static_cast<XContainer*>(pProxy)})
    p->Release();
  pScene->Release();
}

TEST(XSceneTest, EntriesAreKeyedByRootAndNodeAndIndexesPastTheCountAreRefused) {
  XScene* pScene = XSceneTestNew();
  XSceneCamera* pCamera = xstest::New<XSceneCamera>();
  int roots[2] = {0, 0};
  EXPECT_EQ(pScene->AddCamera(pCamera, &roots[1], nullptr, 0), S_OK);
  EXPECT_EQ(pScene->AddCamera(pCamera, &roots[0], nullptr, 0), S_OK);
  ASSERT_EQ(pScene->GetCameraCount(), 2u);
  XContainer* pNode = nullptr;
  const void* pRoot = nullptr;
  EXPECT_EQ(pScene->GetCamera(0, &pNode, &pRoot), S_OK);
  EXPECT_EQ(pRoot, &roots[0]);  // root-address order
  EXPECT_EQ(pNode, pCamera);
  EXPECT_EQ(pScene->GetCamera(2, &pNode, &pRoot), E_INVALIDARG);
  EXPECT_EQ(pNode, nullptr);
  EXPECT_EQ(pRoot, nullptr);
  EXPECT_EQ(pScene->GetLight(0, &pNode, &pRoot), E_INVALIDARG);
  EXPECT_EQ(pScene->RemoveCamera(nullptr, &roots[0]), S_OK);
  EXPECT_EQ(pScene->GetCameraCount(), 1u);
  EXPECT_EQ(pScene->RemoveLight(nullptr, &roots[0]), S_OK);  // none: still 0
  EXPECT_EQ(pScene->RemoveCamera(pCamera, &roots[0]), E_FAIL);
  EXPECT_EQ(pScene->RemoveCamera(pCamera, &roots[1]), S_OK);
  pCamera->Release();
  pScene->Release();
}

}  // namespace
