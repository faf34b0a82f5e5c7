/*
 * Answers questions about the desktop, its pixel formats and its modes by calling a table of
 * platform functions and wrapping the results in reference-counted objects. The table is reached
 * through one process-wide pointer that SetPlatform swaps, so a change applies to existing screens
 * too, while the device context belongs to each screen and is handed to the resolution and pixel
 * format calls. Pixel formats are rebuilt at each call; display modes are kept once a list has
 * been obtained. The arrays handed to callers remain the screen's own storage.
 */
#include "qeb/xsogl/XOglScreen.h"

#include <string>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XSOglUnit.h"
#include "sys/display/SysDisplayModes.h"
#include "sys/gl/SysGlEgl.h"

namespace {

const QebClassInfo s_XOglScreenInfo = {"XOglScreen", 0, sizeof(XOglScreen), &CLSID_XOglScreen, &g_XSOglUnit,
                                       0, 0, 0, nullptr, nullptr};

// The desktop's size is the X screen's; without a display there is none.
bool XOglScreenResolution(void* /*pDeviceContext*/, int32_t& iWidth, int32_t& iHeight) {
  uint32_t w = 0, h = 0;
  if (!sys::GetX11ScreenSize(nullptr, w, h)) return false;
  iWidth = static_cast<int32_t>(w);
  iHeight = static_cast<int32_t>(h);
  return true;
}

// EGL's configurations stand for the device context's pixel formats.
std::vector<XPixelFormatDescriptor> XOglScreenPixelFormats(void* /*pDeviceContext*/) {
  std::string strWhy;
  std::vector<XPixelFormatDescriptor> out;
  for (const sys::EglPixelFormat& f : sys::ListEglPixelFormats(strWhy)) {
    XPixelFormatDescriptor d;
    if (f.bOpenGl) d.uFlags |= XPixelFormatDescriptor::kFlagSupportOpenGL;
    // EGL's window surfaces are back-buffered.
    if (f.bWindow) d.uFlags |= XPixelFormatDescriptor::kFlagDrawToWindow | XPixelFormatDescriptor::kFlagDoubleBuffer;
    d.uPixelType = f.bRgb ? XPixelFormatDescriptor::kTypeRgba : XPixelFormatDescriptor::kTypeColourIndex;
    d.uColourBits = static_cast<uint8_t>(f.iBufferBits);
    d.uRedBits = static_cast<uint8_t>(f.iRedBits);
    d.uGreenBits = static_cast<uint8_t>(f.iGreenBits);
    d.uBlueBits = static_cast<uint8_t>(f.iBlueBits);
    d.uAlphaBits = static_cast<uint8_t>(f.iAlphaBits);
    d.uDepthBits = static_cast<uint8_t>(f.iDepthBits);
    d.uStencilBits = static_cast<uint8_t>(f.iStencilBits);
    // GetPixelFormats numbers the formats by position, so the order of this list decides each
    // format's index.
    out.push_back(d);
  }
  return out;
}

// Full screen is a borderless window at the desktop mode: no mode switch.
XOglScreen::ModeChange XOglScreenChangeMode(const XDevMode& /*rMode*/) { return XOglScreen::ModeChange::kSuccessful; }
bool XOglScreenRestoreMode() { return true; }

// The entries are matched by position and must follow the order of Platform's fields.
const XOglScreen::Platform s_XOglScreenDefaultPlatform = {&XOglScreenResolution, &XOglScreenPixelFormats,
                                                          &XOglDisplayMode::EnumerateMode, &XOglScreenChangeMode,
                                                          &XOglScreenRestoreMode};
// Never null, because SetPlatform puts the default table in place of null; GetPlatform can
// therefore dereference it unchecked.
const XOglScreen::Platform* s_pXOglScreenPlatform = &s_XOglScreenDefaultPlatform;

}  // namespace

QebClass XOglScreen::c_class(&s_XOglScreenInfo, &XOglScreen::c_class, &QebCreateTracked<XOglScreen>, kCategoryObject,
                             nullptr);

void XOglScreen::SetPlatform(const Platform* pPlatform) {
  // Only the pointer is kept, so a table passed in must outlive its use. A screen that has already
  // listed its modes keeps that list after the switch.
  s_pXOglScreenPlatform = pPlatform ? pPlatform : &s_XOglScreenDefaultPlatform;
}

const XOglScreen::Platform& XOglScreen::GetPlatform() { return *s_pXOglScreenPlatform; }

