/*
 * Keeps the state for drawing through OpenGL into a window or an off-screen canvas, and holds the
 * named surfaces, canvases and uniform proxies that drawing looks up. BeginFrame notes which
 * framebuffer the host has bound; SetRenderTarget then binds a canvas or goes back to that
 * framebuffer, and EndPass and EndFrame finish the pass and the frame. A serial number tells
 * passes apart, so SamplingTexture knows whether its copy of the current colour image still holds.
 * Texture and shader names made here are registered with a shared resource manager. Initialise
 * comes first, as it reads the GPU vendor that the compiler arguments depend on.
 */
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "qeb/xsogl/XOglDrawAction.h"

#include <algorithm>
#include <cstring>

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xsogl/XOglPixelFormat.h"
#include "qeb/xsogl/XOglProfile.h"
#include "qeb/xsogl/XOglRenderSurface.h"
#include "qeb/xsogl/XOglWindow.h"
#include "qeb/xsogl/XSOglUnit.h"

namespace {

const QebClassInfo s_XOglContextInfo = {"XOglContext", 0, sizeof(XOglContext), &CLSID_XOglContext, &g_XSOglUnit,
                                        0, 0, 0, nullptr, nullptr};

// The counter unnamed screenshots count from; kept across calls.
uint32_t s_uXOglContextScreenshot = 0;

// The new object is referenced before the old one is released, so setting a member to the object
// it already holds cannot drop the last reference. Either side may be null; passing null just lets
// go of the member.
template <class T>
void XOglContextSetRef(T*& rMember, T* pNew) {
  if (pNew) pNew->AddRef();
  if (rMember) rMember->Release();
  rMember = pNew;
}


// A missing map or image gives an empty string rather than null, so callers can hand the result
// straight to strcmp. The pointer belongs to the image's name and must not be kept beyond it.
const char* XOglContextSurfaceName(const XTextureMap* pSurface) {
  return pSurface && pSurface->m_Texture ? pSurface->m_Texture->m_Name.c_str() : "";
}

// Null and the empty string both count as no name.
bool XOglContextNamed(const char* pszName) { return pszName && *pszName; }

// The texture debug view's programs: a textured quad given in clip space.
const char* const kXOglContextDebugVertexSource =
    "#version 130\n"
    "in vec4 INvertPosition;\n"
    "in vec2 INvertUV;\n"
    "out vec2 debugUV;\n"
    "void main() {\n"
    "  debugUV = INvertUV;\n"
    "  gl_Position = INvertPosition;\n"
    "}\n";
// The view's code does not set debugTexture: OpenGL starts a sampler uniform at 0 when a program
// links, which fits the texture unit 0 that DrawTextureDebugView binds to.
const char* const kXOglContextDebugFragmentSource =
    "#version 130\n"
    "uniform sampler2D debugTexture;\n"
    "in vec2 debugUV;\n"
    "void main() {\n"
    "  gl_FragColor = texture(debugTexture, debugUV);\n"
    "}\n";


}  // namespace

QebClass XOglContext::c_class(&s_XOglContextInfo, &XOglContext::c_class, &QebCreateTracked<XOglContext>,
                              kCategoryObject, nullptr);

// The manager is shared, so the context takes a reference of its own, which the destructor drops
// once the driver objects are released.
XOglContext::XOglContext() {
  m_pApiResources = XOglApiResourceManager::GetInstance();
  if (m_pApiResources) m_pApiResources->AddRef();
}

// The order matters: driver objects are deleted while the window and the resource manager are
// still held, and only then are those two released. Deletes on the driver are made only with a
// context present; the names are set to zero in either case.
XOglContext::~XOglContext() {
  XGLWindows* pGl = XGLWindows::PeekInstance();
  // What the context made on the driver goes first.
  if (m_pTargetWindow && m_pApiResources) m_pApiResources->ReleaseAll();
  ReleaseTextureDebugView();
  if (pGl && m_uFramebuffer != 0 && pGl->GetContext()) {
    if (pGl->IsFramebuffer(m_uFramebuffer)) pGl->DeleteFramebuffers(1, &m_uFramebuffer);
  }
  m_uFramebuffer = 0;
  // The copy's driver name goes with its image, through the API resources.
  if (pGl && m_uPassCopyFramebuffer != 0 && pGl->GetContext() && pGl->IsFramebuffer(m_uPassCopyFramebuffer))
    pGl->DeleteFramebuffers(1, &m_uPassCopyFramebuffer);
  m_uPassCopyFramebuffer = 0;
  XOglContextSetRef<XImage>(m_pPassCopy, nullptr);
  m_CompilerArguments.clear();
  m_Twitch.Shutdown();
  m_strDefinitions = XString();
  XOglContextSetRef<IXOglWindow>(m_pTargetWindow, nullptr);
  XOglContextSetRef<XOglApiResourceManager>(m_pApiResources, nullptr);
  XOglContextSetRef<IXOglRenderSurface>(m_pTargetSurface, nullptr);
  // Shapes and uniform proxies can outlive the context. These calls walk the instance lists of
  // their classes, so they also reach objects this context holds no reference to.
  ReleasePlatformShapes();
  InvalidateProxyTextures();
  InvalidateUniformProxies();
  XOglContextSetRef<XUniformProxy>(m_pFallbackProxy, nullptr);
  XOglContextSetRef<XTextureMap>(m_pFallbackSurface, nullptr);
  m_UniformProxies.Clear();
  XOglContextSetRef<XRenderCanvas>(m_pCurrentCanvas, nullptr);
  m_Surfaces.Clear();
  m_Canvases.Clear();
}

// Only the first letter, in upper case, decides: a string starting with 'A' gives kVendorAti
// whatever follows it. Null and empty strings end in kVendorOther.
int32_t XOglContext::VendorFromString(const char* pszVendor) {
  switch (pszVendor ? pszVendor[0] : '\0') {
    case 'N': return kVendorNvidia;
    case 'A': return kVendorAti;
    case 'I': return kVendorIntel;
    default: return kVendorOther;
  }
}

// --- Targets ---------------------------------------------------------------

HRESULT XOglContext::SetTarget(IXUnknown* pRenderTarget) {
  // The window interface is tried before the surface one, so an object that offers both is taken
  // as a window. An object with neither gives E_FAIL and leaves the current target as it was.
  if (!pRenderTarget) return E_FAIL;
  void* p = nullptr;
  if (SUCCEEDED(pRenderTarget->QueryInterface(IID_IXOglWindow, &p)) && p) {
    XOglContextSetRef<IXOglWindow>(m_pTargetWindow, static_cast<IXOglWindow*>(p));
    // QueryInterface returned a counted reference and XOglContextSetRef added the member's own, so
    // the query's is given back here.
    static_cast<IXOglWindow*>(p)->Release();
    return 0;
  }
  p = nullptr;
  if (SUCCEEDED(pRenderTarget->QueryInterface(IID_IXOglRenderSurface, &p)) && p) {
    XOglContextSetRef<IXOglRenderSurface>(m_pTargetSurface, static_cast<IXOglRenderSurface*>(p));
    static_cast<IXOglRenderSurface*>(p)->Release();
    return 0;
  }
  return E_FAIL;
}

// Expects a context with no target yet; use Retarget to change one later. Without a GL context the
// driver part is skipped and the call still succeeds, with the vendor and framebuffer name left at
// their earlier values.
HRESULT XOglContext::Initialise(IXUnknown* pRenderTarget) {
  QEB_ASSERT(m_pTargetWindow == 0 && m_pTargetSurface == 0);
  const HRESULT hr = SetTarget(pRenderTarget);
  if (FAILED(hr)) {
    QebDebugPrintf(0, "XOglContext::Initialize(IXRenderTarget* pRenderTarget) SetRenderTarget fail\n");
    return hr;
  }
  Begin();
  XGLWindows* pGl = XGLWindows::GetInstance();
  if (pGl->GetContext()) {
    const XGLBase::Core11Table& rCore = pGl->GetCoreTable();
    // GetString can be absent from the table or return null. Both become an empty string, so the
    // vendor test and the printed line below get a valid pointer.
    auto text = [&rCore](uint32_t uName) {
      const char* psz = rCore.GetString ? reinterpret_cast<const char*>(rCore.GetString(uName)) : nullptr;
      return psz ? psz : "";
    };
    const char* pszVendor = text(XGL_VENDOR);
    pGl->GenFramebuffers(1, &m_uFramebuffer);
    // SetCompilerArguments reads this value to choose the vendor define, so arguments built before
    // this point lack it.
    m_iGpuVendor = VendorFromString(pszVendor);
    // What the game draws into and with, told once a process.
    static bool s_bTold = false;
    if (!s_bTold && m_pTargetWindow) {
      s_bTold = true;
      if (XOglPixelFormat* pFormat = m_pTargetWindow->GetPixelFormat()) {
        // The reference keeps the format alive while its values are read for the message.
        pFormat->AddRef();
        QebPrintf("XOglContext: the window's buffer has red %u, green %u, blue %u, alpha %u, depth %u, stencil %u "
                  "bits, %u buffer(s), pixel format %u; driver \"%s\", \"%s\", \"%s\"\n",
                  pFormat->GetRedBits(), pFormat->GetGreenBits(), pFormat->GetBlueBits(), pFormat->GetAlphaBits(),
                  pFormat->GetDepthBits(), pFormat->GetStencilBits(), pFormat->GetBufferCount(),
                  static_cast<uint32_t>(pFormat->GetIndex()), pszVendor, text(XGL_RENDERER), text(XGL_VERSION));
        pFormat->Release();
      }
    }
  }
  return 0;
}

