#include "shell/QtShell_UI.h"

#include <lodepng.h>
#include <sys/mman.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_KeyReader.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "common/ui/cVUZ_String.h"
#include "game/app/GameApp.h"
#include "game/app/GameFlow.h"
#include "game/app/GameUiKeyReader.h"
#include "game/app/GuiTextLib.h"
#include "game/app/LoadingHooks.h"
#include "game/app/PCControlTextHelper.h"
#include "game/audio/SoundMan.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/uicallbacks/UICB_MasterRegister.h"
#include "game/uicallbacks/UICB_Scene_WaitForGameToQuit.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebScratchBuffer.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTgaLoader.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xwad/XWadArchive.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadStream.h"
#include "qeb/xwad/XWadSystem.h"
#include "qeb/xwad/XWadTexAtlas.h"
#include "shell/QtShell_Logging.h"
#include "sys/base/SysFile.h"

namespace {

// The game's channels are known once the game set its input up, after the
// UI start-up: the UI's actions are bound at the first value fed.
bool g_bUIChannelsBound = false;

void FeedUIChannel(int32_t iGuiUser, uint32_t uChannel, float fValue) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D || iGuiUser < 0) return;
  cVI2_InputSystem& input = p2D->GetInputSystem();
  if (!g_bUIChannelsBound) {
    const int32_t iBound = input.BindChannels(&InputSystem::FindChannel);
    g_bUIChannelsBound = iBound > 0;
    uint32_t uActions = 0;
    cVI2_InputSystem::GetChannelBindings(uActions);
    QtShell_Logging::GetInstance()->Log20("QtShell_UI",
                                          "UI input: %d of %u actions bound to the game's channels",
                                          static_cast<int>(iBound), uActions);
  }
  input.FeedChannel(static_cast<uint32_t>(iGuiUser), uChannel, fValue);
}

const char* const kUIPasses[QtShell_UI::kNumUIPasses] = {
    "UIPass:PPL_NEWGUI_1",         "UIPass:PPL_NEWGUI_1_OVERLAY", "UIPass:PPL_NEWGUI_2",
    "UIPass:PPL_NEWGUI_2_OVERLAY", "UIPass:PPL_NEWGUI_3",         "UIPass:PPL_NEWGUI_3_OVERLAY",
    "UIPass:PPL_NEWGUI_4",         "UIPass:PPL_NEWGUI_4_OVERLAY", "UIPass:PPL_NEWGUI_5",
    "UIPass:PPL_NEWGUI_5_OVERLAY", "UIPass:PPL_NEWGUI_6",         "UIPass:PPL_NEWGUI_6_OVERLAY",
    "UIPass:PPL_NEWGUI_7",         "UIPass:PPL_NEWGUI_7_OVERLAY",
};

// Installed with the program's dependencies (fonts-dejavu-core).
constexpr const char* kFallbackFontFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const QtShell_UI::FontRow kFonts[QtShell_UI::kNumFonts] = {
    {"Arial", 20, 1000},
    {"Blitzkrieg NF", 16, 1001},
    {"Blitzkrieg NF", 22, 1002},
    {"Blitzkrieg NF", 24, 1003},
    {"Blitzkrieg NF", 30, 1004},
    {"Blitzkrieg NF", 36, 1005},
    {"Blitzkrieg NF", 50, 1006},
    {"Blitzkrieg NF", 64, 1007},
    {"PQX-SerifBold", 24, 1020},
    {"PQX-SerifBold", 20, 1021},
    {"PQX-SerifBold", 60, 1022},
    {"PQX-SerifBold", 18, 1023},
    {"DuvuzizaZaravu-Virovud", 18, 1030},
    {"DuvuzizaZaravu-Virovud", 24, 1031},
    {"DuvuzizaZaravu-Virovud", 16, 1032},
    {"DuvuzizaZaravu-Virovud", 30, 1033},
    {"Arial", 16, 1034},
};

void UILogLine(const char* pszLine) { QtShell_Logging::GetInstance()->Log30("QtShell_UI", "%s", pszLine); }
void UIDebugLine(const char* pszLine) { QtShell_Logging::GetInstance()->Log10("QtShell_UI", "%s", pszLine); }

// A menu's screen view, reported to the game's analytics for the current
// user (nothing before the application exists).
void ReportUIScreen(const char* pszScreen) {
  if (GameApp* pApp = GameApp::GetInstance()) pApp->SendAnalyticsScreen(pszScreen);
}

// Front-end data is optional in this build's data set: probing for it must
// not count as a missing file.
class QuietFileFailures {
 public:
  QuietFileFailures() { QebQuietFileFailures(true); }
  ~QuietFileFailures() { QebQuietFileFailures(false); }
  QuietFileFailures(const QuietFileFailures&) = delete;
  QuietFileFailures& operator=(const QuietFileFailures&) = delete;
};

// The atlas pages of the UI archives. The WAD system's atlases call these
// when the first picture cut from a page is loaded and when the last one
// goes.
class QtShell_AtlasTexture : public QebObject<IXWadTexture, QEB::OnHeap> {
 public:
  QEB_BEGIN_INTERFACE_MAP(QtShell_AtlasTexture)
  QEB_INTERFACE_ENTRY(IID_IXWadTexture, IXWadTexture)
  QEB_END_INTERFACE_MAP()
  explicit QtShell_AtlasTexture(uint32_t uName) : m_uName(uName) {}
  // A page nobody took over is deleted with its object.
  ~QtShell_AtlasTexture() override { QtShell_UI::ReleaseUITexture(m_uName); }
  void ClearGpuHandle() override { m_uName = 0; }

 private:
  uint32_t m_uName;
};

