/*
 * Runs a draw traversal over a container with OpenGL and keeps the resources that are shared while
 * drawing. Apply goes through Start, Dispatch and Finish, and then draws the queued bounding
 * spheres if they are to be shown. SetRenderContext has to come first for the calls that go
 * through m_pContext, which otherwise fail or give null. The quad buffers, the stream block and
 * the sphere shape are made on first need and kept until the action is destroyed.
 */
#include "qeb/xsogl/XOglDrawAction.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XActionDispatchTable.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsogl/XGLContextBase.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "qeb/xsogl/XSOglUnit.h"
#include "sys/gl/SysGlContext.h"

static const QebClassInfo s_XOglDrawActionInfo = {
    "XOglDrawAction", 0,      sizeof(XOglDrawAction), &CLSID_XOglDrawAction, &g_XSOglUnit, 0, 0, 0,
    nullptr,          nullptr};
XActionClass XOglDrawAction::c_class(&s_XOglDrawActionInfo, &XDrawAction::c_class,
                                     &XActionCreate<XOglDrawAction>, kCategoryAction,
                                     &XActionClass::RegisterActionClass);

XOglDrawAction::XOglDrawAction() {
  // The base's constructor bound the state manager and so built the
  // action's table while the object was still a neutral draw action: the
  // table is made again from this class's methods.
  if (XActionDispatchTable* pTable = GetOwnTable()) {
    pTable->SetParent(nullptr);
    pTable->SetActionOwner(this);
  }
  RefreshMethodCache();
}

namespace {

// The serial of the platform context current on the thread, 0 for none.
uint64_t XOglDrawActionCurrentContext() {
  XGLWindows* gl = XGLWindows::PeekInstance();
  const XGLContextBase* pRecord = gl ? gl->GetContext() : nullptr;
  const sys::GlContext* pNative = pRecord ? pRecord->GetNativeContext() : nullptr;
  return pNative ? pNative->GetSerial() : 0;
}

}  // namespace

XOglDrawAction::~XOglDrawAction() {
  // The quad buffers are deleted on the context they were made on; a
  // context that is gone took them with it.
  if (m_uQuadBufferContext != 0 && m_uQuadBufferContext == XOglDrawActionCurrentContext()) {
    for (uint32_t uBuffer : {m_uQuadGeometryBuffer, m_uPassQuadBuffer})
      if (uBuffer != 0) XGLWindows::GetInstance()->DeleteBuffers(1, &uBuffer);
  }
  std::free(m_pStreamBuffer);
  m_pStreamBuffer = nullptr;
  if (m_pSphereShape) m_pSphereShape->Release();
  m_pSphereShape = nullptr;
  if (m_pPlainShader) m_pPlainShader->Release();
  m_pPlainShader = nullptr;
  if (m_pTexturedShader) m_pTexturedShader->Release();
  m_pTexturedShader = nullptr;
  if (m_pSkinnedShader) m_pSkinnedShader->Release();
  m_pSkinnedShader = nullptr;
  for (SeeThroughShader& k : m_SeeThroughShaders)
    if (k.pInstance) k.pInstance->Release();
  m_SeeThroughShaders.clear();
  for (XTextureMap*& p : m_apSizeViewMaps) {
    if (p) p->Release();
    p = nullptr;
  }
  // A second view of m_pRenderContext without a reference of its own, so there is nothing to
  // release.
  m_pContext = nullptr;
}

HRESULT XOglDrawAction::SetRenderContext(IXUnknown* pContext) {
  IXUnknown* pInterface = nullptr;
  if (pContext &&
      FAILED(pContext->QueryInterface(IID_IXOglRenderContext, reinterpret_cast<void**>(&pInterface))))
    pInterface = nullptr;
  // The new interface was asked for before the old one is released, so setting the same context
  // again cannot drop its last reference. Null, or an object without the interface, clears the
  // context and gives E_INVALIDARG.
  if (m_pRenderContext) m_pRenderContext->Release();
  m_pRenderContext = pInterface;  // the reference QueryInterface took
  m_pContext = pInterface ? static_cast<XOglContext*>(pInterface) : nullptr;
  return pInterface ? 0 : E_INVALIDARG;
}

HRESULT XOglDrawAction::ContextSetProjection(const XMatrix4f& m) {
  return m_pContext ? m_pContext->SetProjectionMatrix(&m.m11) : E_FAIL;
}

XTextureMap* XOglDrawAction::ContextFindTexture(const char* pszName) {
  return m_pContext ? m_pContext->FindRenderSurface(pszName) : nullptr;
}

