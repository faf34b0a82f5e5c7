// The monitor the game runs on, as the OpenGL back-end sees it: its
// resolution, the pixel formats its drawing surface offers, its display
// modes (listed once) and switching to and from a full-screen mode. The
// render manager makes one per display creation and chooses the window's
// pixel format and the full-screen mode from its lists.
//
// The windowing system is reached through a small platform table (X RandR
// and EGL by default; tests install their own). Full screen here is a
// borderless window at the desktop mode, so a mode change switches nothing
// and restoring the desktop mode does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebRefArray.h"
#include "qeb/xsogl/XOglDisplayMode.h"
#include "qeb/xsogl/XOglPixelFormat.h"

inline constexpr GUID IID_IXOglScreen = {0x9430C914, 0x4786, 0x48D3, {0x9D, 0x9E, 0xD6, 0x4F, 0xE8, 0xE4, 0x25, 0x72}};
inline constexpr GUID CLSID_XOglScreen = {0xAB862615, 0x99BD, 0x4F50, {0xBF, 0xEB, 0x61, 0xEF, 0x62, 0x31, 0x9B, 0x0D}};

class IXOglScreen : public IXUnknown {
 public:
  virtual HRESULT GetResolution(int32_t* piWidth, int32_t* piHeight) = 0;
  virtual QebPtr<XOglPixelFormat>* GetPixelFormats(int32_t* piCount) = 0;
  virtual QebPtr<XOglDisplayMode>* GetDisplayModes(int32_t* piCount) = 0;
  virtual HRESULT ReservedScreenOp() = 0;
  virtual HRESULT ChangeDisplayMode(IXOglDisplayMode* pMode) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT ReservedScreenOpB() = 0;
  virtual HRESULT SetDeviceContext(void* pDeviceContext) = 0;
  virtual void* GetDeviceContext() = 0;
  virtual QebClass* GetClassRecord() = 0;
};

class XOglScreen : public QebObject<IXOglScreen, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }

  // What a mode change answers.
  enum class ModeChange : int32_t { kSuccessful, kRestart, kFailed };
  // The windowing system's side. Every entry must be set.
  struct Platform {
    // The resolution of the device context's screen, or of the desktop for
    // null; false when neither can be asked.
    bool (*pfnResolution)(void* pDeviceContext, int32_t& iWidth, int32_t& iHeight);
    // The drawing surface's pixel formats (index i + 1 describes entry i).
    std::vector<XPixelFormatDescriptor> (*pfnPixelFormats)(void* pDeviceContext);
    // The primary display's mode at a mode number; false past the last.
    bool (*pfnEnumMode)(int32_t iModeNumber, XDevMode* pOut);
    ModeChange (*pfnChangeMode)(const XDevMode& rMode);
    // Back to the desktop mode; false when refused.
    bool (*pfnRestoreMode)();
  };
  // The platform in use (the default one when never set); null restores it.
  static void SetPlatform(const Platform* pPlatform);
  static const Platform& GetPlatform();

  static constexpr int32_t kMaxModeNumber = 9999;

  QEB_BEGIN_INTERFACE_MAP(XOglScreen)
  QEB_INTERFACE_ENTRY(IID_IXOglScreen, IXOglScreen)
  QEB_END_INTERFACE_MAP()

  XOglScreen() = default;

  HRESULT GetResolution(int32_t* piWidth, int32_t* piHeight) override;
  // Read again at every call: new objects each time.
  QebPtr<XOglPixelFormat>* GetPixelFormats(int32_t* piCount) override;
  // Listed at the first call and kept; modes equal in size, depth and
  // refresh rate appear once.
  QebPtr<XOglDisplayMode>* GetDisplayModes(int32_t* piCount) override;
  HRESULT ReservedScreenOp() override { return 0; }
  HRESULT ChangeDisplayMode(IXOglDisplayMode* pMode) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT ReservedScreenOpB() override { return E_NOTIMPL; }
  HRESULT SetDeviceContext(void* pDeviceContext) override;
  void* GetDeviceContext() override { return m_pDeviceContext; }
  QebClass* GetClassRecord() override { return &c_class; }

 private:
  void* m_pDeviceContext = nullptr;
  QebRefArray<XOglDisplayMode> m_DisplayModes;
  QebRefArray<XOglPixelFormat> m_PixelFormats;
};
