/*
 * Position, orientation and velocity live in plain members, which the getters answer from;
 * position and orientation are also passed on to a camera, from which the view matrix is read. The
 * setters write the member before they test for the camera, so the stored values are right without
 * one.
 */
#include "qeb/xsound/XListener.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebCast.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsound/XSoundUnit.h"

namespace {

const QebClassInfo s_XListenerInfo = {
    "XListener", 0, static_cast<uint16_t>(sizeof(XListener)), &CLSID_XListener, &g_XSoundUnit, 0, 0, 0, nullptr,
    nullptr};

}  // namespace

QebClass XListener::c_class(&s_XListenerInfo, &XListener::c_class, &QebCreateTracked<XListener>, kCategoryObject,
                            nullptr);

// The camera is made by its class id (or by hand where the classes are
// not registered).
XListener::XListener() {
  if (IXUnknown* pObject = QebCreateObject(CLSID_XCamera))
    m_pCamera = QebCast<XCamera>(static_cast<XCamera::Interface*>(pObject));
  else
    m_pCamera = new XCamera;
  m_pCamera->SetPosition(m_Position);
  m_pCamera->SetLookAt(m_Position + m_Forward * 2.0f);
  m_pCamera->SetUpVector(m_Up);
}

XListener::~XListener() = default;

bool XListener::HasCamera() const {
  if (m_pCamera == nullptr) QebAssertFailed("XListener", __LINE__, "m_pListCam");
  return m_pCamera != nullptr;
}

// Moves the camera's eye but not its look-at point, so for a new place and direction call this
// first, then SetOrientation: at (1, 0, 0) with forward (0, 0, 1) the camera then looks at (1, 0,
// 2).
HRESULT XListener::SetPosition(const XVector3f& position) {
  m_Position = position;
  if (HasCamera()) m_pCamera->SetPosition(position);
  return S_OK;
}

HRESULT XListener::SetOrientation(const XVector3f& forward, const XVector3f& up) {
  m_Forward = forward;
  m_Up = up;
  if (HasCamera()) {
    m_pCamera->SetLookAt(m_Position + forward * 2.0f);
    m_pCamera->SetUpVector(up);
  }
  return S_OK;
}

HRESULT XListener::GetPosition(XVector3f& out) const {
  // Called for its report alone; the position comes from the member either way.
  HasCamera();
  out = m_Position;
  return S_OK;
}

const XMatrix4f& XListener::GetViewMatrix() {
  return HasCamera() ? m_pCamera->GetViewMatrix() : XMatrix4f::c_Identity;
}
