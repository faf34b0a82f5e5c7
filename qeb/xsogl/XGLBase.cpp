/*
 * Stands between the engine and the OpenGL driver and drops state calls that would change nothing.
 * Setters compare a request with the record in the current XGLContextBase, or with m_EnabledCaps
 * for capabilities, then store it and call through the m_gl or m_ext table, whose entries may be
 * null. m_bForce switches that comparison off. Many setters return at once until SetContext has
 * supplied a context. Buffer and texture deletions are queued and reach the driver in
 * FlushDeletedObjects. Matrices live on the context's own stacks and are not sent from here.
 */
#include "qeb/xsogl/XGLBase.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace XGLBaseDetail {
// Translation sits in elements 12 to 14. GetTopMatrix also answers this array when there is no
// context or the stack is empty.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace XGLBaseDetail

// A driver function through a table entry; nothing when it is not there.
#define XGLBASE_CALL(entry, args) \
  do {                            \
    if (entry) entry args;        \
  } while (0)

// One id per capability number below XGL_MAX_CAPABILITY_ID; a used id stands for an enabled
// capability.
XGLBase::XGLBase() { m_EnabledCaps.Initialise(XGL_MAX_CAPABILITY_ID, false); }

XGLBase::~XGLBase() = default;

void XGLBase::SetDriver(XGLProcLoader pfnLoader, void* pUser) {
  m_pfnLoader = pfnLoader;
  m_pLoaderUser = pUser;
  // Starting from an empty table drops every pointer of an earlier driver, which matters most when
  // the new loader is null.
  m_gl = Core11Table();
  if (!pfnLoader) {
    ClearBoundTable();
    return;
  }
#define XGL_LOAD_CORE(ret, Name, params, args) \
  m_gl.Name = reinterpret_cast<ret(*) params>(pfnLoader(pUser, "gl" #Name));
  // Each entry is looked up by its name with gl in front, so Clear asks the loader for glClear. An
  // entry answered with null stays null, and XGLBASE_CALL skips it.
  XGL_CORE11_ENTRIES(XGL_LOAD_CORE)
#undef XGL_LOAD_CORE
}

// Puts the object's own bookkeeping back to its start values; the context pointer and the function
// tables stay. Queued names are forgotten, not deleted, so where the driver objects still have to
// go, FlushDeletedObjects must run twice before this, once for each list.
void XGLBase::Reset() {
  m_bForce = false;
  m_EnabledCaps.Reset();
  m_bStencilUsed = false;
  m_FBOIndex = 0;
  m_bUseVertexBuffers = true;
  for (VboQueue& q : m_vboGCEntries) q.m_VBOGCPos = 0;
  for (TextureQueue& q : m_texGCEntries) q.m_TextureNameGCPos = 0;
  m_vboCurrentAddList = 0;
  m_texCurrentAddList = 0;
  m_bInitialised = false;
}

int32_t XGLBase::InitialiseBase() {
  m_bInitialised = true;
  return 0;
}

// Needs a context set beforehand, because most of the setters used here return without one.
void XGLBase::SetDefaultState() {
  QEB_ASSERT(IsInitialised());
  // Forcing makes the setters below send their values even where the record already matches, so
  // that driver and record agree afterwards. It must be off again at the end, or every later call
  // would bypass the filter.
  m_bForce = true;
  m_FBOIndex = 0;
  Viewport(0, 0, 768, 1024);
  Enable(XGL_CULL_FACE);
  Disable(XGL_BLEND);
  Enable(XGL_DEPTH_TEST);
  Disable(XGL_DITHER);
  Disable(XGL_STENCIL_TEST);
  DepthMask(1);
  DepthFunc(XGL_LEQUAL);
  FrontFace(XGL_CCW);
  CullFace(XGL_BACK);
  BlendFunc(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA);
  LineWidth(1.0f);
  ClearDepth(1.0);
  ClearStencil(0);
  SetBlendLocked(false);
  m_bUseVertexBuffers = true;
  BindFramebuffer(XGL_FRAMEBUFFER, 0);
  BindRenderbuffer(XGL_RENDERBUFFER, 0);
  ClearColor(0.3f, 0.3f, 0.3f, 1.0f);
  m_bForce = false;
}

void XGLBase::SetContext(XGLContextBase* pContext) {
  if (pContext == m_pContext) return;
  m_pContext = pContext;
  // A new context gets its state applied only once the base is initialised; setting the same
  // context again does nothing.
  if (pContext && IsInitialised()) pContext->ApplyState();
}

// Each kind of object has two lists, one being filled and one waiting. A flush deletes the waiting
// list and then makes it the one to fill. A name queued in list 0 survives the first flush, which
// empties list 1 and switches to it, and is deleted by the second.
void XGLBase::FlushDeletedObjects() {
  if (!m_ext.DeleteBuffers) return;
  // The exclusive or with 1 flips between the two lists: 0 gives 1 and 1 gives 0.
  const uint32_t uVboOld = m_vboCurrentAddList ^ 1u;
  VboQueue& vbo = m_vboGCEntries[uVboOld];
  if (vbo.m_VBOGCPos) m_ext.DeleteBuffers(static_cast<int32_t>(vbo.m_VBOGCPos), vbo.m_Names);
  vbo.m_VBOGCPos = 0;
  m_vboCurrentAddList = uVboOld;
  const uint32_t uTexOld = m_texCurrentAddList ^ 1u;
  TextureQueue& tex = m_texGCEntries[uTexOld];
  if (tex.m_TextureNameGCPos && m_gl.DeleteTextures)
    m_gl.DeleteTextures(static_cast<int32_t>(tex.m_TextureNameGCPos), tex.m_Names);
  tex.m_TextureNameGCPos = 0;
  m_texCurrentAddList = uTexOld;
}

void XGLBase::SetBlendLocked(bool bLocked) {
  if (m_pContext) m_pContext->SetBlendLocked(bLocked);
}

void XGLBase::SetAlphaWriteMode(bool bOn) {
  if (m_pContext) m_pContext->SetAlphaWriteMode(bOn);
}

// True means that the call went on to the driver table; false means that buffer objects are
// unsupported or that the buffer was already bound.
bool XGLBase::BindBuffer(uint32_t target, uint32_t buffer) {
  if (!SupportsVertexBufferObjects()) return false;
  if (m_pContext) {
    int32_t* pSlot = nullptr;
    switch (target) {
      case XGL_ARRAY_BUFFER: pSlot = &m_pContext->m_Bindings[XGLContextBase::kArrayBuffer]; break;
      case XGL_ELEMENT_ARRAY_BUFFER: pSlot = &m_pContext->m_Bindings[XGLContextBase::kElementArrayBuffer]; break;
      case XGL_PIXEL_PACK_BUFFER: pSlot = &m_pContext->m_Bindings[XGLContextBase::kPixelPackBuffer]; break;
      case XGL_PIXEL_UNPACK_BUFFER: pSlot = &m_pContext->m_Bindings[XGLContextBase::kPixelUnpackBuffer]; break;
      // An unknown target leaves pSlot null, so the call is still passed on but neither filtered
      // nor recorded.
      default: XGL_InternalWarn("Unknow Buffer Target"); break;
    }
    if (pSlot) {
      // The record is signed so that a negative value can stand for an unknown binding, which
      // matches no ordinary buffer name.
      if (!m_bForce && *pSlot == static_cast<int32_t>(buffer)) return false;
      *pSlot = static_cast<int32_t>(buffer);
    }
  }
  XGLBASE_CALL(m_ext.BindBuffer, (target, buffer));
  return true;
}

namespace XGLBaseDetail {
// Appends names to a deferred-deletion queue; one slot is kept free, as the
// check asks, and a name that no longer fits is refused after the report.
void QueueNames(uint32_t* pQueue, uint32_t& rPos, uint32_t uCapacity, int32_t n, const uint32_t* names,
                const char* pszCheck) {
  if (!names) return;
  for (int32_t i = 0; i < n; ++i) {
    // With a capacity of 4, positions 0 to 2 fill quietly, the name for position 3 is reported but
    // still stored, and from then on each name is reported and skipped. The inner test is what
    // keeps the write inside the array.
    if (rPos + 1 >= uCapacity) {
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, pszCheck);
      if (rPos >= uCapacity) continue;
    }
    pQueue[rPos++] = names[i];
  }
}
}  // namespace XGLBaseDetail

// Only queues the names; the driver keeps the buffers until the second FlushDeletedObjects after
// this call.
void XGLBase::DeleteBuffers(int32_t n, const uint32_t* names) {
  VboQueue& q = m_vboGCEntries[m_vboCurrentAddList];
  XGLBaseDetail::QueueNames(q.m_Names, q.m_VBOGCPos, XGL_MAX_VBO_BUFFERS, n, names,
                            "m_vboGCEntries[ m_vboCurrentAddList ].m_VBOGCPos + 1 < XGL_MAX_VBO_BUFFERS");
}

void XGLBase::DeleteTextures(int32_t n, const uint32_t* names) {
  TextureQueue& q = m_texGCEntries[m_texCurrentAddList];
  XGLBaseDetail::QueueNames(q.m_Names, q.m_TextureNameGCPos, XGL_MAX_TEXTURE_NAMES, n, names,
                            "m_texGCEntries[ m_texCurrentAddList ].m_TextureNameGCPos + 1 < XGL_MAX_TEXTURE_NAMES");
}

// Answers -1 without a context, which equals no ordinary name, so the bind methods then always go
// on to the driver.
int32_t XGLBase::GetBoundRenderbuffer() const {
  return m_pContext ? m_pContext->m_Bindings[XGLContextBase::kRenderbuffer] : -1;
}

int32_t XGLBase::GetBoundFramebuffer() const {
  return m_pContext ? m_pContext->m_Bindings[XGLContextBase::kFramebuffer] : -1;
}

int32_t XGLBase::GetBoundVertexArray() const {
  return m_pContext ? m_pContext->m_Bindings[XGLContextBase::kVertexArray] : -1;
}

void XGLBase::BindRenderbuffer(uint32_t target, uint32_t name) {
  const int32_t iBound = GetBoundRenderbuffer();
  if (!m_bForce && iBound == static_cast<int32_t>(name)) return;
  if (m_pContext) m_pContext->m_Bindings[XGLContextBase::kRenderbuffer] = static_cast<int32_t>(name);
  XGLBASE_CALL(m_ext.BindRenderbuffer, (target, name));
}

// Name 0 means the context's own default framebuffer, which need not be the driver's 0.
void XGLBase::BindFramebuffer(uint32_t target, uint32_t name) {
  const int32_t iBound = GetBoundFramebuffer();
  if (!m_bForce && iBound == static_cast<int32_t>(name)) return;
  if (m_pContext) m_pContext->m_Bindings[XGLContextBase::kFramebuffer] = static_cast<int32_t>(name);
  // The record keeps the engine's name while the driver gets the translated one. With a default
  // framebuffer of 3, binding 0 records 0 and sends 3.
  const uint32_t uDriverName = name == 0 && m_pContext ? m_pContext->m_DefaultFramebuffer : name;
  XGLBASE_CALL(m_ext.BindFramebuffer, (target, uDriverName));
}

// Answers the bound framebuffer in the engine's naming, ready to be handed back to
// BindFramebuffer. The driver is asked only while the record is negative, and the answer is stored
// so that later calls need no query.
uint32_t XGLBase::GetFramebufferToRestore() {
  if (!m_pContext) return 0;
  int32_t& rBound = m_pContext->m_Bindings[XGLContextBase::kFramebuffer];
  if (rBound < 0) {
    constexpr uint32_t kFramebufferBinding = 0x8CA6;
    int32_t iDriver = 0;
    if (m_gl.GetIntegerv) m_gl.GetIntegerv(kFramebufferBinding, &iDriver);
    // The reverse of the translation in BindFramebuffer: with a default of 3, a driver answer of 3
    // is recorded as 0. A negative answer becomes 0 too.
    rBound = iDriver < 0 || static_cast<uint32_t>(iDriver) == m_pContext->m_DefaultFramebuffer ? 0 : iDriver;
  }
  return static_cast<uint32_t>(rBound);
}

void XGLBase::BindVertexArray(uint32_t array) {
  const int32_t iBound = GetBoundVertexArray();
  if (!m_bForce && iBound == static_cast<int32_t>(array)) return;
  if (m_pContext) m_pContext->m_Bindings[XGLContextBase::kVertexArray] = static_cast<int32_t>(array);
  XGLBASE_CALL(m_ext.BindVertexArray, (array));
}

// Shared by renderbuffers and framebuffers, which are deleted at once instead of being queued. The
// caller names the binding slot and passes the driver functions, either of which may be null.
void XGLBase::DeleteBoundNames(int32_t n, const uint32_t* names, int32_t iBinding, uint32_t uTarget,
                               void (*pfnBind)(uint32_t, uint32_t), void (*pfnDelete)(int32_t, const uint32_t*)) {
  // A zero in the first place rejects the whole batch, even if other names follow it.
  if (!names || n <= 0 || names[0] == 0) return;
  // A bound name is unbound first, so that the record never names a dead object.
  for (int32_t i = 0; i < n; ++i) {
    if (m_pContext && static_cast<int32_t>(names[i]) == m_pContext->m_Bindings[iBinding]) {
      // This calls the driver function directly, not the filtered bind method, so the record has
      // to be cleared by hand on the next line.
      if (pfnBind) pfnBind(uTarget, 0);
      m_pContext->m_Bindings[iBinding] = 0;
    }
  }
  if (pfnDelete) pfnDelete(n, names);
}

void XGLBase::DeleteRenderbuffers(int32_t n, const uint32_t* names) {
  DeleteBoundNames(n, names, XGLContextBase::kRenderbuffer, XGL_RENDERBUFFER, m_ext.BindRenderbuffer,
                   m_ext.DeleteRenderbuffers);
}

void XGLBase::DeleteFramebuffers(int32_t n, const uint32_t* names) {
  DeleteBoundNames(n, names, XGLContextBase::kFramebuffer, XGL_FRAMEBUFFER, m_ext.BindFramebuffer,
                   m_ext.DeleteFramebuffers);
}

void XGLBase::DeleteVertexArrays(int32_t n, const uint32_t* arrays) {
  if (!arrays || n <= 0) return;
  // Zero names are passed over, since 0 is the unbound state. BindVertexArray updates the record,
  // so a name repeated in the list is unbound only once.
  for (int32_t i = 0; i < n; ++i)
    if (arrays[i] != 0 && static_cast<int32_t>(arrays[i]) == GetBoundVertexArray()) BindVertexArray(0);
  XGLBASE_CALL(m_ext.DeleteVertexArrays, (n, arrays));
}

// Changes only the stack; binding the framebuffer is left to the caller.
void XGLBase::PushFramebuffer(uint32_t name) {
  QEB_ASSERT(name && "fbo");
  // The last slot is reported but still used; only a completely full stack drops the name. With a
  // limit of 4, the fourth push asserts and is stored, and the fifth is ignored.
  if (m_FBOIndex + 1 >= XGL_MAX_FRAMEBUFFERS) {
    QEB_ASSERT(m_FBOIndex + 1 < XGL_MAX_FRAMEBUFFERS);
    if (m_FBOIndex >= XGL_MAX_FRAMEBUFFERS) return;
  }
  m_FBOStack[m_FBOIndex++] = name;
}

void XGLBase::PopFramebuffer() {
  if (m_FBOIndex < 1) {
    QEB_ASSERT(m_FBOIndex >= 1);
    return;
  }
  // The freed slot is zeroed so that no old name stays behind in the stack.
  m_FBOStack[--m_FBOIndex] = 0;
}

void XGLBase::ColorMask(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (!m_pContext) return;
  uint8_t* pMask = m_pContext->m_ColorMask;
  if (!m_bForce) {
    if (pMask[0] == r && pMask[1] == g && pMask[2] == b && pMask[3] == a) return;
    pMask[0] = r;
    pMask[1] = g;
    pMask[2] = b;
    pMask[3] = a;
  }
  XGLBASE_CALL(m_gl.ColorMask, (r, g, b, a));
}

// Has to pass before m_EnabledCaps is indexed with the capability. The limit itself is already
// refused, since valid ids end one below it.
bool XGLBase::CheckCapabilityId(uint32_t cap) const {
  if (cap < XGL_MAX_CAPABILITY_ID) return true;
  // The set has no room for it; refusing keeps every other capability intact.
  XGL_InternalWarn("XGLBase --> capability 0x%X is beyond the enabled set", cap);
  return false;
}

// For a driver capability, true means the change was made and false that it was refused or already
// in place. Texture targets answer true whenever there is a current unit.
bool XGLBase::Enable(uint32_t cap) {
  // While blending is locked the request is dropped, yet the answer is true as if it had been
  // carried out.
  if (cap == XGL_BLEND && m_pContext && m_pContext->m_bBlendLocked) return true;
  if (IsTextureTarget(cap)) {
    // Shaders sample their textures explicitly: only the unit's record changes.
    XGLContextBase::TextureUnit* pUnit = m_pContext ? m_pContext->GetCurrentTextureUnit() : nullptr;
    if (!pUnit) return false;
    if (!pUnit->enabled || pUnit->target != cap || m_bForce) {
      pUnit->target = cap;
      pUnit->enabled = true;
    }
    return true;
  }
  if (!CheckCapabilityId(cap)) return false;
  // Draws write stencil values only while the stencil test is on.
  if (cap == XGL_STENCIL_TEST) m_bStencilUsed = true;
  // The stencil flag above is set before this early return, so even a redundant or forced request
  // counts as use.
  if (!m_bForce && m_EnabledCaps.IsUsed(cap)) return false;
  m_EnabledCaps.ReserveUniqueID(cap);
  XGLBASE_CALL(m_gl.Enable, (cap));
  return true;
}

// Mirrors Enable, including the blend lock and the record-only handling of texture targets.
// Turning the stencil test off does not clear m_bStencilUsed, because values drawn earlier may
// still be in the buffer.
bool XGLBase::Disable(uint32_t cap) {
  if (cap == XGL_BLEND && m_pContext && m_pContext->m_bBlendLocked) return true;
  if (IsTextureTarget(cap)) {
    XGLContextBase::TextureUnit* pUnit = m_pContext ? m_pContext->GetCurrentTextureUnit() : nullptr;
    if (!pUnit) return false;
    if (pUnit->enabled || m_bForce) {
      pUnit->enabled = false;
      // A disabled unit goes back to the 2D target, while its texture name is left alone.
      pUnit->target = XGL_TEXTURE_2D;
    }
    return true;
  }
  if (!CheckCapabilityId(cap)) return false;
  if (!m_bForce && !m_EnabledCaps.IsUsed(cap)) return false;
  m_EnabledCaps.FreeUniqueID(cap);
  XGLBASE_CALL(m_gl.Disable, (cap));
  return true;
}

bool XGLBase::IsEnabled(uint32_t cap) {
  if (IsTextureTarget(cap)) {
    XGLContextBase::TextureUnit* pUnit = m_pContext ? m_pContext->GetCurrentTextureUnit() : nullptr;
    return pUnit && pUnit->target == cap;
  }
  return cap < XGL_MAX_CAPABILITY_ID && m_EnabledCaps.IsUsed(cap);
}

// Only the exact value 1 enables; any other value, such as 2 or -1, disables.
bool XGLBase::SetEnabled(uint32_t cap, int32_t on) { return on == 1 ? Enable(cap) : Disable(cap); }

// The filtering rule for a record field: nothing without a context, nothing
// when unchanged (unless forced), else store and call.
#define XGLBASE_CACHED(cond_same, store, call) \
  do {                                         \
    if (!m_pContext) return;                   \
    if (!m_bForce && (cond_same)) return;      \
    store;                                     \
    call;                                      \
  } while (0)

// Without a context nothing is sent, as for the other setters built on XGLBASE_CACHED.
void XGLBase::DepthMask(uint8_t flag) {
  XGLBASE_CACHED(m_pContext->m_DepthMask == flag, m_pContext->m_DepthMask = flag,
                 XGLBASE_CALL(m_gl.DepthMask, (flag)));
}

void XGLBase::DepthFunc(uint32_t func) {
  XGLBASE_CACHED(m_pContext->m_DepthFunc == func, m_pContext->m_DepthFunc = func,
                 XGLBASE_CALL(m_gl.DepthFunc, (func)));
}

void XGLBase::DepthRange(double dNear, double dFar) {
  if (!m_pContext) return;
  if (!m_bForce) {
    if (m_pContext->m_DepthRange[0] == dNear && m_pContext->m_DepthRange[1] == dFar) return;
    m_pContext->m_DepthRange[0] = dNear;
    m_pContext->m_DepthRange[1] = dFar;
  }
  XGLBASE_CALL(m_gl.DepthRange, (dNear, dFar));
}

void XGLBase::ShadeModel(uint32_t mode) {
  XGLBASE_CACHED(m_pContext->m_ShadeModel == mode, m_pContext->m_ShadeModel = mode,
                 XGLBASE_CALL(m_gl.ShadeModel, (mode)));
}

void XGLBase::FrontFace(uint32_t mode) {
  XGLBASE_CACHED(m_pContext->m_FrontFace == mode, m_pContext->m_FrontFace = mode,
                 XGLBASE_CALL(m_gl.FrontFace, (mode)));
}

void XGLBase::CullFace(uint32_t mode) {
  XGLBASE_CACHED(m_pContext->m_CullFace == mode, m_pContext->m_CullFace = mode,
                 XGLBASE_CALL(m_gl.CullFace, (mode)));
}

void XGLBase::PolygonMode(uint32_t face, uint32_t mode) {
  // The pair is compared and stored as one; the parentheses keep the comma expression together as
  // a single macro argument.
  XGLBASE_CACHED(m_pContext->m_PolygonMode[0] == face && m_pContext->m_PolygonMode[1] == mode,
                 (m_pContext->m_PolygonMode[0] = face, m_pContext->m_PolygonMode[1] = mode),
                 XGLBASE_CALL(m_gl.PolygonMode, (face, mode)));
}

void XGLBase::PolygonOffset(float factor, float units) {
  if (!m_pContext) return;
  if (!m_bForce) {
    if (m_pContext->m_PolygonOffset[0] == factor && m_pContext->m_PolygonOffset[1] == units) return;
    m_pContext->m_PolygonOffset[0] = factor;
    m_pContext->m_PolygonOffset[1] = units;
  }
  XGLBASE_CALL(m_gl.PolygonOffset, (factor, units));
}

// Keeps the fractional box in the record and sends it truncated, so 10.7 is stored as given and
// reaches the driver as 10.
void XGLBase::SetViewport(float x, float y, float w, float h) {
  if (!m_pContext) return;
  float* v = m_pContext->m_Viewport;
  if (!m_bForce && v[0] == x && v[1] == y && v[2] == w && v[3] == h) return;
  v[0] = x;
  v[1] = y;
  v[2] = w;
  v[3] = h;
  // An empty box is remembered but never sent: the driver refuses it.
  if (w > 0 && h > 0)
    XGLBASE_CALL(m_gl.Viewport, (static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                                 static_cast<int32_t>(h)));
}

void XGLBase::Viewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!m_pContext) return;
  float* v = m_pContext->m_Viewport;
  // The record may hold fractions from SetViewport, so it is compared after the same truncation: a
  // recorded 10.7 matches a request for 10, which the driver already has.
  if (!m_bForce && static_cast<int32_t>(v[0]) == x && static_cast<int32_t>(v[1]) == y &&
      static_cast<int32_t>(v[2]) == w && static_cast<int32_t>(v[3]) == h)
    return;
  v[0] = static_cast<float>(x);
  v[1] = static_cast<float>(y);
  v[2] = static_cast<float>(w);
  v[3] = static_cast<float>(h);
  if (w > 0 && h > 0) XGLBASE_CALL(m_gl.Viewport, (x, y, w, h));
}

