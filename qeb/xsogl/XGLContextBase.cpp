/*
 * Keeps one context's copy of the OpenGL state and runs the life of the native context behind it.
 * Create resets the record, obtains the native context and calls MakeCurrent, which activates it,
 * sets up the texture-unit records once and installs the record in XGLWindows, the shared state
 * cache. ApplyState later replays the stored values to the driver, and Reset or Destroy lets the
 * native context go. The platform steps are virtual calls into the derived class, so they need a
 * living derived object. The warning functions share one text buffer that holds the latest
 * message.
 */
#include "qeb/xsogl/XGLContextBase.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XGLWindows.h"

namespace XGLContextBaseDetail {
char g_szLastWarning[1024] = "";
// The ones stand at indices 0, 5, 10 and 15; the translation slots 12 to 14 are zero.
constexpr XGLContextBase::Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace XGLContextBaseDetail

void XGL_InternalWarn(const char* pszFormat, ...) {
  if (!pszFormat) {
    // The text is joined with && so that it shows up in the assertion's expression; the condition
    // is false here because the pointer is null.
    QEB_ASSERT(pszFormat && "XGL_InternalWarn --> does not accept a NULL buffer");
    return;
  }
  va_list args;
  va_start(args, pszFormat);
  // The size passed includes the terminator, so at most 1023 characters of the message are kept
  // and the buffer always ends in a zero.
  std::vsnprintf(XGLContextBaseDetail::g_szLastWarning, sizeof(XGLContextBaseDetail::g_szLastWarning), pszFormat,
                 args);
  va_end(args);
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, XGLContextBaseDetail::g_szLastWarning);
}

void XGL_InternalWarnSilent(const char* pszFormat, ...) {
  if (!pszFormat) return;
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(XGLContextBaseDetail::g_szLastWarning, sizeof(XGLContextBaseDetail::g_szLastWarning), pszFormat,
                 args);
  va_end(args);
}

// The pointer leads into the shared buffer, so the text changes with the next warning. Copy it to
// keep it; it is an empty string before the first one.
const char* XGL_LastWarning() { return XGLContextBaseDetail::g_szLastWarning; }

bool HasGlExtension(const char* pszName) {
  XGLWindows* pGL = XGLWindows::PeekInstance();
  return pGL && pGL->IsExtensionSupported(pszName);
}

// Most of the cached state has no initialiser in the class, so this call gives those members their
// first values.
XGLContextBase::XGLContextBase() { ResetMembers(); }

HRESULT XGLContextBase::End() {
  XGLWindows* pGL = XGLWindows::PeekInstance();
  // A record that is not the state cache's current one leaves the deletion queue alone, so names
  // are not deleted on behalf of another context.
  if (pGL && pGL->GetContext() == this) pGL->FlushDeletedObjects();
  return 0;
}

// The native context is not released here, because the derived part with the platform calls is
// already gone; the derived destructor has to do that first.
XGLContextBase::~XGLContextBase() {
  // The state cache must never keep a record that is gone.
  XGLWindows* pGL = XGLWindows::PeekInstance();
  if (pGL && pGL->GetContext() == this) pGL->SetContext(nullptr);
}

// Any mode other than projection or texture gets the model-view stack. The lookup does not change
// m_pCurrentStack or m_MatrixMode.
std::vector<XGLContextBase::Matrix>& XGLContextBase::GetStack(uint32_t uMode) {
  if (uMode == XGL_PROJECTION) return m_Stacks[1];
  if (uMode == XGL_TEXTURE) return m_Stacks[2];
  return m_Stacks[0];
}

