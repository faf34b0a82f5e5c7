// The OpenGL state cache and the whole wrapper interface of the back-end.
//
// Every OpenGL call of the engine goes through XGLWindows (the one instance
// of this interface). The base holds the driver's function tables, the
// state that belongs to the whole back-end (enabled capabilities, the
// framebuffer stack, the queues of names waiting for deletion) and the
// cached wrappers: a cached wrapper compares the request with the current
// context's record (XGLContextBase) and calls the driver only when the
// record changes, unless force mode is on. The engine keeps its own matrix
// stacks here; shaders read them, the driver's fixed-function matrices are
// not used. Render thread only; nothing is locked.
#pragma once

#include <cstdint>

#include "qeb/xbase/XUID.h"
#include "qeb/xsogl/XGLContextBase.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLEntryList.h"

// Names the back-end lets wait for deletion, per kind and frame.
inline constexpr uint32_t XGL_MAX_VBO_BUFFERS = 20000;
inline constexpr uint32_t XGL_MAX_TEXTURE_NAMES = 10000;
inline constexpr uint32_t XGL_MAX_FRAMEBUFFERS = 1000;
// Capacity of the enabled-capability set: capability enums must lie below it.
inline constexpr uint32_t XGL_MAX_CAPABILITY_ID = 67000;

class XGLBase {
 public:
  // The driver tables. OpenGL 1.1 functions are loaded when the driver is
  // installed; the others when a context binds its entry points.
  struct Core11Table {
#define XGL_TABLE_ENTRY(ret, Name, params, args) ret(*Name) params = nullptr;
    XGL_CORE11_ENTRIES(XGL_TABLE_ENTRY)
#undef XGL_TABLE_ENTRY
  };
  struct BoundTable {
#define XGL_TABLE_ENTRY(ret, Name, params, args, core, alt) ret(*Name) params = nullptr;
    XGL_BOUND_ENTRIES(XGL_TABLE_ENTRY)
#undef XGL_TABLE_ENTRY
  };

  XGLBase();
  virtual ~XGLBase();
  XGLBase(const XGLBase&) = delete;
  XGLBase& operator=(const XGLBase&) = delete;

  // Installs the driver: its OpenGL 1.1 functions are looked up at once,
  // the others by BindEntryPoints. A null loader uninstalls it (every call
  // then does nothing).
  void SetDriver(XGLProcLoader pfnLoader, void* pUser);
  XGLProcLoader GetDriverLoader() const { return m_pfnLoader; }
  void* GetDriverUser() const { return m_pLoaderUser; }
  const Core11Table& GetCoreTable() const { return m_gl; }
  const BoundTable& GetBoundTable() const { return m_ext; }

  virtual void Reset();
  virtual int32_t Initialise() = 0;
  virtual bool IsInitialised() const { return m_bInitialised; }
  virtual void SetDefaultState();
  // Makes the record current; a different record re-applies its state.
  virtual void SetContext(XGLContextBase* pContext);
  virtual void FlushDeletedObjects();
  virtual bool IsExtensionSupported(const char* pszName) = 0;
  virtual int32_t BindEntryPoints() = 0;
  virtual void SetBlendLocked(bool bLocked);
  virtual void SetAlphaWriteMode(bool bOn);
  virtual bool SupportsVertexBufferObjects() const = 0;

  // Buffer objects.
  virtual bool BindBuffer(uint32_t target, uint32_t buffer);
  // Queued: deleted at the second flush after the request.
  virtual void DeleteBuffers(int32_t n, const uint32_t* names);
  virtual bool IsBuffer(uint32_t buffer) = 0;
  virtual void UnmapBuffer(uint32_t target) = 0;

  // Framebuffer objects.
  virtual bool SupportsFramebufferObjects() const = 0;
  virtual int32_t GetBoundRenderbuffer() const;
  virtual bool IsRenderbuffer(uint32_t name) = 0;
  virtual void BindRenderbuffer(uint32_t target, uint32_t name);
  virtual void DeleteRenderbuffers(int32_t n, const uint32_t* names);
  virtual bool IsFramebuffer(uint32_t name) = 0;
  virtual void BindFramebuffer(uint32_t target, uint32_t name);
  virtual void DeleteFramebuffers(int32_t n, const uint32_t* names);
  virtual int32_t GetBoundFramebuffer() const;
  // The framebuffer bound now, as a name BindFramebuffer takes back: the
  // record's, or, where the record does not know it yet (after a reset),
  // the driver's, which the record then keeps (the host's default is 0).
  // Code that binds a framebuffer for a moment and then restores the one
  // before takes it from here: an unknown binding given back to
  // BindFramebuffer would name a framebuffer nobody made.
  uint32_t GetFramebufferToRestore();
  // The framebuffer's status (its name appears in the reports).
  virtual uint32_t CheckFramebufferStatus(uint32_t framebuffer) = 0;
  virtual void PushFramebuffer(uint32_t name);
  virtual void PopFramebuffer();
  virtual uint32_t GetTopFramebuffer() const { return m_FBOIndex ? m_FBOStack[m_FBOIndex - 1] : 0; }