void XGLBase::Scissor(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!m_pContext) return;
  int32_t* s = m_pContext->m_Scissor;
  if (!m_bForce && s[0] == x && s[1] == y && s[2] == w && s[3] == h) return;
  s[0] = x;
  s[1] = y;
  s[2] = w;
  s[3] = h;
  // A width or height of -1 is stored for GetScissor but not sent, so the driver keeps its
  // previous box.
  if (w != -1 && h != -1) XGLBASE_CALL(m_gl.Scissor, (x, y, w, h));
}

// The output is always filled, with zeros when there is no context.
void XGLBase::GetScissor(int32_t aBox[4]) const {
  for (int i = 0; i < 4; ++i) aBox[i] = m_pContext ? m_pContext->m_Scissor[i] : 0;
}

void XGLBase::SetClearColor(float r, float g, float b, float a) { ClearColor(r, g, b, a); }

void XGLBase::ClearColor(float r, float g, float b, float a) {
  if (!m_pContext) return;
  float* c = m_pContext->m_ClearColor;
  if (!m_bForce && c[0] == r && c[1] == g && c[2] == b && c[3] == a) return;
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = a;
  XGLBASE_CALL(m_gl.ClearColor, (r, g, b, a));
}

void XGLBase::GetClearColor(float aColour[4]) const {
  for (int i = 0; i < 4; ++i) aColour[i] = m_pContext ? m_pContext->m_ClearColor[i] : 0.0f;
}

