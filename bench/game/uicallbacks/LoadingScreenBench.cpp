// Target: loading a baked level the way the loading scene does, chunk 2
// (the match set-up) then chunks 3, 1, 4, 5 and 6 (the world) of the first
// level, <= 1.5 s. The data folder is the build's (tests/support/SourceData.h),
// where the build makes the level.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/frontend/NUI_Cache.h"
#include "game/matchspec/MatchSpec.h"
#include "game/uicallbacks/UICB_Scene_LoadingScreen.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/SourceData.h"

namespace {

void LoadingScreenBenchMount() {
  static bool s_bMounted = false;
  if (s_bMounted) return;
  s_bMounted = true;
  const std::string strData = test_support::DataFolder();
  IXStorage* pFiles = QebGetDefaultFileSystem();
  pFiles->AddRef();
  XMultiStorage* pRoot = XMultiStorage::Create();
  pRoot->AddRef();
  pRoot->AddStorage(pFiles);
  pRoot->AddAlias("common", strData.c_str(), nullptr);
  QebSetDefaultFileSystem(pRoot);
}

void BM_LoadBakedLevel(benchmark::State& state) {
  LoadingScreenBenchMount();
  QebScript::Datum::InitSystem();
  GameOptions::Create();
  NUI_Cache::Create();
  bool bLoaded = true;
  for (auto _ : state) {
    state.PauseTiming();
    WS_System::DestroyInstance();
    WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
    UICB_Scene_LoadingScreen::Reset();
    gUICB_LoadingScreen_DATA.m_LevelName = "FirstWorld";
    state.ResumeTiming();
    bLoaded =
        bLoaded && UICB_Scene_LoadingScreen::ReadBakedLevel() && UICB_Scene_LoadingScreen::LoadBakedWorld();
  }
  if (!bLoaded) state.SkipWithError("the first level did not load");
  UICB_Scene_LoadingScreen::Reset();
  MatchSpec::Kill();
  WS_System::DestroyInstance();
  NUI_Cache::Destroy();
  GameState::GetInstance()->Reset();
  GameOptions::Release();
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_LoadBakedLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