XUniformProxy* XOglDrawAction::ContextFindUniformProxy(const char* pszName) {
  return m_pContext ? m_pContext->FindUniformProxy(pszName) : nullptr;
}

void XOglDrawAction::LoadModelView() {
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->MatrixMode(XGL_MODELVIEW);
  gl->LoadMatrix(&GetModelViewMatrix().m11);
}

// ---------------------------------------------------------------------------
// A traversal
// ---------------------------------------------------------------------------

HRESULT XOglDrawAction::Apply(XContainer* pCtr) {
  XGLWindows* gl = XGLWindows::GetInstance();
  // With a buffer bound, GL reads array pointers as offsets into it; a draw from client memory
  // needs none bound.
  gl->BindBuffer(XGL_ARRAY_BUFFER, 0);
  gl->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, 0);
  m_pClassCache = GetClass();
  RefreshMethodCache();
  HRESULT hr = Start(pCtr);
  if (hr >= 0) {
    hr = Dispatch(pCtr);
    // Runs even when Dispatch failed; its own result is dropped and hr stays that of Dispatch.
    Finish(pCtr);
  }
  if (m_bShowBounds && !m_SphereQueue.empty()) {
    XShape* pSphere = GetSphereShape();
    // The loop walks a copy, so a sphere pushed meanwhile cannot disturb it. The flag is off while
    // the spheres are drawn and set back afterwards.
    const std::vector<XMatrix4f> queue = m_SphereQueue;
    m_bShowBounds = false;
    for (const XMatrix4f& m : queue) {
      SetWorldMatrix(m);
      if (pSphere) Dispatch(pSphere);
    }
    m_bShowBounds = true;
  }
  m_SphereQueue.clear();
  return hr;
}

HRESULT XOglDrawAction::Start(XContainer*) {
  XGLWindows* gl = XGLWindows::GetInstance();
  m_pStateManager->SetTextureUnitCount(static_cast<uint32_t>(std::max(gl->MaxTextureUnits(), 1)));
  m_uRenderFlags = static_cast<uint8_t>((m_uRenderFlags | kRenderFlagTraversal) & ~0x02u);
  m_uTriangleCount = 0;
  m_uSecondCount = 0;
  m_uTraversalCount = 0;
  m_pfnPendingCallback = nullptr;
  m_SphereQueue.clear();
  m_iGroupOffset = 0;
  // Zeroed and made once; when the memory cannot be had the flag stays 0 and the next traversal
  // tries again.
  if (m_bStreamBufferEnabled && !m_bStreamBufferInitialized) {
    m_pStreamBuffer = static_cast<uint8_t*>(std::calloc(m_nStreamBufferSize, 1));
    m_bStreamBufferInitialized = m_pStreamBuffer ? 1 : 0;
  }
  // Culling can have been set in GL directly, as SetCullingDisabled does, so the state manager's
  // record of it is invalidated before drawing.
  if (XAttribute* pCull = XStateManagerSingleton::GetInstance()
                              ? XStateManagerSingleton::GetInstance()->GetDefault(
                                    XStateManager::GetAttributeId(XCullFace::c_class.GetDispatchIndex()))
                              : nullptr)
    m_pStateManager->InvalidateAttribute(pCull);
  m_iCurrentFragmentShader = -1;
  m_iCurrentVertexShader = -1;
  return 0;
}

HRESULT XOglDrawAction::Finish(XContainer*) {
  // Start zeroes the running count, so the copy is what still tells the last finished traversal's
  // number.
  m_uTraversalCountCopy = m_uTraversalCount;
  return 0;
}

// ---------------------------------------------------------------------------
// Stream buffer
// ---------------------------------------------------------------------------

HRESULT XOglDrawAction::SetStreamBufferSize(uint32_t uBytes) {
  // The block is made on the first traversal and lives as long as the
  // action: a later size change would leave callers with the old block.
  if (m_bStreamBufferInitialized) return E_FAIL;
  m_nStreamBufferSize = uBytes;
  return 0;
}

