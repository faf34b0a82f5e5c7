/*
 * Makes OpenGL contexts through EGL, either off-screen or in an X11 window of their own.
 * Off-screen contexts share one process-wide surfaceless display and draw into a framebuffer
 * object; a window context owns its X connection, EGL display, window and surface. Both creators
 * fill a GlEglContext step by step and pass through MakeContext, which leaves the context current
 * for the GL calls that follow. When a step fails, the destructor releases what had been made,
 * judging by which fields are set.
 */
#include "sys/gl/SysGlEgl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

namespace sys {

namespace {

// Written out here because no GL header is included; the GL functions themselves are fetched by
// name at run time.
constexpr uint32_t kSysEglFramebuffer = 0x8D40;
constexpr uint32_t kSysEglRenderbuffer = 0x8D41;
constexpr uint32_t kSysEglColorAttachment0 = 0x8CE0;
constexpr uint32_t kSysEglDepthStencilAttachment = 0x821A;
constexpr uint32_t kSysEglRgba8 = 0x8058;
constexpr uint32_t kSysEglDepth24Stencil8 = 0x88F0;
constexpr uint32_t kSysEglComplete = 0x8CD5;
constexpr int32_t kSysEglMaxEdge = 16384;

// Finds a whole word in a space-separated list. A plain strstr would also accept a name that is
// the beginning of a longer one. A null list, which EGL returns when the query fails, counts as
// not having the name.
bool SysEglHasToken(const char* pszList, const char* pszName) {
  if (!pszList || !pszName) return false;
  const size_t uLength = std::strlen(pszName);
  for (const char* p = pszList; (p = std::strstr(p, pszName)) != nullptr; p += uLength) {
    // The first test protects the second: at the start of the list there is no p[-1] to read.
    const bool bStart = p == pszList || p[-1] == ' ';
    const bool bEnd = p[uLength] == '\0' || p[uLength] == ' ';
    if (bStart && bEnd) return true;
  }
  return false;
}

// The surfaceless display, initialised once for the process (EGL does not
// count initialisations, so it is never terminated).
EGLDisplay SysEglDisplay(std::string& strWhy) {
  static EGLDisplay s_display = EGL_NO_DISPLAY;
  static std::string s_strWhy;
  static bool s_bTried = false;
  if (!s_bTried) {
    // Set before the attempt, so a failure is remembered too: later calls return the same reason
    // without trying again.
    s_bTried = true;
    // Asking without a display gives the extensions of EGL itself, which must be known before a
    // platform display can be requested.
    const char* pszClient = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!SysEglHasToken(pszClient, "EGL_MESA_platform_surfaceless")) {
      s_strWhy = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
    } else {
      auto pfnGetPlatformDisplay =
          reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
      EGLDisplay display =
          pfnGetPlatformDisplay ? pfnGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                : EGL_NO_DISPLAY;
      EGLint iMajor = 0, iMinor = 0;
      if (display == EGL_NO_DISPLAY) {
        s_strWhy = "EGL gave no surfaceless display";
      } else if (!eglInitialize(display, &iMajor, &iMinor)) {
        s_strWhy = "EGL could not initialise the surfaceless display (error " + std::to_string(eglGetError()) + ")";
      } else {
        // Kept once initialisation has succeeded, so a display returned from here is ready for
        // use.
        s_display = display;
      }
    }
  }
  // Overwrites the caller's text on every call; after a success that leaves it empty.
  strWhy = s_strWhy;
  return s_display;
}

// While a window context is made, an X error the server reports is kept
// here instead of ending the process (Xlib's default handler exits).
int g_iSysEglXError = 0;
int SysEglKeepXError(Display*, XErrorEvent* pEvent) {
  // The first error is kept, as later ones often just follow from it.
  if (pEvent && g_iSysEglXError == 0) g_iSysEglXError = pEvent->error_code;
  return 0;
}

// Installs SysEglKeepXError for its lifetime (window contexts are made on
// one thread at a time).
class SysEglXErrorScope {
 public:
  // Xlib has one error handler for the whole process, so the previous one is remembered and put
  // back at the end of the scope, whichever return is taken.
  SysEglXErrorScope() : m_pfnOld(XSetErrorHandler(&SysEglKeepXError)) { g_iSysEglXError = 0; }
  ~SysEglXErrorScope() { XSetErrorHandler(m_pfnOld); }
  SysEglXErrorScope(const SysEglXErrorScope&) = delete;
  SysEglXErrorScope& operator=(const SysEglXErrorScope&) = delete;

