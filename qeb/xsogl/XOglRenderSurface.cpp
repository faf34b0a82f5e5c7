/*
 * Holds a screen, a pixel format and a size. Initialise asks both objects for the interfaces
 * needed and keeps the counted references until the next Initialise or the destructor releases
 * them.
 */
#include "qeb/xsogl/XOglRenderSurface.h"

#include "qeb/xsogl/XOglPixelFormat.h"
#include "qeb/xsogl/XOglScreen.h"
#include "qeb/xsogl/XSOglUnit.h"

namespace {

const QebClassInfo s_XOglRenderSurfaceInfo = {"XOglRenderSurface", 0, sizeof(XOglRenderSurface),
                                              &CLSID_XOglRenderSurface, &g_XSOglUnit, 0, 0, 0, nullptr, nullptr};

// The interface the object answers, counted; null for a null object or one
// that does not answer.
template <class T>
T* XOglRenderSurfaceQuery(IXUnknown* pObject, const GUID& iid) {
  void* p = nullptr;
  // A successful QueryInterface hands over a reference, which the caller of this helper must
  // release.
  if (pObject == nullptr || FAILED(pObject->QueryInterface(iid, &p))) return nullptr;
  return static_cast<T*>(p);
}

}  // namespace

QebClass XOglRenderSurface::c_class(&s_XOglRenderSurfaceInfo, &XOglRenderSurface::c_class,
                                    &QebCreateTracked<XOglRenderSurface>, kCategoryObject, nullptr);

XOglRenderSurface::XOglRenderSurface() = default;

XOglRenderSurface::~XOglRenderSurface() {
  if (m_pScreen) m_pScreen->Release();
  if (m_pPixelFormat) m_pPixelFormat->Release();
}

// Either pointer may be null when only one dimension is wanted.
void XOglRenderSurface::GetSize(int32_t* piWidth, int32_t* piHeight) {
  if (piWidth) *piWidth = m_iWidth;
  if (piHeight) *piHeight = m_iHeight;
}

HRESULT XOglRenderSurface::Initialise(IXUnknown* pScreen, int32_t iWidth, int32_t iHeight, IXUnknown* pPixelFormat) {
  IXOglScreen* pNewScreen = XOglRenderSurfaceQuery<IXOglScreen>(pScreen, IID_IXOglScreen);
  IXOglPixelFormat* pNewFormat = XOglRenderSurfaceQuery<IXOglPixelFormat>(pPixelFormat, IID_IXOglPixelFormat);
  // The old references go only after the new ones are taken, so passing the object already held
  // cannot destroy it in between.
  if (m_pScreen) m_pScreen->Release();
  if (m_pPixelFormat) m_pPixelFormat->Release();
  m_pScreen = pNewScreen;
  m_pPixelFormat = pNewFormat;
  m_iWidth = iWidth;
  m_iHeight = iHeight;
  // Succeeds even when a query gave null, so GetScreen and GetPixelFormat may return null
  // afterwards.
  return 0;
}
