// The list: building its row pool from a template of many items, and one
// held-down step of a long list (the window scrolls, the rows that show
// another element fetch it, the scroll bar follows).
#include <benchmark/benchmark.h>

#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"

namespace {

// Register ties the callbacks to these indexes and Start adds fields under the same ones, so each
// number must agree in both places and in Stage.
constexpr uint16_t kTableField = 40;
constexpr uint16_t kRowField = 41;
// Stage sets this before it refreshes the list, because FillTable reads it to size the table.
int32_t g_iElements = 0;

// A row's value: the index of its element.
int ServeRow(cNDS_Query* pQuery) {
  if (!pQuery) return 0;
  pQuery->m_Value = pQuery->m_Index;
  pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}

// Returns the number of elements listed, and 0 when the query, its store or the allocation fails.
int FillTable(cNDS_Query* pQuery) {
  if (!pQuery || !pQuery->m_pStore || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (!pList->Allocate(g_iElements)) return 0;
  // Element i gets index 1 + i, so 1000 elements run from 1 to 1000. The 16-bit cast would wrap to
  // 0 at element 65535.
  for (int32_t i = 0; i < g_iElements; ++i) pList->Add(XID(13001, static_cast<uint16_t>(1 + i)));
  return pList->GetCount();
}

bool Register(cVI2_CBRegistry& reg) {
  return reg.RegisterCallback(&FillTable, static_cast<int32_t>(XID(cNDS_System::kFieldType, kTableField).ToU32()),
                              0) &&
         reg.RegisterCallback(&ServeRow, static_cast<int32_t>(XID(cNDS_System::kFieldType, kRowField).ToU32()), 0);
}

cVI2_2DSystem* Start() {
  // The static's initialiser runs once, so both benchmarks share one system and the callbacks and
  // fields are not added a second time.
  static cVI2_2DSystem* s_p2D = [] {
    cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
    p2D->Initialise({}, {&Register}, false, nullptr, nullptr);
    if (cNDS_Field* pField = p2D->GetDataSystem().AddField(kTableField)) pField->m_bTable = 1;
    if (cNDS_Field* pField = p2D->GetDataSystem().AddField(kRowField)) pField->m_bValue = 1;
    return p2D;
  }();
  return s_p2D;
}

// A list of 30 rows of 20 pixels whose template holds 40 items (the menu and
// 39 children); the store has n elements.
cVI2_2DList* Stage(cVI2_2DScene& scene, int32_t n, int32_t iTemplateItems) {
  Start();
  scene.Initialise(0);
  auto* pTemplate =
      static_cast<cVI2_2DMenu*>(scene.CreateItem(VI2UI_TYPE_MENU, XID(VI2UI_TYPE_MENU, 2).ToU32(), 0));
  pTemplate->SetRect(0.0f, 0.0f, 300.0f, 20.0f);
  pTemplate->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kRowField);
  // The menu itself counts as the first item, so counting starts at 1: 40 gives 39 children and 4
  // gives 3.
  for (int32_t i = 1; i < iTemplateItems; ++i) {
    cVI2_2DP* pChild = scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, static_cast<uint16_t>(10 + i)).ToU32(),
                                        pTemplate->GetID().ToU32());
    pChild->SetRect(static_cast<float>(i), 0.0f, 5.0f, 5.0f);
  }
  auto* pList = static_cast<cVI2_2DList*>(scene.CreateItem(VI2UI_TYPE_LIST, XID(VI2UI_TYPE_LIST, 3).ToU32(), 0));
  // 580 pixels hold 29 whole rows of 20, but a window scrolled by half a row touches 30, hence the
  // extra row.
  pList->SetRect(0.0f, 0.0f, 300.0f, 29.0f * 20.0f);
  pList->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
  pList->m_TemplateID = pTemplate->GetID().ToU32();
  pList->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kTableField);
  // Must precede RefreshData, or the table would be filled with the count left by the previous
  // stage.
  g_iElements = n;
  pList->MarkDirty(cVI2_2DP::kDirtyData);
  pList->RefreshData();
  return pList;
}

void BM_BuildRows30From40ItemTemplate(benchmark::State& state) {
  cVI2_2DScene scene;
  cVI2_2DList* pList = Stage(scene, 100, 40);
  for (auto _ : state) {
    // Taking down the old rows is untimed, so each pass measures only a build that starts without
    // rows.
    state.PauseTiming();
    pList->DestroyRows();
    state.ResumeTiming();
    pList->BuildRows(0.0f);
  }
  // Read after the loop, when the last pass has built its rows and nothing has destroyed them.
  state.counters["rows"] = static_cast<double>(pList->GetRows().size());
  scene.Clear();
}
BENCHMARK(BM_BuildRows30From40ItemTemplate)->Unit(benchmark::kMillisecond);

void BM_HeldDownStepOf1000ElementList(benchmark::State& state) {
  cVI2_2DScene scene;
  cVI2_2DList* pList = Stage(scene, 1000, 4);
  auto* pBar =
      static_cast<cVI2_2DScrollBar*>(scene.CreateItem(VI2UI_TYPE_SCROLLBAR, XID(VI2UI_TYPE_SCROLLBAR, 9000).ToU32(), 0));
  pBar->SetRect(0.0f, 0.0f, 10.0f, 580.0f);
  pBar->SetControlledItem(pList->GetID());
  for (auto _ : state) {
    // When the list takes no further step down, it goes back to the top untimed: scroll offset,
    // cursor row and selection together, so that none still points at the end. The refused step
    // itself remains in the timing, as do the refresh and draw that follow.
    if (!pList->OnDown(true, 0.0f)) {
      state.PauseTiming();
      pList->SetScrollOffset(0.0f);
      pList->SetCursorRow(0);
      pList->SelectRow(0);
      state.ResumeTiming();
    }
    // The scene's data pass: the list first, then the rows it changed.
    scene.RefreshDataItems();
    // Drawn after the data pass, so the rows show the elements fetched for the new position.
    pList->Render();
  }
  scene.Clear();
}
BENCHMARK(BM_HeldDownStepOf1000ElementList)->Unit(benchmark::kMicrosecond);

}  // namespace