 private:
  XErrorHandler m_pfnOld;
};

}  // namespace

std::vector<EglPixelFormat> ListEglPixelFormats(std::string& strWhy) {
  std::vector<EglPixelFormat> formats;
  EGLDisplay display = SysEglDisplay(strWhy);
  if (display == EGL_NO_DISPLAY) return formats;
  EGLint iCount = 0;
  // With no array EGL just reports how many configurations there are; the second call fetches
  // them.
  if (!eglGetConfigs(display, nullptr, 0, &iCount) || iCount <= 0) {
    strWhy = "EGL lists no configurations";
    return formats;
  }
  std::vector<EGLConfig> configs(static_cast<size_t>(iCount));
  if (!eglGetConfigs(display, configs.data(), iCount, &iCount)) {
    strWhy = "EGL lists no configurations";
    return formats;
  }
  // The second call writes back how many it really delivered, so unused entries are cut off.
  configs.resize(static_cast<size_t>(iCount));
  for (EGLConfig config : configs) {
    // A query that fails leaves the value at 0, which reads as "no bits" or "not supported" below.
    auto attrib = [&](EGLint iName) {
      EGLint iValue = 0;
      eglGetConfigAttrib(display, config, iName, &iValue);
      return static_cast<int32_t>(iValue);
    };
    EglPixelFormat f;
    f.iConfigId = attrib(EGL_CONFIG_ID);
    f.iRedBits = attrib(EGL_RED_SIZE);
    f.iGreenBits = attrib(EGL_GREEN_SIZE);
    f.iBlueBits = attrib(EGL_BLUE_SIZE);
    f.iAlphaBits = attrib(EGL_ALPHA_SIZE);
    f.iBufferBits = attrib(EGL_BUFFER_SIZE);
    f.iDepthBits = attrib(EGL_DEPTH_SIZE);
    f.iStencilBits = attrib(EGL_STENCIL_SIZE);
    f.bOpenGl = (attrib(EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) != 0;
    f.bWindow = (attrib(EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) != 0;
    f.bRgb = attrib(EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER;
    formats.push_back(f);
  }
  return formats;
}

// Builds an off-screen context in a fixed order: display, API, configuration, context, then the
// framebuffer object, which needs the context current. On success the new context is left current
// on the calling thread.
std::unique_ptr<GlEglContext> GlEglContext::Create(int32_t iMajor, int32_t iMinor, int32_t iWidth, int32_t iHeight,
                                                   GlEglContext* pShare, std::string& strWhy) {
  strWhy.clear();
  if (iWidth < 1 || iHeight < 1 || iWidth > kSysEglMaxEdge || iHeight > kSysEglMaxEdge) {
    strWhy = "bad target size " + std::to_string(iWidth) + " x " + std::to_string(iHeight);
    return nullptr;
  }
  EGLDisplay display = SysEglDisplay(strWhy);
  if (display == EGL_NO_DISPLAY) return nullptr;
  const char* pszExtensions = eglQueryString(display, EGL_EXTENSIONS);
  // An off-screen context has no surface at all, so MakeCurrent depends on this extension.
  if (!SysEglHasToken(pszExtensions, "EGL_KHR_surfaceless_context")) {
    strWhy = "EGL cannot make a context current without a surface (EGL_KHR_surfaceless_context)";
    return nullptr;
  }
  // The bound API is per-thread state that decides what kind of context eglCreateContext makes;
  // without this call it would be OpenGL ES.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    strWhy = "EGL has no desktop OpenGL";
    return nullptr;
  }
  EGLConfig config = nullptr;
  const EGLint aConfig[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLint iConfigs = 0;
  // A request that does not name a surface type asks for window-capable configurations by default,
  // which a surfaceless display may not have. In that case the context is made without a
  // configuration, if EGL allows it.
  if (!eglChooseConfig(display, aConfig, &config, 1, &iConfigs) || iConfigs < 1) {
    if (!SysEglHasToken(pszExtensions, "EGL_KHR_no_config_context")) {
      strWhy = "EGL has no configuration for desktop OpenGL";
      return nullptr;
    }
    config = nullptr;  // EGL_NO_CONFIG_KHR
  }
  std::unique_ptr<GlEglContext> p(new GlEglContext());
  // The address of this object identifies the group; its value is not used. A context made from B,
  // which was itself made from A, holds A's group, so all three count as sharing.
  p->m_pShareGroup = pShare ? pShare->m_pShareGroup : std::make_shared<int>(0);
  p->m_iWidth = iWidth;
  p->m_iHeight = iHeight;
  if (!p->MakeContext(display, config, pShare ? pShare->m_pContext : nullptr, iMajor, iMinor, strWhy)) return nullptr;
  if (!p->CreateTarget(strWhy)) return nullptr;
  p->ReadDescription("");
  return p;
}

// Opens an X connection, picks an EGL configuration, makes a window with the matching visual and
// puts a surface and a context on it. Each object is stored in p as soon as it exists, so that an
// early return releases it. The context gets a share group of its own.
std::unique_ptr<GlEglContext> GlEglContext::CreateInWindow(int32_t iMajor, int32_t iMinor, int32_t iWidth,
                                                           int32_t iHeight, const char* pszDisplay,
                                                           std::string& strWhy) {
  strWhy.clear();
  if (iWidth < 1 || iHeight < 1 || iWidth > kSysEglMaxEdge || iHeight > kSysEglMaxEdge) {
    strWhy = "bad window size " + std::to_string(iWidth) + " x " + std::to_string(iHeight);
    return nullptr;
  }
  const char* pszClient = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto pfnGetPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!SysEglHasToken(pszClient, "EGL_KHR_platform_x11") && !SysEglHasToken(pszClient, "EGL_EXT_platform_x11")) {
    strWhy = "EGL has no X11 platform";
    return nullptr;
  }
  if (!pfnGetPlatformDisplay) {
    strWhy = "EGL has no platform displays (eglGetPlatformDisplayEXT)";
    return nullptr;
  }
  // The surfaceless display, made once and kept for the process, holds the
  // driver loaded: each window's own EGL display then takes it as it is
  // and lets it go at its end without unloading it (and what the driver
  // keeps for the process) every time.
  std::string strNoSurfaceless;
  // A failure here does not stop the window: its reason goes into the local string and strWhy
  // stays empty.
  SysEglDisplay(strNoSurfaceless);
  // The context owns its X connection from here: the destructor closes
  // whatever was made when a later step fails.
  std::unique_ptr<GlEglContext> p(new GlEglContext());
  p->m_pShareGroup = std::make_shared<int>(0);
  p->m_iWidth = iWidth;
  p->m_iHeight = iHeight;
  // Null makes Xlib read DISPLAY itself; the error message below repeats that choice to name the
  // display that was tried.
  Display* pX = XOpenDisplay(pszDisplay && *pszDisplay ? pszDisplay : nullptr);
  if (!pX) {
    const char* pszName = pszDisplay && *pszDisplay ? pszDisplay : std::getenv("DISPLAY");
    strWhy = std::string("no X server answers on display \"") + (pszName ? pszName : "") + "\"";
    return nullptr;
  }
  // This field also marks a window context for the destructor, which leaves the EGL display alone
  // when it is null.
  p->m_pXDisplay = pX;
  // Covers the X requests from here to the return; g_iSysEglXError starts at 0 again.
  const SysEglXErrorScope errors;
  EGLDisplay display = pfnGetPlatformDisplay(EGL_PLATFORM_X11_KHR, pX, nullptr);
  EGLint iEglMajor = 0, iEglMinor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &iEglMajor, &iEglMinor)) {
    strWhy = "EGL could not initialise the X display (error " + std::to_string(eglGetError()) + ")";
    return nullptr;
  }
  // Stored before there is a context, so the destructor terminates the display even if the next
  // steps fail.
  p->m_pDisplay = display;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    strWhy = "EGL has no desktop OpenGL";
    return nullptr;
  }
  // The bit sizes are lower bounds: EGL may choose a configuration with more.
  const EGLint aConfig[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                            EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                            EGL_BLUE_SIZE,    8,              EGL_ALPHA_SIZE,      8,
                            EGL_DEPTH_SIZE,   24,             EGL_STENCIL_SIZE,    8,
                            EGL_NONE};
  EGLConfig config = nullptr;
  EGLint iConfigs = 0;
  EGLint iVisual = 0;
  if (!eglChooseConfig(display, aConfig, &config, 1, &iConfigs) || iConfigs < 1 ||
      !eglGetConfigAttrib(display, config, EGL_NATIVE_VISUAL_ID, &iVisual)) {
    strWhy = "EGL has no RGBA8 window configuration with depth and stencil for desktop OpenGL";
    return nullptr;
  }
  // The window must have the very visual that belongs to the EGL configuration, or EGL can refuse
  // to make a surface on it.
  XVisualInfo wanted{};
  wanted.visualid = static_cast<VisualID>(iVisual);
  int iVisuals = 0;
  XVisualInfo* pVisual = XGetVisualInfo(pX, VisualIDMask, &wanted, &iVisuals);
  if (!pVisual || iVisuals < 1) {
    if (pVisual) XFree(pVisual);
    strWhy = "the X server has no visual " + std::to_string(iVisual) + " for EGL's window configuration";
    return nullptr;
  }
  const Window root = RootWindow(pX, pVisual->screen);
  XSetWindowAttributes attributes{};
  // A window whose visual differs from its parent's cannot inherit colormap and border. Both are
  // given explicitly, or the server could answer with a BadMatch error.
  attributes.colormap = XCreateColormap(pX, root, pVisual->visual, AllocNone);
  attributes.border_pixel = 0;
  p->m_uColormap = attributes.colormap;
  p->m_uWindow = XCreateWindow(pX, root, 0, 0, static_cast<unsigned>(iWidth), static_cast<unsigned>(iHeight), 0,
                               pVisual->depth, InputOutput, pVisual->visual, CWColormap | CWBorderPixel, &attributes);
  XFree(pVisual);
  if (!p->m_uWindow) {
    strWhy = "the X server made no window";
    return nullptr;
  }
  XStoreName(pX, p->m_uWindow, "Qeb");
  XMapWindow(pX, p->m_uWindow);
  // XCreateWindow returns an id before the server has judged the request. Waiting here brings any
  // error to SysEglKeepXError, so the check below sees it.
  XSync(pX, False);
  if (g_iSysEglXError != 0) {
    strWhy = "the X server refused the window (error " + std::to_string(g_iSysEglXError) + ")";
    return nullptr;
  }
  EGLSurface surface =
      eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(p->m_uWindow), nullptr);
  if (surface == EGL_NO_SURFACE) {
    strWhy = "EGL made no surface on the window (error " + std::to_string(eglGetError()) + ")";
    return nullptr;
  }
  // Must be set before MakeContext, whose MakeCurrent call binds the surface found in this field.
  p->m_pSurface = surface;
  if (!p->MakeContext(display, config, nullptr, iMajor, iMinor, strWhy)) return nullptr;
  const char* pszName = DisplayString(pX);
  p->ReadDescription((std::string(" in a window on X display ") + (pszName ? pszName : "?")).c_str());
  return p;
}