// Changes the target of a context already set up. The framebuffer name and vendor from Initialise
// are kept; the GL layer is initialised only if that has not happened yet.
HRESULT XOglContext::Retarget(IXUnknown* pRenderTarget) {
  const HRESULT hr = SetTarget(pRenderTarget);
  if (FAILED(hr)) return hr;
  Begin();
  XGLWindows* pGl = XGLWindows::GetInstance();
  if (!pGl->IsInitialised()) pGl->Initialise();
  return 0;
}

// Only a window has a display to begin, so a context without a window succeeds without doing
// anything. A missing display manager or a display that will not begin gives E_FAIL.
HRESULT XOglContext::Begin() {
  if (!m_pTargetWindow) return 0;
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  if (!pDisplays || pDisplays->BeginDisplay(m_pTargetWindow->GetDisplayId()) != 0) return E_FAIL;
  return 0;
}

HRESULT XOglContext::End() {
  if (XDisplayManager* pDisplays = XDisplayManager::PeekInstance()) pDisplays->EndDisplay();
  return 0;
}

// The result is null without a window or a display manager, and callers have to check for it.
XDisplayBase* XOglContext::GetTargetDisplay() const {
  XDisplayManager* pDisplays = XDisplayManager::PeekInstance();
  if (!m_pTargetWindow || !pDisplays) return nullptr;
  return pDisplays->Get(m_pTargetWindow->GetDisplayId());
}

// The dynamic_cast gives null both for a missing display and for one that is not an XGLDisplay;
// either way the answer is 0.
int32_t XOglContext::GetDisplayContextValue() const {
  auto* pDisplay = dynamic_cast<XGLDisplay*>(GetTargetDisplay());
  return pDisplay ? pDisplay->GetDisplayContext()->GetDisplayId() : 0;
}

// --- Frame and pass --------------------------------------------------------

HRESULT XOglContext::BeginFrame() {
  // A frame starts on the window's buffer, so SamplingTexture makes no copies until a plain canvas
  // is set.
  m_iCanvasBound = kBoundWindow;
  // The window's buffer is what the host has bound as the frame starts (an
  // off-screen host draws the window into its own target): a pass on the
  // window after one on a canvas goes back to it.
  constexpr uint32_t kFramebufferBinding = 0x8CA6;
  XGLWindows* pGl = XGLWindows::PeekInstance();
  const int32_t iBound = pGl && pGl->GetContext() ? pGl->QueryInteger(kFramebufferBinding) : 0;
  const XGLContextBase* pRecord = pGl ? pGl->GetContext() : nullptr;
  const uint32_t uDefault = pRecord ? pRecord->m_DefaultFramebuffer : 0;
  // Zero stands for the context's own buffer. If the host has framebuffer 5 bound and the
  // context's default is 0, 5 is kept; if the default is itself 5, the result is 0. A failed or
  // zero query also gives 0.
  m_uHostFramebuffer = iBound > 0 && static_cast<uint32_t>(iBound) != uDefault ? static_cast<uint32_t>(iBound) : 0;
  return 0;
}

HRESULT XOglContext::EndFrame() {
  // Without a canvas of the Twitch name nothing is captured and the frame ends as usual. The
  // capture comes before the debug view is drawn.
  if (m_Twitch.IsCapturing()) {
    if (XRenderCanvas* pCanvas = FindRenderCanvas(kTwitchCanvas))
      m_Twitch.Capture(static_cast<XTextureMap*>(pCanvas->m_pColorBuffer));
  }
  // The driver objects queued for deletion go at each frame's end.
  if (XGLWindows* pGl = XGLWindows::PeekInstance()) pGl->FlushDeletedObjects();
  // Drawn last, so that it lies over the finished frame.
  if (QebIsTextureDebug()) DrawTextureDebugView();
  return 0;
}

// Builds the chain that Apply walks for the debug view: a shape holding a shader instance, which
// holds a prototype with the two programs and a depth test. The six objects are made first and
// joined only if none is missing, so a failure leaves m_pDebugShape unchanged.
bool XOglContext::MakeTextureDebugShape() {
  XPsProg* pVertex = QebNewGlslProgram(true, kXOglContextDebugVertexSource);
  XPsProg* pFragment = QebNewGlslProgram(false, kXOglContextDebugFragmentSource);
  auto* pPrototype = XSNewContainer<XPsShaderPrototype>();
  auto* pInstance = XSNewContainer<XPsShaderInstance>();
  auto* pDepth = XSNewContainer<XDepthTest>();
  auto* pShape = XSNewContainer<XPsShape>();
  bool bMade = pVertex && pFragment && pPrototype && pInstance && pDepth && pShape;
  if (bMade) {
    pPrototype->m_Type = kPsShaderPrototypeType_Vert_Frag;
    XMFImpl::AppendInterface(pPrototype, QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs),
                             static_cast<IXSerializable*>(pVertex));
    XMFImpl::AppendInterface(pPrototype, QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs),
                             static_cast<IXSerializable*>(pFragment));
    // m_Prototype is a plain pointer that needs a reference of its own, because the loop at the
    // end gives back the one from creation. The same goes for m_pShader and m_pDebugShape below.
    pPrototype->AddRef();
    pInstance->m_Prototype = pPrototype;
    // With a comparison that passes at any depth, the quads are not hidden by what the frame left
    // in the depth buffer.
    pDepth->SetCompareFunction(kCompareFunctionAlways);
    pDepth->SetEnable(true);
    XMFImpl::AppendInterface(pInstance, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes),
                             static_cast<IXSerializable*>(pDepth));
    pShape->m_Name = "Texture debug view";
    pInstance->AddRef();
    pShape->m_pShader = pInstance;
    pShape->AddRef();
    XOglContextSetRef<XPsShape>(m_pDebugShape, nullptr);
    m_pDebugShape = pShape;
  }
  // Gives back the creation references on success and on failure alike. On success the chain lives
  // on through m_pDebugShape; otherwise whatever was made is freed here.
  for (XContainer* p : {static_cast<XContainer*>(pVertex), static_cast<XContainer*>(pFragment),
                        static_cast<XContainer*>(pPrototype), static_cast<XContainer*>(pInstance),
                        static_cast<XContainer*>(pDepth), static_cast<XContainer*>(pShape)}) {
    if (p) p->Release();
  }
  return bMade;
}