HRESULT XOglScreen::GetResolution(int32_t* piWidth, int32_t* piHeight) {
  int32_t w = 0, h = 0;
  // With the default platform and no display, w and h keep their zeros, so the caller receives 0 x
  // 0 together with a return value of 0.
  GetPlatform().pfnResolution(m_pDeviceContext, w, h);
  if (piWidth) *piWidth = w;
  if (piHeight) *piHeight = h;
  return 0;
}

QebPtr<XOglPixelFormat>* XOglScreen::GetPixelFormats(int32_t* piCount) {
  const std::vector<XPixelFormatDescriptor> descriptors = GetPlatform().pfnPixelFormats(m_pDeviceContext);
  const uint32_t uCount =
      descriptors.size() > kMaxArrayElementCount ? kMaxArrayElementCount : static_cast<uint32_t>(descriptors.size());
  // The returned pointer leads into this array, which the next call resizes and refills; it must
  // not be held across calls.
  m_PixelFormats.Resize(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    auto* pFormat = new XOglPixelFormat();
    // Indices start at 1: descriptors[0] becomes format 1 and descriptors[4] becomes format 5.
    pFormat->Setup(static_cast<uint16_t>(i + 1), descriptors[i]);
    m_PixelFormats.GetData()[i] = pFormat;  // the slot takes the one reference
  }
  if (piCount) *piCount = static_cast<int32_t>(uCount);
  return m_PixelFormats.GetData();
}

QebPtr<XOglDisplayMode>* XOglScreen::GetDisplayModes(int32_t* pnCount) {
  // An empty result is not remembered: if the platform listed nothing, the next call asks again.
  if (m_DisplayModes.IsEmpty()) {
    const Platform& rPlatform = GetPlatform();
    for (int32_t iNumber = 0; iNumber <= kMaxModeNumber; ++iNumber) {
      XDevMode mode;
      if (!rPlatform.pfnEnumMode(iNumber, &mode)) break;
      bool bListed = false;
      for (uint32_t i = 0; i < m_DisplayModes.GetCount() && !bListed; ++i) {
        XOglDisplayMode* p = m_DisplayModes[i];
        int32_t w = 0, h = 0;
        p->GetSize(&w, &h);
        bListed = p->GetBitsPerPixel() == mode.uBitsPerPel && static_cast<uint32_t>(w) == mode.uPelsWidth &&
                  static_cast<uint32_t>(h) == mode.uPelsHeight && p->GetRefreshRate() == mode.uDisplayFrequency;
      }
      // The first of several equal modes wins. If numbers 0 and 1 are both 1920 x 1080 at 32 bits
      // and 60 Hz and number 2 runs at 75 Hz, the list holds numbers 0 and 2, so a list index is
      // not a mode number.
      if (bListed) continue;
      auto* pMode = new XOglDisplayMode();
      pMode->Setup(iNumber, mode);
      // Holding a reference across PushBack keeps the object alive while the array takes its own;
      // the Release then gives this one up.
      pMode->AddRef();
      m_DisplayModes.PushBack(pMode);
      pMode->Release();
    }
  }
  QEB_ASSERT(pnCount != 0);
  if (pnCount) *pnCount = static_cast<int32_t>(m_DisplayModes.GetCount());
  return m_DisplayModes.GetData();
}

HRESULT XOglScreen::ChangeDisplayMode(IXOglDisplayMode* pMode) {
  if (!pMode) return E_FAIL;
  XDevMode mode;
  int32_t w = 0, h = 0;
  pMode->GetSize(&w, &h);
  // Size, depth and refresh rate are what the platform gets to identify the mode; the mode number
  // given to Setup is not passed on.
  mode.uPelsWidth = static_cast<uint32_t>(w);
  mode.uPelsHeight = static_cast<uint32_t>(h);
  mode.uBitsPerPel = pMode->GetBitsPerPixel();
  mode.uDisplayFrequency = pMode->GetRefreshRate();
  switch (GetPlatform().pfnChangeMode(mode)) {
    case ModeChange::kSuccessful:
      return 0;
    case ModeChange::kRestart:
      // The mode needs a restart: stay at the desktop mode.
      GetPlatform().pfnRestoreMode();
      return E_FAIL;
    case ModeChange::kFailed:
      break;
  }
  return E_FAIL;
}

HRESULT XOglScreen::RestoreDisplayMode() { return GetPlatform().pfnRestoreMode() ? 0 : E_FAIL; }

HRESULT XOglScreen::SetDeviceContext(void* pDeviceContext) {
  // The context is stored as given and is not released here. The kept display modes do not depend
  // on it.
  m_pDeviceContext = pDeviceContext;
  return 0;
}
