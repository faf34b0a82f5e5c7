// The render manager's frame on the recording driver: 10,000 quad shapes in
// the layers of 30 passes, culled into their bins, each pass made current,
// viewed and drawn (targets: under 1 us a shape, under 4 ms a frame), and
// the heap allocations one frame makes (target: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "XGLFakeDriver.h"
#include "bench/support/BenchAllocationCount.h"
#include "XOglTestShapes.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/DrawActionStart.h"

namespace {

constexpr uint32_t kShapes = 10000;
constexpr uint32_t kPasses = 30;

void BM_RenderTenThousandShapesOverThirtyPasses(benchmark::State& state) {
  StartDrawActionOnce();
  XGLFakeDriver& d = XGLFakeDriver::Get();
  d.InstallAndInitialise();
  XGLTestHost host;
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  const uint32_t uGame = pDisplays->Create(new XGLDisplay, "Game", &host, &host);
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  XRenderInit init;
  if (uGame == 0 || pRm->Initialise(&init, nullptr, nullptr) != 0) {
    state.SkipWithError("no render manager on the recording driver");
    return;
  }
  // Passes alternate opaque and transparent; a third of the shapes are
  // transparent, so each pass draws one bin of its layer.
  std::string strScript;
  for (uint32_t p = 0; p < kPasses; ++p)
    strScript += "Define Pass 'Pass" + std::to_string(p) + "' Using Canvas None " +
                 (p % 2 ? "Transparent" : "Opaque") + "\n{\n 'Layer'\n}\n";
  auto* pScript = new SceneScript(1280, 720);
  pScript->AddRef();
  pScript->Parse(strScript.c_str());
  pRm->SetSceneScript(pScript);
  std::vector<XContainer*> made;
  for (uint32_t i = 0; i < kShapes; ++i) {
    XPsShape* pShape = MakeQuadShape(made);
    if (i % 3 == 0) pShape->m_Flags = 2;
    SceneLayer* pLayer = pScript->GetPassLayer(i % kPasses, 0);
    XMFImpl::AppendInterface(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pShape));
  }
  d.bRecord = false;
  // One frame first: buffers and bins reach their size.
  pRm->Render(1.0f / 60.0f, -1, -1);
  const uint64_t uCallsBefore = d.uCallCount;
  const uint64_t uAllocationsBefore = BenchAllocationCount();
  for (auto _ : state) pRm->Render(1.0f / 60.0f, -1, -1);
  const double dFrames = static_cast<double>(state.iterations());
  state.counters["allocations_per_frame"] = static_cast<double>(BenchAllocationCount() - uAllocationsBefore) / dFrames;
  state.counters["driver_calls_per_frame"] = static_cast<double>(d.uCallCount - uCallsBefore) / dFrames;
  state.counters["passes_drawn"] = static_cast<double>(pRm->GetLastFramePasses().size());
  state.counters["ns_per_shape"] = benchmark::Counter(dFrames * kShapes, benchmark::Counter::kIsRate |
                                                                             benchmark::Counter::kInvert);
  d.bRecord = true;
  pRm->SetSceneScript(nullptr);
  pScript->Release();
  for (XContainer* p : made) p->Release();
  pRm->Shutdown();
  pRm = nullptr;
  pDisplays->Destroy(uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}
BENCHMARK(BM_RenderTenThousandShapesOverThirtyPasses)->Unit(benchmark::kMillisecond);

}  // namespace
