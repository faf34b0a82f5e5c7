// AntiAliasing: full-screen FXAA as two scene-script passes. "AAPrePass"
// draws the shape "AntiAliasingPre" (the picture with its luma in alpha)
// and "AAPass" the shape "AntiAliasing" (the FXAA filter over it, onto the
// screen). Each shape is built by the geometry callback
// "CreateAntiAliasGeometry" for one instance of the custom resource
// "AntiAlias"; the class keeps "rcpFrame" current and switches the passes
// and the final post-processing pass's target canvas with the mode.
//
// Modes: 0 off, 1 FXAA. A mode is usable when bit (1 << mode) is set in the
// supported-mode mask: 1 at construction (off only); 2 is added when the
// FXAA programs build on the device, and a build that fails clears the
// whole mask (until the shapes are released and built again). The game application owns the single instance. Drawing only:
// nothing here reaches the game's logic. Main thread only.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

class IXUnknown;
class XCustomInstance;
class XGroup;
class XPsProxyTexture;
class XPsShape;
class XUniformVector2f;

class AntiAliasing {
 public:
  enum Mode : int32_t { kMode_None = 0, kMode_Fxaa = 1 };

  AntiAliasing();
  ~AntiAliasing();
  AntiAliasing(const AntiAliasing&) = delete;
  AntiAliasing& operator=(const AntiAliasing&) = delete;

  static AntiAliasing* GetInstance() { return c_pTheInstance; }

  // Creates the two "AntiAlias" instances (each builds its shape through
  // the geometry callback) and gives their layers the GUI camera; nothing
  // when the FXAA instance exists. The pre instance's error, else 0.
  HRESULT CreateInstances();
  // 0 when FXAA was switched on, 1 on every other path (off, a mode that is
  // not supported, a missing instance, script or pass).
  int32_t SetMode(int32_t iMode);
  // "rcpFrame" from the current display settings, the layers' camera
  // again, then SetMode with the stored mode.
  void Refresh();
  // Drops the instances, shapes, textures and uniform; the next SetMode
  // builds them again.
  void ReleaseAll();
  bool IsModeSupported(int32_t iMode) const;

  // The geometry callback: the first call after the shapes are released
  // builds the FXAA shape, the second the pre shape, later calls nothing.
  static HRESULT CreateAntiAliasGeometry(IXUnknown* pTarget);

  int32_t GetMode() const { return m_iMode; }
  uint8_t GetSupportedModes() const { return m_uSupportedModes; }
  XCustomInstance* GetAAInstance() const { return m_pAAInstance.Get(); }
  XCustomInstance* GetPreInstance() const { return m_pPreInstance.Get(); }
  XPsShape* GetAAShape() const { return m_pAAShape.Get(); }
  XPsShape* GetPreShape() const { return m_pPreShape.Get(); }
  XUniformVector2f* GetRcpFrame() const { return m_pRcpFrame.Get(); }
  XPsProxyTexture* GetAAInput() const { return m_pAAInput.Get(); }
  XPsProxyTexture* GetPreInput() const { return m_pPreInput.Get(); }

  static constexpr const char* kResource = "AntiAlias";
  static constexpr const char* kAALayer = "AAPass:AALayer";
  static constexpr const char* kPreLayer = "AAPrePass:AAPreLayer";
  static constexpr const char* kCameraLayer = "PostProcessA:PPL_GUI_1";

 private:
  HRESULT BuildShape(XGroup* pRoot, bool bPre);
  void AssignCamera(const char* pszLayer);
  void WriteRcpFrame();

  static inline AntiAliasing* c_pTheInstance = nullptr;

  QebPtr<XCustomInstance> m_pAAInstance;
  QebPtr<XCustomInstance> m_pPreInstance;
  QebPtr<XPsShape> m_pAAShape;
  QebPtr<XPsShape> m_pPreShape;
  QebPtr<XUniformVector2f> m_pRcpFrame;
  QebPtr<XPsProxyTexture> m_pAAInput;
  QebPtr<XPsProxyTexture> m_pPreInput;
  int32_t m_iMode = 0;
  uint8_t m_uSupportedModes = 1;
  bool m_bBuildFailed = false;  // since the shapes were last released
};