uint8_t* XOglDrawAction::AllocateStream(uint32_t uBytes) {
  QEB_ASSERT(m_bStreamBufferEnabled);
  QEB_ASSERT(m_bStreamBufferInitialized);
  if (!m_bStreamBufferEnabled || !m_bStreamBufferInitialized || !m_pStreamBuffer) return nullptr;
  // Rounded up to a multiple of 16: 20 bytes take 32. The sum is done in 64 bits, because in 32 a
  // request of 0xFFFFFFFF would wrap to 14 and round to 0.
  const uint64_t uStep = (static_cast<uint64_t>(uBytes) + 15u) & ~uint64_t{15};
  // With a size of 64 and an offset of 32, a request for 32 ends at 64 and is refused; one for 16
  // ends at 48 and succeeds.
  const uint64_t uEnd = m_nStreamBufferBaseOffset + uStep;
  // The offset must stay below the size after every allocation, so the
  // block's last byte is never handed out; one that would break this gets
  // nothing rather than memory past the end.
  if (uEnd >= m_nStreamBufferSize) {
    QEB_ASSERT(m_nStreamBufferBaseOffset + uStep < m_nStreamBufferSize &&
               "m_nStreamBufferBaseOffset < m_nStreamBufferSize");
    return nullptr;
  }
  uint8_t* p = m_pStreamBuffer + m_nStreamBufferBaseOffset;
  m_nStreamBufferBaseOffset = static_cast<uint32_t>(uEnd);
  return p;
}

// ---------------------------------------------------------------------------
// Views and flags
// ---------------------------------------------------------------------------

void XOglDrawAction::SetStoredFlag(bool bFlag) {
  m_bStoredFlag = bFlag;
  if (!bFlag || !m_pContext) return;
  XRenderCanvas* pCanvas = m_pContext->GetCurrentCanvas();
  XTextureMap* pTexture = pCanvas ? XOglCanvasDepthTexture(pCanvas) : nullptr;
  if (!pTexture) return;
  pTexture->m_MinFilter = kFilterModeLinear;
  pTexture->m_MagFilter = kFilterModeLinear;
  XGLWindows* gl = XGLWindows::GetInstance();
  // TexParameteri acts on the texture that is bound, and the dispatch is what binds this one. The
  // filters are set before it so that the texture's handler finds them.
  Dispatch(pTexture);
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_COMPARE_MODE, static_cast<int32_t>(XGL_COMPARE_R_TO_TEXTURE));
  gl->BindTexture(XGL_TEXTURE_2D, 0);
}

void XOglDrawAction::SetWireframe(bool bOn) {
  m_bWireframe = bOn;
  XGLWindows::GetInstance()->PolygonMode(XGL_FRONT_AND_BACK, bOn ? XGL_LINE : XGL_FILL);
  // GL was changed behind the state manager's back; its record of the fill mode is invalidated so
  // that it does not go by the old value.
  if (XStateManagerSingleton* s = XStateManagerSingleton::GetInstance())
    if (XAttribute* p = s->GetDefault(XStateManager::GetAttributeId(XFillMode::c_class.GetDispatchIndex())))
      m_pStateManager->InvalidateAttribute(p);
}

void XOglDrawAction::SetCullingDisabled(bool bOn) {
  m_bCullingDisabled = bOn;
  if (bOn)
    XGLWindows::GetInstance()->Disable(XGL_CULL_FACE);
  else
    XGLWindows::GetInstance()->Enable(XGL_CULL_FACE);
  if (XStateManagerSingleton* s = XStateManagerSingleton::GetInstance())
    if (XAttribute* p = s->GetDefault(XStateManager::GetAttributeId(XCullFace::c_class.GetDispatchIndex())))
      m_pStateManager->InvalidateAttribute(p);
}

void XOglDrawAction::SetTextureSizeView(bool bOn) {
  if (m_bTextureSizeView == bOn) return;
  // The texture-map handlers ask for the view on every bind and hand the
  // map to the size-view handlers while it is on.
  m_bTextureSizeView = bOn;
}

void XOglDrawAction::SetSizeViewMap(uint32_t u, uint32_t v, XTextureMap* pMap) {
  if (u >= kMapPowCount || v >= kMapPowCount) return;
  // u picks the row and v the place in it. The new map's reference is taken before the old one's
  // is given up, so setting the same map again keeps it alive; null empties the slot.
  XTextureMap*& rSlot = m_apSizeViewMaps[kMapPowCount * u + v];
  if (pMap) pMap->AddRef();
  if (rSlot) rSlot->Release();
  rSlot = pMap;
}

