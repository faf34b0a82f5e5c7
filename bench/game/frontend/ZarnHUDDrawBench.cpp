// The drawn HUD's submit on the CPU (no OpenGL: the records the frame's
// drawing would take): 48 damage numbers and the fuse timer shown from
// their captures, and a frame in which 25 of the numbers take their
// pictures again. The program's scene script, a world camera of one unit a
// pixel on an 800 x 600 screen, DejaVu Sans for the HUD's face.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/ui/FM_FontManager.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_String.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDFuseTimer.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/support/SourceData.h"

namespace {

class DrawnHud {
 public:
  DrawnHud() {
    LogicalGuiInput::Initialise();
    if (InputSystem::FindChannel("ZarnPanelNext") < 0) InputSystem::AddChannel("ZarnPanelNext");
    m_pRm = new XOpenGLRenderManager;
    XOpenGLRenderManager::c_pTheInstance = m_pRm.Get();
    std::ifstream in(test_support::SourceDataFolder() + "/Scripts/SceneScript.xss", std::ios::binary);
    const std::string strScript((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* pScript = new SceneScript(800, 600);
    pScript->AddRef();
    m_bReady = pScript->Parse(strScript.c_str()) == 0;
    m_pRm->SetSceneScript(pScript);
    pScript->Release();
    m_bReady = m_bReady && m_pRm->InitialiseCapture();
    cVI2_2DSystem::GetInstance()->SetScreenSize(800.0f, 600.0f);
    QebPtr<XCamera> pCamera = new XCamera;
    pCamera->SetFrustum(-400.0f, 400.0f, -300.0f, 300.0f, 1.0f, 2000.0f, true);
    pCamera->SetPosition(XVector3f{0.0f, 0.0f, 500.0f});
    pCamera->SetLookAt(XVector3f{0.0f, 0.0f, 0.0f});
    pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
    m_pRm->SetLayerCamera(ZarnHUDMan::kWorldCameraLayerName, static_cast<IXCamera*>(pCamera.Get()));
    // A font folder that lists no special character; the face is the fallback.
    m_Root = std::filesystem::temp_directory_path() / ("zarnhud_bench_" + std::to_string(::getpid()));
    cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
    pPaths->AddAlias("[FONT]", "<FONT>", "/ui_fonts/");
    pPaths->SetRoot((m_Root.string() + "/").c_str());
    cVUZ_String strFolder;
    pPaths->GetPath("[FONT]", "<FONT>", strFolder);
    std::filesystem::create_directories(std::string(strFolder.c_str()));
    std::ofstream(std::string(strFolder.c_str()) + "/specialchars_pc.txt") << "icons/none.png\r\n";
    FM_FontManager* pFonts = FM_FontManager::GetInstance();
    pFonts->SetFallbackFaceFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    m_bReady = m_bReady && pFonts->Initialise(2048.0f);
    pFonts->AddFont(ZarnHUDDraw::kPlateFace, 20, 1021);
    m_bReady = m_bReady && pFonts->FindFont(ZarnHUDDraw::kPlateFace, 20) != nullptr;
    m_pHud = new ZarnHUDMan;
    m_pHud->Initialize();
    for (int32_t i = 0; i < ZarnHUDMan::kNumDamageNumbers; ++i)
      m_pHud->ShowDamage(-360.0f + 15.0f * static_cast<float>(i), -200.0f + 8.0f * static_cast<float>(i), 0.0f,
                         10u + static_cast<uint32_t>(i));
    m_pHud->GetFuseTimer()->SetVisible(true);
    m_pHud->GetFuseTimer()->SetTime(3.5f);
    Frame();  // the pictures
  }
  ~DrawnHud() {
    ForEachTaskChild(m_pHud.Get(), [](TaskObject* p) { p->OnRemoved(); });
    m_pHud->OnRemoved();
    m_pHud = nullptr;
    FM_FontManager::DestroyInstance();
    cVI2_2DSystem::DestroyInstance();
    XOpenGLRenderManager::c_pTheInstance = nullptr;
    m_pRm = nullptr;
    LogicalGuiInput::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(m_Root, error);
  }
  bool IsReady() const { return m_bReady; }
  // One frame of the HUD; the layers emptied as the frame's drawing would.
  void Frame() {
    m_fTime += 1.0f / 60.0f;
    m_pHud->GraphicalUpdate(m_fTime);
    ForEachTaskChild(m_pHud.Get(), [&](TaskObject* p) {
      if ((p->GetFlags() & TaskObject::kLogicSuspended) == 0) p->GraphicalUpdate(m_fTime);
    });
    m_pRm->GetPrimitiveSystem().ResetLayers();
  }
  // Numbers 0..n-1 take their pictures again in the next frame.
  void Dirty(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      ZarnHUDDamage* p = m_pHud->GetDamageNumber(i);
      const ZarnHUDDamage::Block& b = p->GetBlock();
      p->Start(b.m_Position[0], b.m_Position[1], b.m_Position[2], 10u + static_cast<uint32_t>(i),
               ZarnHUDDamage::kStyle_Damage);
    }
  }

 private:
  QebPtr<XOpenGLRenderManager> m_pRm;
  QebPtr<ZarnHUDMan> m_pHud;
  std::filesystem::path m_Root;
  float m_fTime = 0.0f;
  bool m_bReady = false;
};

void ZarnHUDDrawBenchFromCaptures(benchmark::State& state) {
  DrawnHud hud;
  if (!hud.IsReady()) {
    state.SkipWithError("no scene script, capture or font");
    return;
  }
  for (auto _ : state) hud.Frame();
}
BENCHMARK(ZarnHUDDrawBenchFromCaptures)->Unit(benchmark::kMicrosecond);

void ZarnHUDDrawBench25NewCaptures(benchmark::State& state) {
  DrawnHud hud;
  if (!hud.IsReady()) {
    state.SkipWithError("no scene script, capture or font");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    hud.Dirty(static_cast<int32_t>(ZarnHUDMan::kMaxCapturesPerFrame));
    state.ResumeTiming();
    hud.Frame();
  }
}
BENCHMARK(ZarnHUDDrawBench25NewCaptures)->Unit(benchmark::kMicrosecond);

}  // namespace