void XGLBase::Clear(uint32_t mask) {
  // Until a stencil test has been on, no stencil value was ever drawn or
  // read: a depth clear clears the stencil as well. A software rasteriser
  // fills a combined depth and stencil buffer whole, where a clear of the
  // depth alone reads, masks and writes back every pixel to keep its
  // stencil bits.
  if ((mask & XGL_DEPTH_BUFFER_BIT) && !m_bStencilUsed) mask |= XGL_STENCIL_BUFFER_BIT;
  const bool bDepthTest = IsEnabled(XGL_DEPTH_TEST);
  // Depth is only cleared while depth testing is on.
  if (mask & XGL_DEPTH_BUFFER_BIT) Enable(XGL_DEPTH_TEST);
  XGLBASE_CALL(m_gl.Clear, (mask));
  // Both switches go through the filter. With the depth test already on, neither reaches the
  // driver; with it off, it is turned on for the clear and off again here.
  SetEnabled(XGL_DEPTH_TEST, bDepthTest ? 1 : 0);
}

// Clears the current target with the depth test and depth mask put back afterwards. Unlike Clear,
// it does not look at m_bStencilUsed.
void XGLBase::ClearAll() {
  const bool bDepthTest = IsEnabled(XGL_DEPTH_TEST);
  // The 0 used without a context is never sent, because DepthMask returns early in that case.
  const uint8_t uDepthMask = m_pContext ? m_pContext->m_DepthMask : 0;
  if (GetTopFramebuffer() != 0) {
    Enable(XGL_DEPTH_TEST);
    // OpenGL applies the depth mask to clears as well, so with writes off the depth buffer would
    // keep its old values.
    DepthMask(1);
    XGLBASE_CALL(m_gl.Clear, (XGL_COLOR_BUFFER_BIT | XGL_DEPTH_BUFFER_BIT));
  } else {
    XGLBASE_CALL(m_gl.Clear, (XGL_COLOR_BUFFER_BIT | XGL_DEPTH_BUFFER_BIT | XGL_STENCIL_BUFFER_BIT));
  }
  SetEnabled(XGL_DEPTH_TEST, bDepthTest ? 1 : 0);
  DepthMask(uDepthMask);
}

