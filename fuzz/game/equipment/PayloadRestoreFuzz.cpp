// A payload's block comes from replays and peers: any bytes must be refused
// whole or give kinds, counts and spread indices that its queries and its
// chained launches can use without leaving their tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/game/equipment/PayloadFuzzSupport.h"
#include "fuzz/support/RestoreOverlay.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadMan.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  PayloadMan* pMan = &PayloadFuzzManager();
  BasePayload* pPayload = pMan->GetFirstOfKind(4);
  const std::vector<uint8_t> good = FuzzRestoreOverlay(*pPayload, pData, uSize);
  const BasePayload::LogicalBlock& ld = pPayload->GetLogicalBlock();
  if (ld.m_PayloadID != 4 || ld.m_ChainedKindCount > BasePayload::kMaxChainedKinds) std::abort();
  for (const int32_t iOrder : ld.m_SpreadOrder)
    if (iOrder < 0 || iOrder >= static_cast<int32_t>(BasePayload::kMaxChainedPayloads)) std::abort();
  pMan->IsKindSettled(4);
  pPayload->RestoreData(good.data());
  return 0;
}