// Draws the listed textures as small quads over the frame. The shape is made on the first call,
// and the vertex array and buffer on the first call whose program links.
void XOglContext::DrawTextureDebugView() {
  XGLWindows* pGl = XGLWindows::PeekInstance();
  if (m_bDebugViewFailed || m_uDebugTextureCount == 0 || !pGl || !pGl->GetContext()) return;
  auto* pAction = m_pDrawAction ? static_cast<XOglDrawAction*>(static_cast<IXAction*>(m_pDrawAction)) : nullptr;
  if (!pAction || (!m_pDebugShape && !MakeTextureDebugShape())) {
    // The flag makes a failure last: the message is printed once and later frames return at the
    // top, until ReleaseTextureDebugView clears it.
    m_bDebugViewFailed = true;
    QebPrintf("XOglContext: the texture debug view cannot be drawn (%s)\n",
              pAction ? "its shape could not be made" : "no draw action");
    return;
  }
  // The shape sets the view's program and depth test.
  pAction->Apply(m_pDebugShape);
  const auto* pShader = static_cast<const XPsShaderInstance*>(m_pDebugShape->m_pShader);
  const XPsShaderPrototype* pPrototype = pShader ? pShader->m_Prototype : nullptr;
  // Apply reports nothing back, so the link flag and the current program are checked here before
  // attribute locations are asked for.
  if (!pPrototype || pPrototype->m_uRunLinkFailed || pAction->GetCurrentProgram() == 0) {
    m_bDebugViewFailed = true;
    QebPrintf("XOglContext: the texture debug view cannot be drawn (its program did not compile or link)\n");
    return;
  }
  // This part waits for a linked program, since the attribute locations come from it. They are
  // stored in the vertex array, so later frames only need to bind it.
  if (m_uDebugVertexArray == 0) {
    const int32_t posHandle = pAction->GetAttributeLocation("INvertPosition");
    const int32_t texCoordHandle = pAction->GetAttributeLocation("INvertUV");
    QEB_ASSERT(posHandle!=-1);
    QEB_ASSERT(texCoordHandle!=-1);
    constexpr uint32_t kDynamicDraw = 0x88E8;
    pGl->GenBuffers(1, &m_uDebugVertexBuffer);
    pGl->GenVertexArrays(1, &m_uDebugVertexArray);
    pGl->BindVertexArray(m_uDebugVertexArray);
    pGl->BindBuffer(XGL_ARRAY_BUFFER, m_uDebugVertexBuffer);
    // Room for one quad: 4 corners of 6 floats, 96 bytes, the size of kVertices below.
    pGl->BufferData(XGL_ARRAY_BUFFER, 4 * 6 * sizeof(float), nullptr, kDynamicDraw);
    // A location of -1 means the program has no such attribute. Cast to unsigned it would become a
    // huge index, so the attribute is left out instead.
    if (posHandle >= 0) {
      pGl->VertexAttribPointer(static_cast<uint32_t>(posHandle), 4, XGL_FLOAT, 0, 24, nullptr);
      pGl->EnableVertexAttribArray(static_cast<uint32_t>(posHandle));
    }
    // A vertex takes 24 bytes: four position floats fill the first 16, and the two texture
    // coordinates follow at offset 16.
    if (texCoordHandle >= 0) {
      pGl->VertexAttribPointer(static_cast<uint32_t>(texCoordHandle), 2, XGL_FLOAT, 0, 24,
                               reinterpret_cast<const void*>(uintptr_t{16}));
      pGl->EnableVertexAttribArray(static_cast<uint32_t>(texCoordHandle));
    }
    static bool s_bTold = false;
    if (!s_bTold) {
      s_bTold = true;
      QebPrintf("XOglContext: the texture debug view shows %u texture(s) over each frame\n", m_uDebugTextureCount);
    }
  }
  pGl->BindVertexArray(m_uDebugVertexArray);
  pGl->BindBuffer(XGL_ARRAY_BUFFER, m_uDebugVertexBuffer);
  pGl->ActiveTexture(XGL_TEXTURE0);
  for (uint32_t k = 0; k < m_uDebugTextureCount; ++k) {
    pGl->BindTexture(XGL_TEXTURE_2D, m_aDebugTextures[k]);
    // Eight a row, rows two steps apart, from the lower left; each quad
    // 0.2 wide and high about its centre.
    const float x = 2.0f * static_cast<float>(k % 8) * 0.125f - 0.875f;
    // For k = 9 both the column and the row are 1, so x and y are 2 * 1 * 0.125 - 0.875 = -0.625.
    // Columns run from -0.875 to 0.875; centres lie 0.25 apart, which leaves a gap of 0.05 between
    // quads.
    const float y = 2.0f * static_cast<float>(k / 8) * 0.125f - 0.875f;
    const float kVertices[4][6] = {{x - 0.1f, y - 0.1f, 0.0f, 1.0f, 0.0f, 0.0f},
                                   {x + 0.1f, y - 0.1f, 0.0f, 1.0f, 1.0f, 0.0f},
                                   {x + 0.1f, y + 0.1f, 0.0f, 1.0f, 1.0f, 1.0f},
                                   {x - 0.1f, y + 0.1f, 0.0f, 1.0f, 0.0f, 1.0f}};
    // One buffer serves the whole list: its corners are overwritten before each draw. If mapping
    // fails, this texture is passed over and the loop goes on with the next.
    void* pVBOBuffer = pGl->MapBuffer(XGL_ARRAY_BUFFER, XGL_WRITE_ONLY);
    QEB_ASSERT(pVBOBuffer);
    if (!pVBOBuffer) continue;
    std::memcpy(pVBOBuffer, kVertices, sizeof(kVertices));
    pGl->UnmapBuffer(XGL_ARRAY_BUFFER);
    pGl->DrawArrays(XGL_QUADS, 0, 4);
  }
  // Unbinding keeps attribute calls made elsewhere from changing the view's vertex array.
  pGl->BindVertexArray(0);
}

// Without a context the names are only forgotten, as there is nothing to delete them from.
// Clearing the failure flag lets the next frame try the view again.
void XOglContext::ReleaseTextureDebugView() {
  XGLWindows* pGl = XGLWindows::PeekInstance();
  if (pGl && pGl->GetContext()) {
    if (m_uDebugVertexArray != 0) pGl->DeleteVertexArrays(1, &m_uDebugVertexArray);
    if (m_uDebugVertexBuffer != 0) pGl->DeleteBuffers(1, &m_uDebugVertexBuffer);
  }
  m_uDebugVertexArray = 0;
  m_uDebugVertexBuffer = 0;
  XOglContextSetRef<XPsShape>(m_pDebugShape, nullptr);
  m_bDebugViewFailed = false;
}

// Besides switching alpha writes, this sets ordinary blending: with a source alpha of 0.25, the
// result is a quarter of the new colour and three quarters of the old.
void XOglContext::SetCompositable(uint8_t uCompositable) {
  XGLWindows* pGl = XGLWindows::GetInstance();
  pGl->SetAlphaWriteMode(uCompositable != 0);
  pGl->BlendEquation(XGL_FUNC_ADD);
  pGl->BlendFunc(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA);
}

// Looks at the image's own driver name first and asks the resource manager about the map only if
// there is none. Zero means no texture exists yet. The cast is unchecked, so the container has to
// be an XTextureMap.
uint32_t XOglContext::SurfaceTexture(XContainer* pSurface) {
  auto* pMap = static_cast<XTextureMap*>(pSurface);
  if (!pMap) return 0;
  if (pMap->m_Texture && pMap->m_Texture->m_uTextureName) return pMap->m_Texture->m_uTextureName;
  XOglApiResourceManager* pResources = XOglApiResourceManager::GetInstance();
  return pResources ? pResources->GetName(pMap) : 0;
}

// Works on the framebuffer bound at the moment, so the caller binds first. pszMissing is the
// assertion text for a depth surface that has no driver texture; such a surface is then treated
// like no depth at all.
void XOglContext::AttachDepth(XContainer* pDepth, const char* pszMissing) {
  XGLWindows* pGl = XGLWindows::GetInstance();
  const uint32_t uTexture = SurfaceTexture(pDepth);
  if (pDepth && uTexture == 0) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, pszMissing);
  auto* pMap = static_cast<XTextureMap*>(pDepth);
  const bool bStencil = pMap && pMap->m_Texture && pMap->m_Texture->m_Format == XImage::kImageFormat_D24S8;
  if (uTexture != 0 && bStencil) {
    // A D24S8 image holds depth and stencil together, so one call attaches both.
    pGl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_DEPTH_STENCIL_ATTACHMENT, XGL_TEXTURE_2D, uTexture, 0);
  } else if (uTexture != 0) {
    pGl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_DEPTH_ATTACHMENT, XGL_TEXTURE_2D, uTexture, 0);
    // An image with depth only must not leave an earlier stencil attachment in place, so that slot
    // is emptied.
    pGl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_STENCIL_ATTACHMENT, XGL_TEXTURE_2D, 0, 0);
  } else {
    pGl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_DEPTH_ATTACHMENT, XGL_TEXTURE_2D, 0, 0);
    pGl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_STENCIL_ATTACHMENT, XGL_TEXTURE_2D, 0, 0);
  }
}

