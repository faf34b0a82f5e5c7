// The window surface the render context draws into. It either makes a
// window of its own or attaches to the host's (the shell's game view), gets
// the window's drawing context, makes sure a display is registered for it
// with the display manager, keeps the pointer confined to the window while
// it is active (never in tool mode) and reads the window's pixels back for
// screenshots.
//
// A window here is the platform's OpenGL context with its surface
// (sys::GlContext): the handle and the device context are that object.
// Making an own window goes through a small platform table: by default an
// off-screen EGL context of the asked size (no display needed); the shell
// installs one that opens a real window. Pointer confinement is the
// platform's (a grab on X11, nothing off screen).
#pragma once

#include <cstdint>
#include <functional>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

namespace sys {
class GlContext;
}
class IXOglScreen;
class XGLWindows;
class XImage;
class XOglPixelFormat;

inline constexpr GUID IID_IXOglWindow = {0x8C1742E6, 0xDF08, 0x4377, {0xB8, 0x6D, 0x20, 0xAF, 0xC3, 0xCD, 0xE5, 0x6F}};
inline constexpr GUID CLSID_XOglWindow = {0x7033D05F, 0x177C, 0x4691, {0xA0, 0xB3, 0x57, 0x8A, 0x7C, 0x44, 0x48, 0xB9}};

// Forwarded window messages: (window, message, two parameters, window object).
using XOglWindowMessageCallback = int64_t (*)(void* pWindow, uint32_t uMessage, uint64_t uParam, int64_t iParam,
                                              void* pWindowObject);

class IXOglWindow : public IXUnknown {
 public:
  virtual IXOglScreen* GetScreen() = 0;
  virtual XOglPixelFormat* GetPixelFormat() = 0;
  virtual HRESULT GetSize(int32_t* piWidth, int32_t* piHeight) = 0;
  virtual HRESULT ReservedWindowOp() = 0;
  virtual HRESULT ReadPixels(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight, XImage* pImage) = 0;
  virtual HRESULT Create(IXOglScreen* pScreen, const char* pszTitle, int32_t x, int32_t y, int32_t iWidth,
                         int32_t iHeight, XOglPixelFormat* pPixelFormat, uint8_t uFullScreen, uint32_t uOption,
                         void* pReserved) = 0;
  virtual HRESULT SetSize(int32_t iWidth, int32_t iHeight) = 0;
  virtual HRESULT GetPosition(int32_t* piX, int32_t* piY) = 0;
  virtual HRESULT SetPosition(int32_t x, int32_t y) = 0;
  virtual HRESULT Present() = 0;
  virtual sys::GlContext* GetHandle() = 0;
  virtual HRESULT SetMessageCallback(XOglWindowMessageCallback pfnCallback, uint32_t uValue) = 0;
  virtual void GetMessageCallback(XOglWindowMessageCallback* ppfnCallback, uint32_t* puValue) = 0;
  virtual HRESULT Attach(IXOglScreen* pScreen, sys::GlContext* pWindow) = 0;
  virtual void SetDisplayId(uint32_t uId) = 0;
  virtual QebClass* GetClassRecord() = 0;
  virtual uint32_t GetDisplayId() = 0;
  virtual HRESULT ReadPixelsRgba(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight, void* pBuffer) = 0;
};