// Creates the context and makes it current. The caller must have bound the OpenGL API on this
// thread. After a failed MakeCurrent the context stays in m_pContext, and the destructor destroys
// it.
bool GlEglContext::MakeContext(void* pDisplay, void* pConfig, void* pShareContext, int32_t iMajor, int32_t iMinor,
                               std::string& strWhy) {
  const EGLint aAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                iMajor,
                                EGL_CONTEXT_MINOR_VERSION,
                                iMinor,
                                EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                EGL_NONE};
  EGLContext share = pShareContext ? static_cast<EGLContext>(pShareContext) : EGL_NO_CONTEXT;
  EGLContext context =
      eglCreateContext(static_cast<EGLDisplay>(pDisplay), static_cast<EGLConfig>(pConfig), share, aAttributes);
  if (context == EGL_NO_CONTEXT) {
    strWhy = "EGL could not make an OpenGL " + std::to_string(iMajor) + "." + std::to_string(iMinor) +
             " compatibility context (error " + std::to_string(eglGetError()) + ")";
    return false;
  }
  // Both fields are set before MakeCurrent, which reads them.
  m_pDisplay = pDisplay;
  m_pContext = context;
  if (!MakeCurrent()) {
    strWhy = "EGL could not make the new context current (error " + std::to_string(eglGetError()) + ")";
    return false;
  }
  return true;
}

