/*
 * Makes or adopts a window, registers a display for it and reads its pixels back. Create asks the
 * current platform table for a window and Attach takes the host's; both then record it in a locked
 * list, as the main window and under a display id. The id ties the rest together: Present and the
 * framebuffer reads look the display up by it each time, so without one Present does nothing and
 * the reads get no pixels. Size, position and pointer calls go straight to the platform table. The
 * destructor undoes the registrations, but destroys the window and its display only when the
 * object owns the window.
 */
#include "qeb/xsogl/XOglWindow.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglPixelFormat.h"
#include "qeb/xsogl/XOglScreen.h"
#include "qeb/xsogl/XSOglUnit.h"
#include "sys/gl/SysGlEgl.h"

namespace {

const QebClassInfo s_XOglWindowInfo = {"XOglWindow", 0, sizeof(XOglWindow), &CLSID_XOglWindow, &g_XSOglUnit,
                                       0, 0, 0, nullptr, nullptr};

// Every window with its object, for the event filter.
std::mutex s_XOglWindowListLock;
// Create and Attach add entries and the destructor takes them out, all under the lock above.
std::vector<std::pair<const sys::GlContext*, XOglWindow*>> s_XOglWindowList;

// The default own window: an off-screen context of the asked size. Its
// position is only remembered.
struct XOglWindowOffscreen {
  // Reported back by XOglWindowOffscreenRect; nothing is moved on a screen.
  int32_t x = 0, y = 0;
};
// Holds only contexts made by XOglWindowCreateOffscreen, so a host's context is never found here.
// No lock guards it: windows must not be made, moved or destroyed on several threads at once.
std::map<const sys::GlContext*, XOglWindowOffscreen> s_XOglWindowOffscreen;

// The title and the full-screen flag have no meaning off screen and are ignored; Create has
// already put the desktop size into the width and height by then. The reason for a failure is
// dropped and the caller sees only null. The caller owns the returned context and gives it back
// through XOglWindowDestroyOffscreen.
sys::GlContext* XOglWindowCreateOffscreen(const char*, int32_t x, int32_t y, int32_t iWidth, int32_t iHeight,
                                          bool /*bFullScreen*/) {
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pContext = sys::GlEglContext::Create(4, 5, iWidth, iHeight, nullptr, strWhy);
  if (!pContext) return nullptr;
  s_XOglWindowOffscreen[pContext.get()] = {x, y};
  return pContext.release();
}

void XOglWindowDestroyOffscreen(sys::GlContext* pWindow) {
  // The entry is keyed by address, so it must go with the context: a later host context at the
  // same address would otherwise report this one's position.
  s_XOglWindowOffscreen.erase(pWindow);
  delete pWindow;
}

// Also the size of a window the host attached (its own context, a Qt
// widget's in the shell): every context says what it draws into, so a
// screenshot of a host window reads as one of an off-screen target.
bool XOglWindowOffscreenRect(sys::GlContext* pWindow, int32_t& x, int32_t& y, int32_t& iWidth, int32_t& iHeight) {
  if (!pWindow || !pWindow->GetDrawableSize(iWidth, iHeight)) return false;
  const auto it = s_XOglWindowOffscreen.find(pWindow);
  // A context that is not in the map, such as an attached one, reports position 0, 0.
  x = it != s_XOglWindowOffscreen.end() ? it->second.x : 0;
  y = it != s_XOglWindowOffscreen.end() ? it->second.y : 0;
  return true;
}

// An off-screen target keeps the size it was made with.
bool XOglWindowOffscreenSetSize(sys::GlContext*, int32_t, int32_t) { return false; }

bool XOglWindowOffscreenSetPosition(sys::GlContext* pWindow, int32_t x, int32_t y) {
  const auto it = s_XOglWindowOffscreen.find(pWindow);
  if (it == s_XOglWindowOffscreen.end()) return false;
  it->second = {x, y};
  return true;
}

// Fills both pointer entries of the table below, confining and showing, as an off-screen target
// has no pointer.
void XOglWindowNoCursor(sys::GlContext*, bool) {}

const XOglWindow::Platform s_XOglWindowDefaultPlatform = {
    &XOglWindowCreateOffscreen,      &XOglWindowDestroyOffscreen, &XOglWindowOffscreenRect,
    &XOglWindowOffscreenSetSize,     &XOglWindowOffscreenSetPosition, &XOglWindowNoCursor,
    &XOglWindowNoCursor};
const XOglWindow::Platform* s_pXOglWindowPlatform = &s_XOglWindowDefaultPlatform;

// Copies at most the first kMaxTitleCharacters characters of a UTF-8 title.
void XOglWindowCopyTitle(const char* pszTitle, char* pOut, size_t uOutSize) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pszTitle ? pszTitle : "");
  size_t uLength = 0;
  // Counts characters, not bytes: "é" takes two bytes but one of the 64 places. The title member
  // holds 64 x 4 + 1 = 257 bytes, enough for 64 four-byte characters and the terminator.
  for (uint32_t uChars = 0; p[uLength] && uChars < XOglWindow::kMaxTitleCharacters; ++uChars) {
    size_t uNext = uLength + 1;
    while (p[uNext] && (p[uNext] & 0xC0) == 0x80) ++uNext;  // continuation bytes
    // A character that would leave no room for the terminator is left out whole, so the copy never
    // ends inside one.
    if (uNext >= uOutSize) break;
    uLength = uNext;
  }
  std::copy(p, p + uLength, reinterpret_cast<unsigned char*>(pOut));
  pOut[uLength] = '\0';
}

}  // namespace