HRESULT XOglContext::SetRenderTarget(XRenderCanvas* pCanvas) {
  // The canvas is held for the length of the pass, so removing it from the list meanwhile does not
  // free it.
  XOglContextSetRef<XRenderCanvas>(m_pCurrentCanvas, pCanvas);
  // Raised even when the same canvas is set again, which makes an earlier pass copy count as out
  // of date.
  ++m_uPassSerial;
  XGLWindows* pGl = XGLWindows::GetInstance();
  XStateManager* pStates = XStateManager::GetStateManager();
  // A canvas with neither colour nor depth is treated like no canvas: drawing goes to the window,
  // or to the host's framebuffer noted by BeginFrame.
  if (!pCanvas || (!pCanvas->m_pColorBuffer && !pCanvas->m_pDepthBuffer)) {
    pGl->BindFramebuffer(XGL_FRAMEBUFFER, m_uHostFramebuffer);
    // The window's own buffer: the back buffer, or an off-screen context's
    // (or host's) colour attachment.
    const XGLContextBase* pRecord = pGl->GetContext();
    // A framebuffer object has no back buffer, so when the host's or the context's default target
    // is one, drawing has to name its first colour attachment.
    const uint32_t uDrawBuffer =
        m_uHostFramebuffer != 0 || (pRecord && pRecord->m_DefaultFramebuffer) ? XGL_COLOR_ATTACHMENT0 : XGL_BACK;
    pGl->DrawBuffers(1, &uDrawBuffer);
    m_iCanvasBound = kBoundWindow;
    m_iDefaultState = 1;
    // An earlier canvas may have closed colour channels or depth writes; both are opened again for
    // the window.
    pGl->ColorMask(1, 1, 1, 1);
    pGl->DepthMask(1);
    if (pStates) pStates->ApplyDefaultState();
    return 0;
  }

  // A zero name means the framebuffer has not been built. It is stored in the canvas only after
  // the completeness check, so a canvas that failed is built afresh the next time it is set.
  const bool bNew = pCanvas->m_FrameBuffer == 0;
  uint32_t uFramebuffer = pCanvas->m_FrameBuffer;
  if (bNew) pGl->GenFramebuffers(1, &uFramebuffer);
  pGl->BindFramebuffer(XGL_FRAMEBUFFER, uFramebuffer);
  // It takes both a normal and an emissive buffer to make a deferred canvas; one with just one of
  // them goes the plain way. CreateRenderCanvas sets m_IsDefferedCanvas by the same rule.
  const bool bDeferred = pCanvas->m_pNormalBuffer && pCanvas->m_pEmissiveBuffer;
  const uint32_t uDepthTexture = SurfaceTexture(pCanvas->m_pDepthBuffer);
  if (bDeferred) {
    pGl->Disable(XGL_BLEND);
    pGl->BlendFunci(1, 1, 0);
    if (bNew) {
      struct Attachment {
        XContainer* pSurface;
        const char* pszMissing;
      } const kColour[] = {
          {pCanvas->m_pColorBuffer,
           "Deffered Canvas --> Colour Buffer / Diffuse Buffer needs to be created before it can be used!"},
          {pCanvas->m_pNormalBuffer, "Deffered Canvas --> Normal Buffer needs to be created before it can be used!"},
          {pCanvas->m_pEmissiveBuffer,
           "Deffered Canvas --> Emissive Buffer needs to be created before it can be used!"}};
      // The order fixes the shader outputs: colour at 0, normal at 1, emissive at 2, as listed in
      // aBuffers below. Attachments stay with the framebuffer object, so this is done only when it
      // is new.
      for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t uTexture = SurfaceTexture(kColour[i].pSurface);
        if (uTexture == 0)
          QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, kColour[i].pszMissing);
        pGl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_COLOR_ATTACHMENT0 + i, XGL_TEXTURE_2D, uTexture, 0);
      }
      AttachDepth(pCanvas->m_pDepthBuffer,
                  "Deffered Canvas --> Depth Buffer needs to be created before it can be used!");
    }
    // Blending is switched off per buffer once for the context; the flag set at the end skips this
    // for later deferred canvases.
    if (!m_uDeferredBlendingPrepared) {
      for (uint32_t i = 0; i < 3; ++i) pGl->Disablei(XGL_BLEND, i);
    }
    pGl->ColorMask(1, 1, 1, 1);
    pGl->DepthMask(1);
    const uint32_t aBuffers[3] = {XGL_COLOR_ATTACHMENT0, XGL_COLOR_ATTACHMENT0 + 1, XGL_COLOR_ATTACHMENT0 + 2};
    pGl->DrawBuffers(3, aBuffers);
    if (pStates) pStates->ApplyDefaultState();
    // Done after the default state so that this setting is the one that stays: without a depth
    // texture there is nothing to test against.
    if (uDepthTexture == 0) pGl->Disable(XGL_DEPTH_TEST);
    if (bNew) {
      if (pGl->CheckFramebufferStatus(uFramebuffer) != XGL_FRAMEBUFFER_COMPLETE) {
        // The canvas keeps its zero name and m_iCanvasBound its old value, so a caller that gets
        // E_FAIL must not draw as though the canvas were bound.
        pGl->DeleteFramebuffers(1, &uFramebuffer);
        return E_FAIL;
      }
      pCanvas->m_FrameBuffer = uFramebuffer;
    }
    m_iCanvasBound = kBoundDeferred;
    m_iDefaultState = 1;
    m_uDeferredBlendingPrepared = 1;
    return 0;
  }

  // A plain canvas.
  auto* pColour = static_cast<XTextureMap*>(pCanvas->m_pColorBuffer);
  if (bNew) {
    const uint32_t uColourTexture = SurfaceTexture(pColour);
    if (pColour && uColourTexture == 0) {
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__,
                      "The colour image for this canvas must have been created before it can be used!");
    }
    // For a canvas with depth only the texture is 0, which leaves the colour attachment empty.
    pGl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_COLOR_ATTACHMENT0, XGL_TEXTURE_2D, uColourTexture, 0);
    AttachDepth(pCanvas->m_pDepthBuffer, "The depth image for this canvas must have been created before it can be used!");
  }
  // The colour mask follows the colour image's channels.
  const int32_t iFormat = pColour && pColour->m_Texture ? pColour->m_Texture->m_Format : XImage::kImageFormat_A8R8G8B8;
  // Zero closes the colour channels of a canvas that has only depth. With a colour image the
  // format chooses: an R8 image opens red alone, RG8 red and green, A8 alpha alone, and other
  // formats open the four channels.
  const uint8_t uHas = pColour ? 1 : 0;
  if (iFormat == XImage::kImageFormat_A8) {
    pGl->ColorMask(0, 0, 0, uHas);
  } else if (iFormat == XImage::kImageFormat_R8) {
    pGl->ColorMask(uHas, 0, 0, 0);
  } else if (iFormat == XImage::kImageFormat_RG8) {
    pGl->ColorMask(uHas, uHas, 0, 0);
  } else {
    pGl->ColorMask(uHas, uHas, uHas, uHas);
  }
  // Depth writes stay closed unless there is a depth texture to receive them.
  pGl->DepthMask(uDepthTexture != 0 ? 1 : 0);
  if (pStates) pStates->ApplyDefaultState();
  if (uDepthTexture == 0) pGl->Disable(XGL_DEPTH_TEST);
  const uint32_t uBuffer = XGL_COLOR_ATTACHMENT0;
  pGl->DrawBuffers(1, &uBuffer);
  if (bNew) {
    if (pGl->CheckFramebufferStatus(uFramebuffer) != XGL_FRAMEBUFFER_COMPLETE) {
      pGl->DeleteFramebuffers(1, &uFramebuffer);
      return E_FAIL;
    }
    pCanvas->m_FrameBuffer = uFramebuffer;
    m_uPlainCanvasCompleted = 1;
  }
  // This value is what allows SamplingTexture to make a copy; deferred canvases and the window are
  // left out there.
  m_iCanvasBound = kBoundPlain;
  return 0;
}

// Letting go of the canvas ends the copying in SamplingTexture, and the new serial number keeps a
// copy of this pass from being used in a later one.
HRESULT XOglContext::EndPass() {
  XOglContextSetRef<XRenderCanvas>(m_pCurrentCanvas, nullptr);
  ++m_uPassSerial;
  return 0;
}

// Gives the texture a draw should sample in place of uTexture. OpenGL leaves the result undefined
// when a draw reads the texture it is writing to, so the current canvas's own colour image is
// swapped for a copy; other textures come back unchanged.
uint32_t XOglContext::SamplingTexture(uint32_t uTexture) {
  if (uTexture == 0 || m_iCanvasBound != kBoundPlain || m_pCurrentCanvas == nullptr) return uTexture;
  auto* pColour = static_cast<XTextureMap*>(m_pCurrentCanvas->m_pColorBuffer);
  if (pColour == nullptr || pColour->m_Texture == nullptr || SurfaceTexture(pColour) != uTexture) return uTexture;
  // A copy holds only for the same pass and the same source. If pass 7 samples texture 12 twice,
  // the first draw copies and the second reuses that copy, without what was drawn in between; in
  // pass 8 the serial differs and a new copy is taken.
  if (m_uPassCopySerial != m_uPassSerial || m_uPassCopyOf != uTexture || m_pPassCopy == nullptr ||
      m_pPassCopy->m_uTextureName == 0) {
    // The first draw of this pass that samples its own surface: the copy
    // is taken before it draws, and serves the rest of the pass.
    if (!TakePassCopy(pColour)) return uTexture;
  }
  return m_pPassCopy->m_uTextureName;
}

