// The drawn HUD's submit on the CPU (no OpenGL: the records the frame's
// drawing would take): 48 damage numbers and the fuse timer shown from
// their captures, and a frame in which 25 of the numbers take their
// pictures again; then the same over a round of six teams of eight, whose
// 48 creatures' plates are drawn too (the busiest frame of a match). The
// program's scene script, a world camera of one unit a pixel on an
// 800 x 600 screen, DejaVu Sans for the HUD's face.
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
#include "game/frontend/ZarnHUDPanel.h"
#include "game/creatures/ZarnMan.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/match/TurnLogic.h"
#include "qeb/xbase/QebAssert.h"
#include "tests/game/gadgets/MatchLandSupport.h"
#include "tests/game/match/MatchFlowHarness.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/support/SourceData.h"

namespace {

using namespace matchflow_test;

void IgnoreAsserts(const char*, const char*, int32_t, const char*) {}

// What the HUD draws with: the render manager with the program's scene
// script and its capture surface, the 2-D system's screen, a world camera
// and the plate face.
class HudDrawing {
 public:
  HudDrawing() {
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
  }
  ~HudDrawing() {
    FM_FontManager::DestroyInstance();
    cVI2_2DSystem::DestroyInstance();
    XOpenGLRenderManager::c_pTheInstance = nullptr;
    m_pRm = nullptr;
    LogicalGuiInput::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(m_Root, error);
  }
  bool IsReady() const { return m_bReady; }
  // An orthographic camera over fWidth x 0.75 fWidth world units about
  // (fX, fY).
  void LookAt(float fX, float fY, float fWidth) {
    QebPtr<XCamera> pCamera = new XCamera;
    const float fHalfWidth = fWidth * 0.5f, fHalfHeight = fWidth * 0.375f;
    pCamera->SetFrustum(-fHalfWidth, fHalfWidth, -fHalfHeight, fHalfHeight, 1.0f, 2000.0f, true);
    pCamera->SetPosition(XVector3f{fX, fY, 500.0f});
    pCamera->SetLookAt(XVector3f{fX, fY, 0.0f});
    pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
    m_pRm->SetLayerCamera(ZarnHUDMan::kWorldCameraLayerName, static_cast<IXCamera*>(pCamera.Get()));
  }
  // One frame of the HUD; the layers emptied as the frame's drawing would.
  void Frame(ZarnHUDMan* pHud) {
    m_fTime += 1.0f / 60.0f;
    pHud->GraphicalUpdate(m_fTime);
    ForEachTaskChild(pHud, [&](TaskObject* p) {
      if ((p->GetFlags() & TaskObject::kLogicSuspended) == 0) p->GraphicalUpdate(m_fTime);
    });
    m_uLastPlateRecords = 0;
    if (const XPrimitiveLayer* pLayer = m_pRm->GetPrimitiveSystem().GetLayer(pHud->GetNamePlateLayer()))
      m_uLastPlateRecords = static_cast<uint32_t>(pLayer->m_Count);
    m_pRm->GetPrimitiveSystem().ResetLayers();
  }
  uint32_t GetLastPlateRecords() const { return m_uLastPlateRecords; }

 private:
  QebPtr<XOpenGLRenderManager> m_pRm;
  std::filesystem::path m_Root;
  float m_fTime = 0.0f;
  uint32_t m_uLastPlateRecords = 0;
  bool m_bReady = false;
};

// The HUD's 48 damage numbers, started along a slope from (fX, fY).
void ShowDamageNumbers(ZarnHUDMan& hud, float fX, float fY) {
  for (int32_t i = 0; i < ZarnHUDMan::kNumDamageNumbers; ++i)
    hud.ShowDamage(fX + 15.0f * static_cast<float>(i), fY + 8.0f * static_cast<float>(i), 0.0f,
                   10u + static_cast<uint32_t>(i));
}

// Numbers 0..n-1 take their pictures again in the next frame.
void DirtyDamageNumbers(ZarnHUDMan& hud, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    ZarnHUDDamage* p = hud.GetDamageNumber(i);
    const ZarnHUDDamage::Block& b = p->GetBlock();
    p->Start(b.m_Position[0], b.m_Position[1], b.m_Position[2], 10u + static_cast<uint32_t>(i),
             ZarnHUDDamage::kStyle_Damage);
  }
}

// A HUD of its own: numbers and the fuse timer, no creatures.
class DrawnHud {
 public:
  DrawnHud() {
    m_Drawing.LookAt(0.0f, 0.0f, 800.0f);
    m_pHud = new ZarnHUDMan;
    m_pHud->Initialize();
    ShowDamageNumbers(*m_pHud, -360.0f, -200.0f);
    m_pHud->GetFuseTimer()->SetVisible(true);
    m_pHud->GetFuseTimer()->SetTime(3.5f);
    Frame();  // the pictures
  }
  ~DrawnHud() {
    ForEachTaskChild(m_pHud.Get(), [](TaskObject* p) { p->OnRemoved(); });
    m_pHud->OnRemoved();
    m_pHud = nullptr;
  }
  bool IsReady() const { return m_Drawing.IsReady(); }
  void Frame() { m_Drawing.Frame(m_pHud.Get()); }
  void Dirty(int32_t n) { DirtyDamageNumbers(*m_pHud, n); }

