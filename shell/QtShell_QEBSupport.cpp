#include "shell/QtShell_QEBSupport.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/worldsystem/WSRM_File.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_CreationCallbacks.h"
#include "game/app/GameApp.h"
#include "game/registry/QebRegisterAllModules.h"
#include "game/render/AntiAliasing.h"
#include "game/render/CustomDraw.h"
#include "game/render/FadeMan.h"
#include "game/render/NinjaRopeGraphicsMan.h"
#include "game/render/PostProcessor.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xapp/IXApplication.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebErrorCallback.h"
#include "qeb/xbase/QebInitialise.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XResourceCreationRegistry.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xwad/XWadSystem.h"
#include "qeb/xwad/XWadTexAtlas.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtShell_UI.h"
#include "shell/QtSystem_Window.h"

namespace {

// The file a world texture is read from: its name below the resources'
// root, or, for a texture whose name starts at the root's slash
// ("/themes/..."), which is no path of the storage by that name, its
// file's own storage path.
std::string WorldTextureFile(const WSRM_Resource& texture) {
  const std::string strName = texture.GetRelativePath().c_str();
  if (strName.empty() || strName[0] != '/') return strName;
  return WSRM_System::StoragePathOf(texture.GetFilePath().c_str());
}

const char* const kCallbackNames[] = {
    "CreateRootNode",
    "CreateWSLayerBG",
    "CreateWSLayerMID",
    "CreateWSLayerFG",
    "CreateDamageGeometry",
    "CreateGirderGeometry",
    "CreateWSWaterGeometryBack",
    "CreateWSWaterGeometryFront",
    "CreateCollisionGeometry",
    "CreatePostProcessGeometry",
    "CreatePPBlurHGeometry",
    "CreatePPBlurVGeometry",
    "CreatePPSepiaGeometry",
    "NinjaRopeCreate",
    "CreateBloomCombineGeometry",
    "CreateBloomLumGeometry",
    "CreateBloomBlurV",
    "CreateBloomBlurH",
    "CreateFadeGeometry",
    "CreateAntiAliasGeometry",
    "CustomDrawCreate",
    "CustomDrawInstance",
    "CreateParticleDesc",
    "CreateParticleInst",
    "CreateWSSkyboxMesh",
};

// The value of the first argument that starts with the prefix, or null.
const char* FindOption(const XCmdLine& cmdLine, const char* pszPrefix) {
  const size_t uLength = std::strlen(pszPrefix);
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const char* pszArg = cmdLine.GetArg(i).c_str();
    if (std::strncmp(pszArg, pszPrefix, uLength) == 0) return pszArg + uLength;
  }
  return nullptr;
}

bool HasArg(const XCmdLine& cmdLine, const char* pszArg) {
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i)
    if (cmdLine.GetArg(i) == pszArg) return true;
  return false;
}

}  // namespace

QtShell_QEBSupport::~QtShell_QEBSupport() { m_pRenderManager.Release(); }

const char* const* QtShell_QEBSupport::GetCallbackNames(uint32_t& uCount) {
  uCount = static_cast<uint32_t>(std::size(kCallbackNames));
  return kCallbackNames;
}

bool QtShell_QEBSupport::PreInitialise() {
  if (m_bPreInitialised) return true;
  QebRegisterAllModules();
  const HRESULT hr = QebInitialise();
  m_bEngineStarted = QebIsInitialised();
  if (hr != 0) {
    // A unit that did not start leaves the engine half started: nothing
    // built on it can be trusted, so the start-up stops here.
    QtShell_Logging::GetInstance()->Log50("QtShell_QebSupport", "The engine did not start (result 0x%08X)",
                                          static_cast<uint32_t>(hr));
    StopEngine();
    return false;
  }
  m_bPreInitialised = true;
  return true;
}

void QtShell_QEBSupport::StopEngine() {
  if (!m_bEngineStarted) return;
  m_pRenderManager.Release();
  QebShutdown();
  m_bEngineStarted = false;
  m_bPreInitialised = false;
}