// Blits the current canvas's colour image into a private texture of the same size. The canvas
// framebuffer and the current unit's texture are bound again before a successful return. The early
// failures return before the framebuffer binding is changed.
bool XOglContext::TakePassCopy(XTextureMap* pColour) {
  XGLWindows* pGl = XGLWindows::GetInstance();
  XGLContextBase* pRecord = pGl ? pGl->GetContext() : nullptr;
  const uint32_t uSurface = SurfaceTexture(pColour);
  if (!pRecord || !m_pCurrentCanvas || m_pCurrentCanvas->m_FrameBuffer == 0 || uSurface == 0 ||
      !pColour->m_Texture || pColour->m_Texture->m_Width == 0 || pColour->m_Texture->m_Height == 0)
    return false;
  if (!m_pPassCopy) {
    // The creation reference becomes the member's own and is released in the destructor.
    m_pPassCopy = XSNewContainer<XImage>();
    if (!m_pPassCopy) return false;
    m_pPassCopy->m_Name = "PassCopy";
    m_pPassCopy->m_Format = XImage::kImageFormat_A8R8G8B8;
  }
  // What the current unit holds is given back after the copy.
  XGLContextBase::TextureUnit* pUnit = pRecord->GetCurrentTextureUnit();
  // Without a unit record, the 2D target with no texture is what gets bound at the end.
  const uint32_t uUnitTarget = pUnit ? pUnit->target : XGL_TEXTURE_2D;
  const uint32_t uUnitTexture = pUnit ? pUnit->texture : 0;
  const int32_t iWidth = pColour->m_Texture->m_Width, iHeight = pColour->m_Texture->m_Height;
  const auto uCanvasFramebuffer = static_cast<uint32_t>(m_pCurrentCanvas->m_FrameBuffer);
  // A context loss lets go of the copy's name with every image's; its
  // framebuffer is made again with it.
  if (m_pPassCopy->m_uTextureName == 0) {
    uint32_t uName = 0;
    pGl->GenTextures(1, &uName);
    if (uName == 0) return false;
    // Registering the name lets the resource manager release it along with the other textures.
    if (m_pApiResources) m_pApiResources->AddTexture(m_pPassCopy, uName);
    m_pPassCopy->m_uTextureName = uName;
    // A size of zero cannot match the surface, as empty surfaces were refused above, so the
    // storage is allocated below for the new name.
    m_pPassCopy->m_Width = m_pPassCopy->m_Height = 0;
    pGl->BindTexture(XGL_TEXTURE_2D, uName);
    pGl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_S, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
    pGl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_T, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
    // OpenGL's default minifying filter expects mip levels. This texture has only one, so without
    // a plain linear filter it would be incomplete and could not be sampled properly.
    pGl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_LINEAR));
    pGl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_LINEAR));
    m_uPassCopyFramebuffer = 0;
  }
  // Storage is kept while the size stays the same. Going from a 1024 by 1024 surface to one of 512
  // by 512 allocates again under the same texture name and keeps the framebuffer.
  if (m_pPassCopy->m_Width != iWidth || m_pPassCopy->m_Height != iHeight || m_uPassCopyFramebuffer == 0) {
    pGl->BindTexture(XGL_TEXTURE_2D, m_pPassCopy->m_uTextureName);
    pGl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(XGL_RGBA8), iWidth, iHeight, 0, XGL_RGBA,
                    XGL_UNSIGNED_BYTE, nullptr);
    m_pPassCopy->m_Width = static_cast<uint16_t>(iWidth);
    m_pPassCopy->m_Height = static_cast<uint16_t>(iHeight);
    if (m_uPassCopyFramebuffer == 0) pGl->GenFramebuffers(1, &m_uPassCopyFramebuffer);
    pGl->BindFramebuffer(XGL_FRAMEBUFFER, m_uPassCopyFramebuffer);
    pGl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_COLOR_ATTACHMENT0, XGL_TEXTURE_2D, m_pPassCopy->m_uTextureName, 0);
  }
  // The pass's draws so far are finished first: without it Mesa's
  // software driver can blit what the framebuffer held a frame before
  // (the draws of records, ropes and particles not yet in it).
  constexpr uint32_t kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9;
  pGl->Finish();
  // The earlier setting is remembered and put back after the blit, so a caller that had it on
  // keeps it on.
  const bool bForced = pGl->IsForced();
  pGl->SetForced(true);
  pGl->BindFramebuffer(kReadFramebuffer, uCanvasFramebuffer);
  pGl->BindFramebuffer(kDrawFramebuffer, m_uPassCopyFramebuffer);
  // Source and destination have the same size, so pixels are copied one to one without scaling.
  pGl->BlitFramebuffer(0, 0, iWidth, iHeight, 0, 0, iWidth, iHeight, XGL_COLOR_BUFFER_BIT, XGL_NEAREST);
  // The pass's framebuffer bound again, for reading and drawing.
  pGl->BindFramebuffer(XGL_FRAMEBUFFER, uCanvasFramebuffer);
  pGl->SetForced(bForced);
  // The caller is in the middle of setting up a draw, so the unit gets back the texture it held
  // before the copy.
  pGl->BindTexture(uUnitTarget, uUnitTexture);
  // The serial and source are noted only after the blit. A copy that failed earlier therefore does
  // not look current, and the next sampling draw tries again.
  m_uPassCopySerial = m_uPassSerial;
  m_uPassCopyOf = uSurface;
  ++m_uPassCopies;
  return true;
}

// --- Clears and rectangles ---------------------------------------------------

HRESULT XOglContext::Clear(uint32_t uFlags) {
  // The buffers asked for are cleared in one call. OpenGL applies the colour mask to clears too,
  // so on an R8 canvas, where SetRenderTarget opened only red, only red is cleared.
  XGLWindows* pGl = XGLWindows::GetInstance();
  uint32_t uMask = 0;
  if (uFlags & kClearColour) uMask |= XGL_COLOR_BUFFER_BIT;
  if (uFlags & kClearDepth) uMask |= XGL_DEPTH_BUFFER_BIT;
  if (uFlags & kClearStencil) uMask |= XGL_STENCIL_BUFFER_BIT;
  if (uFlags & kClearDepth) {
    // Depth writes must be on for the clear; the state's own setting is put
    // back afterwards.
    const XGLContextBase* pRecord = pGl->GetContext();
    // OpenGL skips the depth clear while depth writes are off. The old setting is read from the
    // context record; without a record, writes are left off afterwards.
    const uint8_t uDepthWrite = pRecord ? pRecord->m_DepthMask : 0;
    pGl->DepthMask(1);
    pGl->Clear(uMask);
    pGl->DepthMask(uDepthWrite);
  } else {
    pGl->Clear(uMask);
  }
  return 0;
}

HRESULT XOglContext::SetClearColour(const float* pColor) {
  QEB_ASSERT(pColor);
  if (!pColor) return E_FAIL;
  XGLWindows::GetInstance()->ClearColor(pColor[0], pColor[1], pColor[2], pColor[3]);
  return 0;
}

void XOglContext::GetClearColour(float* pColor) const {
  QEB_ASSERT(pColor);
  if (pColor) XGLWindows::GetInstance()->GetClearColor(pColor);
}

void XOglContext::SetClearDepth(float fDepth) { XGLWindows::GetInstance()->ClearDepth(fDepth); }
float XOglContext::GetClearDepth() const { return static_cast<float>(XGLWindows::GetInstance()->GetClearDepth()); }
void XOglContext::SetClearStencil(int32_t iStencil) { XGLWindows::GetInstance()->ClearStencil(iStencil); }
int32_t XOglContext::GetClearStencil() const { return XGLWindows::GetInstance()->GetClearStencil(); }

void XOglContext::SetViewport(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight) {
  XGLWindows::GetInstance()->Viewport(x, y, iWidth, iHeight);
}

// Reads the context's record instead of asking the driver. Without a context the four values are
// 0, and null pointers are passed over.
void XOglContext::GetViewport(int32_t* px, int32_t* py, int32_t* piWidth, int32_t* piHeight) const {
  const XGLContextBase* pRecord = XGLWindows::GetInstance()->GetContext();
  int32_t a[4] = {0, 0, 0, 0};
  if (pRecord) {
    for (int i = 0; i < 4; ++i) a[i] = static_cast<int32_t>(pRecord->m_Viewport[i]);
  }
  if (px) *px = a[0];
  if (py) *py = a[1];
  if (piWidth) *piWidth = a[2];
  if (piHeight) *piHeight = a[3];
}

void XOglContext::SetScissor(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight) {
  XGLWindows::GetInstance()->Scissor(x, y, iWidth, iHeight);
}

void XOglContext::GetScissor(int32_t* px, int32_t* py, int32_t* piWidth, int32_t* piHeight) const {
  int32_t a[4] = {0, 0, 0, 0};
  XGLWindows::GetInstance()->GetScissor(a);
  if (px) *px = a[0];
  if (py) *py = a[1];
  if (piWidth) *piWidth = a[2];
  if (piHeight) *piHeight = a[3];
}

HRESULT XOglContext::SetProjectionMatrix(const float* pMatrix) {
  XGLWindows* pGl = XGLWindows::GetInstance();
  pGl->MatrixMode(XGL_PROJECTION);
  pGl->LoadMatrix(pMatrix);
  // The mode goes back to modelview, so matrix calls that set no mode of their own do not change
  // the projection by accident.
  pGl->MatrixMode(XGL_MODELVIEW);
  return 0;
}

void XOglContext::GetProjectionMatrix(float* pMatrix) const {
  if (!pMatrix) return;
  const float* pTop = XGLWindows::GetInstance()->GetTopMatrix(XGL_PROJECTION);
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // With no matrix on the stack the caller gets the identity, so pMatrix is filled whenever it is
  // not null.
  std::memcpy(pMatrix, pTop ? pTop : kIdentity, sizeof(kIdentity));
}

HRESULT XOglContext::SetViewMatrix(const float* pMatrix) {
  XGLWindows* pGl = XGLWindows::GetInstance();
  pGl->MatrixMode(XGL_MODELVIEW);
  pGl->LoadMatrix(pMatrix);
  return 0;
}

void XOglContext::GetViewMatrix(float* pMatrix) const {
  if (!pMatrix) return;
  const float* pTop = XGLWindows::GetInstance()->GetTopMatrix(XGL_MODELVIEW);
  // Unlike GetProjectionMatrix, this leaves the caller's buffer untouched when there is no matrix,
  // so fill it beforehand if that case matters.
  if (pTop) std::memcpy(pMatrix, pTop, 16 * sizeof(float));
}

// --- Named surfaces and canvases --------------------------------------------

XTextureMap* XOglContext::FindNamedRenderSurface(const char* pszName) const {
  // The name compared is that of the surface's image. The first match is returned as a borrowed
  // pointer with no reference added.
  for (uint32_t i = 0; i < m_Surfaces.GetCount(); ++i) {
    XTextureMap* p = m_Surfaces[i];
    if (p && pszName && std::strcmp(XOglContextSurfaceName(p), pszName) == 0) return p;
  }
  return nullptr;
}

// An unknown name gives the fallback surface, which may be null. Use FindNamedRenderSurface to
// learn whether the name really exists.
XTextureMap* XOglContext::FindRenderSurface(const char* pszName) const {
  XTextureMap* p = FindNamedRenderSurface(pszName);
  return p ? p : m_pFallbackSurface;
}

