/*
 * Holds the single XGLWindows object, which reads the driver's limits, looks up GL entry points by
 * name and forwards calls to them. Initialise clears old state, queries the limits, fills the
 * bound table and then hands over to the base class. Support flags come from the extension string,
 * while pointers come from the loader, so the two can differ and the wrappers test the pointer
 * even when a flag is set. A call with no entry behind it does nothing and returns a zero value.
 */
#include "qeb/xsogl/XGLWindows.h"

#include <cstring>
#include <new>

#include "qeb/xbase/QebAssert.h"

namespace XGLWindowsDetail {
XGLWindows* c_pTheInstance = nullptr;
}  // namespace XGLWindowsDetail

// The driver names of each bound entry: the first tried, then the second.
struct XGLWindowsDetail_Names {
// Each row becomes a two-string array named after its entry, so one identifier finds both the
// strings here and the field of the same name in the bound table.
#define XGL_NAME_ENTRY(ret, Name, params, args, core, alt) static constexpr const char* Name[2] = {core, alt};
  XGL_BOUND_ENTRIES(XGL_NAME_ENTRY)
#undef XGL_NAME_ENTRY
};

// Creates the object on first use and resets it before handing it out, so limits and flags hold
// their defaults until Initialise runs. A failed allocation gives null, and the next call tries
// again.
XGLWindows* XGLWindows::GetInstance() {
  if (!XGLWindowsDetail::c_pTheInstance) {
    XGLWindowsDetail::c_pTheInstance = new (std::nothrow) XGLWindows();
    QEB_ASSERT(XGLWindowsDetail::c_pTheInstance && "c_pTheInstance");
    if (!XGLWindowsDetail::c_pTheInstance) return nullptr;
    XGLWindowsDetail::c_pTheInstance->Reset();
  }
  return XGLWindowsDetail::c_pTheInstance;
}

// Never creates the object: the result is null until GetInstance has succeeded once.
XGLWindows* XGLWindows::PeekInstance() { return XGLWindowsDetail::c_pTheInstance; }

XGLWindows::XGLWindows() = default;
XGLWindows::~XGLWindows() = default;

void XGLWindows::Reset() {
  XGLBase::Reset();
  ClearBoundTable();
  m_bAnisotropic = m_bCubeMaps = m_bTextureCompression = m_bS3TCCompression = m_bShaderTextureLod = false;
  m_bVertexBuffers = m_bFramebuffers = m_bMultitexture = m_bCompressedTextures = m_bTexture3D = false;
  m_iMaxModelviewStackDepth = m_iMaxProjectionStackDepth = m_iMaxTextureStackDepth = 0;
  // The non-zero defaults here and for the rectangle size last only until Initialise, which
  // overwrites both with whatever the queries return.
  m_iMaxTextureUnits = 2;
  m_iMaxLights = 0;
  m_iMaxRectangleTextureSize = 1024;
  m_iMaxVertexUniformComponents = m_iMaxFragmentUniformComponents = 0;
  m_iMaxVertexAttribs = m_iMaxVaryingFloats = m_iMaxDrawBuffers = 0;
}

// Gives 0 when the entry is missing or the driver writes nothing to the variable. Initialise
// relies on that zero to notice that no context answers.
int32_t XGLWindows::QueryInteger(uint32_t pname) const {
  int32_t iValue = 0;
  if (m_gl.GetIntegerv) m_gl.GetIntegerv(pname, &iValue);
  return iValue;
}

