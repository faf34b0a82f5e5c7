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
inline constexpr GUID IID_IXListener = {
    0x8C51F03A, 0x2E6D, 0x4A97, {0xB4, 0x08, 0x5D, 0x3F, 0x91, 0xC6, 0x27, 0xE0}};

class IXListener : public IXTypedObject {
 public:
  virtual HRESULT SetPosition(const XVector3f& position) = 0;
  virtual HRESULT SetOrientation(const XVector3f& forward, const XVector3f& up) = 0;
  virtual HRESULT SetVelocity(const XVector3f& velocity) = 0;
  virtual HRESULT GetPosition(XVector3f& out) const = 0;
  virtual HRESULT GetOrientation(XVector3f& forward, XVector3f& up) const = 0;
  virtual HRESULT GetVelocity(XVector3f& out) const = 0;
  virtual const XMatrix4f& GetViewMatrix() = 0;
  virtual void Reserved0() {}
  virtual bool Reserved1() { return true; }
};

class XListener : public QebObject<IXListener, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XListener)
  QEB_BEGIN_INTERFACE_MAP(XListener)
  QEB_INTERFACE_ENTRY(IID_IXListener, IXListener)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXListener)
  QEB_END_INTERFACE_MAP()

 public:
  // At the origin, looking along +z with +y up.
  XListener();
  ~XListener() override;
  XListener(const XListener&) = delete;
  XListener& operator=(const XListener&) = delete;

  HRESULT SetPosition(const XVector3f& position) override;
  // Forward and up are kept as given; the camera looks at position + 2 x
  // forward, with the position held at this moment.
  HRESULT SetOrientation(const XVector3f& forward, const XVector3f& up) override;
  HRESULT SetVelocity(const XVector3f& velocity) override {
    m_Velocity = velocity;
    return S_OK;
  }
  HRESULT GetPosition(XVector3f& out) const override;
  const XVector3f& GetPosition() const { return m_Position; }
  HRESULT GetOrientation(XVector3f& forward, XVector3f& up) const override {
    forward = m_Forward;
    up = m_Up;
    return S_OK;
  }
  HRESULT GetVelocity(XVector3f& out) const override {
    out = m_Velocity;
    return S_OK;
  }
  const XVector3f& GetVelocity() const { return m_Velocity; }
  // The camera's view matrix (an identity one without a camera).
  const XMatrix4f& GetViewMatrix() override;
  XCamera* GetCamera() const { return m_pCamera.Get(); }

 private:
  // Reports "m_pListCam" without a camera.
  bool HasCamera() const;
  QebPtr<XCamera> m_pCamera;
  XVector3f m_Position{0.0f, 0.0f, 0.0f};
  XVector3f m_Velocity{0.0f, 0.0f, 0.0f};
  XVector3f m_Up{0.0f, 1.0f, 0.0f};
  XVector3f m_Forward{0.0f, 0.0f, 1.0f};
};