 private:
  HudDrawing m_Drawing;
  QebPtr<ZarnHUDMan> m_pHud;
};

// A round of six teams of eight on a girder 1,200 wide, in its first turn:
// the round's HUD with a plate over each of its 48 creatures and 48 damage
// numbers among them, seen whole by the camera.
class DrawnRoundHud {
 public:
  DrawnRoundHud() {
    QebSetAssertHook(&IgnoreAsserts);
    gadgettest::StartMatchRun();
    m_pMasks = gadgettest::BuildMatchLand(
        [](WS_CollisionManager& collision) { collision.FillGirder(0.0f, 200.0f, 600.0f, 100.0f, 0.0f); });
    SpecOptions o;
    o.uTeams = 6;
    o.uZarnsPerTeam = 8;
    o.uTurnTimeSecs = 60;
    o.uRoundTimeMins = 10;
    BuildMatchSpec(o);
    m_pHarness = std::make_unique<FlowHarness>();
    AddLocalRound(*m_pHarness, o.uTeams, m_pEnder, m_pRound);
    for (int i = 0; i < 20 && !m_pRound->IsSignalled(BaseFlowLogic::kSignal_Init); ++i) m_pHarness->Tick();
    m_pRound->Open();
    for (int i = 0; i < 3000 && !InTurn(); ++i) m_pHarness->Tick();
    m_pHud = ZarnHUDMan::GetInstance();
    m_Drawing.LookAt(0.0f, 200.0f, 1600.0f);
    if (m_pHud == nullptr) return;
    ShowDamageNumbers(*m_pHud, -560.0f, 150.0f);
    // Every plate and number takes its picture, 25 a frame.
    for (int i = 0; i < 6; ++i) Frame();
  }
  ~DrawnRoundHud() {
    m_pHarness->GetTaskMan()->LockTaskTree(false);
    TaskMan::RemoveAllChildren(m_pHarness->GetRoot());
    m_pRound = nullptr;
    m_pEnder = nullptr;
    m_pHarness.reset();
    m_pMasks = nullptr;
    gadgettest::ClearMatchLand();
    gadgettest::EndMatchRun();
    QebSetAssertHook(nullptr);
  }
  // Why the round cannot be measured, or null.
  const char* Problem() const {
    if (!m_Drawing.IsReady()) return "no scene script, capture or font";
    if (m_pHud == nullptr) return "the round made no HUD";
    if (ZarnMan::GetInstance() == nullptr || ZarnMan::GetInstance()->GetNumZarns() != ZarnHUDMan::kNumPanels)
      return "the round has not 48 creatures";
    if (!InTurn()) return "the round's first turn never started";
    return nullptr;
  }
  void Frame() { m_Drawing.Frame(m_pHud); }
  void Dirty(int32_t n) { DirtyDamageNumbers(*m_pHud, n); }
  // Plates that show their creature's name and health.
  uint32_t CountShownPlates() const {
    uint32_t n = 0;
    for (int32_t i = 0; i < ZarnHUDMan::kNumPanels; ++i)
      n += m_pHud->GetPanel(i) != nullptr && m_pHud->GetPanel(i)->IsVisible() ? 1u : 0u;
    return n;
  }
  uint32_t GetLastPlateRecords() const { return m_Drawing.GetLastPlateRecords(); }

 private:
  bool InTurn() const {
    const auto* pTurn = m_pRound != nullptr ? static_cast<const TurnLogic*>(m_pRound->GetTurnLogic()) : nullptr;
    return pTurn != nullptr && pTurn->GetMainState() == TurnLogic::kMainState_InTurn;
  }

  HudDrawing m_Drawing;
  QebPtr<CollisionMasks> m_pMasks;
  std::unique_ptr<FlowHarness> m_pHarness;
  QebPtr<BaseRoundEnder> m_pEnder;
  QebPtr<BaseRoundLogic> m_pRound;
  ZarnHUDMan* m_pHud = nullptr;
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

// The busiest frame: 48 plates and 48 numbers shown from their captures;
// with an argument of 1, 25 of the numbers take their pictures again each
// frame (the ratio of the two is the cost of a frame's capture budget).
void ZarnHUDDrawBench48PlatesAnd48Numbers(benchmark::State& state) {
  DrawnRoundHud round;
  if (const char* pszProblem = round.Problem()) {
    state.SkipWithError(pszProblem);
    return;
  }
  const bool bRecapture = state.range(0) != 0;
  for (auto _ : state) {
    if (bRecapture) {
      state.PauseTiming();
      round.Dirty(static_cast<int32_t>(ZarnHUDMan::kMaxCapturesPerFrame));
      state.ResumeTiming();
    }
    round.Frame();
  }
  state.counters["plates_shown"] = round.CountShownPlates();
  state.counters["plate_layer_records"] = round.GetLastPlateRecords();
}
BENCHMARK(ZarnHUDDrawBench48PlatesAnd48Numbers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