void XGLBase::ClearDepth(double depth) {
  XGLBASE_CACHED(m_pContext->m_ClearDepth == depth, m_pContext->m_ClearDepth = depth,
                 XGLBASE_CALL(m_gl.ClearDepth, (depth)));
}

double XGLBase::GetClearDepth() const { return m_pContext ? m_pContext->m_ClearDepth : 0.0; }

void XGLBase::ClearStencil(int32_t s) {
  XGLBASE_CACHED(m_pContext->m_ClearStencil == s, m_pContext->m_ClearStencil = s,
                 XGLBASE_CALL(m_gl.ClearStencil, (s)));
}

int32_t XGLBase::GetClearStencil() const { return m_pContext ? m_pContext->m_ClearStencil : 0; }

// Uses the same factors for colour and alpha, and so inherits the blend lock and the alpha-write
// rule of BlendFuncSeparate.
void XGLBase::BlendFunc(uint32_t src, uint32_t dst) { BlendFuncSeparate(src, dst, src, dst); }

// Sets the factors of a single draw buffer. Nothing is compared or recorded, so each call reaches
// the driver and m_BlendFactors does not show it.
void XGLBase::BlendFunci(uint32_t buf, uint32_t src, uint32_t dst) {
  if (!m_ext.BlendFuncSeparatei) return;
  if (m_pContext && m_pContext->m_bAlphaWriteMode)
    m_ext.BlendFuncSeparatei(buf, src, dst, XGL_ONE, XGL_ONE_MINUS_SRC_ALPHA);
  else
    m_ext.BlendFuncSeparatei(buf, src, dst, src, dst);
}