void XGLContextBase::ResetMembers() {
  const float aClear[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  std::memcpy(m_ClearColor, aClear, sizeof(aClear));
  m_FrontFace = XGL_CCW;
  m_DepthMask = 0;
  m_DepthFunc = XGL_LEQUAL;
  m_ShadeModel = XGL_SMOOTH;
  m_CullFace = XGL_BACK;
  m_bBlendLocked = 0;
  m_bAlphaWriteMode = 0;
  m_BlendEquation[0] = m_BlendEquation[1] = XGL_FUNC_ADD;
  // A width or height of -1 is not valid in OpenGL, so the defaults here and in the scissor cannot
  // equal a real rectangle.
  for (float& f : m_Viewport) f = -1.0f;
  for (int32_t& i : m_Scissor) i = -1;
  for (uint8_t& u : m_ColorMask) u = 1;
  m_DepthRange[0] = 0.0;
  m_DepthRange[1] = 1.0;
  m_PolygonOffset[0] = m_PolygonOffset[1] = 0.0f;
  m_PolygonMode[0] = XGL_FRONT_AND_BACK;
  m_PolygonMode[1] = XGL_FILL;
  m_ClearDepth = 1.0;
  m_ClearStencil = 0;
  m_LineWidth = 1.0f;
  m_BlendFactors[0] = XGL_SRC_ALPHA;
  m_BlendFactors[1] = XGL_ONE_MINUS_SRC_ALPHA;
  m_BlendFactors[2] = XGL_SRC_ALPHA;
  m_BlendFactors[3] = XGL_ONE_MINUS_SRC_ALPHA;
  // Each stack is cut back to a single identity matrix, so there is a top entry to work on even
  // right after a reset.
  for (std::vector<Matrix>& stack : m_Stacks) stack.assign(1, XGLContextBaseDetail::kIdentity);
  // This points into the object's own array and has to agree with m_MatrixMode, which is why the
  // two are reset together.
  m_pCurrentStack = &m_Stacks[0];
  m_MatrixMode = XGL_MODELVIEW;
  m_current_texture_channel = 0;
  m_ClientActiveTexture = 0;
  // Zero would be a real binding, namely nothing bound, so -1 marks a binding whose state is not
  // known. ApplyState skips those.
  for (int32_t& i : m_Bindings) i = -1;
  // The records, their count and m_bCreated go back together: GetTextureUnit then returns null for
  // every index, and the next successful MakeCurrent builds the records anew.
  m_pTextureUnits.reset();
  m_iTextureUnitCount = 0;
  // Only the pointer is dropped. Whoever calls this with a native context still held has to run
  // Destroy first, as Reset does.
  m_hNative = nullptr;
  m_hDevice = nullptr;
  m_iDisplayId = 0;
  m_bCreated = 0;
  m_bShared = 0;
}

HRESULT XGLContextBase::Reset() {
  // Destroy needs m_hNative, which ResetMembers clears, so the order cannot be swapped.
  Destroy();
  ResetMembers();
  XGLWindows* pGL = XGLWindows::PeekInstance();
  if (pGL && pGL->GetContext() == this) pGL->LoadIdentity();
  return 0;
}

int32_t XGLContextBase::Create(int32_t iDisplayId, sys::GlContext* pDeviceContext, void*) {
  // This is a virtual call, so for an XGLContext it also forgets the display and the activation
  // listener. It comes before the argument check, so even a call that returns 3 has let the former
  // context go.
  Reset();
  if (!pDeviceContext) return 3;
  m_hDevice = pDeviceContext;
  m_iDisplayId = iDisplayId;
  m_hNative = CreateNativeContext(pDeviceContext);
  if (!m_hNative) {
    Reset();
    return 4;
  }
  // The activation result is not passed on; XGLDisplay calls MakeCurrent once more after Create
  // and takes the result from there.
  MakeCurrent();
  return 0;
}

int32_t XGLContextBase::ShareFrom(sys::GlContext* pOther) {
  if (!pOther || !m_hNative) return 3;
  const int32_t iResult = ShareLists(pOther);
  if (iResult != 0) {
    XGL_InternalWarn("Problem Sharing GL Context with another context");
    return iResult;
  }
  // The flag is set after ShareLists has agreed, so IsShared stays false when sharing was refused.
  m_bShared = 1;
  return 0;
}

int32_t XGLContextBase::MakeCurrent() {
  if (!m_hNative) return 3;
  GetCurrentNativeContext();
  // Activation comes first because the steps below may query the driver, which needs a current
  // context. On failure the state cache keeps the record it had.
  const int32_t iActivated = Activate(m_hDevice, m_hNative);
  if (iActivated != 0) return iActivated;
  XGLWindows* pGL = XGLWindows::GetInstance();
  if (!pGL) return 4;
  // Only display 1 starts the setup of the entry points here. A context with another id, say 2,
  // relies on XGLWindows having been set up by then.
  if (m_iDisplayId == 1 && !pGL->IsInitialised() && pGL->Initialise() != 0) return 4;
  if (!m_bCreated) {
    QEB_ASSERT(pGL->MaxTextureUnits() > 0 && "zGL.MaxTextureUnits() > 0");
    // The fallback to one unit keeps the array from being empty, so unit 0 has a record even when
    // the driver reports no units.
    const int32_t iUnits = pGL->MaxTextureUnits() > 0 ? pGL->MaxTextureUnits() : 1;
    m_pTextureUnits = std::make_unique<TextureUnit[]>(static_cast<size_t>(iUnits));
    // Each record carries its own index, so code that holds just a TextureUnit pointer can tell
    // which unit it belongs to.
    for (int32_t i = 0; i < iUnits; ++i) m_pTextureUnits[i].unit = i;
    m_iTextureUnitCount = iUnits;
    m_bCreated = 1;
  }
  // Done last, so the state cache never gets a record whose texture units are still to be built.
  pGL->SetContext(this);
  return 0;
}

// Calling this again does nothing, since the pointer is cleared at the end. The context is
// released as current before it is handed to DeleteNativeContext.
void XGLContextBase::Destroy() {
  if (!m_hNative) return;
  if (GetCurrentNativeContext() == m_hNative) DoReleaseCurrent();
  DeleteNativeContext(m_hNative);
  m_hNative = nullptr;
}

void XGLContextBase::ApplyState() {
  XGLWindows* pGL = XGLWindows::PeekInstance();
  // The replay goes to whichever context is current in the state cache, so a record that is not
  // installed there must not send its values.
  if (!pGL || !pGL->IsInitialised() || pGL->GetContext() != this) return;
  // The values sent below are the cached ones themselves, so without force mode the cache would
  // see no change and could drop the calls.
  pGL->SetForced(true);
  pGL->ClearColor(m_ClearColor[0], m_ClearColor[1], m_ClearColor[2], m_ClearColor[3]);
  pGL->FrontFace(m_FrontFace);
  pGL->DepthFunc(m_DepthFunc);
  pGL->DepthMask(m_DepthMask);
  pGL->ShadeModel(m_ShadeModel);
  pGL->CullFace(m_CullFace);
  pGL->BlendFuncSeparate(m_BlendFactors[0], m_BlendFactors[1], m_BlendFactors[2], m_BlendFactors[3]);
  pGL->BlendEquationSeparate(m_BlendEquation[0], m_BlendEquation[1]);
  pGL->SetViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
  pGL->Scissor(m_Scissor[0], m_Scissor[1], m_Scissor[2], m_Scissor[3]);
  pGL->ColorMask(m_ColorMask[0], m_ColorMask[1], m_ColorMask[2], m_ColorMask[3]);
  pGL->DepthRange(m_DepthRange[0], m_DepthRange[1]);
  pGL->PolygonOffset(m_PolygonOffset[0], m_PolygonOffset[1]);
  pGL->PolygonMode(m_PolygonMode[0], m_PolygonMode[1]);
  pGL->ClearDepth(m_ClearDepth);
  pGL->ClearStencil(m_ClearStencil);
  pGL->LineWidth(m_LineWidth);
  // The on/off switches are not kept in this record: each is read from XGLWindows and sent back
  // unchanged.
  for (uint32_t uCap : {XGL_BLEND, XGL_DEPTH_TEST, XGL_CULL_FACE, XGL_STENCIL_TEST, XGL_POLYGON_OFFSET_FILL})
    pGL->SetEnabled(uCap, pGL->IsEnabled(uCap) ? 1 : 0);
  // The record stores a plain index while the driver wants the enum: channel 3 is sent as 0x84C0 +
  // 3 = 0x84C3.
  pGL->ActiveTexture(XGL_TEXTURE0 + static_cast<uint32_t>(m_current_texture_channel));
  pGL->MatrixMode(m_MatrixMode);
  const int32_t* b = m_Bindings;
  // The vertex array goes before the element buffer because OpenGL stores the element-buffer
  // binding inside the vertex array; binding the array afterwards would replace it.
  if (b[kVertexArray] != -1) pGL->BindVertexArray(static_cast<uint32_t>(b[kVertexArray]));
  if (b[kArrayBuffer] != -1) pGL->BindBuffer(XGL_ARRAY_BUFFER, static_cast<uint32_t>(b[kArrayBuffer]));
  if (b[kElementArrayBuffer] != -1)
    pGL->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, static_cast<uint32_t>(b[kElementArrayBuffer]));
  if (b[kPixelPackBuffer] != -1) pGL->BindBuffer(XGL_PIXEL_PACK_BUFFER, static_cast<uint32_t>(b[kPixelPackBuffer]));
  if (b[kPixelUnpackBuffer] != -1)
    pGL->BindBuffer(XGL_PIXEL_UNPACK_BUFFER, static_cast<uint32_t>(b[kPixelUnpackBuffer]));
  if (b[kFramebuffer] != -1) pGL->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(b[kFramebuffer]));
  if (b[kRenderbuffer] != -1) pGL->BindRenderbuffer(XGL_RENDERBUFFER, static_cast<uint32_t>(b[kRenderbuffer]));
  if (b[kProgram] != -1) pGL->UseProgram(static_cast<uint32_t>(b[kProgram]));
  // Force mode has to be switched off again, or later requests would keep going to the driver even
  // when nothing changes.
  pGL->SetForced(false);
}
