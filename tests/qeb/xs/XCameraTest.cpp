/*
 * Checks the matrices XCamera derives from its eye, target, up vector and frustum, using small
 * inputs whose results can be worked out by hand. Matrices keep the translation in the fourth row,
 * so m41 to m43 are elements 12 to 14 when read as a flat array. The last test fills the camera
 * from a scene node and a transform provider.
 */
#include "qeb/xs/XCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XMatrix.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {
// Reads the matrix as 16 floats in a row from m11; the diagonal falls on 0, 5, 10 and 15, the
// multiples of 5.
void XCameraTestExpectIdentity(const XMatrix4f& m) {
  const float* p = &m.m11;
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[i], (i % 5 == 0) ? 1.0f : 0.0f) << "element " << i;
}

// Hands out its transform whatever hr says, so a test picks the provider's result separately from
// the matrix. The pointer refers to a member and is good only while the provider lives.
struct XCameraTestProvider : IXCameraTransformProvider {
  HRESULT hr = 0;
  XMatrix43f transform;
  HRESULT GetTransform(XContainer*, void*, const XMatrix43f** pp) override {
    *pp = &transform;
    return hr;
  }
};
}  // namespace

TEST(XCameraTest, ANewCameraLooksDownMinusZ) {
  QebPtr<XCamera> pCamera = new XCamera;
  XCameraTestExpectIdentity(pCamera->GetViewMatrix());
  // With left equal to right these extents allow no projection, since 2n / (r - l) would divide by
  // zero; the identity stands until SetFrustum.
  XCameraTestExpectIdentity(pCamera->GetProjectionMatrix());
  EXPECT_EQ(pCamera->GetFrustum().fRight, -1.0f);  // all four extents start at -1
  EXPECT_EQ(pCamera->GetFrustum().fFar, 300.0f);
  EXPECT_TRUE(pCamera->GetRotatedTranslation());
  EXPECT_EQ(pCamera->GetCameraClass(), &XCamera::c_class);
}

TEST(XCameraTest, PerspectiveAndOrthographicProjections) {
  QebPtr<XCamera> pCamera = new XCamera;
  ASSERT_EQ(pCamera->SetFrustum(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 300.0f, false), 0);
  // The pointer is kept across the second SetFrustum, which therefore has to rewrite the same
  // matrix in place.
  const float* p = &pCamera->GetProjectionMatrix().m11;
  EXPECT_FLOAT_EQ(p[0], 1.0f);
  EXPECT_FLOAT_EQ(p[5], 1.0f);
  EXPECT_FLOAT_EQ(p[10], -301.0f / 299.0f);
  EXPECT_FLOAT_EQ(p[14], -600.0f / 299.0f);
  EXPECT_FLOAT_EQ(p[11], -1.0f);
  EXPECT_FLOAT_EQ(p[15], 0.0f);
  ASSERT_EQ(pCamera->SetFrustum(0.0f, 384.0f, 0.0f, 288.0f, 10.0f, 1000.0f, true), 0);
  EXPECT_FLOAT_EQ(p[0], 2.0f / 384.0f);
  EXPECT_FLOAT_EQ(p[12], -1.0f);
  EXPECT_FLOAT_EQ(p[13], -1.0f);
  EXPECT_FLOAT_EQ(p[10], -2.0f / 990.0f);
  EXPECT_FLOAT_EQ(p[14], -1010.0f / 990.0f);
  EXPECT_FLOAT_EQ(p[15], 1.0f);
  // The inverse projection undoes the orthographic mapping.
  XVector3f out;
  pCamera->SetPosition(XVector3f{0.0f, 0.0f, 0.0f});
  // x = 192 * 2 / 384 - 1 = 0 and y = 72 * 2 / 288 - 1 = -0.5.
  ASSERT_EQ(pCamera->ProjectPoint(XVector3f{192.0f, 72.0f, -100.0f}, out), 0);
  EXPECT_NEAR(out.x, 0.0f, 1e-5f);
  EXPECT_NEAR(out.y, -0.5f, 1e-5f);
  XVector3f back;
  pCamera->UnprojectPoint(out, back);
  EXPECT_NEAR(back.x, 192.0f, 1e-3f);
  EXPECT_NEAR(back.y, 72.0f, 1e-3f);
  EXPECT_NEAR(back.z, -100.0f, 1e-3f);
}