// Returns 1 when the driver reports no draw buffers, otherwise the result of InitialiseBase. It
// can be called again, because Reset first drops the limits, flags and pointers of the earlier
// run.
int32_t XGLWindows::Initialise() {
  Reset();
  m_iMaxProjectionStackDepth = QueryInteger(XGL_MAX_PROJECTION_STACK_DEPTH);
  m_iMaxModelviewStackDepth = QueryInteger(XGL_MAX_MODELVIEW_STACK_DEPTH);
  m_iMaxTextureStackDepth = QueryInteger(XGL_MAX_TEXTURE_STACK_DEPTH);
  const int32_t iImageUnits = QueryInteger(XGL_MAX_TEXTURE_IMAGE_UNITS);
  const int32_t iFixedUnits = QueryInteger(XGL_MAX_TEXTURE_UNITS);
  // Shader image units and fixed-function units are separate limits, and the larger one is kept:
  // 16 image units and 4 fixed units give 16.
  m_iMaxTextureUnits = iImageUnits > iFixedUnits ? iImageUnits : iFixedUnits;
  m_iMaxLights = QueryInteger(XGL_MAX_LIGHTS);
  m_iMaxRectangleTextureSize = QueryInteger(XGL_MAX_RECTANGLE_TEXTURE_SIZE);
  m_iMaxVertexUniformComponents = QueryInteger(XGL_MAX_VERTEX_UNIFORM_COMPONENTS);
  m_iMaxFragmentUniformComponents = QueryInteger(XGL_MAX_FRAGMENT_UNIFORM_COMPONENTS);
  m_iMaxVertexAttribs = QueryInteger(XGL_MAX_VERTEX_ATTRIBS);
  m_iMaxVaryingFloats = QueryInteger(XGL_MAX_VARYING_FLOATS);
  m_iMaxDrawBuffers = QueryInteger(XGL_MAX_DRAW_BUFFERS);
  // Zero draw buffers is taken to mean that no context is current. Returning before the binding
  // step leaves the support flags false, as Reset set them.
  if (m_iMaxDrawBuffers == 0) {
    XGL_InternalWarn(
        "XGLWindows::Initialise --> WARNING!!! No Draw Buffers Have you initialised the GL Context Before Calling "
        "this");
    return 1;
  }
  BindEntryPoints();
  return InitialiseBase();
}

// Compares whole space-separated tokens, because one extension name can be the start of another.
// Looking for "GL_EXT_texture" must not match "GL_EXT_texture3D": the token has 16 characters, the
// name 14, so the bytes are not even compared.
bool XGLWindows::IsExtensionSupported(const char* pszName) {
  if (!pszName || !m_gl.GetString) return false;
  const char* pszList = reinterpret_cast<const char*>(m_gl.GetString(XGL_EXTENSIONS));
  if (!pszList) return false;
  const size_t uLength = std::strlen(pszName);
  const char* p = pszList;
  while (*p) {
    const char* pEnd = std::strchr(p, ' ');
    // The last token may have no space after it; its length then runs to the end of the string.
    // With a trailing space, p lands on the terminator and the loop ends.
    const size_t uToken = pEnd ? static_cast<size_t>(pEnd - p) : std::strlen(p);
    if (uToken == uLength && std::memcmp(p, pszName, uLength) == 0) return true;
    if (!pEnd) break;
    p = pEnd + 1;
  }
  return false;
}

// Asks for the second name only when the first gives null and a second exists. With no loader set
// every lookup gives null, which the wrappers treat as an absent entry.
void* XGLWindows::Load(const char* pszName, const char* pszAlternative) const {
  if (!m_pfnLoader) return nullptr;
  void* p = m_pfnLoader(m_pLoaderUser, pszName);
  if (!p && pszAlternative) p = m_pfnLoader(m_pLoaderUser, pszAlternative);
  return p;
}