class XOglWindow : public QebObject<IXOglWindow, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }

  // The windowing system's side of an own window.
  struct Platform {
    // A new window (with its OpenGL context) of the client size asked, or
    // null; full screen covers the desktop.
    sys::GlContext* (*pfnCreate)(const char* pszTitle, int32_t x, int32_t y, int32_t iWidth, int32_t iHeight,
                                 bool bFullScreen);
    void (*pfnDestroy)(sys::GlContext* pWindow);
    // The client area (position and size); false when unknown.
    bool (*pfnGetClientRect)(sys::GlContext* pWindow, int32_t& x, int32_t& y, int32_t& iWidth, int32_t& iHeight);
    bool (*pfnSetSize)(sys::GlContext* pWindow, int32_t iWidth, int32_t iHeight);
    bool (*pfnSetPosition)(sys::GlContext* pWindow, int32_t x, int32_t y);
    // Confines the pointer to the client area, or frees it.
    void (*pfnClipCursor)(sys::GlContext* pWindow, bool bOn);
    void (*pfnShowCursor)(sys::GlContext* pWindow, bool bShow);
  };
  static void SetPlatform(const Platform* pPlatform);
  static const Platform& GetPlatform();
  // The window object of a window, or null (the shell's event filter finds
  // the object for a window's events through this).
  static XOglWindow* FindWindowObject(const sys::GlContext* pWindow);

  static constexpr uint32_t kMaxTitleCharacters = 64;

  QEB_BEGIN_INTERFACE_MAP(XOglWindow)
  QEB_INTERFACE_ENTRY(IID_IXOglWindow, IXOglWindow)
  QEB_END_INTERFACE_MAP()

  XOglWindow() = default;
  ~XOglWindow() override;

  IXOglScreen* GetScreen() override { return m_pScreen; }
  XOglPixelFormat* GetPixelFormat() override;
  HRESULT GetSize(int32_t* piWidth, int32_t* piHeight) override;
  HRESULT ReservedWindowOp() override { return E_NOTIMPL; }
  // RGB rows into the image, its width rounded up to a multiple of 4.
  HRESULT ReadPixels(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight, XImage* pImage) override;
  HRESULT Create(IXOglScreen* pScreen, const char* pszTitle, int32_t x, int32_t y, int32_t iWidth, int32_t iHeight,
                 XOglPixelFormat* pPixelFormat, uint8_t uFullScreen, uint32_t uOption, void* pReserved) override;
  HRESULT SetSize(int32_t iWidth, int32_t iHeight) override;
  HRESULT GetPosition(int32_t* piX, int32_t* piY) override;
  HRESULT SetPosition(int32_t x, int32_t y) override;
  HRESULT Present() override;
  sys::GlContext* GetHandle() override { return m_hWnd; }
  HRESULT SetMessageCallback(XOglWindowMessageCallback pfnCallback, uint32_t uValue) override;
  void GetMessageCallback(XOglWindowMessageCallback* ppfnCallback, uint32_t* puValue) override;
  HRESULT Attach(IXOglScreen* pScreen, sys::GlContext* pWindow) override;
  void SetDisplayId(uint32_t uId) override { m_uDisplayId = uId; }
  QebClass* GetClassRecord() override { return &c_class; }
  uint32_t GetDisplayId() override { return m_uDisplayId; }
  HRESULT ReadPixelsRgba(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight, void* pBuffer) override;

  // The window's activation and sizing, as its events report them: the
  // pointer is confined while the window is active or maximised.
  void OnActivate(bool bActive);
  void OnMinimised();
  void OnMaximised();
  bool OwnsWindow() const { return m_bOwnsWindow; }
  const char* GetTitle() const { return m_szTitle; }

 private:
  void ClipCursor(bool bOn);
  // Runs rfnUse with the window's context current and its own buffer bound,
  // then puts back what was current and bound; false without a display.
  bool WithWindowFramebuffer(const std::function<void(XGLWindows*)>& rfnUse);
  // Reads the window's framebuffer with its context current.
  bool ReadFramebuffer(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight, uint32_t uFormat, void* pOut);

  IXOglScreen* m_pScreen = nullptr;  // counted
  sys::GlContext* m_hWnd = nullptr;
  sys::GlContext* m_hDC = nullptr;
  XOglWindowMessageCallback m_pfnCallback = nullptr;
  uint32_t m_uCallbackValue = 0;
  bool m_bOwnsWindow = true;
  uint32_t m_uDisplayId = 0;
  bool m_bListed = false;
  char m_szTitle[kMaxTitleCharacters * 4 + 1] = {};
};
