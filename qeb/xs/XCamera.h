// The engine's camera: an eye, a look-at point and an up vector give the
// view matrix; a frustum gives the projection matrix; their inverses serve
// picking and screen-to-world conversion. Matrices are rebuilt lazily:
// setters mark what is stale, getters rebuild it.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector3.h"

class XContainer;

inline constexpr GUID CLSID_XCamera = {0xFFE4C5F7, 0x607D, 0x4DAC, {0x9B, 0xCC, 0x95, 0x38, 0xB4, 0x09, 0xCF, 0xB7}};
inline constexpr GUID IID_IXCamera = {0x7F2F5AFB, 0x1BF2, 0x4F92, {0xAD, 0xEF, 0x58, 0x64, 0x35, 0x8C, 0x97, 0x68}};

// The camera's frustum: for a perspective camera the four extents are those
// of the view at distance 1 from the eye.
struct XCameraFrustum {
  float fLeft = -1.0f;
  float fRight = -1.0f;
  float fBottom = -1.0f;
  float fTop = -1.0f;
  float fNear = 1.0f;
  float fFar = 300.0f;
  uint8_t bOrthographic = 0;
};

// Gives a scene camera node's world transform (SetFromSceneCamera).
class IXCameraTransformProvider {
 public:
  virtual ~IXCameraTransformProvider() = default;
  // E_FAIL when the node has no transform; otherwise *ppTransform is set.
  virtual HRESULT GetTransform(XContainer* pNode, void* pArgument, const XMatrix43f** ppTransform) = 0;
};

class IXCamera : public IXTypedObject {
 public:
  virtual HRESULT Prepare() = 0;
  virtual const XMatrix4f& GetViewMatrix() = 0;
  virtual const XMatrix4f& GetCameraMatrix() = 0;
  virtual HRESULT SetViewMatrix(const XMatrix4f& rMatrix) = 0;
  virtual const XMatrix4f& GetProjectionMatrix() = 0;
  virtual const XMatrix43f& GetInverseProjection() = 0;
  virtual const XCameraFrustum& GetFrustum() = 0;
  virtual HRESULT SetFrustum(const XCameraFrustum& rFrustum) = 0;
  virtual HRESULT SetPosition(const XVector3f& rPosition) = 0;
  virtual HRESULT SetLookAt(const XVector3f& rLookAt) = 0;
  virtual HRESULT SetUpVector(const XVector3f& rVUP) = 0;
  virtual const XVector3f& GetPosition() = 0;
  virtual const XVector3f& GetLookAt() = 0;
  virtual const XVector3f& GetUpVector() = 0;
  virtual HRESULT SetFromSceneCamera(XContainer* pSceneCamera, void* pArgument,
                                     IXCameraTransformProvider* pProvider) = 0;
  virtual HRESULT UnprojectPoint(const XVector3f& rIn, XVector3f& rOut) = 0;
  virtual HRESULT ProjectPoint(const XVector3f& rIn, XVector3f& rOut) = 0;
  virtual bool GetRotatedTranslation() = 0;
  virtual void SetRotatedTranslation(bool bRotated) = 0;
  virtual QebClass* GetCameraClass() = 0;
};

class XCamera : public QebObject<IXCamera, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XCamera)
  QEB_BEGIN_INTERFACE_MAP(XCamera)
  QEB_INTERFACE_ENTRY(IID_IXCamera, IXCamera)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXCamera)
  QEB_END_INTERFACE_MAP()

 public:
  XCamera() = default;
  ~XCamera() override = default;

  HRESULT Prepare() override { return 0; }
  const XMatrix4f& GetViewMatrix() override;
  const XMatrix4f& GetCameraMatrix() override;
  HRESULT SetViewMatrix(const XMatrix4f& rMatrix) override;
  const XMatrix4f& GetProjectionMatrix() override { return m_Projection; }
  const XMatrix43f& GetInverseProjection() override;
  const XCameraFrustum& GetFrustum() override { return m_Frustum; }
  HRESULT SetFrustum(const XCameraFrustum& rFrustum) override;
  HRESULT SetPosition(const XVector3f& rPosition) override;
  HRESULT SetLookAt(const XVector3f& rLookAt) override;
  HRESULT SetUpVector(const XVector3f& rVUP) override;
  const XVector3f& GetPosition() override { return m_Position; }
  const XVector3f& GetLookAt() override { return m_LookAt; }
  const XVector3f& GetUpVector() override { return m_Up; }
  HRESULT SetFromSceneCamera(XContainer* pSceneCamera, void* pArgument,
                             IXCameraTransformProvider* pProvider) override;
  HRESULT UnprojectPoint(const XVector3f& rIn, XVector3f& rOut) override;
  HRESULT ProjectPoint(const XVector3f& rIn, XVector3f& rOut) override;
  bool GetRotatedTranslation() override { return m_bRotatedTranslation != 0; }
  void SetRotatedTranslation(bool bRotated) override { m_bRotatedTranslation = bRotated ? 1 : 0; }
  QebClass* GetCameraClass() override { return &c_class; }

  // The frustum of the six values and the orthographic flag.
  HRESULT SetFrustum(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar,
                     bool bOrthographic) {
    return SetFrustum(XCameraFrustum{fLeft, fRight, fBottom, fTop, fNear, fFar, static_cast<uint8_t>(bOrthographic)});
  }

 private:
  void RebuildView();
  void StoreEyeValue(XVector3f& rOut, const XVector3f& rIn, const char* pszAssertion);
  void RebuildProjection();

  XMatrix4f m_View;
  XMatrix4f m_Camera;
  XMatrix4f m_Projection;
  XMatrix43f m_InverseProjection;
  XCameraFrustum m_Frustum;
  [[maybe_unused]] uint8_t m_uProjectionMode = 0;  // never set through the interface
  XVector3f m_Position{0.0f, 0.0f, 0.0f};
  XVector3f m_LookAt{0.0f, 0.0f, -1.0f};
  XVector3f m_Up{0.0f, 1.0f, 0.0f};
  uint8_t m_bViewStale = 1;
  uint8_t m_bCameraStale = 1;
  uint8_t m_bInverseProjectionStale = 1;
  uint8_t m_bRotatedTranslation = 1;
};