XDisplaySettings QtShell_QEBSupport::ComputeDisplaySettings(const XCmdLine& cmdLine, bool bHasGameWindow,
                                                            int32_t iWindowWidth, int32_t iWindowHeight,
                                                            bool bHasSavedState, bool bSavedFullScreen,
                                                            int32_t iScreenWidth, int32_t iScreenHeight) {
  XDisplaySettings settings;
  if (bHasGameWindow) {
    settings.iWidth = std::max(iWindowWidth, 1);
    settings.iHeight = std::max(iWindowHeight, 1);
    settings.bFullscreen = 1;
    if (bHasSavedState) settings.bFullscreen = bSavedFullScreen ? 1 : 0;
  } else {
    settings.iWidth = 800;
    settings.iHeight = 600;
    settings.bFullscreen = 1;
  }
  settings.uRefreshA = 60;
  settings.uRefreshB = 60;
  settings.uPixelValueA = 24;
  settings.uPixelValueB = 32;
  settings.uVerticalSync = 1;
  int32_t iValue = 0;
  if (QtShell::ParsePixelSize(FindOption(cmdLine, "/W:"), iValue)) settings.iWidth = iValue;
  if (QtShell::ParsePixelSize(FindOption(cmdLine, "/H:"), iValue)) settings.iHeight = iValue;
  if (HasArg(cmdLine, "/FS"))
    settings.bFullscreen = 1;
  else if (HasArg(cmdLine, "/WIN"))
    settings.bFullscreen = 0;
  if (bHasGameWindow && settings.bFullscreen && iScreenWidth > 0 && iScreenHeight > 0) {
    settings.iWidth = iScreenWidth;
    settings.iHeight = iScreenHeight;
  }
  return settings;
}

XDisplaySettings QtShell_QEBSupport::StartDisplaySettings(const XCmdLine& cmdLine, bool bWithScreen) {
  QtShell_App* pShell = QtShell_App::GetInstance();
  QMainWindow* pGameWindow = pShell ? pShell->GetGameWindow() : nullptr;
  bool bHasSavedState = false;
  bool bSavedFullScreen = false;
  // A window set apart from the stored geometry (a run without a display)
  // has no saved state either.
  const auto* pWindow = dynamic_cast<const QtSystem_Window*>(pGameWindow);
  if (pGameWindow && (pWindow == nullptr || pWindow->RemembersGeometry())) {
    QSettings settings;
    bHasSavedState = settings.contains(pGameWindow->objectName() + QStringLiteral("/windowState"));
    bSavedFullScreen = pGameWindow->isFullScreen();
  }
  // A window remembered from an earlier run (any size it was given) says
  // nothing of the size of a full-screen view: that is the screen's. A run
  // without a display has no screen to fill: its view keeps the window's
  // size, or the one "/W:" and "/H:" give.
  const QScreen* pScreen = QGuiApplication::primaryScreen();
  const bool bScreen = bWithScreen && pScreen != nullptr && !(pShell != nullptr && pShell->IsHeadless());
  const QSize screen = bScreen ? pScreen->geometry().size() : QSize();
  return ComputeDisplaySettings(cmdLine, pGameWindow != nullptr, pGameWindow ? pGameWindow->width() : 0,
                                pGameWindow ? pGameWindow->height() : 0, bHasSavedState, bSavedFullScreen,
                                screen.width(), screen.height());
}