// Needs the context current, as glGetString answers for the current one. Strings the driver does
// not give appear as "?": version "4.6" without a renderer becomes "OpenGL 4.6 on ?", followed by
// pszWhere.
void GlEglContext::ReadDescription(const char* pszWhere) {
  using GetStringFn = const uint8_t* (*)(uint32_t);
  if (auto pfnGetString = reinterpret_cast<GetStringFn>(GetProcAddress("glGetString"))) {
    const char* pszVersion = reinterpret_cast<const char*>(pfnGetString(0x1F02));
    const char* pszRenderer = reinterpret_cast<const char*>(pfnGetString(0x1F01));
    m_strDescription = std::string("OpenGL ") + (pszVersion ? pszVersion : "?") + " on " +
                       (pszRenderer ? pszRenderer : "?") + (pszWhere ? pszWhere : "");
  }
}

// Builds the off-screen screen: one colour and one depth-stencil renderbuffer attached to a
// framebuffer object. It runs with the new context current, and the object names go straight into
// fields, so the destructor can delete them after a failure.
bool GlEglContext::CreateTarget(std::string& strWhy) {
  using GenFn = void (*)(int32_t, uint32_t*);
  using BindFn = void (*)(uint32_t, uint32_t);
  using StorageFn = void (*)(uint32_t, uint32_t, int32_t, int32_t);
  using AttachFn = void (*)(uint32_t, uint32_t, uint32_t, uint32_t);
  using StatusFn = uint32_t (*)(uint32_t);
  auto pfnGenFramebuffers = reinterpret_cast<GenFn>(GetProcAddress("glGenFramebuffers"));
  auto pfnBindFramebuffer = reinterpret_cast<BindFn>(GetProcAddress("glBindFramebuffer"));
  auto pfnGenRenderbuffers = reinterpret_cast<GenFn>(GetProcAddress("glGenRenderbuffers"));
  auto pfnBindRenderbuffer = reinterpret_cast<BindFn>(GetProcAddress("glBindRenderbuffer"));
  auto pfnStorage = reinterpret_cast<StorageFn>(GetProcAddress("glRenderbufferStorage"));
  auto pfnAttach = reinterpret_cast<AttachFn>(GetProcAddress("glFramebufferRenderbuffer"));
  auto pfnStatus = reinterpret_cast<StatusFn>(GetProcAddress("glCheckFramebufferStatus"));
  // Checked as a whole before the first object is made, so a driver that lacks one function leaves
  // nothing behind.
  if (!pfnGenFramebuffers || !pfnBindFramebuffer || !pfnGenRenderbuffers || !pfnBindRenderbuffer || !pfnStorage ||
      !pfnAttach || !pfnStatus) {
    strWhy = "the driver has no framebuffer objects";
    return false;
  }
  // Entry 0 holds colour and entry 1 holds depth and stencil together. Both get the same size,
  // m_iWidth x m_iHeight.
  pfnGenRenderbuffers(2, m_aRenderbuffers);
  pfnBindRenderbuffer(kSysEglRenderbuffer, m_aRenderbuffers[0]);
  pfnStorage(kSysEglRenderbuffer, kSysEglRgba8, m_iWidth, m_iHeight);
  pfnBindRenderbuffer(kSysEglRenderbuffer, m_aRenderbuffers[1]);
  pfnStorage(kSysEglRenderbuffer, kSysEglDepth24Stencil8, m_iWidth, m_iHeight);
  pfnBindRenderbuffer(kSysEglRenderbuffer, 0);
  pfnGenFramebuffers(1, &m_uFramebuffer);
  pfnBindFramebuffer(kSysEglFramebuffer, m_uFramebuffer);
  pfnAttach(kSysEglFramebuffer, kSysEglColorAttachment0, kSysEglRenderbuffer, m_aRenderbuffers[0]);
  pfnAttach(kSysEglFramebuffer, kSysEglDepthStencilAttachment, kSysEglRenderbuffer, m_aRenderbuffers[1]);
  // Completeness can be judged only now that both attachments are in place.
  if (pfnStatus(kSysEglFramebuffer) != kSysEglComplete) {
    strWhy = "the off-screen target is incomplete";
    return false;
  }
  // The target stays bound: it is this context's screen.
  return true;
}