void UploadAtlasPage(IXWadTexture** ppTexture, IXStream* pStream, uint32_t* puHandle, float* pfWidth,
                     float* pfHeight, int32_t* piFormat, void* /*pRequest*/, XWadTexAtlas** /*ppAtlas*/) {
  if (ppTexture) *ppTexture = nullptr;
  if (puHandle) *puHandle = 0;
  if (!ppTexture || !pStream || !puHandle) return;
  XImageRef pImage = QtShell_UI::DecodeStream(pStream, nullptr);
  if (!pImage) return;
  const uint32_t uName = QtShell_UI::UploadImage(*pImage);
  pImage->m_uTextureName = 0;
  if (uName == 0) return;
  auto* pTexture = new QtShell_AtlasTexture(uName);
  pTexture->AddRef();
  *ppTexture = pTexture;
  *puHandle = uName;
  if (pfWidth) *pfWidth = static_cast<float>(pImage->m_Width);
  if (pfHeight) *pfHeight = static_cast<float>(pImage->m_Height);
  if (piFormat) *piFormat = QtShell_UI::ImageFormatBits(pImage->m_Format);
}
bool ReleaseAtlasPage(uint32_t* puHandle) { return puHandle && QtShell_UI::ReleaseUITexture(*puHandle); }

// The OpenGL functions the UI's textures are made, set and let go with:
// Qt's while a Qt context is current (the window), else the engine's own
// (the off-screen run draws on an EGL context of its own), so a picture or
// a font page is the same texture in both. Neither without a current
// context: then nothing is made.
class QtShell_UITextureGl {
 public:
  QtShell_UITextureGl() {
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext()) {
      m_pQt = pContext->functions();
      return;
    }
    XGLWindows* gl = XGLWindows::PeekInstance();
    if (gl != nullptr && gl->IsInitialised() && gl->GetContext() != nullptr) m_pEngine = gl;
  }
  // The engine's record of the bound texture no longer holds once a
  // texture was bound here.
  ~QtShell_UITextureGl() {
    if (m_pEngine != nullptr && m_bBound) m_pEngine->InvalidateTextureBinding();
  }
  QtShell_UITextureGl(const QtShell_UITextureGl&) = delete;
  QtShell_UITextureGl& operator=(const QtShell_UITextureGl&) = delete;

  bool IsUsable() const { return m_pQt != nullptr || m_pEngine != nullptr; }

  // A new texture name bound on unit 0 for a byte-aligned upload; 0 when
  // none can be made.
  uint32_t NewTexture() {
    if (!IsUsable()) return 0;
    uint32_t uName = 0;
    if (m_pQt != nullptr) {
      m_pQt->glActiveTexture(GL_TEXTURE0);
      GLuint glName = 0;
      m_pQt->glGenTextures(1, &glName);
      uName = glName;
    } else {
      m_pEngine->ActiveTexture(XGL_TEXTURE0);
      m_pEngine->GenTextures(1, &uName);
    }
    if (uName == 0) return 0;
    Bind(uName);
    if (m_pQt != nullptr)
      m_pQt->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    else
      m_pEngine->PixelStorei(XGL_UNPACK_ALIGNMENT, 1);
    return uName;
  }
  void Bind(uint32_t uName) {
    m_bBound = true;
    if (m_pQt != nullptr)
      m_pQt->glBindTexture(GL_TEXTURE_2D, uName);
    else if (m_pEngine != nullptr)
      m_pEngine->BindTextureDirect(XGL_TEXTURE_2D, uName);
  }
  void Parameter(uint32_t uParameter, uint32_t uValue) {
    if (m_pQt != nullptr)
      m_pQt->glTexParameteri(GL_TEXTURE_2D, uParameter, static_cast<GLint>(uValue));
    else if (m_pEngine != nullptr)
      m_pEngine->TexParameteri(XGL_TEXTURE_2D, uParameter, static_cast<int32_t>(uValue));
  }
  // Both filters, and both wraps clamped to the edge.
  void ClampedFilters(uint32_t uFilter) {
    Parameter(XGL_TEXTURE_WRAP_S, XGL_CLAMP_TO_EDGE);
    Parameter(XGL_TEXTURE_WRAP_T, XGL_CLAMP_TO_EDGE);
    Parameter(XGL_TEXTURE_MIN_FILTER, uFilter);
    Parameter(XGL_TEXTURE_MAG_FILTER, uFilter);
  }
  // A level of bytes whose internal format is their format.
  void Image(int32_t iLevel, uint32_t uFormat, int32_t iWidth, int32_t iHeight, const void* pPixels) {
    if (m_pQt != nullptr)
      m_pQt->glTexImage2D(GL_TEXTURE_2D, iLevel, static_cast<GLint>(uFormat), iWidth, iHeight, 0, uFormat,
                          GL_UNSIGNED_BYTE, pPixels);
    else if (m_pEngine != nullptr)
      m_pEngine->TexImage2D(XGL_TEXTURE_2D, iLevel, static_cast<int32_t>(uFormat), iWidth, iHeight, 0,
                            uFormat, XGL_UNSIGNED_BYTE, pPixels);
  }
  void CompressedImage(int32_t iLevel, uint32_t uFormat, int32_t iWidth, int32_t iHeight, int32_t iBytes,
                       const void* pBlocks) {
    if (m_pQt != nullptr)
      m_pQt->glCompressedTexImage2D(GL_TEXTURE_2D, iLevel, uFormat, iWidth, iHeight, 0, iBytes, pBlocks);
    else if (m_pEngine != nullptr)
      m_pEngine->CompressedTexImage2D(XGL_TEXTURE_2D, iLevel, uFormat, iWidth, iHeight, 0, iBytes, pBlocks);
  }
  void Delete(uint32_t uName) {
    if (m_pQt != nullptr) {
      const GLuint glName = uName;
      m_pQt->glDeleteTextures(1, &glName);
    } else if (m_pEngine != nullptr) {
      m_pEngine->DeleteTextures(1, &uName);
    }
  }

 private:
  QOpenGLFunctions* m_pQt = nullptr;
  XGLWindows* m_pEngine = nullptr;
  bool m_bBound = false;
};