bool QtShell_QEBSupport::Initialise(XCmdLine& cmdLine) {
  if (m_bEngineRunning) return true;
  QtShell_App* pShell = QtShell_App::GetInstance();

  // 1. The render manager, on the main window.
  m_pRenderManager = nullptr;
  if (IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XOpenGLRenderManager))
    m_pRenderManager = static_cast<XOpenGLRenderManager*>(static_cast<IXRenderManager*>(pObject));
  QEB_ASSERT(m_pRenderManager != NULL);
  if (!m_pRenderManager) {
    QtShell_Logging::GetInstance()->Log50("QtShell_QebSupport", "No render manager");
    return false;
  }
  QMainWindow* pMainWindow = pShell ? pShell->GetMainWindow() : nullptr;
  QEB_ASSERT(pMainWindow != NULL);
  if (pMainWindow) m_pRenderManager->SetExternalWindow(static_cast<uint32_t>(pMainWindow->winId()));

  // 2-3. The display mode.
  const XDisplaySettings display = StartDisplaySettings(cmdLine, true);
  // The size a full-screen start comes back to when it is toggled to a
  // window: the same choice without the screen.
  const XDisplaySettings windowed = StartDisplaySettings(cmdLine, false);
  m_DisplayToggle.SetWindowedSize(windowed.iWidth, windowed.iHeight);
  // 4. Requested, then applied; the display is made from them when the
  //    game application initialises the render manager.
  m_pRenderManager->SetDisplayMode(&display);
  m_pRenderManager->ApplyDisplayMode(&display);

  // 5. Storage.
  if (!__SetupStorage()) {
    WSRM_InternalWarn("QtShell_QebSupport::Initialise --> Problem setting up the storage");
    QtShell_Logging::GetInstance()->Log50(
        "QtShell_QebSupport", "QtShell_QebSupport::Initialise --> Problem setting up the storage");
    return false;
  }

  // 6. The graphical resource manager's name table: callbacks can only be
  //    registered under the names it holds.
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  QEB_ASSERT(pGrm && "QebGetGrm()");
  if (pGrm) {
    HRESULT hRes = pGrm->LoadBundleStrings(kBundleStrings);
    QEB_ASSERT(hRes >= 0 && "XSUCCEEDED(hRes)");
    if (FAILED(hRes))
      QtShell_Logging::GetInstance()->Log30("QtShell_QebSupport", "The name table %s did not load (0x%08X)",
                                            kBundleStrings, static_cast<uint32_t>(hRes));
    else
      QtShell_Logging::GetInstance()->Log30("QtShell_QebSupport",
                                            "The name table %s loaded: %u callback names", kBundleStrings,
                                            pGrm->GetCallbackCount());

    // 7. The named creation callbacks, in their order. The world system
    //    builds its landscape layers', water's and girders' instances and
    //    the sky box mesh, the post-processor its full-screen shapes, the
    //    fade manager its fade, the particle service its emitters'
    //    instances and the rope manager its ropes' roots; the
    //    other builders are later subsystems: each reports that it cannot
    //    build yet.
    uint32_t uRegistered = 0;
    for (const char* pszName : kCallbackNames) {
      XResourceCallback pfnCallback = WS_CreationCallbacks::Find(pszName);
      if (!pfnCallback) pfnCallback = PostProcessor::FindGeometryCallback(pszName);
      if (!pfnCallback && std::strcmp(pszName, "CreateFadeGeometry") == 0)
        pfnCallback = &FadeMan::CreateFadeGeometry;
      if (!pfnCallback && std::strcmp(pszName, "CreateAntiAliasGeometry") == 0)
        pfnCallback = &AntiAliasing::CreateAntiAliasGeometry;
      if (!pfnCallback && std::strcmp(pszName, "CustomDrawCreate") == 0)
        pfnCallback = &CustomDraw::CustomDrawCreate;
      if (!pfnCallback && std::strcmp(pszName, "CustomDrawInstance") == 0)
        pfnCallback = &CustomDraw::CustomDrawInstance;
      if (!pfnCallback && std::strcmp(pszName, "NinjaRopeCreate") == 0)
        pfnCallback = &NinjaRopeGraphicsMan::CreateRopeMesh;
      if (!pfnCallback && std::strcmp(pszName, "CreateParticleDesc") == 0)
        pfnCallback = &ParticleService::CreateParticleDesc;
      if (!pfnCallback && std::strcmp(pszName, "CreateParticleInst") == 0)
        pfnCallback = &ParticleService::CreateParticleInst;
      if (!pfnCallback) pfnCallback = &XResourceCreationRegistry::NotBuiltCallback;
      if (SUCCEEDED(pGrm->RegisterCallback(pszName, pfnCallback))) ++uRegistered;
    }
    if (uRegistered != std::size(kCallbackNames))
      QtShell_Logging::GetInstance()->Log30(
          "QtShell_QebSupport", "%u of %u creation callbacks registered (the name table lacks the others)",
          uRegistered, static_cast<uint32_t>(std::size(kCallbackNames)));

    // 8. The start-up bundles, then 9. the shader program library. A file
    //    that does not load is reported and the start-up goes on.
    for (const char* pszBundle : {kWorldSystemBundle, kInGameBundle}) {
      hRes = pGrm->LoadBundleFile(pszBundle);
      QEB_ASSERT(hRes >= 0 && "XSUCCEEDED(hRes)");
      if (FAILED(hRes))
        QtShell_Logging::GetInstance()->Log30("QtShell_QebSupport",
                                              "The bundle %s did not load (0x%08X); its file: %s", pszBundle,
                                              static_cast<uint32_t>(hRes), QebHostPathOf(pszBundle).c_str());
      else
        QtShell_Logging::GetInstance()->Log30("QtShell_QebSupport", "The bundle %s loaded: %u resources",
                                              pszBundle, pGrm->GetBundleResourceCount(pszBundle));
    }
    hRes = pGrm->LoadShaderLibrary(kShaderLibrary);
    if (FAILED(hRes))
      QtShell_Logging::GetInstance()->Log30(
          "QtShell_QebSupport", "The shader program library %s did not load (0x%08X); its file: %s",
          kShaderLibrary, static_cast<uint32_t>(hRes), QebHostPathOf(kShaderLibrary).c_str());
    else
      QtShell_Logging::GetInstance()->Log30("QtShell_QebSupport",
                                            "The shader program library %s loaded: %u programs",
                                            kShaderLibrary, pGrm->GetShaderProgramCount());
  }

  m_bEngineRunning = true;
  return true;
}