int32_t XOglDrawAction::BindFullScreenQuad() {
  XGLWindows* gl = XGLWindows::GetInstance();
  // IsBuffer is false for a name the current context does not know, so the quad is made again
  // after such a change of context. The buffer stays bound on return, for the caller to set its
  // pointers on.
  if (m_uPassQuadBuffer == 0 || !gl->IsBuffer(m_uPassQuadBuffer)) {
    static const float kQuad[16] = {-1.0f, 1.0f,  0.0f, 1.0f, 1.0f,  1.0f,  0.0f, 1.0f,
                                    1.0f,  -1.0f, 0.0f, 1.0f, -1.0f, -1.0f, 0.0f, 1.0f};
    m_uPassQuadBuffer = 0;
    gl->GenBuffers(1, &m_uPassQuadBuffer);
    gl->BindBuffer(XGL_ARRAY_BUFFER, m_uPassQuadBuffer);
    gl->BufferData(XGL_ARRAY_BUFFER, sizeof(kQuad), kQuad, XGL_STATIC_DRAW);
    m_uQuadBufferContext = XOglDrawActionCurrentContext();
    return 4;
  }
  gl->BindBuffer(XGL_ARRAY_BUFFER, m_uPassQuadBuffer);
  return 4;
}

// A vertex is six floats, 24 bytes: position at 0, texture coordinate at 16. The corners run
// bottom left, top left, top right, bottom right, with v at 1 on the top edge. The program
// GetCurrentProgram names must be the one in use, as the attribute locations are its own. The
// buffer is left bound.
HRESULT XOglDrawAction::DrawFullScreenQuadGeometry() {
  XGLWindows* gl = XGLWindows::GetInstance();
  if (m_uQuadGeometryBuffer == 0 || !gl->IsBuffer(m_uQuadGeometryBuffer)) {
    // Position (x, y, z, w), then (u, v): corners anticlockwise from the
    // bottom left.
    static const float kQuad[24] = {-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f,  0.0f, 1.0f, 0.0f, 1.0f,
                                    1.0f,  1.0f,  0.0f, 1.0f, 1.0f, 1.0f, 1.0f,  -1.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    m_uQuadGeometryBuffer = 0;
    gl->GenBuffers(1, &m_uQuadGeometryBuffer);
    gl->BindBuffer(XGL_ARRAY_BUFFER, m_uQuadGeometryBuffer);
    gl->BufferData(XGL_ARRAY_BUFFER, sizeof(kQuad), kQuad, XGL_STATIC_DRAW);
    m_uQuadBufferContext = XOglDrawActionCurrentContext();
  } else {
    gl->BindBuffer(XGL_ARRAY_BUFFER, m_uQuadGeometryBuffer);
  }
  const uint32_t uProgram = GetCurrentProgram();
  // The locations are kept while the program stays the same. If either came back negative, both
  // are looked up again on the next call.
  if (uProgram != m_uQuadProgram || m_aiQuadLocations[0] < 0 || m_aiQuadLocations[1] < 0) {
    m_uQuadProgram = uProgram;
    m_aiQuadLocations[0] = GetAttributeLocation("INvertposition");
    m_aiQuadLocations[1] = GetAttributeLocation("INverttexCoord");
  }
  constexpr int32_t kSizes[2] = {4, 2};
  constexpr uintptr_t kOffsets[2] = {0, 16};
  for (int i = 0; i < 2; ++i) {
    if (m_aiQuadLocations[i] < 0) continue;
    const auto uLocation = static_cast<uint32_t>(m_aiQuadLocations[i]);
    // The last argument is a byte offset, because the quad's buffer is bound by now.
    gl->VertexAttribPointer(uLocation, kSizes[i], XGL_FLOAT, 0, 24, reinterpret_cast<const void*>(kOffsets[i]));
    gl->EnableVertexAttribArray(uLocation);
  }
  gl->DrawArrays(XGL_QUADS, 0, 4);
  for (int i = 0; i < 2; ++i)
    if (m_aiQuadLocations[i] >= 0) gl->DisableVertexAttribArray(static_cast<uint32_t>(m_aiQuadLocations[i]));
  return 0;
}

// ---------------------------------------------------------------------------
// Program lookups
// ---------------------------------------------------------------------------

uint32_t XOglDrawAction::GetCurrentProgram() const {
  if (!m_pCurrentShaderInstance || !m_pCurrentShaderInstance->m_Prototype) return 0;
  return m_pCurrentShaderInstance->m_Prototype->m_ApiHandle;
}

int32_t XOglDrawAction::GetAttributeLocation(const char* pszName) const {
  const uint32_t uProgram = GetCurrentProgram();
  if (uProgram == 0 || !pszName) return -1;
  return XGLWindows::GetInstance()->GetAttribLocation(uProgram, pszName);
}

int32_t XOglDrawAction::GetUniformLocation(const char* pszName) const {
  const uint32_t uProgram = GetCurrentProgram();
  if (uProgram == 0 || !pszName) return -1;
  return XGLWindows::GetInstance()->GetUniformLocation(uProgram, pszName);
}

uint32_t XOglDrawAction::GetComponentSize(uint32_t uType) {
  switch (uType) {
    case XGL_BYTE:
    case XGL_UNSIGNED_BYTE:
      return 1;
    case XGL_SHORT:
    case XGL_UNSIGNED_SHORT:
      return 2;
    case XGL_INT:
    case XGL_UNSIGNED_INT:
    case XGL_FLOAT:
      return 4;
    case XGL_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Bounding spheres
// ---------------------------------------------------------------------------

void XOglDrawAction::QueueSphere(const XShape* pShape) {
  if (!pShape) return;
  const XBoundSphere& s = pShape->m_Bounds;
  const XMatrix4f& w = m_WorldMatrix;
  XMatrix4f m = w;
  // The unit sphere is scaled by the radius through the three axis rows, then moved. With radius
  // 2, centre (1, 0, 0) and a world matrix that just shifts x by 5, the diagonal becomes 2 and m41
  // is 1 + 5 = 6.
  const float r = s.Radius;
  float* pRows = &m.m11;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) pRows[row * 4 + col] *= r;
  // The centre goes through w, not m: m's rows already carry the radius and would give 2 + 5 = 7.
  m.m41 = s.x * w.m11 + s.y * w.m21 + s.z * w.m31 + w.m41;
  m.m42 = s.x * w.m12 + s.y * w.m22 + s.z * w.m32 + w.m42;
  m.m43 = s.x * w.m13 + s.y * w.m23 + s.z * w.m33 + w.m43;
  m_SphereQueue.push_back(m);
}

// p needs room for 182 points of three floats, 546 in all: two poles and nine rings of twenty.
void XOglDrawAction::BuildSpherePoints(float* p) {
  constexpr float kPi = 3.14159265358979f;
  auto set = [p](uint32_t i, float x, float y, float z) {
    QEB_ASSERT((i) < 182u);
    if (i >= 182u) return;
    p[3 * i] = x;
    p[3 * i + 1] = y;
    p[3 * i + 2] = z;
  };
  set(0, 0.0f, 1.0f, 0.0f);
  for (uint32_t i = 1; i <= 9; ++i) {
    // Rings lie at equal angles: i = 1 is 72 degrees up, where y is about 0.951, i = 5 is the
    // equator and i = 9 is 72 degrees down.
    const float y = std::sin((1.0f - 2.0f * static_cast<float>(i) / 10.0f) * kPi / 2.0f);
    const float s = std::sqrt(std::max(0.0f, 1.0f - y * y));
    for (uint32_t j = 0; j < 20; ++j) {
      // Steps of 18 degrees, with no repeated seam point; the last, i = 9 and j = 19, lands on
      // index 1 + 160 + 19 = 180.
      const float a = 2.0f * kPi * static_cast<float>(j) / 20.0f;
      set(1 + 20 * (i - 1) + j, s * std::cos(a), y, s * std::sin(a));
    }
  }
  set(181, 0.0f, -1.0f, 0.0f);
}

// pOut needs 1080 entries: 20 triangles round each pole and 8 bands of 20 quads, two triangles
// each, make 40 + 320 = 360. The numbering is that of BuildSpherePoints.
void XOglDrawAction::BuildSphereIndices(uint16_t* pOut) {
  uint32_t n = 0;
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
    QEB_ASSERT(a < 182u && b < 182u && c < 182u && "Invalid index");
    pOut[n++] = static_cast<uint16_t>(a);
    pOut[n++] = static_cast<uint16_t>(b);
    pOut[n++] = static_cast<uint16_t>(c);
  };
  for (uint32_t j = 0; j < 19; ++j) tri(0, j + 1, j + 2);
  // Closes the fan from the ring's last point to its first; the loop's final triangle is (0, 19,
  // 20).
  tri(0, 20, 1);
  for (uint32_t k = 0; k < 19; ++k) tri(181, 180 - k, 179 - k);
  tri(181, 161, 180);
  for (uint32_t w = 1; w <= 141; w += 20) {
    for (uint32_t m = 0; m < 20; ++m) {
      const uint32_t b = w + m;
      // The last quad of a band wraps to the start of the lower ring: for w = 1 and m = 19, b is
      // 20 and c is 21, giving (20, 40, 21) and (20, 21, 1).
      const uint32_t c = m == 19 ? w + 20 : b + 21;
      tri(b, b + 20, c);
      tri(b, c, c - 20);
    }
  }
}

namespace {

template <class T>
T* XOglNew() {
  IXUnknown* p = T::c_class.CreateInstance();
  if (!p) return nullptr;
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

void XOglAppend(XContainer* pOwner, QebArray** ppList, XContainer* pItem) {
  // ppList must be a field of pOwner, as AppendInterface is told the list by its byte offset in
  // the owner.
  const auto uOffset =
      static_cast<uint32_t>(reinterpret_cast<uint8_t*>(ppList) - reinterpret_cast<uint8_t*>(pOwner));
  XMFImpl::AppendInterface(pOwner, uOffset, static_cast<IXSerializable*>(pItem));
}

}  // namespace

XShape* XOglDrawAction::GetSphereShape() {
  // Made once and kept until the destructor; the caller gets no reference of its own. After a
  // failed attempt the next call tries again.
  if (m_pSphereShape) return m_pSphereShape;
  XShape* pShape = XOglNew<XShape>();
  XSimpleShader* pShader = XOglNew<XSimpleShader>();
  XCullFace* pCull = XOglNew<XCullFace>();
  XBlendModeGL* pBlend = XOglNew<XBlendModeGL>();
  XDepthTest* pDepth = XOglNew<XDepthTest>();
  XZBufferWriteEnable* pWrite = XOglNew<XZBufferWriteEnable>();
  XIndexedTriangleSet* pSet = XOglNew<XIndexedTriangleSet>();
  XIndexSet* pIndices = XOglNew<XIndexSet>();
  XCoord3fSet* pCoords = XOglNew<XCoord3fSet>();
  XConstColorSet* pColour = XOglNew<XConstColorSet>();
  if (!pShape || !pShader || !pCull || !pBlend || !pDepth || !pWrite || !pSet || !pIndices || !pCoords ||
      !pColour) {
    for (XContainer* p : std::initializer_list<XContainer*>{pShape, pShader, pCull, pBlend, pDepth, pWrite,
                                                            pSet, pIndices, pCoords, pColour})
      if (p) p->Release();
    return nullptr;
  }
  // Both faces are drawn and added at alpha 0.1, so where front and back overlap the picture gains
  // 0.1 + 0.1 = 0.2.
  pCull->m_CullMode = kCullModeOff;
  pBlend->m_SourceFactor = kBlendFactorSrcAlpha;
  pBlend->m_DestFactor = kBlendFactorOne;
  // Nearer things already in the depth buffer still hide a sphere, but with depth writes off the
  // spheres do not hide one another.
  pDepth->m_Enable = 1;
  pDepth->m_CompareFunction = kCompareFunctionLessEqual;
  pWrite->m_Enable = 0;
  for (XContainer* pAttr : std::initializer_list<XContainer*>{pCull, pBlend, pDepth, pWrite}) {
    XOglAppend(pShader, &pShader->m_Attributes, pAttr);
    pAttr->Release();
  }
  // 182 points of 12 bytes, then 1080 indices of 2; both counts have to match what the builders
  // write.
  BuildSpherePoints(reinterpret_cast<float*>(XMFImpl::Resize(&pCoords->m_Coord, 182, 12, XMFImpl::kDiscard)));
  BuildSphereIndices(
      reinterpret_cast<uint16_t*>(XMFImpl::Resize(&pIndices->m_Index, 1080, 2, XMFImpl::kDiscard)));
  pColour->m_Color = XColor4f{1.0f, 1.0f, 1.0f, 0.1f};
  pSet->m_PrimitiveCount = 360;
  pSet->m_pCoordSet = pCoords;  // the references made above pass to the set
  pSet->m_pColorSet = pColour;
  pSet->m_pIndexSet = pIndices;
  pShape->m_pShader = pShader;
  pShape->m_pGeometry = pSet;
  m_pSphereShape = pShape;
  return m_pSphereShape;
}

// ---------------------------------------------------------------------------
// Method table
// ---------------------------------------------------------------------------

void XOgl_RegisterDrawMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  // Set ahead of the work, so a second call, even one made from within, registers nothing twice.
  s_bRegistered = true;
  XS_RegisterDrawMethods();
  for (ComponentRegistryNode* pNode : XOglDrawMethodNodes()) ComponentRegistry::Register(pNode);
}
