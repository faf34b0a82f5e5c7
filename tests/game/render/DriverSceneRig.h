// The game's drawing on a real driver, as its tests and benchmarks set it
// up. ProgramSceneRig: an EGL context (Mesa's llvmpipe, surfaceless), the
// render manager on the host's game display with the program's scene
// script of the given size, and a started resource manager on the same
// script that can hold custom resources. AntiAliasingRig adds the
// "AntiAlias" resource and the three FXAA programs in the manager's
// library, a GUI camera on the layer the anti-aliasing shares, and the
// AntiAliasing.
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "game/render/AntiAliasing.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/SourceData.h"

namespace drawrig {

inline constexpr const char* kPrograms[] = {"Root.Effects.FXAAV.Vert", "Root.Effects.FXAAPreF.Frag",
                                            "Root.Effects.FXAAF.Frag"};

class ProgramSceneRig {
 public:
  ProgramSceneRig() = default;
  ProgramSceneRig(const ProgramSceneRig&) = delete;
  ProgramSceneRig& operator=(const ProgramSceneRig&) = delete;
  virtual ~ProgramSceneRig() { Stop(); }

  // False, with the reason, when there is no OpenGL here (HadNoOpenGL) or a
  // part does not start.
  bool Start(int32_t iWidth, int32_t iHeight, std::string& rWhy) {
    StartDrawActionOnce();
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    m_pEgl = test_support::MakeEglTestContext(rWhy);
    m_bNoOpenGL = !m_pEgl;
    if (!m_pEgl) return false;
    if (!m_Display.Start(m_pEgl.get(), rWhy)) return false;
    m_pRm = m_Display.Get();
    XDisplaySettings settings = *m_pRm->GetCurrentSettings();
    settings.iWidth = iWidth;
    settings.iHeight = iHeight;
    m_pRm->ApplyDisplayMode(&settings);
    test_support::UseSourceShaderFiles(true);
    XOglDrawAction::SetProgramFinder(&WS_RenderData::FindProgram);
    // The program's scene script (read here: benchmarks have no test
    // framework), the manager's reference the only one.
    std::ifstream in(test_support::SourceDataFolder() + "/Scripts/SceneScript.xss", std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QebPtr<SceneScript> pScript = new SceneScript(iWidth, iHeight);
    if (strText.empty() || pScript->Parse(strText.c_str()) != 0)
      return (rWhy = "the program's scene script does not parse", false);
    m_pRm->SetSceneScript(pScript.Get());
    m_pScript = pScript.Get();
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Custom, &XCustomDescriptor::GetPool());
    m_pScope = std::make_unique<xrmtest::GrmTestScope>();
    m_pScope->pGrm->SetMaxInstances(kRDT_Custom, 8);
    m_pScope->Start();
    m_pScope->pGrm->SetSceneScript(m_pScript);
    if (!StartMore(rWhy)) return false;
    m_bStarted = true;
    return true;
  }
  void Stop() {
    if (!m_pEgl) return;
    StopMore();
    m_pScope.reset();
    WS_RenderData::Get().Release();
    XOglDrawAction::SetProgramFinder(nullptr);
    if (m_uFramebuffer) WS_ShaderProgram::ReleaseTarget(m_uTarget, m_uFramebuffer);
    m_uFramebuffer = m_uTarget = 0;
    m_Display.Stop();
    test_support::UseSourceShaderFiles(false);
    test_support::ReleaseEglTestContext(m_pEgl);
    m_pEgl.reset();
    m_bStarted = false;
  }
  // One frame into a target of the display's size, bound when it starts
  // and when it ends.
  void Render() {
    XGLWindows* gl = XGLWindows::GetInstance();
    if (!m_uFramebuffer)
      WS_ShaderProgram::CreateTarget(m_iWidth, m_iHeight, XGL_RGBA8, XGL_RGBA, m_uTarget, m_uFramebuffer);
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->Viewport(0, 0, m_iWidth, m_iHeight);
    m_pRm->Render(1.0f / 60.0f, -1, -1);
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
  }