// Adds a new clamped surface to the list. A name already taken is refused here, whereas
// AddRenderSurface replaces the entry. No driver texture is made yet: MakeSurfaceTexture does
// that.
HRESULT XOglContext::CreateRenderSurface(const char* pszName, int16_t iWidth, int16_t iHeight, int32_t iFormat) {
  if (!XOglContextNamed(pszName)) return E_FAIL;
  for (uint32_t i = 0; i < m_Surfaces.GetCount(); ++i) {
    if (std::strcmp(XOglContextSurfaceName(m_Surfaces[i]), pszName) == 0) return E_FAIL;
  }
  XImage* pImage = XSNewContainer<XImage>();
  XTextureMap* pMap = XSNewContainer<XTextureMap>();
  if (!pImage || !pMap) {
    // Either allocation may have worked alone, so whichever object exists is released.
    if (pImage) pImage->Release();
    if (pMap) pMap->Release();
    return E_FAIL;
  }
  pImage->m_Name = pszName;
  pImage->m_Format = iFormat;
  pImage->m_Width = static_cast<uint16_t>(iWidth);
  pImage->m_Height = static_cast<uint16_t>(iHeight);
  pMap->m_Texture = pImage;  // the map takes the image's one reference
  pMap->m_AddressModeS = kAddressModeClamp;
  pMap->m_AddressModeT = kAddressModeClamp;
  // Depth values are read as stored; blending neighbouring ones would give depths that belong to
  // no surface.
  const int32_t iFilter = iFormat == XImage::kImageFormat_D24S8 ? kFilterModeNearest : kFilterModeLinear;
  pMap->m_MagFilter = iFilter;
  pMap->m_MinFilter = iFilter;
  m_Surfaces.PushBack(pMap);
  // The list has its own reference by now, so the one from creation is given back.
  pMap->Release();
  return 0;
}

// An unknown name leaves the map null, which MakeMapTexture answers with false. The fallback
// surface is not used here.
bool XOglContext::MakeSurfaceTexture(const char* pszName) {
  XTextureMap* pMap = nullptr;
  for (uint32_t i = 0; pszName && i < m_Surfaces.GetCount(); ++i)
    if (std::strcmp(XOglContextSurfaceName(m_Surfaces[i]), pszName) == 0) pMap = m_Surfaces[i];
  return MakeMapTexture(pMap);
}

// Makes the driver texture of the map's image once, sets its parameters and uploads the image. The
// active unit and the texture bound on unit 0 are put back at the end, so it can be called between
// draws.
bool XOglContext::MakeMapTexture(XTextureMap* pMap) {
  XImage* pImage = pMap ? pMap->m_Texture : nullptr;
  XGLWindows* pGl = XGLWindows::PeekInstance();
  if (!pImage || !pGl || !pGl->GetContext()) return false;
  // Several maps can share one image. If the image already has its texture, this map only takes
  // over the name, and the parameters set earlier stay.
  if (pImage->m_uTextureName != 0) {
    pMap->m_ApiHandle = pImage->m_uTextureName;
    return true;
  }
  constexpr uint32_t kTextureBinding2D = 0x8069;
  constexpr uint32_t kActiveTexture = 0x84E0;
  const int32_t iActive = pGl->QueryInteger(kActiveTexture);
  pGl->ActiveTexture(XGL_TEXTURE0);
  // The binding belongs to a unit, so it is read only after switching to unit 0.
  const int32_t iBound = pGl->QueryInteger(kTextureBinding2D);
  uint32_t uName = 0;
  pGl->GenTextures(1, &uName);
  if (uName == 0) return false;
  if (m_pApiResources) m_pApiResources->AddTexture(pImage, uName);
  pImage->m_uTextureName = uName;
  pMap->m_ApiHandle = uName;
  pGl->BindTexture(XGL_TEXTURE_2D, uName);
  const bool bMip = XOglApplyTextureParameters(pMap);
  // A map that filters between levels of an image that has one samples
  // the one level, as binding it would.
  if (pImage->m_MipLevels < 2 && bMip)
    pGl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_LINEAR));
  const bool bMade = XOglUploadImage(pImage, false, XGL_TEXTURE_2D);
  // The texture goes back while unit 0 is still active; restoring the unit first would bind it in
  // the wrong place.
  pGl->BindTexture(XGL_TEXTURE_2D, static_cast<uint32_t>(iBound));
  pGl->ActiveTexture(static_cast<uint32_t>(iActive));
  // Only images without pixel data of their own go into the list shown by the debug view.
  if (pImage->GetDataSize() == 0) AddDebugTexture(uName);
  return bMade;
}

HRESULT XOglContext::AddRenderSurface(XTextureMap* pSurface) {
  if (!pSurface) {
    QEB_ASSERT(pSurface && "Invalid surface specified");
    return E_INVALIDARG;
  }
  if (!pSurface->m_Texture) {
    QEB_ASSERT(pSurface->m_Texture && "Surface has no image");
    return E_INVALIDARG;
  }
  for (uint32_t i = 0; i < m_Surfaces.GetCount(); ++i) {
    if (std::strcmp(XOglContextSurfaceName(m_Surfaces[i]), XOglContextSurfaceName(pSurface)) == 0) {
      // A surface whose image has the same name takes over the existing slot, so the positions of
      // the others, and an index chosen by SelectTextureEntry, stay right.
      m_Surfaces.GetData()[i] = pSurface;
      return 0;
    }
  }
  m_Surfaces.PushBack(pSurface);
  return 0;
}

void XOglContext::RemoveRenderSurface(const char* pszName) {
  for (uint32_t i = 0; pszName && i < m_Surfaces.GetCount(); ++i) {
    if (std::strcmp(XOglContextSurfaceName(m_Surfaces[i]), pszName) == 0) {
      m_Surfaces.Erase(i, i + 1);
      // Erasing moves the later entries down by one, so an index picked earlier could now point at
      // a different surface.
      m_iSelectedEntry = -1;
      return;
    }
  }
}

void XOglContext::SetFallbackSurface(XTextureMap* pSurface) { XOglContextSetRef<XTextureMap>(m_pFallbackSurface, pSurface); }

// Makes a canvas from surfaces given by name, where a null or empty name means that buffer is not
// wanted. Canvas names are not checked for duplicates, and FindRenderCanvas returns the first
// match.
HRESULT XOglContext::CreateRenderCanvas(const char* pszName, const char* pszColour, uint8_t uColourFlag,
                                        const char* pszDepth, uint8_t uDepthFlag, const char* pszNormal,
                                        const char* pszEmissive) {
  XTextureMap* apSurfaces[4] = {nullptr, nullptr, nullptr, nullptr};
  const char* apszNames[4] = {pszColour, pszDepth, pszNormal, pszEmissive};
  // The surfaces are looked up before the canvas is made, so a failure here leaves nothing to
  // undo. FindRenderSurface puts the fallback in for an unknown name, so this fails only when
  // there is no fallback.
  for (int i = 0; i < 4; ++i) {
    if (!XOglContextNamed(apszNames[i])) continue;
    apSurfaces[i] = FindRenderSurface(apszNames[i]);
    if (!apSurfaces[i]) return E_FAIL;
  }
  XRenderCanvas* pCanvas = XSNewContainer<XRenderCanvas>();
  if (!pCanvas) return E_FAIL;
  pCanvas->m_Name = pszName ? pszName : "";
  XContainer** apSlots[4] = {&pCanvas->m_pColorBuffer, &pCanvas->m_pDepthBuffer, &pCanvas->m_pNormalBuffer,
                             &pCanvas->m_pEmissiveBuffer};
  for (int i = 0; i < 4; ++i) {
    // The slots are plain pointers, so the canvas needs a reference on each surface it keeps.
    if (apSurfaces[i]) apSurfaces[i]->AddRef();
    *apSlots[i] = apSurfaces[i];
  }
  pCanvas->m_ResolveColour = uColourFlag;
  pCanvas->m_ResolveDepth = uDepthFlag;
  pCanvas->m_IsDefferedCanvas = (apSurfaces[2] && apSurfaces[3]) ? 1 : 0;
  m_Canvases.PushBack(pCanvas);
  pCanvas->Release();
  return 0;
}

XRenderCanvas* XOglContext::FindRenderCanvas(const char* pszName) const {
  for (uint32_t i = 0; pszName && i < m_Canvases.GetCount(); ++i) {
    if (std::strcmp(m_Canvases[i]->m_Name.c_str(), pszName) == 0) return m_Canvases[i];
  }
  return nullptr;
}

// Removes the first canvas of that name from the list. If it is the one being drawn to,
// m_pCurrentCanvas still holds it until the pass ends.
void XOglContext::RemoveRenderCanvas(const char* pszName) {
  for (uint32_t i = 0; pszName && i < m_Canvases.GetCount(); ++i) {
    if (std::strcmp(m_Canvases[i]->m_Name.c_str(), pszName) == 0) {
      m_Canvases.Erase(i, i + 1);
      return;
    }
  }
}

void XOglContext::SetAmbientMapRect(float x, float y, float fWidth, float fHeight) {
  const float aRect[4] = {x, y, fWidth, fHeight};
  std::copy(aRect, aRect + 4, m_aAmbientMapRect);
}

