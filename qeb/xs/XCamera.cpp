#include "qeb/xs/XCamera.h"

#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XCameraInfo = {
    "XCamera", 0, sizeof(XCamera), &CLSID_XCamera, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
QebClass XCamera::c_class(&s_XCameraInfo, &XCamera::c_class, &QebCreateTracked<XCamera>, kCategoryObject, nullptr);

HRESULT XCamera::SetPosition(const XVector3f& rPosition) {
  m_Position = rPosition;
  return 0;
}

HRESULT XCamera::SetLookAt(const XVector3f& rPoint) {
  m_LookAt = rPoint;
  return 0;
}

HRESULT XCamera::SetUp(const XVector3f& rUp) {
  m_Up = rUp;
  return 0;
}

HRESULT XCamera::SetProjection(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar,
                               bool bOrthographic) {
  m_Projection = Projection{fLeft, fRight, fBottom, fTop, fNear, fFar, bOrthographic};
  return 0;
}