// Takes things down in reverse order: GL objects, context, surface, EGL display, window, colormap
// and, last, the X connection the others depend on. Each is released if it was made, so this also
// serves a creation that stopped halfway.
GlEglContext::~GlEglContext() {
  EGLDisplay display = static_cast<EGLDisplay>(m_pDisplay);
  if (m_pContext) {
    // GL objects can be deleted only while their context is current. Window contexts have no
    // framebuffer object and skip this.
    if (m_uFramebuffer && MakeCurrent()) {
      using DeleteFn = void (*)(int32_t, const uint32_t*);
      if (auto pfn = reinterpret_cast<DeleteFn>(GetProcAddress("glDeleteFramebuffers"))) pfn(1, &m_uFramebuffer);
      if (auto pfn = reinterpret_cast<DeleteFn>(GetProcAddress("glDeleteRenderbuffers"))) pfn(2, m_aRenderbuffers);
    }
    // Released first, because EGL puts off destroying a context that is still current; this also
    // clears the thread's record of it.
    DoneCurrent();
    eglDestroyContext(display, static_cast<EGLContext>(m_pContext));
  }
  // Off-screen contexts end here: their EGL display belongs to the whole process and must outlive
  // them.
  if (!m_pXDisplay) return;
  // A window context's EGL display is its own X connection's: it goes with it.
  if (m_pSurface) eglDestroySurface(display, static_cast<EGLSurface>(m_pSurface));
  // The display is still unset if creation failed before or during its initialisation.
  if (display != EGL_NO_DISPLAY) eglTerminate(display);
  Display* pX = static_cast<Display*>(m_pXDisplay);
  if (m_uWindow) XDestroyWindow(pX, m_uWindow);
  if (m_uColormap) XFreeColormap(pX, m_uColormap);
  XCloseDisplay(pX);
}