// First half of a pair: it picks the entry that the next BindTextureStage will replace. An unknown
// name clears the earlier choice and returns false.
bool XOglContext::SelectTextureEntry(const char* pszName) {
  m_iSelectedEntry = -1;
  for (uint32_t i = 0; i < m_Surfaces.GetCount(); ++i) {
    if (pszName && std::strcmp(XOglContextSurfaceName(m_Surfaces[i]), pszName) == 0) {
      m_iSelectedEntry = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

HRESULT XOglContext::BindTextureStage(XTextureMap* pStage) {
  const int32_t iEntry = m_iSelectedEntry;
  // The choice serves one call. If entry 3 was selected, this stage replaces entry 3 even under a
  // different image name; the next call without a selection goes through AddRenderSurface and is
  // matched by name.
  m_iSelectedEntry = -1;
  if (pStage && pStage->m_Texture && iEntry >= 0 && static_cast<uint32_t>(iEntry) < m_Surfaces.GetCount()) {
    m_Surfaces.GetData()[iEntry] = pStage;
    return 0;
  }
  return AddRenderSurface(pStage);
}

// Lets go of canvases, surfaces and the fallback surface. Uniform proxies are left alone;
// ClearUniformProxies drops those.
HRESULT XOglContext::ReleaseNamedObjects() {
  XOglContextSetRef<XRenderCanvas>(m_pCurrentCanvas, nullptr);
  m_Canvases.Clear();
  m_Surfaces.Clear();
  m_iSelectedEntry = -1;
  XOglContextSetRef<XTextureMap>(m_pFallbackSurface, nullptr);
  return 0;
}

// --- Uniform proxies ----------------------------------------------------------

HRESULT XOglContext::AddUniformProxy(XUniformProxy* pProxy) {
  // A proxy without a uniform is refused, so entries in the list had one when they were added. A
  // proxy with a name already present takes that entry's place.
  if (!pProxy) {
    QEB_ASSERT(pProxy && "Invalid uinform specified");
    return E_INVALIDARG;
  }
  if (!pProxy->m_Uniform) {
    QEB_ASSERT(pProxy->m_Uniform && "UniformProxy has no uniform");
    return E_INVALIDARG;
  }
  for (uint32_t i = 0; i < m_UniformProxies.GetCount(); ++i) {
    if (m_UniformProxies[i]->m_ProxyName == pProxy->m_ProxyName) {
      m_UniformProxies.GetData()[i] = pProxy;
      return 0;
    }
  }
  m_UniformProxies.PushBack(pProxy);
  return 0;
}

XUniformProxy* XOglContext::FindUniformProxy(const char* pszName) const {
  for (uint32_t i = 0; pszName && i < m_UniformProxies.GetCount(); ++i) {
    if (std::strcmp(m_UniformProxies[i]->m_ProxyName.c_str(), pszName) == 0) return m_UniformProxies[i];
  }
  // An unknown or null name gives the fallback proxy, which is null until SetFallbackUniform has
  // been called.
  return m_pFallbackProxy;
}

HRESULT XOglContext::ClearUniformProxies() {
  m_UniformProxies.Clear();
  XOglContextSetRef<XUniformProxy>(m_pFallbackProxy, nullptr);
  return 0;
}

// The proxy is made on the first call; later calls only exchange its uniform, so pointers to the
// proxy got from FindUniformProxy stay good. Passing null leaves the proxy in place with no
// uniform.
HRESULT XOglContext::SetFallbackUniform(XUniform* pUniform) {
  if (!m_pFallbackProxy) {
    m_pFallbackProxy = XSNewContainer<XUniformProxy>();
    if (!m_pFallbackProxy) return E_FAIL;
    m_pFallbackProxy->SetProxyName("FallbackProxy");
    m_pFallbackProxy->m_Name = "FallbackProxy";
    m_pFallbackProxy->m_DataModified = 1;
  }
  XOglContextSetRef<XUniform>(m_pFallbackProxy->m_Uniform, pUniform);
  return 0;
}

HRESULT XOglContext::ClearFallbackUniform() {
  XOglContextSetRef<XUniformProxy>(m_pFallbackProxy, nullptr);
  return 0;
}

// --- Driver data of scene objects ----------------------------------------------

void XOglContext::AddDebugTexture(uint32_t uTexture) {
  // Once kMaxDebugTextures names are stored, further ones are dropped silently; the limit protects
  // the fixed array.
  if (uTexture != 0 && m_uDebugTextureCount < kMaxDebugTextures) m_aDebugTextures[m_uDebugTextureCount++] = uTexture;
}

// Makes shapes forget their driver data, along with the pass locations and world draw states
// cached by the draw action. It works through class instance lists, so it reaches shapes no matter
// who holds them.
HRESULT XOglContext::ReleasePlatformShapes() {
  // The driver's texture names went with the old context.
  m_uDebugTextureCount = 0;
  XOglDrawAction::ForgetPassLocations();
  XOglDrawAction::ForgetWorldDrawStates();
  XOglApiResourceManager* pResources = XOglApiResourceManager::GetInstance();
  // Plain, skinned and multi shapes are separate classes with their own instance lists, so the
  // three are walked in turn.
  for (QebClass* pClass : {static_cast<QebClass*>(&XPsShape::c_class), static_cast<QebClass*>(&XPsSkinShape::c_class),
                           static_cast<QebClass*>(&XPsMultiShape::c_class)}) {
    for (IXUnknown* p = pClass->GetFirstInstance(); p != nullptr; p = pClass->GetNextInstance(p)) {
      auto* pShape = static_cast<XPsShape*>(XContainerFromUnknown(p));
      if (pResources) pResources->RemoveGeometry(pShape);
      pShape->ResetHandles();
    }
  }
  return 0;
}

HRESULT XOglContext::InvalidateProxyTextures() {
  XPsProxyTexture::InvalidateAll();
  return 0;
}

HRESULT XOglContext::InvalidateUniformProxies() {
  for (IXUnknown* p = XUniformProxy::c_class.GetFirstInstance(); p != nullptr;
       p = XUniformProxy::c_class.GetNextInstance(p)) {
    XContainerFromUnknown(p)->SetChanged();
  }
  return 0;
}

// Marks vertex and fragment programs as not compiled. The old driver shader stays in m_ApiHandle
// until CompileShader removes it on the next compile.
HRESULT XOglContext::InvalidatePrograms() {
  for (QebClass* pClass : {static_cast<QebClass*>(&XPsVertProg::c_class), static_cast<QebClass*>(&XPsFragProg::c_class)}) {
    for (IXUnknown* p = pClass->GetFirstInstance(); p != nullptr; p = pClass->GetNextInstance(p)) {
      auto* pProg = static_cast<XPsProg*>(XContainerFromUnknown(p));
      pProg->m_Compiled = 0;
      pProg->SetChanged();
    }
  }
  return 0;
}

// --- Shaders -------------------------------------------------------------------

HRESULT XOglContext::SetDeferredDefines(uint8_t a, uint8_t b) {
  // Nothing is rebuilt when deferred defines are not allowed or when the pair is the same as last
  // time.
  if (!m_uDeferredAllowed) return 0;
  if (m_aLastDeferred[0] == a && m_aLastDeferred[1] == b) return 0;
  m_aLastDeferred[0] = a;
  m_aLastDeferred[1] = b;
  // Only a = 0 with b not 0 gives the definition: (0, 1) sets it, while (0, 0), (1, 0) and (1, 1)
  // clear it. CompileShader puts this text after the version line, so it affects shaders compiled
  // from now on.
  m_strDefinitions = (!a && b) ? kDeferredDefinition : "";
  // The list is rebuilt with no extras, so extra arguments from an earlier call are gone after
  // this.
  return SetCompilerArguments({});
}

// Starts from an empty list, so repeated calls do not pile up defines. The caller's extras follow
// the built-in ones.
HRESULT XOglContext::SetCompilerArguments(const std::vector<std::string>& extra) {
  m_CompilerArguments.clear();
  if (m_iGpuVendor == kVendorAti) m_CompilerArguments.push_back("-D_ATI");
  if (m_iGpuVendor == kVendorIntel) m_CompilerArguments.push_back("-D_INTEL");
  XGLWindows* pGl = XGLWindows::PeekInstance();
  if (pGl && pGl->SupportsShaderTextureLod()) m_CompilerArguments.push_back("-D_LOD_SUPPORT");
  m_CompilerArguments.insert(m_CompilerArguments.end(), extra.begin(), extra.end());
  return 0;
}

// Compiles a program's GLSL source and stores the driver shader in it. With bTestOnly the shader
// is deleted after a successful compile and only the result counts. After a failed compile the
// driver's message is in m_strCompileLog.
HRESULT XOglContext::CompileShader(XPsProg* pProgram, int32_t iType, bool bTestOnly) {
  if (!pProgram) return E_FAIL;
  XGLWindows* pGl = XGLWindows::GetInstance();
  // The old shader goes before the source is looked at, so a call that fails further down leaves
  // the program with no handle and not marked as compiled.
  if (pProgram->m_ApiHandle != 0 && m_pApiResources) m_pApiResources->RemoveShader(pProgram);
  pProgram->m_ApiHandle = 0;
  pProgram->m_Compiled = 0;
  if (iType != kPsProgType_Frag && iType != kPsProgType_Vert && iType != kPsProgType_SkinnedVert) return E_FAIL;
  const XPSShaderSource* pSource = pProgram->FindShaderSource(kPsProgLanguage_GLSL);
  const char* progSource = pSource ? pSource->m_Program.c_str() : nullptr;
  QEB_ASSERT(progSource);
  if (!progSource) return E_FAIL;
  // GLSL wants the version directive before other code, so the definitions cannot simply be put in
  // front of the source. The text is split after that line and they go in between.
  const char* v = std::strstr(progSource, "#version");
  QEB_ASSERT(v);
  if (!v) return E_FAIL;
  // The version line alone, with its newline: what comes before it (a
  // comment header) is not passed on.
  const char* pEnd = std::strchr(v, '\n');
  // For "#version 130" followed by a newline this is 12 + 1 = 13, and the body starts at offset
  // 13. Without a newline the rest of the text counts as the version line and the body is empty.
  const size_t uLine = pEnd ? static_cast<size_t>(pEnd - v) + 1 : std::strlen(v);
  // The version line is copied into a fixed buffer: a longer one is refused
  // rather than cut.
  if (uLine >= kVersionLineBuffer - 1) {
    QEB_ASSERT(uLine < kVersionLineBuffer - 1 && "the #version line does not fit its buffer");
    return E_FAIL;
  }
  // The buffer is filled with zeros and the copy is shorter than it, so the string ends properly.
  char szVersion[kVersionLineBuffer] = {};
  std::memcpy(szVersion, v, uLine);
  const char* apStrings[3] = {szVersion, m_strDefinitions.c_str(), v + uLine};
  const uint32_t uShader = pGl->CreateShader(iType == kPsProgType_Frag ? XGL_FRAGMENT_SHADER : XGL_VERTEX_SHADER);
  // Null for the lengths tells OpenGL that the three strings end in a zero character.
  pGl->ShaderSource(uShader, 3, apStrings, nullptr);
  pGl->CompileShader(uShader);
  int32_t iStatus = 0;
  pGl->GetShaderiv(uShader, XGL_COMPILE_STATUS, &iStatus);
  m_strCompileLog.clear();
  if (iStatus != 1) {
    char szLog[1024] = {};
    int32_t iLength = 0;
    pGl->GetShaderInfoLog(uShader, sizeof(szLog), &iLength, szLog);
    // The reported length is held between 0 and 1023, so a driver that gives 1500 for a longer log
    // cannot make the copy run past szLog.
    m_strCompileLog.assign(szLog, static_cast<size_t>(std::max(0, std::min<int32_t>(iLength, sizeof(szLog) - 1))));
    // A shader that did not compile is not kept as compiled.
    pGl->DeleteShader(uShader);
    return E_FAIL;
  }
  if (bTestOnly) {
    pGl->DeleteShader(uShader);
    return 0;
  }
  // Registered under the program, so that RemoveShader at the top can find it when the program is
  // compiled again.
  if (m_pApiResources) m_pApiResources->AddShader(pProgram, uShader);
  pProgram->m_ApiHandle = uShader;
  pProgram->m_Compiled = 1;
  return 0;
}

// --- Screenshots -----------------------------------------------------------------

void XOglContext::ResetScreenshotCounter() { s_uXOglContextScreenshot = 0; }

// Reads the window's pixels and writes them as a picture file, into the given storage or else the
// default file system. It needs a window; a target that is only a surface gives E_FAIL.
HRESULT XOglContext::SaveScreenshot(const char* pszName, IXStorage* pStorage) {
  if (!m_pTargetWindow) return E_FAIL;
  int32_t iWidth = 0, iHeight = 0;
  if (FAILED(m_pTargetWindow->GetSize(&iWidth, &iHeight))) return E_FAIL;
  XImageRef pImage(XImage::Create());
  if (!pImage || FAILED(m_pTargetWindow->ReadPixels(0, 0, iWidth, iHeight, pImage.get()))) return E_FAIL;
  IXStorage* pTarget = pStorage ? pStorage : QebGetDefaultFileSystem();
  if (!pTarget) return E_FAIL;
  XString strName;
  if (pszName && *pszName) {
    strName = pszName;
  } else {
    // The first "Screen%03d.bmp" that cannot be opened for reading.
    for (;; ++s_uXOglContextScreenshot) {
      // If Screen000.bmp and Screen001.bmp exist, the name is Screen002.bmp. The counter is not
      // raised after saving: the next call finds that file and moves on. Past 999 the number just
      // gets longer.
      strName.Format("Screen%03u.bmp", s_uXOglContextScreenshot);
      IXStream* pProbe = nullptr;
      if (FAILED(pTarget->OpenStream(strName.c_str(), kOpen_Read | kOpen_NoFileEvent, &pProbe)) || !pProbe) break;
      // The stream was opened only to see whether the file exists, so it is released before the
      // next name is tried.
      pProbe->Release();
    }
  }
  IXStream* pOut = nullptr;
  const HRESULT hr = pTarget->OpenStream(strName.c_str(), kOpen_Write, &pOut);
  // A call that reports success but gives no stream is turned into E_FAIL, so the caller does not
  // take it for a saved picture.
  if (FAILED(hr) || !pOut) return FAILED(hr) ? hr : E_FAIL;
  // A name ending in ".png" asks for a PNG (the pictures tests compare);
  // any other gets the bitmap.
  const size_t uLength = std::strlen(strName.c_str());
  // The length test keeps the subtraction from reaching before the start of a short name. The
  // comparison ignores case, so ".PNG" counts too.
  const bool bPng = uLength >= 4 && QebStrnicmp(strName.c_str() + uLength - 4, ".png", 4) == 0;
  const HRESULT hrWrite = bPng ? WritePNGToStream(pImage.get(), pOut) : WriteBmp(pImage.get(), pOut, false, 0);
  pOut->Release();
  return hrWrite;
}

HRESULT XOglContext::ReadTargetPixels(void* pBuffer, int32_t iWidth, int32_t iHeight) {
  if (!m_pTargetWindow) return E_FAIL;
  return m_pTargetWindow->ReadPixelsRgba(0, 0, iWidth, iHeight, pBuffer);
}

// One byte for an R8 colour image and four for others, matching the format ReadCanvasPixels asks
// for. Zero means there is no colour image to read. Callers can use it to size their buffer.
uint32_t XOglContext::CanvasPixelBytes(const XRenderCanvas* pCanvas) {
  const auto* pColour = pCanvas ? static_cast<const XTextureMap*>(pCanvas->m_pColorBuffer) : nullptr;
  if (!pColour || !pColour->m_Texture) return 0;
  return pColour->m_Texture->m_Format == XImage::kImageFormat_R8 ? 1u : 4u;
}

// Reads a rectangle of a canvas's colour image into pBuffer, which must hold iWidth * iHeight *
// CanvasPixelBytes bytes. The canvas must have been set as a target once, since SetRenderTarget
// builds its framebuffer.
HRESULT XOglContext::ReadCanvasPixels(const XRenderCanvas* pCanvas, int32_t x, int32_t y, int32_t iWidth,
                                      int32_t iHeight, void* pBuffer) {
  const uint32_t uBytes = CanvasPixelBytes(pCanvas);
  XGLWindows* pGl = XGLWindows::PeekInstance();
  if (uBytes == 0 || !pBuffer || !pGl || !pGl->GetContext() || pCanvas->m_FrameBuffer == 0) return E_FAIL;
  const XImage* pImage = static_cast<const XTextureMap*>(pCanvas->m_pColorBuffer)->m_Texture;
  // Subtracting from the image's size avoids an overflow that x + iWidth could have with large
  // values. In an image 256 wide, a rectangle of 64 may start at 192 at most.
  if (x < 0 || y < 0 || iWidth <= 0 || iHeight <= 0 || x > pImage->m_Width - iWidth ||
      y > pImage->m_Height - iHeight)
    return E_FAIL;
  const uint32_t uPrevious = pGl->GetFramebufferToRestore();
  pGl->BindFramebuffer(XGL_FRAMEBUFFER, pCanvas->m_FrameBuffer);
  // With OpenGL's default alignment of 4, an R8 row of 5 pixels would be padded to 8 bytes and
  // overrun a tightly sized buffer. The default is put back after the read.
  pGl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
  pGl->ReadPixels(x, y, iWidth, iHeight, uBytes == 1 ? XGL_RED : XGL_RGBA, XGL_UNSIGNED_BYTE, pBuffer);
  pGl->PixelStorei(XGL_PACK_ALIGNMENT, 4);
  pGl->BindFramebuffer(XGL_FRAMEBUFFER, uPrevious);
  return 0;
}

// --- Small values ------------------------------------------------------------------

void XOglContext::GetWorldSpaceDims(float* pDims) const {
  if (pDims) std::memcpy(pDims, m_aWorldSpaceDims, sizeof(m_aWorldSpaceDims));
}

void XOglContext::SetWorldSpaceDims(const float* pDims) {
  if (pDims) std::memcpy(m_aWorldSpaceDims, pDims, sizeof(m_aWorldSpaceDims));
}

XOglProfile* XOglContext::GetProfile() const { return XOglProfile::GetInstance(); }

// Gives false both when there is no profile and when the profile refuses the texture.
bool XOglContext::SetProfileTexture(XTextureMap* pTexture) {
  XOglProfile* pProfile = XOglProfile::GetInstance();
  return pProfile && pProfile->SetOverdrawTexture(pTexture);
}
