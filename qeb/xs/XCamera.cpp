/*
 * Builds the view matrix from eye, target and up vector and the projection matrix from the
 * frustum, and carries points through both or back. Points are row vectors, multiplied from the
 * left, with the translation in the fourth row. The eye setters only mark the view and its inverse
 * stale, while a new frustum rebuilds the projection at once and leaves just its inverse for
 * later. GetCameraMatrix goes through GetViewMatrix, so asking for the inverse brings the view up
 * to date first.
 */
#include "qeb/xs/XCamera.h"

#include <cmath>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XCameraInfo = {
    "XCamera", 0, sizeof(XCamera), &CLSID_XCamera, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
QebClass XCamera::c_class(&s_XCameraInfo, &XCamera::c_class, &QebCreateTracked<XCamera>, kCategoryObject, nullptr);

namespace XCameraDetail {
float Dot(const XVector3f& a, const XVector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
XVector3f Sub(const XVector3f& a, const XVector3f& b) { return XVector3f{a.x - b.x, a.y - b.y, a.z - b.z}; }
XVector3f Scaled(const XVector3f& a, float s) { return XVector3f{a.x * s, a.y * s, a.z * s}; }
float Length(const XVector3f& a) { return XMath::Sqrt(Dot(a, a)); }
// A zero vector is reported by the assertion and then returned unchanged, which avoids dividing by
// zero.
XVector3f Normalised(const XVector3f& a) {
  const float x = a.x, y = a.y, z = a.z;
  QEB_ASSERT(x * x + y * y + z * z != 0.0f);
  const float fLength = Length(a);
  return fLength != 0.0f ? Scaled(a, 1.0f / fLength) : a;
}
// p times the 4 x 3 matrix (rotation rows, then the translation).
XVector3f Transform(const XVector3f& p, const XMatrix43f& m) {
  return XVector3f{p.x * m.m11 + p.y * m.m21 + p.z * m.m31 + m.m41, p.x * m.m12 + p.y * m.m22 + p.z * m.m32 + m.m42,
                   p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + m.m43};
}
bool Finite(const XVector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace XCameraDetail

// Makes three perpendicular unit axes: f from the target back to the eye, u upwards and r to the
// right, so the camera looks along -f. The default eye at the origin, target (0, 0, -1) and up (0,
// 1, 0) give f = (0, 0, 1), u = (0, 1, 0) and r = (1, 0, 0).
void XCamera::RebuildView() {
  using namespace XCameraDetail;
  XVector3f f = Sub(m_Position, m_LookAt);
  // An eye on its target has no direction to look in: the previous view
  // stays, and counts as rebuilt.
  if (f.x == 0.0f && f.y == 0.0f && f.z == 0.0f) return;
  f = Normalised(f);
  // Takes out the part of the up vector that lies along f; what remains is perpendicular to f.
  XVector3f u = Sub(m_Up, Scaled(f, Dot(m_Up, f)));
  // An up vector parallel to f leaves nothing, so the y axis is tried and then the z axis. Looking
  // straight down with y up, f is (0, 1, 0), both y attempts give zero, and u becomes (0, 0, 1).
  if (Length(u) < 1e-6f) {
    u = Sub(XVector3f{0.0f, 1.0f, 0.0f}, Scaled(f, f.y));
    if (Length(u) < 1e-6f) u = Sub(XVector3f{0.0f, 0.0f, 1.0f}, Scaled(f, f.z));
  }
  u = Normalised(u);
  // The cross product u x f. Both are unit length and perpendicular, so r needs no normalising.
  const XVector3f r{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
  // The axes go into the columns, so that a row vector times the matrix yields its dot products
  // with r, u and f.
  m_View.m11 = r.x;
  m_View.m21 = r.y;
  m_View.m31 = r.z;
  m_View.m12 = u.x;
  m_View.m22 = u.y;
  m_View.m32 = u.z;
  m_View.m13 = f.x;
  m_View.m23 = f.y;
  m_View.m33 = f.z;
  // With the flag on, the eye itself maps to the origin. An eye at (5, 0, 0) looking at the origin
  // with y up gets the row (0, 0, -5); with the flag off it gets (-5, 0, 0).
  if (m_bRotatedTranslation) {
    m_View.m41 = -Dot(m_Position, r);
    m_View.m42 = -Dot(m_Position, u);
    m_View.m43 = -Dot(m_Position, f);
  } else {
    m_View.m41 = -m_Position.x;
    m_View.m42 = -m_Position.y;
    m_View.m43 = -m_Position.z;
  }
}

// The reference is to the member itself, so a later rebuild changes what the caller sees through
// it.
const XMatrix4f& XCamera::GetViewMatrix() {
  if (m_bViewStale) {
    RebuildView();
    m_bViewStale = 0;
  }
  return m_View;
}

const XMatrix4f& XCamera::GetCameraMatrix() {
  if (m_bCameraStale) {
    m_Camera.SetInverse(GetViewMatrix());
    m_bCameraStale = 0;
  }
  return m_Camera;
}

HRESULT XCamera::SetViewMatrix(const XMatrix4f& rMatrix) {
  m_View = rMatrix;
  m_bCameraStale = 1;
  return 0;
}

// Inverts the 4 x 3 form of the projection, the same form ProjectPoint multiplies by, so that
// UnprojectPoint can undo it.
const XMatrix43f& XCamera::GetInverseProjection() {
  if (m_bInverseProjectionStale) {
    XMatrix43f projection;
    projection.Set(m_Projection);
    m_InverseProjection.SetInverse(projection);
    m_bInverseProjectionStale = 0;
  }
  return m_InverseProjection;
}

// Left and right, bottom and top, near and far must differ, because each difference is a divisor.
void XCamera::RebuildProjection() {
  const float l = m_Frustum.fLeft, r = m_Frustum.fRight, b = m_Frustum.fBottom, t = m_Frustum.fTop;
  const float n = m_Frustum.fNear, f = m_Frustum.fFar;
  XMatrix4f& m = m_Projection;
  m.m11 = 2.0f / (r - l);
  m.m22 = 2.0f / (t - b);
  m.m12 = m.m13 = m.m14 = m.m21 = m.m23 = m.m24 = 0.0f;
  // The extents are those at distance 1, so the near distance does not scale m11 and m22. With
  // near 1 and far 3, m33 is -2 and m43 is -3: view z -1 gives -1 over w 1, and z -3 gives 3 over
  // w 3, so depth runs from -1 to 1.
  if (!m_Frustum.bOrthographic) {
    m.m31 = (l + r) / (r - l);
    m.m32 = (b + t) / (t - b);
    m.m33 = -(n + f) / (f - n);
    m.m34 = -1.0f;
    m.m41 = 0.0f;
    m.m42 = 0.0f;
    m.m43 = -2.0f * n * f / (f - n);
    m.m44 = 0.0f;
  } else {
    // Depth is linear here and w stays 1. With near 1 and far 3, m33 is -1 and m43 is -2, so z -1
    // gives -1 and z -3 gives 1.
    m.m31 = m.m32 = m.m34 = 0.0f;
    m.m41 = -(l + r) / (r - l);
    m.m42 = -(b + t) / (t - b);
    m.m33 = -2.0f / (f - n);
    m.m43 = -(n + f) / (f - n);
    m.m44 = 1.0f;
  }
  m_bInverseProjectionStale = 1;
}

HRESULT XCamera::SetFrustum(const XCameraFrustum& rFrustum) {
  m_Frustum = rFrustum;
  m_Frustum.bOrthographic = rFrustum.bOrthographic ? 1 : 0;
  RebuildProjection();
  return 0;
}

void XCamera::StoreEyeValue(XVector3f& rOut, const XVector3f& rIn, const char* pszAssertion) {
  // A non-finite value is reported and still stored.
  if (!XCameraDetail::Finite(rIn)) QebAssertFailed(__FILE__, __LINE__, pszAssertion);
  rOut = rIn;
  // Both flags are needed: GetCameraMatrix tests only its own, and would otherwise return the
  // inverse of the old view.
  m_bViewStale = m_bCameraStale = 1;
}

HRESULT XCamera::SetPosition(const XVector3f& rPosition) {
  StoreEyeValue(m_Position, rPosition, "QebFinite(rPosition.x) && QebFinite(rPosition.y) && QebFinite(rPosition.z)");
  return 0;
}

HRESULT XCamera::SetLookAt(const XVector3f& rLookAt) {
  StoreEyeValue(m_LookAt, rLookAt, "QebFinite(rLookAt.x) && QebFinite(rLookAt.y) && QebFinite(rLookAt.z)");
  return 0;
}

HRESULT XCamera::SetUpVector(const XVector3f& rVUP) {
  StoreEyeValue(m_Up, rVUP, "QebFinite(rVUP.x) && QebFinite(rVUP.y) && QebFinite(rVUP.z)");
  return 0;
}

HRESULT XCamera::SetFromSceneCamera(XContainer* pSceneCamera, void* pArgument, IXCameraTransformProvider* pProvider) {
  auto* pNode = static_cast<XSceneCamera*>(pSceneCamera);
  // The focal length is a divisor below; a null node or a zero length fails before anything is
  // changed.
  if (!pNode || pNode->m_FocalLength == 0.0f) return E_FAIL;
  m_Frustum.bOrthographic = 0;
  m_Frustum.fNear = pNode->m_NearClip;
  m_Frustum.fFar = pNode->m_FarClip;
  // Half the aperture over the focal length is the half extent at distance 1, as the frustum
  // expects. An aperture of 2 with a focal length of 50.8 gives 0.5, so the view runs from -0.5 to
  // 0.5.
  const float fHalfWidth = pNode->m_Aperture.x * 25.4f * 0.5f / pNode->m_FocalLength;
  const float fHalfHeight = pNode->m_Aperture.y * 25.4f * 0.5f / pNode->m_FocalLength;
  m_Frustum.fRight = fHalfWidth;
  m_Frustum.fLeft = -fHalfWidth;
  m_Frustum.fTop = fHalfHeight;
  m_Frustum.fBottom = -fHalfHeight;
  // Frustum and projection are already replaced when the provider is looked at, so they change
  // even if it is null.
  RebuildProjection();
  if (!pProvider) return E_FAIL;
  const XMatrix43f* pTransform = nullptr;
  const HRESULT hr = pProvider->GetTransform(pSceneCamera, pArgument, &pTransform);
  if (hr == E_FAIL) {
    m_bViewStale = 0;
    m_bCameraStale = 1;
    return 0;
  }
  QEB_ASSERT(pTransform != 0);
  if (!pTransform) return E_FAIL;
  XMatrix43f inverse;
  inverse.SetInverse(*pTransform);
  m_View = XMatrix4f{inverse.m11, inverse.m12, inverse.m13, 0.0f, inverse.m21, inverse.m22, inverse.m23, 0.0f,
                     inverse.m31, inverse.m32, inverse.m33, 0.0f, inverse.m41, inverse.m42, inverse.m43, 1.0f};
  return E_FAIL;
}

HRESULT XCamera::ProjectPoint(const XVector3f& rIn, XVector3f& rOut) {
  XMatrix43f view, projection;
  view.Set(GetViewMatrix());
  projection.Set(m_Projection);
  rOut = XCameraDetail::Transform(XCameraDetail::Transform(rIn, view), projection);
  if (!m_Frustum.bOrthographic && rOut.z != 0.0f) {
    rOut.x /= rOut.z;
    rOut.y /= rOut.z;
  }
  return 0;
}

// Runs ProjectPoint's steps backwards and needs the z it returned, not just x and y. A projected
// (4, 2, 2) was divided to (2, 1, 2); multiplying by z restores (4, 2, 2) before the two inverse
// matrices are applied.
HRESULT XCamera::UnprojectPoint(const XVector3f& rIn, XVector3f& rOut) {
  XVector3f p = rIn;
  if (!m_Frustum.bOrthographic) {
    p.x *= p.z;
    p.y *= p.z;
  }
  XMatrix43f camera;
  camera.Set(GetCameraMatrix());
  rOut = XCameraDetail::Transform(XCameraDetail::Transform(p, GetInverseProjection()), camera);
  return 0;
}