// The font manager's page textures: 8-bit alpha or RGBA, clamped, linear
// within and between the page's levels (the manager's few levels below a
// square page, so that text drawn smaller keeps its thin strokes). Nothing
// is made without a current context.
uint32_t CreateFontPage(const void* pPixels, int32_t iWidth, int32_t iHeight, int32_t iBytesPerPixel) {
  if (pPixels == nullptr) return 0;
  QtShell_UITextureGl gl;
  const uint32_t uName = gl.NewTexture();
  if (uName == 0) return 0;
  const uint32_t uFormat = iBytesPerPixel == 1 ? XGL_ALPHA : XGL_RGBA;
  gl.ClampedFilters(XGL_LINEAR);
  gl.Image(0, uFormat, iWidth, iHeight, pPixels);
  if (iWidth == iHeight) {
    const std::vector<std::vector<uint8_t>> levels =
        FM_FontManager::BuildPageLevels(static_cast<const uint8_t*>(pPixels), iWidth, iBytesPerPixel);
    int32_t iSide = iWidth;
    for (size_t i = 0; i < levels.size(); ++i) {
      iSide /= 2;
      gl.Image(static_cast<int32_t>(i + 1), uFormat, iSide, iSide, levels[i].data());
    }
    if (!levels.empty()) {
      gl.Parameter(XGL_TEXTURE_MAX_LEVEL, static_cast<uint32_t>(levels.size()));
      gl.Parameter(XGL_TEXTURE_MIN_FILTER, XGL_LINEAR_MIPMAP_LINEAR);
    }
  }
  return uName;
}
void DeleteFontPage(uint32_t uTexture) { QtShell_UI::ReleaseUITexture(uTexture); }

// A UI file's name for a message: its storage name and the host path it
// is read from (the storage name alone when no folder serves it).
std::string UIFileForMessage(const char* pszName) { return QebNameWithHostPath(pszName); }

}  // namespace

uint32_t QtShell_UI::MountUIArchives(XWadSystem& rWadSystem, cVUZ_Paths* pPaths) {
  IXStorage* pStorage = QebGetDefaultFileSystem();
  const std::string strRoot = GameApp::GetRootPath();
  if (pStorage) pStorage->AddAlias("wadsystem", (strRoot + "/wads/").c_str(), nullptr);
  rWadSystem.SetAtlasCallbacks(&UploadAtlasPage, &ReleaseAtlasPage);
  rWadSystem.SetNearestFilter(true);
  rWadSystem.SetAtlasMode(1);
  // The storage hands the fallback names resolved below the data folder.
  rWadSystem.SetHostRoot((strRoot + "/").c_str());
  uint32_t uMounted = 0;
  for (;; ++uMounted) {
    char szName[64];
    std::snprintf(szName, sizeof(szName), "wadsystem:uidata_%u.wad", uMounted);
    const uint32_t uBefore = rWadSystem.GetArchiveCount();
    {
      QuietFileFailures quiet;
      if (FAILED(rWadSystem.Mount(szName, 1, nullptr))) break;
    }
    uint32_t uFiles = 0;
    if (rWadSystem.GetArchiveCount() > uBefore)
      for (const XWadArchive* pArchive : rWadSystem.GetArchives())
        if (pArchive->GetPath() == szName) uFiles = pArchive->GetMap().GetFileCount();
    QtShell_Logging::GetInstance()->Log20("QtShell_UI", "Mounted the UI archive %s: %u files", szName,
                                          uFiles);
  }
  if (uMounted > 0) {
    if (pPaths) pPaths->SetRoot("uidata:");
    if (pStorage) {
      pStorage->AddAlias("wad", "wad/", &rWadSystem);
      pStorage->AddAlias("uidata", (strRoot + "/UIData/").c_str(), nullptr);
    }
  } else {
    QtShell_Logging::GetInstance()->Log20("QtShell_UI",
                                          "No UI archive was mounted: the UI reads its loose folder %s",
                                          pPaths ? pPaths->GetRoot() : "");
  }
  return uMounted;
}

bool QtShell_UI::PrepareEngineServices() {
  // The engine borrows the file buffer as its scratch buffer unless it has
  // one; the type-id system exists from here on.
  if (!g_pScratchBuffer) g_pScratchBuffer = GetFileBuffer();
  return XID_TypeIDSystem::GetInstance() != nullptr;
}

const char* const* QtShell_UI::GetUIPasses() { return kUIPasses; }
const QtShell_UI::FontRow* QtShell_UI::GetFonts() { return kFonts; }

