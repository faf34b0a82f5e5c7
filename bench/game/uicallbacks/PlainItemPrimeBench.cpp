// Target: one prime of a plain button through the toolkit (the item's
// refresh, the binding's context, the primer, the outputs applied) with a
// text primer of the usual shape, <= 2 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace {

constexpr uint16_t kBenchField = 40;

// A text primer: the context handed back, a placeholder, then the text of
// the object the context names.
int PlainItemPrimeBenchText(cNDS_Query* pQuery) {
  if (!pQuery) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_Value = 0;
  if (pQuery->m_ContextID.GetIndex() == 0) return 1;
  pQuery->m_DisplayText = "Team Alpha";
  return 1;
}

bool PlainItemPrimeBenchRegister(cVI2_CBRegistry& reg) {
  return reg.RegisterCallback(&PlainItemPrimeBenchText,
                              static_cast<int32_t>(XID(cNDS_System::kFieldType, kBenchField).ToU32()), 0);
}

void BM_PlainItemPrimeTextPrimer(benchmark::State& state) {
  cVI2_2DSystem::DestroyInstance();
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  p2D->Initialise({}, {&PlainItemPrimeBenchRegister}, false, nullptr, nullptr);
  cNDS_Field* pField = p2D->GetDataSystem().AddField(kBenchField);
  if (pField == nullptr) {
    state.SkipWithError("no field");
    return;
  }
  pField->m_bString = 1;
  auto pScene = std::make_unique<cVI2_2DScene>();
  pScene->Initialise(0);
  cVI2_2DP* pItem = pScene->CreateItem(VI2UI_TYPE_BUTTON, XID(VI2UI_TYPE_BUTTON, 2).ToU32(), 0);
  if (pItem == nullptr) {
    state.SkipWithError("no button");
    return;
  }
  pItem->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kBenchField);
  pItem->GetNDSID().m_ID = XID(13007, 1);
  for (auto _ : state) {
    pItem->MarkDirty(cVI2_2DP::kDirtyData);
    benchmark::DoNotOptimize(pItem->RefreshData());
  }
  pScene.reset();
  cVI2_2DSystem::DestroyInstance();
}
BENCHMARK(BM_PlainItemPrimeTextPrimer);

}  // namespace