// Fills the table in two ways: some groups only when their extension is listed, the rest
// unconditionally. A flag records the extension string alone, so an entry can still be null while
// its group's flag is true.
int32_t XGLWindows::BindEntryPoints() {
  if (m_gl.GetString) {
    // Read as the driver expects before use; the answers are not kept.
    for (uint32_t uName : {XGL_VENDOR, XGL_RENDERER, XGL_VERSION, XGL_EXTENSIONS}) m_gl.GetString(uName);
  }
  m_bAnisotropic = IsExtensionSupported("GL_EXT_texture_filter_anisotropic");
  m_bCubeMaps = IsExtensionSupported("GL_ARB_texture_cube_map");
  m_bTextureCompression = IsExtensionSupported("GL_ARB_texture_compression");
  // No separate S3TC test: the two answers always agree.
  m_bS3TCCompression = IsExtensionSupported("GL_ARB_texture_compression");
  m_bShaderTextureLod = IsExtensionSupported("GL_ARB_shader_texture_lod");

  BoundTable& t = m_ext;
// The loader returns void*, and decltype casts it to the exact type of the field, so a new entry
// needs no cast of its own.
#define XGL_BIND(Name) \
  t.Name = reinterpret_cast<decltype(t.Name)>(Load(XGLWindowsDetail_Names::Name[0], XGLWindowsDetail_Names::Name[1]))
  if (IsExtensionSupported("WGL_EXT_swap_control")) {
    XGL_BIND(SwapInterval);
    XGL_BIND(GetSwapInterval);
  }
  XGL_BIND(DrawRangeElements);
  XGL_BIND(DrawElementsBaseVertex);
  if (IsExtensionSupported("GL_ARB_vertex_buffer_object")) {
    m_bVertexBuffers = true;
    XGL_BIND(BindBuffer);
    XGL_BIND(DeleteBuffers);
    XGL_BIND(GenBuffers);
    XGL_BIND(IsBuffer);
    XGL_BIND(BufferData);
    XGL_BIND(BufferSubData);
    XGL_BIND(GetBufferSubData);
    XGL_BIND(MapBuffer);
    XGL_BIND(UnmapBuffer);
    XGL_BIND(GetBufferParameteriv);
    XGL_BIND(GetBufferPointerv);
  }
  if (IsExtensionSupported("GL_EXT_framebuffer_object")) {
    m_bFramebuffers = true;
    XGL_BIND(IsRenderbuffer);
    XGL_BIND(BindRenderbuffer);
    XGL_BIND(DeleteRenderbuffers);
    XGL_BIND(GenRenderbuffers);
    XGL_BIND(RenderbufferStorage);
    XGL_BIND(GetRenderbufferParameteriv);
    XGL_BIND(IsFramebuffer);
    XGL_BIND(BindFramebuffer);
    XGL_BIND(DeleteFramebuffers);
    XGL_BIND(GenFramebuffers);
    XGL_BIND(CheckFramebufferStatus);
    XGL_BIND(FramebufferTexture1D);
    XGL_BIND(FramebufferTexture2D);
    XGL_BIND(FramebufferTexture3D);
    XGL_BIND(FramebufferRenderbuffer);
    XGL_BIND(GetFramebufferAttachmentParameteriv);
    XGL_BIND(GenerateMipmap);
    XGL_BIND(RenderbufferStorageMultisample);
  }
  if (IsExtensionSupported("GL_ARB_multitexture")) {
    m_bMultitexture = true;
    XGL_BIND(ActiveTexture);
    XGL_BIND(ClientActiveTexture);
// Adapts a six-column list row to XGL_BIND, which needs only the name. It stays defined past this
// block because the uniform list further down uses it too.
#define XGL_BIND_ENTRY(ret, Name, params, args, core, alt) XGL_BIND(Name);
    XGL_MULTITEXCOORD_ENTRIES(XGL_BIND_ENTRY)
  }
  // 3D textures: no operation draws with them; the flag is kept for callers.
  if (IsExtensionSupported("GL_EXT_texture3D")) m_bTexture3D = true;
  if (IsExtensionSupported("GL_ARB_texture_compression")) {
    m_bCompressedTextures = true;
    XGL_BIND(CompressedTexImage3D);
    XGL_BIND(CompressedTexImage2D);
    XGL_BIND(CompressedTexImage1D);
    XGL_BIND(CompressedTexSubImage3D);
    XGL_BIND(CompressedTexSubImage2D);
    XGL_BIND(CompressedTexSubImage1D);
    XGL_BIND(GetCompressedTexImage);
  }
  // Blitting has no flag of its own; a null pointer is the sign that it is absent.
  if (IsExtensionSupported("GL_EXT_framebuffer_blit")) XGL_BIND(BlitFramebuffer);
  // From here on no extension is tested, so the pointer alone tells whether an entry can be
  // called.
  XGL_BIND(IsProgram);
  XGL_BIND(IsShader);
  XGL_BIND(CreateShader);
  XGL_BIND(ShaderSource);
  XGL_BIND(CompileShader);
  XGL_BIND(GetShaderiv);
  XGL_BIND(GetShaderInfoLog);
  XGL_BIND(DeleteShader);
  XGL_BIND(DetachShader);
  XGL_BIND(CreateProgram);
  XGL_BIND(AttachShader);
  XGL_BIND(BindAttribLocation);
  XGL_BIND(LinkProgram);
  XGL_BIND(GetProgramiv);
  XGL_BIND(GetProgramInfoLog);
  XGL_BIND(DeleteProgram);
  XGL_BIND(UseProgram);
  XGL_BIND(VertexAttribPointer);
  XGL_BIND(EnableVertexAttribArray);
  XGL_BIND(DisableVertexAttribArray);
  XGL_BIND(GetUniformLocation);
  XGL_UNIFORM_ENTRIES(XGL_BIND_ENTRY)
#undef XGL_BIND_ENTRY
  XGL_BIND(GetAttribLocation);
  XGL_BIND(BindBufferRange);
  XGL_BIND(BindBufferOffset);
  XGL_BIND(BindBufferBase);
  XGL_BIND(GetUniformIndices);
  XGL_BIND(GetActiveUniformsiv);
  XGL_BIND(GetActiveUniformName);
  XGL_BIND(GetUniformBlockIndex);
  XGL_BIND(GetActiveUniformBlockiv);
  XGL_BIND(GetActiveUniformBlockName);
  XGL_BIND(UniformBlockBinding);
  XGL_BIND(BindVertexArray);
  XGL_BIND(DeleteVertexArrays);
  XGL_BIND(GenVertexArrays);
  XGL_BIND(IsVertexArray);
  XGL_BIND(BlendFuncSeparatei);
  XGL_BIND(Disablei);
  XGL_BIND(DrawBuffers);
  // A pointer already in the table is kept; the loader is asked only when the field is empty.
  if (!t.CopyTexImage2D) XGL_BIND(CopyTexImage2D);
  XGL_BIND(BlendEquationSeparate);
  XGL_BIND(BlendFuncSeparate);
#undef XGL_BIND
  return 0;
}