bool QtShell_UI::Initialise(XOpenGLRenderManager* pRenderManager) {
  if (m_bInitialised) return true;
  VUZ_SetOutputHook(&UILogLine);
  VUZ_SetDebugHook(&UIDebugLine);

  // 1.
  PrepareEngineServices();
  // The game's loading hooks carry the engine's busy callback, which the
  // long loops below (the resource list, the flow file) call between steps.
  LoadingHooks::GetInstance();

  // 2. The UI path aliases.
  cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
  if (!pPaths->Initialise("./WorldSystemPaths.txt")) return false;

  // 3. The UI archives, unless the engine support let the WAD system read
  //    the data already.
  XWadSystem* pWadSystem = nullptr;
  if (IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XWadSystem))
    pWadSystem = static_cast<XWadSystem*>(static_cast<IXWadSystem*>(pObject));
  QEB_ASSERT(pWadSystem != NULL);
  if (pWadSystem && !pWadSystem->IsActive()) MountUIArchives(*pWadSystem, pPaths);

  // 4. The first display becomes current.
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  XDisplayBase* pFirst = pDisplays ? pDisplays->FindByName("") : nullptr;
  QEB_ASSERT(pFirst != NULL && "pDisplay != NULL");
  if (pFirst) pDisplays->BeginDisplay(pFirst->GetId());

  // 5-7. The UI resource system, its resource list and the texture hooks.
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->Initialise(pPaths, 2, false);
  cVUZ_String strSystem;
  pPaths->GetPath("[SYSTEM]", "<SYSTEM>", strSystem);
  cVUZ_String strResourceList = strSystem + "ui_reslist.txt";
  strResourceList.NormaliseSlashes();
  pResources->RegisterCallbacks(cRM_System::kTypeTexture, &PrepareUITexture, &DestroyUITexture, nullptr, 0);

  // 8. Fonts. Pages reach OpenGL through the shell's hooks; a face whose
  //    file the data lacks is said once and draws nothing.
  FM_FontManager* pFonts = FM_FontManager::GetInstance();
  pFonts->SetTextureHooks(&CreateFontPage, &DeleteFontPage);
  // Faces the data does not ship draw with the system's DejaVu Sans.
  pFonts->SetFallbackFaceFile(kFallbackFontFace);
  if (!pFonts->Initialise(2048.0f)) {
    VUZ_Error("CZEZuzodoApp::Initialise --> Cannot initialise the Font Manager");
    return false;
  }
  uint32_t uFonts = 0;
  for (const FontRow& row : kFonts) {
    const XID font = pFonts->AddFont(row.pszFace, row.iSize, row.iId);
    if (font.IsValid()) ++uFonts;
    if (&row == &kFonts[0]) pFonts->SetDefaultFont(pFonts->GetFont(font));
  }
  QtShell_Logging::GetInstance()->Log20("QtShell_UI", "%u of %u UI fonts registered", uFonts, kNumFonts);

  // 9.
  bool bListLoaded = false;
  {
    QuietFileFailures quiet;
    bListLoaded = pResources->ReadResourceFile(strResourceList.c_str());
  }
  if (!bListLoaded)
    QtShell_Logging::GetInstance()->Log50("QtShell_UI", "Problem Loading file list assets");
  else
    QtShell_Logging::GetInstance()->Log20("QtShell_UI", "The UI resource list %s was read",
                                          strResourceList.c_str());
  // The weapon icons' list beside it: the archive holds it with the icons'
  // atlas pages (tools/icons); without the archive there are no icons.
  {
    cVUZ_String strIconList = strSystem + "ui_iconlist.txt";
    strIconList.NormaliseSlashes();
    bool bIcons = false;
    {
      QuietFileFailures quiet;
      bIcons = pResources->ReadResourceFile(strIconList.c_str());
    }
    if (bIcons)
      QtShell_Logging::GetInstance()->Log20("QtShell_UI", "The icon list %s was read", strIconList.c_str());
    else
      QtShell_Logging::GetInstance()->Log20("QtShell_UI", "No icon list %s: equipment draws no icons",
                                            strIconList.c_str());
  }

  // 10. The 2-D system with the UI callbacks' registrars (every
  //     platform's, then this platform's) and the data registrar. Its input
  //     users take the user manager's channel values, and its sounds play
  //     through the game's audio.
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  // The text entries read the game's keyboard.
  cVI2_KeyReader::SetFactory(&GameUiKeyReader::Create);
  if (!p2D->Initialise({&UICB_ALL_MasterRegister, &UICB_PC_MasterRegister}, {&NDS_MasterRegister}, false,
                       &GetUIText, &SetSceneLoadFlag))
    QtShell_Logging::GetInstance()->Log50("QtShell_UI", "Problem Initialising the UI System");
  // The data-binding file and the game's primers: a field without a primer
  // leaves its items as loaded, a primer without a field is never called.
  if (g_pNDSSystem != nullptr) {
    const uint32_t uUnmatched = NDS_CheckRegistration(*g_pNDSSystem);
    QtShell_Logging::GetInstance()->Log20("QtShell_UI", "nds.jsn and the primers: %u unmatched", uUnmatched);
  }
  // Every question, scene and menu of the flow finds its function through
  // the callback file: without a record for each callback the game
  // registers, the flow would wait on answers that never come.
  const std::string strCallbacksWhy = p2D->GetCallbackSystem().DescribeUnusableFile();
  if (!strCallbacksWhy.empty()) {
    const std::string strFile = UIFileForMessage(cVI2_CBSystem::DefaultPath().c_str());
    QtShell_Logging::GetInstance()->Log50("QtShell_UI", "The UI callback file %s cannot be used: %s",
                                          strFile.c_str(), strCallbacksWhy.c_str());
    return false;
  }
  p2D->SetSoundHook(&SoundMan::PlaySound);
  p2D->SetAnalyticsHook(&ReportUIScreen);
  UserMan::SetUIChannelSink(&FeedUIChannel);
  UserMan::SetUICursorSwitch([] {
    if (cVI2_2DSystem* pUi = cVI2_2DSystem::PeekInstance()) pUi->GetCursor().Disable();
  });

  // 11. The UI passes. (The 2-D system's tick steps are among the game's
  //     tick steps, which GameApp installs.)
  if (!p2D->SetupSceneScript(kUIPasses, kNumUIPasses, pRenderManager)) {
    QtShell_Logging::GetInstance()->Log50("QtShell_UI",
                                          "Problem Setting up the Scenescript for the UI System");
    return false;
  }

  // 12. The flow graph: without it the front end has no screens, so the
  //     start-up stops.
  cVUZ_String strFlowPath = strSystem + "/system.flw";
  strFlowPath.NormaliseSlashes();
  const std::string strFlow = strFlowPath.c_str();
  if (!gRFlowSystem.Initialise(strFlow.c_str())) {
    QtShell_Logging::GetInstance()->Log50("QtShell_UI", "Problem Initialising the UI Flow System");
    QtShell_Logging::GetInstance()->Log40("QtShell_UI", "%s: %s", UIFileForMessage(strFlow.c_str()).c_str(),
                                          gRFlowSystem.GetError().c_str());
    return false;
  }
  QtShell_Logging::GetInstance()->Log20("QtShell_UI", "UI flow graph %s: %u items", strFlow.c_str(),
                                        gRFlowSystem.CountItems());
  // A scene the flow enters without its file, or whose file gives no scene
  // or lacks what the scene's callback waits on, would hold the flow there
  // for good: every scene file is checked now.
  std::string strSceneFile;
  std::string strSceneWhy;
  if (gRFlowSystem.FindUnusableSceneFile(strSceneFile, strSceneWhy, &UICBInterface_ALL_SCENE::SceneNeeds)) {
    QtShell_Logging::GetInstance()->Log50("QtShell_UI", "The UI scene file %s cannot be used: %s",
                                          UIFileForMessage(strSceneFile.c_str()).c_str(),
                                          strSceneWhy.c_str());
    return false;
  }
  // A flow with a loading scene loads the levels of the matches it enters.
  GameFlow::SetLoadingSceneInstalled(gRFlowSystem.HasLoadingScreenScene());
  // A flow with the scene that waits for a match to quit leaves matches
  // through it, "?AutoExec" runs too.
  GameFlow::SetQuitSceneInstalled(
      gRFlowSystem.HasSceneWithCallback(XID::FromU32(UICB_Scene_WaitForGameToQuit::kGlobalCallbackId)));
  const cVI2_RFlowScene* pFirstScene = gRFlowSystem.GetTopScene();
  QtShell_Logging::GetInstance()->Log20(
      "QtShell_UI", "UI start-up scene: %s",
      pFirstScene ? (pFirstScene->IsLoaded() ? pFirstScene->GetName() : "not loaded") : "none");

  // 13. The UI textures.
  cVUZ_ShowStatus("UI System --> Loading Textures");
  if (!pResources->PrepareAll(cRM_System::kTypeTexture)) return false;
  m_bInitialised = true;
  return true;
}

