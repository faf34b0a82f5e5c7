// The resource manager: a purge of 5,000 images held only by the cache
// (target at most 10 ms).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "qeb/xbase/Qebmo.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XResourceManager.h"

namespace {

void BM_Purge5000Images(benchmark::State& state) {
  QebPtr<IXUnknown> pKeep = XResourceManager::c_class.CreateInstance();
  XResourceManager* pManager = XResourceManager::c_pTheInstance;
  char szName[32];
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 5000; ++i) {
      XImageRef pImage(XImage::Create());
      std::snprintf(szName, sizeof(szName), "Image%05d.tga", i);
      pManager->AddImage(szName, pImage.get());
    }
    state.ResumeTiming();
    pManager->Purge(false);
  }
  pKeep = nullptr;
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XResourceManager);
}
BENCHMARK(BM_Purge5000Images)->Unit(benchmark::kMillisecond);

}  // namespace
