// One off-screen frame of the match scene on a real driver (Mesa's llvmpipe
// through EGL, no X): the program's scene script, the first match's world
// loaded as the program loads it, its land passes run after the clear
// sequence, seen over the island, drawn into a 1280 x 720 target. A frame's
// time includes waiting for the driver to finish it. The driver's
// rasteriser threads do most of the work: "process_cpu_ms" is the CPU time
// of every thread of the process per frame, which a loaded machine changes
// far less than the wall time. "pass_copies" counts the copies per frame
// of a pass's own target that the pass's draws sample (each waits for the
// driver to finish the pass's draws so far): none is expected.
//
// Each frame runs the world's and the post-processor's updates first, as
// the program's frame does (the world's gives the screen its copy of the
// background's target). The world draws into the script's picture; the
// post-processor's shapes put it on the target: BM_MatchSceneFrameOffScreen/0 with the combination
// alone, /1 with the screen blur, the bloom and the effects shape as well;
// /2, /3 and /4 add only one of the three, to show what each costs. /5 and
// /6 are /1 with the vignette at 0 (as a theme that names no vignette has
// it), every effect then at zero, so the effects shape would only copy the
// bloom's composite: /6 leaves the effects pass and the composite's pass
// out (the screen's combination draws the composite itself) while /5 draws
// every pass the script has (the passes' rules taken off), so /5 against
// /6 is what those cuts save, measured in the same run. In /1 and /3 the
// effects pass and the composite's pass are left out as well (the
// combination draws the composite, the vignette applied), in /4 the
// effects pass (the combination draws the effects shape in its place).
//
// BM_MatchSceneChainOverCombine draws the frames of /1 and /0 in turn, ten
// of each at a time, until each has kChainFrames, and gives both medians
// and their ratio ("chain_over_combine"): what the whole chain costs over
// the combination alone, measured so that a change in the machine's load
// falls on both alike.
//
// BM_MatchScenePassesOffScreen/0 and /1 draw the frames of /0 and /1 a pass
// at a time and give each pass's own time, to show which passes the frame's
// time goes to.
//
// BM_MatchSceneFrameWithFade/1 draws the frame with the fade shape at half
// alpha over it, /0 the same frame with the fade shape out of its layer.
//
// BM_MatchSceneFrameAgainstAnEmptyFrame draws 200 frames of /1 and then
// 200 of the same scene script with every layer emptied (its clears,
// targets and passes still run), in the same run, and gives both medians
// and their ratio ("frame_over_empty"): the frame's cost of what it shows
// over the script's own. (The world alone is shown: no creatures or
// particles are in this scene.)
//
// BM_PostProcessorUpdateWithShapes and ..AndFivePendingSlots time the
// post-processor's update with the eight shapes built, an effect moving or
// five explosion slots pending: no drawing.
//
// Run with QEB_SOURCE_DIR (the source tree) and QEB_DATA_DIR (the build's
// data folder, which holds the baked first world).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/BakedFile.h"
#include "game/app/BakedWorldLoader.h"
#include "game/render/FadeMan.h"
#include "bench/game/render/ExplosionRecordsDatum.h"
#include "game/render/PostProcessor.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"
#include "tests/common/worldsystem/WS_ResourceTestSupport.h"
#include "tests/support/SourceData.h"

namespace {

constexpr int32_t kFrameWidth = 1280, kFrameHeight = 720;

struct MatchScene {
  wstest::ProgramRenderManager rm;
  std::unique_ptr<wstest::WorldResourceScope> pResources;
  std::vector<uint8_t> world;
  uint32_t uTarget = 0, uFramebuffer = 0;
  QebPtr<XCamera> pPostCamera;
  float fPostTime = 0.0f;
  std::string strWhy;
  bool bReady = false;