void QtShell_UI::Shutdown() {
  UserMan::SetUIChannelSink(nullptr);
  UserMan::SetUICursorSwitch(nullptr);
  g_bUIChannelsBound = false;
  GameFlow::SetLoadingSceneInstalled(false);
  GameFlow::SetQuitSceneInstalled(false);
  GameFlow::SetFrontEndSceneInstalled(false);
  if (m_bInitialised && cVI2_2DSystem::PeekInstance()) {
    gRFlowSystem.Shutdown();
    cRM_System::GetInstance()->DestroyAllResources();
    cRM_System::GetInstance()->Reset();
    FM_FontManager::GetInstance()->ReleasePageTextures();
    cVI2_2DSystem::DestroyInstance();
  }
  cVI2_KeyReader::SetFactory(nullptr);
  m_bInitialised = false;
}

// -- Image loader ----------------------------------------------------------------------

namespace {

constexpr GLenum kGlCompressedDxt1 = 0x83F1;  // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kGlCompressedDxt3 = 0x83F2;  // GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
constexpr GLenum kGlCompressedDxt5 = 0x83F3;  // GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
constexpr uint16_t kMaxEdge = 16384;

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool EndsWith(const std::string& strText, const char* pszEnd) {
  const size_t uLength = std::strlen(pszEnd);
  return strText.size() >= uLength && strText.compare(strText.size() - uLength, uLength, pszEnd) == 0;
}

XImageRef DecodePng(const uint8_t* pData, uint32_t uSize, std::string* pError) {
  unsigned uWidth = 0;
  unsigned uHeight = 0;
  lodepng::State state;
  if (lodepng_inspect(&uWidth, &uHeight, &state, pData, uSize) != 0 || uWidth == 0 || uHeight == 0 ||
      uWidth > kMaxEdge || uHeight > kMaxEdge) {
    if (pError) *pError = "Cannot Decode Buffer for PNG Texture";
    return nullptr;
  }
  const bool bRgb = state.info_png.color.colortype == LCT_RGB;
  std::vector<unsigned char> pixels;
  if (lodepng::decode(pixels, uWidth, uHeight, pData, uSize, bRgb ? LCT_RGB : LCT_RGBA, 8) != 0) {
    if (pError) *pError = "Cannot Decode Buffer for PNG Texture";
    return nullptr;
  }
  XImageRef pImage(XImage::Create());
  if (!pImage) {
    if (pError) *pError = "Cannot Decode Buffer for PNG Texture";
    return nullptr;
  }
  pImage->m_Format = bRgb ? XImage::kImageFormat_R8G8B8 : XImage::kImageFormat_A8R8G8B8;
  pImage->m_Width = static_cast<uint16_t>(uWidth);
  pImage->m_Height = static_cast<uint16_t>(uHeight);
  pImage->m_MipLevels = 1;
  if (!pImage->AllocateLevels(true) || pImage->GetDataSize() != pixels.size()) {
    if (pError) *pError = "Cannot Decode Buffer for PNG Texture";
    return nullptr;
  }
  std::memcpy(pImage->GetWritableData(), pixels.data(), pixels.size());
  return pImage;
}

XImageRef DecodeDds(const uint8_t* pData, uint32_t uSize, const std::string& strName, std::string* pError) {
  if (uSize < 128) {
    if (pError) *pError = "Mis-Sized DDS File Header --> To big for calculated buffer [" + strName + "]";
    return nullptr;
  }
  const uint32_t uHeight = ReadLe32(pData + 12);
  const uint32_t uWidth = ReadLe32(pData + 16);
  const uint32_t uMips = ReadLe32(pData + 28);
  int32_t iFormat = -1;
  if (std::memcmp(pData + 84, "DXT1", 4) == 0) iFormat = XImage::kImageFormat_DXT1;
  if (std::memcmp(pData + 84, "DXT3", 4) == 0) iFormat = XImage::kImageFormat_DXT3;
  if (std::memcmp(pData + 84, "DXT5", 4) == 0) iFormat = XImage::kImageFormat_DXT5;
  if (iFormat < 0) {
    if (pError) *pError = "Unknown DXT Compression format for texture [" + strName + "]";
    return nullptr;
  }
  // A count of 0 means one level; a chain is at most 15 levels long.
  if (uWidth == 0 || uHeight == 0 || uWidth > kMaxEdge || uHeight > kMaxEdge || uMips > 15) {
    if (pError) *pError = "Mis-Sized DDS File Header --> To big for calculated buffer [" + strName + "]";
    return nullptr;
  }
  XImageRef pImage(XImage::Create());
  if (!pImage) {
    if (pError) *pError = "Cannot Allocate Memory for XImage DXT Format [" + strName + "]";
    return nullptr;
  }
  pImage->m_Format = iFormat;
  pImage->m_Width = static_cast<uint16_t>(uWidth);
  pImage->m_Height = static_cast<uint16_t>(uHeight);
  pImage->m_MipLevels = static_cast<uint16_t>(std::max<uint32_t>(uMips, 1));
  pImage->AllocateLevels(false);
  if (pImage->GetChainBytes() + 128 != uSize) {
    if (pError) *pError = "Mis-Sized DDS File Header --> To big for calculated buffer [" + strName + "]";
    return nullptr;
  }
  if (!pImage->AllocateLevels(true, QtShell_UI::kScratchBufferSize)) {
    if (pError) *pError = "Cannot Allocate Memory for XImage DXT Format [" + strName + "]";
    return nullptr;
  }
  std::memcpy(pImage->GetWritableData(), pData + 128, pImage->GetDataSize());
  return pImage;
}

// The shared file buffer: every picture file is read whole into it. Its
// pages are only touched as far as the largest file read. It is mapped on
// its own, neither among the program's globals nor on the heap: it holds
// file bytes, never a pointer, and a leak check that scanned its 140 MiB
// at every exit would find nothing there. Null when it cannot be mapped.
uint8_t* FileBuffer() {
  static uint8_t* const s_pBuffer = [] {
    void* pMapped = ::mmap(nullptr, QtShell_UI::kScratchBufferSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pMapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pMapped);
  }();
  return s_pBuffer;
}

XImageRef DecodeTga(const uint8_t* pData, uint32_t uSize, std::string* pError) {
  QebPtr<IXImageReader> pLoader;
  if (IXUnknown* pObject = QebCreateObject(CLSID_XTgaLoader)) {
    pObject->AddRef();
    void* pOut = nullptr;
    if (SUCCEEDED(pObject->QueryInterface(IID_IXImageReader, &pOut)))
      pLoader.Attach(static_cast<IXImageReader*>(pOut));
    pObject->Release();
  }
  XImageRef pImage(XImage::Create());
  if (!pLoader || !pImage) {
    if (pError) *pError = "Cannot Create QEB TGA Loader";
    return nullptr;
  }
  IXStream* pStream = QebCreateStaticStream(const_cast<uint8_t*>(pData), uSize);
  if (!pStream || FAILED(pLoader->ReadImageAndRelease(&pStream, pImage.get()))) {
    if (pStream) pStream->Release();
    if (pError) *pError = "Cannot Load TGA File";
    return nullptr;
  }
  return pImage;
}

}  // namespace