void XGLBase::BlendEquation(uint32_t mode) { BlendEquationSeparate(mode, mode); }

void XGLBase::BlendEquationSeparate(uint32_t modeRGB, uint32_t modeAlpha) {
  if (!m_pContext || m_pContext->m_bBlendLocked || !m_ext.BlendEquationSeparate) return;
  // The replacement comes before the comparison, so the record holds what the driver really
  // received and repeated requests are filtered correctly.
  if (m_pContext->m_bAlphaWriteMode) modeAlpha = XGL_FUNC_ADD;
  uint32_t* e = m_pContext->m_BlendEquation;
  if (!m_bForce && e[0] == modeRGB && e[1] == modeAlpha) return;
  e[0] = modeRGB;
  e[1] = modeAlpha;
  m_ext.BlendEquationSeparate(modeRGB, modeAlpha);
}

void XGLBase::BlendFuncSeparate(uint32_t srcRGB, uint32_t dstRGB, uint32_t srcAlpha, uint32_t dstAlpha) {
  if (!m_pContext || m_pContext->m_bBlendLocked || !m_ext.BlendFuncSeparate) return;
  // As with the equation, the alpha factors are replaced before they are compared and stored; the
  // caller's own alpha factors are not kept.
  if (m_pContext->m_bAlphaWriteMode) {
    // Alpha keeps accumulating coverage while colour blends as asked.
    srcAlpha = XGL_ONE;
    dstAlpha = XGL_ONE_MINUS_SRC_ALPHA;
  }
  uint32_t* f = m_pContext->m_BlendFactors;
  if (!m_bForce && f[0] == srcRGB && f[1] == dstRGB && f[2] == srcAlpha && f[3] == dstAlpha) return;
  f[0] = srcRGB;
  f[1] = dstRGB;
  f[2] = srcAlpha;
  f[3] = dstAlpha;
  m_ext.BlendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
}