TEST(XCameraTest, UpVectorsParallelToTheViewFallBack) {
  QebPtr<XCamera> pCamera = new XCamera;
  // Looking down -z with up along the view: +y is taken.
  pCamera->SetUpVector(XVector3f{0.0f, 0.0f, 1.0f});
  const XMatrix4f* m = &pCamera->GetViewMatrix();
  EXPECT_FLOAT_EQ(m->m22, 1.0f);
  // Looking down -y with up along y: +z is taken.
  pCamera->SetLookAt(XVector3f{0.0f, -1.0f, 0.0f});
  pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
  // The view's columns are right, up and f, where f points from the target back to the eye:
  // looking down -y makes f +y.
  m = &pCamera->GetViewMatrix();
  EXPECT_FLOAT_EQ(m->m32, 1.0f);  // u.z
  EXPECT_FLOAT_EQ(m->m23, 1.0f);  // f.y
}

TEST(XCameraTest, TranslationFollowsTheRotatedTranslationByte) {
  QebPtr<XCamera> pCamera = new XCamera;
  pCamera->SetPosition(XVector3f{3.0f, 4.0f, 5.0f});
  pCamera->SetLookAt(XVector3f{3.0f, 4.0f, 0.0f});
  pCamera->SetRotatedTranslation(false);
  const XMatrix4f& m = pCamera->GetViewMatrix();
  EXPECT_FLOAT_EQ(m.m41, -3.0f);
  EXPECT_FLOAT_EQ(m.m42, -4.0f);
  EXPECT_FLOAT_EQ(m.m43, -5.0f);
  // Set from the side: the rotated translation differs from -eye.
  pCamera->SetRotatedTranslation(true);
  // The eye now looks along -x, so the rotated m43 is -3 where the plain one would be -5.
  pCamera->SetLookAt(XVector3f{0.0f, 4.0f, 5.0f});
  const XMatrix4f& v = pCamera->GetViewMatrix();
  EXPECT_FLOAT_EQ(v.m43, -3.0f);  // -(eye . f), f = +x
  // The camera matrix is the view's inverse: it puts the eye back.
  EXPECT_NEAR(pCamera->GetCameraMatrix().m41, 3.0f, 1e-5f);
  EXPECT_NEAR(pCamera->GetCameraMatrix().m43, 5.0f, 1e-5f);
}

TEST(XCameraTest, AnEyeOnItsTargetKeepsThePreviousView) {
  QebPtr<XCamera> pCamera = new XCamera;
  pCamera->SetPosition(XVector3f{0.0f, 0.0f, 5.0f});
  // A copy, because the getter returns a reference and comparing the camera's matrix with itself
  // would prove nothing. With eye and target equal there is no direction to build a view from.
  const XMatrix4f before = pCamera->GetViewMatrix();
  pCamera->SetLookAt(XVector3f{0.0f, 0.0f, 5.0f});
  const XMatrix4f& after = pCamera->GetViewMatrix();
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof(before)));
}

TEST(XCameraTest, NonFiniteValuesAssertAndAreKept) {
  QebPtr<XCamera> pCamera = new XCamera;
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  pCamera->SetPosition(XVector3f{fNan, 0.0f, 0.0f});  // reported, then stored
  // NaN compares unequal to everything, itself included, so isnan is the only usable check.
  EXPECT_TRUE(std::isnan(pCamera->GetPosition().x));
}

TEST(XCameraTest, ASceneCameraGivesTheFrustumAndTheView) {
  XSceneCamera* pNode = xstest::New<XSceneCamera>();
  ASSERT_NE(pNode, nullptr);
  pNode->m_Aperture = XVector2f{1.0f, 0.75f};
  pNode->m_FocalLength = 25.4f;
  pNode->m_NearClip = 2.0f;
  pNode->m_FarClip = 50.0f;
  QebPtr<XCamera> pCamera = new XCamera;
  XCameraTestProvider provider;
  // The frustum comes from the node's own fields and is set even when the provider fails. Here the
  // extents are half the aperture: 1 / 2 and 0.75 / 2.
  provider.hr = E_FAIL;
  EXPECT_EQ(pCamera->SetFromSceneCamera(pNode, nullptr, &provider), 0);
  EXPECT_FLOAT_EQ(pCamera->GetFrustum().fLeft, -0.5f);
  EXPECT_FLOAT_EQ(pCamera->GetFrustum().fRight, 0.5f);
  EXPECT_FLOAT_EQ(pCamera->GetFrustum().fBottom, -0.375f);
  EXPECT_FLOAT_EQ(pCamera->GetFrustum().fTop, 0.375f);
  EXPECT_EQ(pCamera->GetFrustum().fNear, 2.0f);
  provider.hr = 0;
  // This places the camera in the world; the view is the inverse, hence -1 and -3.
  provider.transform.SetTranslation(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(pCamera->SetFromSceneCamera(pNode, nullptr, &provider), E_FAIL);
  EXPECT_FLOAT_EQ(pCamera->GetViewMatrix().m41, -1.0f);
  EXPECT_FLOAT_EQ(pCamera->GetViewMatrix().m43, -3.0f);
  pNode->Release();
}
