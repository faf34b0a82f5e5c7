#include "qeb/xsound/XListener.h"

#include "qeb/xs/XCamera.h"
#include "qeb/xsound/XSoundUnit.h"

namespace {

const QebClassInfo s_XListenerInfo = {
    "XListener", 0, static_cast<uint16_t>(sizeof(XListener)), &CLSID_XListener, &g_XSoundUnit, 0, 0, 0, nullptr,
    nullptr};

}  // namespace

QebClass XListener::c_class(&s_XListenerInfo, &XListener::c_class, &QebCreateTracked<XListener>, kCategoryObject,
                            nullptr);

XListener::XListener() : m_pCamera(new XCamera) {
  m_pCamera->SetPosition(m_Position);
  m_pCamera->SetLookAt(m_Position + m_Forward * 2.0f);
  m_pCamera->SetUpVector(m_Up);
}

XListener::~XListener() = default;

void XListener::SetPosition(const XVector3f& position) {
  m_Position = position;
  m_pCamera->SetPosition(position);
}

void XListener::SetOrientation(const XVector3f& forward, const XVector3f& up) {
  m_Forward = forward;
  m_Up = up;
  m_pCamera->SetLookAt(m_Position + forward * 2.0f);
  m_pCamera->SetUpVector(up);
}

const XMatrix4f& XListener::GetViewMatrix() { return m_pCamera->GetViewMatrix(); }