QebClass XOglWindow::c_class(&s_XOglWindowInfo, &XOglWindow::c_class, &QebCreateTracked<XOglWindow>, kCategoryObject,
                             nullptr);

// Null brings the off-screen table back. Only the pointer is kept, so the table must outlive its
// use. It is read afresh at each call, so a window must be destroyed under the table that made it:
// change tables only while no own window exists.
void XOglWindow::SetPlatform(const Platform* pPlatform) {
  s_pXOglWindowPlatform = pPlatform ? pPlatform : &s_XOglWindowDefaultPlatform;
}

const XOglWindow::Platform& XOglWindow::GetPlatform() { return *s_pXOglWindowPlatform; }

// The lock covers the search only; the caller must make sure the object outlives its use of the
// returned pointer. When several entries carry the window, the first one listed wins.
XOglWindow* XOglWindow::FindWindowObject(const sys::GlContext* pWindow) {
  std::lock_guard<std::mutex> lock(s_XOglWindowListLock);
  for (const auto& entry : s_XOglWindowList) {
    if (entry.first == pWindow) return entry.second;
  }
  return nullptr;
}

XOglWindow::~XOglWindow() {
  m_hDC = nullptr;
  // The entry goes before the window does, so that FindWindowObject cannot hand out an object
  // whose window is already destroyed.
  if (m_bListed) {
    std::lock_guard<std::mutex> lock(s_XOglWindowListLock);
    const auto it = std::find(s_XOglWindowList.begin(), s_XOglWindowList.end(),
                              std::pair<const sys::GlContext*, XOglWindow*>(m_hWnd, this));
    QEB_ASSERT(it != s_XOglWindowList.end() && "false");
    if (it != s_XOglWindowList.end()) s_XOglWindowList.erase(it);
  }
  // Another window may have become the main one since; its handle is left alone.
  if (m_hWnd && QebGetMainWindowHandle() == m_hWnd) QebSetMainWindowHandle(nullptr);
  if (m_bOwnsWindow && m_hWnd) {
    // The display registered for this window draws through it: it goes
    // first, so that nothing keeps a window that no longer exists.
    if (m_uDisplayId != 0) {
      if (XDisplayManager* pDisplays = XDisplayManager::PeekInstance()) pDisplays->Destroy(m_uDisplayId);
    }
    GetPlatform().pfnDestroy(m_hWnd);
  }
  m_hWnd = nullptr;
  if (m_pScreen) m_pScreen->Release();
}

