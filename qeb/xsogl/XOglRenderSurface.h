// A drawable surface named by screen, pixel format and size.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"

class IXOglScreen;
class IXOglPixelFormat;

// Also the render-target interface the render context asks of a target that
// is not a window.
inline constexpr GUID IID_IXOglRenderSurface = {
    0xDD3397A0, 0xB059, 0x4574, {0xB9, 0xFF, 0xC5, 0x2A, 0x70, 0xAE, 0xE9, 0xC1}};
inline constexpr GUID CLSID_XOglRenderSurface = {
    0x182DEFCD, 0xCDD8, 0x4A99, {0xB0, 0x5D, 0x58, 0x1D, 0x19, 0x9D, 0x51, 0x9A}};

class IXOglRenderSurface : public IXUnknown {
 public:
  virtual IXOglScreen* GetScreen() = 0;
  virtual void* ReservedSurfaceOp() = 0;
  virtual void GetSize(int32_t* piWidth, int32_t* piHeight) = 0;
  virtual HRESULT ReservedSurfaceOpB() = 0;
  virtual QebClass* GetClassRecord() = 0;
  virtual HRESULT Initialise(IXUnknown* pScreen, int32_t iWidth, int32_t iHeight, IXUnknown* pPixelFormat) = 0;
};

class XOglRenderSurface : public QebObject<IXOglRenderSurface, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }

  QEB_BEGIN_INTERFACE_MAP(XOglRenderSurface)
  QEB_INTERFACE_ENTRY(IID_IXOglRenderSurface, IXOglRenderSurface)
  QEB_END_INTERFACE_MAP()

  XOglRenderSurface();
  ~XOglRenderSurface() override;

  IXOglScreen* GetScreen() override { return m_pScreen; }
  void* ReservedSurfaceOp() override { return nullptr; }
  void GetSize(int32_t* piWidth, int32_t* piHeight) override;
  HRESULT ReservedSurfaceOpB() override { return E_NOTIMPL; }
  QebClass* GetClassRecord() override { return &c_class; }
  // Takes the screen and pixel format through their interfaces (either may
  // be null, or not answer, giving null) in place of the ones held.
  HRESULT Initialise(IXUnknown* pScreen, int32_t iWidth, int32_t iHeight, IXUnknown* pPixelFormat) override;
  IXOglPixelFormat* GetPixelFormat() const { return m_pPixelFormat; }

 private:
  IXOglScreen* m_pScreen = nullptr;            // counted
  IXOglPixelFormat* m_pPixelFormat = nullptr;  // counted
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
};
