// The payload manager's block comes from replays and peers: any bytes must
// be refused whole or leave input lists whose every handle names a pooled
// payload, so that the gadget's permission walk and the queries stay in the pools.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/game/equipment/PayloadFuzzSupport.h"
#include "fuzz/support/RestoreOverlay.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  PayloadMan* pMan = &PayloadFuzzManager();
  const std::vector<uint8_t> good = FuzzRestoreOverlay(*pMan, pData, uSize);
  if (!pMan->IsValidBlock(pMan->GetData())) std::abort();
  PayloadInputQuery query;
  pMan->QueryPayloadPermissions(query);
  for (uint32_t i = 0; i < pMan->GetNumTrackedPayloads(); ++i)
    if (pMan->GetPayloadByHandle(pMan->GetTrackedPayload(i)) == nullptr) std::abort();
  pMan->RestoreData(good.data());
  return 0;
}