bool QtShell_QEBSupport::__SetupStorage() {
  // 1. The shell reads WAD archives only when its WAD flag is set.
  const QtShell_CmdLine* pCmdLine = QtShell_CmdLine::GetInstance();
  if (pCmdLine && pCmdLine->GetUseWadSystem()) {
    XWadSystem* pWadSystem = nullptr;
    if (IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XWadSystem))
      pWadSystem = static_cast<XWadSystem*>(static_cast<IXWadSystem*>(pObject));
    QEB_ASSERT(pWadSystem != NULL);
    if (pWadSystem) pWadSystem->SetActive(true);
  }
  // 2-4. The search path over the default storage.
  IXStorage* pDefault = QebGetDefaultFileSystem();
  QEB_ASSERT(pDefault && "Storage");
  if (!pDefault) return false;
  // Already a search path (a second start-up in one process): keep it.
  void* pOut = nullptr;
  if (SUCCEEDED(pDefault->QueryInterface(IID_IXMultiStorage, &pOut))) {
    static_cast<IXUnknown*>(pOut)->Release();
  } else {
    QebPtr<XMultiStorage> pSearch;
    pSearch.Attach(XMultiStorage::Create());
    if (!pSearch) {
      const char* const pszError = "QtShell_QebSupport::__SetupStorage --> Problem Initialising QEB Storage";
      QebErrorCallback(1, pszError);
      QtShell_Logging::GetInstance()->Log50("QtShell_QebSupport", "%s", pszError);
      return false;
    }
    pSearch->AddRef();
    pSearch->AddStorage(pDefault);
    pSearch->SetWriteStorage(pDefault);
    QebSetDefaultFileSystem(pSearch.Get());
  }
  IXStorage* pStorage = QebGetDefaultFileSystem();
  // The program's data root replaces the working folder of the original.
  const std::string strRoot = QtShell::GetDataRoot();
  GameApp::SetRootPath(strRoot.c_str());
  // The start-up files are packed in the data archive of a final build's
  // folder: "WSBundles" is served by it there, and a start-up file it lacks
  // is read from the loose bundles folder, where every build without an
  // archive has them all.
  const std::string strBundles = strRoot + "/DataPC/Bundles";
  QebPtr<IXStorage> pArchive;
  std::error_code error;
  if (std::filesystem::is_regular_file(strRoot + "/" + kDataArchive, error)) {
    // A host path: opened by the search path's own storages, past its aliases.
    QebPtr<IXStream> pFile;
    HRESULT hr =
        pStorage->OpenStreamDirect((strRoot + "/" + kDataArchive).c_str(), kOpen_Read, pFile.GetAddressOf());
    if (SUCCEEDED(hr)) hr = GameApp::OpenZipArchive(pFile.Get(), pArchive.GetAddressOf());
    if (FAILED(hr) || !pArchive)
      QtShell_Logging::GetInstance()->Log30(
          "QtShell_QebSupport",
          "The data archive %s/%s could not be opened (0x%08X): the start-up "
          "files are read from %s",
          strRoot.c_str(), kDataArchive, static_cast<uint32_t>(hr), strBundles.c_str());
  }
  void* pSearch = nullptr;
  if (pArchive && SUCCEEDED(pStorage->QueryInterface(IID_IXMultiStorage, &pSearch))) {
    static_cast<IXMultiStorage*>(pSearch)->AddArchiveAlias("WSBundles", "DataPC/Bundles", strBundles.c_str(),
                                                           pArchive.Get());
    static_cast<IXUnknown*>(pSearch)->Release();
  } else {
    pStorage->AddAlias("WSBundles", strBundles.c_str(), nullptr);
  }
  pStorage->AddAlias("WSscripts", (strRoot + "/CommonData/Scripts").c_str(), nullptr);
  return true;
}