  bool IsStarted() const { return m_bStarted; }
  bool HadNoOpenGL() const { return m_bNoOpenGL; }
  XOpenGLRenderManager* GetRenderManager() const { return m_pRm; }
  SceneScript* GetScript() const { return m_pScript; }
  XGraphicalResourceManager* GetResources() const { return m_pScope ? m_pScope->pGrm : nullptr; }

 protected:
  // What a rig of its own adds once the rest has started, and lets go first.
  virtual bool StartMore(std::string&) { return true; }
  virtual void StopMore() {}

 private:
  std::unique_ptr<sys::GlEglContext> m_pEgl;
  test_support::GameDisplayRenderManager m_Display;
  XOpenGLRenderManager* m_pRm = nullptr;
  SceneScript* m_pScript = nullptr;
  std::unique_ptr<xrmtest::GrmTestScope> m_pScope;
  int32_t m_iWidth = 0, m_iHeight = 0;
  uint32_t m_uTarget = 0, m_uFramebuffer = 0;
  bool m_bStarted = false;
  bool m_bNoOpenGL = false;
};

class AntiAliasingRig : public ProgramSceneRig {
 public:
  ~AntiAliasingRig() override { Stop(); }

  // The program of the name in the library, from its source file.
  bool AddProgram(const char* pszName) {
    std::string strSource;
    if (!WS_ShaderProgram::LoadSource(pszName, strSource)) return false;
    XPsProg* pProgram = QebNewGlslProgram(std::strstr(pszName, ".Vert") != nullptr, strSource.c_str());
    if (pProgram == nullptr) return false;
    const bool bAdded = GetResources()->AddShaderProgram(pszName, static_cast<IXSerializable*>(pProgram)) == 0;
    pProgram->Release();
    return bAdded;
  }
  XCamera* GetGuiCamera() const { return m_pGuiCamera.Get(); }
  AntiAliasing* GetAA() const { return m_pAA.get(); }

 protected:
  bool StartMore(std::string& rWhy) override {
    XGraphicalResourceManager* pGrm = GetResources();
    XBundleStringTableData tables;
    tables.callbackFunctions.emplace_back("CreateAntiAliasGeometry");
    m_pResource.Attach(xrmbundletest::NewCustom(AntiAliasing::kResource, -1, 0, -1, -1));
    if (pGrm->SetBundleStrings(tables) != 0 ||
        pGrm->RegisterCallback("CreateAntiAliasGeometry", &AntiAliasing::CreateAntiAliasGeometry) != 0 ||
        m_pResource->Load() != 0 || pGrm->RegisterDescriptor(m_pResource.Get()) != 0)
      return (rWhy = "the \"AntiAlias\" resource was not registered", false);
    for (const char* pszName : kPrograms)
      if (!AddProgram(pszName)) return (rWhy = std::string("the program ") + pszName + " was not added", false);
    const XDisplaySettings* pSettings = GetRenderManager()->GetCurrentSettings();
    m_pGuiCamera = new XCamera;
    XPrimitiveSystem::SetCentredOrthoCamera(m_pGuiCamera, static_cast<float>(pSettings->iWidth),
                                            static_cast<float>(pSettings->iHeight));
    if (GetRenderManager()->SetLayerCamera(AntiAliasing::kCameraLayer, static_cast<IXUnknown*>(m_pGuiCamera.Get())) != 0)
      return (rWhy = "the GUI layer's camera was not set", false);
    m_pAA = std::make_unique<AntiAliasing>();
    return true;
  }
  void StopMore() override {
    m_pAA.reset();
    m_pGuiCamera = nullptr;
    m_pResource = nullptr;
  }

 private:
  QebPtr<XCustomDescriptor> m_pResource;
  QebPtr<XCamera> m_pGuiCamera;
  std::unique_ptr<AntiAliasing> m_pAA;
};

}  // namespace drawrig
