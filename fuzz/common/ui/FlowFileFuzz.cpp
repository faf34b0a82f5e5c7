// Loads arbitrary text as the front end's flow file: it either loads with a
// start item and sane items or is refused whole with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/ui/cVI2_RFlowSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  cVI2_RFlowSystem flow;
  if (flow.LoadFromText(strText, "fuzz.flw")) {
    if (!flow.GetStartItem() || flow.GetItems().size() > cVI2_RFlowSystem::kMaxItems) std::abort();
    if (flow.GetStartItem()->GetType() != cVI2_RFlowSystem::FLOW_TYPE_START) std::abort();
  } else if (flow.GetError().empty() || !flow.GetItems().empty()) {
    std::abort();
  }
  return 0;
}