XOglPixelFormat* XOglWindow::GetPixelFormat() {
  QEB_ASSERT(m_hWnd);
  if (!m_hWnd) return nullptr;
  // The window's format: what the driver reports of the window's own
  // buffer, with its context current.
  constexpr uint32_t kRedBits = 0x0D52, kGreenBits = 0x0D53, kBlueBits = 0x0D54, kAlphaBits = 0x0D55,
                     kDepthBits = 0x0D56, kStencilBits = 0x0D57, kDoubleBuffer = 0x0C32;
  XPixelFormatDescriptor d;
  const bool bRead = WithWindowFramebuffer([&d](XGLWindows* pGl) {
    // The descriptor's fields are single bytes, so the driver's answer is held to 0..255 before
    // the cast.
    auto bits = [pGl](uint32_t uName) { return static_cast<uint8_t>(std::clamp(pGl->QueryInteger(uName), 0, 255)); };
    d.uRedBits = bits(kRedBits);
    d.uGreenBits = bits(kGreenBits);
    d.uBlueBits = bits(kBlueBits);
    d.uAlphaBits = bits(kAlphaBits);
    d.uDepthBits = bits(kDepthBits);
    d.uStencilBits = bits(kStencilBits);
    // With 8 bits in each of the four channels this gives 32; depth and stencil are not counted.
    d.uColourBits = static_cast<uint8_t>(std::min(255, d.uRedBits + d.uGreenBits + d.uBlueBits + d.uAlphaBits));
    // A back-buffered surface is a window's; a single buffer is an
    // off-screen target's.
    d.uFlags = XPixelFormatDescriptor::kFlagSupportOpenGL;
    if (pGl->QueryInteger(kDoubleBuffer) != 0)
      d.uFlags |= XPixelFormatDescriptor::kFlagDrawToWindow | XPixelFormatDescriptor::kFlagDoubleBuffer;
  });
  if (!bRead) return nullptr;
  // Its number is that of the first format the screen lists alike (0 when
  // none is).
  uint16_t uIndex = 0;
  const std::vector<XPixelFormatDescriptor> listed = XOglScreen::GetPlatform().pfnPixelFormats(m_hDC);
  // Numbers start at 1, so a match at listed[2] gives 3 and 0 stays free for "none". The bound on
  // i keeps i + 1 within 16 bits.
  for (size_t i = 0; i < listed.size() && i < 0xFFFF && uIndex == 0; ++i) {
    const XPixelFormatDescriptor& l = listed[i];
    if (l.uRedBits == d.uRedBits && l.uGreenBits == d.uGreenBits && l.uBlueBits == d.uBlueBits &&
        l.uAlphaBits == d.uAlphaBits && l.uDepthBits == d.uDepthBits && l.uStencilBits == d.uStencilBits &&
        l.uPixelType == d.uPixelType && l.uFlags == d.uFlags)
      uIndex = static_cast<uint16_t>(i + 1);
  }
  auto* pFormat = new XOglPixelFormat();
  pFormat->Setup(uIndex, d);
  return pFormat;
}

// Either pointer may be null when only one value is wanted. On failure neither is written.
HRESULT XOglWindow::GetSize(int32_t* piWidth, int32_t* piHeight) {
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (!m_hWnd || !GetPlatform().pfnGetClientRect(m_hWnd, x, y, w, h)) return E_FAIL;
  if (piWidth) *piWidth = w;
  if (piHeight) *piHeight = h;
  return 0;
}

HRESULT XOglWindow::GetPosition(int32_t* piX, int32_t* piY) {
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (!m_hWnd || !GetPlatform().pfnGetClientRect(m_hWnd, x, y, w, h)) return E_FAIL;
  if (piX) *piX = x;
  if (piY) *piY = y;
  return 0;
}

// With the default table this gives E_FAIL, as an off-screen target refuses a new size.
HRESULT XOglWindow::SetSize(int32_t iWidth, int32_t iHeight) {
  if (!m_hWnd || !GetPlatform().pfnSetSize(m_hWnd, iWidth, iHeight)) return E_FAIL;
  return 0;
}

// With the default table only windows made by that table can be moved; an attached one gives
// E_FAIL.
HRESULT XOglWindow::SetPosition(int32_t x, int32_t y) {
  if (!m_hWnd || !GetPlatform().pfnSetPosition(m_hWnd, x, y)) return E_FAIL;
  return 0;
}

// Gives 0 even when no display is registered and nothing was presented.
HRESULT XOglWindow::Present() {
  XDisplayManager* pDisplays = XDisplayManager::PeekInstance();
  XDisplayBase* pDisplay = pDisplays && m_uDisplayId ? pDisplays->Get(m_uDisplayId) : nullptr;
  if (pDisplay) pDisplay->Present();
  return 0;
}

HRESULT XOglWindow::SetMessageCallback(XOglWindowMessageCallback pfnCallback, uint32_t uValue) {
  m_pfnCallback = pfnCallback;
  m_uCallbackValue = uValue;
  return 0;
}

void XOglWindow::GetMessageCallback(XOglWindowMessageCallback* ppfnCallback, uint32_t* puValue) {
  if (ppfnCallback) *ppfnCallback = m_pfnCallback;
  if (puValue) *puValue = m_uCallbackValue;
}

