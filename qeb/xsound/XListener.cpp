#include "qeb/xsound/XListener.h"

#include "qeb/xs/XCamera.h"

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
