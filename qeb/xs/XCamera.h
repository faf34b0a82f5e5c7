// A camera: position, look-at point, up vector and projection window.
#pragma once

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xmath/XVector3.h"

inline constexpr GUID CLSID_XCamera = {0xFFE4C5F7, 0x607D, 0x4DAC, {0x9B, 0xCC, 0x95, 0x38, 0xB4, 0x09, 0xCF, 0xB7}};
inline constexpr GUID IID_IXCamera = {0x7F2F5AFB, 0x1BF2, 0x4F92, {0xAD, 0xEF, 0x58, 0x64, 0x35, 0x8C, 0x97, 0x68}};

class IXCamera : public IXTypedObject {
 public:
  virtual HRESULT SetPosition(const XVector3f& rPosition) = 0;
  virtual HRESULT SetLookAt(const XVector3f& rPoint) = 0;
  virtual HRESULT SetUp(const XVector3f& rUp) = 0;
  // The projection window at the near plane, the far plane, and whether the
  // projection is orthographic.
  virtual HRESULT SetProjection(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar,
                                bool bOrthographic) = 0;
};

class XCamera : public QebObject<IXCamera, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XCamera)
  QEB_BEGIN_INTERFACE_MAP(XCamera)
  QEB_INTERFACE_ENTRY(IID_IXCamera, IXCamera)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXCamera)
  QEB_END_INTERFACE_MAP()

 public:
  struct Projection {
    float fLeft = -1.0f, fRight = 1.0f, fBottom = -1.0f, fTop = 1.0f, fNear = 1.0f, fFar = 1000.0f;
    bool bOrthographic = false;
  };

  XCamera() = default;
  ~XCamera() override = default;

  HRESULT SetPosition(const XVector3f& rPosition) override;
  HRESULT SetLookAt(const XVector3f& rPoint) override;
  HRESULT SetUp(const XVector3f& rUp) override;
  HRESULT SetProjection(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar,
                        bool bOrthographic) override;

  const XVector3f& GetPosition() const { return m_Position; }
  const XVector3f& GetLookAt() const { return m_LookAt; }
  const XVector3f& GetUp() const { return m_Up; }
  const Projection& GetProjection() const { return m_Projection; }

 private:
  XVector3f m_Position{0.0f, 0.0f, 0.0f};
  XVector3f m_LookAt{0.0f, 0.0f, -1.0f};
  XVector3f m_Up{0.0f, 1.0f, 0.0f};
  Projection m_Projection;
};