HRESULT XOglWindow::Create(IXOglScreen* pScreen, const char* pszTitle, int32_t x, int32_t y, int32_t iWidth,
                           int32_t iHeight, XOglPixelFormat* /*pPixelFormat*/, uint8_t uFullScreen,
                           uint32_t /*uOption*/, void* /*pReserved*/) {
  if (m_hWnd) return E_FAIL;  // one window per object
  if (uFullScreen) {
    // Full screen covers the desktop, whichever screen object is given.
    int32_t iDesktopWidth = 0, iDesktopHeight = 0;
    if (XOglScreen::GetPlatform().pfnResolution(nullptr, iDesktopWidth, iDesktopHeight) && iDesktopWidth > 0 &&
        iDesktopHeight > 0) {
      // If the desktop size cannot be had, the size asked for is used, still at position 0, 0.
      iWidth = iDesktopWidth;
      iHeight = iDesktopHeight;
    }
    x = 0;
    y = 0;
  }
  sys::GlContext* pWindow = GetPlatform().pfnCreate(pszTitle, x, y, iWidth, iHeight, uFullScreen != 0);
  // Nothing in the object has changed up to here, so a failed call leaves it as it was and Create
  // may be tried again.
  if (!pWindow) return E_FAIL;
  if (!QebIsToolMode()) GetPlatform().pfnShowCursor(pWindow, false);
  XOglWindowCopyTitle(pszTitle, m_szTitle, sizeof(m_szTitle));
  m_hWnd = pWindow;
  m_bOwnsWindow = true;
  // The new screen is counted before the old one is released, so passing the screen already held
  // cannot drop its last reference in between.
  if (pScreen) pScreen->AddRef();
  if (m_pScreen) m_pScreen->Release();
  m_pScreen = pScreen;
  {
    std::lock_guard<std::mutex> lock(s_XOglWindowListLock);
    s_XOglWindowList.emplace_back(m_hWnd, this);
    m_bListed = true;
  }
  // Comes after m_hWnd is set, since ClipCursor does nothing without it, and after the list lock
  // is let go, since that lock cannot be taken twice by one thread.
  ClipCursor(true);
  QebSetMainWindowHandle(m_hWnd);

  m_hDC = m_hWnd;
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  auto* pDisplay = new XGLDisplay;
  QEB_ASSERT(pDisplay);
  const uint32_t uId = pDisplays ? pDisplays->Create(pDisplay, "QebDefaultDisplay", m_hWnd, m_hDC) : 0;
  // The refused display is still this method's to delete. The window stays owned and listed, and
  // the destructor takes it down.
  if (uId == 0) {
    delete pDisplay;
    m_hDC = nullptr;
    return E_FAIL;
  }
  m_uDisplayId = uId;
  return 0;
}

HRESULT XOglWindow::Attach(IXOglScreen* pScreen, sys::GlContext* pWindow) {
  m_hWnd = pWindow;
  if (pScreen) pScreen->AddRef();
  if (m_pScreen) m_pScreen->Release();
  m_pScreen = pScreen;
  // Tells the destructor to leave the window, and the display registered for it, to the host.
  m_bOwnsWindow = false;
  m_hDC = pWindow;
  QEB_ASSERT(m_hDC && "No Hdc returned !");
  // An id given earlier through SetDisplayId is kept and no second display is made. Otherwise a
  // null window or a refused display undoes the attachment and gives E_FAIL.
  if (m_uDisplayId == 0) {
    XDisplayManager* pDisplays = XDisplayManager::GetInstance();
    auto* pDisplay = new XGLDisplay;
    QEB_ASSERT(pDisplay);
    const uint32_t uId = pDisplays && m_hDC ? pDisplays->Create(pDisplay, "QebManualDisplay", m_hWnd, m_hDC) : 0;
    if (uId == 0) {
      delete pDisplay;
      m_hDC = nullptr;
      m_hWnd = nullptr;
      if (m_pScreen) m_pScreen->Release();
      m_pScreen = nullptr;
      return E_FAIL;
    }
    m_uDisplayId = uId;
  }
  QebSetMainWindowHandle(m_hWnd);
  std::lock_guard<std::mutex> lock(s_XOglWindowListLock);
  s_XOglWindowList.emplace_back(m_hWnd, this);
  m_bListed = true;
  return 0;
}

