// The front end's movie and engine-object items on llvmpipe (EGL, no
// display). The movie item: one update and draw of a 1280 x 720 clip's
// frame through the engine's movie player, the newest decoded frame
// uploaded into the player's texture (the clip decodes unpaced, so a frame
// waits at each update). The engine-object item: one capture and draw of
// a mesh: its animation posed, the capture of the object recorded on the
// capture layer and the capture's quad on the item's layer (the records;
// the capture layer's own draw belongs to the render pass).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <chrono>

#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DMovie.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVUZ_Paths.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xmovie/MemoryBufferedFilter.h"
#include "qeb/xmovie/XMovieBlackBoxPC.h"
#include "qeb/xmovie/XMoviePlayer.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/support/EglTestContext.h"
#include "bench/support/BenchMovieClip.h"
#include "tests/common/ui/VI2QebTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/PrimitiveRecords.h"
#include "tests/support/SourceData.h"

namespace UIMovieQebBench {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

struct MovieStage {
  std::unique_ptr<sys::GlEglContext> pEgl;
  std::string strWhy;
  std::filesystem::path folder;
  std::unique_ptr<test_support::InstalledRenderManager> pRm;
  cVI2_2DScene scene;
  cVI2_2DMovie* pMovie = nullptr;
  QebPtr<IXMovieBlackBox> pSource;