  virtual void ColorMask(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  virtual bool SupportsMultitexture() const = 0;
  virtual bool SupportsCompressedTextures() const = 0;
  virtual bool SupportsTexture3D() const = 0;

  virtual bool SwapInterval(int32_t interval) = 0;
  virtual int32_t MaxModelviewStackDepth() const = 0;
  virtual int32_t MaxProjectionStackDepth() const = 0;
  virtual int32_t MaxTextureStackDepth() const = 0;
  virtual int32_t MaxFixedLimit() const { return 16; }
  virtual int32_t MaxTextureUnits() const = 0;
  virtual int32_t MaxRectangleTextureSize() const = 0;
  virtual int32_t MaxFixedEight() const { return 8; }
  virtual int32_t MaxLights() const = 0;
  virtual bool SupportsAnisotropicFiltering() const = 0;
  virtual bool SupportsCubeMaps() const = 0;
  virtual bool SupportsTextureCompression() const = 0;
  virtual bool SupportsS3TCCompression() const = 0;
  virtual bool SupportsShaderTextureLod() const = 0;

  // Fixed state.
  virtual bool Enable(uint32_t cap);
  virtual bool Disable(uint32_t cap);
  virtual bool IsEnabled(uint32_t cap);
  virtual bool SetEnabled(uint32_t cap, int32_t on);
  virtual void DepthMask(uint8_t flag);
  virtual void DepthFunc(uint32_t func);
  virtual void DepthRange(double dNear, double dFar);
  virtual void ShadeModel(uint32_t mode);
  virtual void FrontFace(uint32_t mode);
  virtual void CullFace(uint32_t mode);
  virtual void PolygonMode(uint32_t face, uint32_t mode);
  virtual void PolygonOffset(float factor, float units);
  virtual void SetViewport(float x, float y, float w, float h);
  virtual void Viewport(int32_t x, int32_t y, int32_t w, int32_t h);
  virtual void Scissor(int32_t x, int32_t y, int32_t w, int32_t h);
  virtual void GetScissor(int32_t aBox[4]) const;
  virtual void SetClearColor(float r, float g, float b, float a);
  virtual void ClearColor(float r, float g, float b, float a);
  virtual void GetClearColor(float aColour[4]) const;
  virtual void Clear(uint32_t mask);
  virtual void ClearAll();
  virtual void ClearDepth(double depth);
  virtual double GetClearDepth() const;
  virtual void ClearStencil(int32_t s);
  virtual int32_t GetClearStencil() const;
  virtual void Perspective(float fovy, float aspect, float zNear, float zFar);
  virtual void BlendFunc(uint32_t src, uint32_t dst);
  virtual void BlendFunci(uint32_t buf, uint32_t src, uint32_t dst);
  virtual void BlendEquation(uint32_t mode);
  virtual void BlendEquationSeparate(uint32_t modeRGB, uint32_t modeAlpha);
  virtual void BlendFuncSeparate(uint32_t srcRGB, uint32_t dstRGB, uint32_t srcAlpha, uint32_t dstAlpha);
  virtual void LineWidth(float width);

  // Textures.
  virtual void ClientActiveTexture(uint32_t texture);
  virtual void ActiveTexture(uint32_t texture);
  // Queued: deleted at the second flush after the request.
  virtual void DeleteTextures(int32_t n, const uint32_t* names);
  virtual bool BindTexture(uint32_t target, uint32_t texture);
  virtual void BindTextureDirect(uint32_t target, uint32_t texture);
  virtual void InvalidateTextureBinding();

  // Fixed-function client arrays: the renderer draws with shaders, so these
  // accept their arguments and do nothing.
  virtual void EnableClientState(uint32_t) {}
  virtual void DisableClientState(uint32_t) {}
  virtual void VertexPointer(int32_t, uint32_t, int32_t, const void*) {}
  virtual void NormalPointer(uint32_t, int32_t, const void*) {}
  virtual void ColorPointer(int32_t, uint32_t, int32_t, const void*) {}
  virtual void TexCoordPointer(int32_t, uint32_t, int32_t, const void*) {}

  // The engine's matrix stacks.
  virtual void MatrixMode(uint32_t mode);
  virtual void PushMatrix();
  virtual void PopMatrix();
  virtual void LoadMatrix(const float* m);
  virtual void LoadIdentity();
  virtual void MultMatrix(const float* m);
  virtual void Translate(float x, float y, float z);

  // Shaders and programs.
  virtual void DeleteProgram(uint32_t program);
  virtual void DeleteShader(uint32_t shader);
  virtual bool IsProgram(uint32_t program) = 0;
  virtual bool IsShader(uint32_t shader) = 0;
  virtual void UseProgram(uint32_t program);

  virtual void BindVertexArray(uint32_t array);
  virtual void DeleteVertexArrays(int32_t n, const uint32_t* arrays);
  virtual bool IsVertexArray(uint32_t array) = 0;
  virtual void LookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
                      float upY, float upZ);
  virtual int32_t GetBoundVertexArray() const;