void XOglWindow::ClipCursor(bool bOn) {
  if (!m_hWnd) return;
  // In tool mode the call is still made, but with false, so it frees the pointer whatever was
  // asked.
  GetPlatform().pfnClipCursor(m_hWnd, bOn && !QebIsToolMode());
}

void XOglWindow::OnActivate(bool bActive) { ClipCursor(bActive); }
void XOglWindow::OnMinimised() { ClipCursor(false); }
void XOglWindow::OnMaximised() { ClipCursor(true); }

bool XOglWindow::WithWindowFramebuffer(const std::function<void(XGLWindows*)>& rfnUse) {
  XGLWindows* pGl = XGLWindows::PeekInstance();
  XDisplayManager* pDisplays = XDisplayManager::PeekInstance();
  auto* pDisplay = pDisplays && m_uDisplayId ? dynamic_cast<XGLDisplay*>(pDisplays->Get(m_uDisplayId)) : nullptr;
  if (!pGl || !pDisplay) return false;
  // The window's context is made current and the one current before is
  // made current again afterwards.
  sys::GlContext* pPreviousNative = sys::GlGetCurrentContext();
  XGLContextBase* pPreviousRecord = pGl->GetContext();
  XGLContext* pContext = pDisplay->GetDisplayContext();
  // The binding is asked for only after this, because it belongs to the context that is current;
  // for the same reason it is put back before the earlier context returns.
  if (pContext->MakeCurrent() != 0) return false;
  const uint32_t uBound = pGl->GetFramebufferToRestore();
  pGl->BindFramebuffer(XGL_FRAMEBUFFER, 0);
  rfnUse(pGl);
  pGl->BindFramebuffer(XGL_FRAMEBUFFER, uBound);
  // A context XGLWindows had on record goes back through that record. The native handle serves
  // when there was no record, or when the record was this window's own while another context was
  // really current.
  if (pPreviousRecord && pPreviousRecord != pContext) pPreviousRecord->MakeCurrent();
  else if (pPreviousNative && pPreviousNative != sys::GlGetCurrentContext()) pPreviousNative->MakeCurrent();
  return true;
}

bool XOglWindow::ReadFramebuffer(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight, uint32_t uFormat,
                                 void* pOut) {
  if (iWidth <= 0 || iHeight <= 0) return false;
  return WithWindowFramebuffer([&](XGLWindows* pGl) {
    // Rows start on multiples of 4 bytes. RGBA rows fit that at any width; RGB rows fit because
    // ReadPixels rounds the width. OpenGL delivers the bottom row first and nothing here turns the
    // picture over.
    pGl->PixelStorei(XGL_PACK_ALIGNMENT, 4);
    pGl->ReadPixels(x, y, iWidth, iHeight, uFormat, XGL_UNSIGNED_BYTE, pOut);
  });
}

HRESULT XOglWindow::ReadPixels(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight, XImage* pImage) {
  // The width limit is the largest multiple of 4 that fits 16 bits: 65532 stays as it is, while
  // 65533 would round to 65536 and be stored as 0.
  if (!pImage || iWidth <= 0 || iHeight <= 0 || iWidth > 0xFFFC || iHeight > 0xFFFF) return E_FAIL;
  // A width of 1021 becomes 1024. The extra columns are read from the window too, to the right of
  // those asked for, and 1024 x 3 = 3072 bytes a row needs no padding.
  pImage->m_Width = static_cast<uint16_t>((iWidth + 3) & ~3);
  pImage->m_Height = static_cast<uint16_t>(iHeight);
  pImage->m_Format = XImage::kImageFormat_R8G8B8;
  pImage->m_MipLevels = 1;
  pImage->m_Depth = 1;
  pImage->m_NumSlices = 1;
  // AllocateLevels is passed no sizes, so the fields above must be set first.
  if (!pImage->AllocateLevels(true)) return E_FAIL;
  uint8_t* pPixels = pImage->GetWritableData();
  if (!pPixels) return E_FAIL;
  ReadFramebuffer(x, y, pImage->m_Width, iHeight, XGL_RGB, pPixels);
  return 0;
}

// Unlike ReadPixels it keeps the width as given. The caller's buffer must hold width x height x 4
// bytes: 8,294,400 for 1920 x 1080.
HRESULT XOglWindow::ReadPixelsRgba(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight, void* pBuffer) {
  if (!pBuffer) return E_FAIL;
  ReadFramebuffer(x, y, iWidth, iHeight, XGL_RGBA, pBuffer);
  return 0;
}
