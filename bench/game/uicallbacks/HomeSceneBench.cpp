// Target: the main menu's update with every front-end request down (the
// menu resting on top of the flow) takes at most 5 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "game/app/GameOptions.h"
#include "game/frontend/NUI_Cache.h"
#include "game/uicallbacks/UICB_Scene_Home.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The menu's elements on a standalone scene, entered.
struct HomeBenchScene {
  // The script data system, the options, the cache and the flags are in place before the scene
  // exists, because the ENTER and UPDATE calls below already run the menu's code on it.
  HomeBenchScene() {
    QebScript::Datum::InitSystem();
    GameOptions::Create();
    NUI_Cache::Create();
    UICB_SharedFlags::Reset();
    cVI2_2DSystem::GetInstance();
    pScene = std::make_unique<cVI2_2DScene>();
    pScene->Initialise(0);
    // The ten names take the indices 2 to 11, one each, so no two items share an id.
    uint16_t uNext = 2;
    using namespace UICB_Scene_Home;
    for (const char* pszName : {kMaster, kFadePoly, kDirtyActionGroup5, kBackground, kOpenOnlineLobby,
                                kCustomisationTab, kCoverBlack, kKickedDialog, kControllerRemapMenu,
                                kControllerRemapList}) {
      cVI2_2DP* pItem = pScene->CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, uNext++).ToU32(), 0u);
      pItem->SetName(pszName);
      // The three events are made here, so neither the timed updates nor the ENTER call meets a
      // named item without them.
      for (int32_t iType : {9, 10, 11}) pItem->GetOrCreateEventSystem()->GetOrCreateEvent(iType);
    }
    // The override is set before ENTER so that the menu is entered with it; the destructor puts
    // back -1, as it is state that outlives this scene.
    SetCurrentOverride(1);
    UICBInterface_ALL_SCENE::UICallback_Home(pScene->GetRoot(), VI2CB_MSG_ENTER);
    // One update runs before the timing, which keeps any work of the first update after entry out
    // of the measured loop.
    UICBInterface_ALL_SCENE::UICallback_Home(pScene->GetRoot(), VI2CB_MSG_UPDATE);
  }
  // EXIT comes first because it needs the scene's root, which is gone after the reset; the systems
  // then go down in the reverse of the order they were made.
  ~HomeBenchScene() {
    UICBInterface_ALL_SCENE::UICallback_Home(pScene->GetRoot(), VI2CB_MSG_EXIT);
    UICB_Scene_Home::SetCurrentOverride(-1);
    pScene.reset();
    cVI2_2DSystem::DestroyInstance();
    NUI_Cache::Destroy();
    GameOptions::Release();
    QebScript::Datum::ShutdownSystem();
  }
  // Declared ahead of the scene, it is built before the constructor's body runs and destroyed
  // after the destructor's body, so it is there for the whole set-up and teardown.
  QebAssertCapture asserts;
  std::unique_ptr<cVI2_2DScene> pScene;
};

void BM_HomeSceneUpdateWithEveryFlagDown(benchmark::State& state) {
  HomeBenchScene scene;
  cVI2_2DP* pCaller = scene.pScene->GetRoot();
  for (auto _ : state) benchmark::DoNotOptimize(UICBInterface_ALL_SCENE::UICallback_Home(pCaller, VI2CB_MSG_UPDATE));
}
BENCHMARK(BM_HomeSceneUpdateWithEveryFlagDown);

}  // namespace
