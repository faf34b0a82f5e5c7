// The back-end's OpenGL entry points: the one object every OpenGL call of
// the engine goes through. It binds the driver functions beyond OpenGL 1.1
// by name once a context is current (the core name first, then the
// extension's), reads the capability flags and limits of the driver, and
// forwards each wrapper to the driver; a wrapper whose extension group is
// missing does nothing. The state filtering lives in XGLBase.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xsogl/XGLBase.h"

class XGLWindows : public XGLBase {
 public:
  // The instance, made (and reset) on first use; lives until the process ends.
  static XGLWindows* GetInstance();
  // The instance when it exists, without making one.
  static XGLWindows* PeekInstance();

  XGLWindows();
  ~XGLWindows() override;

  void Reset() override;
  // Reset, read the limits, bind the entry points. 1 (nothing bound) when
  // the driver reports no draw buffers, i.e. no context is current.
  int32_t Initialise() override;
  // Whether the driver's extension string holds the name as a whole token.
  bool IsExtensionSupported(const char* pszName) override;
  int32_t BindEntryPoints() override;
  bool SupportsVertexBufferObjects() const override { return m_bVertexBuffers; }

  bool IsBuffer(uint32_t buffer) override;
  void UnmapBuffer(uint32_t target) override;
  bool SupportsFramebufferObjects() const override { return m_bFramebuffers; }
  bool IsRenderbuffer(uint32_t name) override;
  bool IsFramebuffer(uint32_t name) override;
  uint32_t CheckFramebufferStatus(uint32_t framebuffer) override;
  bool SupportsMultitexture() const override { return m_bMultitexture; }
  bool SupportsCompressedTextures() const override { return m_bCompressedTextures; }
  bool SupportsTexture3D() const override { return m_bTexture3D; }
  bool SwapInterval(int32_t interval) override;
  int32_t MaxModelviewStackDepth() const override { return m_iMaxModelviewStackDepth; }
  int32_t MaxProjectionStackDepth() const override { return m_iMaxProjectionStackDepth; }
  int32_t MaxTextureStackDepth() const override { return m_iMaxTextureStackDepth; }
  int32_t MaxTextureUnits() const override { return m_iMaxTextureUnits; }
  int32_t MaxRectangleTextureSize() const override { return m_iMaxRectangleTextureSize; }
  int32_t MaxLights() const override { return m_iMaxLights; }
  bool SupportsAnisotropicFiltering() const override { return m_bAnisotropic; }
  bool SupportsCubeMaps() const override { return m_bCubeMaps; }
  bool SupportsTextureCompression() const override { return m_bTextureCompression; }
  bool SupportsS3TCCompression() const override { return m_bS3TCCompression; }
  bool SupportsShaderTextureLod() const override { return m_bShaderTextureLod; }
  bool IsProgram(uint32_t program) override;
  bool IsShader(uint32_t shader) override;
  bool IsVertexArray(uint32_t array) override;

#define XGL_DECLARE_FWD(ret, Name, params, args, guard, table) ret Name params override;
#define XGL_DECLARE_FWD6(ret, Name, params, args, core, alt) ret Name params override;
  XGL_FORWARD_ENTRIES(XGL_DECLARE_FWD, XGL_DECLARE_FWD6, XGL_DECLARE_FWD6)
#undef XGL_DECLARE_FWD
#undef XGL_DECLARE_FWD6

  int32_t GetMaxVertexUniformComponents() const { return m_iMaxVertexUniformComponents; }
  int32_t GetMaxFragmentUniformComponents() const { return m_iMaxFragmentUniformComponents; }
  int32_t GetMaxVertexAttribs() const { return m_iMaxVertexAttribs; }
  int32_t GetMaxVaryingFloats() const { return m_iMaxVaryingFloats; }
  int32_t GetMaxDrawBuffers() const { return m_iMaxDrawBuffers; }

  // The shared work buffer in which vertex data is interleaved before an
  // upload (made on first use), and the largest interleaved size seen.
  static constexpr uint32_t kWorkBufferMaxSize = 0x200000;
  uint8_t* GetWorkBuffer();
  uint32_t GetWorkBufferMaxSize() const { return kWorkBufferMaxSize; }
  void NoteInterleavedSize(uint32_t uBytes) {
    if (uBytes > m_uLargestInterleaved) m_uLargestInterleaved = uBytes;
  }
  uint32_t GetLargestInterleavedSize() const { return m_uLargestInterleaved; }
  // The driver's value of an integer state or limit (0 without a driver).
  int32_t QueryInteger(uint32_t pname) const;

 private:
  // Looks the entry up under its first name, then its second.
  void* Load(const char* pszName, const char* pszAlternative) const;

  bool m_bAnisotropic = false;
  bool m_bCubeMaps = false;
  bool m_bTextureCompression = false;
  bool m_bS3TCCompression = false;
  bool m_bShaderTextureLod = false;
  bool m_bVertexBuffers = false;
  bool m_bFramebuffers = false;
  bool m_bMultitexture = false;
  bool m_bCompressedTextures = false;
  bool m_bTexture3D = false;
  int32_t m_iMaxModelviewStackDepth = 0;
  int32_t m_iMaxProjectionStackDepth = 0;
  int32_t m_iMaxTextureStackDepth = 0;
  int32_t m_iMaxTextureUnits = 2;
  int32_t m_iMaxLights = 0;
  int32_t m_iMaxRectangleTextureSize = 1024;
  int32_t m_iMaxVertexUniformComponents = 0;
  int32_t m_iMaxFragmentUniformComponents = 0;
  int32_t m_iMaxVertexAttribs = 0;
  int32_t m_iMaxVaryingFloats = 0;
  int32_t m_iMaxDrawBuffers = 0;
  std::unique_ptr<uint8_t[]> m_pWorkBuffer;
  uint32_t m_uLargestInterleaved = 0;
};
