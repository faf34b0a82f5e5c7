// A payload's block comes from replays and peers: any bytes must be refused
// whole or give kinds, counts and spread indices that its queries and its
// chained launches can use without leaving their tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/equipment/BasePayload.h"
#include "fuzz/game/equipment/PayloadFuzzSupport.h"
#include "game/equipment/PayloadMan.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  PayloadMan* pMan = &PayloadFuzzManager();
  BasePayload* pPayload = pMan->GetFirstOfKind(4);
  std::vector<uint8_t> good(pPayload->GetDataSize());
  pPayload->SaveData(good.data());
  std::vector<uint8_t> block = good;
  std::memcpy(block.data(), pData, uSize < block.size() ? uSize : block.size());
  if (pPayload->RestoreData(block.data()) != block.size()) std::abort();
  const BasePayload::LogicalBlock& ld = pPayload->GetLogicalBlock();
  if (ld.m_PayloadID != 4 || ld.m_ChainedKindCount > BasePayload::kMaxChainedKinds) std::abort();
  for (const int32_t iOrder : ld.m_SpreadOrder)
    if (iOrder < 0 || iOrder >= static_cast<int32_t>(BasePayload::kMaxChainedPayloads)) std::abort();
  pMan->IsKindSettled(4);
  pPayload->RestoreData(good.data());
  return 0;
}