// The flag and pointer are tested before the call, so false can mean either "not a buffer" or "no
// buffer support".
bool XGLWindows::IsBuffer(uint32_t buffer) { return m_bVertexBuffers && m_ext.IsBuffer && m_ext.IsBuffer(buffer) != 0; }

void XGLWindows::UnmapBuffer(uint32_t target) {
  if (m_bVertexBuffers && m_ext.UnmapBuffer) m_ext.UnmapBuffer(target);
}

bool XGLWindows::IsRenderbuffer(uint32_t name) {
  return m_bFramebuffers && m_ext.IsRenderbuffer && m_ext.IsRenderbuffer(name) != 0;
}

bool XGLWindows::IsFramebuffer(uint32_t name) {
  return m_bFramebuffers && m_ext.IsFramebuffer && m_ext.IsFramebuffer(name) != 0;
}

bool XGLWindows::IsProgram(uint32_t program) {
  // The null test after the assert still matters: where execution goes on past a failed assert,
  // the answer is false instead of a call through null.
  QEB_ASSERT(m_ext.IsProgram != NULL && "m_glIsProgram != NULL");
  return m_ext.IsProgram && m_ext.IsProgram(program) != 0;
}

bool XGLWindows::IsShader(uint32_t shader) {
  QEB_ASSERT(m_ext.IsShader != NULL && "m_glIsShader != NULL");
  return m_ext.IsShader && m_ext.IsShader(shader) != 0;
}

bool XGLWindows::IsVertexArray(uint32_t array) { return m_ext.IsVertexArray && m_ext.IsVertexArray(array) != 0; }

// False covers both a missing entry and a driver that refused the interval.
bool XGLWindows::SwapInterval(int32_t interval) { return m_ext.SwapInterval && m_ext.SwapInterval(interval) != 0; }

