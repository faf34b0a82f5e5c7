// The OpenGL state of one context: the copy of the driver's state that the
// state cache (XGLBase) compares requests with, the engine's matrix stacks,
// the per-unit texture records and the cached object bindings, plus the
// native context it stands for. XGLContext supplies the platform half.
//
// Results are small integers: 0 success, 3 bad input or no context, 4 no
// native context or the entry points could not be set up, 5 activation
// failed, 6 sharing failed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/xs/XDisplayBase.h"
#include "qeb/xsogl/XGLDefs.h"

namespace sys {
class GlContext;
}

class XGLContextBase : public XDisplayContext {
 public:
  using Matrix = std::array<float, 16>;  // row by row, translation in 12..14
  struct TextureUnit {
    uint32_t target = XGL_TEXTURE_2D;
    uint32_t texture = 0;
    int32_t unit = 0;
    bool enabled = false;
  };
  // The cached bindings, in this order; -1 = unknown.
  enum Binding : int32_t {
    kArrayBuffer,
    kElementArrayBuffer,
    kPixelPackBuffer,
    kPixelUnpackBuffer,
    kFramebuffer,
    kRenderbuffer,
    kVertexArray,
    kProgram,
    kBindingCount
  };

  XGLContextBase();
  ~XGLContextBase() override;

  // Resets, then takes the device context (null: 3) and display id, obtains
  // the native context (none: reset, 4), makes it current and marks the
  // context created.
  virtual int32_t Create(int32_t iDisplayId, sys::GlContext* pDeviceContext, void* pReserved);
  // Destroys the native context and returns every member to its default.
  HRESULT Reset() override;
  virtual bool IsShared() const { return m_bShared != 0; }
  // Shares objects with the other native context (3 when either is missing).
  virtual int32_t ShareFrom(sys::GlContext* pOther);
  virtual sys::GlContext* GetNativeContext() const { return m_hNative; }
  virtual int32_t ReleaseCurrent() { return DoReleaseCurrent(); }
  // Activates the native context; the first time, builds the texture-unit
  // records; then makes this record the state cache's current one.
  virtual int32_t MakeCurrent();
  virtual void Destroy();
  // Sends every cached member to the driver again (force mode), when the
  // entry points are set up. Bindings still unknown (-1) are left alone.
  virtual void ApplyState();
  virtual void SetBlendLocked(bool bLocked) { m_bBlendLocked = bLocked ? 1 : 0; }
  virtual void SetAlphaWriteMode(bool bOn) { m_bAlphaWriteMode = bOn ? 1 : 0; }

  // The platform half.
  virtual int32_t DeleteNativeContext(sys::GlContext* pNative) = 0;
  virtual sys::GlContext* CreateNativeContext(sys::GlContext* pDeviceContext) = 0;
  virtual int32_t Activate(sys::GlContext* pDeviceContext, sys::GlContext* pNative) = 0;
  virtual int32_t DoReleaseCurrent() = 0;
  virtual sys::GlContext* GetCurrentNativeContext() = 0;
  virtual int32_t ShareLists(sys::GlContext* pOther) = 0;

  // The display manager's names for the same operations.
  HRESULT Begin() override { return MakeCurrent(); }
  // The end of the display's frame: names queued for deletion go at the
  // second flush from their request.
  HRESULT End() override;
  void* GetHandle() override { return m_hNative; }
  HRESULT ShareWith(void* hMasterContext) override { return ShareFrom(static_cast<sys::GlContext*>(hMasterContext)); }
  bool SharesAnother() override { return IsShared(); }

  int32_t GetDisplayId() const { return m_iDisplayId; }
  sys::GlContext* GetDeviceContext() const { return m_hDevice; }
  bool IsCreated() const { return m_bCreated != 0; }
  int32_t GetTextureUnitCount() const { return m_iTextureUnitCount; }
  TextureUnit* GetTextureUnit(int32_t iUnit) {
    return iUnit >= 0 && iUnit < m_iTextureUnitCount ? &m_pTextureUnits[iUnit] : nullptr;
  }
  // The record of the current unit, or null before the records exist.
  TextureUnit* GetCurrentTextureUnit() { return GetTextureUnit(m_current_texture_channel); }
  std::vector<Matrix>& GetStack(uint32_t uMode);

  // The cached state (the state cache reads and writes these directly).
  float m_ClearColor[4];
  uint32_t m_FrontFace;
  uint8_t m_DepthMask;
  uint32_t m_DepthFunc;
  uint32_t m_ShadeModel;
  uint32_t m_CullFace;
  uint8_t m_bBlendLocked;
  uint8_t m_bAlphaWriteMode;
  uint32_t m_BlendEquation[2];  // colour, alpha
  float m_Viewport[4];
  int32_t m_Scissor[4];
  uint8_t m_ColorMask[4];
  double m_DepthRange[2];
  float m_PolygonOffset[2];  // factor, units
  uint32_t m_PolygonMode[2];  // face, mode
  double m_ClearDepth;
  int32_t m_ClearStencil;
  float m_LineWidth;
  uint32_t m_BlendFactors[4];  // source colour, destination colour, source alpha, destination alpha
  std::vector<Matrix> m_Stacks[3];  // model-view, projection, texture
  std::vector<Matrix>* m_pCurrentStack;
  uint32_t m_MatrixMode;
  int32_t m_current_texture_channel;
  int32_t m_ClientActiveTexture;
  int32_t m_Bindings[kBindingCount];
  // What framebuffer 0 stands for in this context (a window toolkit may
  // draw "the screen" into a framebuffer object of its own).
  uint32_t m_DefaultFramebuffer = 0;

 protected:
  // Every member back to its default (the native context is not touched).
  void ResetMembers();

  std::unique_ptr<TextureUnit[]> m_pTextureUnits;
  int32_t m_iTextureUnitCount = 0;
  sys::GlContext* m_hNative = nullptr;
  sys::GlContext* m_hDevice = nullptr;
  int32_t m_iDisplayId = 0;
  uint8_t m_bCreated = 0;
  uint8_t m_bShared = 0;
};

// The back-end's error report: formats the message (into 1024 characters,
// cut if longer) and raises an engine assertion with it. Text from data is
// passed as an argument ("%s"), never as the format.
void XGL_InternalWarn(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
// The same, formatted and dropped: for reports that must not assert.
void XGL_InternalWarnSilent(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
// The last message either of them formatted (for the log and for tests).
const char* XGL_LastWarning();
// Whether the current driver names the extension as a whole word. The
// platform has no window-system extension string of its own here, so only
// the OpenGL one is searched.
bool HasGlExtension(const char* pszName);