uint8_t* QtShell_UI::GetFileBuffer() { return FileBuffer(); }

int32_t QtShell_UI::ImageFormatBits(int32_t iFormat) {
  switch (iFormat) {
    case 0:
    case 33:
      return 24;
    case 1:
    case 2:
    case 12:
    case 36:
      return 32;
    case 3:
    case 4:
    case 5:
    case 13:
    case 14:
    case 15:
    case 19:
    case 23:
    case 40:
      return 16;
    case 6:
    case 7:
    case 10:
    case 11:
    case 16:
    case 17:
    case 20:
    case 24:
    case 39:
      return 8;
    case 8:
    case 9:
    case 25:
      return 4;
    case 18:
    case 21:
      return 4;  // the 8 x 8 tiled formats of four bits
    default:
      break;
  }
  QEB_ASSERT(!"Unknown ImageFormat!");
  return 24;
}

XImageRef QtShell_UI::DecodeImage(const uint8_t* pData, uint32_t uSize, const std::string& strName,
                                  int32_t iPreloadFormat, std::string* pError) {
  if (!pData) return nullptr;
  std::string strLower(strName);
  for (char& c : strLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (strLower.empty()) return nullptr;
  XImageRef pImage;
  if (iPreloadFormat == 1) {
    pImage = DecodeDds(pData, uSize, strName, pError);
  } else if (iPreloadFormat >= 2 && iPreloadFormat <= 5) {
    return nullptr;
  } else if (EndsWith(strLower, ".png")) {
    pImage = DecodePng(pData, uSize, pError);
  } else if (EndsWith(strLower, ".dds")) {
    pImage = DecodeDds(pData, uSize, strName, pError);
  } else if (EndsWith(strLower, ".tga")) {
    pImage = DecodeTga(pData, uSize, pError);
  } else {
    return nullptr;
  }
  if (pImage) pImage->m_Name = XString(strName.c_str());
  return pImage;
}

uint32_t QtShell_UI::UploadImage(XImage& rImage) {
  QtShell_UITextureGl gl;
  const uint32_t uName = gl.NewTexture();
  if (uName == 0) return 0;
  int32_t w = rImage.m_Width;
  int32_t h = rImage.m_Height;
  for (uint32_t i = 0; i < rImage.m_MipLevels && i < rImage.GetOffsetCount(); ++i) {
    const uint64_t uEnd = i + 1 < rImage.GetOffsetCount() ? rImage.GetOffset(i + 1) : rImage.GetDataSize();
    const uint8_t* pLevel = rImage.GetData() + rImage.GetOffset(i);
    const int32_t iBytes = static_cast<int32_t>(uEnd - rImage.GetOffset(i));
    const int32_t iLevel = static_cast<int32_t>(i);
    switch (rImage.m_Format) {
      case XImage::kImageFormat_R8G8B8:
        gl.Image(iLevel, XGL_RGB, w, h, pLevel);
        break;
      case XImage::kImageFormat_A8R8G8B8:
        gl.Image(iLevel, XGL_RGBA, w, h, pLevel);
        break;
      default: {
        const uint32_t uFormat = rImage.m_Format == XImage::kImageFormat_DXT1   ? kGlCompressedDxt1
                                 : rImage.m_Format == XImage::kImageFormat_DXT3 ? kGlCompressedDxt3
                                                                                : kGlCompressedDxt5;
        gl.CompressedImage(iLevel, uFormat, w, h, iBytes, pLevel);
        break;
      }
    }
    if (w > 1) w /= 2;
    if (h > 1) h /= 2;
  }
  gl.ClampedFilters(XGL_LINEAR);
  rImage.m_uTextureName = uName;
  return uName;
}

XImageRef QtShell_UI::DecodeStream(IXStream* pStream, const char* pszName) {
  if (!pStream) return nullptr;
  XStreamStats stats{};
  if (FAILED(pStream->Stat(&stats))) return nullptr;
  // A packed file names its decoder by its node's format, and itself.
  int32_t iPreloadFormat = 0;
  std::string strName = pszName ? pszName : "";
  if (pStream->QueryFlag()) {
    if (const XWadNode* pNode = static_cast<XWadStream*>(pStream)->GetNode()) {
      iPreloadFormat = static_cast<int32_t>(pNode->GetTextureFormat());
      if (strName.empty()) strName = pNode->GetName().c_str();
    }
  }
  if (stats.uSize > kScratchBufferSize) {
    QtShell_Logging::GetInstance()->Log30("QtShell_UI", "The picture %s is larger than the file buffer",
                                          strName.c_str());
    return nullptr;
  }
  uint8_t* pBuffer = FileBuffer();
  if (pBuffer == nullptr) {
    QtShell_Logging::GetInstance()->Log30(
        "QtShell_UI", "The picture %s cannot be read: no memory for the file buffer", strName.c_str());
    return nullptr;
  }
  uint32_t uRead = 0;
  if (stats.uSize == 0 || FAILED(pStream->Read(pBuffer, stats.uSize, &uRead)) || uRead != stats.uSize) {
    QEB_ASSERT(0 && "Problem Reading Image File");
    return nullptr;
  }
  std::string strError;
  XImageRef pImage = DecodeImage(pBuffer, stats.uSize, strName, iPreloadFormat, &strError);
  if (!pImage && !strError.empty()) VUZ_Warning("%s [%s]", strError.c_str(), strName.c_str());
  return pImage;
}

XImageRef QtShell_UI::DecodeFile(const char* pszPath) {
  if (!pszPath || !*pszPath) return nullptr;
  XFile file;
  if (FAILED(file.Open(pszPath, kOpen_Read))) return nullptr;
  return DecodeStream(file.GetStream(), pszPath);
}

bool QtShell_UI::LoadAtlasPicture(IXStream* pStream, TextureInfo& rInfo) {
  rInfo = TextureInfo();
  if (!pStream || !pStream->QueryFlag()) return false;
  const XWadNode* pNode = static_cast<XWadStream*>(pStream)->GetNode();
  XWadNode* pAtlasNode = pNode ? pNode->GetAtlasNode() : nullptr;
  XWadTexAtlas* pAtlas = pAtlasNode ? pAtlasNode->GetAtlas() : nullptr;
  if (!pAtlas) return false;
  // The picture becomes a user of its page.
  if (!pAtlas->Upload()) return false;
  rInfo.uTextureName = *pAtlas->GetTextureEntry();
  rInfo.fWidth = static_cast<float>(pNode->GetRect()[2]);
  rInfo.fHeight = static_cast<float>(pNode->GetRect()[3]);
  rInfo.iBitsPerPixel = pAtlas->GetFormat();
  rInfo.pAtlasEntry = pAtlas;
  return true;
}

XImageRef QtShell_UI::LoadTexture(const char* pszPath, TextureInfo& rInfo) {
  rInfo = TextureInfo();
  XImageRef pImage = DecodeFile(pszPath);
  if (!pImage) return nullptr;
  rInfo.uTextureName = UploadImage(*pImage);
  rInfo.iBitsPerPixel = ImageFormatBits(pImage->m_Format);
  rInfo.fWidth = static_cast<float>(pImage->m_Width);
  rInfo.fHeight = static_cast<float>(pImage->m_Height);
  return pImage;
}

namespace {

void SetFilter(uint32_t uName, bool bNearest) {
  QtShell_UITextureGl gl;
  if (!gl.IsUsable() || uName == 0) return;
  gl.Bind(uName);
  const uint32_t uFilter = bNearest ? XGL_NEAREST : XGL_LINEAR;
  gl.Parameter(XGL_TEXTURE_MIN_FILTER, uFilter);
  gl.Parameter(XGL_TEXTURE_MAG_FILTER, uFilter);
}

}  // namespace

void* QtShell_UI::PrepareUITexture(cRM_Resource* pResource) {
  auto* pTexture = dynamic_cast<cRM_Texture*>(pResource);
  if (!pTexture) return nullptr;
  if (pTexture->HasPreloaded()) {
    const uint32_t uEdge = pTexture->GetPreloadedEdge();
    const uint32_t uChannels = pTexture->GetPreloadedChannels();
    if (pTexture->GetPreloaded().empty() || uEdge < 1 || uEdge > 8192 || uChannels < 1 || uChannels > 4 ||
        pTexture->GetPreloaded().size() < static_cast<size_t>(uEdge) * uEdge * uChannels) {
      VUZ_Warning("Trying to create a preloaded texture with bad details");
      return nullptr;
    }
    if (uChannels < 3) {
      VUZ_Warning("Unknown Preloaded format for texture [%s]", pTexture->GetFileName().c_str());
      return nullptr;
    }
    XImageRef pImage(XImage::Create());
    XImage* pImageRaw = pImage.get();
    if (pImageRaw) {
      pImageRaw->m_Format = uChannels == 3 ? XImage::kImageFormat_R8G8B8 : XImage::kImageFormat_A8R8G8B8;
      pImageRaw->m_Width = static_cast<uint16_t>(uEdge);
      pImageRaw->m_Height = static_cast<uint16_t>(uEdge);
      pImageRaw->m_MipLevels = 1;
    }
    if (!pImageRaw || !pImageRaw->AllocateLevels(true)) {
      VUZ_Warning("Cannot Allocate Memory for XImage Preloaded Format [%s]", pTexture->GetFileName().c_str());
      return nullptr;
    }
    std::memcpy(pImageRaw->GetWritableData(), pTexture->GetPreloaded().data(), pImageRaw->GetDataSize());
    pTexture->FreeRawData();
    pTexture->SetTextureName(UploadImage(*pImageRaw));
    pTexture->SetSize(static_cast<int32_t>(uEdge), static_cast<int32_t>(uEdge));
    return pTexture;
  }
  // One quiet open: a missing texture is said here (and by the UI), not as
  // missing game data; a picture cut from an archive's atlas page takes the
  // page's texture.
  TextureInfo info;
  XFile file;
  {
    QuietFileFailures quiet;
    file.Open(pTexture->GetFileName().c_str(), kOpen_Read);
  }
  IXStream* pStream = file.GetStream();
  const XWadNode* pNode =
      pStream && pStream->QueryFlag() ? static_cast<XWadStream*>(pStream)->GetNode() : nullptr;
  if (pNode && pNode->GetAtlasNode()) {
    pTexture->SetFromWadNode(pNode);
    if (!LoadAtlasPicture(pStream, info)) {
      QebDebugPrintf(0, "VI2_WAD_TEXATLAS_GL_PREPARE --> Unknown Texture Format [%s]!\n",
                     pTexture->GetFileName().c_str());
      return nullptr;
    }
    pTexture->SetAtlasEntry(info.pAtlasEntry);
    pTexture->SetTextureName(info.uTextureName);
    return pTexture;
  }
  XImageRef pImage = DecodeStream(pStream, pTexture->GetFileName().c_str());
  if (!pImage) {
    QebDebugPrintf(0, "VI2_WAD_TEXATLAS_GL_PREPARE --> Unknown Texture Format [%s]!\n",
                   pTexture->GetFileName().c_str());
    return nullptr;
  }
  info.uTextureName = UploadImage(*pImage);
  info.fWidth = static_cast<float>(pImage->m_Width);
  info.fHeight = static_cast<float>(pImage->m_Height);
  pTexture->SetAtlasEntry(info.pAtlasEntry);
  pTexture->SetTextureName(info.uTextureName);
  pTexture->SetSize(static_cast<int32_t>(info.fWidth), static_cast<int32_t>(info.fHeight));
  SetFilter(info.uTextureName, pTexture->IsNearestFilter());
  // The decoded image goes; its OpenGL texture stays with the resource.
  pImage->m_uTextureName = 0;
  return pTexture;
}

void* QtShell_UI::DestroyUITexture(cRM_Resource* pResource) {
  auto* pTexture = dynamic_cast<cRM_Texture*>(pResource);
  if (!pTexture) return nullptr;
  // A picture cut from an atlas page lets go of the page, which its atlas
  // destroys with its last user.
  if (auto* pAtlas = static_cast<XWadTexAtlas*>(pTexture->GetAtlasEntry())) {
    pAtlas->RemoveReference();
    pTexture->SetAtlasEntry(nullptr);
    pTexture->SetTextureName(0);
  }
  if (const uint32_t uName = pTexture->GetTextureName()) {
    QtShell_UITextureGl().Delete(uName);
    pTexture->SetTextureName(0);
  }
  pTexture->FreeRawData();
  return pTexture;
}

bool QtShell_UI::ReleaseUITexture(uint32_t uTextureName) {
  if (uTextureName != 0) QtShell_UITextureGl().Delete(uTextureName);
  return true;
}

const char* QtShell_UI::GetUIText(const char* pszKey) {
  static char s_szBuffer[kTextBufferSize];
  if (!pszKey || !*pszKey) return nullptr;
  XString strText = GuiTextLib::GetText(pszKey);
  PCControlTextHelper::ReplaceControlTokens(strText);
  const size_t uLength = std::strlen(strText.c_str());
  const size_t uMax = kTextBufferSize - 4;  // 3,071 characters
  QEB_ASSERT(uLength <= kTextBufferSize - 3 && "CHECK IF THE STRING IS TOO LONG");
  const size_t uCopy = uLength <= kTextBufferSize - 3 ? uLength : uMax;
  std::memcpy(s_szBuffer, strText.c_str(), uCopy);
  s_szBuffer[uCopy] = '\0';
  return s_szBuffer;
}

int32_t QtShell_UI::SetSceneLoadFlag(int32_t iValue) { return LoadingHooks::GetInstance()->SetMode(iValue); }