  MatchScene() {
    if (!rm.Start(strWhy)) return;
    WS_RenderData::SetDrawingEnabled(true);
    XOglDrawAction::SetProgramFinder(&WS_RenderData::FindProgram);
    XOglDrawAction::SetTextureFinder(&WS_RenderData::FindTexture);
    if (!WS_RenderData::Get().AttachToRenderManager()) {
      strWhy = "the world's drawing could not be attached to the render manager";
      return;
    }
    pResources = std::make_unique<wstest::WorldResourceScope>();
    if (!pResources->IsReady()) {
      strWhy = "the world's resources could not be made";
      return;
    }
    WS_System* pWorld = WS_System::GetInstance();
    if (!pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false)) {
      strWhy = "the world system did not start";
      return;
    }
    pWorld->Update(1.0f / 60.0f);
    if (!LoadFirstWorld()) return;
    pWorld->Update(1.0f / 60.0f);
    for (int i = 0; i < 4; ++i) wstest::LandTick();
    WS_RenderData::Get().SetView(850.0f, -700.0f, 720.0f, static_cast<float>(kFrameWidth) / kFrameHeight);
    pWorld->Update(1.0f / 60.0f);
    // The full-screen layers' camera (the application's, in the program).
    pPostCamera = new XCamera;
    for (const char* pszLayer : {"PostProcessA:CombineLayers", "EffectsPass:EffectsLayer", "Pass_PP_BlurV:Layer_BlurV",
                                 "Pass_PP_BlurH:Layer_BlurH", "BloomLumPass:BloomLumLayer",
                                 "BloomCompositePass:BloomCompositeLayer", "BloomBlurV:BloomBlurVLayer",
                                 "BloomBlurH:BloomBlurHLayer"})
      rm.Get()->SetLayerCamera(pszLayer, static_cast<IXUnknown*>(pPostCamera.Get()));
    PostProcessor::GetInstance()->Enable();
    PostProcessor::GetInstance()->Update(fPostTime += 1.0f / 60.0f);
    if (!PostProcessor::GetInstance()->GetShape(PostProcessor::kShape_Combine).IsBuilt()) {
      strWhy = "the post-processor's combination was not built";
      return;
    }
    if (!WS_ShaderProgram::CreateTarget(kFrameWidth, kFrameHeight, XGL_RGBA8, XGL_RGBA, uTarget, uFramebuffer)) {
      strWhy = "the frame's target could not be made";
      return;
    }
    bReady = true;
  }

  bool LoadFirstWorld() {
    std::ifstream in(test_support::DataFolder() + "/Missions/FirstWorld.bkw", std::ios::binary);
    world.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (world.empty()) {
      strWhy = "no Missions/FirstWorld.bkw in the data folder (QEB_DATA_DIR)";
      return false;
    }
    IXMemoryMappedStream* pStream = QebCreateMemoryStream(world.data(), static_cast<uint32_t>(world.size()));
    bool bLoaded = false;
    {
      BakedFile file;
      if (file.OpenStream(pStream, BakedFile::kMode_Read))
        bLoaded = BakedWorldLoader::Load(file, strWhy);
      else
        strWhy = "the baked world did not open";
    }
    pStream->Release();
    return bLoaded;
  }

  // The chain drawn: the combination alone (0), with the screen blur, the
  // bloom and the effects shape as well (1), or with one of them: the screen
  // blur (2), the bloom (3), the effects shape reading the picture (4).
  void SetChain(int64_t iChain) {
    PostProcessor* pPost = PostProcessor::GetInstance();
    static const float s_fVignette = pPost->GetVignette();
    pPost->SetVignette(iChain >= 5 ? 0.0f : s_fVignette);
    const bool bWhole = iChain == 1 || iChain >= 5;
    pPost->EnableBloom(bWhole || iChain == 3);
    pPost->EnableBlur(bWhole || iChain == 2, true);
    if (ScenePass* pEffects = rm.Get()->GetSceneScript()->FindPass("EffectsPass"))
      pEffects->SetEnabled(bWhole || iChain == 3 || iChain == 4);
    const bool bRules = iChain != 5;
    rm.Get()->SetPassCopyRule("BloomCompositePass", bRules ? PostProcessor::CompositePassRule(pPost)
                                                           : XOpenGLRenderManager::PassCopyRule{});
    rm.Get()->SetPassCopyRule("EffectsPass",
                              bRules ? PostProcessor::EffectsPassRule(pPost) : XOpenGLRenderManager::PassCopyRule{});
  }

  // A frame's updates as the program makes them: the world's gives the
  // screen its copy of the background's target, then the post-processor's.
  void UpdateFrame() {
    WS_System::GetInstance()->Update(1.0f / 60.0f);
    PostProcessor::GetInstance()->Update(fPostTime += 1.0f / 60.0f);
  }

  void DrawFrame() {
    XGLWindows* gl = XGLWindows::GetInstance();
    UpdateFrame();
    gl->BindFramebuffer(XGL_FRAMEBUFFER, uFramebuffer);
    gl->Viewport(0, 0, kFrameWidth, kFrameHeight);
    rm.Get()->Render(1.0f / 60.0f, -1, -1);
    gl->Finish();
  }
};

double ProcessCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One scene for the whole run: the world's resources are made once.
MatchScene* Scene() {
  static MatchScene* s_pScene = new MatchScene;
  return s_pScene;
}

void BM_MatchSceneFrameOffScreen(benchmark::State& state) {
  MatchScene* s_pScene = Scene();
  if (!s_pScene->bReady) {
    state.SkipWithError(s_pScene->strWhy.c_str());
    return;
  }
  s_pScene->SetChain(state.range(0));
  s_pScene->DrawFrame();  // the first frame makes the passes' targets
  const double dCpuStart = ProcessCpuSeconds();
  const uint32_t uCopiesStart = s_pScene->rm.Get()->GetContext()->GetPassCopyCount();
  for (auto _ : state) s_pScene->DrawFrame();
  const auto dIterations = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["process_cpu_ms"] = 1000.0 * (ProcessCpuSeconds() - dCpuStart) / dIterations;
  // Copies of a pass's own target its draws sample (each waits for the
  // pass's draws so far), per frame.
  state.counters["pass_copies"] =
      static_cast<double>(s_pScene->rm.Get()->GetContext()->GetPassCopyCount() - uCopiesStart) / dIterations;
  state.counters["passes_drawn"] =
      static_cast<double>(s_pScene->rm.Get()->GetLastFramePasses().size());
}
BENCHMARK(BM_MatchSceneFrameOffScreen)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every layer of the scene script emptied while it lives: its children
// are taken out of its root (held here) and put back, in their order, when
// it goes.
class EmptiedLayers {
 public:
  explicit EmptiedLayers(SceneScript* pScript) {
    for (uint32_t i = 0; pScript != nullptr && i < pScript->GetNumLayers(); ++i) {
      SceneLayer* pLayer = pScript->GetLayer(i);
      XInteriorNode* pRoot = pLayer != nullptr ? pLayer->GetRootNode() : nullptr;
      const uint32_t uCount = pRoot != nullptr ? XSListCount(pRoot->m_Children) : 0u;
      if (uCount == 0) continue;
      Taken& taken = m_Taken.emplace_back();
      taken.pRoot = pRoot;
      for (uint32_t c = 0; c < uCount; ++c) {
        IXUnknown* pChild = static_cast<IXUnknown*>(XSListEntry(pRoot->m_Children, c));
        if (pChild != nullptr) pChild->AddRef();
        taken.children.push_back(pChild);
      }
      XMFImpl::RemoveInterfaces(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), 0, uCount);
    }
  }
  ~EmptiedLayers() {
    for (Taken& taken : m_Taken) {
      XMFImpl::InsertInterfaces(taken.pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), taken.children.data(), 0,
                                static_cast<uint32_t>(taken.children.size()));
      for (IXUnknown* pChild : taken.children)
        if (pChild != nullptr) pChild->Release();
    }
  }
  EmptiedLayers(const EmptiedLayers&) = delete;
  EmptiedLayers& operator=(const EmptiedLayers&) = delete;
  size_t GetEmptiedCount() const { return m_Taken.size(); }

 private:
  struct Taken {
    XInteriorNode* pRoot = nullptr;
    std::vector<IXUnknown*> children;
  };
  std::vector<Taken> m_Taken;
};