  MovieStage() {
    XS_RegisterClasses();
    QebMovieRegisterClasses();
    QebClassManager::Start();
    pEgl = test_support::MakeEglTestContext(strWhy);
    if (!pEgl) return;
    XDisplayManager* pDisplays = XDisplayManager::GetInstance();
    pDisplays->BeginDisplay(pDisplays->Create(new XGLDisplay, "Game", pEgl.get(), pEgl.get()));
    folder = std::filesystem::temp_directory_path() / "zarns-ui-movie-bench";
    std::filesystem::create_directories(folder / "video");
    if (!bench_support::WriteBenchMovieClip((folder / "video" / "BenchClip.wmv").string(), 90, &strWhy)) {
      pEgl.reset();
      return;
    }
    pRm = std::make_unique<test_support::InstalledRenderManager>();
    cVI2_2DSystem::GetInstance()->Initialise({}, {}, false, nullptr, nullptr);
    cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
    pPaths->AddAlias("[VIDEO]", "<VIDEO>", "/video/");
    pPaths->SetRoot((folder.string() + "/").c_str());
    cRM_System* pResources = cRM_System::GetInstance();
    pResources->Initialise(nullptr, 2, false);
    pResources->CreateResource(cRM_System::kTypeVideo, 1)->SetFileName("BenchClip.wmv");
    scene.Initialise(0);
    pMovie = static_cast<cVI2_2DMovie*>(
        scene.CreateItem(VI2UI_TYPE_VIDEO, XID(VI2UI_TYPE_VIDEO, 2).ToU32(), 0));
    pMovie->SetRect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    pMovie->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
    // The one source the player takes, made first: it decodes unpaced.
    pSource.Attach(QebCreateObjectWithInterface<IXMovieBlackBox>(CLSID_XMovieBlackBoxPC, IID_IXMovieBlackBox));
    if (pSource) static_cast<XMovieBlackBoxPC*>(pSource.Get())->SetPaced(false);
  }
  ~MovieStage() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

MovieStage& GetMovieStage() {
  static MovieStage s_Stage;
  return s_Stage;
}

void BM_MovieItemUpdateAndDrawOf1280x720Frame(benchmark::State& state) {
  MovieStage& m = GetMovieStage();
  if (!m.pEgl || !m.pMovie) {
    state.SkipWithError(("no OpenGL through EGL: " + m.strWhy).c_str());
    return;
  }
  XGLWindows* gl = XGLWindows::GetInstance();
  XPrimitiveSystem& primitives = m.pRm->Primitives();
  const uint32_t uVideo = XID(cRM_System::kTypeVideo, 1).ToU32();
  uint32_t uFrames = 0;
  auto* pSource = static_cast<XMovieBlackBoxPC*>(m.pSource.Get());
  for (auto _ : state) {
    // Untimed: the next frame decoded (the decode thread's work), or the
    // movie started again at its end.
    state.PauseTiming();
    if (!m.pMovie->IsMoviePlaying()) m.pMovie->SetResID(uVideo);
    for (int i = 0; i < 20000 && pSource && pSource->IsPlaying() && pSource->GetFilter() &&
                    !pSource->GetFilter()->HasNewFrame();
         ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    state.ResumeTiming();
    primitives.ResetLayers();
    m.pMovie->Render();
    gl->Finish();
    uFrames += m.pRm->Records(static_cast<int32_t>(m.pMovie->GetRenderLayer())).size() != 0 ? 1u : 0u;
  }
  state.counters["uploads"] = static_cast<double>(pSource ? pSource->GetUploadCount() : 0u);
  state.counters["drawn"] = static_cast<double>(uFrames);
}
BENCHMARK(BM_MovieItemUpdateAndDrawOf1280x720Frame)->Unit(benchmark::kMillisecond);

// The engine-object item: a mesh playing a looping clip, so that every
// update poses it and captures it again. The stage lives for the program:
// the mesh kind's instance pool outlives a manager.
struct QebStage {
  test_support::InstalledRenderManager rm;
  std::unique_ptr<xrmtest::GrmTestScope> pGrm;
  QebPtr<XMeshDescriptor> pMesh;
  cVI2_2DScene scene;
  cVI2_2DQeb* pItem = nullptr;
  std::string strWhy;

  QebStage() {
    xrmbundletest::StartClasses();
    cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
    p2D->Initialise({}, {}, false, nullptr, nullptr);
    p2D->GetClock().Start();
    std::ifstream in(test_support::SourceDataFolder() + "/Scripts/SceneScript.xss", std::ios::binary);
    const std::string strScript((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* pScript = new SceneScript(1280, 720);
    pScript->AddRef();
    const bool bParsed = pScript->Parse(strScript.c_str()) == 0;
    rm.Get()->SetSceneScript(pScript);
    pScript->Release();
    if (!bParsed || !rm.Get()->InitialiseCapture()) {
      strWhy = "the program's scene script has no capture pass";
      return;
    }
    rm.Primitives().GetCapture().SetSurfaceTexture(1);
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    pGrm = std::make_unique<xrmtest::GrmTestScope>();
    pGrm->pGrm->SetMaxInstances(kRDT_Mesh, 6);
    pGrm->Start();
    pGrm->pGrm->SetSceneScript(pScript);
    pMesh = vi2qebtest::MakeClipMesh();
    pGrm->pGrm->RegisterDescriptor(pMesh);
    cRM_System* pResources = cRM_System::GetInstance();
    pResources->Initialise(nullptr, 2, false);
    pResources->CreateResource(cRM_System::kTypeScene, 1)->SetFileName("ui_qeb/Mesh.Zarn.xDesc");
    scene.Initialise(0);
    pItem = static_cast<cVI2_2DQeb*>(scene.CreateItem(VI2UI_TYPE_QEB, XID(VI2UI_TYPE_QEB, 2).ToU32(), 0));
    pItem->SetRect(0.0f, 0.0f, 256.0f, 256.0f);
    pItem->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
    pItem->SetDefaultAnimation("Walk", true);
    pItem->SetResID(XID(cRM_System::kTypeScene, 1).ToU32());
    if (!pItem->GetQebObject()) strWhy = "the mesh could not be made";
  }
};

QebStage& GetQebStage() {
  static QebStage s_Stage;
  return s_Stage;
}

void BM_QebItemCaptureAndDrawOfOneMesh(benchmark::State& state) {
  QebStage& q = GetQebStage();
  if (!q.strWhy.empty()) {
    state.SkipWithError(q.strWhy.c_str());
    return;
  }
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  static double s_dTime = 0.0;
  size_t uQuads = 0, uCaptures = 0;
  const int32_t iLayer = static_cast<int32_t>(q.pItem->GetRenderLayer());
  const int32_t iCapture = q.rm.Primitives().GetCaptureLayer3D();
  for (auto _ : state) {
    q.rm.Primitives().ResetLayers();
    s_dTime += 1.0 / 60.0;
    p2D->GetClock().Advance(s_dTime);
    q.pItem->Render();
    uQuads += q.rm.Records(iLayer).size();
    uCaptures += q.rm.Records(iCapture).size();
  }
  state.counters["quads"] = static_cast<double>(uQuads);
  state.counters["captures"] = static_cast<double>(uCaptures);
}
BENCHMARK(BM_QebItemCaptureAndDrawOfOneMesh)->Unit(benchmark::kMillisecond);

}  // namespace UIMovieQebBench