bool QtShell_QEBSupport::Shutdown() {
  if (m_bEngineRunning) {
    // The resource lock is held for the release; it is re-entrant, so a
    // lock already held by this thread (the editor's shutdown) cannot
    // deadlock it, and it is balanced again at the end.
    XResourceManager* pResources = XResourceManager::c_pTheInstance;
    if (pResources) pResources->UnlockGraphicalResources();
    if (XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance) {
      pGrm->ReleaseResources();
      pGrm->UnloadBundleByName(kWorldSystemBundle);
    }
    if (pResources) pResources->LockGraphicalResources();
    m_bEngineRunning = false;
    m_bPreInitialised = false;
  }
  return true;
}

bool QtShell_QEBSupport::IsQuitRequested() const {
  IXApplication* pApp = QebGetApplication();
  if (!pApp) return false;
  return pApp->IsQuitRequested();
}

// -- World texture hooks ------------------------------------------------------------

void* QtShell_QEBSupport::PrepareWorldTexture(WSRM_Resource* pResource) {
  auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource);
  if (!pTexture) return nullptr;
  // A picture cut from an archive's atlas draws with the atlas texture: one
  // atlas user per prepared texture.
  if (pTexture->IsInAtlas()) {
    XWadTexAtlas* pAtlas = WSRM_Resource::AtlasOf(pTexture->GetWadNode());
    if (!pAtlas || !pAtlas->Upload()) return nullptr;
    pTexture->SetTextureHandle(*pAtlas->GetTextureEntry());
    return pTexture;
  }
  QtShell_UI::TextureInfo info;
  const std::string strPath = WorldTextureFile(*pTexture);
  XImageRef pImage = QtShell_UI::LoadTexture(strPath.c_str(), info);
  if (!pImage) {
    QebDebugPrintf(0, "WS_TEXTURE_GL_PREPARE --> Unknown Texture Format [%s]!!...\n", strPath.c_str());
    return nullptr;
  }
  pTexture->SetAtlasRef(info.pAtlasEntry);
  pTexture->SetTextureHandle(info.uTextureName);
  pTexture->SetSize(static_cast<uint32_t>(info.fWidth), static_cast<uint32_t>(info.fHeight));
  if (info.uTextureName != 0) {
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext()) {
      QOpenGLFunctions* gl = pContext->functions();
      gl->glBindTexture(GL_TEXTURE_2D, info.uTextureName);
      const GLint iFilter = pTexture->IsPointSample() ? GL_NEAREST : GL_LINEAR;
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, iFilter);
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, iFilter);
    }
  }
  // The decoded image goes; its OpenGL texture stays with the resource.
  pImage->m_uTextureName = 0;
  return pTexture;
}