// The argument is used only in the log text. The driver checks whichever framebuffer is bound to
// XGL_FRAMEBUFFER, so the caller must bind the one it names first.
uint32_t XGLWindows::CheckFramebufferStatus(uint32_t framebuffer) {
  const int32_t iName = static_cast<int32_t>(framebuffer);
  if (!IsInitialised()) {
    XGL_InternalWarnSilent("CheckFramebufferStatus --> FrameBuffer[%d] --> zGL is not initialised", iName);
    return XGL_FRAMEBUFFER_UNSUPPORTED;
  }
  // This test has to precede the IsCreated call, which goes through the pointer. Each early exit
  // returns the same unsupported status, so the log line is what tells the causes apart.
  if (!m_pContext) {
    XGL_InternalWarnSilent("CheckFramebufferStatus --> FrameBuffer[%d] --> zGL has no context", iName);
    return XGL_FRAMEBUFFER_UNSUPPORTED;
  }
  if (!m_pContext->IsCreated()) {
    XGL_InternalWarnSilent("CheckFramebufferStatus --> FrameBuffer[%d] --> zGL Context is not initialised", iName);
    return XGL_FRAMEBUFFER_UNSUPPORTED;
  }
  if (!m_bFramebuffers || !m_ext.CheckFramebufferStatus) {
    XGL_InternalWarnSilent("CheckFramebufferStatus --> FrameBuffer[%d] --> Framebuffers are not supported", iName);
    return XGL_FRAMEBUFFER_UNSUPPORTED;
  }
  const uint32_t uStatus = m_ext.CheckFramebufferStatus(XGL_FRAMEBUFFER);
  const char* pszWhat = nullptr;
  // Chooses log text only; the status goes back unchanged. For example 0x8CD7 logs a missing
  // attachment and is returned as 0x8CD7, while a complete framebuffer, or 0 from a failed check,
  // takes the default and logs nothing.
  switch (uStatus) {
    case 0x8CD6: pszWhat = "Incomplete Attachment"; break;
    case 0x8CD7: pszWhat = "Missing Attachment --> No Images are attached to the framebuffer"; break;
    case 0x8CD9: pszWhat = "Incomplete Dimensions --> Not all attachment of same dimension"; break;
    case 0x8CDA: pszWhat = "Incomplete Formats --> XGL_GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT"; break;
    case 0x8CDB: pszWhat = "Incomplete Draw Buffer --> XGL_GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER"; break;
    case 0x8CDC: pszWhat = "Incomplete Read Buffer --> XGL_GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER"; break;
    case 0x8CDD:
      pszWhat =
          "Unsupported --> The combination of internal formats of the attached images violates an "
          "implementation-dependent set of restrictions";
      break;
    case 0x8D56: pszWhat = "Incomplete Multisample --> XGL_GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE"; break;
    default: break;
  }
  if (pszWhat) XGL_InternalWarnSilent("CheckFramebufferStatus --> FrameBuffer[%d] --> %s", iName, pszWhat);
  return uStatus;
}

// Builds one forwarding method per row; params and args carry their own parentheses. With the
// guard false or the pointer null it returns ret(), which is 0 for an integer, null for a pointer
// and also valid for void. Output parameters are then left untouched, so callers should set them
// beforehand.
#define XGL_DEFINE_FWD(ret, Name, params, args, guard, table) \
  ret XGLWindows::Name params {                               \
    if (!(guard) || !table.Name) return ret();                \
    return table.Name args;                                   \
  }
// These two adapters fix the guard and table for six-column rows: multitexture entries also need
// their flag, the others only a non-null pointer.
#define XGL_DEFINE_FWD_MT(ret, Name, params, args, core, alt) \
  XGL_DEFINE_FWD(ret, Name, params, args, m_bMultitexture, m_ext)
#define XGL_DEFINE_FWD_ANY(ret, Name, params, args, core, alt) XGL_DEFINE_FWD(ret, Name, params, args, true, m_ext)
XGL_FORWARD_ENTRIES(XGL_DEFINE_FWD, XGL_DEFINE_FWD_MT, XGL_DEFINE_FWD_ANY)
#undef XGL_DEFINE_FWD
#undef XGL_DEFINE_FWD_MT
#undef XGL_DEFINE_FWD_ANY

uint8_t* XGLWindows::GetWorkBuffer() {
  // Allocated on the first call and reused afterwards, so callers share one buffer, whose bytes
  // start uninitialised. The object keeps ownership, so the caller must not free it. A failed
  // allocation returns null and is tried again on the next call.
  if (!m_pWorkBuffer) m_pWorkBuffer.reset(new (std::nothrow) uint8_t[kWorkBufferMaxSize]);
  return m_pWorkBuffer.get();
}