// Binds the window's surface for drawing and reading, or no surface off-screen. The thread's
// record changes after EGL agrees, so a refusal leaves the previous context recorded.
bool GlEglContext::MakeCurrent() {
  EGLSurface surface = m_pSurface ? static_cast<EGLSurface>(m_pSurface) : EGL_NO_SURFACE;
  if (!eglMakeCurrent(static_cast<EGLDisplay>(m_pDisplay), surface, surface, static_cast<EGLContext>(m_pContext)))
    return false;
  NoteCurrent(this);
  return true;
}

void GlEglContext::SwapBuffers() {
  // Off-screen there is no surface, so nothing happens.
  if (m_pSurface) eglSwapBuffers(static_cast<EGLDisplay>(m_pDisplay), static_cast<EGLSurface>(m_pSurface));
}

bool GlEglContext::DoneCurrent() {
  // EGL's state and this layer's record are tested separately, as they can differ when other code
  // calls EGL directly. Another context that is current on this thread is left alone.
  if (eglGetCurrentContext() == static_cast<EGLContext>(m_pContext))
    eglMakeCurrent(static_cast<EGLDisplay>(m_pDisplay), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (IsCurrent()) NoteCurrent(nullptr);
  return true;
}

void* GlEglContext::GetProcAddress(const char* pszName) {
  // EGL may return an address even for a function the driver does not support, so a non-null
  // result alone does not prove support.
  return pszName ? reinterpret_cast<void*>(eglGetProcAddress(pszName)) : nullptr;
}

bool GlEglContext::SharesWith(const GlContext* pOther) const {
  // The cast gives null for a null pointer and for other kinds of context, and both count as not
  // sharing. A context shares with itself.
  auto* p = dynamic_cast<const GlEglContext*>(pOther);
  return p && p->m_pShareGroup == m_pShareGroup;
}

}  // namespace sys