void XGLBase::LineWidth(float width) {
  XGLBASE_CACHED(m_pContext->m_LineWidth == width, m_pContext->m_LineWidth = width,
                 XGLBASE_CALL(m_gl.LineWidth, (width)));
}

// Takes the full vertical angle in degrees. For 90 degrees, aspect 2, near 1 and far 3, dTop is 1
// and dRight 2, which gives m[0] = 0.5, m[5] = 1, m[10] = -2 and m[14] = -3.
void XGLBase::Perspective(float fovy, float aspect, float zNear, float zFar) {
  // The engine's own projection: a symmetric frustum multiplied onto the
  // projection stack (nothing reaches the driver's fixed-function matrices).
  if (!m_pContext || aspect == 0.0f || zFar == zNear) return;
  // Dividing by 360 instead of 180 converts to radians and halves the angle in one step.
  const double dTop = zNear * __builtin_tan(fovy * 3.14159265358979323846 / 360.0);
  const double dRight = dTop * aspect;
  // A zero near distance or angle would lead to a division by zero below.
  if (dTop == 0.0) return;
  float m[16] = {};
  m[0] = static_cast<float>(zNear / dRight);
  m[5] = static_cast<float>(zNear / dTop);
  m[10] = -(zFar + zNear) / (zFar - zNear);
  // Puts -z into w. With the numbers above, z = -1 gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1,
  // the two ends of the depth range.
  m[11] = -1.0f;
  m[14] = -2.0f * zFar * zNear / (zFar - zNear);
  // The caller's matrix mode is saved because the product must land on the projection stack
  // whichever stack is current.
  const uint32_t uMode = m_pContext->m_MatrixMode;
  MatrixMode(XGL_PROJECTION);
  MultMatrix(m);
  MatrixMode(uMode);
}