  // The plain forwarding wrappers (XGLWindows supplies them).
#define XGL_DECLARE_FWD(ret, Name, params, args, guard, table) virtual ret Name params = 0;
#define XGL_DECLARE_FWD6(ret, Name, params, args, core, alt) virtual ret Name params = 0;
  XGL_FORWARD_ENTRIES(XGL_DECLARE_FWD, XGL_DECLARE_FWD6, XGL_DECLARE_FWD6)
#undef XGL_DECLARE_FWD
#undef XGL_DECLARE_FWD6

  // Not virtual.
  XGLContextBase* GetContext() const { return m_pContext; }
  bool IsForced() const { return m_bForce; }
  void SetForced(bool bForce) { m_bForce = bForce; }
  bool GetUseVertexBuffers() const { return m_bUseVertexBuffers; }
  void SetUseVertexBuffers(bool bUse) { m_bUseVertexBuffers = bUse; }
  uint32_t GetFramebufferStackCount() const { return m_FBOIndex; }
  void ResetTextureUnits();
  // The top of the current stack and of each named stack (the identity
  // without a context).
  const float* GetTopMatrix() const;
  const float* GetTopMatrix(uint32_t uMode) const;
  void GetTopMatrix(float aOut[16]) const;
  // The deferred deletions waiting in the queue being filled.
  uint32_t GetQueuedBufferCount() const { return m_vboGCEntries[m_vboCurrentAddList].m_VBOGCPos; }
  uint32_t GetQueuedTextureCount() const { return m_texGCEntries[m_texCurrentAddList].m_TextureNameGCPos; }

 protected:
  // The XGLBase part of Initialise: marks the object initialised.
  int32_t InitialiseBase();
  // Whether a capability id fits the enabled set (reported when it does not).
  bool CheckCapabilityId(uint32_t cap) const;
  bool IsTextureTarget(uint32_t cap) const {
    return cap == XGL_TEXTURE_1D || cap == XGL_TEXTURE_2D || cap == XGL_TEXTURE_3D || cap == XGL_TEXTURE_CUBE_MAP;
  }
  void ClearBoundTable() { m_ext = BoundTable(); }
  void DeleteBoundNames(int32_t n, const uint32_t* names, int32_t iBinding, uint32_t uTarget,
                        void (*pfnBind)(uint32_t, uint32_t), void (*pfnDelete)(int32_t, const uint32_t*));

  Core11Table m_gl;
  BoundTable m_ext;
  XGLProcLoader m_pfnLoader = nullptr;
  void* m_pLoaderUser = nullptr;
  XGLContextBase* m_pContext = nullptr;
  bool m_bForce = false;
  bool m_bInitialised = false;
  bool m_bUseVertexBuffers = true;
  // A stencil test has been on: the stencil may hold values drawn since.
  bool m_bStencilUsed = false;
  XUID m_EnabledCaps;
  uint32_t m_FBOStack[XGL_MAX_FRAMEBUFFERS] = {};
  uint32_t m_FBOIndex = 0;

  struct VboQueue {
    uint32_t m_Names[XGL_MAX_VBO_BUFFERS];
    uint32_t m_VBOGCPos = 0;
  };
  struct TextureQueue {
    uint32_t m_Names[XGL_MAX_TEXTURE_NAMES];
    uint32_t m_TextureNameGCPos = 0;
  };
  VboQueue m_vboGCEntries[2];
  uint32_t m_vboCurrentAddList = 0;
  TextureQueue m_texGCEntries[2];
  uint32_t m_texCurrentAddList = 0;
};