// The median of kFrames frames' times, in seconds.
constexpr int kMedianFrames = 200;
double MedianFrameSeconds(MatchScene* pScene) {
  std::vector<double> seconds;
  seconds.reserve(kMedianFrames);
  for (int i = 0; i < kMedianFrames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    pScene->DrawFrame();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(seconds.begin(), seconds.begin() + kMedianFrames / 2, seconds.end());
  return seconds[kMedianFrames / 2];
}

void BM_MatchSceneFrameAgainstAnEmptyFrame(benchmark::State& state) {
  MatchScene* s_pScene = Scene();
  if (!s_pScene->bReady) {
    state.SkipWithError(s_pScene->strWhy.c_str());
    return;
  }
  s_pScene->SetChain(1);
  s_pScene->DrawFrame();  // the first frame makes the passes' targets
  double dFrame = 0.0, dEmpty = 0.0;
  size_t uEmptied = 0;
  for (auto _ : state) {
    dFrame = MedianFrameSeconds(s_pScene);
    {
      EmptiedLayers emptied(s_pScene->rm.Get()->GetSceneScript());
      uEmptied = emptied.GetEmptiedCount();
      s_pScene->DrawFrame();
      dEmpty = MedianFrameSeconds(s_pScene);
    }
    state.SetIterationTime(dFrame);
  }
  if (uEmptied == 0) {
    state.SkipWithError("the scene script's layers held nothing to empty");
    return;
  }
  state.counters["frame_median_ms"] = 1000.0 * dFrame;
  state.counters["empty_median_ms"] = 1000.0 * dEmpty;
  state.counters["frame_over_empty"] = dEmpty > 0.0 ? dFrame / dEmpty : 0.0;
  state.counters["layers_emptied"] = static_cast<double>(uEmptied);
}
BENCHMARK(BM_MatchSceneFrameAgainstAnEmptyFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kChainFrames = 100, kChainBlock = 10;

void BM_MatchSceneChainOverCombine(benchmark::State& state) {
  MatchScene* s_pScene = Scene();
  if (!s_pScene->bReady) {
    state.SkipWithError(s_pScene->strWhy.c_str());
    return;
  }
  double dChain = 0.0, dCombine = 0.0;
  for (auto _ : state) {
    std::vector<double> chain, combine;
    chain.reserve(kChainFrames);
    combine.reserve(kChainFrames);
    while (chain.size() < static_cast<size_t>(kChainFrames)) {
      for (const int64_t iChain : {int64_t{1}, int64_t{0}}) {
        std::vector<double>& seconds = iChain == 1 ? chain : combine;
        s_pScene->SetChain(iChain);
        s_pScene->DrawFrame();  // the first frame after a switch settles the passes' targets
        for (int i = 0; i < kChainBlock; ++i) {
          const auto start = std::chrono::steady_clock::now();
          s_pScene->DrawFrame();
          seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
      }
    }
    for (std::vector<double>* pSeconds : {&chain, &combine})
      std::nth_element(pSeconds->begin(), pSeconds->begin() + kChainFrames / 2, pSeconds->end());
    dChain = chain[kChainFrames / 2];
    dCombine = combine[kChainFrames / 2];
    state.SetIterationTime(dChain);
  }
  state.counters["chain_median_ms"] = 1000.0 * dChain;
  state.counters["combine_median_ms"] = 1000.0 * dCombine;
  state.counters["chain_over_combine"] = dCombine > 0.0 ? dChain / dCombine : 0.0;
}
BENCHMARK(BM_MatchSceneChainOverCombine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The same frame as BM_MatchSceneFrameOffScreen with the same chain, drawn
// a pass at a time: the passes the whole frame drew, in its order, the
// driver made to finish each before the next is given. Each pass's counter
// ("<pass>_ms") is its time from its first command to its last pixel, so
// the passes that cost the frame stand out. The frame's own passes wait on
// one another much as these do: a pass that reads the target of one before
// it waits in its clear or its first draw until that one is drawn. Run
// with LP_NUM_THREADS=0 to see each pass's whole rasteriser cost on the
// calling thread, which another process's load hardly changes.
void BM_MatchScenePassesOffScreen(benchmark::State& state) {
  MatchScene* s_pScene = Scene();
  if (!s_pScene->bReady) {
    state.SkipWithError(s_pScene->strWhy.c_str());
    return;
  }
  s_pScene->SetChain(state.range(0));
  s_pScene->DrawFrame();  // the first frame makes the passes' targets and names them
  const std::vector<std::string> passes = s_pScene->rm.Get()->GetLastFramePasses();
  if (passes.empty()) {
    state.SkipWithError("the frame drew no pass");
    return;
  }
  XGLWindows* gl = XGLWindows::GetInstance();
  std::vector<double> seconds(passes.size(), 0.0);
  const double dCpuStart = ProcessCpuSeconds();
  std::string strFailed;
  for (auto _ : state) {
    s_pScene->UpdateFrame();
    gl->BindFramebuffer(XGL_FRAMEBUFFER, s_pScene->uFramebuffer);
    gl->Viewport(0, 0, kFrameWidth, kFrameHeight);
    for (size_t i = 0; i < passes.size() && strFailed.empty(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      if (s_pScene->rm.Get()->RenderPassNow(passes[i].c_str()) != 0) strFailed = passes[i];
      gl->Finish();
      seconds[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (!strFailed.empty()) {
      state.SkipWithError(("the pass " + strFailed + " could not be drawn alone").c_str());
      break;
    }
  }
  if (!strFailed.empty()) return;
  const auto dIterations = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["process_cpu_ms"] = 1000.0 * (ProcessCpuSeconds() - dCpuStart) / dIterations;
  for (size_t i = 0; i < passes.size(); ++i) state.counters[passes[i] + "_ms"] = 1000.0 * seconds[i] / dIterations;
}
BENCHMARK(BM_MatchScenePassesOffScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

float g_FadeBenchNow = 0.0f;

// The frame with the fade at half alpha over the whole picture, or without
// the fade, in the same run.
void BM_MatchSceneFrameWithFade(benchmark::State& state) {
  MatchScene* s_pScene = Scene();
  if (!s_pScene->bReady) {
    state.SkipWithError(s_pScene->strWhy.c_str());
    return;
  }
  s_pScene->SetChain(0);
  SceneLayer* pLayer = s_pScene->rm.Get()->GetSceneScript()->FindLayer("PostProcessA:PPL_Fade");
  XGroup* pLayerGroup = pLayer != nullptr ? pLayer->GetGroup() : nullptr;
  if (pLayerGroup == nullptr) {
    state.SkipWithError("the scene has no fade layer");
    return;
  }
  s_pScene->rm.Get()->SetLayerCamera("PostProcessA:PPL_Fade", static_cast<IXUnknown*>(s_pScene->pPostCamera.Get()));
  FadeMan::SetClock([] { return g_FadeBenchNow; });
  auto pFade = std::make_unique<FadeMan>();
  QebPtr<XGroup> pGroup;
  pGroup.Attach(XSNewContainer<XGroup>());
  const bool bFade = state.range(0) != 0;
  if (bFade) {
    pFade->BuildFadeShape(pGroup.Get());
    const float afClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    g_FadeBenchNow = 0.0f;
    pFade->StartFade(afClear, afBlack, 1.0f, "PostProcessA:PPL_Fade");
    pFade->GraphicalUpdate(0.0f);
    g_FadeBenchNow = 0.5f;
    pFade->GraphicalUpdate(0.0f);
    XMFImpl::AppendInterface(pLayerGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pGroup.Get()));
  }
  s_pScene->DrawFrame();
  const double dCpuStart = ProcessCpuSeconds();
  for (auto _ : state) s_pScene->DrawFrame();
  state.counters["process_cpu_ms"] =
      1000.0 * (ProcessCpuSeconds() - dCpuStart) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  if (bFade)
    XMFImpl::RemoveInterfaces(pLayerGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                              XSListCount(pLayerGroup->m_Children) - 1, 1);
  pFade.reset();
  FadeMan::SetClock(nullptr);
}
BENCHMARK(BM_MatchSceneFrameWithFade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The post-processor's update with its eight shapes built and its effects
// moving (a vivid flash started each iteration): no drawing.
void BM_PostProcessorUpdateWithShapes(benchmark::State& state) {
  MatchScene* s_pScene = Scene();
  if (!s_pScene->bReady) {
    state.SkipWithError(s_pScene->strWhy.c_str());
    return;
  }
  PostProcessor* pPost = PostProcessor::GetInstance();
  for (auto _ : state) {
    pPost->FlashVivid(0.1f, 0.0f, 0.1f, 0.5f);
    benchmark::DoNotOptimize(pPost->Update(s_pScene->fPostTime += 1.0f / 60.0f));
  }
}
BENCHMARK(BM_PostProcessorUpdateWithShapes)->Unit(benchmark::kMicrosecond);

// The post-processor's update with its eight shapes built and five pending
// explosion slots (three waiting, two playing in parallel): no drawing.
// Loading five records costs far more than the update, so the records are
// loaded again before each update and only the update is timed.
void BM_PostProcessorUpdateWithShapesAndFivePendingSlots(benchmark::State& state) {
  MatchScene* s_pScene = Scene();
  if (!s_pScene->bReady) {
    state.SkipWithError(s_pScene->strWhy.c_str());
    return;
  }
  static const bool s_bScripts = (QebScript::Datum::InitSystem(), true);
  (void)s_bScripts;
  const QebPtr<QebScript::Datum> pRoot = benchsupport::MakeFiveExplosionRecords();
  PostProcessor* pPost = PostProcessor::GetInstance();
  for (auto _ : state) {
    pPost->LoadExplosionEffects(pRoot.Get());
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(pPost->Update(s_pScene->fPostTime += 1.0f / 60.0f));
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  for (PostProcessor::Shape eShape : {PostProcessor::kShape_Combine, PostProcessor::kShape_Effects})
    if (!pPost->GetShape(eShape).IsBuilt()) state.SkipWithError("a shape went missing");
}
BENCHMARK(BM_PostProcessorUpdateWithShapesAndFivePendingSlots)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
