// Focus, input and data refresh of the front end: a focus rebuild of 199
// items with one move, the channel feed and update of ten users with every
// action bound, the data refresh of 300 bound items with one changed hinge,
// and the database's look-up of a field by context and name.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/ui/cNDS_Context.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"

namespace UIFocusInputBench {

uint32_t Id(uint16_t uType, uint16_t uIndex) { return XID(uType, uIndex).ToU32(); }

int Serve(cNDS_Query* pQuery) {
  if (!pQuery) return 0;
  pQuery->m_Value = 7;
  return 1;
}
bool RegisterServe(cVI2_CBRegistry& reg) {
  return reg.RegisterCallback(&Serve, static_cast<int32_t>(Id(cNDS_System::kFieldType, 3)), 0);
}

// The 2-D system with a flow of one empty scene, which the flow drives: the
// scene that focus, input and the data refresh act on.
class CurrentScene {
 public:
  CurrentScene() : m_Folder(std::filesystem::temp_directory_path() / "uifocusbench") {
    std::filesystem::create_directories(m_Folder);
    std::ofstream(m_Folder / "a.scn")
        << R"({"scene": {"loopMax": 0, "list": {}}, "system": {"version": 1.0}})";
    m_Previous = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder);
    cVI2_2DSystem::DestroyInstance();
    m_p2D = cVI2_2DSystem::GetInstance();
    m_p2D->Initialise({}, {&RegisterServe}, false, nullptr, nullptr);
    const std::string strFlow =
        "{\"system\": {\"version\": 1.0, \"loopMax\": 2}, \"list\": {\"0\": {\"m_id\": " +
        std::to_string(Id(10003, 1)) +
        ", \"linkLoopMax\": 1, \"links\": {\"0\": {\"m_id\": " + std::to_string(Id(10004, 1)) +
        ", \"m_Plug\": {\"m_ConnectedToID\": " + std::to_string(Id(10001, 2)) +
        "}}}}, \"1\": {\"m_id\": " + std::to_string(Id(10001, 2)) + ", \"m_MenuFilename\": \"a.scn\"}}}";
    gRFlowSystem.InitialiseFromText(strFlow, "bench.flw");
    cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
    m_pScene = pTop ? pTop->GetScene() : nullptr;
  }
  ~CurrentScene() {
    gRFlowSystem.Shutdown();
    cVI2_2DSystem::DestroyInstance();
    std::filesystem::current_path(m_Previous);
    std::filesystem::remove_all(m_Folder);
  }
  cVI2_2DP* Make(uint16_t uIndex, float fX, float fY) {
    cVI2_2DP* pItem = m_pScene->CreateItem(VI2UI_TYPE_POLY, Id(VI2UI_TYPE_POLY, uIndex), 0);
    pItem->SetRect(fX, fY, 10.0f, 10.0f);
    pItem->WriteFlag(cVI2_2DP::kFlagFocusable | cVI2_2DP::kFlagClickable, true);
    return pItem;
  }

  std::filesystem::path m_Folder, m_Previous;
  cVI2_2DSystem* m_p2D = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
};

void BM_FocusRebuild199ItemsAndOneMove(benchmark::State& state) {
  CurrentScene current;
  if (!current.m_pScene) {
    state.SkipWithError("no current scene");
    return;
  }
  // A grid of 20 columns and 10 rows.
  for (uint16_t i = 0; i < 199; ++i)
    current.Make(static_cast<uint16_t>(i + 2), 30.0f * (i % 20), -30.0f * (i / 20));
  current.m_pScene->Update(0.0, 1.0f / 60.0f);
  cVI2_FocusSystem& focus = current.m_pScene->GetFocusSystem();
  int64_t iMoves = 0;
  for (auto _ : state) {
    // From a clear history, so that every pass starts on the first item.
    state.PauseTiming();
    focus.FocusItem(nullptr);
    focus.Reset();
    state.ResumeTiming();
    focus.Rebuild(current.m_pScene->GetRoot(), false);
    iMoves += focus.MoveRight() ? 1 : 0;
  }
  state.counters["listed"] = focus.GetNavigationCount();

  state.counters["moved"] = static_cast<double>(iMoves) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FocusRebuild199ItemsAndOneMove);

void BM_FeedChannelAndUpdateTenUsersAllActionsBound(benchmark::State& state) {
  CurrentScene current;
  if (!current.m_pScene) {
    state.SkipWithError("no current scene");
    return;
  }
  current.Make(2, 0.0f, 0.0f);
  current.m_pScene->GetFocusSystem().Rebuild(current.m_pScene->GetRoot(), false);
  cVI2_InputSystem& input = current.m_p2D->GetInputSystem();
  for (int32_t a = 1; a < VI2_INPUT_ACTION_MAX; ++a)
    input.BindActionAllUsers(a, 40u + static_cast<uint32_t>(a), a != 9 && a != 10 && a != 22);
  uint32_t uTick = 0;
  for (auto _ : state) {
    // Every button goes down and up every other tick; the pointer moves.
    const float fValue = (uTick++ & 1u) ? 1.0f : 0.0f;
    for (uint32_t u = 0; u < VI2_kMaxUsers; ++u)
      for (int32_t a = 1; a < VI2_INPUT_ACTION_MAX; ++a)
        input.FeedChannel(u, 40u + static_cast<uint32_t>(a), fValue);
    benchmark::DoNotOptimize(input.Update());
  }
}
BENCHMARK(BM_FeedChannelAndUpdateTenUsersAllActionsBound);

void BM_DataRefresh300BoundItemsOneChangedHinge(benchmark::State& state) {
  CurrentScene current;
  if (!current.m_pScene) {
    state.SkipWithError("no current scene");
    return;
  }
  cNDS_System& data = current.m_p2D->GetDataSystem();
  if (cNDS_Field* pField = data.AddField(3)) pField->m_bValue = 1;
  for (uint16_t i = 0; i < 300; ++i) {
    cVI2_2DP* pItem = current.Make(static_cast<uint16_t>(i + 2), 0.0f, 0.0f);
    pItem->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, 3);
    pItem->GetNDSID().m_HingeGet = static_cast<int8_t>(i % 100);
  }
  current.m_pScene->Update(0.0, 1.0f / 60.0f);  // the first refresh of all
  for (auto _ : state) {
    data.SetHinge(5, XID(13001, 1));
    current.m_pScene->RefreshDataItems();
    data.ClearHingeFlags();
  }
}
BENCHMARK(BM_DataRefresh300BoundItemsOneChangedHinge);

void BM_FindFieldByContextAndName(benchmark::State& state) {
  cNDS_System data;
  data.Initialise({});
  // 50 contexts of 20 fields each; the field asked for is the last one.
  for (uint16_t c = 1; c <= 50; ++c) {
    cNDS_Context* pContext = data.AddContext(c);
    if (!pContext) continue;
    for (uint16_t f = 0; f < 20; ++f) {
      cNDS_Field* pField = data.AddField(static_cast<uint16_t>((c - 1) * 20 + f + 1));
      if (!pField) continue;
      pField->m_ContextID = pContext->m_ID;
      pField->m_Name = ("Field " + std::to_string(f)).c_str();
    }
  }
  const XID context = XID(cNDS_System::kContextType, 50);
  for (auto _ : state) benchmark::DoNotOptimize(data.FindField(context, "Field 19"));
  state.counters["found"] = data.FindField(context, "Field 19") != nullptr;
}
BENCHMARK(BM_FindFieldByContextAndName);

}  // namespace UIFocusInputBench