bool QtShell_QEBSupport::ReleaseWorldTexture(WSRM_Resource* pResource) {
  auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource);
  if (!pTexture) return false;
  // Atlas pages belong to the WAD system, which this build does not have.
  if (pTexture->GetAtlasRef()) return false;
  // The atlas texture is shared: the texture only lets its atlas go.
  if (pTexture->IsInAtlas()) {
    XWadTexAtlas* pAtlas = WSRM_Resource::AtlasOf(pTexture->GetWadNode());
    pTexture->SetTextureHandle(0);
    return pAtlas && pAtlas->RemoveReference();
  }
  const uint32_t uName = pTexture->GetTextureHandle();
  if (uName == 0) return false;
  QOpenGLContext* pContext = QOpenGLContext::currentContext();
  if (!pContext) return false;  // the texture lives in a context that is not current
  const GLuint glName = uName;
  pContext->functions()->glDeleteTextures(1, &glName);
  pTexture->SetTextureHandle(0);
  return true;
}

bool QtShell_QEBSupport::ReadWorldTexturePicture(const WSRM_Texture& texture,
                                                 WS_BakeTarget::Picture& rPicture) {
  XImageRef pImage = QtShell_UI::DecodeFile(WorldTextureFile(texture).c_str());
  if (!pImage || pImage->m_Width == 0 || pImage->m_Height == 0) return false;
  const bool bAlpha = pImage->m_Format == XImage::kImageFormat_A8R8G8B8;
  if (!bAlpha && pImage->m_Format != XImage::kImageFormat_R8G8B8) return false;
  const size_t uTexels = static_cast<size_t>(pImage->m_Width) * pImage->m_Height;
  const size_t uStride = bAlpha ? 4 : 3;
  if (pImage->GetDataSize() < uTexels * uStride) return false;
  rPicture.uWidth = pImage->m_Width;
  rPicture.uHeight = pImage->m_Height;
  rPicture.pixels.assign(uTexels * 4, 255);
  const uint8_t* pIn = pImage->GetData();
  for (size_t i = 0; i < uTexels; ++i)
    for (size_t k = 0; k < uStride; ++k) rPicture.pixels[i * 4 + k] = pIn[i * uStride + k];
  return true;
}

WSRM_Resource* QtShell_QEBSupport::LoadWorldTextureCollision(WSRM_Resource* pResource) {
  if (!pResource) return nullptr;
  const std::string strName = WorldTextureFile(*pResource);
  {
    XFile file;
    if (FAILED(file.Open(strName.c_str(), kOpen_Read))) {
      QebDebugPrintf(0, "WS_TEXTURE_GL_PREPARE --> NO COLLISION DATA! Texture Format [%s]!!...\n",
                     strName.c_str());
      return nullptr;
    }
  }
  auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource);
  // A collision file beside the picture ("collision/<name>.tco") gives the
  // rectangles as they were made for it; otherwise they come from the
  // picture's alpha.
  if (pTexture) {
    const WSRM_String collision = WSRM_Texture::CollisionFileNameOf(WSRM_String(strName.c_str()));
    if (WSRM_File::FileExists(collision.c_str())) {
      uint32_t uSize = 0;
      std::unique_ptr<uint8_t[]> pData(WSRM_File::LoadThroughStorage(collision.c_str(), uSize));
      if (pData && pTexture->ReadCollisionMasks(pData.get(), uSize)) return pResource;
    }
  }
  if (pTexture && (strName.find(".tga") != std::string::npos || strName.find(".png") != std::string::npos)) {
    XImageRef pImage = QtShell_UI::DecodeFile(strName.c_str());
    if (pImage && pImage->GetDataSize() != 0) {
      const int32_t iBytesPerPixel = QtShell_UI::ImageFormatBits(pImage->m_Format) / 8;
      pTexture->BuildCollisionMask(pImage->GetData(), pImage->m_Width, pImage->m_Height, 1,
                                   static_cast<uint32_t>(iBytesPerPixel));
    }
  }
  return pResource;
}