// Works on whichever stack is current, so the caller picks the matrix mode first. Equal eye and
// centre points leave the stack unchanged.
void XGLBase::LookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
                     float upY, float upZ) {
  if (!m_pContext) return;
  float f[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
  const float fLen = __builtin_sqrtf(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  if (fLen == 0.0f) return;
  for (float& v : f) v /= fLen;
  // The side vector is the cross product of view direction and up. Looking along (0, 0, -1) with
  // up (0, 1, 0) gives (1, 0, 0).
  float s[3] = {f[1] * upZ - f[2] * upY, f[2] * upX - f[0] * upZ, f[0] * upY - f[1] * upX};
  const float sLen = __builtin_sqrtf(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  // Zero when up is parallel to the view direction or has no length; no side axis exists then.
  if (sLen == 0.0f) return;
  for (float& v : s) v /= sLen;
  // Needs no normalising, since s and f are perpendicular unit vectors.
  const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
  // Row-vector convention (translation in the fourth row), as the stacks keep it.
  const float m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
  MultMatrix(m);
  Translate(-eyeX, -eyeY, -eyeZ);
}

void XGLBase::ClientActiveTexture(uint32_t texture) {
  // Lower values are turned away first, since the unsigned subtraction below would wrap round.
  if (texture < XGL_TEXTURE0) {
    QEB_ASSERT(texture >= XGL_TEXTURE0);
    return;
  }
  if (!SupportsMultitexture()) return;
  const int32_t iUnit = static_cast<int32_t>(texture - XGL_TEXTURE0);
  if (m_pContext) {
    if (!m_bForce && m_pContext->m_ClientActiveTexture == iUnit) return;
    m_pContext->m_ClientActiveTexture = iUnit;
  }
  XGLBASE_CALL(m_ext.ClientActiveTexture, (texture));
}

// Takes the OpenGL enumerant, not an index: XGL_TEXTURE0 + 2 is recorded as channel 2. Without
// multitexture support neither record nor driver changes.
void XGLBase::ActiveTexture(uint32_t texture) {
  if (texture < XGL_TEXTURE0) {
    QEB_ASSERT(texture >= XGL_TEXTURE0);
    return;
  }
  if (!SupportsMultitexture()) return;
  const int32_t iUnit = static_cast<int32_t>(texture - XGL_TEXTURE0);
  if (m_pContext) {
    if (!m_bForce && m_pContext->m_current_texture_channel == iUnit) return;
    m_pContext->m_current_texture_channel = iUnit;
    QEB_ASSERT(GetContext()->m_current_texture_channel >= 0);
  }
  XGLBASE_CALL(m_ext.ActiveTexture, (texture));
}

// Binds on the context's current unit and answers false only when there is none; an unchanged
// binding also counts as success.
bool XGLBase::BindTexture(uint32_t target, uint32_t texture) {
  QEB_ASSERT(GetContext());
  XGLContextBase::TextureUnit* pUnit = m_pContext ? m_pContext->GetCurrentTextureUnit() : nullptr;
  if (!pUnit) return false;
  // Both target and name must match, because the record holds one target per unit.
  if (!m_bForce && pUnit->target == target && pUnit->texture == texture) return true;
  ActiveTexture(XGL_TEXTURE0 + static_cast<uint32_t>(pUnit->unit));
  BindTextureDirect(target, texture);
  pUnit->target = target;
  pUnit->texture = texture;
  // Recorded here as well, because ActiveTexture returns before storing the channel when
  // multitexture is unsupported.
  m_pContext->m_current_texture_channel = pUnit->unit;
  return true;
}

// Bypasses the unit records, so a caller has to update or invalidate them itself, as BindTexture
// and ResetTextureUnits do.
void XGLBase::BindTextureDirect(uint32_t target, uint32_t texture) { XGLBASE_CALL(m_gl.BindTexture, (target, texture)); }

// Forgets the current unit's texture name, so the next BindTexture with a non-zero name reaches
// the driver even if it is the one bound before.
void XGLBase::InvalidateTextureBinding() {
  if (XGLContextBase::TextureUnit* pUnit = m_pContext ? m_pContext->GetCurrentTextureUnit() : nullptr)
    pUnit->texture = 0;
}

void XGLBase::ResetTextureUnits() {
  if (!m_pContext || m_pContext->GetTextureUnitCount() == 0) return;
  const int32_t iPrevious = m_pContext->m_current_texture_channel;
  // At most the first six units are reset; with 16 units, 6 to 15 keep their textures and records.
  const int32_t iUnits = m_pContext->GetTextureUnitCount() < 6 ? m_pContext->GetTextureUnitCount() : 6;
  for (int32_t i = 0; i < iUnits; ++i) {
    XGLContextBase::TextureUnit* pUnit = m_pContext->GetTextureUnit(i);
    if (pUnit->texture != 0 || m_bForce) {
      ActiveTexture(XGL_TEXTURE0 + static_cast<uint32_t>(i));
      // The unbind must use the recorded target, so it comes before the target is set back to 2D.
      BindTextureDirect(pUnit->target, 0);
    }
    pUnit->target = XGL_TEXTURE_2D;
    pUnit->texture = 0;
    pUnit->enabled = false;
  }
  // Returns to the unit that was active before the loop; an unknown, negative channel becomes unit
  // 0.
  ActiveTexture(XGL_TEXTURE0 + static_cast<uint32_t>(iPrevious < 0 ? 0 : iPrevious));
}

// Selects the stack that the following matrix calls work on. An unknown mode asserts and leaves
// both the mode and the stack pointer as they were.
void XGLBase::MatrixMode(uint32_t mode) {
  if (!m_pContext || m_pContext->m_MatrixMode == mode) return;
  if (mode != XGL_MODELVIEW && mode != XGL_PROJECTION && mode != XGL_TEXTURE) {
    QEB_ASSERT(0 && "Trying to set bad matrix mode");
    return;
  }
  m_pContext->m_MatrixMode = mode;
  // Must change together with m_MatrixMode: reads find the stack by mode, while pushes, pops and
  // loads use this pointer.
  m_pContext->m_pCurrentStack = &m_pContext->GetStack(mode);
}

// The new entry is the identity, not a copy of the previous top, so a caller who wants to build on
// that matrix has to load it.
void XGLBase::PushMatrix() {
  if (!m_pContext) return;
  XGLContextBase::Matrix m;
  std::memcpy(m.data(), XGLBaseDetail::kIdentity, sizeof(XGLBaseDetail::kIdentity));
  m_pContext->m_pCurrentStack->push_back(m);
}

void XGLBase::PopMatrix() {
  if (!m_pContext) return;
  if (m_pContext->m_pCurrentStack->empty()) {
    QEB_ASSERT(0 && "m_pEnd > m_pStart");
    return;
  }
  // Even the last entry can be popped; after that LoadMatrix asserts and stores nothing until the
  // next push.
  m_pContext->m_pCurrentStack->pop_back();
}

// Overwrites the top entry in place and leaves the depth of the stack unchanged.
void XGLBase::LoadMatrix(const float* m) {
  if (!m_pContext || !m) return;
  std::vector<XGLContextBase::Matrix>& stack = *m_pContext->m_pCurrentStack;
  if (stack.empty()) {
    QEB_ASSERT(0 && "idx >= 1");
    return;
  }
  std::memcpy(stack.back().data(), m, sizeof(float) * 16);
}

void XGLBase::LoadIdentity() { LoadMatrix(XGLBaseDetail::kIdentity); }

void XGLBase::MultMatrix(const float* m) {
  if (!m_pContext || !m) return;
  const float* pTop = GetTopMatrix();
  // The product is built in a separate array because pTop points into the entry being replaced,
  // and m may point there too.
  float r[16];
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float f = 0.0f;
      for (int k = 0; k < 4; ++k) f += pTop[row * 4 + k] * m[k * 4 + col];
      r[row * 4 + col] = f;
    }
  LoadMatrix(r);
}

void XGLBase::Translate(float x, float y, float z) {
  float m[16];
  std::memcpy(m, XGLBaseDetail::kIdentity, sizeof(m));
  m[12] = x;
  m[13] = y;
  m[14] = z;
  MultMatrix(m);
}

const float* XGLBase::GetTopMatrix() const {
  if (!m_pContext) return XGLBaseDetail::kIdentity;
  return GetTopMatrix(m_pContext->m_MatrixMode);
}

// The pointer leads into the stack's vector, so a later push or pop on that stack can invalidate
// it. The overload with an output array makes a copy that lasts.
const float* XGLBase::GetTopMatrix(uint32_t uMode) const {
  if (!m_pContext) return XGLBaseDetail::kIdentity;
  std::vector<XGLContextBase::Matrix>& stack = m_pContext->GetStack(uMode);
  if (stack.empty()) {
    QEB_ASSERT(0 && "idx >= 1");
    return XGLBaseDetail::kIdentity;
  }
  return stack.back().data();
}

void XGLBase::GetTopMatrix(float aOut[16]) const { std::memcpy(aOut, GetTopMatrix(), sizeof(float) * 16); }

// A name that IsProgram does not confirm is ignored without a driver call.
void XGLBase::DeleteProgram(uint32_t program) {
  if (IsProgram(program)) XGLBASE_CALL(m_ext.DeleteProgram, (program));
}

void XGLBase::DeleteShader(uint32_t shader) {
  if (IsShader(shader)) XGLBASE_CALL(m_ext.DeleteShader, (shader));
}

void XGLBase::UseProgram(uint32_t program) {
  if (!m_pContext) return;
  int32_t& rBound = m_pContext->m_Bindings[XGLContextBase::kProgram];
  if (!m_bForce) {
    // The signed record can hold a negative value for an unknown program, which differs from every
    // ordinary name and lets the call through.
    if (rBound == static_cast<int32_t>(program)) return;
    rBound = static_cast<int32_t>(program);
  }
  XGLBASE_CALL(m_ext.UseProgram, (program));
}

#undef XGLBASE_CACHED
#undef XGLBASE_CALL
