// Loads arbitrary text as the front end's flow file, runs a few logic and
// render passes and checks the graph: every item is found again by its own
// id, and a file that loads has entered at most its start's destination.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  cVI2_2DSystem::GetInstance();
  static cVI2_RFlowSystem* s_pFlow = new cVI2_RFlowSystem();
  cVI2_RFlowSystem& flow = *s_pFlow;
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  if (flow.InitialiseFromText(strText, "fuzz.flw")) {
    if (flow.CountItems() > cVI2_RFlowSystem::kMaxItems) std::abort();
    for (uint32_t i = 1; i < cVI2_RFlowSystem::kMaxItems; ++i) {
      const XID id(0, static_cast<uint16_t>(i));
      const cVI2_RFlowBase* pItem = flow.GetItem(id);
      if (pItem && pItem->GetID().GetIndex() != i) std::abort();
    }
    if (flow.GetProcessor().GetLiveCount() > 1) std::abort();
    for (int i = 0; i < 3; ++i) {
      flow.Update(0.0f, 1.0f, 0);
      flow.Render(1.0f, 0);
    }
  } else if (flow.GetError().empty()) {
    std::abort();
  }
  flow.Shutdown();
  return 0;
}
