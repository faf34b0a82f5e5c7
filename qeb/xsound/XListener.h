// The point from which sounds in space are heard. The audio manager makes
// one when it initialises and hands its place and orientation to the sound
// output on every update; the game's camera sets it from the view every
// frame. It keeps an engine camera as a second form of the same view, from
// which a view matrix can be read.
#pragma once

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector3.h"

class XCamera;

inline constexpr GUID CLSID_XListener = {
    0x3E8A51C2, 0x9B47, 0x4F06, {0x8C, 0x2D, 0x71, 0xE4, 0x05, 0xB9, 0x6A, 0x13}};

class XListener : public QebObject<IXTypedObject, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XListener)
  QEB_BEGIN_INTERFACE_MAP(XListener)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXTypedObject)
  QEB_END_INTERFACE_MAP()

 public:
  // At the origin, looking along +z with +y up.
  XListener();
  ~XListener() override;
  XListener(const XListener&) = delete;
  XListener& operator=(const XListener&) = delete;

  void SetPosition(const XVector3f& position);
  // Forward and up are kept as given; the camera looks at position + 2 x
  // forward, with the position held at this moment.
  void SetOrientation(const XVector3f& forward, const XVector3f& up);
  void SetVelocity(const XVector3f& velocity) { m_Velocity = velocity; }
  const XVector3f& GetPosition() const { return m_Position; }
  void GetOrientation(XVector3f& forward, XVector3f& up) const {
    forward = m_Forward;
    up = m_Up;
  }
  const XVector3f& GetVelocity() const { return m_Velocity; }
  const XMatrix4f& GetViewMatrix();
  XCamera* GetCamera() const { return m_pCamera.Get(); }

 private:
  QebPtr<XCamera> m_pCamera;
  XVector3f m_Position{0.0f, 0.0f, 0.0f};
  XVector3f m_Velocity{0.0f, 0.0f, 0.0f};
  XVector3f m_Up{0.0f, 1.0f, 0.0f};
  XVector3f m_Forward{0.0f, 0.0f, 1.0f};
};
